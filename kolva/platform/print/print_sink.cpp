/*
 * Keeps one sink for the whole program. sink() answers the installed sink, or else a single static
 * CupsSink. CaptureSink installs itself when constructed and puts back the sink that was installed
 * before it when destroyed, so nested captures unwind correctly only in reverse order of creation.
 */
#include "kolva/platform/print/print_sink.h"

namespace kolva::print {

namespace {
PrintSink* installed = nullptr;
}

QString noPrintServerText() {
    return QStringLiteral("não foi possível conectar ao servidor de impressão (CUPS); verifique se o serviço "
                          "de impressão está ativo");
}

QString noSuchPrinterText(const QString& queue) {
    return QStringLiteral("a impressora \"%1\" não existe no servidor de impressão (CUPS)").arg(queue);
}

PrintSink& sink() {
    static CupsSink cups;
    return installed ? *installed : cups;
}

void setSink(PrintSink* s) {
    installed = s;
}

CaptureSink::CaptureSink(QStringList printers, QString defaultPrinter)
    : printers_(std::move(printers)), default_(std::move(defaultPrinter)), previous_(installed) {
    setSink(this);
}

CaptureSink::~CaptureSink() {
    setSink(previous_);
}

QString CaptureSink::send(const RawDocument& document) {
    // An unreachable server wins over queued failures. Queued failures come out one per send in
    // the order they were queued, and the document is recorded only when none is left.
    if (!reachable_) return noPrintServerText();
    if (!failures_.isEmpty()) return failures_.takeFirst();
    jobs_.append(document);
    return {};
}

} // namespace kolva::print
