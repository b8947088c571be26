/*
 * Sends text to the station's counter printer as one raw job. counterPrintingOn gates everything,
 * and counterPrinter turns the IMPRESSORA position into a queue name through the print sink.
 * rawJobOn then hands the bytes to that queue, and each failure comes back as an "Erro : " message
 * rather than an exception.
 */
#include "kolva/sale/raw_print_job.h"
#include "kolva/platform/print/print_sink.h"
#include "kolva/platform/text/cp1252.h"
#include "kolva/sale/printer_commands.h"

namespace kolva::sale {

namespace {
const QString DocumentName = QStringLiteral("Cupom Teste");
QString erro(const QString& text) {
    return QStringLiteral("Erro : ") + text;
}
} // namespace

bool counterPrintingOn(settings::StationSettings& settings) {
    const QString on = settings.read(QStringLiteral("ATIVARIMPRESSORA"));
    // Any non-empty value other than an exact "N" counts as on, lowercase "n" included.
    return !on.isEmpty() && on != QLatin1String("N");
}

CounterPrinter counterPrinter(settings::StationSettings& settings) {
    const QString text = settings.read(QStringLiteral("IMPRESSORA"));
    bool ok = false;
    // Blanks around the number are ignored; a non-number is reported with the setting text as it
    // stands.
    const int index = text.trimmed().toInt(&ok);
    if (!ok)
        return {{},
                erro(QStringLiteral("impressora não configurada ('%1' não é uma posição válida)").arg(text))};
    print::PrintSink& sink = print::sink();
    // Without the print server every list is empty: say so rather than blame the setting.
    auto missing = [&](const QString& why) {
        return CounterPrinter{{}, erro(sink.reachable() ? why : print::noPrintServerText())};
    };
    if (index == -1) {
        const QString name = sink.defaultPrinter();
        if (name.isEmpty()) return missing(QStringLiteral("não há impressora padrão"));
        return {name, {}};
    }
    const QStringList printers = sink.printers();
    // Negative positions other than -1, and positions past the end of the list, are rejected.
    if (index < 0 || index >= printers.size())
        return missing(QStringLiteral("impressora %1 não está na lista de impressoras").arg(index));
    return {printers.at(index), {}};
}

PrintResult rawJobOn(const QString& queue, const QByteArray& data) {
    const QString error = print::sink().send({queue, DocumentName, data});
    // An empty answer from the sink means the job was accepted.
    if (!error.isEmpty()) return {PrintResult::Failed, erro(error)};
    return {PrintResult::Sent, {}};
}

PrintResult RawPrintJob(settings::StationSettings& settings, const QString& text, bool withCut) {
    if (!counterPrintingOn(settings)) return {};
    const CounterPrinter printer = counterPrinter(settings);
    if (!printer.error.isEmpty()) return {PrintResult::Failed, printer.error};
    QByteArray data = text::toCp1252(text);
    // The cut bytes are appended after the Windows-1252 conversion so they go out unchanged; a
    // make with no row adds nothing.
    if (withCut) data += Guilhotina(settings);
    return rawJobOn(printer.queue, data);
}

} // namespace kolva::sale
