#pragma once
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <memory>

namespace kolva::mail {

// Where and how to reach the server. The connection is always plain (no TLS).
struct SmtpServer {
    QString host;
    int port = 25;
    bool authLogin = false; // AUTH LOGIN with user and password after EHLO
    QString user;
    QString password;
    bool operator==(const SmtpServer&) const = default;
};

struct MailMessage {
    QString fromName;
    QString fromAddress; // also the read-receipt address
    QString to;          // one recipient, no display name
    QString subject;
    QString body;            // UTF-8 text; CR LF, CR alone and LF alone all end a line
    QStringList attachments; // full file names, in order
};

// Limits so that a silent server cannot hold the caller, while a slow line may take as long as
// it needs. `connectMs` bounds opening a connection: the connect, the greeting and the log-in.
// `idleMs` bounds each wait of a mail's commands for as long as nothing moves: no byte sent, none
// acknowledged by the server, none received. `quitMs` bounds the QUIT of disconnect().
struct SmtpTimeouts {
    int connectMs = 15000;
    int idleMs = 30000;
    int quitMs = 5000;
};

// The step of a mail that the server refused: MAIL FROM, RCPT TO, or DATA and the message's end.
enum class SmtpStep { MailFrom, RcptTo, Data };

// What a server's refusal is about.
enum class Refusal {
    LogIn,     // the server wants a log-in or an encrypted channel, or refused the log-in: no mail goes
    Sender,    // the sender address, for good
    Recipient, // the recipient address cannot receive, for good
    Mail,      // this mail only: a refusal for now, a mailbox that exists but cannot take it, the
               // server's policy (relaying, a blocked client, a list), the command or the message
};

// Reads a refusal ("550 5.1.1 <a@b>: Recipient address rejected: User unknown", its lines joined by
// blanks) by its code and the class of its enhanced status first, and by its words only where the
// status leaves the question open, never from the addresses, links or host names it names:
// - 530, 534, 535, 538, X.7.8 to X.7.11, X.7.57 (and words saying so where the status is none,
//   X.5 or X.7): the log-in or encryption; any other 4xx: this mail only;
// - X.1.7, X.1.8, or any 5xx to MAIL FROM: the sender;
// - at RCPT TO, X.1: the recipient; X.2 to X.7: this mail only. Without a status (or with X.0) the
//   words decide, and the recipient only when they say the address cannot exist;
// - at DATA and the message's end: the sender when the words say so, otherwise this mail only.
Refusal classifyRefusal(SmtpStep step, const QString& reply);

enum class SendStatus {
    Sent,
    RecipientRefused, // the server refused the recipient's address for good (it cannot receive)
    SenderRefused,    // the server refused the sender's address for good, at whichever step
    NotSent,          // any other refusal of this mail: for now, a mailbox full, by the server's
                      // policy, of a command or of the message; the connection stays open
    Failed,           // no connection, refused or impossible log-in (also a refusal at a later step
                      // that asks for one, or for encryption), time-out, the server closing the
                      // channel (421) or a broken connection
};

struct SendResult {
    SendStatus status = SendStatus::Failed;
    // For RecipientRefused, SenderRefused and NotSent: the server's refusal ("550 5.1.1 <a@b>:
    // unknown"), its lines joined by blanks. Otherwise a short description for a log (no secret).
    QString serverText;
};

// One SMTP client: libcurl opens the connection and logs in; the mail itself (MAIL, RCPT, DATA)
// goes over that connection as plain commands, so that a refused mail is taken back with RSET and
// the connection stays open for the next send to the same server (no new greeting or log-in)
// until disconnect(). A failed send drops the connection and the next send connects afresh; a
// kept connection that the server closed meanwhile is opened again once. Asked to log in, a send
// never starts a mail on a connection where the server did not accept the log-in (a server that
// offers no AUTH fails the send).
class SmtpSession {
public:
    SmtpSession();
    ~SmtpSession();
    SmtpSession(const SmtpSession&) = delete;
    SmtpSession& operator=(const SmtpSession&) = delete;

    void setTimeouts(const SmtpTimeouts& timeouts) { timeouts_ = timeouts; }
    const SmtpTimeouts& timeouts() const { return timeouts_; }

    SendResult send(const SmtpServer& server, const MailMessage& message);
    // Says QUIT on an open connection and closes it.
    void disconnect();
    bool connected() const { return handle_ != nullptr; }

    // The Date header's value: "Thu, 05 Mar 2026 18:30:00 -0300".
    static QByteArray dateHeader(const QDateTime& at);
    // An address that can go into MAIL FROM, RCPT TO and the headers as it stands: not blank,
    // no control character, no angle bracket.
    static bool usableAddress(const QString& address);

private:
    struct Handle;
    bool open(const SmtpServer& server, QString& why);
    void drop();
    std::unique_ptr<Handle> handle_; // the open connection, if any
    SmtpServer server_;              // where handle_ is connected, as which user
    SmtpTimeouts timeouts_;
};

} // namespace kolva::mail
