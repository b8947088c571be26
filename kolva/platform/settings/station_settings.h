#pragma once
#include "kolva/platform/settings/ini_file.h"
#include <QString>

namespace kolva::settings {

// The station's settings (string values under Software\Morvik\Kolva\). A value that does
// not exist is created empty the first time it is read or written, so missing and empty
// mean the same. On Linux they live in an INI file in the program folder.
class StationSettings {
public:
    static constexpr const char* FileName = "Registro.ini";
    static constexpr const char* Key = "Software\\Morvik\\Kolva\\";

    explicit StationSettings(const QString& programFolder);

    // The one accessor of the values: "Read" sets `out`; "Write" stores `value`
    // and leaves `out` untouched; any other operation only creates the value when missing.
    void LeGravaRegistro(const QString& operation, const QString& name, const QString& value, QString& out);

    QString read(const QString& name);
    void write(const QString& name, const QString& value);

    const QString& path() const { return ini_.path(); }

private:
    IniFile ini_;
};

} // namespace kolva::settings
