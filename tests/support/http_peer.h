#pragma once
#include <QByteArray>
#include <QList>
#include <atomic>
#include <mutex>
#include <thread>

namespace kolva::test {

// A small HTTP server on 127.0.0.1: one connection at a time, the raw request (headers and
// body) recorded, then the scripted behaviour: a status with a body, closing without a word,
// or keeping the connection open and silent until the peer is destroyed.
class HttpPeer {
public:
    enum class Mode { Reply, Close, Stall };
    HttpPeer();
    ~HttpPeer();
    HttpPeer(const HttpPeer&) = delete;
    HttpPeer& operator=(const HttpPeer&) = delete;

    int port() const { return port_; }
    QByteArray base() const { return "http://127.0.0.1:" + QByteArray::number(port_); }

    void reply(int status, const QByteArray& body, const QByteArray& contentType = "text/html");
    void closeWithoutAnswer();
    void stall();

    int connections() const { return connections_; }
    QList<QByteArray> requests() const;

private:
    void loop();

    int listenFd_ = -1;
    int port_ = 0;
    std::atomic<bool> stop_{false};
    std::atomic<int> connections_{0};
    std::thread thread_;
    mutable std::mutex mutex_;
    Mode mode_ = Mode::Reply;
    int status_ = 200;
    QByteArray body_;
    QByteArray contentType_ = "text/html";
    QList<QByteArray> requests_;
};

} // namespace kolva::test
