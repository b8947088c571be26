#pragma once
#include <QDate>
#include <QString>

// Names, captions and mail texts of the page reports' files.
namespace kolva::reports {

enum class ExportKind { Pdf, Xls };

// Dates in file names: "dd-mm-yyyy".
QString fileDate(const QDate& date);
// One date, or the first date, "a" and the last date.
QString fileDatePart(const QDate& date);
QString fileDatePart(const QDate& ini, const QDate& fim);
// The program folder, the prefix, the date part and ".PDF" or ".XLS".
QString ReportExportFile(const QString& programFolder, const QString& prefix, const QString& datePart,
                         ExportKind kind);

enum class ReportId {
    CaixaUm,        // one register: the period is its closing date
    CaixaUnificado, // several registers over a period
    ProdutosConsumidos,
    Movimento,
    EstoqueMinimo, // the period is today
    EntradaProdutos,
    Cancelamentos,
};

// What a report's outputs say and where they go.
struct ReportTexts {
    QString caption;       // caption of the report's boxes
    QString progressTitle; // title of the mail progress panel
    QString prefix;        // file prefix
    QString datePart;      // file date part
    QString subject;       // mail subject
    QString body;          // mail body (lines separated by a lone CR)
    QString mailSuccess;   // the box after a mailing
};

// For one register d = ini (= fim); for the minimum stock report ini is today.
ReportTexts reportTexts(ReportId report, const QDate& ini, const QDate& fim);

} // namespace kolva::reports
