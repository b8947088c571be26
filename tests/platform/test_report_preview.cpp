/*
 * Drives the report preview window as a user would. One test turns pages with its buttons and keys
 * and checks both page() and the text of lbPagina. The other prints through the print dialog into
 * PDF files and reads them back with the command-line tools pdfinfo and pdftotext. FakeDialogs
 * stands in for modal dialogs: each handler given to onModal receives the dialog and returns its
 * result code. ReportFixture supplies the report, which the assertions show has three pages.
 */
#include "kolva/platform/report/ui_preview.h"
#include "tests/support/fake_dialogs.h"
#include "tests/support/report_fixture.h"

#include <QLabel>
#include <QPrintDialog>
#include <QPrinter>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

using namespace kolva;
using namespace kolva::report;

namespace {
// Passing "-" as the output sends the text to standard output, where it is read. The call waits up
// to a minute and yields an empty string when the tool prints nothing.
QString pdfText(const QString& file) {
    QProcess p;
    p.start("pdftotext", {"-layout", file, "-"});
    p.waitForFinished(60000);
    return QString::fromUtf8(p.readAllStandardOutput());
}
// Reads the "Pages:" line that pdfinfo prints. It returns -1 when no such line appears, for
// example when the file was never written, so a missing PDF fails the count check.
int pdfPages(const QString& file) {
    QProcess p;
    p.start("pdfinfo", {file});
    p.waitForFinished(60000);
    const auto m = QRegularExpression("Pages:\\s+(\\d+)").match(QString::fromUtf8(p.readAllStandardOutput()));
    return m.hasMatch() ? m.captured(1).toInt() : -1;
}
} // namespace

TEST(ReportPreview, PagesTurnWithTheButtonsAndKeys) {
    test::FakeDialogs dialogs;
    test::ReportFixture f;
    ReportPreview preview(f.report, "Relatório de Teste");
    preview.resize(1366, 768);
    preview.show();
    EXPECT_EQ(preview.windowTitle(), "Relatório de Teste");
    // page() counts from zero while the label counts from one, so index 0 of three pages reads
    // "Página 1 de 3".
    EXPECT_EQ(preview.lbPagina->text(), "Página 1 de 3");
    if (qEnvironmentVariableIsSet("KOLVA_SCREENSHOTS"))
        preview.grab().save(qEnvironmentVariable("KOLVA_SCREENSHOTS") + "/report_preview.png");
    QTest::mouseClick(preview.btProxima, Qt::LeftButton);
    EXPECT_EQ(preview.page(), 1);
    QTest::mouseClick(preview.btUltima, Qt::LeftButton);
    // On the last page btProxima does not move past it, so the label still shows page 3 of 3.
    QTest::mouseClick(preview.btProxima, Qt::LeftButton);
    EXPECT_EQ(preview.lbPagina->text(), "Página 3 de 3");
    // PageUp steps back one page, from index 2 to 1.
    QTest::keyClick(&preview, Qt::Key_PageUp);
    EXPECT_EQ(preview.page(), 1);
    QTest::mouseClick(preview.btPrimeira, Qt::LeftButton);
    // btAnterior on the first page leaves the index at 0 instead of going below it.
    QTest::mouseClick(preview.btAnterior, Qt::LeftButton);
    EXPECT_EQ(preview.page(), 0);
    QTest::keyClick(&preview, Qt::Key_Escape);
    EXPECT_FALSE(preview.isVisible());
}

TEST(ReportPreview, PrintsThePagesChosenInThePrintDialog) {
    test::FakeDialogs dialogs;
    QTemporaryDir dir;
    test::ReportFixture f;
    ReportPreview preview(f.report, "Relatório de Teste");
    const QString all = dir.filePath("todas.pdf");
    const QString second = dir.filePath("segunda.pdf");
    dialogs.onModal([&](QDialog& d) {
        // dynamic_cast on a reference throws std::bad_cast if the modal dialog is not a print
        // dialog, which fails the test at once.
        auto& pd = dynamic_cast<QPrintDialog&>(d);
        pd.printer()->setOutputFormat(QPrinter::PdfFormat);
        pd.printer()->setOutputFileName(all);
        return int(QDialog::Accepted);
    });
    QTest::mouseClick(preview.btImprimir, Qt::LeftButton);
    EXPECT_EQ(pdfPages(all), 3);
    EXPECT_TRUE(pdfText(all).contains("Relatório de Teste"));
    dialogs.onModal([&](QDialog& d) {
        auto& pd = dynamic_cast<QPrintDialog&>(d);
        pd.printer()->setOutputFormat(QPrinter::PdfFormat);
        pd.printer()->setOutputFileName(second);
        // A range of 2 to 2 prints only the second page. The checks below show that the title text
        // is on the first page and "MERCEARIA" is on the second.
        pd.printer()->setPrintRange(QPrinter::PageRange);
        pd.printer()->setFromTo(2, 2);
        return int(QDialog::Accepted);
    });
    QTest::mouseClick(preview.btImprimir, Qt::LeftButton);
    EXPECT_EQ(pdfPages(second), 1);
    EXPECT_TRUE(pdfText(second).contains("MERCEARIA"));
    EXPECT_FALSE(pdfText(second).contains("Relatório de Teste"));
    // Cancelling the dialog prints nothing.
    dialogs.onModal([](QDialog&) { return int(QDialog::Rejected); });
    QTest::mouseClick(preview.btImprimir, Qt::LeftButton);
    dialogs.expectAllUsed();
    EXPECT_TRUE(dialogs.shown().empty());
}
