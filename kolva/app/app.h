#pragma once
#include "kolva/platform/settings/station_settings.h"
#include "kolva/platform/system/system.h"
#include "kolva/platform/ui/form.h"
#include <QString>
#include <memory>
#include <typeindex>
#include <unordered_map>
#include <vector>

namespace kolva {

class TfrmSplash;

// The application context: what every window reaches (the station settings, the clock,
// the program folder) and the windows themselves, each created once and kept for the run.
class App {
public:
    App(QString programFolder, sys::Clock& clock);
    ~App();
    App(const App&) = delete;
    App& operator=(const App&) = delete;

    static App& instance();
    static bool exists();

    const QString& programFolder() const { return programFolder_; }
    settings::StationSettings& settings() { return settings_; }
    sys::Clock& clock() { return *clock_; }
    void setClock(sys::Clock& clock) { clock_ = &clock; }

    // The login form holds the connection `banco` and the session.
    TfrmSplash* frmSplash() const { return splash_; }
    void setSplash(TfrmSplash* splash) { splash_ = splash; }

    // Windows by type; nullptr when the window does not exist.
    template <typename T> T* form() const {
        auto it = forms_.find(std::type_index(typeid(T)));
        return it == forms_.end() ? nullptr : static_cast<T*>(it->second);
    }
    template <typename T> T* addForm(std::unique_ptr<T> form) {
        T* raw = form.get();
        forms_[std::type_index(typeid(T))] = raw;
        owned_.push_back(std::move(form));
        return raw;
    }
    // Windows in creation order.
    std::vector<ui::Form*> forms() const;

private:
    QString programFolder_;
    settings::StationSettings settings_;
    sys::Clock* clock_;
    TfrmSplash* splash_ = nullptr;
    std::unordered_map<std::type_index, ui::Form*> forms_;
    std::vector<std::unique_ptr<ui::Form>> owned_;
};

} // namespace kolva
