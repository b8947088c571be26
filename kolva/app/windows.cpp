#include "kolva/app/windows.h"
#include "kolva/app/app.h"
#include "kolva/shell/TfrmCadEmail.h"
#include "kolva/shell/TfrmEmail.h"

namespace kolva {

namespace {
template <typename T> StartupWindow window(const char* name, int progress) {
    return {name, progress, [](App& app) { app.addForm(std::make_unique<T>()); }};
}
} // namespace

const std::vector<StartupWindow>& startupWindows() {
    static const std::vector<StartupWindow> table = {
        window<TfrmCadEmail>("TfrmCadEmail", -1), // 20th
        window<TfrmEmail>("TfrmEmail", -1),       // 23rd
    };
    return table;
}

} // namespace kolva
