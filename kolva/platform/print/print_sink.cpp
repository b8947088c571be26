#include "kolva/platform/print/print_sink.h"

namespace kolva::print {

namespace {
PrintSink* installed = nullptr;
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
    if (!failures_.isEmpty()) return failures_.takeFirst();
    jobs_.append(document);
    return {};
}

} // namespace kolva::print
