#pragma once
#include "kolva/platform/settings/station_settings.h"
#include <QByteArray>
#include <QString>
#include <span>

namespace kolva::sale {

// The paper-cut and cash-drawer bytes of each counter printer make, keyed by the make text of
// the station setting FABIMPRESSORA (compared exactly: case, blanks and hyphens count).
struct PrinterCommands {
    const char* make;
    QByteArray cut;
    QByteArray drawer;
};

class PrinterCommandTable {
public:
    static std::span<const PrinterCommands> rows();
    // Empty for a make without a row.
    static QByteArray cut(const QString& make);
    static QByteArray drawer(const QString& make);
};

// The bytes of the make configured on this station.
QByteArray Guilhotina(settings::StationSettings& settings);
QByteArray Gaveta(settings::StationSettings& settings);

} // namespace kolva::sale
