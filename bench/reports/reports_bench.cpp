// Lays out and writes a month of sales (200,000 rows, about 4,000 Letter pages) as PDF and
// as .XLS from in-memory rows, and opens the same report in the preview.
// Last line: report_engine pdf_ms=... xls_ms=... peak_mb=... preview_first_page_ms=...
#include "kolva/platform/report/layout.h"
#include "kolva/platform/report/paint.h"
#include "kolva/platform/report/ui_preview.h"
#include "kolva/platform/report/xls_output.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <cstdio>

using namespace kolva::report;

namespace {

// PdfRows feeds the preview and the PDF, but the .XLS run rebuilds the table with XlsRows, so the
// two outputs are measured on different row counts.
constexpr int PdfRows = 220000; // about 4,000 pages
constexpr int XlsRows = 200000;

// Builds the sales table in memory with one row every 13 seconds from 07:00 on the first day, so
// 220,000 rows span 2,860,000 s, about 33 days, and the DIA value changes roughly every 6,646 rows
// (86,400 / 13).
std::unique_ptr<TableData> monthOfSales(int rows) {
    auto data =
        std::make_unique<TableData>(QStringList{"DIA", "DATAHORA", "COD", "PRODUTO", "QUANT", "VALOR"});
    data->reserve(rows);
    const QDateTime start(QDate(2017, 8, 1), QTime(7, 0));
    for (int i = 0; i < rows; ++i) {
        const QDateTime at = start.addSecs(qint64(i) * 13);
        // Cells follow the six column names in order: the product name repeats every 997 rows,
        // QUANT runs from 1 to 7, and VALOR runs from 1 to 185.63 (499 × 0.37 + 1).
        data->addRow({at.date(), at, i + 1, QStringLiteral("PRODUTO DE TESTE %1").arg(i % 997), 1 + i % 7,
                      (i % 500) * 0.37 + 1});
    }
    return data;
}

// Describes the report over one table: a title, a page header and footer, detail rows grouped by
// day with day totals, and a grand-total summary. The returned Report keeps a pointer to data, so
// the table must outlive it.
Report monthReport(const TableData& data) {
    Report r;
    r.printedAt = QDateTime(QDate(2017, 9, 1), QTime(8, 0));
    r.title.height = 40;
    r.title.items = {Item::frame({0, 0, 576, 36}),
                     Item::label({8, 8, 300, 20}, "Relatório de Movimento", {14, true}),
                     Item::printDate({400, 10, 170, 14}, "dd/mm/yyyy - hh:mm")};
    r.pageHeader.height = 16;
    // The header labels share each detail field's x and width (0+60, 60+110, 170+220, 390+80,
    // 470+100), so the columns line up and end at 570, inside the 576-wide title frame.
    r.pageHeader.items = {Item::label({0, 2, 60, 12}, "Código", {8, true}),
                          Item::label({60, 2, 110, 12}, "Data/Hora", {8, true}),
                          Item::label({170, 2, 220, 12}, "Produto", {8, true}),
                          Item::label({390, 2, 80, 12}, "Quant.", {8, true}, Qt::AlignRight),
                          Item::label({470, 2, 100, 12}, "Valor", {8, true}, Qt::AlignRight),
                          Item::hline(0, 15, 576)};
    r.pageFooter.height = 14;
    r.pageFooter.items = {Item::printDate({0, 2, 300, 10}, "dd/mm/yyyy hh:mm", {7})};
    Section s;
    s.data = &data;
    s.detail.height = 13;
    s.detail.items = {Item::field({0, 0, 60, 12}, "COD", "000000", {8}),
                      Item::field({60, 0, 110, 12}, "DATAHORA", "dd/mm/yyyy hh:mm", {8}),
                      Item::field({170, 0, 220, 12}, "PRODUTO", {}, {8}),
                      Item::field({390, 0, 80, 12}, "QUANT", "#,##0.00", {8}, Qt::AlignRight),
                      Item::field({470, 0, 100, 12}, "VALOR", "R$ #,##0.00", {8}, Qt::AlignRight)};
    // Groups rows on DIA, which monthOfSales fills with the date part of DATAHORA, so each group
    // is one calendar day with its own header and a footer holding the QUANT and VALOR sums.
    Group day;
    day.column = "DIA";
    day.keepTogether = false;
    day.header.height = 14;
    day.header.items = {Item::field({0, 1, 200, 12}, "DIA", "dd/mm/yyyy", {9, true})};
    day.footer.height = 14;
    day.footer.items = {Item::label({170, 1, 100, 12}, "Total do dia", {8, true}),
                        Item::sum({390, 1, 80, 12}, "QUANT", "#,##0.00", {8, true}),
                        Item::sum({470, 1, 100, 12}, "VALOR", "R$ #,##0.00", {8, true})};
    s.groups.push_back(day);
    r.sections.push_back(s);
    r.summary.height = 18;
    r.summary.items = {Item::label({170, 4, 100, 12}, "Total Geral", {9, true}),
                       Item::sum({470, 4, 100, 12}, "VALOR", "R$ #,##0.00", {9, true})};
    return r;
}

// Reads the peak resident size from the VmHWM line of /proc/self/status, which is given in kB:
// "VmHWM:  524288 kB" yields 524288 / 1024 = 512. It gives 0 when the file can't be opened or has
// no such line.
double peakMb() {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly)) return 0;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmHWM:")) return line.mid(6).trimmed().split(' ').first().toDouble() / 1024.0;
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    // With no platform set, the offscreen one is used so that widgets can be created and grabbed
    // without a display; a platform already set in the environment is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTemporaryDir dir;
    auto data = monthOfSales(PdfRows);
    Report report = monthReport(*data);

    // One timer serves all three figures and is restarted before each. The preview figure covers
    // constructing the preview as well as painting it.
    QElapsedTimer t;
    t.start();
    qint64 previewMs;
    int pages;
    {
        // The preview lives in its own scope, so it is destroyed before the PDF is written. The
        // page count is read from its layout while it still exists.
        ReportPreview preview(report, QStringLiteral("Relatório de Movimento"));
        preview.resize(1366, 768);
        preview.grab(); // paints the first page
        previewMs = t.elapsed();
        pages = preview.layout().pageCount();
    }

    t.restart();
    // The Layout is built inside the timed span, so pdf_ms covers laying out as well as writing
    // the file.
    writePdf(Layout(report), dir.filePath("RELMOV.PDF"));
    const qint64 pdfMs = t.elapsed();
    const qint64 pdfBytes = QFile(dir.filePath("RELMOV.PDF")).size();

    // Replacing data frees the table the report's section points at, so the report is rebuilt on
    // the new table before it is used again.
    data = monthOfSales(XlsRows);
    report = monthReport(*data);
    t.restart();
    writeXls(Layout(report), dir.filePath("RELMOV.XLS"));
    const qint64 xlsMs = t.elapsed();
    const qint64 xlsBytes = QFile(dir.filePath("RELMOV.XLS")).size();

    // The first line gives the sizes behind the timings. peak_mb is read only after both outputs
    // have been written.
    std::printf("pdf_rows=%d pages=%d pdf_bytes=%lld xls_rows=%d xls_bytes=%lld\n", PdfRows, pages, pdfBytes,
                XlsRows, xlsBytes);
    std::printf("report_engine pdf_ms=%lld xls_ms=%lld peak_mb=%.0f preview_first_page_ms=%lld\n", pdfMs,
                xlsMs, peakMb(), previewMs);
    return 0;
}
