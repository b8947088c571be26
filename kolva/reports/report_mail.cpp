/*
 * Mails a rendered report PDF to each registered recipient and reports how the mailing ended.
 * mailReport renders and attaches the file, reads the company and sender from config, then sends
 * one message per recipient. It stops at a settings, connection or sender failure. MailingCleanup
 * is created first, so its destructor disconnects, clears the attachments and deletes the file on
 * every exit, exceptions included.
 */
#include "kolva/reports/report_mail.h"
#include "kolva/platform/db/query.h"
#include "kolva/shell/email.h"
#include <QFile>

namespace kolva::reports {

namespace {

// Closes the connection and deletes the mailed PDF however the mailing ends.
class MailingCleanup {
public:
    MailingCleanup(EmailSender& sender, QString file) : sender_(sender), file_(std::move(file)) {}
    // Runs when mailReport returns or when render or a query throws.
    ~MailingCleanup() {
        sender_.idSMTP.disconnect();
        sender_.memoAnexos.clear();
        QFile::remove(file_);
    }
    MailingCleanup(const MailingCleanup&) = delete;
    MailingCleanup& operator=(const MailingCleanup&) = delete;

private:
    EmailSender& sender_;
    QString file_;
};

} // namespace

MailReport mailReport(db::Connection& conn, EmailSender& sender, const ReportMailing& mailing) {
    MailingCleanup cleanup(sender, mailing.pdfFile);
    mailing.progress(10);
    // Removing first means a stale file is never attached when hasRows is false or render writes
    // nothing.
    QFile::remove(mailing.pdfFile);
    if (mailing.hasRows) mailing.render(mailing.pdfFile);
    mailing.progress(50);
    mailing.progress(70);
    sender.memoAnexos.clear();
    // Attaches only a file that exists, so an empty report goes without attachment.
    if (QFile::exists(mailing.pdfFile)) sender.memoAnexos.append(mailing.pdfFile);

    db::Query config(conn, "select EMPRESA, MAILOPERACAO from config");
    config.exec();
    const QString empresa = config.str(QStringLiteral("EMPRESA"));
    MailReport report;
    report.sender = config.str(QStringLiteral("MAILOPERACAO"));
    for (const QString& recipient : caixaRecipients(conn)) {
        QString result;
        sender.EnviaEmail(recipient, empresa, report.sender, mailing.subject, mailing.body,
                          QStringLiteral("N"), result);
        // These three results stop the loop; any other result is handled as a refusal below.
        if (result == QLatin1String("OK")) continue;
        if (result == QLatin1String("CONFIG")) {
            report.outcome = MailOutcome::Config;
            break;
        }
        if (result == QLatin1String("CONECT")) {
            report.outcome = MailOutcome::Conect;
            break;
        }
        if (result == QLatin1String("REMETENTE")) {
            report.outcome = MailOutcome::SenderRefused;
            break;
        }
        // An address the server refused for good loses its rows; a recipient refused otherwise,
        // also by a refusal naming another address, keeps its row and is not reached.
        dropRefusedAddress(conn, result);
        // The recipient counts as not reached only when the refusal does not name it as itself.
        if (!refusedAsItself(recipient, result)) report.notReached.append(recipient);
    }
    mailing.progress(100);
    return report;
}

} // namespace kolva::reports
