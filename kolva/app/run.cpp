#include "kolva/app/run.h"
#include "kolva/app/app.h"
#include "kolva/app/application.h"
#include "kolva/app/windows.h"
#include "kolva/platform/ui/placement.h"
#include "kolva/shell/TfrmSplash.h"
#include <QApplication>
#include <QLibraryInfo>
#include <QTranslator>
#include <QWindow>

namespace kolva {

namespace {
void repaint(QWidget* w) {
    w->repaint();
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

} // namespace

bool configureApplication() {
    QApplication::setApplicationName(QStringLiteral("Kolva"));
    QApplication::setQuitOnLastWindowClosed(false);
    // File dialogs, standard buttons and context menus come from Qt itself.
    auto* translator = new QTranslator(qApp);
    if (!translator->load(QStringLiteral("qtbase_pt_BR"),
                          QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        delete translator;
        return false;
    }
    QCoreApplication::installTranslator(translator);
    return true;
}

bool startProgram(App& app) {
    TfrmSplash* splash = app.addForm(std::make_unique<TfrmSplash>());
    splash->FormCreate();
    splash->setProgress(0);
    if (!splash->BancoPronto) return false;

    splash->adjustSize();
    ui::centreWithinScreen(*splash);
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
        // Mapped without taking the keyboard, which stays with the login form in front of it:
        // what the user types meanwhile goes on into the login. The window system reads this
        // from the native window, which the widget attribute reaches only when it is created.
        main->setAttribute(Qt::WA_ShowWithoutActivating, true);
        main->winId();
        main->windowHandle()->setProperty("_q_showWithoutActivating", true);
        main->show();
        main->windowHandle()->setProperty("_q_showWithoutActivating", QVariant());
        main->setAttribute(Qt::WA_ShowWithoutActivating, false);
        main->setEnabled(false);
    }
    // Typing goes to the login form at once: it is the active window, not the disabled main one.
    splash->btLogar->setEnabled(true);
    splash->showForm();
    splash->edLogin->setFocus();
    return true;
}

int runKolva(int argc, char** argv) {
    sys::keepLocalTimeZone();
    Application qapp(argc, argv);
    configureApplication(); // without Qt's translations its own texts stay in English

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
