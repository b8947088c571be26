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

// A small SMTP server on 127.0.0.1 for tests: greeting, EHLO/HELO (offering AUTH LOGIN unless told not to),
// AUTH LOGIN, MAIL, RCPT with scripted replies per address, DATA, RSET, NOOP, QUIT. Every
// connection runs on its own thread; what the client sends is recorded before the reply.
// As strict as real servers about the mail transaction: a MAIL while one is open (MAIL accepted
// and not yet ended by the reply to a message's end, by RSET or by a new EHLO/HELO) is refused
// with "503 5.5.1 Error: nested MAIL command".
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
    // The reply to the `n`th MAIL command the peer receives (from 1, counted over all connections).
    void replyToNthMail(int n, const QByteArray& reply);
    // The reply after the final dot of a message sent to `address` (instead of accepting it).
    void replyToMessageEnd(const QString& address, const QByteArray& reply);
    // The server accepts but says nothing for `ms` (-1: until the peer goes), then greets; or
    // goes silent after the message's end for `ms`, then accepts it.
    void stallAtGreeting(int ms = -1) { stallGreetingMs_ = ms; }
    void stallAfterMessage(int ms = -1) { stallAfterMessageMs_ = ms; }
    // EHLO lists no AUTH.
    void offerNoAuth() { offerAuth_ = false; }
    // Reads what the client sends a few kilobytes at a time, `ms` apart, over a small receive
    // buffer: a slow line. Set before the client connects.
    void readSlowly(int ms);

    int connections() const;
    // Log-ins the peer accepted (235), over all connections.
    int logIns() const;
    // Command lines of each connection, in order (AUTH lines included, as sent).
    QList<QList<QByteArray>> commands() const;
    QList<QByteArray> allCommands() const;
    // The DATA of every message accepted (without the final dot line, dots unstuffed).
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
    std::atomic<int> stallGreetingMs_{0};
    std::atomic<int> stallAfterMessageMs_{0};
    std::atomic<bool> offerAuth_{true};
    std::atomic<int> slowReadMs_{0};
    std::atomic<int> mails_{0};
    std::atomic<int> logIns_{0};
    std::thread acceptor_;
    mutable std::mutex mutex_;
    std::vector<std::thread> workers_;
    QMap<QByteArray, QByteArray> replies_;
    QList<QList<QByteArray>> commands_;
    QList<QByteArray> messages_;
};

} // namespace kolva::test
