/*
 * Renders reports to PDF and XLS and checks the files with outside tools: pdfinfo, pdffonts and
 * pdftotext for PDFs, and an inline python3 script using xlrd for workbooks. run starts a tool and
 * returns its standard output. readXls turns the script's JSON into an object holding the BIFF
 * version and, for each sheet, its name, its row count, and the non-empty cells of its first six
 * and last three rows. FailingData throws on a chosen row, to check that a failed render leaves an
 * existing file untouched.
 */
#include "kolva/platform/report/layout.h"
#include "kolva/platform/report/paint.h"
#include "kolva/platform/report/xls_output.h"
#include "tests/support/report_fixture.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace kolva;
using namespace kolva::report;

namespace {

QString run(const QString& program, const QStringList& args) {
    QProcess p;
    p.start(program, args);
    // Waits up to two minutes; a timeout or a nonzero exit is recorded as a failure, but the
    // output read so far is still returned.
    EXPECT_TRUE(p.waitForFinished(120000)) << program.toStdString();
    EXPECT_EQ(p.exitCode(), 0) << program.toStdString() << ": " << p.readAllStandardError().toStdString();
    return QString::fromUtf8(p.readAllStandardOutput());
}

// Reads a workbook back with Debian's xlrd: BIFF version, sheets, and cells with type, value, format.
const char* ReadBack = R"(
import json, sys, xlrd
book = xlrd.open_workbook(sys.argv[1], formatting_info=True)
out = {"biff": book.biff_version, "sheets": []}
for sh in book.sheets():
    rows = []
    for r in range(sh.nrows):
        cells = []
        for c in range(sh.ncols):
            cell = sh.cell(r, c)
            if cell.ctype == xlrd.XL_CELL_EMPTY: continue
            fmt = book.format_map[book.xf_list[cell.xf_index].format_key].format_str
            kind = {xlrd.XL_CELL_TEXT: "text", xlrd.XL_CELL_NUMBER: "number", xlrd.XL_CELL_DATE: "date"}.get(cell.ctype, "other")
            cells.append([c, kind, cell.value, fmt])
        rows.append(cells)
    out["sheets"].append({"name": sh.name, "nrows": sh.nrows, "first": rows[:6], "last": rows[-3:]})
print(json.dumps(out))
)";

QJsonObject readXls(const QString& file) {
    const QString out = run("/usr/bin/python3", {"-c", ReadBack, file});
    // Output that is not valid JSON gives an empty object, so the later field checks fail instead
    // of crashing.
    return QJsonDocument::fromJson(out.toUtf8()).object();
}

// A data source that fails part way, like a render that throws.
class FailingData : public TableData {
public:
    FailingData() : TableData({"PRODUTO"}) {
        for (int i = 0; i < 100; ++i)
            addRow({QStringLiteral("P%1").arg(i)});
    }
    QVariant value(int row, int column) const override {
        // With failAt at -1 no row matches, so reading never throws.
        if (row == failAt) throw ReportError("falha simulada");
        return TableData::value(row, column);
    }
    int failAt = -1; // the row whose reading fails (the layout measures every row first)
};

} // namespace

TEST(ReportPdf, LetterPortraitWithEmbeddedFontsAndTheReportText) {
    QTemporaryDir dir;
    test::ReportFixture f;
    const QString file = dir.filePath("RELTESTE_01-08-2017a31-08-2017.PDF");
    writePdf(Layout(f.report), file);
    if (qEnvironmentVariableIsSet("KOLVA_SCREENSHOTS"))
        QFile::copy(file, qEnvironmentVariable("KOLVA_SCREENSHOTS") + "/report.pdf");
    const QString info = run("pdfinfo", {file});
    EXPECT_TRUE(info.contains(QRegularExpression("Pages:\\s+3\\n"))) << info.toStdString();
    EXPECT_TRUE(info.contains(QRegularExpression("Page size:\\s+612 x 792 pts \\(letter\\)")))
        << info.toStdString();
    // mid(2) skips pdffonts' two heading lines; the regex then requires "yes" in the embedded
    // column of every font.
    const QStringList fonts = run("pdffonts", {file}).split('\n', Qt::SkipEmptyParts).mid(2);
    ASSERT_FALSE(fonts.isEmpty());
    for (const QString& line : fonts) {
        EXPECT_TRUE(line.contains("DejaVu")) << line.toStdString();
        EXPECT_TRUE(line.contains(QRegularExpression("\\syes\\s+(yes|no)\\s+(yes|no)\\s+\\d+\\s+\\d+$")))
            << "not embedded: " << line.toStdString();
    }
    const QString text = run("pdftotext", {"-layout", file, "-"});
    for (const char* expected : {"Relatório de Teste", "31/08/2017 - 18:45", "Produto", "Suco de Maçã",
                                 "R$ 7,25", "Pão D'Água", "Total do relatório:", "R$ 577,75", "Pagamentos"})
        EXPECT_TRUE(text.contains(QString::fromUtf8(expected))) << expected;
    EXPECT_TRUE(text.contains(QRegularExpression("Produto\\s+Quant\\s+Valor")));
    EXPECT_TRUE(text.contains(QRegularExpression("Café\\s+3,00\\s+R\\$ 4,00")));
}

TEST(ReportPdf, A4LandscapeAndAnEmptyReportStillMakeAFile) {
    QTemporaryDir dir;
    test::ReportFixture f(40, true);
    f.report.paper = Paper::A4;
    f.report.landscape = true;
    const QString file = dir.filePath("vazio.pdf");
    writePdf(Layout(f.report), file);
    const QString info = run("pdfinfo", {file});
    EXPECT_TRUE(info.contains(QRegularExpression("Page size:\\s+842 x 595 pts \\(A4\\)")))
        << info.toStdString();
    EXPECT_TRUE(info.contains(QRegularExpression("Pages:\\s+1\\n")));
}

TEST(ReportFiles, AFailedRenderKeepsThePreviousFile) {
    QTemporaryDir dir;
    FailingData data;
    Report r;
    Section s;
    s.data = &data;
    s.detail.height = 14;
    s.detail.items = {Item::field({0, 0, 100, 12}, "PRODUTO")};
    r.sections.push_back(s);
    Layout l(r);
    // failAt is set only after the Layout is built, so the throw comes during writing and not from
    // the layout's measuring pass.
    data.failAt = 60;
    for (const QString name : {"a.pdf", "a.xls"}) {
        const QString file = dir.filePath(name);
        QFile old(file);
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write("anterior");
        old.close();
        EXPECT_THROW(name.endsWith("pdf") ? writePdf(l, file) : writeXls(l, file), ReportError);
        QFile back(file);
        ASSERT_TRUE(back.open(QIODevice::ReadOnly));
        EXPECT_EQ(back.readAll(), "anterior");
        // Only the original file is left in the directory, so the failed write left no partial or
        // temporary file behind.
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList({name}));
        QFile::remove(file);
    }
    test::ReportFixture f;
    // A target inside a directory that does not exist must also throw ReportError.
    EXPECT_THROW(writePdf(Layout(f.report), dir.filePath("nao/existe.pdf")), ReportError);
}

TEST(ReportXls, TheWorkbookReadsBackWithTypesValuesAndFormats) {
    QTemporaryDir dir;
    test::ReportFixture f;
    const QString file = dir.filePath("RELTESTE.XLS");
    writeXls(Layout(f.report), file);
    QFile raw(file);
    ASSERT_TRUE(raw.open(QIODevice::ReadOnly));
    EXPECT_EQ(raw.read(8).toHex(), "d0cf11e0a1b11ae1"); // an OLE2 compound file
    const QJsonObject book = readXls(file);
    EXPECT_EQ(book["biff"].toInt(), 80);
    const QJsonArray sheets = book["sheets"].toArray();
    ASSERT_EQ(sheets.size(), 1);
    const QJsonObject sheet = sheets[0].toObject();
    EXPECT_EQ(sheet["name"].toString(), "Plan1");
    const QJsonArray rows = sheet["first"].toArray();
    // The script skips empty cells, so i is the position among the row's non-empty cells, not the
    // column. Each cell is [column, kind, value, format].
    auto cell = [&](int row, int i) { return rows[row].toArray()[i].toArray(); };
    // Title line, heads once, the first group's head and rows.
    EXPECT_EQ(cell(0, 0)[2].toString(), "Relatório de Teste");
    EXPECT_EQ(cell(0, 1)[1].toString(), "text");
    EXPECT_EQ(cell(0, 1)[2].toString(), "31/08/2017 - 18:45");
    EXPECT_EQ(cell(1, 0)[2].toString(), "Produto");
    EXPECT_EQ(cell(2, 0)[2].toString(), "BEBIDAS");
    EXPECT_EQ(cell(3, 0)[2].toString(), "Água Mineral");
    EXPECT_EQ(cell(3, 1)[1].toString(), "number");
    EXPECT_DOUBLE_EQ(cell(3, 1)[2].toDouble(), 2.0);
    EXPECT_EQ(cell(3, 1)[3].toString(), "#,##0.00");
    EXPECT_DOUBLE_EQ(cell(3, 2)[2].toDouble(), 5.5);
    EXPECT_EQ(cell(3, 2)[3].toString(), "\"R$ \"#,##0.00");
    EXPECT_EQ(cell(4, 3)[2].toString().left(16), "Observação longa");
    const QJsonArray last = sheet["last"].toArray();
    // last holds the final three rows, so last[2] is the sheet's last row and last[1] the one
    // before it.
    EXPECT_EQ(last[2].toArray()[0].toArray()[2].toString(), "31/08/2017 18:45"); // the page footer, once
    EXPECT_DOUBLE_EQ(last[1].toArray()[1].toArray()[2].toDouble(), 577.75);
    // Heads once although the report has three pages: title, head, 3 group heads, 45 rows,
    // 3 group sums, total; payments 5 lines; the empty sub-report 3; summary; footer.
    EXPECT_EQ(sheet["nrows"].toInt(), 1 + 1 + 3 + 45 + 3 + 1 + 5 + 3 + 1 + 1);
}

TEST(ReportXls, DatesAreDateCellsAndLongTextsSurviveTheStringTable) {
    QTemporaryDir dir;
    TableData data({"QUANDO", "TEXTO", "COD"});
    // 1200 copies of a 10-character piece give 12,000 characters, and the end adds characters that
    // Latin-1 cannot hold.
    const QString longText = QString::fromUtf8("ÁÉÍÓÚ ção ").repeated(1200) + QString::fromUtf8("€ 中文");
    data.addRow({QDateTime(QDate(2017, 8, 31), QTime(18, 45)), longText, 7});
    data.addRow({QDateTime(QDate(2017, 9, 1), QTime(0, 0)), "D'OURO", 123456});
    Report r;
    Section s;
    s.data = &data;
    s.detail.height = 14;
    s.detail.items = {Item::field({0, 0, 100, 12}, "QUANDO", "dd/mm/yyyy hh:mm"),
                      Item::field({100, 0, 100, 12}, "TEXTO"),
                      Item::field({200, 0, 100, 12}, "COD", "000000")};
    r.sections.push_back(s);
    const QString file = dir.filePath("datas.xls");
    writeXls(Layout(r), file);
    const QJsonArray rows = readXls(file)["sheets"].toArray()[0].toObject()["first"].toArray();
    const QJsonArray first = rows[0].toArray();
    EXPECT_EQ(first[0].toArray()[1].toString(), "date");
    // A date cell's value is a day number plus the fraction of the day: 18:45 is 18.75 hours, so
    // 18.75/24.
    EXPECT_DOUBLE_EQ(first[0].toArray()[2].toDouble(), 42978 + 18.75 / 24);
    EXPECT_EQ(first[0].toArray()[3].toString(), "dd/mm/yyyy hh:mm");
    EXPECT_EQ(first[1].toArray()[2].toString(), longText);
    // COD stays a number cell, and its 000000 format keeps the leading zeros.
    EXPECT_EQ(first[2].toArray()[1].toString(), "number");
    EXPECT_EQ(first[2].toArray()[3].toString(), "000000");
    EXPECT_EQ(rows[1].toArray()[1].toArray()[2].toString(), "D'OURO");
}

TEST(ReportXls, SeventyThousandRowsGoOnASecondSheetThatRepeatsTheHeads) {
    QTemporaryDir dir;
    TableData data({"PRODUTO", "VALOR"});
    data.reserve(70000);
    for (int i = 0; i < 70000; ++i)
        data.addRow({QStringLiteral("Produto %1").arg(i), i * 0.5});
    Report r;
    r.title.height = 20;
    r.title.items = {Item::label({0, 0, 200, 14}, "Título")};
    r.pageHeader.height = 14;
    r.pageHeader.items = {Item::label({0, 0, 100, 12}, "Produto"), Item::label({100, 0, 100, 12}, "Valor")};
    Section s;
    s.data = &data;
    s.detail.height = 14;
    s.detail.items = {Item::field({0, 0, 100, 12}, "PRODUTO"),
                      Item::field({100, 0, 100, 12}, "VALOR", "#,##0.00")};
    r.sections.push_back(s);
    const QString file = dir.filePath("grande.xls");
    writeXls(Layout(r), file);
    const QJsonArray sheets = readXls(file)["sheets"].toArray();
    ASSERT_EQ(sheets.size(), 2);
    // The first sheet holds 65,536 lines: the title, the head and products 0 to 65533.
    EXPECT_EQ(sheets[0].toObject()["nrows"].toInt(), 65536);
    EXPECT_EQ(sheets[1].toObject()["name"].toString(), "Plan2");
    // Title, head and 70,000 rows are 70,002 lines; the second sheet starts with the head again.
    EXPECT_EQ(sheets[1].toObject()["nrows"].toInt(), 70002 - 65536 + 1);
    const QJsonArray second = sheets[1].toObject()["first"].toArray();
    EXPECT_EQ(second[0].toArray()[0].toArray()[2].toString(), "Produto");
    EXPECT_EQ(second[1].toArray()[0].toArray()[2].toString(), "Produto 65534");
    const QJsonArray last = sheets[1].toObject()["last"].toArray();
    EXPECT_EQ(last[2].toArray()[0].toArray()[2].toString(), "Produto 69999");
    EXPECT_DOUBLE_EQ(last[2].toArray()[1].toArray()[2].toDouble(), 34999.5);
}

TEST(ReportXls, ExcelFormatsOfTheDisplayFormats) {
    EXPECT_EQ(excelFormat("#,##0.00"), "#,##0.00");
    // Literal text such as "R$ " is quoted for Excel, and nn for minutes becomes mm.
    EXPECT_EQ(excelFormat("R$ #,##0.00"), "\"R$ \"#,##0.00");
    EXPECT_EQ(excelFormat("##,###,##0.000"), "##,###,##0.000");
    EXPECT_EQ(excelFormat("000000"), "000000");
    EXPECT_EQ(excelFormat("dd/mm/yyyy - hh:nn"), "dd/mm/yyyy - hh:mm");
}
