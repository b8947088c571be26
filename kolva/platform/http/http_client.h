#pragma once
#include <QByteArray>
#include <QList>
#include <QString>
#include <stdexcept>

namespace kolva::http {

// A request that failed before a reply came (no connection, time-out, broken transfer).
class HttpError : public std::runtime_error {
public:
    explicit HttpError(const QString& text) : std::runtime_error(text.toStdString()) {}
};

struct PostRequest {
    QString url;
    QByteArray body;
    QByteArray contentType;
    QByteArray accept;
    QByteArray userAgent;
    int connectTimeoutMs = 5000;
    int totalTimeoutMs = 20000;
};

struct Response {
    long status = 0;
    QByteArray body;
};

// One HTTP POST (plain or TLS) with the given headers and nothing else added but Host and
// Content-Length; waits for the whole reply within the time limits. Throws HttpError.
Response post(const PostRequest& request);

} // namespace kolva::http
