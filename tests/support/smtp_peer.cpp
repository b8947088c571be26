/*
 * Runs a scripted SMTP server on loopback for tests, with one worker thread per connection. The
 * constructor binds a kernel-chosen port and starts the accept thread; each worker runs serve(),
 * which records every line under the shared mutex before answering it. Replies come from
 * `replies_`, filled by the replyTo* setters, with fixed success lines when a key is unset. Every
 * loop checks `stop_` at least every 20 ms, which lets the destructor end and join all threads.
 */
#include "tests/support/smtp_peer.h"
#include <arpa/inet.h>
#include <cerrno>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace kolva::test {

namespace {

// Port 0 lets the kernel pick a free port, read back into `port`; answers -1, leaving `port`
// alone, when bind or listen fails.
int listenOn(int& port) {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    int one = 1;
    ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    addr.sin_port = 0;
    if (::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || ::listen(fd, 16) != 0) {
        ::close(fd);
        return -1;
    }
    socklen_t len = sizeof addr;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
    port = ntohs(addr.sin_port);
    return fd;
}

// Repeats until all bytes go, since send may take only part; MSG_NOSIGNAL makes a closed peer an
// error return instead of SIGPIPE. Answers false on any failure other than an interrupt.
bool sendAll(int fd, const QByteArray& data) {
    qsizetype done = 0;
    while (done < data.size()) {
        const ssize_t n = ::send(fd, data.constData() + done, size_t(data.size() - done), MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += n;
    }
    return true;
}

} // namespace

SmtpPeer::SmtpPeer() {
    listenFd_ = listenOn(port_);
    acceptor_ = std::thread([this] { acceptLoop(); });
}

SmtpPeer::~SmtpPeer() {
    // Set first so both kinds of loop end within about 20 ms; the acceptor is joined before the
    // swap so no worker can be added afterwards.
    stop_ = true;
    acceptor_.join();
    std::vector<std::thread> workers;
    {
        std::lock_guard lock(mutex_);
        // Workers are joined outside the lock because they take `mutex_` to record lines.
        workers.swap(workers_);
    }
    for (auto& w : workers)
        w.join();
    if (listenFd_ >= 0) ::close(listenFd_);
}

// Closing at once leaves a free port where a connection is refused.
int SmtpPeer::closedPort() {
    int port = 0;
    const int fd = listenOn(port);
    ::close(fd);
    return port;
}

void SmtpPeer::replyToRcpt(const QString& address, const QByteArray& reply) {
    std::lock_guard lock(mutex_);
    // Addresses are lower-cased here and in serve(), so their case does not matter.
    replies_["RCPT:" + address.toUtf8().toLower()] = reply;
}
void SmtpPeer::replyToMail(const QByteArray& reply) {
    std::lock_guard lock(mutex_);
    replies_["MAIL"] = reply;
}
void SmtpPeer::replyToAuth(const QByteArray& reply) {
    std::lock_guard lock(mutex_);
    replies_["AUTH"] = reply;
}
void SmtpPeer::replyToData(const QByteArray& reply) {
    std::lock_guard lock(mutex_);
    replies_["DATA"] = reply;
}

void SmtpPeer::readSlowly(int ms) {
    const int size = 4096;
    ::setsockopt(listenFd_, SOL_SOCKET, SO_RCVBUF, &size, sizeof size); // the accepted sockets inherit it
    slowReadMs_ = ms;
}

// `mails_` counts MAIL commands over all connections, except ones refused as nested.
void SmtpPeer::replyToNthMail(int n, const QByteArray& reply) {
    std::lock_guard lock(mutex_);
    replies_["MAIL:" + QByteArray::number(n)] = reply;
}
void SmtpPeer::replyToMessageEnd(const QString& address, const QByteArray& reply) {
    std::lock_guard lock(mutex_);
    replies_["END:" + address.toUtf8().toLower()] = reply;
}

QByteArray SmtpPeer::reply(const QByteArray& key, const QByteArray& fallback) const {
    std::lock_guard lock(mutex_);
    return replies_.value(key, fallback);
}

// One list per accepted connection, even for one that sent nothing.
int SmtpPeer::connections() const {
    std::lock_guard lock(mutex_);
    return int(commands_.size());
}

int SmtpPeer::logIns() const {
    return logIns_;
}

QList<QList<QByteArray>> SmtpPeer::commands() const {
    std::lock_guard lock(mutex_);
    return commands_;
}

QList<QByteArray> SmtpPeer::allCommands() const {
    QList<QByteArray> out;
    for (const auto& c : commands())
        out += c;
    return out;
}

QList<QByteArray> SmtpPeer::messages() const {
    std::lock_guard lock(mutex_);
    return messages_;
}

void SmtpPeer::acceptLoop() {
    while (!stop_) {
        pollfd p{listenFd_, POLLIN, 0};
        if (::poll(&p, 1, 20) <= 0) continue;
        const int fd = ::accept4(listenFd_, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0) continue;
        std::lock_guard lock(mutex_);
        // The list is appended and the thread started under one lock, so `commands_[index]` exists
        // before serve() records to it.
        const int index = int(commands_.size());
        commands_.append(QList<QByteArray>());
        workers_.emplace_back([this, fd, index] { serve(fd, index); });
    }
}

void SmtpPeer::serve(int fd, int index) {
    QByteArray buffer;
    // Next CRLF-ended line, or empty with `ok` false when the peer closed or the test ends.
    auto readLine = [&](bool& ok) -> QByteArray {
        // Bytes after a CRLF stay in `buffer`, so pipelined commands split correctly; at 20 ms per
        // empty poll the cap bounds a silent wait to about 2000 s. A partial line at close is
        // dropped.
        for (int rounds = 0; !stop_ && rounds < 100000; ++rounds) {
            const qsizetype eol = buffer.indexOf("\r\n");
            if (eol >= 0) {
                QByteArray line = buffer.left(eol);
                buffer.remove(0, eol + 2);
                ok = true;
                return line;
            }
            pollfd p{fd, POLLIN, 0};
            if (::poll(&p, 1, 20) <= 0) continue;
            // Together with the small receive buffer, this sleep throttles how fast the client can
            // write.
            if (slowReadMs_ > 0) ::usleep(useconds_t(slowReadMs_) * 1000);
            char chunk[4096];
            const ssize_t n = ::recv(fd, chunk, sizeof chunk, 0);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) break;
            buffer.append(chunk, n);
        }
        ok = false;
        return {};
    };
    auto record = [&](const QByteArray& line) {
        std::lock_guard lock(mutex_);
        commands_[index].append(line);
    };
    // Says nothing for `ms` (-1: until the test ends); false when the test ended meanwhile.
    auto idle = [&](int ms) {
        for (int waited = 0; !stop_ && (ms < 0 || waited < ms); waited += 10)
            ::usleep(10000);
        return !stop_;
    };

    // The socket stays open without the 220 greeting; if the test ends first, it is closed without
    // a word.
    if (stallGreetingMs_ != 0 && !idle(stallGreetingMs_)) {
        ::close(fd);
        return;
    }
    QList<QByteArray> recipients; // of the mail under way
    bool inMail = false;          // a MAIL accepted, the transaction not ended yet
    bool ok = sendAll(fd, "220 peer.test ESMTP\r\n");
    while (ok && !stop_) {
        const QByteArray line = readLine(ok);
        if (!ok) break;
        record(line);
        const QByteArray verb = line.left(4).toUpper();
        // EHLO, HELO and RSET drop the open transaction and its recipients; NOOP keeps them.
        if (verb == "EHLO") {
            recipients.clear();
            inMail = false;
            ok = sendAll(fd, offerAuth_ ? "250-peer.test\r\n250-AUTH LOGIN\r\n250 8BITMIME\r\n"
                                        : "250-peer.test\r\n250 8BITMIME\r\n");
        } else if (verb == "HELO" || verb == "RSET" || verb == "NOOP") {
            if (verb != "NOOP") {
                recipients.clear();
                inMail = false;
            }
            ok = sendAll(fd, "250 OK\r\n");
        } else if (verb == "AUTH") {
            const QList<QByteArray> words = line.split(' ');
            // "AUTH LOGIN" gets both prompts; "AUTH LOGIN <name>" carries the name and gets only
            // the second prompt.
            if (words.size() < 3) { // the user name comes on its own line
                sendAll(fd, "334 VXNlcm5hbWU6\r\n");
                record(readLine(ok));
            }
            ok = ok && sendAll(fd, "334 UGFzc3dvcmQ6\r\n");
            if (ok) record(readLine(ok));
            const QByteArray answer = reply("AUTH", "235 2.7.0 Authentication successful");
            // A log-in counts only for a 235 reply after both reads succeeded.
            if (ok && answer.startsWith("235")) ++logIns_;
            ok = ok && sendAll(fd, answer + "\r\n");
        } else if (verb == "MAIL") {
            // Refused before `mails_` moves; the open transaction goes on.
            if (inMail) {
                ok = sendAll(fd, "503 5.5.1 Error: nested MAIL command\r\n");
                continue;
            }
            recipients.clear();
            const QByteArray nth = "MAIL:" + QByteArray::number(++mails_);
            // The per-number reply comes first, then the general MAIL reply, then the default;
            // only a 2xx reply opens a transaction.
            const QByteArray answer = reply(nth, reply("MAIL", "250 2.1.0 Ok"));
            inMail = answer.startsWith('2');
            ok = sendAll(fd, answer + "\r\n");
        } else if (verb == "RCPT") {
            const qsizetype open = line.indexOf('<'), close = line.indexOf('>');
            const QByteArray address = line.mid(open + 1, close - open - 1).toLower();
            const QByteArray answer = reply("RCPT:" + address, "250 2.1.5 Ok");
            if (answer.startsWith('2')) recipients.append(address);
            ok = sendAll(fd, answer + "\r\n");
        } else if (verb == "DATA") {
            const QByteArray answer = reply("DATA", "354 End data with <CR><LF>.<CR><LF>");
            ok = sendAll(fd, answer + "\r\n");
            // A reply not starting with 3 reads no message and leaves the transaction state
            // unchanged.
            if (!answer.startsWith('3')) continue;
            QByteArray message;
            for (;;) {
                QByteArray dataLine = readLine(ok);
                if (!ok || dataLine == ".") break;
                // Undoes dot-stuffing: "..x" is stored as ".x"; each line gets its CRLF back.
                if (dataLine.startsWith('.')) dataLine.remove(0, 1);
                message += dataLine + "\r\n";
            }
            if (!ok) break;
            QByteArray end = "250 2.0.0 Ok: queued";
            // Each accepted recipient with a scripted end reply overrides the value so far, so the
            // last one wins: with a and b both scripted, b's reply is sent.
            for (const QByteArray& r : recipients)
                end = reply("END:" + r, end);
            recipients.clear();
            inMail = false;
            // The transaction closes whatever the reply, but only a 2xx reply stores the message.
            if (end.startsWith('2')) {
                std::lock_guard lock(mutex_);
                messages_.append(message);
            }
            // The stall comes after storing and before replying, so messages() already shows the
            // message while the client waits; if the test ends meanwhile, no reply is sent.
            if (stallAfterMessageMs_ != 0 && !idle(stallAfterMessageMs_)) break;
            ok = sendAll(fd, end + "\r\n");
        } else if (verb == "QUIT") {
            sendAll(fd, "221 2.0.0 Bye\r\n");
            break;
        } else {
            ok = sendAll(fd, "502 5.5.2 Error: command not recognized\r\n");
        }
    }
    ::close(fd);
}

} // namespace kolva::test
