#include "kolva/platform/ui/dialogs.h"
#include "kolva/platform/db/dberror.h"
#include <QApplication>
#include <QDialog>
#include <QFileDialog>
#include <QMessageBox>
#include <QPushButton>

namespace kolva::ui {

namespace {
Dialogs* g_dialogs = nullptr;

QString programTitle() {
    const QString t = QApplication::applicationDisplayName();
    return t.isEmpty() ? QStringLiteral("Kolva") : t;
}
} // namespace

Dialogs& dialogs() {
    static QtDialogs fallback;
    return g_dialogs ? *g_dialogs : fallback;
}

void setDialogs(Dialogs* d) {
    g_dialogs = d;
}

bool QtDialogs::show(const DialogRequest& r) {
    QMessageBox box(QApplication::activeWindow());
    box.setText(r.text);
    box.setWindowTitle(r.caption.isEmpty() ? programTitle() : r.caption);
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
        box.setIcon(QMessageBox::Question);
        break;
    case DialogKind::Confirm:
        box.setIcon(QMessageBox::Question);
        box.setWindowTitle(QStringLiteral("Confirmação"));
        break;
    case DialogKind::Plain:
        box.setIcon(QMessageBox::NoIcon);
        break;
    }
    if (r.kind == DialogKind::Question) {
        QPushButton* yes = box.addButton(QStringLiteral("&Sim"), QMessageBox::YesRole);
        box.addButton(QStringLiteral("&Não"), QMessageBox::NoRole);
        box.setDefaultButton(yes);
        box.exec();
        return box.clickedButton() == yes;
    }
    if (r.kind == DialogKind::Confirm) {
        QPushButton* ok = box.addButton(QStringLiteral("OK"), QMessageBox::AcceptRole);
        QPushButton* cancel = box.addButton(QStringLiteral("Cancelar"), QMessageBox::RejectRole);
        box.setDefaultButton(ok);
        box.setEscapeButton(cancel);
        box.exec();
        return box.clickedButton() == ok;
    }
    box.addButton(QStringLiteral("OK"), QMessageBox::AcceptRole);
    box.exec();
    return true;
}

int QtDialogs::execModal(QDialog& dialog) {
    return dialog.exec();
}

QString QtDialogs::openFileName(QWidget* parent, const QString& caption, const QString& filter) {
    return QFileDialog::getOpenFileName(parent, caption, QString(), filter);
}

QString QtDialogs::saveFileName(QWidget* parent, const QString& caption, const QString& filter) {
    return QFileDialog::getSaveFileName(parent, caption, QString(), filter);
}

void guarded(const std::function<void()>& handler) {
    try {
        handler();
    } catch (const db::DbError& e) {
        if (!e.reported()) dialogs().error(programTitle(), e.text());
    } catch (const std::exception& e) {
        dialogs().error(programTitle(), QString::fromUtf8(e.what()));
    } catch (...) {
        dialogs().error(programTitle(), QStringLiteral("Erro inesperado."));
    }
}

} // namespace kolva::ui
