/*
 * Each call opens its own connection to the CUPS scheduler picked by useServer, and the Http
 * handle closes it on every return path. printers lists destinations sorted without regard to
 * case, and defaultPrinter names the default one. send checks that the queue exists, then creates
 * a job, streams the raw bytes and cancels the job if any later step fails. Errors come back as
 * text, and an empty string means success.
 */
#include "kolva/platform/print/print_sink.h"

#include <cups/cups.h>

#include <algorithm>
#include <memory>

namespace kolva::print {

namespace {

struct HttpClose {
    void operator()(http_t* http) const { httpClose(http); }
};
using Http = std::unique_ptr<http_t, HttpClose>;

Http connectScheduler() {
    // Blocking connect with a 30 second limit; a null handle means the scheduler could not be
    // reached.
    return Http(
        httpConnect2(cupsServer(), ippPort(), nullptr, AF_UNSPEC, cupsEncryption(), 1, 30000, nullptr));
}

QString lastError() {
    const char* text = cupsLastErrorString();
    if (text && *text) return QString::fromUtf8(text);
    // Fallback when CUPS gives no message: the numeric status goes into the text.
    return QStringLiteral("falha no servidor de impressão (%1)").arg(static_cast<int>(cupsLastError()));
}

QString destName(const cups_dest_t& dest) {
    QString name = QString::fromUtf8(dest.name);
    // Gives "name/instance", which send splits back to "name".
    if (dest.instance) name += QLatin1Char('/') + QString::fromUtf8(dest.instance);
    return name;
}

} // namespace

void CupsSink::useServer(const QString& server) {
    // Passing null makes CUPS fall back to its default server.
    cupsSetServer(server.isEmpty() ? nullptr : server.toUtf8().constData());
}

bool CupsSink::reachable() {
    return connectScheduler() != nullptr;
}

QStringList CupsSink::printers() {
    Http http = connectScheduler();
    if (!http) return {};
    cups_dest_t* dests = nullptr;
    const int count = cupsGetDests2(http.get(), &dests);
    QStringList names;
    for (int i = 0; i < count; ++i)
        names.append(destName(dests[i]));
    cupsFreeDests(count, dests);
    std::sort(names.begin(), names.end(),
              [](const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) < 0; });
    return names;
}

QString CupsSink::defaultPrinter() {
    Http http = connectScheduler();
    if (!http) return {};
    // A null name asks for the default destination.
    cups_dest_t* dest = cupsGetNamedDest(http.get(), nullptr, nullptr);
    if (!dest) return {};
    const QString name = destName(*dest);
    cupsFreeDests(1, dest);
    return name;
}

QString CupsSink::send(const RawDocument& document) {
    Http http = connectScheduler();
    if (!http) return noPrintServerText();
    // A printer shown as "name/instance" prints on the queue "name".
    const QByteArray queue = document.queue.section(QLatin1Char('/'), 0, 0).toUtf8();
    cups_dest_t* dest = cupsGetNamedDest(http.get(), queue.constData(), nullptr);
    if (!dest) {
        if (cupsLastError() == IPP_STATUS_ERROR_NOT_FOUND) return noSuchPrinterText(QString::fromUtf8(queue));
        return lastError();
    }
    // The lookup only proves that the queue exists, so the destination is freed at once.
    cupsFreeDests(1, dest);
    // The scheduler refuses a document without data, and the printer would get nothing anyway.
    if (document.data.isEmpty()) return {};

    const QByteArray title = document.documentName.toUtf8();
    const int job = cupsCreateJob(http.get(), queue.constData(), title.constData(), 0, nullptr);
    if (job <= 0) return lastError();
    // Cancels the created job so that a failed send does not leave a half-written job queued.
    auto abandon = [&](QString error) {
        cupsCancelJob2(http.get(), queue.constData(), job, 0);
        return error;
    };
    if (cupsStartDocument(http.get(), queue.constData(), job, title.constData(), CUPS_FORMAT_RAW, 1) !=
        HTTP_STATUS_CONTINUE)
        return abandon(lastError());
    if (cupsWriteRequestData(http.get(), document.data.constData(),
                             static_cast<size_t>(document.data.size())) != HTTP_STATUS_CONTINUE) {
        // The error is read before cupsFinishDocument, which could replace the last error.
        const QString error = lastError();
        cupsFinishDocument(http.get(), queue.constData());
        return abandon(error);
    }
    // Any IPP status above the successful range counts as failure.
    if (cupsFinishDocument(http.get(), queue.constData()) > IPP_STATUS_OK_EVENTS_COMPLETE)
        return abandon(lastError());
    return {};
}

} // namespace kolva::print
