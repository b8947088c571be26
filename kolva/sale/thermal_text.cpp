/*
 * Helpers that pad or centre text to a column width, and the frame of counter texts. The frame's
 * width is 42 minus the RETRAIRIMPRESSORA value, its rules are cut to that width, and its footer
 * feed comes from LINHASRODAPEIMPRESSORA.
 */
#include "kolva/sale/thermal_text.h"

namespace kolva::sale {

QString justl(const QString& text, int width) {
    return text.size() >= width ? text : text + QString(width - text.size(), QLatin1Char(' '));
}

QString justr(const QString& text, int width) {
    return text.size() >= width ? text : QString(width - text.size(), QLatin1Char(' ')) + text;
}

QString JustCenter(const QString& text, int width) {
    // For example, width 42 and a 10-character text give 21 - 5 = 16 blanks; a text at least as
    // wide as the width gives k <= 0 and comes back unchanged.
    const int k = width / 2 - static_cast<int>(text.size()) / 2;
    return k > 0 ? QString(k, QLatin1Char(' ')) + text : text;
}

QString leftOf(const QString& text, int n) {
    return n <= 0 ? QString() : text.left(n);
}

QString ThermalTextFrame::rule() const {
    // For example, r = 2 gives 40 dashes and r = -1 gives all 43; when W <= 0 the rule is empty.
    return leftOf(QString(43, QLatin1Char('-')), W());
}

QString ThermalTextFrame::shortRule() const {
    // With W = 40 this is a blank followed by 39 dashes.
    return leftOf(QLatin1Char(' ') + QString(43, QLatin1Char('-')), W());
}

QString ThermalTextFrame::feed() const {
    QString lines;
    for (int i = 0; i < n + 1; ++i)
        lines += CRLF;
    return lines;
}

int settingInt(const QString& name, const QString& value) {
    bool ok = false;
    const int number = value.trimmed().toInt(&ok);
    if (!ok)
        throw FrameError(
            QStringLiteral("Configuração inválida: %1 = '%2' não é um número inteiro.").arg(name, value));
    return number;
}

ThermalTextFrame ThermalTextFrame::read(settings::StationSettings& settings) {
    const QString retrair = settings.read(QStringLiteral("RETRAIRIMPRESSORA"));
    const QString linhas = settings.read(QStringLiteral("LINHASRODAPEIMPRESSORA"));
    ThermalTextFrame frame;
    // Only the case where both are empty counts as misconfigured, leaving the frame at 42 columns;
    // if only one is empty, it reaches settingInt, which throws because an empty text is no
    // number.
    if (retrair.isEmpty() && linhas.isEmpty()) {
        frame.misconfigured = true;
        return frame;
    }
    frame.r = settingInt(QStringLiteral("RETRAIRIMPRESSORA"), retrair);
    frame.n = settingInt(QStringLiteral("LINHASRODAPEIMPRESSORA"), linhas);
    return frame;
}

} // namespace kolva::sale
