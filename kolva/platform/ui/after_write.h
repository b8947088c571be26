#pragma once
#include "kolva/platform/ui/row_table_model.h"
#include <QTableView>
#include <exception>
#include <functional>

// What a window does after one of its writes failed: the failure is told, then the window is read
// again so that it shows what the tables hold (a write whose answer was lost may have been saved),
// and what the user typed in it stays where it is.
namespace kolva::ui {

// Tells the failure, then runs `reread` under the guard. A lock that stayed taken wrote nothing and
// still holds its tables: reading them would only wait for it a second time, so the window stays
// as it is.
void afterFailedWrite(const std::exception_ptr& failure, const std::function<void()>& reread);
// Runs a write; a failure goes through afterFailedWrite. Answers whether the write went through.
bool writeOrReread(const std::function<void()>& write, const std::function<void()>& reread);
// The same for a grid cell's write, which runs while the grid commits its edit: the failure is told
// and the window read again once that edit is over (a queued call on `window`).
bool writeCellOrReread(QObject* window, const std::function<bool()>& write,
                       const std::function<void()>& reread);
// Loads a grid's model again (`load`), standing afterwards on the row (by key) and the column it
// stood on.
void reloadInPlace(QTableView* grid, RowTableModel& model, const std::function<void()>& load);

} // namespace kolva::ui
