#include "kolva/platform/mail/smtp_session.h"
#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QMimeDatabase>
#include <QRandomGenerator>
#include <algorithm>
#include <cerrno>
#include <chrono>
#include <climits>
#include <condition_variable>
#include <curl/curl.h>
#include <mutex>
#include <poll.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace kolva::mail {

namespace {

void globalInit() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

bool printableAscii(const QString& text) {
    for (QChar c : text)
        if (c.unicode() < 0x20 || c.unicode() > 0x7e) return false;
    return true;
}

// Milliseconds left before `deadline`, 0 when it has passed.
int remaining(const QDeadlineTimer& deadline) {
    const qint64 left = deadline.remainingTime();
    return left < 0 ? INT_MAX : int(qMin<qint64>(left, INT_MAX));
}

QByteArray normalisedBody(const QString& body) {
    QString text = body;
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(u'\r', u'\n');
    text.replace(QStringLiteral("\n"), QStringLiteral("\r\n"));
    return text.toUtf8();
}

// Quoted-printable of text whose lines end with CR LF: the line breaks stay, longer lines get
// soft breaks so that no encoded line passes 76 characters.
QByteArray quotedPrintable(const QByteArray& text) {
    static const char hex[] = "0123456789ABCDEF";
    QByteArray out;
    qsizetype start = 0;
    for (;;) {
        const qsizetype eol = text.indexOf("\r\n", start);
        const QByteArray line = text.mid(start, eol < 0 ? -1 : eol - start);
        int width = 0;
        for (qsizetype i = 0; i < line.size(); ++i) {
            const uchar c = uchar(line[i]);
            const bool blankAtEnd = (c == ' ' || c == '\t') && i == line.size() - 1;
            const bool plain = (c >= 33 && c <= 126 && c != '=') || ((c == ' ' || c == '\t') && !blankAtEnd);
            QByteArray token(1, char(c));
            if (!plain) token = QByteArray("=") + hex[c >> 4] + hex[c & 15];
            if (width + token.size() > 75) {
                out += "=\r\n";
                width = 0;
            }
            out += token;
            width += int(token.size());
        }
        if (eol < 0) break;
        out += "\r\n";
        start = eol + 2;
    }
    return out;
}

QByteArray base64Lines(const QByteArray& data) {
    const QByteArray encoded = data.toBase64();
    QByteArray out;
    for (qsizetype i = 0; i < encoded.size(); i += 76)
        out += encoded.mid(i, 76) + "\r\n";
    return out;
}

QByteArray filenameParameter(const QString& name) {
    if (printableAscii(name)) {
        QByteArray quoted = name.toLatin1();
        quoted.replace("\\", "\\\\").replace("\"", "\\\"");
        return "filename=\"" + quoted + "\"";
    }
    return "filename*=UTF-8''" + name.toUtf8().toPercentEncoding();
}

// The message as it goes after DATA: headers, the text part and one part per attachment, every
// line ended by CR LF. Empty, with `why` set, when an attachment cannot be read.
QByteArray composeMessage(const MailMessage& message, QString& why) {
    // "=_" occurs in no quoted-printable or base64 text.
    const QByteArray boundary =
        "=_kolva_" + QByteArray::number(QRandomGenerator::global()->generate64(), 16).rightJustified(16, '0');
    QByteArray out;
    for (const QByteArray& line :
         {"Date: " + SmtpSession::dateHeader(QDateTime::currentDateTime()),
          "From: " + SmtpSession::mailbox(message.fromName, message.fromAddress),
          "To: " + SmtpSession::mailbox(QString(), message.to),
          "Subject: " + SmtpSession::encodeHeaderText(message.subject),
          "Disposition-Notification-To: " + SmtpSession::mailbox(QString(), message.fromAddress),
          QByteArray("MIME-Version: 1.0"), "Content-Type: multipart/mixed; boundary=\"" + boundary + "\""})
        out += line + "\r\n";
    out += "\r\n--" + boundary + "\r\n";
    out += "Content-Type: text/plain; charset=UTF-8\r\nContent-Transfer-Encoding: quoted-printable\r\n\r\n";
    out += quotedPrintable(normalisedBody(message.body)) + "\r\n";
    QMimeDatabase types;
    for (const QString& file : message.attachments) {
        QFile f(file);
        if (!QFileInfo(file).isFile() || !f.open(QIODevice::ReadOnly)) {
            why = QStringLiteral("anexo não encontrado: ") + file;
            return {};
        }
        const QByteArray content = f.readAll();
        if (f.error() != QFileDevice::NoError) {
            why = QStringLiteral("anexo não encontrado: ") + file;
            return {};
        }
        out += "--" + boundary + "\r\n";
        out += "Content-Type: " + types.mimeTypeForFile(file).name().toLatin1() + "\r\n";
        out += "Content-Disposition: attachment; " + filenameParameter(QFileInfo(file).fileName()) + "\r\n";
        out += "Content-Transfer-Encoding: base64\r\n\r\n";
        out += base64Lines(content);
    }
    out += "--" + boundary + "--\r\n";
    return out;
}

// The DATA of a message: lines starting with a dot get another, and the final dot line ends it.
QByteArray dotStuffed(QByteArray message) {
    if (message.startsWith('.')) message.prepend('.');
    message.replace("\r\n.", "\r\n..");
    return message + ".\r\n";
}

// The sockets libcurl opens for one connection. shutdownAll() ends every wait on them at once;
// a socket is closed under the same lock, so a number is never shut down after its reuse.
class Sockets {
public:
    curl_socket_t open(const curl_sockaddr& address) {
        const curl_socket_t fd = ::socket(address.family, address.socktype | SOCK_CLOEXEC, address.protocol);
        if (fd == CURL_SOCKET_BAD) return fd;
        std::lock_guard lock(mutex_);
        open_.push_back(fd);
        return fd;
    }
    int close(curl_socket_t fd) {
        std::lock_guard lock(mutex_);
        open_.erase(std::remove(open_.begin(), open_.end(), fd), open_.end());
        return ::close(fd);
    }
    void shutdownAll() {
        std::lock_guard lock(mutex_);
        for (curl_socket_t fd : open_)
            ::shutdown(fd, SHUT_RDWR);
    }

private:
    std::mutex mutex_;
    std::vector<curl_socket_t> open_;
};

curl_socket_t onOpenSocket(void* user, curlsocktype, curl_sockaddr* address) {
    return static_cast<Sockets*>(user)->open(*address);
}

int onCloseSocket(void* user, curl_socket_t fd) {
    return static_cast<Sockets*>(user)->close(fd);
}

// Cuts the connection when `ms` have passed, unless it is destroyed first.
class Watchdog {
public:
    Watchdog(Sockets& sockets, int ms)
        : thread_([this, &sockets, ms] {
              std::unique_lock lock(mutex_);
              if (!done_.wait_for(lock, std::chrono::milliseconds(qMax(ms, 0)), [this] { return stop_; })) {
                  fired_ = true;
                  sockets.shutdownAll();
              }
          }) {}
    ~Watchdog() {
        {
            std::lock_guard lock(mutex_);
            stop_ = true;
        }
        done_.notify_all();
        thread_.join();
    }
    bool fired() {
        std::lock_guard lock(mutex_);
        return fired_;
    }

private:
    std::mutex mutex_;
    std::condition_variable done_;
    bool stop_ = false;
    bool fired_ = false;
    std::thread thread_;
};

struct Reply {
    int code = 0;
    QList<QByteArray> lines;
    QString text() const { return QString::fromUtf8(lines.join(' ')); }
};

enum class Io { Ok, Broken, Expired };

QString ioText(Io io) {
    return io == Io::Expired ? QStringLiteral("tempo esgotado") : QStringLiteral("conexão interrompida");
}

} // namespace

// One open connection: libcurl's handle, which greeted and logged in (CONNECT_ONLY), and the
// commands of the mails sent over it.
struct SmtpSession::Handle {
    CURL* easy = nullptr;
    CURLU* url = nullptr;
    Sockets sockets; // outlives `easy`: closing its connection still reports here
    bool loggedIn = false;
    curl_socket_t fd = CURL_SOCKET_BAD;
    QByteArray received; // read past the last complete reply
    char error[CURL_ERROR_SIZE] = {};

    Handle() {
        globalInit();
        easy = curl_easy_init();
    }
    ~Handle() {
        sockets.shutdownAll(); // nothing more is said: disconnect() said QUIT where it could
        curl_easy_cleanup(easy);
        curl_url_cleanup(url);
    }

    // Only the log-in's answer is looked at; the AUTH lines (credentials) are not.
    static int onDebug(CURL*, curl_infotype type, char* data, size_t size, void* user) {
        if (type == CURLINFO_HEADER_IN && QByteArray(data, qsizetype(size)).startsWith("235"))
            static_cast<Handle*>(user)->loggedIn = true;
        return 0;
    }

    Io wait(short events, const QDeadlineTimer& deadline) {
        for (;;) {
            const int left = remaining(deadline);
            if (left == 0) return Io::Expired;
            pollfd p{fd, events, 0};
            const int n = ::poll(&p, 1, left);
            if (n < 0 && errno == EINTR) continue;
            if (n < 0) return Io::Broken;
            if (n == 0) return Io::Expired;
            return Io::Ok; // ready, or an error that the next call reports
        }
    }
    Io write(const QByteArray& bytes, const QDeadlineTimer& deadline) {
        qsizetype done = 0;
        while (done < bytes.size()) {
            size_t n = 0;
            const CURLcode code =
                curl_easy_send(easy, bytes.constData() + done, size_t(bytes.size() - done), &n);
            if (code == CURLE_AGAIN) {
                if (const Io io = wait(POLLOUT, deadline); io != Io::Ok) return io;
                continue;
            }
            if (code != CURLE_OK) return Io::Broken;
            done += qsizetype(n);
        }
        return Io::Ok;
    }
    // The next whole reply ("250-..." lines up to the "250 ..." one).
    Io read(Reply& reply, const QDeadlineTimer& deadline) {
        reply = Reply{};
        for (;;) {
            for (qsizetype eol; (eol = received.indexOf('\n')) >= 0;) {
                QByteArray line = received.left(eol);
                received.remove(0, eol + 1);
                if (line.endsWith('\r')) line.chop(1);
                if (line.size() < 3 ||
                    !std::all_of(line.begin(), line.begin() + 3, [](char c) { return c >= '0' && c <= '9'; }))
                    return Io::Broken;
                reply.lines.append(line);
                if (line.size() == 3 || line[3] != '-') {
                    reply.code = line.left(3).toInt();
                    return Io::Ok;
                }
            }
            if (received.size() > 65536) return Io::Broken;
            char chunk[4096];
            size_t n = 0;
            const CURLcode code = curl_easy_recv(easy, chunk, sizeof chunk, &n);
            if (code == CURLE_AGAIN) {
                if (const Io io = wait(POLLIN, deadline); io != Io::Ok) return io;
                continue;
            }
            if (code != CURLE_OK || n == 0) return Io::Broken;
            received.append(chunk, qsizetype(n));
        }
    }
    Io command(const QByteArray& line, Reply& reply, const QDeadlineTimer& deadline) {
        const Io io = write(line, deadline);
        return io == Io::Ok ? read(reply, deadline) : io;
    }
};

SmtpSession::SmtpSession() = default;

SmtpSession::~SmtpSession() = default;

void SmtpSession::disconnect() {
    if (handle_) {
        Reply reply;
        handle_->command("QUIT\r\n", reply, QDeadlineTimer(timeouts_.quitMs));
    }
    drop();
}

void SmtpSession::drop() {
    handle_.reset();
}

QByteArray SmtpSession::dateHeader(const QDateTime& at) {
    const int offset = at.offsetFromUtc() / 60;
    const QString zone = QStringLiteral("%1%2%3")
                             .arg(offset < 0 ? QStringLiteral("-") : QStringLiteral("+"))
                             .arg(qAbs(offset) / 60, 2, 10, QLatin1Char('0'))
                             .arg(qAbs(offset) % 60, 2, 10, QLatin1Char('0'));
    return (QLocale::c().toString(at, QStringLiteral("ddd, dd MMM yyyy hh:mm:ss ")) + zone).toLatin1();
}

QByteArray SmtpSession::encodeHeaderText(const QString& text) {
    if (printableAscii(text)) return text.toLatin1();
    // Encoded words of at most 75 characters (45 bytes of UTF-8 each), never splitting a
    // character, separated by blanks.
    const QByteArray utf8 = text.toUtf8();
    QList<QByteArray> words;
    qsizetype start = 0;
    while (start < utf8.size()) {
        qsizetype end = qMin(start + 45, utf8.size());
        while (end < utf8.size() && end > start && (uchar(utf8[end]) & 0xc0) == 0x80)
            --end;
        words.append("=?UTF-8?B?" + utf8.mid(start, end - start).toBase64() + "?=");
        start = end;
    }
    return words.join(' ');
}

bool SmtpSession::usableAddress(const QString& address) {
    if (address.trimmed().isEmpty()) return false;
    for (QChar c : address)
        if (c.unicode() < 0x20 || c.unicode() == 0x7f || c == u'<' || c == u'>') return false;
    return true;
}

QByteArray SmtpSession::mailbox(const QString& name, const QString& address) {
    const QByteArray addr = "<" + address.toUtf8() + ">";
    if (name.isEmpty()) return addr;
    if (printableAscii(name)) {
        QByteArray quoted = name.toLatin1();
        quoted.replace("\\", "\\\\").replace("\"", "\\\"");
        return "\"" + quoted + "\" " + addr;
    }
    return encodeHeaderText(name) + " " + addr;
}

bool SmtpSession::open(const SmtpServer& server, const QDeadlineTimer& deadline, QString& why) {
    drop();
    auto h = std::make_unique<Handle>();
    CURL* c = h->easy;
    if (!c) {
        why = QStringLiteral("libcurl indisponível");
        return false;
    }
    const int left = remaining(deadline);
    if (left == 0) {
        why = QStringLiteral("tempo esgotado");
        return false;
    }
    h->url = curl_url();
    const QByteArray host = server.host.toUtf8();
    const QByteArray port = QByteArray::number(server.port);
    if (!h->url || curl_url_set(h->url, CURLUPART_SCHEME, "smtp", 0) != CURLUE_OK ||
        curl_url_set(h->url, CURLUPART_HOST, host.constData(), 0) != CURLUE_OK ||
        curl_url_set(h->url, CURLUPART_PORT, port.constData(), 0) != CURLUE_OK) {
        why = QStringLiteral("servidor inválido");
        return false;
    }
    curl_easy_setopt(c, CURLOPT_CURLU, h->url);
    curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "smtp");
    curl_easy_setopt(c, CURLOPT_CONNECT_ONLY, 1L); // greeting, EHLO and log-in only
    curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(c, CURLOPT_ERRORBUFFER, h->error);
    curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT_MS, long(qMax(1, qMin(timeouts_.connectMs, left))));
    curl_easy_setopt(c, CURLOPT_TIMEOUT_MS, long(left));
    curl_easy_setopt(c, CURLOPT_SERVER_RESPONSE_TIMEOUT, long(qMax(1, left / 1000 + 1)));
    curl_easy_setopt(c, CURLOPT_OPENSOCKETFUNCTION, onOpenSocket);
    curl_easy_setopt(c, CURLOPT_OPENSOCKETDATA, &h->sockets);
    curl_easy_setopt(c, CURLOPT_CLOSESOCKETFUNCTION, onCloseSocket);
    curl_easy_setopt(c, CURLOPT_CLOSESOCKETDATA, &h->sockets);
    curl_easy_setopt(c, CURLOPT_VERBOSE, 1L); // feeds onDebug only; nothing is printed
    curl_easy_setopt(c, CURLOPT_DEBUGFUNCTION, Handle::onDebug);
    curl_easy_setopt(c, CURLOPT_DEBUGDATA, h.get());

    // Credentials are given only to log in; without them libcurl sends no AUTH.
    const QByteArray user = server.user.toUtf8();
    const QByteArray password = server.password.toUtf8();
    if (server.authLogin) {
        curl_easy_setopt(c, CURLOPT_USERNAME, user.constData());
        curl_easy_setopt(c, CURLOPT_PASSWORD, password.constData());
        curl_easy_setopt(c, CURLOPT_LOGIN_OPTIONS, "AUTH=LOGIN");
    }

    CURLcode code;
    bool expired;
    {
        Watchdog watchdog(h->sockets, left);
        code = curl_easy_perform(c);
        expired = watchdog.fired();
    }
    if (code != CURLE_OK) {
        why = expired ? QStringLiteral("tempo esgotado")
                      : QString::fromUtf8(curl_easy_strerror(code)) +
                            (h->error[0] ? QStringLiteral(": ") + QString::fromUtf8(h->error) : QString());
        return false;
    }
    // libcurl goes on without a log-in the server does not offer.
    if (server.authLogin && !h->loggedIn) {
        why = QStringLiteral("o servidor não oferece autenticação");
        return false;
    }
    if (curl_easy_getinfo(c, CURLINFO_ACTIVESOCKET, &h->fd) != CURLE_OK || h->fd == CURL_SOCKET_BAD) {
        why = ioText(Io::Broken);
        return false;
    }
    handle_ = std::move(h);
    server_ = server;
    return true;
}

SendResult SmtpSession::send(const SmtpServer& server, const MailMessage& message) {
    const QDeadlineTimer deadline(timeouts_.totalMs);
    auto fail = [this](const QString& why) {
        drop();
        return SendResult{SendStatus::Failed, why};
    };
    // An empty sender goes out as the null reverse path "<>".
    if ((!message.fromAddress.isEmpty() && !usableAddress(message.fromAddress)) || !usableAddress(message.to))
        return fail(QStringLiteral("endereço inválido"));
    QString why;
    const QByteArray data = composeMessage(message, why);
    if (!why.isEmpty()) return fail(why);

    const bool kept = handle_ && server_ == server;
    if (handle_ && !kept) disconnect();
    if (!handle_ && !open(server, deadline, why)) return fail(why);

    // A refused mail is taken back; the connection goes only when that fails too.
    auto refused = [&](SendStatus status, const Reply& reply, bool reset) {
        const SendResult result{status, reply.text()};
        Reply answer;
        if (reset && (handle_->command("RSET\r\n", answer, deadline) != Io::Ok || answer.code / 100 != 2))
            drop();
        return result;
    };

    Reply reply;
    const QByteArray mailFrom = "MAIL FROM:<" + message.fromAddress.toUtf8() + ">\r\n";
    Io io = handle_->command(mailFrom, reply, deadline);
    // A kept connection that the server has closed meanwhile: once more on a new one.
    if (kept && (io == Io::Broken || (io == Io::Ok && reply.code == 421))) {
        if (!open(server, deadline, why)) return fail(why);
        io = handle_->command(mailFrom, reply, deadline);
    }
    if (io != Io::Ok) return fail(ioText(io));
    if (reply.code == 421) return fail(reply.text());
    if (reply.code / 100 != 2) return refused(SendStatus::NotSent, reply, true);

    io = handle_->command("RCPT TO:<" + message.to.toUtf8() + ">\r\n", reply, deadline);
    if (io != Io::Ok) return fail(ioText(io));
    if (reply.code == 421) return fail(reply.text());
    if (reply.code / 100 == 5) return refused(SendStatus::RecipientRefused, reply, true);
    if (reply.code / 100 != 2) return refused(SendStatus::NotSent, reply, true);

    io = handle_->command("DATA\r\n", reply, deadline);
    if (io != Io::Ok) return fail(ioText(io));
    if (reply.code == 421) return fail(reply.text());
    if (reply.code / 100 != 3) return refused(SendStatus::NotSent, reply, true);

    io = handle_->command(dotStuffed(data), reply, deadline);
    if (io != Io::Ok) return fail(ioText(io));
    if (reply.code == 421) return fail(reply.text());
    if (reply.code / 100 != 2) return refused(SendStatus::NotSent, reply, false);
    return {SendStatus::Sent, QString()};
}

} // namespace kolva::mail
