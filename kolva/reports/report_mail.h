#pragma once
#include "kolva/platform/db/connection.h"
#include <QString>
#include <QStringList>
#include <functional>

namespace kolva {
class EmailSender;
}

namespace kolva::reports {

// One mailing of a report's PDF to every address registered for "CAIXA", over one connection.
struct ReportMailing {
    QString pdfFile; // the report's PDF export file name
    QString subject;
    QString body;
    bool hasRows = false;                                   // an empty report is mailed without attachment
    std::function<void(const QString& file)> render;        // writes the PDF (may throw)
    std::function<void(int percent)> progress = [](int) {}; // 10, 50, 70, 100
};

enum class MailOutcome {
    Sent,          // every recipient tried; also with no recipient at all
    Config,        // the mail settings are missing: the loop stopped
    Conect,        // no connection to the server: the loop stopped
    SenderRefused, // the server refused the sender address: the loop stopped
};

struct MailReport {
    MailOutcome outcome = MailOutcome::Sent;
    QStringList notReached; // recipients that did not get the mail, their rows kept
    QString sender;         // the sender address used
};

// Deletes an old file of the same name, renders the PDF when there are rows, sends it to each
// recipient in COD order over one connection. A refusal whose address is a stored recipient
// deletes that address's rows; a recipient not refused as itself (for now, a refusal naming no
// address or another one, the message refused) keeps its row and is not reached. On every path,
// errors included, the connection is closed and the PDF deleted.
MailReport mailReport(db::Connection& conn, EmailSender& sender, const ReportMailing& mailing);

} // namespace kolva::reports
