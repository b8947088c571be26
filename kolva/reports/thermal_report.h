#pragma once
#include "kolva/platform/settings/station_settings.h"
#include <QDateTime>
#include <QString>

// The frame of the report texts for the counter printer: widths, rules, titles and footer.
namespace kolva::reports {

enum class ThermalReport {
    Caixa,
    ProdutosConsumidos,
    Movimento,
    EstoqueMinimo,
    EntradaProdutos,
    Cancelamentos
};

struct ThermalReportFrame {
    int r = 0; // RETRAIRIMPRESSORA: columns taken off the line
    int f = 0; // LINHASRODAPEIMPRESSORA: empty lines fed after the footer
    bool misconfigured = false;

    // Reads the width settings as the report needs them (the movement report goes by
    // RETRAIRIMPRESSORA alone). Throws sale::FrameError naming a setting that is not a whole number.
    static ThermalReportFrame read(settings::StationSettings& settings, ThermalReport report);

    // The first 42 - R characters of 43 dashes.
    QString shortRule() const;
    // The first 44 - R characters of a blank and 43 dashes.
    QString longRule() const;
    // The empty line, the printing date line, the web-address line and F + 1 line ends.
    QString footer(const QDateTime& now) const;
};

// The title line of each report (without its line end).
QString thermalTitle(ThermalReport report);

} // namespace kolva::reports
