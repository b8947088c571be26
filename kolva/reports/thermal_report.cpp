/*
 * Reads the printer's width settings and builds the fixed-width pieces of the thermal report
 * texts: dash rules shortened by the r setting, a footer with the printing time followed by feed
 * lines, and each report's title.
 */
#include "kolva/reports/thermal_report.h"
#include "kolva/platform/text/format.h"
#include "kolva/sale/thermal_text.h"

namespace kolva::reports {

using sale::CRLF;

ThermalReportFrame ThermalReportFrame::read(settings::StationSettings& settings, ThermalReport report) {
    const QString R = QStringLiteral("RETRAIRIMPRESSORA");
    const QString F = QStringLiteral("LINHASRODAPEIMPRESSORA");
    QString value = settings.read(R);
    // The movement report requires RETRAIRIMPRESSORA itself. The other reports count as configured
    // when either setting has a value. When the needed value is empty, the frame comes back marked
    // misconfigured, with r and f left at 0.
    if (value.isEmpty() && report != ThermalReport::Movimento) value = settings.read(F);
    ThermalReportFrame frame;
    if (value.isEmpty()) {
        frame.misconfigured = true;
        return frame;
    }
    frame.r = sale::settingInt(R, settings.read(R));
    frame.f = sale::settingInt(F, settings.read(F));
    return frame;
}

QString ThermalReportFrame::shortRule() const {
    // With r = 2 the short rule is 40 dashes, and the long rule below is a blank followed by 41
    // dashes.
    return sale::leftOf(QString(43, QLatin1Char('-')), 42 - r);
}

QString ThermalReportFrame::longRule() const {
    return sale::leftOf(QLatin1Char(' ') + QString(43, QLatin1Char('-')), 44 - r);
}

QString ThermalReportFrame::footer(const QDateTime& now) const {
    QString text = CRLF;
    text += sale::justr(QStringLiteral(" Relatorio impresso em: ") + text::formatDate(now.date()) +
                            QStringLiteral(" - ") + now.time().toString(QStringLiteral("hh:mm")),
                        35) +
            CRLF;
    text += sale::justr(QStringLiteral(" Kolva - ") + sale::WebAddress, 35);
    // With f = 3 the footer ends with 4 line ends.
    for (int i = 0; i < f + 1; ++i)
        text += CRLF;
    return text;
}

QString thermalTitle(ThermalReport report) {
    switch (report) {
    case ThermalReport::Caixa:
        return QStringLiteral(" ********* RELATORIO DE CAIXA ********");
    case ThermalReport::ProdutosConsumidos:
        return QStringLiteral(" **** RELATORIO DE PRODUTOS CONSUMIDOS ****");
    case ThermalReport::Movimento:
        return QStringLiteral(" ********* RELATORIO DE MOVIMENTO ********");
    case ThermalReport::EstoqueMinimo:
        return QStringLiteral(" **** RELATORIO DE ESTOQUE MINIMO ****");
    case ThermalReport::EntradaProdutos:
        return QStringLiteral(" **** RELATORIO ENTRADA DE PRODUTOS ****");
    case ThermalReport::Cancelamentos:
        return QStringLiteral(" ****  RELATORIO CANCELAMENTOS  ****");
    }
    // Reached only for a value outside the enumerators, and then the title is empty.
    return {};
}

} // namespace kolva::reports
