#include "kolva/platform/mail/smtp_session.h"
#include <QDateTime>
#include <QDeadlineTimer>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QMimeDatabase>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <algorithm>
#include <cerrno>
#include <chrono>
#include <climits>
#include <condition_variable>
#include <curl/curl.h>
#include <linux/sockios.h>
#include <mutex>
#include <poll.h>
#include <sys/ioctl.h>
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

constexpr qsizetype LineMax = 78; // characters of a header line, CR LF not counted
constexpr qsizetype WordMax = 75; // characters of an encoded word

// Text that can go into a header as it stands: printable ASCII that reads as no encoded word.
bool plainText(const QString& text) {
    return printableAscii(text) && !text.contains(QStringLiteral("=?"));
}

// One header field: the name, then the tokens each after a blank, folded before a token that
// would take its line past LineMax (a token of at most LineMax - 1 characters fits a line of
// its own; the first one may start a line of its own too).
QByteArray field(const QByteArray& name, const QList<QByteArray>& tokens) {
    QByteArray out = name + ':';
    qsizetype width = out.size();
    for (const QByteArray& token : tokens) {
        if (width + 1 + token.size() > LineMax) {
            out += "\r\n";
            width = 0;
        }
        out += ' ' + token;
        width += 1 + token.size();
    }
    return out + "\r\n";
}

// The text's UTF-8 as RFC 2047 encoded words, each holding whole characters, the first at most
// `first` characters long and the others at most WordMax.
QList<QByteArray> encodedWords(const QString& text, qsizetype first) {
    const QByteArray utf8 = text.toUtf8();
    QList<QByteArray> words;
    qsizetype start = 0;
    while (start < utf8.size()) {
        const qsizetype room = words.isEmpty() ? qMax<qsizetype>(first, 28) : WordMax;
        qsizetype end = qMin(start + (room - 12) / 4 * 3, utf8.size());
        while (end > start && end < utf8.size() && (uchar(utf8[end]) & 0xc0) == 0x80)
            --end;
        words.append("=?UTF-8?B?" + utf8.mid(start, end - start).toBase64() + "?=");
        start = end;
    }
    return words;
}

// A field of free text: as it stands when plain, folded at its blanks when it is too long for
// one line, else encoded words.
QByteArray textField(const QByteArray& name, const QString& text) {
    if (plainText(text)) {
        const QByteArray ascii = text.toLatin1();
        if (name.size() + 2 + ascii.size() <= LineMax) return field(name, {ascii});
        const QList<QByteArray> words = ascii.split(' ');
        if (std::all_of(words.begin(), words.end(),
                        [](const QByteArray& w) { return !w.isEmpty() && w.size() < LineMax; }))
            return field(name, words);
    }
    return field(name, encodedWords(text, LineMax - name.size() - 2));
}

// A word that can stand in a display name as it is (RFC 5322 atext).
bool atom(const QString& word) {
    static const QString specials = QStringLiteral("!#$%&'*+-/=?^_`{|}~");
    if (word.isEmpty() || word.contains(QStringLiteral("=?"))) return false;
    for (QChar c : word)
        if (c.unicode() > 0x7e || (!c.isLetterOrNumber() && !specials.contains(c))) return false;
    return true;
}

// A display name as phrase tokens: its plain words as they are and each run of the other words,
// with the blanks between them, as encoded words, so that no two encoded words stand side by
// side where the name has a blank.
QList<QByteArray> phrase(const QString& display, qsizetype first) {
    QList<QByteArray> tokens;
    QStringList run;
    auto flush = [&] {
        if (run.isEmpty()) return;
        tokens += encodedWords(run.join(u' '), tokens.isEmpty() ? first : WordMax);
        run.clear();
    };
    for (const QString& word : display.split(u' ')) {
        if (atom(word) && word.size() < LineMax) {
            flush();
            tokens.append(word.toLatin1());
        } else {
            run.append(word);
        }
    }
    flush();
    return tokens;
}

// "Name: display name <address>": the display name a quoted string when plain and short
// enough, else a phrase of words and encoded words; just <address> without one.
QByteArray mailboxField(const QByteArray& name, const QString& display, const QString& address) {
    const QByteArray addr = '<' + address.toUtf8() + '>';
    QList<QByteArray> tokens;
    if (!display.isEmpty() && plainText(display)) {
        QByteArray quoted = display.toLatin1();
        quoted.replace("\\", "\\\\").replace("\"", "\\\"");
        quoted = '"' + quoted + '"';
        if (name.size() + 2 + quoted.size() <= LineMax) tokens.append(quoted);
    }
    if (!display.isEmpty() && tokens.isEmpty()) tokens = phrase(display, LineMax - name.size() - 2);
    tokens.append(addr);
    return field(name, tokens);
}

// A unique id for the Message-ID, on the sender's domain where it has a usable one.
QByteArray messageId(const QString& fromAddress) {
    static const QRegularExpression dotAtom(QStringLiteral("^[A-Za-z0-9-]+(\\.[A-Za-z0-9-]+)*$"));
    QString domain = fromAddress.mid(fromAddress.lastIndexOf(u'@') + 1);
    if (!fromAddress.contains(u'@') || domain.size() > 60 || !dotAtom.match(domain).hasMatch())
        domain = QStringLiteral("localhost");
    return '<' + QByteArray::number(QDateTime::currentMSecsSinceEpoch(), 36) + '.' +
           QByteArray::number(QRandomGenerator::global()->generate64(), 36) + '@' + domain.toLatin1() + '>';
}

// The file name parameter of an attachment: filename="..." when plain and short enough, else
// RFC 2231 percent-encoded UTF-8, continued over as many parameters as it needs. Each token
// ends with ';' but the last.
QList<QByteArray> filenameParameters(const QString& name) {
    if (printableAscii(name)) {
        QByteArray quoted = name.toLatin1();
        quoted.replace("\\", "\\\\").replace("\"", "\\\"");
        const QByteArray token = "filename=\"" + quoted + '"';
        if (token.size() < LineMax) return {token};
    }
    const QByteArray encoded = "UTF-8''" + name.toUtf8().toPercentEncoding();
    QList<QByteArray> tokens;
    qsizetype start = 0;
    while (start < encoded.size()) {
        const QByteArray head = "filename*" + QByteArray::number(tokens.size()) + "*=";
        qsizetype end = qMin(start + LineMax - 2 - head.size(), encoded.size());
        // a %XX is never split
        if (end < encoded.size()) {
            if (encoded[end - 1] == '%')
                end -= 1;
            else if (end - 2 > start && encoded[end - 2] == '%')
                end -= 2;
        }
        tokens.append(head + encoded.mid(start, end - start) + ';');
        start = end;
    }
    tokens.last().chop(1);
    return tokens;
}

// The message as it goes after DATA: headers, the text part and one part per attachment, every
// line ended by CR LF and none longer than LineMax. Empty, with `why` set, when an attachment
// cannot be read.
QByteArray composeMessage(const MailMessage& message, QString& why) {
    // "=_" occurs in no quoted-printable or base64 text.
    const QByteArray boundary =
        "=_kolva_" + QByteArray::number(QRandomGenerator::global()->generate64(), 16).rightJustified(16, '0');
    QByteArray out;
    out += field("Date", {SmtpSession::dateHeader(QDateTime::currentDateTime())});
    out += mailboxField("From", message.fromName, message.fromAddress);
    out += mailboxField("To", QString(), message.to);
    out += textField("Subject", message.subject);
    out += mailboxField("Disposition-Notification-To", QString(), message.fromAddress);
    out += field("Message-ID", {messageId(message.fromAddress)});
    out += "MIME-Version: 1.0\r\n";
    out += "Content-Type: multipart/mixed; boundary=\"" + boundary + "\"\r\n";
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
        out += field("Content-Disposition",
                     QList<QByteArray>{"attachment;"} + filenameParameters(QFileInfo(file).fileName()));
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

    // A wait gives up when nothing has moved for `idleMs`.
    int idleMs = 30000;
    QDeadlineTimer idle;
    void moved() { idle = QDeadlineTimer(idleMs); }
    // Bytes sent that the server has not acknowledged yet.
    int unacknowledged() const {
        int n = 0;
        return ::ioctl(fd, SIOCOUTQ, &n) == 0 ? n : 0;
    }

    Io wait(short events) {
        int queued = unacknowledged();
        for (;;) {
            const int left = remaining(idle);
            if (left == 0) return Io::Expired;
            pollfd p{fd, events, 0};
            const int n = ::poll(&p, 1, qMin(left, 100));
            if (n < 0 && errno == EINTR) continue;
            if (n < 0) return Io::Broken;
            if (n > 0) return Io::Ok; // ready, or an error that the next call reports
            // The server taking in what was sent, however slowly, is no silence.
            const int now = unacknowledged();
            if (now < queued) moved();
            queued = now;
        }
    }
    Io write(const QByteArray& bytes) {
        qsizetype done = 0;
        while (done < bytes.size()) {
            size_t n = 0;
            const CURLcode code =
                curl_easy_send(easy, bytes.constData() + done, size_t(bytes.size() - done), &n);
            if (code == CURLE_AGAIN) {
                if (const Io io = wait(POLLOUT); io != Io::Ok) return io;
                continue;
            }
            if (code != CURLE_OK) return Io::Broken;
            if (n > 0) moved();
            done += qsizetype(n);
        }
        return Io::Ok;
    }
    // The next whole reply ("250-..." lines up to the "250 ..." one).
    Io read(Reply& reply) {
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
                if (const Io io = wait(POLLIN); io != Io::Ok) return io;
                continue;
            }
            if (code != CURLE_OK || n == 0) return Io::Broken;
            moved();
            received.append(chunk, qsizetype(n));
        }
    }
    // Sends `line` and reads the reply, giving up after `ms` in which nothing moved.
    Io command(const QByteArray& line, Reply& reply, int ms) {
        idleMs = ms;
        moved();
        const Io io = write(line);
        return io == Io::Ok ? read(reply) : io;
    }
};

Refusal classifyRefusal(SmtpStep step, const QString& reply) {
    static const QRegularExpression head(
        QStringLiteral("^(\\d{3})(?:[ -][245]\\.(\\d{1,3})\\.(\\d{1,3})(?!\\d))?"));
    // Addresses, links and host names can hold any word ("<relay@x>", ".../signin", "tls.x.test");
    // they say nothing. A host name is dotted labels whose last one starts with a letter, so an
    // enhanced status ("5.7.1") stays; a label that starts as a capitalised word begins a sentence
    // ("rejected.Sender blocked"), so that sentence stays too.
    static const QRegularExpression named(QStringLiteral("<[^<>]*>|\\S*@\\S*|\\S+://\\S*"));
    static const QRegularExpression hostName(
        QStringLiteral("\\b[A-Za-z0-9](?:[A-Za-z0-9-]*[A-Za-z0-9])?"
                       "(?:\\.(?![A-Z][a-z])[A-Za-z0-9](?:[A-Za-z0-9-]*[A-Za-z0-9])?)*"
                       "\\.(?![A-Z][a-z])[A-Za-z][A-Za-z0-9-]*[A-Za-z0-9]\\b"));
    static const auto words = [](const char* pattern) {
        return QRegularExpression(QString::fromLatin1(pattern), QRegularExpression::CaseInsensitiveOption);
    };
    // A word joined to others by hyphens ("login-gerente") is a name, not the word.
    static const QRegularExpression logInWords = words(
        "\\bauth(entication)?\\s+(is\\s+)?(required|needed)\\b|\\b(not|must|please)\\s+(be\\s+)?authenticat"
        "|\\bauthenticate\\s+first\\b|\\bcannot\\s+authenticate\\b|\\bstarttls\\b"
        "|\\b(tls|ssl|encryption)\\s+(is\\s+)?(required|needed|mandatory)\\b"
        "|\\b(requires?|use|using)\\s+(tls|ssl|encryption)\\b"
        "|(?<![\\w-])log(ged)?[\\s-]*(in|on)(?![\\w-])|(?<![\\w-])sign[\\s-]*in(?![\\w-])");
    // The sender refused: "Sender address rejected", "Sender verify failed", "sender rejected",
    // "send as this sender".
    static const QRegularExpression senderRefused = words(
        "\\bsender\\b[^.;!?]{0,40}?\\b(rejected|refused|unknown|denied|invalid|not\\s+(a\\s+)?valid|failed"
        "|blocked|must)\\b|\\bas\\s+this\\s+sender\\b");
    // Postfix's "Recipient address rejected: ...", Exim's "Recipient rejected": the rest says why.
    static const QRegularExpression recipientPhrase =
        words("\\brecipient\\s+(address\\s+)?(rejected|refused)\\b");
    // Words that say the address cannot exist. "Mailbox unavailable" does not: it is also what a
    // server says for its policy.
    static const QRegularExpression cannotExist = words(
        "\\b(user|mailbox|recipient|address)\\s+(is\\s+)?(unknown|not\\s+found|does\\s*n[o']t\\s+exist)\\b"
        "|\\bunknown\\s+(user|recipient|mailbox|address|host|domain)\\b"
        "|\\bno\\s+such\\s+(user|mailbox|recipient|address|domain)\\b"
        "|\\binvalid\\s+(user|recipient|mailbox)\\b|\\bunrout(e)?able\\s+address\\b"
        "|\\b(host|domain)\\s+(is\\s+)?(unknown|not\\s+found)\\b");

    const QRegularExpressionMatch m = head.match(reply);
    const int code = m.hasMatch() ? m.captured(1).toInt() : 0;
    // The enhanced status's class and detail ("5.7.1": 7 and 1); -1 without one. X.0 ("other or
    // undefined") says no more than no status.
    const int kind = m.hasCaptured(2) && m.captured(2).toInt() != 0 ? m.captured(2).toInt() : -1;
    const int detail = m.hasCaptured(3) ? m.captured(3).toInt() : -1;
    QString text = reply;
    text.remove(named);
    text.remove(hostName);

    // The log-in or an encrypted channel, by the code or the status's detail; by the words only
    // where the status is none, of the protocol (X.5) or of security (X.7), but not X.7.20 to
    // X.7.29, the message's own authentication (DKIM, SPF, DMARC).
    const bool messageAuth = kind == 7 && detail >= 20 && detail <= 29;
    const bool logInCode = code == 530 || code == 534 || code == 535 || code == 538;
    const bool logInStatus = kind == 7 && (detail == 8 || detail == 9 || detail == 10 || detail == 11 ||
                                           detail == 57); // 57: "client not authenticated"
    const bool tempLogIn = code == 454 && kind == 7 && detail == 0;
    const bool wordsMayAskLogIn = kind < 0 || kind == 5 || (kind == 7 && !messageAuth);
    if (logInCode || logInStatus || tempLogIn || (wordsMayAskLogIn && text.contains(logInWords)))
        return Refusal::LogIn;
    // Only a permanent refusal is about an address for good.
    if (code / 100 != 5) return Refusal::Mail;
    // X.1.7 and X.1.8: the sender's address; so is any refusal of the mail's first command.
    if ((kind == 1 && (detail == 7 || detail == 8)) || step == SmtpStep::MailFrom) return Refusal::Sender;

    if (step == SmtpStep::RcptTo) {
        // X.1: the address cannot receive. Any other class (a mailbox that exists, the system, the
        // network, the protocol, the content, the policy): this recipient not reached.
        if (kind == 1) return Refusal::Recipient;
        if (kind > 0) return Refusal::Mail;
        // No status: the words, and an address goes only when they say it cannot exist.
        if (text.contains(recipientPhrase))
            return text.contains(cannotExist) ? Refusal::Recipient : Refusal::Mail;
        if (text.contains(senderRefused)) return Refusal::Sender;
        return text.contains(cannotExist) ? Refusal::Recipient : Refusal::Mail;
    }
    // DATA and the message's end name no recipient's address.
    if (!messageAuth && text.contains(senderRefused)) return Refusal::Sender;
    return Refusal::Mail;
}

SmtpSession::SmtpSession() = default;

SmtpSession::~SmtpSession() = default;

void SmtpSession::disconnect() {
    if (handle_) {
        Reply reply;
        handle_->command("QUIT\r\n", reply, timeouts_.quitMs);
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

bool SmtpSession::usableAddress(const QString& address) {
    if (address.trimmed().isEmpty()) return false;
    for (QChar c : address)
        if (c.unicode() < 0x20 || c.unicode() == 0x7f || c == u'<' || c == u'>') return false;
    return true;
}

bool SmtpSession::open(const SmtpServer& server, QString& why) {
    drop();
    auto h = std::make_unique<Handle>();
    CURL* c = h->easy;
    if (!c) {
        why = QStringLiteral("libcurl indisponível");
        return false;
    }
    const int left = qMax(1, timeouts_.connectMs);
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
    curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT_MS, long(left));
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
    const int idle = timeouts_.idleMs;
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
    if (!handle_ && !open(server, why)) return fail(why);

    // A refused mail is taken back; the connection goes only when that fails too. A refusal that
    // asks for a log-in or for encryption fails the send like a refused log-in.
    auto refused = [&](SmtpStep step, const Reply& reply, bool reset) {
        SendResult result{SendStatus::NotSent, reply.text()};
        switch (classifyRefusal(step, result.serverText)) {
        case Refusal::LogIn:
            disconnect();
            return SendResult{SendStatus::Failed, result.serverText};
        case Refusal::Sender:
            result.status = SendStatus::SenderRefused;
            break;
        case Refusal::Recipient:
            result.status = SendStatus::RecipientRefused;
            break;
        case Refusal::Mail:
            break;
        }
        Reply answer;
        if (reset && (handle_->command("RSET\r\n", answer, idle) != Io::Ok || answer.code / 100 != 2)) drop();
        return result;
    };

    Reply reply;
    const QByteArray mailFrom = "MAIL FROM:<" + message.fromAddress.toUtf8() + ">\r\n";
    Io io = handle_->command(mailFrom, reply, idle);
    // A kept connection that the server has closed meanwhile: once more on a new one.
    if (kept && (io == Io::Broken || (io == Io::Ok && reply.code == 421))) {
        if (!open(server, why)) return fail(why);
        io = handle_->command(mailFrom, reply, idle);
    }
    if (io != Io::Ok) return fail(ioText(io));
    if (reply.code == 421) return fail(reply.text());
    if (reply.code / 100 != 2) return refused(SmtpStep::MailFrom, reply, true);

    io = handle_->command("RCPT TO:<" + message.to.toUtf8() + ">\r\n", reply, idle);
    if (io != Io::Ok) return fail(ioText(io));
    if (reply.code == 421) return fail(reply.text());
    if (reply.code / 100 != 2) return refused(SmtpStep::RcptTo, reply, true);

    io = handle_->command("DATA\r\n", reply, idle);
    if (io != Io::Ok) return fail(ioText(io));
    if (reply.code == 421) return fail(reply.text());
    if (reply.code / 100 != 3) return refused(SmtpStep::Data, reply, true);

    io = handle_->command(dotStuffed(data), reply, idle);
    if (io != Io::Ok) return fail(ioText(io));
    if (reply.code == 421) return fail(reply.text());
    if (reply.code / 100 != 2) return refused(SmtpStep::Data, reply, false);
    return {SendStatus::Sent, QString()};
}

} // namespace kolva::mail
