#pragma once
#include <QByteArray>
#include <QList>
#include <QMap>
#include <QString>
#include <atomic>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace kolva::test {

// A small SMTP server on 127.0.0.1 for tests: greeting, EHLO/HELO (offering AUTH LOGIN),
// AUTH LOGIN, MAIL, RCPT with scripted replies per address, DATA, RSET, NOOP, QUIT. Every
// connection runs on its own thread; what the client sends is recorded before the reply.
class SmtpPeer {
public:
    SmtpPeer();
    ~SmtpPeer();
    SmtpPeer(const SmtpPeer&) = delete;
    SmtpPeer& operator=(const SmtpPeer&) = delete;

    int port() const { return port_; }

    // Replies (a full line without CR LF, e.g. "550 5.1.1 <a@b.test>: no such user").
    void replyToRcpt(const QString& address, const QByteArray& reply);
    void replyToMail(const QByteArray& reply);
    void replyToAuth(const QByteArray& reply);
    void replyToData(const QByteArray& reply);
    // The server accepts but never says a word; or goes silent after the message's end.
    void stallAtGreeting() { stallGreeting_ = true; }
    void stallAfterMessage() { stallAfterMessage_ = true; }

    int connections() const;
    // Command lines of each connection, in order (AUTH lines included, as sent).
    QList<QList<QByteArray>> commands() const;
    QList<QByteArray> allCommands() const;
    // The DATA of every message received (without the final dot line, dots unstuffed).
    QList<QByteArray> messages() const;

    // A port on 127.0.0.1 where nobody listens.
    static int closedPort();

private:
    void acceptLoop();
    void serve(int fd, int index);
    QByteArray reply(const QByteArray& key, const QByteArray& fallback) const;

    int listenFd_ = -1;
    int port_ = 0;
    std::atomic<bool> stop_{false};
    std::atomic<bool> stallGreeting_{false};
    std::atomic<bool> stallAfterMessage_{false};
    std::thread acceptor_;
    mutable std::mutex mutex_;
    std::vector<std::thread> workers_;
    QMap<QByteArray, QByteArray> replies_;
    QList<QList<QByteArray>> commands_;
    QList<QByteArray> messages_;
};

} // namespace kolva::test
