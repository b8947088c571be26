#include "kolva/platform/mail/smtp_session.h"
#include <QDateTime>
#include <QDeadlineTimer>
#include <QFileInfo>
#include <QLocale>
#include <QMimeDatabase>
#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <curl/curl.h>
#include <mutex>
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

QByteArray normalisedBody(const QString& body) {
    QString text = body;
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(u'\r', u'\n');
    text.replace(QStringLiteral("\n"), QStringLiteral("\r\n"));
    return text.toUtf8();
}

// The sockets libcurl opens for one session. shutdownAll() ends every wait on them at once;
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

// Cuts the session's connections when `ms` have passed, unless it is destroyed first.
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

// What the server last said to what: enough to tell a refused recipient from the rest, and
// whether the server accepted a log-in on this connection. Only the kind of the last command
// is kept; the AUTH lines (credentials) are not. libcurl says QUIT on its own when a transfer
// fails; that exchange is left out.
struct Trace {
    bool lastWasRcpt = false;
    bool lastWasEhlo = false;
    bool ehloOffersAuth = false;
    bool quitting = false;
    bool noLogIn = false; // log-in asked for but impossible: the connection was cut
    QList<QByteArray> reply;
};

} // namespace

struct SmtpSession::Handle {
    CURL* easy = nullptr;
    // What the handle points at during a transfer; released only after the next reset.
    curl_mime* mime = nullptr;
    curl_slist* recipients = nullptr;
    curl_slist* headers = nullptr;
    CURLU* url = nullptr;
    Trace trace;
    bool authRequired = false;
    bool loggedIn = false; // the server answered 235 on the open connection
    char error[CURL_ERROR_SIZE] = {};
    Sockets sockets; // outlives `easy`: closing its connections still reports here
    int closeMs = 0; // how long the QUIT of the cleanup may wait

    Handle() {
        globalInit();
        easy = curl_easy_init();
    }
    ~Handle() {
        {
            Watchdog watchdog(sockets, closeMs);
            curl_easy_cleanup(easy); // says QUIT on an open connection
        }
        release();
    }
    void release() {
        curl_mime_free(mime);
        mime = nullptr;
        curl_slist_free_all(recipients);
        recipients = nullptr;
        curl_slist_free_all(headers);
        headers = nullptr;
        curl_url_cleanup(url);
        url = nullptr;
    }
    void reset() {
        curl_easy_reset(easy); // keeps the open connection
        release();
        trace = Trace{};
        error[0] = 0;
    }
    // Asked to log in and the server cannot take one: cut the connection before a mail starts.
    void refuseWithoutLogIn() {
        trace.noLogIn = true;
        sockets.shutdownAll();
    }
    void debug(curl_infotype type, const char* data, size_t size) {
        if (type == CURLINFO_HEADER_OUT) {
            const QByteArray command = QByteArray(data, qsizetype(size)).toUpper();
            trace.quitting = command.startsWith("QUIT");
            if (trace.quitting) return;
            if (command.startsWith("EHLO") || command.startsWith("HELO"))
                loggedIn = false; // a new connection
            trace.lastWasRcpt = command.startsWith("RCPT TO:");
            trace.lastWasEhlo = command.startsWith("EHLO");
            trace.ehloOffersAuth = false;
            trace.reply.clear();
            // HELO offers no log-in, and a mail must not start without one.
            if (authRequired && !loggedIn && (command.startsWith("HELO") || command.startsWith("MAIL FROM")))
                refuseWithoutLogIn();
        } else if (type == CURLINFO_HEADER_IN && !trace.quitting) {
            const QByteArray line = QByteArray(data, qsizetype(size)).trimmed();
            trace.reply.append(line);
            if (line.startsWith("235")) loggedIn = true;
            if (trace.lastWasEhlo && line.startsWith("250")) {
                if (line.mid(4).toUpper().startsWith("AUTH")) trace.ehloOffersAuth = true;
                const bool last = line.size() <= 3 || line[3] == ' ';
                if (last && authRequired && !loggedIn && !trace.ehloOffersAuth) refuseWithoutLogIn();
            }
        }
    }
    static int onDebug(CURL*, curl_infotype type, char* data, size_t size, void* user) {
        static_cast<Handle*>(user)->debug(type, data, size);
        return 0;
    }
};

SmtpSession::SmtpSession() : handle_(std::make_unique<Handle>()) {}

SmtpSession::~SmtpSession() = default;

void SmtpSession::disconnect() {
    closeWithin(timeouts_.quitMs);
}

void SmtpSession::closeWithin(int ms) {
    handle_->closeMs = ms;
    handle_ = std::make_unique<Handle>();
    connected_ = false;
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

SendResult SmtpSession::send(const SmtpServer& server, const MailMessage& message) {
    const QDeadlineTimer deadline(timeouts_.totalMs);
    Handle& h = *handle_;
    h.reset();
    h.authRequired = server.authLogin;
    CURL* c = h.easy;
    // A failed send drops its connection within what is left of the send's time.
    auto drop = [&] { closeWithin(int(qMin<qint64>(timeouts_.quitMs, deadline.remainingTime()))); };
    auto fail = [&](const QString& why) {
        drop();
        return SendResult{SendStatus::Failed, why};
    };
    if (!c) return fail(QStringLiteral("libcurl indisponível"));
    // An empty sender goes out as the null reverse path "<>".
    if ((!message.fromAddress.isEmpty() && !usableAddress(message.fromAddress)) || !usableAddress(message.to))
        return fail(QStringLiteral("endereço inválido"));
    for (const QString& file : message.attachments)
        if (!QFileInfo(file).isFile() || !QFileInfo(file).isReadable())
            return fail(QStringLiteral("anexo não encontrado: ") + file);

    h.url = curl_url();
    const QByteArray host = server.host.toUtf8();
    const QByteArray port = QByteArray::number(server.port);
    if (curl_url_set(h.url, CURLUPART_SCHEME, "smtp", 0) != CURLUE_OK ||
        curl_url_set(h.url, CURLUPART_HOST, host.constData(), 0) != CURLUE_OK ||
        curl_url_set(h.url, CURLUPART_PORT, port.constData(), 0) != CURLUE_OK)
        return fail(QStringLiteral("servidor inválido"));
    curl_easy_setopt(c, CURLOPT_CURLU, h.url);
    curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "smtp");
    curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(c, CURLOPT_ERRORBUFFER, h.error);
    curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT_MS, long(qMin(timeouts_.connectMs, timeouts_.totalMs)));
    curl_easy_setopt(c, CURLOPT_TIMEOUT_MS, long(timeouts_.totalMs));
    curl_easy_setopt(c, CURLOPT_SERVER_RESPONSE_TIMEOUT, long(qMax(1, (timeouts_.totalMs + 999) / 1000)));
    curl_easy_setopt(c, CURLOPT_OPENSOCKETFUNCTION, onOpenSocket);
    curl_easy_setopt(c, CURLOPT_OPENSOCKETDATA, &h.sockets);
    curl_easy_setopt(c, CURLOPT_CLOSESOCKETFUNCTION, onCloseSocket);
    curl_easy_setopt(c, CURLOPT_CLOSESOCKETDATA, &h.sockets);
    curl_easy_setopt(c, CURLOPT_VERBOSE, 1L); // feeds the trace only; nothing is printed
    curl_easy_setopt(c, CURLOPT_DEBUGFUNCTION, Handle::onDebug);
    curl_easy_setopt(c, CURLOPT_DEBUGDATA, &h);

    // Credentials are given only to log in; without them libcurl sends no AUTH.
    const QByteArray user = server.user.toUtf8();
    const QByteArray password = server.password.toUtf8();
    if (server.authLogin) {
        curl_easy_setopt(c, CURLOPT_USERNAME, user.constData());
        curl_easy_setopt(c, CURLOPT_PASSWORD, password.constData());
        curl_easy_setopt(c, CURLOPT_LOGIN_OPTIONS, "AUTH=LOGIN");
    }

    const QByteArray from = "<" + message.fromAddress.toUtf8() + ">";
    curl_easy_setopt(c, CURLOPT_MAIL_FROM, from.constData());
    h.recipients = curl_slist_append(nullptr, ("<" + message.to.toUtf8() + ">").constData());
    curl_easy_setopt(c, CURLOPT_MAIL_RCPT, h.recipients);

    const QByteArray sender = mailbox(message.fromName, message.fromAddress);
    for (const QByteArray& line :
         {"Date: " + dateHeader(QDateTime::currentDateTime()), "From: " + sender,
          "To: " + mailbox(QString(), message.to), "Subject: " + encodeHeaderText(message.subject),
          "Disposition-Notification-To: " + mailbox(QString(), message.fromAddress)})
        h.headers = curl_slist_append(h.headers, line.constData());
    curl_easy_setopt(c, CURLOPT_HTTPHEADER, h.headers);

    h.mime = curl_mime_init(c);
    curl_mimepart* text = curl_mime_addpart(h.mime);
    const QByteArray body = normalisedBody(message.body);
    curl_mime_data(text, body.constData(), size_t(body.size()));
    curl_mime_type(text, "text/plain; charset=UTF-8");
    curl_mime_encoder(text, "quoted-printable");
    QMimeDatabase types;
    for (const QString& file : message.attachments) {
        curl_mimepart* part = curl_mime_addpart(h.mime);
        if (curl_mime_filedata(part, QFile::encodeName(file).constData()) != CURLE_OK)
            return fail(QStringLiteral("anexo não encontrado: ") + file);
        curl_mime_type(part, types.mimeTypeForFile(file).name().toLatin1().constData());
        curl_mime_encoder(part, "base64");
    }
    curl_easy_setopt(c, CURLOPT_MIMEPOST, h.mime);

    CURLcode code;
    bool expired;
    {
        Watchdog watchdog(h.sockets, int(deadline.remainingTime()));
        code = curl_easy_perform(c);
        expired = watchdog.fired();
    }
    if (code == CURLE_OK && !h.trace.noLogIn) {
        connected_ = true;
        return {SendStatus::Sent, QString()};
    }
    const Trace trace = h.trace;
    const QString why =
        trace.noLogIn ? QStringLiteral("o servidor não oferece autenticação")
        : expired     ? QStringLiteral("tempo esgotado")
                      : QString::fromUtf8(curl_easy_strerror(code)) +
                        (h.error[0] ? QStringLiteral(": ") + QString::fromUtf8(h.error) : QString());
    drop();
    if (!expired && !trace.noLogIn && trace.lastWasRcpt && !trace.reply.isEmpty() &&
        trace.reply.first().startsWith('5')) {
        QByteArray text = trace.reply.join(' ');
        return {SendStatus::RecipientRefused, QString::fromUtf8(text)};
    }
    return {SendStatus::Failed, why};
}

} // namespace kolva::mail
