#pragma once
#include "kolva/platform/settings/station_settings.h"
#include <QByteArray>
#include <QString>

namespace kolva::sale {

struct PrintResult {
    enum Status { Off, Sent, Failed };
    Status status = Off;
    QString message; // for Failed: the text to show ("Erro : ...")
};

// The counter printer chosen by the station settings: IMPRESSORA is a position in the printer
// list ("-1": the default printer). Answers the queue name, or the error text to show.
struct CounterPrinter {
    QString queue;
    QString error;
};
CounterPrinter counterPrinter(settings::StationSettings& settings);

// Counter printing is off when ATIVARIMPRESSORA is empty or "N".
bool counterPrintingOn(settings::StationSettings& settings);

// One raw job named "Cupom Teste" on the counter printer: the text in Windows-1252 as it stands,
// then, when asked, the paper-cut bytes of the configured make. Nothing when printing is off.
// Never throws for a printer problem: the result carries the message.
PrintResult RawPrintJob(settings::StationSettings& settings, const QString& text, bool withCut);

// The same job on a given queue with the given trailing bytes (the printer test of the settings).
PrintResult rawJobOn(const QString& queue, const QByteArray& data);

} // namespace kolva::sale
