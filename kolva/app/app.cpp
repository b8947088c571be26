/*
 * Keeps the one live App reachable through a global pointer, set by the constructor and cleared by
 * the destructor. Owned windows are released newest first, before the members they use are
 * destroyed. Windows are listed in creation order and found by type; the main window is the
 * TfrmInicial one.
 */
#include "kolva/app/app.h"
#include "kolva/platform/ui/placement.h"
#include "kolva/shell/TfrmInicial.h"
#include <cassert>

namespace kolva {

namespace {
App* g_app = nullptr;
}

App::App(QString programFolder, sys::Clock& clock)
    : programFolder_(std::move(programFolder)), settings_(programFolder_), clock_(&clock),
      db_(QStringLiteral("banco")) {
    // Constructing a second App points the global at the newer one.
    g_app = this;
}

App::~App() {
    // Windows go before the connection they use.
    while (!owned_.empty())
        owned_.pop_back();
    // Cleared after the windows are gone, since its raw pointers would now dangle.
    forms_.clear();
    // Only cleared when it still names this instance, so destroying an older App leaves a newer
    // one reachable.
    if (g_app == this) g_app = nullptr;
}

App& App::instance() {
    assert(g_app);
    return *g_app;
}

bool App::exists() {
    return g_app != nullptr;
}

std::vector<ui::Form*> App::forms() const {
    std::vector<ui::Form*> out;
    for (const auto& f : owned_)
        out.push_back(f.get());
    return out;
}

ui::Form* App::mainWindow() const {
    return form<TfrmInicial>();
}

void App::centreOnMainWindow(QWidget& window) const {
    ui::Form* main = mainWindow();
    if (main && main != &window && main->isVisible()) ui::centreWithinScreen(window, main->frameGeometry());
}

} // namespace kolva
