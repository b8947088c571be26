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

MailOutcome mailReport(db::Connection& conn, EmailSender& sender, const ReportMailing& mailing) {
    MailingCleanup cleanup(sender, mailing.pdfFile);
    mailing.progress(10);
    QFile::remove(mailing.pdfFile);
    if (mailing.hasRows) mailing.render(mailing.pdfFile);
    mailing.progress(50);
    mailing.progress(70);
    sender.memoAnexos.clear();
    if (QFile::exists(mailing.pdfFile)) sender.memoAnexos.append(mailing.pdfFile);

    db::Query config(conn, "select EMPRESA, MAILOPERACAO from config");
    config.exec();
    const QString empresa = config.str(QStringLiteral("EMPRESA"));
    const QString remetente = config.str(QStringLiteral("MAILOPERACAO"));
    MailOutcome outcome = MailOutcome::Sent;
    for (const QString& recipient : caixaRecipients(conn)) {
        QString result;
        sender.EnviaEmail(recipient, empresa, remetente, mailing.subject, mailing.body, QStringLiteral("N"),
                          result);
        if (result == QLatin1String("OK")) continue;
        if (result == QLatin1String("CONFIG")) {
            outcome = MailOutcome::Config;
            break;
        }
        if (result == QLatin1String("CONECT")) {
            outcome = MailOutcome::Conect;
            break;
        }
        if (result == QLatin1String("NAOENVIADO")) continue; // refused for now: the address stays
        // The server refused this recipient for good: its row goes.
        deleteRecipient(conn, recipient);
    }
    mailing.progress(100);
    return outcome;
}

} // namespace kolva::reports
