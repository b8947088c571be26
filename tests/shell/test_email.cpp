// EnviaEmail against a local SMTP peer, TextoEntre, and the window's writes.
#include "kolva/shell/email.h"
#include "tests/support/smtp_peer.h"
#include "tests/support/testdb.h"
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <algorithm>
#include <gtest/gtest.h>

// Tests EmailSender::EnviaEmail against scripted local SmtpPeer servers, together with TextoEntre,
// the Date header format and the database writes for mail settings and recipients. Each Email
// fixture test resets the test database and writes the mail settings row to point at a peer's
// port. The sender gets its settings through a lambda that reads that row, so setMailConfig
// between sends changes what it will read. Each send reports "OK", "CONFIG", "CONECT",
// "REMETENTE", "NAOENVIADO" or an address in its result argument. Captured messages are checked by
// hand-written decoders and by a Python MIME parser. The PrintTo overload lets gtest print failing
// QString values as quoted text.
QT_BEGIN_NAMESPACE
inline void PrintTo(const QString& s, std::ostream* os) {
    *os << '"' << s.toStdString() << '"';
}
QT_END_NAMESPACE

using namespace kolva;
using kolva::test::SmtpPeer;
using kolva::test::testDb;

namespace {

// Updates every row of config, since there is no where clause. Values go in as bound parameters,
// so apostrophes need no escaping. The port is a QVariant so that a null QVariant can store a
// missing port.
void setMailConfig(const QString& host, const QVariant& port, const QString& user, const QString& password,
                   const QString& autent) {
    db::Query(testDb(), "update config set HOSTMAIL=:H, PORTMAIL=:P, USERNAMEMAIL=:U, PASSWORDMAIL=:S, "
                        "AUTENTMAIL=:A")
        .bind("H", host)
        .bind("P", port)
        .bind("U", user)
        .bind("S", password)
        .bind("A", autent)
        .exec();
}

// Returns the rest of the first line that starts with "Name: ". trimmed() also drops the trailing
// '\r' left by splitting at '\n', so "Subject: abc\r" gives "abc". Folded continuation lines are
// not joined, and an absent header gives an empty array.
QByteArray headerValue(const QByteArray& message, const QByteArray& name) {
    for (const QByteArray& line : message.split('\n'))
        if (line.startsWith(name + ": ")) return line.mid(name.size() + 2).trimmed();
    return {};
}

// Encoded words decoded, the text between them kept unless it is only blanks.
QString decodeWords(const QByteArray& value) {
    // Only UTF-8 words in base64 ("B") form are recognised. Any other encoded word stays as raw
    // text.
    static const QRegularExpression word(QStringLiteral("=\\?UTF-8\\?B\\?([^?]*)\\?="));
    QByteArray utf8;
    qsizetype at = 0;
    // The bytes are matched as a Latin-1 string, so character offsets equal byte offsets and can
    // index value directly.
    for (auto it = word.globalMatch(QString::fromLatin1(value)); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        const QByteArray between = value.mid(at, m.capturedStart() - at);
        // Text before the first word is always kept. Blanks between two adjacent words are
        // dropped, as a MIME reader does, so two words separated by a space decode with no space
        // between them.
        if (at == 0 || !between.trimmed().isEmpty()) utf8 += between;
        utf8 += QByteArray::fromBase64(m.captured(1).toLatin1());
        at = m.capturedEnd();
    }
    // The decoded bytes are joined before the UTF-8 conversion, so a character whose bytes are
    // split across two encoded words still comes out whole.
    return QString::fromUtf8(utf8 + value.mid(at));
}

QByteArray decodeQuotedPrintable(QByteArray text) {
    // Soft line breaks are removed first, so an escape that was split by folding is rejoined
    // before it is decoded.
    text.replace("=\r\n", "");
    QByteArray out;
    for (qsizetype i = 0; i < text.size(); ++i) {
        // An '=' needs two characters after it to be an escape; "=3D" becomes '='. An '=' within
        // the last two characters is copied as it is.
        if (text[i] == '=' && i + 2 < text.size()) {
            out += char(text.mid(i + 1, 2).toInt(nullptr, 16));
            i += 2;
        } else {
            out += text[i];
        }
    }
    return out;
}

// The body of the MIME part whose headers contain `marker`, up to the next boundary line.
QByteArray partBody(const QByteArray& message, const QByteArray& marker) {
    const qsizetype at = message.indexOf(marker);
    if (at < 0) return {};
    // The part's headers end at the first blank line after the marker; adding 4 skips that CRLF
    // CRLF.
    const qsizetype start = message.indexOf("\r\n\r\n", at) + 4;
    // The body ends at the CRLF that starts the next "--" boundary line, so the CRLF before the
    // boundary is not part of the body.
    const qsizetype end = message.indexOf("\r\n--", start);
    return message.mid(start, end - start);
}

// What Python's standard email package reads in a message (tests/support/mime_parse.py).
QJsonObject parsedByPython(const QByteArray& message) {
    // Runs the script as a separate process and passes it the raw message on stdin. The script
    // answers with a JSON object holding defects, headers (each an array of values), from_name,
    // from_address, body and attachments.
    QProcess python;
    python.start(QStringLiteral("python3"),
                 {QStringLiteral(KOLVA_SOURCE_DIR "/tests/support/mime_parse.py")});
    // EXPECT is used instead of ASSERT because ASSERT cannot return from a function that returns a
    // value. A failure here leaves an empty object, and the checks that follow then fail.
    EXPECT_TRUE(python.waitForStarted());
    python.write(message);
    // Closing the write channel gives the script end-of-file, so it can finish reading and parse
    // the message.
    python.closeWriteChannel();
    EXPECT_TRUE(python.waitForFinished(60000));
    // The script's stderr is attached to the failure so that a parse error is visible.
    EXPECT_EQ(python.exitCode(), 0) << python.readAllStandardError().toStdString();
    return QJsonDocument::fromJson(python.readAllStandardOutput()).object();
}

// A value that is not an array gives an empty list. A missing header therefore compares unequal to
// any one-element list.
QStringList strings(const QJsonValue& array) {
    QStringList out;
    for (const QJsonValue& v : array.toArray())
        out << v.toString();
    return out;
}

int countStarting(const QList<QByteArray>& lines, const QByteArray& prefix) {
    return int(
        std::count_if(lines.begin(), lines.end(), [&](const QByteArray& l) { return l.startsWith(prefix); }));
}

// Every test starts from a reset database whose mail settings point at the fixture's peer with
// AUTENTMAIL "N", so there is no log-in unless a test changes it.
class Email : public ::testing::Test {
protected:
    void SetUp() override {
        kolva::test::TestDatabase::instance().reset();
        setMailConfig("127.0.0.1", peer.port(), "loja", "s'enha", "N");
        // Tests that need other bounds call setTimeouts again before sending.
        sender.idSMTP.setTimeouts({2000, 5000, 1000});
    }
    // The result is preset to "untouched", so a path that never writes the result shows up as that
    // value rather than as an empty string. disconnect defaults to "N", which keeps the session
    // open after the send.
    QString send(const QString& to, const QString& disconnect = "N", const QString& subject = "Assunto",
                 const QString& body = "Corpo") {
        QString result = "untouched";
        sender.EnviaEmail(to, "Loja", "loja@kolva.test", subject, body, disconnect, result);
        return result;
    }
    // Declared before sender, so the peer is listening before the sender exists and is destroyed
    // after it.
    SmtpPeer peer;
    // The sender calls this lambda to get its settings, so it reads whatever setMailConfig last
    // wrote.
    EmailSender sender{[] { return readMailSettings(testDb()); }};
};

} // namespace

// The cases trace the lookup. Without case sensitivity, "start" and "fim" match "START" and "FIM",
// giving "meio". With case sensitivity "start" is not found, so the whole text comes back. "START"
// is found but "fim" is not, so everything after the start is returned. A missing start gives the
// text up to the end delimiter, and neither delimiter gives the whole text. With repeated
// delimiters the first pair wins.
TEST(TextoEntre, TakesTheTextBetweenTheDelimiters) {
    struct Case {
        const char* text;
        const char* start;
        const char* end;
        bool caseSensitive;
        const char* expected;
    } cases[] = {
        {"550 5.1.1 <ana@x.test>: unknown", "<", ">", false, "ana@x.test"},
        {"abcSTARTmeioFIMresto", "start", "fim", false, "meio"},
        {"abcSTARTmeioFIMresto", "start", "fim", true, "abcSTARTmeioFIMresto"},
        {"abcSTARTmeioFIMresto", "START", "fim", true, "meioFIMresto"},
        {"sem abertura> fim", "<", ">", false, "sem abertura"},
        {"com <abertura sem fim", "<", ">", false, "abertura sem fim"},
        {"nenhum delimitador", "<", ">", false, "nenhum delimitador"},
        {"<a> <b>", "<", ">", false, "a"},
    };
    // The text is streamed into the failure message so that a failing case can be identified.
    for (const Case& c : cases)
        EXPECT_EQ(TextoEntre(c.text, c.start, c.end, c.caseSensitive), QString(c.expected)) << c.text;
}

// A separate sender with a counting lambda shows that an empty recipient returns "OK" before the
// settings are read. The fixture peer's connection count shows that no connection is attempted.
TEST_F(Email, EmptyRecipientIsOkWithoutReadingTheSettings) {
    int reads = 0;
    EmailSender counting([&] {
        ++reads;
        return MailSettings{};
    });
    QString result;
    counting.EnviaEmail("", "Loja", "loja@kolva.test", "a", "b", "S", result);
    EXPECT_EQ(result, "OK");
    EXPECT_EQ(reads, 0);
    EXPECT_EQ(peer.connections(), 0);
}

// Each case blanks exactly one of the five settings, the port as a null QVariant. Every case must
// give "CONFIG" before any connection is made.
TEST_F(Email, AnyMissingSettingGivesConfigAndNoConnection) {
    const QVariant port = peer.port();
    struct Case {
        QString host;
        QVariant port;
        QString user, password, autent;
    } cases[] = {
        {"", port, "u", "p", "S"},         {"127.0.0.1", QVariant(), "u", "p", "S"},
        {"127.0.0.1", port, "", "p", "N"}, // no log-in still needs the account filled in
        {"127.0.0.1", port, "u", "", "N"}, {"127.0.0.1", port, "u", "p", ""},
    };
    for (const Case& c : cases) {
        setMailConfig(c.host, c.port, c.user, c.password, c.autent);
        EXPECT_EQ(send("ana@x.test"), "CONFIG");
    }
    EXPECT_EQ(peer.connections(), 0);
}

// The attachment bytes cycle through every value 0 to 255, so any byte lost or altered in the
// base64 path shows up. The body mixes CRLF, a lone CR, a lone LF and a line that starts with a
// dot, and the subject and sender name hold non-ASCII text.
TEST_F(Email, SendsTheMessageWithEncodedHeadersBodyAndAttachment) {
    QTemporaryDir dir;
    const QString pdf = dir.filePath("CAIXA_12-12-2026.pdf");
    QByteArray content("%PDF-1.4\n");
    for (int i = 0; i < 300; ++i)
        content += char(i % 256);
    QFile f(pdf);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(content);
    f.close();
    sender.memoAnexos = {pdf};

    QString result;
    sender.EnviaEmail("ana@x.test", "Farmácia Velmara", "loja@kolva.test", "Fechamento do caixa nº 7 – ação",
                      "Linha 1\r\nLinha 2\rLinha 3\n.ponto\nAcentuação", "S", result);
    // ASSERT stops the test here, because the checks below read a message that only exists after a
    // successful send.
    ASSERT_EQ(result, "OK");

    const QList<QByteArray> commands = peer.allCommands();
    EXPECT_TRUE(commands.contains("MAIL FROM:<loja@kolva.test>"));
    EXPECT_TRUE(commands.contains("RCPT TO:<ana@x.test>"));
    // The fixture's settings have AUTENTMAIL "N", so no AUTH command of any kind may appear.
    EXPECT_EQ(countStarting(commands, "AUTH"), 0) << "AUTENTMAIL is N";
    ASSERT_EQ(peer.messages().size(), 1);
    const QByteArray message = peer.messages().first();

    // Non-ASCII text has to travel as encoded words, so the raw header is decoded before it is
    // compared.
    EXPECT_EQ(decodeWords(headerValue(message, "Subject")), "Fechamento do caixa nº 7 – ação");
    const QByteArray from = headerValue(message, "From");
    EXPECT_TRUE(from.endsWith(" <loja@kolva.test>")) << from.constData();
    // Only the display name before " <" is encoded, and the address stays plain.
    EXPECT_EQ(decodeWords(from.left(from.indexOf(" <"))), "Farmácia Velmara");
    // The recipient goes out as a bare bracketed address without a display name.
    EXPECT_EQ(headerValue(message, "To"), "<ana@x.test>");
    EXPECT_EQ(headerValue(message, "Disposition-Notification-To"), "<loja@kolva.test>");
    // Requires an English day name, a two-digit day, an English month, a four-digit year, the time
    // and a signed four-digit zone, with nothing before or after.
    static const QRegularExpression date(QStringLiteral(
        "^(Mon|Tue|Wed|Thu|Fri|Sat|Sun), \\d\\d (Jan|Feb|Mar|Apr|May|Jun|Jul|Aug|Sep|Oct|Nov|Dec) "
        "\\d{4} \\d\\d:\\d\\d:\\d\\d [+-]\\d{4}$"));
    const QByteArray sentDate = headerValue(message, "Date");
    EXPECT_TRUE(date.match(QString::fromLatin1(sentDate)).hasMatch()) << sentDate.constData();

    // The marker finds the text part. Its body is quoted-printable and is decoded before
    // comparing.
    const QByteArray body = decodeQuotedPrintable(partBody(message, "text/plain; charset=UTF-8"));
    // Every line ending, whatever form it was given in, arrives as CRLF, and the line that starts
    // with a dot reads as given.
    EXPECT_EQ(QString::fromUtf8(body), "Linha 1\r\nLinha 2\r\nLinha 3\r\n.ponto\r\nAcentuação");

    EXPECT_TRUE(message.contains("filename=\"CAIXA_12-12-2026.pdf\"")) << message.constData();
    const QByteArray attached = partBody(message, "filename=\"CAIXA_12-12-2026.pdf\"");
    // The base64 lines are joined by removing their CRLFs before decoding.
    EXPECT_EQ(QByteArray::fromBase64(QByteArray(attached).replace("\r\n", "")), content);
}

// With AUTENTMAIL "S" the user name and password follow AUTH LOGIN as two separate base64 lines,
// and the log-in comes before MAIL FROM. The apostrophe in the password is sent unchanged.
TEST_F(Email, LogsInWithAuthLoginOnlyWhenAutentIsS) {
    setMailConfig("127.0.0.1", peer.port(), "loja", "s'enha", "S");
    EXPECT_EQ(send("ana@x.test", "S"), "OK");
    const QList<QByteArray> commands = peer.allCommands();
    const qsizetype auth = commands.indexOf("AUTH LOGIN");
    ASSERT_GE(auth, 0);
    EXPECT_EQ(commands.value(auth + 1), QByteArray("loja").toBase64());
    EXPECT_EQ(commands.value(auth + 2), QByteArray("s'enha").toBase64());
    EXPECT_LT(auth, commands.indexOf("MAIL FROM:<loja@kolva.test>"));
}

// A 535 reply to the log-in is reported as "CONECT", and no message reaches the peer.
TEST_F(Email, RefusedLogInIsConect) {
    setMailConfig("127.0.0.1", peer.port(), "loja", "errada", "S");
    peer.replyToAuth("535 5.7.8 Authentication credentials invalid");
    EXPECT_EQ(send("ana@x.test"), "CONECT");
    EXPECT_TRUE(peer.messages().isEmpty());
}

// Three mails on one session, the second refused in some way. Only a permanent refusal of its
// recipient names an address; a permanent refusal of the sender, at MAIL FROM or at RCPT naming
// the sender, is "REMETENTE"; any other refusal is "NAOENVIADO"; none costs the connection.
// A server that says it is closing the channel (421) is "CONECT", and the next mail connects again.
TEST_F(Email, OnlyAPermanentRefusalOfTheRecipientGivesAnAddressAndTheConnectionStays) {
    // connections defaults to 1. The loop also requires one log-in per connection, so no case may
    // log in twice on the same session.
    struct Case {
        const char* what;
        std::function<void(SmtpPeer&)> script;
        QStringList expected; // ana, bia, caio
        int messages;
        int connections = 1;
    } cases[] = {
        {"550 on RCPT naming the address",
         [](SmtpPeer& p) {
             p.replyToRcpt("bia@x.test", "550 5.1.1 <bia@x.test>: Recipient address rejected");
         },
         {"OK", "bia@x.test", "OK"},
         2},
        {"550 on RCPT without brackets",
         [](SmtpPeer& p) { p.replyToRcpt("bia@x.test", "550 No such user"); },
         {"OK", "550 No such user", "OK"},
         2},
        {"450 on RCPT",
         [](SmtpPeer& p) { p.replyToRcpt("bia@x.test", "450 4.2.1 <bia@x.test>: Mailbox busy"); },
         {"OK", "NAOENVIADO", "OK"},
         2},
        {"550 on the second MAIL FROM",
         [](SmtpPeer& p) { p.replyToNthMail(2, "550 5.7.1 <loja@kolva.test>: sender rejected"); },
         {"OK", "REMETENTE", "OK"},
         2},
        {"553 on RCPT naming the sender",
         [](SmtpPeer& p) {
             p.replyToRcpt("bia@x.test",
                           "553 5.1.8 <LOJA@kolva.test>: Sender address rejected: Domain not found");
         },
         {"OK", "REMETENTE", "OK"},
         2},
        {"550 relay refusal naming nobody",
         [](SmtpPeer& p) { p.replyToRcpt("bia@x.test", "550 5.7.1 Unable to relay"); },
         {"OK", "NAOENVIADO", "OK"},
         2},
        {"554 relay refusal naming the recipient",
         [](SmtpPeer& p) { p.replyToRcpt("bia@x.test", "554 5.7.1 <bia@x.test>: Relay access denied"); },
         {"OK", "NAOENVIADO", "OK"},
         2},
        {"550 relay refusal without an enhanced status",
         [](SmtpPeer& p) { p.replyToRcpt("bia@x.test", "550 <bia@x.test>... Relaying denied"); },
         {"OK", "NAOENVIADO", "OK"},
         2},
        {"451 on the second MAIL FROM",
         [](SmtpPeer& p) { p.replyToNthMail(2, "451 4.3.0 <loja@kolva.test>: try again later"); },
         {"OK", "NAOENVIADO", "OK"},
         2},
        {"552 at the end of the second message",
         [](SmtpPeer& p) { p.replyToMessageEnd("bia@x.test", "552 5.3.4 <bia@x.test>: message too big"); },
         {"OK", "NAOENVIADO", "OK"},
         2},
        {"451 at the end of the second message",
         [](SmtpPeer& p) { p.replyToMessageEnd("bia@x.test", "451 4.3.0 <bia@x.test>: local error"); },
         {"OK", "NAOENVIADO", "OK"},
         2},
        {"554 on every DATA",
         [](SmtpPeer& p) { p.replyToData("554 5.5.1 <bia@x.test> no valid recipients"); },
         {"NAOENVIADO", "NAOENVIADO", "NAOENVIADO"},
         0},
        {"421 on RCPT",
         [](SmtpPeer& p) { p.replyToRcpt("bia@x.test", "421 4.3.2 Service shutting down"); },
         {"OK", "CONECT", "OK"},
         2,
         2},
    };
    // Each case gets a fresh scripted peer and a fresh sender. All three sends use disconnect "N",
    // so a refusal that keeps the session must leave it connected after the third mail.
    for (Case& c : cases) {
        SmtpPeer scripted;
        c.script(scripted);
        setMailConfig("127.0.0.1", scripted.port(), "loja", "x", "S");
        EmailSender mailing{[] { return readMailSettings(testDb()); }};
        QStringList results;
        for (const char* to : {"ana@x.test", "bia@x.test", "caio@x.test"}) {
            QString result;
            mailing.EnviaEmail(to, "Loja", "loja@kolva.test", "Assunto", "Corpo", "N", result);
            results << result;
        }
        EXPECT_EQ(results, c.expected) << c.what;
        EXPECT_EQ(scripted.messages().size(), c.messages) << c.what;
        // Only the 421 case expects a second connection, made by the third send after the channel
        // was closed.
        EXPECT_EQ(scripted.connections(), c.connections) << c.what;
        EXPECT_EQ(scripted.logIns(), c.connections) << c.what;
        // After the three sends the session must still be open. The explicit disconnect must then
        // end the last connection with QUIT.
        EXPECT_TRUE(mailing.idSMTP.connected()) << c.what;
        mailing.idSMTP.disconnect();
        EXPECT_EQ(scripted.commands().last().last(), "QUIT") << c.what;
    }
}

// What a refusal is about, read from the reply code, the enhanced status's class and, where the
// status leaves it open, the words of the replies of Postfix, Exim, Sendmail, Exchange and Gmail,
// never from the addresses or host names it names: a log-in or encryption wanted is "CONECT" (and
// the connection is closed), the sender "REMETENTE", an address that cannot receive that address,
// anything else "NAOENVIADO" (the recipient not reached).
TEST_F(Email, EachRefusalIsReadFromItsCodeStatusAndWords) {
    // Step selects which command of the transaction receives the scripted refusal.
    enum Step { Mail, Rcpt, Data, End };
    struct Case {
        Step step;
        QByteArray reply;
        QString expected;
        // Defaults to bia. Cases that set it make the recipient the very address, or hold the very
        // word, that the reply names. This shows that words inside addresses and host names do not
        // decide the result.
        QString to = "bia@x.test";
    } cases[] = {
        // A log-in or encryption wanted, or refused.
        {Mail, "530 5.7.0 Must issue a STARTTLS command first", "CONECT"},
        {Mail, "530 5.7.0 Authentication required", "CONECT"},
        {Mail, "530 Authentication required", "CONECT"},
        {Mail, "530 5.7.57 Client not authenticated to send mail", "CONECT"},
        {Mail,
         "530-5.7.0 Authentication Required. Learn more at\r\n530 5.7.0 "
         "https://support.google.com/mail/?p=WantAuthError",
         "CONECT"},
        {Mail, "530 5.5.1 Authentication Required.", "CONECT"},
        {Mail, "553 5.7.1 <loja@kolva.test>: Sender address rejected: not logged in", "CONECT"},
        {Mail, "534 5.7.9 Application-specific password required.", "CONECT"},
        {Mail, "535 5.7.8 Username and Password not accepted.", "CONECT"},
        {Mail, "538 5.7.11 Encryption required for requested authentication mechanism", "CONECT"},
        {Mail, "454 4.7.0 Temporary authentication failure", "CONECT"},
        {Mail, "454 4.7.0 Cannot authenticate due to temporary system problem.", "CONECT"},
        {Rcpt, "530 5.7.0 Authentication required", "CONECT"},
        {Rcpt, "553 5.7.1 <loja@kolva.test>: Sender address rejected: not logged in", "CONECT"},
        {Rcpt, "550 5.7.1 <bia@x.test>... Relaying denied. Proper authentication required.", "CONECT"},
        {Rcpt, "550 5.7.1 Relaying denied: authentication required", "CONECT"},
        {Data, "530 5.7.0 Must issue a STARTTLS command first", "CONECT"},
        {End, "530 5.7.57 SMTP; Client was not authenticated to send anonymous mail", "CONECT"},
        // The sender address.
        {Mail, "553 5.1.8 <loja@kolva.test>: Sender address rejected: Domain not found", "REMETENTE"},
        {Mail, "501 5.1.7 Bad sender address syntax", "REMETENTE"},
        {Mail, "501 <loja@kolva.test>: sender address must contain a domain", "REMETENTE"},
        {Mail, "553 5.1.7 The sender address <loja@kolva.test> is not a valid RFC 5321 address.",
         "REMETENTE"},
        {Mail, "550 5.7.1 <loja@kolva.test>: sender rejected", "REMETENTE"},
        {Rcpt,
         "550-Verification failed for <loja@kolva.test>\r\n550-Unrouteable address\r\n"
         "550 Sender verify failed",
         "REMETENTE"},
        {End, "550 5.7.60 SMTP; Client does not have permissions to send as this sender", "REMETENTE"},
        {End, "554 5.7.1 <loja@kolva.test>: Sender address rejected: Access denied", "REMETENTE"},
        {End, "550 Recipient rejected.Sender blocked", "REMETENTE"},
        // Any permanent refusal of MAIL FROM: no mail of this sender goes.
        {Mail, "554 5.7.1 <unknown[127.0.0.1]>: Client host rejected: Access denied", "REMETENTE"},
        {Mail, "501 5.5.4 Syntax: MAIL FROM:<address>", "REMETENTE"},
        {Mail, "555 5.5.2 Syntax error.", "REMETENTE"},
        {Rcpt, "550 5.1.8 <loja@kolva.test>: Sender address rejected: Domain not found", "REMETENTE"},
        // The recipient address: the address named, or the whole reply.
        {Rcpt, "550 5.1.1 <bia@x.test>: Recipient address rejected: User unknown in virtual mailbox table",
         "bia@x.test"},
        {Rcpt, "550 5.1.1 <bia@x.test>... User unknown", "bia@x.test"},
        {Rcpt, "550 <relay@loja.test>: User unknown", "relay@loja.test", "relay@loja.test"},
        {Rcpt, "550 5.1.1 <relay@loja.test>: Recipient address rejected: User unknown", "relay@loja.test",
         "relay@loja.test"},
        {Rcpt, "550 5.1.1 <login@loja.test>: Recipient address rejected: User unknown", "login@loja.test",
         "login@loja.test"},
        {Rcpt, "550 Unrouteable address", "550 Unrouteable address"},
        {Rcpt, "550 5.1.10 RESOLVER.ADR.RecipientNotFound; Recipient not found by SMTP address lookup",
         "550 5.1.10 RESOLVER.ADR.RecipientNotFound; Recipient not found by SMTP address lookup"},
        {Rcpt, "501 5.1.3 Bad recipient address syntax", "501 5.1.3 Bad recipient address syntax"},
        // X.1 is an address whatever the words: the one it names, even the sender's.
        {Rcpt, "550 5.1.0 <loja@kolva.test>: Sender address rejected: User unknown in local recipient table",
         "loja@kolva.test"},
        {Rcpt, "550 5.1.2 <bia@tls>... Host unknown (Name server: tls: host not found)", "bia@tls",
         "bia@tls"},
        {Rcpt, "550 <bia@tls>... Host unknown (Name server: tls: host not found)", "bia@tls", "bia@tls"},
        {Rcpt, "550 5.1.1 Mailbox login-gerente unknown", "550 5.1.1 Mailbox login-gerente unknown",
         "login-gerente@x.test"},
        // Host names say nothing, whatever words they hold.
        {Rcpt, "550 5.1.2 <bia@x.test>... Host unknown (Name server: tls.com.br: host not found)",
         "bia@x.test"},
        {Rcpt, "550 <bia@x.test>... Host unknown (Name server: tls.com.br: host not found)", "bia@x.test"},
        {Rcpt, "550 Host relay.x.test unknown", "550 Host relay.x.test unknown"},
        {Rcpt, "550 5.1.2 <bia@login.x.test>: Recipient address rejected: Domain not found (login.x.test)",
         "bia@login.x.test", "bia@login.x.test"},
        {Rcpt, "550 5.1.1 <bia@x.test>: User unknown at mx1.STARTTLS-relay.example.com", "bia@x.test"},
        // Postfix's unknown user of a relay domain, without an enhanced status.
        {Rcpt, "550 <bia@x.test>: Recipient address rejected: User unknown in relay recipient table",
         "bia@x.test"},
        {Rcpt, "550 5.1.1 <bia@x.test>: Recipient address rejected: User unknown in relay recipient table",
         "bia@x.test"},
        {Rcpt, "550 <bia@x.test>: Recipient address rejected: no such user", "bia@x.test"},
        // Without a status or a recipient phrase an unknown user is not lost to "relay".
        {Rcpt, "550 <bia@x.test>: User unknown in relay recipient table", "bia@x.test"},
        {Rcpt, "550 No such user bia@x.test (relay)", "550 No such user bia@x.test (relay)"},
        {Rcpt, "550 5.0.0 <bia@x.test>... User unknown", "bia@x.test"},
        // A mailbox that exists, the system, the message, the policy: that recipient not reached,
        // whatever the words say of the sender.
        {Rcpt, "552 5.2.2 <cheia@x.test>: Recipient address rejected: Mailbox full", "NAOENVIADO",
         "cheia@x.test"},
        {Rcpt, "550 5.2.2 <cheia@x.test>... Mailbox full", "NAOENVIADO", "cheia@x.test"},
        {Rcpt, "552 5.3.4 <cheia@x.test>: Message size exceeds fixed limit", "NAOENVIADO", "cheia@x.test"},
        {Rcpt, "550 5.4.4 <bia@x.test>: Unable to route", "NAOENVIADO"},
        {Rcpt, "554 5.6.0 <bia@x.test>: Message content rejected", "NAOENVIADO"},
        {Rcpt, "550 5.7.1 <lista2@x.test>: sender denied by list policy", "NAOENVIADO", "lista2@x.test"},
        {Rcpt, "554 5.7.1 <loja@kolva.test>: Sender address rejected: Access denied", "NAOENVIADO"},
        {Rcpt, "553 5.7.1 <loja@kolva.test>: Sender address rejected: not owned by user loja", "NAOENVIADO"},
        // Unclear: the row stays.
        {Rcpt, "550 Mailbox unavailable. Relaying not allowed", "NAOENVIADO"},
        {Rcpt, "550 Recipient rejected.Sender blocked", "NAOENVIADO"},
        {Rcpt, "550 Requested action not taken", "NAOENVIADO"},
        // This mail only: the server's policy, a command, the message, or for now.
        {Rcpt, "554 5.7.1 <bia@x.test>: Relay access denied", "NAOENVIADO"},
        {Rcpt, "554 5.7.1 <relay@loja.test>: Relay access denied", "NAOENVIADO", "relay@loja.test"},
        {Rcpt, "550 5.7.1 Unable to relay", "NAOENVIADO"},
        {Rcpt, "550 5.7.54 SMTP; Unable to relay recipient in non-accepted domain", "NAOENVIADO"},
        {Rcpt, "550 relay not permitted", "NAOENVIADO"},
        {Rcpt, "550 5.7.0 Mail relay denied", "NAOENVIADO"},
        {Rcpt, "554 5.7.1 <bia@x.test>: Recipient address rejected: Access denied", "NAOENVIADO"},
        {Rcpt, "554 <bia@x.test>: Recipient address rejected: Access denied", "NAOENVIADO"},
        // A recipient refused by a policy that speaks of the sender: this recipient only.
        {Rcpt,
         "550 5.7.1 <lista@x.test>: Recipient address rejected: sender not authorized to post to this list",
         "NAOENVIADO", "lista@x.test"},
        {Rcpt, "550 <lista@x.test>: Recipient address rejected: sender not authorized to post to this list",
         "NAOENVIADO", "lista@x.test"},
        {Rcpt, "550 5.7.1 <lista@x.test>: Recipient address rejected: sender rejected by list policy",
         "NAOENVIADO", "lista@x.test"},
        {End, "550 5.7.1 <lista@x.test>: sender not authorized to post to this list", "NAOENVIADO",
         "lista@x.test"},
        {Rcpt, "550 5.7.1 Relaying denied by relay.x.test", "NAOENVIADO"},
        {Rcpt, "454 4.7.1 <bia@x.test>: Relay access denied", "NAOENVIADO"},
        {Mail, "450 4.1.8 <loja@kolva.test>: Sender address rejected: Domain not found", "NAOENVIADO"},
        {End,
         "550 5.7.26 This mail has been blocked because the sender is unauthenticated. Gmail requires all "
         "senders to authenticate with either SPF or DKIM.",
         "NAOENVIADO"},
    };
    // Each case gets its own peer scripted at one step and settings with AUTENTMAIL "N". Any
    // "CONECT" therefore comes from the refusal itself, not from an AUTH exchange.
    for (const Case& c : cases) {
        SmtpPeer scripted;
        switch (c.step) {
        case Mail:
            scripted.replyToMail(c.reply);
            break;
        case Rcpt:
            scripted.replyToRcpt(c.to, c.reply);
            break;
        case Data:
            scripted.replyToData(c.reply);
            break;
        case End:
            scripted.replyToMessageEnd(c.to, c.reply);
            break;
        }
        setMailConfig("127.0.0.1", scripted.port(), "loja", "x", "N");
        EmailSender mailing{[] { return readMailSettings(testDb()); }};
        QString result;
        mailing.EnviaEmail(c.to, "Loja", "loja@kolva.test", "Assunto", "Corpo", "N", result);
        EXPECT_EQ(result, c.expected) << c.reply.toStdString();
        // Only a "CONECT" result may leave the session closed. Every other refusal keeps the
        // connection for the next mail.
        EXPECT_EQ(mailing.idSMTP.connected(), c.expected != "CONECT") << c.reply.toStdString();
        mailing.idSMTP.disconnect();
        // Whether the session stayed open or not, the last command the peer saw must be QUIT.
        EXPECT_EQ(scripted.commands().last().last(), "QUIT") << c.reply.toStdString();
    }
}

// A sender that is also the recipient, refused at RCPT, is a refused recipient.
TEST_F(Email, ARefusalNamingTheRecipientWhoIsAlsoTheSenderIsARefusedAddress) {
    // The recipient is the sender's own address. A permanent address refusal at RCPT must still
    // return the address, not "REMETENTE".
    peer.replyToRcpt("loja@kolva.test", "550 5.1.1 <loja@kolva.test>: unknown");
    EXPECT_EQ(send("loja@kolva.test"), "loja@kolva.test");
}

// The test peer is as strict as real servers: a MAIL inside an open mail transaction is refused
// until RSET, a refused or an accepted end of a message ends it.
TEST(SmtpPeerStrictness, ANestedMailIsRefused) {
    // Talks to the peer over a raw socket, with no EmailSender, to check the peer's own
    // transaction rules.
    SmtpPeer peer;
    peer.replyToRcpt("bia@x.test", "550 5.1.1 <bia@x.test>: unknown");
    peer.replyToMessageEnd("caio@x.test", "552 5.3.4 message too big");
    QTcpSocket socket;
    socket.connectToHost(QStringLiteral("127.0.0.1"), quint16(peer.port()));
    ASSERT_TRUE(socket.waitForConnected(5000));
    QByteArray received;
    // The next reply's last line.
    auto reply = [&] {
        for (;;) {
            // Complete lines are taken from the buffer. A line whose fourth character is '-'
            // continues a multi-line reply and is skipped, so only the final line is returned.
            // Lines shorter than four characters are also treated as final.
            for (qsizetype eol; (eol = received.indexOf("\r\n")) >= 0;) {
                const QByteArray line = received.left(eol);
                received.remove(0, eol + 2);
                if (line.size() < 4 || line[3] != '-') return line;
            }
            // "(nothing)" does not start with any expected reply, so a silent peer fails the step
            // instead of hanging the test.
            if (!socket.waitForReadyRead(5000)) return QByteArray("(nothing)");
            received += socket.readAll();
        }
    };
    // The peer's greeting is read first, so that each step's reply() below pairs with its own
    // command.
    EXPECT_TRUE(reply().startsWith("220"));
    struct Step {
        const char* command;
        const char* reply;
    } steps[] = {
        {"EHLO t", "250 "},
        {"MAIL FROM:<loja@kolva.test>", "250 "},
        {"MAIL FROM:<loja@kolva.test>", "503 5.5.1 Error: nested MAIL command"},
        {"RCPT TO:<bia@x.test>", "550 "},
        {"MAIL FROM:<loja@kolva.test>", "503 5.5.1 Error: nested MAIL command"},
        {"RSET", "250 "},
        {"MAIL FROM:<loja@kolva.test>", "250 "},
        {"RCPT TO:<caio@x.test>", "250 "},
        {"DATA", "354 "},
        {"x\r\n.", "552 "},
        {"MAIL FROM:<loja@kolva.test>", "250 "},
        {"RCPT TO:<ana@x.test>", "250 "},
        {"DATA", "354 "},
        {"y\r\n.", "250 "},
        {"MAIL FROM:<loja@kolva.test>", "250 "},
    };
    // The steps show the transaction rules. A second MAIL is refused both before and after a
    // refused RCPT, and RSET ends the transaction. An end of message, whether refused (552) or
    // accepted, also ends it, so the next MAIL gets 250. Each data line "x\r\n." gains a CRLF when
    // written, which completes the terminating dot line.
    for (const Step& step : steps) {
        socket.write(QByteArray(step.command) + "\r\n");
        const QByteArray answer = reply();
        EXPECT_TRUE(answer.startsWith(step.reply)) << step.command << " -> " << answer.constData();
    }
}

// A slow line: the server takes the message in steadily for far longer than the bound on
// silence, which must not cut it.
TEST_F(Email, ASlowButSteadyTransferIsNotCut) {
    // The peer reads the message slowly, and the lower bound set for the session must not cut the
    // transfer while data keeps moving.
    SmtpPeer slow;
    slow.readSlowly(10);
    sender.idSMTP.setTimeouts({2000, 300, 1000});
    setMailConfig("127.0.0.1", slow.port(), "loja", "x", "N");
    QTemporaryDir dir;
    QFile pdf(dir.filePath("CAIXA_12-12-2026.PDF"));
    ASSERT_TRUE(pdf.open(QIODevice::WriteOnly));
    QByteArray content;
    // 300000 bytes make a transfer that lasts longer than that bound. The (i >> 9) term changes
    // the pattern every 512 bytes, so the content does not repeat every 256 bytes.
    for (int i = 0; i < 300000; ++i)
        content += char((i * 31 + (i >> 9)) % 256);
    pdf.write(content);
    pdf.close();
    sender.memoAnexos = {pdf.fileName()};
    // disconnect "S" is used, so the session's closing is part of the checked path.
    EXPECT_EQ(send("ana@x.test", "S"), "OK");
    ASSERT_EQ(slow.messages().size(), 1);
    const QByteArray attached = partBody(slow.messages().first(), "filename=\"CAIXA_12-12-2026.PDF\"");
    EXPECT_EQ(QByteArray::fromBase64(QByteArray(attached).replace("\r\n", "")), content);
}

TEST_F(Email, NobodyListeningIsConect) {
    // Nothing listens on closedPort, so the connection itself fails and the send reports "CONECT".
    setMailConfig("127.0.0.1", SmtpPeer::closedPort(), "loja", "x", "N");
    EXPECT_EQ(send("ana@x.test"), "CONECT");
}

// The servers answer only long after the send's bound: a send that waited for them would
// end "OK".
TEST_F(Email, AServerSilentBeyondTheWholeSendsBoundIsConect) {
    // Both stalls (20000 ms) last far longer than these bounds, so the only way to pass is for the
    // send to give up within its own limit.
    sender.idSMTP.setTimeouts({2000, 1000, 1000});
    SmtpPeer silent;
    silent.stallAtGreeting(20000);
    setMailConfig("127.0.0.1", silent.port(), "loja", "x", "N");
    EXPECT_EQ(send("ana@x.test"), "CONECT");
    // A send that gives up must also drop the connection.
    EXPECT_FALSE(sender.idSMTP.connected());

    SmtpPeer silentAfterData;
    silentAfterData.stallAfterMessage(20000);
    setMailConfig("127.0.0.1", silentAfterData.port(), "loja", "x", "N");
    // The peer has stored the message but never answers its end. The send must still report
    // "CONECT" because it got no acceptance within its bound.
    EXPECT_EQ(send("ana@x.test", "S"), "CONECT");
    EXPECT_EQ(silentAfterData.messages().size(), 1);

    // The next send connects afresh and goes through.
    setMailConfig("127.0.0.1", peer.port(), "loja", "x", "N");
    // The send goes to the fixture peer, which answers normally, and it must succeed on a fresh
    // connection.
    EXPECT_EQ(send("ana@x.test"), "OK");
}

TEST_F(Email, AskedToLogInToAServerThatOffersNoAuthNothingIsSent) {
    SmtpPeer noAuth;
    // The peer offers no AUTH, so a send that requires a log-in must stop before any RCPT or DATA.
    noAuth.offerNoAuth();
    setMailConfig("127.0.0.1", noAuth.port(), "loja", "x", "S");
    EXPECT_EQ(send("ana@x.test"), "CONECT");
    // The second send uses disconnect "S" and must fail the same way, so neither disconnect mode
    // lets the mail go without the log-in.
    EXPECT_EQ(send("bia@x.test", "S"), "CONECT");
    EXPECT_TRUE(noAuth.messages().isEmpty());
    for (const QByteArray& command : noAuth.allCommands()) {
        EXPECT_FALSE(command.startsWith("RCPT")) << command.constData();
        EXPECT_FALSE(command.startsWith("DATA")) << command.constData();
    }

    // Without the log-in asked for, the same server takes the mail.
    setMailConfig("127.0.0.1", noAuth.port(), "loja", "x", "N");
    // The same peer with AUTENTMAIL "N" accepts the mail, so the earlier refusals came only from
    // the missing log-in.
    EXPECT_EQ(send("ana@x.test"), "OK");
    EXPECT_EQ(noAuth.messages().size(), 1);
}

// The zone is printed from the offset as a sign, hours and minutes. −3 h gives "-0300", +5.5 h
// gives "+0530", and −30 min gives "-0030", so the sign is kept even under one hour. UTC gives
// "+0000".
TEST(EmailDate, TheDateHeaderIsRfc5322WithTheNumericZone) {
    const QDate day(2026, 3, 5);
    const QTime time(18, 30, 7);
    struct Case {
        QDateTime at;
        const char* expected;
    } cases[] = {
        {QDateTime(day, time, Qt::OffsetFromUTC, -3 * 3600), "Thu, 05 Mar 2026 18:30:07 -0300"},
        {QDateTime(day, time, Qt::OffsetFromUTC, 5 * 3600 + 1800), "Thu, 05 Mar 2026 18:30:07 +0530"},
        {QDateTime(day, time, Qt::OffsetFromUTC, -1800), "Thu, 05 Mar 2026 18:30:07 -0030"},
        {QDateTime(QDate(2026, 2, 2), QTime(9, 5), Qt::UTC), "Mon, 02 Feb 2026 09:05:00 +0000"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(mail::SmtpSession::dateHeader(c.at), QByteArray(c.expected));
}

// Two sends with "N" share one connection and one AUTH. The explicit disconnect ends that session
// with QUIT. The third send uses "S", so it opens a second connection and closes it itself, which
// is why QUIT is last there too.
TEST_F(Email, AMailingKeepsOneConnectionUntilTheCallerDisconnects) {
    setMailConfig("127.0.0.1", peer.port(), "loja", "x", "S");
    EXPECT_EQ(send("ana@x.test", "N"), "OK");
    EXPECT_EQ(send("bia@x.test", "N"), "OK");
    EXPECT_EQ(peer.connections(), 1);
    EXPECT_EQ(countStarting(peer.commands().first(), "AUTH"), 1) << "no second log-in";
    EXPECT_TRUE(sender.idSMTP.connected());

    sender.idSMTP.disconnect();
    EXPECT_EQ(peer.commands().first().last(), "QUIT");
    EXPECT_EQ(send("caio@x.test", "S"), "OK");
    EXPECT_EQ(peer.connections(), 2);
    EXPECT_EQ(peer.commands().last().last(), "QUIT");
    EXPECT_EQ(peer.messages().size(), 3);
}

// The refused address is reported as the result, and the next recipient still goes through on the
// same session, so two of the three messages arrive.
TEST_F(Email, AMailingGoesOnAfterARefusedAddress) {
    peer.replyToRcpt("bia@x.test", "550 5.1.1 <bia@x.test>: unknown");
    EXPECT_EQ(send("ana@x.test"), "OK");
    EXPECT_EQ(send("bia@x.test"), "bia@x.test");
    EXPECT_EQ(send("caio@x.test"), "OK");
    EXPECT_EQ(peer.messages().size(), 2);
}

TEST_F(Email, AnAddressNoServerCouldTakeIsRefusedAsItselfAndTheMailingGoesOn) {
    EXPECT_EQ(send("ana@x.test"), "OK");
    // Each input is one that no server could take as a bare address: a line break followed by a
    // second RCPT command, a display-name form, and blanks only. Each is returned unchanged as the
    // result.
    for (const QString& bad : {QStringLiteral("bia@x.test>\r\nRCPT TO:<eve@x.test"),
                               QStringLiteral("Bia <bia@x.test>"), QStringLiteral("   ")})
        EXPECT_EQ(send(bad), bad);
    EXPECT_EQ(send("caio@x.test"), "OK");
    // The bad addresses must neither close the session nor open a new one. The RCPT text after the
    // line break must never reach the peer.
    EXPECT_EQ(peer.connections(), 1);
    EXPECT_EQ(peer.messages().size(), 2);
    EXPECT_FALSE(peer.allCommands().contains("RCPT TO:<eve@x.test>"));
}

TEST_F(Email, WritesKeepApostrophesExactly) {
    MailSettings s;
    s.HOSTMAIL = "smtp.d'ouro.test";
    s.USERNAMEMAIL = "o'neil";
    s.PASSWORDMAIL = "x'; drop table EMAIL; --";
    s.MAILOPERACAO = "o'neil@x.test";
    s.NOMEOPERACAO = "D'OURO";
    s.AUTENTMAIL = "S";
    // Every string holds an apostrophe, and one holds SQL text. They must all come back byte for
    // byte, and the port passed as 587 reads back as the string "587".
    saveMailSettings(testDb(), s, 587);
    const MailSettings back = readMailSettings(testDb());
    EXPECT_EQ(back.HOSTMAIL, s.HOSTMAIL);
    EXPECT_EQ(back.USERNAMEMAIL, s.USERNAMEMAIL);
    EXPECT_EQ(back.PASSWORDMAIL, s.PASSWORDMAIL);
    EXPECT_EQ(back.MAILOPERACAO, s.MAILOPERACAO);
    EXPECT_EQ(back.NOMEOPERACAO, s.NOMEOPERACAO);
    EXPECT_EQ(back.PORTMAIL, "587");
    EXPECT_EQ(back.AUTENTMAIL, "S");

    insertRecipient(testDb(), "o'neil@x.test", true, "CAIXA");
    insertRecipient(testDb(), "ana@x.test", false, "ESTOQUE");
    insertRecipient(testDb(), "bia@x.test", false, "CAIXA");
    // Only addresses inserted with "CAIXA" are listed, in the order they were inserted.
    EXPECT_EQ(caixaRecipients(testDb()), QStringList({"o'neil@x.test", "bia@x.test"}));
    deleteRecipient(testDb(), "o'neil@x.test");
    EXPECT_EQ(caixaRecipients(testDb()), QStringList({"bia@x.test"}));
    // After one delete, two of the three inserted rows remain in EMAIL.
    EXPECT_EQ(kolva::test::scalar(testDb(), "select count(*) from EMAIL").toInt(), 2);
}

// What went out, read back by a standard MIME parser: every header, the body and each attachment
// exactly as given, with long and accented texts folded into lines of at most 78 characters.
TEST_F(Email, AStandardMimeParserReadsBackEveryHeaderTheBodyAndEachAttachment) {
    QTemporaryDir dir;
    QByteArray pdf("%PDF-1.4\n");
    for (int i = 0; i < 5000; ++i)
        pdf += char(i % 256);
    // A long accented name must be encoded and folded. The second long name is plain ASCII: 84
    // characters of "RELMOV_" plus ".PDF", too long for one line, so it must be folded without
    // being encoded.
    const QString longName =
        QStringLiteral("Relatório de movimentação do caixa nº 7 – período de março e abril "
                       "de 2026 (versão única).pdf");
    const QString plainLongName = QString(QStringLiteral("RELMOV_")).repeated(12) + QStringLiteral(".PDF");
    struct Attachment {
        QString name;
        QByteArray content;
    } attachments[] = {
        {"CAIXA_12-12-2026.PDF", pdf}, {longName, "ação\r\n.\r\n"}, {plainLongName, QByteArray(100, '.')}};
    for (const Attachment& a : attachments) {
        QFile f(dir.filePath(a.name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(a.content);
        sender.memoAnexos << f.fileName();
    }
    QString subject;
    // The subject is built past 600 characters and then cut to exactly 600, so it has to be folded
    // over many encoded lines.
    for (int i = 0; subject.size() < 600; ++i)
        subject += QStringLiteral("Relatório de ação nº %1 – período ").arg(i);
    subject.truncate(600);
    const QString fromName =
        QStringLiteral("Farmácia e Drogaria Velmara — São João, Unidade Centro Histórico");
    // Every form of line ending appears, the body ends with a lone CR before "fim", and a long
    // accented run forces quoted-printable soft breaks.
    const QString body = QStringLiteral("Linha 1\r\nLinha 2\rLinha 3\n.ponto\n") +
                         QStringLiteral("Acentuação e espaço ").repeated(10) + QStringLiteral("\rfim");

    QString result;
    sender.EnviaEmail("ana@x.test", fromName, "loja@kolva.test", subject, body, "N", result);
    ASSERT_EQ(result, "OK");
    // memoAnexos stays on the sender between sends, so it is cleared here to keep the later mails
    // free of attachments.
    sender.memoAnexos.clear();
    // Plain subjects: as they are, folded at blanks when long, or encoded when they could be
    // read as encoded words.
    const QStringList plainSubjects = {"Teste EMAIL ", QStringList(9, "Relatorio de caixa").join(' '),
                                       "=?UTF-8?B?YQ==?= literal", "Sair"};
    for (const QString& s : plainSubjects) {
        sender.EnviaEmail("bia@x.test", "Loja \"Ouro\"", "loja@kolva.test", s, "Corpo", "N", result);
        ASSERT_EQ(result, "OK") << s.toStdString();
    }
    const QList<QByteArray> messages = peer.messages();
    ASSERT_EQ(messages.size(), 1 + plainSubjects.size());

    QStringList ids;
    for (qsizetype m = 0; m < messages.size(); ++m) {
        const QByteArray& message = messages[m];
        // Every LF must be part of a CRLF, so no lone line ending goes out.
        EXPECT_EQ(message.count('\n'), message.count("\r\n"));
        for (const QByteArray& line : message.split('\n'))
            EXPECT_LE(line.size(), 79) << "line longer than 78 characters: " << line.constData();
        const QJsonObject parsed = parsedByPython(message);
        EXPECT_EQ(strings(parsed["defects"]), QStringList()) << m;
        const QJsonObject headers = parsed["headers"].toObject();
        // The first message (m == 0) is the long one to ana. All later ones go to bia with the
        // plain subjects in order.
        EXPECT_EQ(strings(headers["To"]), QStringList({m ? "bia@x.test" : "ana@x.test"}));
        EXPECT_EQ(strings(headers["Subject"]), QStringList({m ? plainSubjects[m - 1] : subject}));
        EXPECT_EQ(parsed["from_name"].toString(), m ? QString("Loja \"Ouro\"") : fromName);
        EXPECT_EQ(parsed["from_address"].toString(), "loja@kolva.test");
        EXPECT_EQ(strings(headers["Disposition-Notification-To"]), QStringList({"<loja@kolva.test>"}));
        EXPECT_EQ(strings(headers["MIME-Version"]), QStringList({"1.0"}));
        EXPECT_EQ(strings(headers["Date"]).size(), 1);
        const QStringList id = strings(headers["Message-ID"]);
        ASSERT_EQ(id.size(), 1) << m;
        // The Message-ID must be one bracketed id, with no blanks, brackets or '@' in its left
        // part and kolva.test after the '@'.
        EXPECT_TRUE(QRegularExpression("^<[^<>@\\s]+@kolva\\.test>$").match(id[0]).hasMatch())
            << id[0].toStdString();
        ids << id;
    }
    EXPECT_EQ(QSet<QString>(ids.begin(), ids.end()).size(), ids.size()) << "every Message-ID differs";

    const QJsonObject first = parsedByPython(messages[0]);
    // The expected body maps CRLF and lone CR to LF and then every LF to CRLF, which is the same
    // normalisation seen in the earlier send test.
    EXPECT_EQ(first["body"].toString(),
              QString(body).replace("\r\n", "\n").replace('\r', '\n').replace("\n", "\r\n"));
    const QJsonArray sent = first["attachments"].toArray();
    // Attachments come back in the order they were added, each with its exact file name and
    // content.
    ASSERT_EQ(sent.size(), 3);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(sent[i]["filename"].toString(), attachments[i].name);
        EXPECT_EQ(QByteArray::fromBase64(sent[i]["content"].toString().toLatin1()), attachments[i].content)
            << attachments[i].name.toStdString();
    }
}
