#pragma once
#include <functional>
#include <vector>

namespace kolva {

class App;

// One window of the start-up: created once, in table order, with the progress bar set to
// `progress` just before its creation when it is not negative.
struct StartupWindow {
    const char* name;
    int progress;
    std::function<void(App&)> create;
};

// The windows of the program in their fixed creation order; the first is the main window.
const std::vector<StartupWindow>& startupWindows();

} // namespace kolva
