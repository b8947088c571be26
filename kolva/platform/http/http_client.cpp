/*
 * Sends one blocking HTTP POST through libcurl's easy interface. The global initialisation runs
 * once, on the first call; each call then gets a fresh handle and header list, both freed on every
 * exit, including a throw. The reply body is gathered into the Response by a write callback. A
 * failed initialisation or transfer throws HttpError, while any HTTP status that arrives, errors
 * included, is returned.
 */
#include "kolva/platform/http/http_client.h"
#include <curl/curl.h>
#include <memory>

namespace kolva::http {

namespace {
// Returning the full byte count tells libcurl that everything was taken; a smaller count would
// make it abort the transfer.
size_t collect(char* data, size_t size, size_t count, void* target) {
    static_cast<QByteArray*>(target)->append(data, static_cast<qsizetype>(size * count));
    return size * count;
}

struct CurlDeleter {
    void operator()(CURL* c) const { curl_easy_cleanup(c); }
};
struct ListDeleter {
    void operator()(curl_slist* l) const { curl_slist_free_all(l); }
};
} // namespace

Response post(const PostRequest& request) {
    // The result of the one-time initialisation is kept, so once it has failed every later call
    // throws as well.
    static const bool initialised = curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK;
    if (!initialised) throw HttpError(QStringLiteral("libcurl não pôde ser iniciada"));
    std::unique_ptr<CURL, CurlDeleter> curl(curl_easy_init());
    if (!curl) throw HttpError(QStringLiteral("libcurl não pôde ser iniciada"));

    curl_slist* raw = nullptr;
    // A header given with an empty value removes the one libcurl would add on its own, here Expect
    // and, without an accept value, Accept.
    raw = curl_slist_append(raw, "Expect:");
    if (!request.accept.isEmpty())
        raw = curl_slist_append(raw, ("Accept: " + request.accept).constData());
    else
        raw = curl_slist_append(raw, "Accept:");
    if (!request.contentType.isEmpty())
        raw = curl_slist_append(raw, ("Content-Type: " + request.contentType).constData());
    std::unique_ptr<curl_slist, ListDeleter> headers(raw);

    const QByteArray url = request.url.toUtf8();
    Response response;
    CURL* c = curl.get();
    curl_easy_setopt(c, CURLOPT_URL, url.constData());
    curl_easy_setopt(c, CURLOPT_POST, 1L);
    // libcurl does not copy POSTFIELDS; the body stays owned by request, which outlives
    // curl_easy_perform.
    curl_easy_setopt(c, CURLOPT_POSTFIELDS, request.body.constData());
    curl_easy_setopt(c, CURLOPT_POSTFIELDSIZE, static_cast<long>(request.body.size()));
    curl_easy_setopt(c, CURLOPT_HTTPHEADER, headers.get());
    if (!request.userAgent.isEmpty()) curl_easy_setopt(c, CURLOPT_USERAGENT, request.userAgent.constData());
    curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(request.connectTimeoutMs));
    curl_easy_setopt(c, CURLOPT_TIMEOUT_MS, static_cast<long>(request.totalTimeoutMs));
    // With NOSIGNAL set, libcurl does not use signals to enforce its timeouts.
    curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
    // An empty cookie file turns on libcurl's in-memory cookie engine for this handle only.
    curl_easy_setopt(c, CURLOPT_COOKIEFILE, "");
    curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, collect);
    curl_easy_setopt(c, CURLOPT_WRITEDATA, &response.body);
    const CURLcode rc = curl_easy_perform(c);
    if (rc != CURLE_OK) throw HttpError(QString::fromUtf8(curl_easy_strerror(rc)));
    // status stays 0 when no response code was received.
    curl_easy_getinfo(c, CURLINFO_RESPONSE_CODE, &response.status);
    return response;
}

} // namespace kolva::http
