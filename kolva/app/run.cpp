#include "kolva/app/run.h"
#include "kolva/app/app.h"
#include "kolva/app/windows.h"
#include "kolva/shell/TfrmSplash.h"
#include <QApplication>
#include <QGuiApplication>
#include <QScreen>

namespace kolva {

namespace {
void repaint(QWidget* w) {
    w->repaint();
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

void centre(QWidget* w) {
    if (QScreen* s = QGuiApplication::primaryScreen()) {
        w->adjustSize();
        const QRect r = s->availableGeometry();
        w->move(r.center() - QPoint(w->width() / 2, w->height() / 2));
    }
}
} // namespace

bool startProgram(App& app) {
    TfrmSplash* splash = app.addForm(std::make_unique<TfrmSplash>());
    splash->FormCreate();
    splash->setProgress(0);
    if (!splash->BancoPronto) return false;

    centre(splash);
    splash->showForm();
    splash->btLogar->setEnabled(false);
    splash->lbCarregando->setText(QStringLiteral("Carregando Programa..."));
    splash->setProgress(15);
    repaint(splash);

    for (const StartupWindow& w : startupWindows()) {
        if (w.progress >= 0) splash->setProgress(w.progress);
        w.create(app);
        if (!splash->BancoPronto) return false;
    }
    if (!splash->BancoPronto) return false;

    splash->setProgress(100);
    splash->lbCarregando->setText(QStringLiteral("Programa Carregado"));
    repaint(splash);

    if (ui::Form* main = app.mainWindow()) {
        main->showForm();
        main->setEnabled(false);
        splash->raise();
    }
    splash->btLogar->setEnabled(true);
    splash->edLogin->setFocus();
    return true;
}

int runKolva(int argc, char** argv) {
    QApplication qapp(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Kolva"));
    QApplication::setApplicationDisplayName(QStringLiteral("Kolva"));
    QApplication::setQuitOnLastWindowClosed(false);

    ui::QtDialogs dialogs;
    ui::setDialogs(&dialogs);
    sys::SystemClock clock;
    int rc = 0;
    {
        App app(sys::programFolder(), clock);
        if (!startProgram(app))
            rc = 1;
        else
            rc = QApplication::exec();
    }
    ui::setDialogs(nullptr);
    return rc;
}

} // namespace kolva
