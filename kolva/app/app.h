#pragma once
#include "kolva/platform/db/connection.h"
#include "kolva/platform/settings/station_settings.h"
#include "kolva/platform/system/system.h"
#include "kolva/platform/ui/dialogs.h"
#include "kolva/platform/ui/form.h"
#include "kolva/shell/configuracoes.h"
#include "kolva/shell/session.h"
#include <QObject>
#include <QString>
#include <memory>
#include <typeindex>
#include <unordered_map>
#include <vector>

namespace kolva {

// What the start reads once: the program's version and the values of "Setup.ini".
struct StartupValues {
    QString VersaoSistema;
    QString IniCaminhoCupomFiscal;
    QString IniModeloFiscal;
    QString IniTipoF;
};

// The application context, the one way every window reaches what it shares: the connection
// `banco`, the session, the station settings, the dialogs, the clock, the program folder and
// the windows themselves, each created once and kept for the run.
class App : public QObject {
    Q_OBJECT
public:
    App(QString programFolder, sys::Clock& clock);
    ~App();
    App(const App&) = delete;
    App& operator=(const App&) = delete;

    static App& instance();
    static bool exists();

    db::Connection& db() { return db_; }
    shell::Session& session() { return session_; }
    StartupValues& startup() { return startup_; }
    const QString& programFolder() const { return programFolder_; }
    settings::StationSettings& settings() { return settings_; }
    sys::Clock& clock() { return *clock_; }
    void setClock(sys::Clock& clock) { clock_ = &clock; }
    ui::Dialogs& dialogs() const { return ui::dialogs(); }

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

    // The main window; nullptr until it exists.
    ui::Form* mainWindow() const;
    // Centres the window on the main window when that one is shown.
    void centreOnMainWindow(QWidget& window) const;

signals:
    // The settings window saved a page. Every window that keeps a copy of `config` (or a value
    // the page sets) listens and refreshes it; the settings window knows none of them.
    void configSaved(const shell::ConfigRefresh& refresh);

private:
    QString programFolder_;
    settings::StationSettings settings_;
    sys::Clock* clock_;
    db::Connection db_;
    shell::Session session_;
    StartupValues startup_;
    std::unordered_map<std::type_index, ui::Form*> forms_;
    std::vector<std::unique_ptr<ui::Form>> owned_;
};

} // namespace kolva
