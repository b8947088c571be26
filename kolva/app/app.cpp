#include "kolva/app/app.h"
#include <cassert>

namespace kolva {

namespace {
App* g_app = nullptr;
}

App::App(QString programFolder, sys::Clock& clock)
    : programFolder_(std::move(programFolder)), settings_(programFolder_), clock_(&clock) {
    g_app = this;
}

App::~App() {
    // Windows go before the login form and its connection.
    while (!owned_.empty())
        owned_.pop_back();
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

} // namespace kolva
