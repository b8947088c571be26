/*
 * Stores each named value in the INI file under a section named by the Key text, leaving all file
 * work to IniFile.
 */
#include "kolva/platform/settings/station_settings.h"
#include <QDir>

namespace kolva::settings {

StationSettings::StationSettings(const QString& programFolder)
    : ini_(QDir(programFolder).filePath(QString::fromLatin1(FileName))) {}

// Creates a missing value as empty before acting on it, so a write to a new name saves the file
// twice and a read of a new name returns empty.
void StationSettings::LeGravaRegistro(const QString& operation, const QString& name, const QString& value,
                                      QString& out) {
    const QString section = QString::fromLatin1(Key);
    if (!ini_.valueExists(section, name)) ini_.writeString(section, name, QString());
    if (operation == QLatin1String("Read"))
        out = ini_.readString(section, name);
    else if (operation == QLatin1String("Write"))
        ini_.writeString(section, name, value);
}

QString StationSettings::read(const QString& name) {
    QString out;
    LeGravaRegistro(QStringLiteral("Read"), name, QString(), out);
    return out;
}

void StationSettings::write(const QString& name, const QString& value) {
    QString unused;
    LeGravaRegistro(QStringLiteral("Write"), name, value, unused);
}

} // namespace kolva::settings
