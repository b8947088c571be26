#include "kolva/platform/mail/smtp_session.h"
#include <QDateTime>
#include <QFileInfo>
#include <QLocale>
#include <QMimeDatabase>
#include <curl/curl.h>
#include <mutex>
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

QByteArray rfc5322Date(const QDateTime& at) {
    const int offset = at.offsetFromUtc() / 60;
    const QString zone = QStringLiteral("%1%2%3")
                             .arg(offset < 0 ? u'-' : u'+')
                             .arg(qAbs(offset) / 60, 2, 10, QLatin1Char('0'))
                             .arg(qAbs(offset) % 60, 2, 10, QLatin1Char('0'));
    return (QLocale::c().toString(at, QStringLiteral("ddd, dd MMM yyyy hh:mm:ss ")) + zone).toLatin1();
}

QByteArray normalisedBody(const QString& body) {
    QString text = body;
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(u'\r', u'\n');
    text.replace(QStringLiteral("\n"), QStringLiteral("\r\n"));
    return text.toUtf8();
}

// What the server last said to what: enough to tell a refused recipient from the rest.
// Only the kind of the last command is kept; the AUTH lines (credentials) are not.
// libcurl says QUIT on its own when a transfer fails; that exchange is left out.
struct Trace {
    bool lastWasRcpt = false;
    bool quitting = false;
    QList<QByteArray> reply;
};

int onDebug(CURL*, curl_infotype type, char* data, size_t size, void* user) {
    auto* trace = static_cast<Trace*>(user);
    if (type == CURLINFO_HEADER_OUT) {
        const QByteArray command = QByteArray(data, qsizetype(size)).toUpper();
        trace->quitting = command.startsWith("QUIT");
        if (trace->quitting) return 0;
        trace->lastWasRcpt = command.startsWith("RCPT TO:");
        trace->reply.clear();
    } else if (type == CURLINFO_HEADER_IN && !trace->quitting) {
        trace->reply.append(QByteArray(data, qsizetype(size)).trimmed());
    }
    return 0;
}

} // namespace

struct SmtpSession::Handle {
    CURL* easy = nullptr;
    // What the handle points at during a transfer; released only after the next reset.
    curl_mime* mime = nullptr;
    curl_slist* recipients = nullptr;
    curl_slist* headers = nullptr;
    CURLU* url = nullptr;
    Trace trace;
    char error[CURL_ERROR_SIZE] = {};

    Handle() {
        globalInit();
        easy = curl_easy_init();
    }
    ~Handle() {
        curl_easy_cleanup(easy);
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
};

SmtpSession::SmtpSession() : handle_(std::make_unique<Handle>()) {}

SmtpSession::~SmtpSession() = default;

void SmtpSession::disconnect() {
    handle_ = std::make_unique<Handle>(); // cleanup of the old handle says QUIT
    connected_ = false;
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
    Handle& h = *handle_;
    h.reset();
    CURL* c = h.easy;
    auto fail = [this](const QString& why) {
        disconnect();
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
    curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT_MS, long(timeouts_.connectMs));
    curl_easy_setopt(c, CURLOPT_SERVER_RESPONSE_TIMEOUT, long(timeouts_.replySeconds));
    curl_easy_setopt(c, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(c, CURLOPT_LOW_SPEED_TIME, long(timeouts_.stallSeconds));
    curl_easy_setopt(c, CURLOPT_VERBOSE, 1L); // feeds onDebug only; nothing is printed
    curl_easy_setopt(c, CURLOPT_DEBUGFUNCTION, onDebug);
    curl_easy_setopt(c, CURLOPT_DEBUGDATA, &h.trace);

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
         {"Date: " + rfc5322Date(QDateTime::currentDateTime()), "From: " + sender,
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

    const CURLcode code = curl_easy_perform(c);
    if (code == CURLE_OK) {
        connected_ = true;
        return {SendStatus::Sent, QString()};
    }
    const Trace trace = h.trace;
    const QString why = QString::fromUtf8(curl_easy_strerror(code)) +
                        (h.error[0] ? QStringLiteral(": ") + QString::fromUtf8(h.error) : QString());
    disconnect();
    if (trace.lastWasRcpt && !trace.reply.isEmpty() && trace.reply.first().startsWith('5')) {
        QByteArray text = trace.reply.join(' ');
        return {SendStatus::RecipientRefused, QString::fromUtf8(text)};
    }
    return {SendStatus::Failed, why};
}

} // namespace kolva::mail
