#include "kolva/platform/ui/dialogs.h"
#include "kolva/platform/db/dberror.h"
#include <QApplication>
#include <QDialog>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QGridLayout>
#include <QHeaderView>
#include <QIdentityProxyModel>
#include <QLocale>
#include <QMessageBox>
#include <QPushButton>
#include <QSpacerItem>
#include <QSplitter>
#include <QTreeView>
#include <QWindow>
#include <algorithm>

namespace kolva::ui {

namespace {
Dialogs* g_dialogs = nullptr;

// The window a box or a modal window is opened from.
QWidget* opener() {
    if (QWidget* w = QApplication::activeModalWidget()) return w;
    return QApplication::activeWindow();
}

// Whether one of the program's shown windows stays on top of the others: then a box or a modal
// window must stay on top as well, or the window manager puts it behind and it cannot be used.
bool anyStaysOnTop(const QWidget* except) {
    const QWidgetList windows = QApplication::topLevelWidgets();
    return std::any_of(windows.begin(), windows.end(), [except](const QWidget* w) {
        return w != except && w->isVisible() && w->windowFlags().testFlag(Qt::WindowStaysOnTopHint);
    });
}

// Qt's file dialog lists sizes and dates in the machine's locale and types in English ("Folder",
// "PNG image"): its list shows them in Portuguese, in the dialog only; the program's own texts keep
// their explicit patterns.
class PortugueseFileList : public QIdentityProxyModel {
public:
    using QIdentityProxyModel::QIdentityProxyModel;
    QVariant data(const QModelIndex& index, int role) const override {
        const auto* files = qobject_cast<const QFileSystemModel*>(sourceModel());
        if (role != Qt::DisplayRole || !files || !index.isValid())
            return QIdentityProxyModel::data(index, role);
        const QModelIndex source = mapToSource(index);
        switch (index.column()) {
        case 1:
            if (files->isDir(source)) break;
            return QLocale(QLocale::Portuguese, QLocale::Brazil)
                .formattedDataSize(files->size(source), 1, QLocale::DataSizeTraditionalFormat);
        case 2: {
            if (files->isDir(source)) return QStringLiteral("Pasta");
            const QString suffix = files->fileInfo(source).suffix().toUpper();
            return suffix.isEmpty() ? QStringLiteral("Arquivo") : QStringLiteral("Arquivo ") + suffix;
        }
        case 3:
            return files->lastModified(source).toString(QStringLiteral("dd/MM/yyyy HH:mm"));
        default:
            break;
        }
        return QIdentityProxyModel::data(index, role);
    }
};

QString runFileDialog(Dialogs& dialogs, QFileDialog& dialog) {
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setProxyModel(new PortugueseFileList(&dialog));
    // Wide enough for the list's size, type and date columns beside the names, each shown whole,
    // and for the places at the left.
    dialog.resize(std::max(dialog.width(), 860), std::max(dialog.height(), 480));
    if (auto* list = dialog.findChild<QTreeView*>(QStringLiteral("treeView"))) {
        QHeaderView* head = list->header();
        head->setStretchLastSection(false);
        head->setSectionResizeMode(0, QHeaderView::Stretch);
        for (int column = 1; column < head->count(); ++column)
            head->setSectionResizeMode(column, QHeaderView::ResizeToContents);
    }
    if (auto* places = dialog.findChild<QSplitter*>(QStringLiteral("splitter")))
        places->setSizes({160, dialog.width() - 160});
    if (dialogs.execModal(dialog) != QDialog::Accepted) return {};
    return dialog.selectedFiles().value(0);
}

QString programTitle() {
    const QString t = QApplication::applicationDisplayName();
    return t.isEmpty() ? QStringLiteral("Kolva") : t;
}
} // namespace

int titleBarWidth(const QString& title) {
    // Window managers commonly draw the title bold, beside the window's icon and three buttons.
    QFont font = QApplication::font();
    font.setBold(true);
    return QFontMetrics(font).horizontalAdvance(title) + 140;
}

Dialogs& dialogs() {
    static QtDialogs fallback;
    return g_dialogs ? *g_dialogs : fallback;
}

void setDialogs(Dialogs* d) {
    g_dialogs = d;
}

bool QtDialogs::show(const DialogRequest& r) {
    QMessageBox box(opener());
    // In front of every window while it waits, those that stay on top included (the program's own
    // and those of another copy of it): it holds the keyboard, so it must be seen.
    box.setWindowFlag(Qt::WindowStaysOnTopHint, true);
    box.setText(r.text);
    box.setWindowTitle(r.kind == DialogKind::Confirm ? QStringLiteral("Confirmação")
                       : r.caption.isEmpty()         ? programTitle()
                                                     : r.caption);
    switch (r.kind) {
    case DialogKind::Information:
        box.setIcon(QMessageBox::Information);
        break;
    case DialogKind::Warning:
        box.setIcon(QMessageBox::Warning);
        break;
    case DialogKind::Error:
        box.setIcon(QMessageBox::Critical);
        break;
    case DialogKind::Question:
    case DialogKind::Confirm:
        box.setIcon(QMessageBox::Question);
        break;
    case DialogKind::Plain:
        box.setIcon(QMessageBox::NoIcon);
        break;
    }
    QPushButton* yes = nullptr;
    if (r.kind == DialogKind::Question) {
        yes = box.addButton(QStringLiteral("&Sim"), QMessageBox::YesRole);
        box.addButton(QStringLiteral("&Não"), QMessageBox::NoRole);
        box.setDefaultButton(yes);
    } else if (r.kind == DialogKind::Confirm) {
        yes = box.addButton(QStringLiteral("OK"), QMessageBox::AcceptRole);
        QPushButton* cancel = box.addButton(QStringLiteral("Cancelar"), QMessageBox::RejectRole);
        box.setDefaultButton(yes);
        box.setEscapeButton(cancel);
    } else {
        box.addButton(QStringLiteral("OK"), QMessageBox::AcceptRole);
    }
    // Wide enough for its whole title beside the title bar's buttons, however short the text.
    // Added last: setting the icon or the text lays the box out anew.
    if (auto* grid = qobject_cast<QGridLayout*>(box.layout())) {
        grid->addItem(
            new QSpacerItem(titleBarWidth(box.windowTitle()), 0, QSizePolicy::Minimum, QSizePolicy::Fixed),
            grid->rowCount(), 0, 1, grid->columnCount());
    }
    box.exec();
    return !yes || box.clickedButton() == yes;
}

int QtDialogs::execModal(QDialog& dialog) {
    // In front of the window it is opened from, and of any window that stays on top, while it runs.
    const bool onTop = !dialog.isVisible() && !dialog.windowFlags().testFlag(Qt::WindowStaysOnTopHint) &&
                       anyStaysOnTop(&dialog);
    if (onTop) dialog.setWindowFlag(Qt::WindowStaysOnTopHint, true);
    QWidget* from = opener();
    if (from && from != &dialog && !dialog.parentWidget()) {
        dialog.winId();
        if (QWindow* handle = dialog.windowHandle())
            handle->setTransientParent(from->window()->windowHandle());
    }
    const int result = dialog.exec();
    if (onTop) dialog.setWindowFlag(Qt::WindowStaysOnTopHint, false);
    return result;
}

QString QtDialogs::openFileName(QWidget* parent, const QString& caption, const QString& filter) {
    QFileDialog dialog(parent, caption, QString(), filter);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFile);
    return runFileDialog(*this, dialog);
}

QString QtDialogs::saveFileName(QWidget* parent, const QString& caption, const QString& filter) {
    QFileDialog dialog(parent, caption, QString(), filter);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    return runFileDialog(*this, dialog);
}

void guarded(const std::function<void()>& handler) {
    try {
        handler();
    } catch (...) {
        reportFailure(std::current_exception());
    }
}

void reportFailure(std::exception_ptr failure) {
    try {
        std::rethrow_exception(failure);
    } catch (const db::DbError& e) {
        if (!e.reported()) dialogs().error(programTitle(), e.text());
    } catch (const std::exception& e) {
        dialogs().error(programTitle(), QString::fromUtf8(e.what()));
    } catch (...) {
        dialogs().error(programTitle(), QStringLiteral("Erro inesperado."));
    }
}

} // namespace kolva::ui
