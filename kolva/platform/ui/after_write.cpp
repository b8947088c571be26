/*
 * Sends a failed window write to a report, then to a guarded reread unless the failure was a lock
 * that stayed taken. A grid cell's failure is handled later through a queued call. reloadInPlace
 * puts the grid's cursor back by row key after a reload.
 */
#include "kolva/platform/ui/after_write.h"
#include "kolva/platform/db/dberror.h"
#include "kolva/platform/ui/dialogs.h"

namespace kolva::ui {

namespace {
bool lockStayedTaken(const std::exception_ptr& failure) {
    try {
        std::rethrow_exception(failure);
    } catch (const db::DbError& e) {
        // Only a DbError with a row-lock code or LockTimeout counts as the lock staying taken;
        // every other exception leads to a reread.
        return db::DbError::rowLockFailed(e.code()) || e.code() == db::DbError::LockTimeout;
    } catch (...) {
        return false;
    }
}
} // namespace

void afterFailedWrite(const std::exception_ptr& failure, const std::function<void()>& reread) {
    reportFailure(failure);
    if (!lockStayedTaken(failure)) guarded(reread);
}

bool writeOrReread(const std::function<void()>& write, const std::function<void()>& reread) {
    try {
        write();
        return true;
    } catch (...) {
        afterFailedWrite(std::current_exception(), reread);
        return false;
    }
}

bool writeCellOrReread(QObject* window, const std::function<bool()>& write,
                       const std::function<void()>& reread) {
    try {
        return write();
    } catch (...) {
        // Queued so that the report box and the reread run after the grid has finished committing
        // its edit; the exception_ptr keeps the failure alive past the catch block.
        QMetaObject::invokeMethod(
            window, [failure = std::current_exception(), reread] { afterFailedWrite(failure, reread); },
            Qt::QueuedConnection);
        return false;
    }
}

void reloadInPlace(QTableView* grid, RowTableModel& model, const std::function<void()>& load) {
    const QModelIndex current = grid->currentIndex();
    // The row's key, not its index, is kept, since the reload may reorder or remove rows; it is -1
    // when no row was current.
    const int key = current.isValid() && current.row() < model.rowCount() ? model.key(current.row()) : -1;
    const int column = current.isValid() ? current.column() : 0;
    load();
    const int row = key < 0 ? -1 : model.rowOfKey(key);
    if (row >= 0) grid->setCurrentIndex(model.index(row, column));
}

} // namespace kolva::ui
