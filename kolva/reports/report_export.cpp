/*
 * Builds export file names and the captions, subjects and mail bodies of each page report. A file
 * name joins the program folder, a prefix, a date part from fileDatePart and an upper-case
 * extension. reportTexts picks the texts for a ReportId, most of them through periodReport; a few
 * cases then replace one field of its result.
 */
#include "kolva/reports/report_export.h"
#include <QDir>

namespace kolva::reports {

// The day and month always have two digits, and the separators are hyphens.
QString fileDate(const QDate& date) {
    return date.toString(QStringLiteral("dd-MM-yyyy"));
}

QString fileDatePart(const QDate& date) {
    return fileDate(date);
}

// The 'a' joins the two dates with no blanks, unlike the " a " used in mail texts.
QString fileDatePart(const QDate& ini, const QDate& fim) {
    return fileDate(ini) + QLatin1Char('a') + fileDate(fim);
}

QString ReportExportFile(const QString& programFolder, const QString& prefix, const QString& datePart,
                         ExportKind kind) {
    // Native separators become '/', and a single trailing slash is ensured, so "C:\prog" and
    // "C:\prog\" give the same path.
    QString folder = QDir::fromNativeSeparators(programFolder);
    if (!folder.endsWith(QLatin1Char('/'))) folder += QLatin1Char('/');
    return folder + prefix + datePart +
           (kind == ExportKind::Pdf ? QStringLiteral(".PDF") : QStringLiteral(".XLS"));
}

namespace {

// The two leading CRs leave a blank line between the body text and the signature, since body lines
// are separated by a lone CR.
const QString Signature = QStringLiteral("\r\rRelatório enviado pelo Kolva");

// The file date part always spans ini to fim. periodInSubject decides whether the subject ends
// with " <ini> a <fim>". The body always names the period.
ReportTexts periodReport(const QString& caption, const QString& progress, const QString& prefix,
                         const QString& subject, const QString& words, const QDate& ini, const QDate& fim,
                         bool periodInSubject) {
    const QString period = fileDate(ini) + QStringLiteral(" a ") + fileDate(fim);
    return {caption,
            progress,
            prefix,
            fileDatePart(ini, fim),
            periodInSubject ? subject + QLatin1Char(' ') + period : subject,
            QStringLiteral("Em anexo segue relatório de ") + words + QStringLiteral(" do período de ") +
                period + Signature,
            QStringLiteral("Relatório enviado com sucesso")};
}

} // namespace

ReportTexts reportTexts(ReportId report, const QDate& ini, const QDate& fim) {
    switch (report) {
    // A single register uses only ini, for the file name, the subject and the body.
    case ReportId::CaixaUm: {
        const QString d = fileDate(ini);
        return {QStringLiteral("Relatório Caixa"),
                QStringLiteral("Relatório Caixa"),
                QStringLiteral("CAIXA_"),
                fileDatePart(ini),
                QStringLiteral("Relatório Caixa ") + d,
                QStringLiteral("Em anexo segue relatório de caixa do dia ") + d + Signature,
                QStringLiteral("Caixa enviado com Sucesso")};
    }
    // Same texts as the period reports, except that the success message is replaced.
    case ReportId::CaixaUnificado: {
        ReportTexts t = periodReport(QStringLiteral("Relatório Caixa"), QStringLiteral("Relatório Caixa"),
                                     QStringLiteral("CAIXA_"), QStringLiteral("Relatório Caixa"),
                                     QStringLiteral("caixa unificado"), ini, fim, true);
        t.mailSuccess = QStringLiteral("Caixa enviado com Sucesso");
        return t;
    }
    case ReportId::ProdutosConsumidos:
        return periodReport(QStringLiteral("Relatório Produtos Consumidos"),
                            QStringLiteral("Relatório de Produtos Consumidos"), QStringLiteral("PRODCONSUM_"),
                            QStringLiteral("Relatório Produtos Consumidos"),
                            QStringLiteral("produtos consumidos"), ini, fim, true);
    case ReportId::Movimento:
        return periodReport(QStringLiteral("Relatório Movimentos"), QStringLiteral("Relatório de Movimentos"),
                            QStringLiteral("RELMOV_"), QStringLiteral("Relatório de Movimento"),
                            QStringLiteral("movimento"), ini, fim, true);
    // The date part takes only ini, and the mail texts name no date.
    case ReportId::EstoqueMinimo:
        return {QStringLiteral("Relatório Estoque Mínimo"),
                QStringLiteral("Relatório de Estoque Mínimo"),
                QStringLiteral("ESTOQUEMIN_"),
                fileDatePart(ini),
                QStringLiteral("Relatório de Estoque Mínimo"),
                QStringLiteral("Em anexo segue relatório de estoque mínimo") + Signature,
                QStringLiteral("Relatório enviado com sucesso")};
    case ReportId::EntradaProdutos: {
        ReportTexts t =
            periodReport(QStringLiteral("Relatório de Entrada de Produtos"),
                         QStringLiteral("Relatório de Entrada de Produtos"), QStringLiteral("ENTRADAPROD_"),
                         QStringLiteral("Relatório de Entrada de Produtos"),
                         QStringLiteral("entrada de produtos"), ini, fim, false);
        // Replaces the period body with one that names no period.
        t.body = QStringLiteral("Em anexo segue relatório de entrada de produtos") + Signature;
        return t;
    }
    case ReportId::Cancelamentos:
        return periodReport(QStringLiteral("Relatório de Cancelamentos"),
                            QStringLiteral("Relatório de Cancelamentos"), QStringLiteral("CANCELAMENTOS_"),
                            QStringLiteral("Relatório de Cancelamentos"), QStringLiteral("cancelamentos"),
                            ini, fim, false);
    }
    // Reached only for a value outside the enumerators, and it gives all fields empty.
    return {};
}

} // namespace kolva::reports
