#include "kolva/platform/report/layout.h"
#include "tests/support/page_foot.h"
#include "tests/support/qt_print.h"
#include "tests/support/report_fixture.h"

#include <functional>
#include <gtest/gtest.h>
#include <memory>

using namespace kolva;
using namespace kolva::report;

namespace {

std::vector<const PlacedBand*> bandsOf(const Layout& l, BandRole role, int section = -2) {
    std::vector<const PlacedBand*> out;
    for (const PlacedBand& b : l.bands())
        if (b.role == role && (section == -2 || b.section == section)) out.push_back(&b);
    return out;
}

QStringList texts(const Layout& l, const PlacedBand& b) {
    QStringList out;
    for (const PlacedItem& p : l.bandItems(b))
        if (!p.text.isEmpty()) out << p.text;
    return out;
}

} // namespace

TEST(ReportLayout, GroupsStayOnOnePageAndStartANewPageWhenTheyDoNotFit) {
    test::ReportFixture f;
    Layout l(f.report);
    ASSERT_EQ(l.pageCount(), 3);
    // Every band of a category lies on the page of its header.
    const auto& bands = l.bands();
    int groupPage = -1;
    QStringList categoriesByPage;
    for (const PlacedBand& b : bands) {
        if (b.section != 0) continue;
        if (b.role == BandRole::GroupHeader) {
            groupPage = b.page;
            categoriesByPage << QStringLiteral("%1:%2").arg(texts(l, b).join("")).arg(b.page);
        }
        if (b.role == BandRole::Detail || b.role == BandRole::GroupFooter) {
            EXPECT_EQ(b.page, groupPage);
        }
    }
    EXPECT_EQ(categoriesByPage, QStringList({"BEBIDAS:0", "MERCEARIA:1", "PADARIA:1"}));
    // The long group starts right under the repeated page header.
    const auto headers = bandsOf(l, BandRole::GroupHeader);
    EXPECT_FLOAT_EQ(headers[1]->y, 18 + 18);
    // Title once, at the top of the first page; page header and footer on every page.
    const auto titles = bandsOf(l, BandRole::Title);
    ASSERT_EQ(titles.size(), 1u);
    EXPECT_EQ(titles[0]->page, 0);
    EXPECT_FLOAT_EQ(titles[0]->y, 18);
    EXPECT_EQ(bandsOf(l, BandRole::PageHeader).size(), 3u);
    const auto footers = bandsOf(l, BandRole::PageFooter);
    ASSERT_EQ(footers.size(), 3u);
    for (const PlacedBand* b : footers)
        EXPECT_FLOAT_EQ(b->y, 792 - 18 - 16);
    for (const PlacedBand& b : bands) {
        if (b.role != BandRole::PageFooter) {
            EXPECT_LE(b.y + b.height(), 792 - 18 - 16 + 0.01) << int(b.role);
        }
    }
}

TEST(ReportLayout, AStretchingMemoPushesWhatFollows) {
    test::ReportFixture f;
    Layout l(f.report);
    const auto details = bandsOf(l, BandRole::Detail, 0);
    const PlacedBand& memoRow = *details[test::ReportFixture::LongMemoRow];
    EXPECT_GT(memoRow.stretch, 10);
    EXPECT_FLOAT_EQ(details[2]->y, memoRow.y + float(test::ReportFixture::DetailHeight) + memoRow.stretch);
    EXPECT_FLOAT_EQ(details[0]->stretch, 0);
    // The memo's own box grows with it; the other items of the row keep their place.
    const auto items = l.bandItems(memoRow);
    EXPECT_FLOAT_EQ(items[3].rect.height(), 12 + memoRow.stretch);
    EXPECT_FLOAT_EQ(items[0].rect.top(), memoRow.y);
}

TEST(ReportLayout, SumsCoverTheirGroupTheirSubReportAndTheWholeReport) {
    test::ReportFixture f;
    Layout l(f.report);
    QStringList groupSums;
    for (const PlacedBand* b : bandsOf(l, BandRole::GroupFooter))
        groupSums << texts(l, *b).join("|");
    EXPECT_EQ(groupSums, QStringList({"Total|6,00|16,75", "Total|40,00|400,00", "Total|14,00|1,50"}));
    const auto summaries = bandsOf(l, BandRole::SectionSummary);
    ASSERT_EQ(summaries.size(), 3u);
    EXPECT_EQ(texts(l, *summaries[0]), QStringList({"Total Geral:", "418,25"}));
    EXPECT_EQ(texts(l, *summaries[1]), QStringList({"159,50"}));
    EXPECT_EQ(texts(l, *summaries[2]), QStringList({"0,00"}));
    const auto total = bandsOf(l, BandRole::Summary);
    ASSERT_EQ(total.size(), 1u);
    EXPECT_EQ(texts(l, *total[0]), QStringList({"Total do relatório:", "R$ 577,75"}));
}

TEST(ReportLayout, SubReportsFollowOneAnotherAndRepeatTheirHeadsOnANewPage) {
    test::ReportFixture f;
    Layout l(f.report);
    // Order of the flow: products, then payments (title, head, rows, sum), then the empty one.
    std::vector<std::pair<int, BandRole>> flow;
    for (const PlacedBand& b : l.bands())
        if (b.section >= 1) flow.push_back({b.section, b.role});
    using R = BandRole;
    const std::vector<std::pair<int, BandRole>> expected = {
        {1, R::SectionTitle},   {1, R::Head},         {1, R::Detail}, {1, R::Head},          {1, R::Detail},
        {1, R::SectionSummary}, {2, R::SectionTitle}, {2, R::Head},   {2, R::SectionSummary}};
    EXPECT_EQ(flow, expected);
    const auto heads = bandsOf(l, BandRole::Head, 1);
    EXPECT_FALSE(heads[0]->repeated);
    EXPECT_TRUE(heads[1]->repeated);
    EXPECT_EQ(heads[1]->page, 2);
    const auto pay = bandsOf(l, BandRole::Detail, 1);
    EXPECT_EQ(texts(l, *pay[0]), QStringList({"Dinheiro", "100,00"}));
    EXPECT_EQ(texts(l, *pay[1]), QStringList({"Cartão", "59,50"}));
}

TEST(ReportLayout, FieldsPrintInTheirDisplayFormats) {
    const QDateTime at(QDate(2017, 8, 1), QTime(7, 5, 9));
    struct Case {
        QVariant value;
        const char* format;
        const char* text;
    } cases[] = {
        {1234567.891, "#,##0.00", "1.234.567,89"},
        {-0.5, "R$ #,##0.00", "-R$ 0,50"},
        {1234.5, "R$ #,##0.00", "R$ 1.234,50"},
        {1234.5678, "##,###,##0.000", "1.234,568"},
        {42, "000000", "000042"},
        {at, "dd/mm/yyyy hh:mm", "01/08/2017 07:05"},
        {at, "dd/mm/yyyy - hh:mm", "01/08/2017 - 07:05"},
        {QDate(2017, 8, 31), "dd/mm/yyyy", "31/08/2017"},
        {QVariant(), "#,##0.00", ""},
        {"D'OURO", "", "D'OURO"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(formatValue(c.value, c.format), c.text) << c.format;
}

TEST(ReportLayout, AnEmptyDataSetPrintsEveryBandWithoutDetails) {
    test::ReportFixture f(40, true);
    Layout l(f.report);
    EXPECT_EQ(l.pageCount(), 1);
    std::vector<BandRole> roles;
    for (const PlacedBand& b : l.bands())
        roles.push_back(b.role);
    using R = BandRole;
    const std::vector<BandRole> expected = {
        R::Title,        R::PageHeader, R::SectionSummary, R::SectionTitle, R::Head,      R::SectionSummary,
        R::SectionTitle, R::Head,       R::SectionSummary, R::Summary,      R::PageFooter};
    EXPECT_EQ(roles, expected);
    EXPECT_EQ(texts(l, *bandsOf(l, BandRole::Summary)[0]), QStringList({"Total do relatório:", "R$ 0,00"}));
    EXPECT_EQ(texts(l, *bandsOf(l, BandRole::Title)[0]),
              QStringList({"Relatório de Teste", "31/08/2017 - 18:45"}));
}

TEST(ReportLayout, AFieldMissingFromTheDataIsReported) {
    for (int band = 0; band < 3; ++band) {
        test::ReportFixture f;
        Section& s = f.report.sections[0];
        Band& b = band == 0 ? s.detail : band == 1 ? s.groups[0].header : s.groups[0].footer;
        b.items.push_back(Item::field({0, 0, 10, 10}, "NAOEXISTE"));
        try {
            Layout l(f.report);
            FAIL() << "no error for band " << band;
        } catch (const ReportError& e) {
            EXPECT_EQ(e.text(), "Campo 'NAOEXISTE' não encontrado.");
        }
    }
    // Without rows nothing is read, so nothing is missing.
    test::ReportFixture empty(40, true);
    empty.report.sections[0].detail.items.push_back(Item::field({0, 0, 10, 10}, "NAOEXISTE"));
    EXPECT_NO_THROW(Layout{empty.report});
}

TEST(ReportLayout, PaperSizesAndOrientation) {
    Report r;
    EXPECT_EQ(r.pageSize(), QSizeF(612, 792));
    r.paper = Paper::A4;
    EXPECT_EQ(r.pageSize(), QSizeF(595, 842));
    r.landscape = true;
    EXPECT_EQ(r.pageSize(), QSizeF(842, 595));
}

// Wherever the rows above put it, a sub-report's title goes to the page of what follows it: its
// first row, or its summary when it has no rows; a group's header goes with its first row.
TEST(ReportLayout, AHeadingNeverEndsAPage) {
    TableData rows({"NOME"}), grupos({"G", "NOME"}), vazia({"NOME"});
    for (int r = 0; r < 60; ++r)
        grupos.addRow({r / 3, QStringLiteral("linha %1").arg(r)});
    Band titulo{30, {Item::label({0, 4, 300, 14}, "Título")}};
    Band linha{14, {Item::field({0, 0, 300, 12}, "NOME")}};
    for (int n = 1; n <= 60; ++n) {
        SCOPED_TRACE(n);
        while (rows.rowCount() < n)
            rows.addRow({QStringLiteral("linha %1").arg(rows.rowCount())});
        Report r;
        Section acima;
        acima.data = &rows;
        acima.detail = linha;
        Section semLinhas;
        semLinhas.data = &vazia;
        semLinhas.title = titulo;
        semLinhas.summary = Band{16, {Item::label({0, 2, 300, 12}, "Total")}};
        Section agrupada;
        agrupada.data = &grupos;
        agrupada.title = titulo;
        agrupada.detail = linha;
        Group g;
        g.column = "G";
        g.keepTogether = false;
        g.header = Band{20, {Item::field({0, 4, 300, 12}, "G")}};
        agrupada.groups.push_back(g);
        r.sections = {acima, semLinhas, agrupada};
        const Layout l(r);
        const auto& bands = l.bands();
        for (size_t i = 0; i + 1 < bands.size(); ++i) {
            const PlacedBand& b = bands[i];
            if (b.role != BandRole::SectionTitle && b.role != BandRole::GroupHeader) continue;
            EXPECT_EQ(bands[i + 1].page, b.page) << "band " << i << " of section " << b.section;
        }
    }
}

namespace {

// Words of a reason, about n characters.
QString palavras(int n) {
    static const QString frase =
        QStringLiteral("Retirada para pagamento do fornecedor de bebidas e troco do turno. ");
    QString s;
    while (s.size() < n)
        s += frase;
    return s.left(n).trimmed();
}

// A listing with a title, column heads and a page footer over the given rows of a value, a
// document number (a text wider than its column) and a reason (a memo).
struct Listing {
    TableData rows{{"VALOR", "DOC", "MOTIVO"}};
    Report report;
    Listing() {
        report.pageFooter = Band{16, {Item::printDate({0, 2, 300, 12}, "dd/mm/yyyy hh:mm", {7})}};
        report.printedAt = QDateTime(QDate(2026, 3, 1), QTime(9, 0));
        Section s;
        s.data = &rows;
        s.title = Band{24, {Item::label({0, 4, 300, 16}, "Resumo de Saída de Caixa", {12, true})}};
        s.head = Band{16,
                      {Item::label({0, 1, 80, 14}, "Valor", {9, true}),
                       Item::label({90, 1, 60, 14}, "Doc.", {9, true}),
                       Item::label({160, 1, 200, 14}, "Motivo", {9, true}), Item::hline(0, 15, 576)}};
        s.detail = Band{16,
                        {Item::field({0, 2, 80, 12}, "VALOR", "#,##0.00", {}, Qt::AlignRight),
                         Item::field({90, 2, 60, 12}, "DOC"), Item::memo({160, 2, 200, 12}, "MOTIVO"),
                         Item::vline(85, 0, 16), Item::hline(0, 16, 576)}};
        report.sections.push_back(s);
    }
    double footerTop() const { return 792 - 18 - 16; }
};

} // namespace

// A reason of 4,500 characters is taller than a page: its row starts where the rows above it end,
// goes on over the next pages under the column heads printed again, broken between two lines, and
// every line of it is printed once, above the footer.
TEST(ReportLayout, ARowTallerThanAPageGoesOnOverTheNextPagesBrokenBetweenLines) {
    Listing l;
    const QString longo = palavras(4500);
    for (int r = 0; r < 20; ++r)
        l.rows.addRow({r + 0.5, "CONTRATO 2026/77", r == 12 ? longo : palavras(30)});
    const Layout layout(l.report);
    ASSERT_GE(layout.pageCount(), 3);
    std::vector<const PlacedBand*> parts;
    for (const PlacedBand& b : layout.bands())
        if (b.role == BandRole::Detail && b.row == 12) parts.push_back(&b);
    ASSERT_GE(parts.size(), 3u);
    const PlacedBand* before = nullptr;
    for (const PlacedBand& b : layout.bands())
        if (b.role == BandRole::Detail && b.row == 11) before = &b;
    EXPECT_EQ(parts[0]->page, before->page);
    EXPECT_FLOAT_EQ(parts[0]->y, before->y + before->height());
    QStringList lines;
    for (size_t i = 0; i < parts.size(); ++i) {
        const PlacedBand& part = *parts[i];
        EXPECT_EQ(part.page, parts[0]->page + int(i));
        EXPECT_EQ(part.continued(), i > 0);
        if (i > 0) {
            // The page starts with the column heads, then the row goes on.
            const auto [first, last] = layout.pageBands(part.page);
            EXPECT_EQ(layout.bands()[size_t(first)].role, BandRole::Head);
            EXPECT_TRUE(layout.bands()[size_t(first)].repeated);
            EXPECT_EQ(&layout.bands()[size_t(first) + 1], &part);
        }
        for (const PlacedItem& p : layout.bandItems(part))
            if (p.item->kind == ItemKind::Memo) lines += p.text.split('\n');
    }
    EXPECT_EQ(lines, layout.textLines(l.report.sections[0].detail.items[2], longo));
    EXPECT_EQ(lines.join(' '), longo);
    // Nothing of any band but the footer comes below the footer's top.
    for (const PlacedBand& b : layout.bands()) {
        if (b.role == BandRole::PageFooter) continue;
        EXPECT_LE(b.y + b.height(), l.footerTop() + 0.01);
        for (const PlacedItem& p : layout.bandItems(b)) {
            const double bottom =
                p.byLines ? p.rect.top() + double(p.text.count('\n') + 1) * layout.lineStep(p.item->font)
                          : p.rect.bottom();
            EXPECT_LE(bottom, l.footerTop() + 0.01)
                << p.text.left(30).toStdString() << " page " << b.page + 1;
        }
    }
}

// A boxed row broken across pages is closed by a rule at the foot of each page it leaves, and
// opened again by one at the top of each page it goes on to, under the repeated heads; a row
// ruled only between its columns gets no such rule.
TEST(ReportLayout, ABoxedRowBrokenAcrossPagesIsClosedAtTheFootAndOpenedAgainUnderTheHeads) {
    for (const bool boxed : {true, false}) {
        SCOPED_TRACE(boxed);
        Listing l;
        if (boxed) {
            auto& items = l.report.sections[0].detail.items;
            items.push_back(Item::vline(0, 0, 16));
            items.push_back(Item::vline(576, 0, 16));
        }
        for (int r = 0; r < 20; ++r)
            l.rows.addRow({r + 0.5, "CONTRATO", r == 12 ? palavras(6000) : palavras(30)});
        const Layout layout(l.report);
        std::vector<const PlacedBand*> parts;
        for (const PlacedBand& b : layout.bands())
            if (b.role == BandRole::Detail && b.row == 12) parts.push_back(&b);
        ASSERT_GE(parts.size(), 3u);
        for (size_t i = 0; i < parts.size(); ++i) {
            const PlacedBand& part = *parts[i];
            const double top = part.y, foot = part.y + part.height();
            bool closed = false, opened = false;
            for (const PlacedItem& p : layout.bandItems(part)) {
                if (p.item->kind != ItemKind::Line) continue;
                if (p.rect.height() > 0) {
                    // The column rules stay within the part.
                    EXPECT_GE(p.rect.top(), top - 0.01);
                    EXPECT_LE(p.rect.bottom(), foot + 0.01);
                    continue;
                }
                const bool across = p.rect.left() <= 18.01 && p.rect.right() >= 18 + 576 - 0.01;
                closed |= across && std::abs(p.rect.top() - foot) < 0.01;
                opened |= across && std::abs(p.rect.top() - top) < 0.01;
            }
            EXPECT_EQ(closed, boxed || i + 1 == parts.size()) << "part " << i; // the last: the row's own rule
            EXPECT_EQ(opened, boxed && i > 0) << "part " << i;
            if (i > 0) {
                const auto [first, last] = layout.pageBands(part.page);
                EXPECT_EQ(layout.bands()[size_t(first)].role, BandRole::Head);
            }
        }
    }
}

// Rows ruled only between and beside their columns, broken between two rows by a page: the column
// rules are closed by a rule across them at the foot of the page and opened again by one at the top
// of the next, under the repeated heads; rows ruled under each get no more rules.
TEST(ReportLayout, ColumnRulesBrokenBetweenTwoRowsAreClosedAtTheFootAndOpenedAgainUnderTheHeads) {
    for (const bool ruled : {false, true}) {
        SCOPED_TRACE(ruled);
        Listing l;
        auto& items = l.report.sections[0].detail.items;
        items.pop_back(); // the rule under the row
        items.push_back(Item::vline(0, 0, 16));
        items.push_back(Item::vline(576, 0, 16));
        if (ruled) items.push_back(Item::hline(0, 16, 576));
        for (int r = 0; r < 100; ++r)
            l.rows.addRow({r + 0.5, "CONTRATO", palavras(30)});
        const Layout layout(l.report);
        ASSERT_GE(layout.pageCount(), 3);
        // Rules across the whole row at its top and at its foot.
        const auto across = [&](const PlacedBand& b, double y) {
            int n = 0;
            for (const PlacedItem& p : layout.bandItems(b))
                n += p.item->kind == ItemKind::Line && p.rect.height() == 0 && p.rect.left() <= 18.01 &&
                     p.rect.right() >= 18 + 576 - 0.01 && std::abs(p.rect.top() - y) < 0.01;
            return n;
        };
        for (int page = 0; page < layout.pageCount(); ++page) {
            SCOPED_TRACE(page);
            std::vector<const PlacedBand*> rows;
            const auto [begin, end] = layout.pageBands(page);
            for (int i = begin; i < end; ++i)
                if (layout.bands()[size_t(i)].role == BandRole::Detail)
                    rows.push_back(&layout.bands()[size_t(i)]);
            ASSERT_FALSE(rows.empty());
            for (size_t i = 0; i < rows.size(); ++i) {
                const PlacedBand& b = *rows[i];
                const bool top = i == 0 && page > 0,
                           foot = i + 1 == rows.size() && page + 1 < layout.pageCount();
                EXPECT_EQ(across(b, b.y), top && !ruled ? 1 : 0) << "row " << b.row;
                EXPECT_EQ(across(b, b.y + b.height()), foot || ruled ? 1 : 0) << "row " << b.row;
            }
            if (page > 0) {
                EXPECT_EQ(layout.bands()[size_t(begin)].role, BandRole::Head);
                EXPECT_EQ(&layout.bands()[size_t(begin) + 1], rows.front());
            }
        }
    }
}

// A text wider than its column wraps in it, the row grows and the rules of the row grow with it;
// a number keeps its line.
TEST(ReportLayout, ATextWiderThanItsColumnWrapsAndItsRowGrows) {
    Listing l;
    l.rows.addRow({1234.5, "CONTRATO 2026/77 DA COMPANHIA DE SANEAMENTO", "Curto"});
    const Layout layout(l.report);
    const PlacedBand* row = nullptr;
    for (const PlacedBand& b : layout.bands())
        if (b.role == BandRole::Detail) row = &b;
    ASSERT_NE(row, nullptr);
    const auto items = layout.bandItems(*row);
    EXPECT_EQ(items[0].text, "1.234,50");
    EXPECT_FALSE(items[0].byLines);
    ASSERT_TRUE(items[1].byLines);
    const QStringList lines = items[1].text.split('\n');
    EXPECT_GE(lines.size(), 3);
    EXPECT_EQ(lines.join("").remove(' '), "CONTRATO2026/77DACOMPANHIADESANEAMENTO");
    for (const QString& line : lines)
        EXPECT_LE(layout.textWidth({}, line), 60) << line.toStdString();
    EXPECT_GE(row->height(), 2 + lines.size() * layout.lineStep({}));
    EXPECT_FLOAT_EQ(items[3].rect.height(), row->height());       // the column rule
    EXPECT_FLOAT_EQ(items[4].rect.top(), row->y + row->height()); // the rule under the row
}

// A customer whose addresses go on to the next page has its name printed again there.
TEST(ReportLayout, AGroupThatGoesOnToTheNextPageRepeatsItsHeaderThere) {
    TableData rows({"NOME", "END"});
    for (int r = 0; r < 80; ++r)
        rows.addRow({r < 70 ? "ANA" : "BRUNO", QStringLiteral("RUA %1").arg(r)});
    Report report;
    Section s;
    s.data = &rows;
    s.detail = Band{14, {Item::field({10, 0, 300, 12}, "END")}};
    Group g;
    g.column = "NOME";
    g.repeatHeader = true;
    g.header = Band{16, {Item::field({0, 2, 300, 12}, "NOME", {}, {9, true})}};
    s.groups.push_back(g);
    report.sections.push_back(s);
    const Layout layout(report);
    ASSERT_EQ(layout.pageCount(), 2);
    QStringList headers;
    for (const PlacedBand& b : layout.bands())
        if (b.role == BandRole::GroupHeader)
            headers << QStringLiteral("%1:%2:%3").arg(texts(layout, b).join("")).arg(b.page).arg(b.repeated);
    EXPECT_EQ(headers, QStringList({"ANA:0:0", "ANA:1:1", "BRUNO:1:0"}));
}

namespace {

// A case of the page-foot table: a report whose first row is `shift` points taller than the case's
// base, so that the band the case is about lands at every height near the foot of a page.
struct PageFootCase {
    const char* name;
    double base;
    std::function<void(Report&, std::vector<std::unique_ptr<TableData>>&)> build;
};

const Font Bold{9, true};

const PageFootCase PageFootCases[] = {
    // A sale of more products than a page holds, whose reason takes a third of a page: the
    // product heads close its header.
    {"column heads with no row under them", 380,
     [](Report& r, auto& data) {
         auto& t = *data.emplace_back(std::make_unique<TableData>(QStringList{"VENDA", "MOTIVO", "PRODUTO"}));
         for (int i = 0; i < 62; ++i)
             t.addRow({i < 60 ? 1 : 2, i < 60 ? palavras(2600) : QStringLiteral("Desistiu"),
                       QStringLiteral("Produto %1").arg(i)});
         Section s;
         s.data = &t;
         s.title = Band{20, {Item::label({0, 2, 300, 16}, "Vendas canceladas", {12, true})}};
         Group g;
         g.column = "VENDA";
         g.repeatHeader = true;
         g.header =
             Band{46,
                  {Item::label({0, 2, 200, 12}, "Venda", Bold), Item::field({0, 16, 500, 12}, "MOTIVO"),
                   Item::label({0, 32, 200, 12}, "Produtos", Bold),
                   Item::label({300, 32, 100, 12}, "Quant", Bold, Qt::AlignRight)}};
         g.continuation = Band{32,
                               {Item::label({0, 2, 200, 12}, "Venda", Bold),
                                Item::label({0, 18, 200, 12}, "Produtos (continuação)", Bold)}};
         g.headerContinuation = Band{16, {Item::label({0, 2, 200, 12}, "Venda", Bold)}};
         g.footer = Band{6, {Item::hline(0, 3, 576)}};
         s.groups.push_back(g);
         s.detail = Band{14, {Item::field({0, 1, 300, 12}, "PRODUTO")}};
         r.sections.push_back(s);
     }},
    // An excluded product in a box whose reason takes a third of a page.
    {"a box whose last line fits and whose closing edge does not", 380,
     [](Report& r, auto& data) {
         auto& t = *data.emplace_back(std::make_unique<TableData>(QStringList{"NOME", "MOTIVO"}));
         t.addRow({"Refrigerante", palavras(3000)});
         t.addRow({"Água", "Vencido"});
         Section s;
         s.data = &t;
         s.title = Band{20, {Item::label({0, 2, 300, 16}, "Exclusão de Produtos", {12, true})}};
         s.detail =
             Band{36,
                  {Item::frame({0, 0, 576, 34}), Item::label({4, 3, 60, 12}, "Produto:", Bold),
                   Item::field({66, 3, 300, 12}, "NOME"), Item::label({4, 18, 60, 12}, "Motivo:", Bold),
                   Item::field({66, 18, 500, 12}, "MOTIVO")}};
         s.continuation = Band{18,
                               {Item::frame({0, 0, 576, 18}), Item::label({4, 3, 60, 12}, "Produto:", Bold),
                                Item::field({66, 3, 300, 12}, "NOME")}};
         r.sections.push_back(s);
     }},
    // A customer of more addresses than a page holds, its phones in the footer.
    {"a group footer alone under the group's repeated header", 380,
     [](Report& r, auto& data) {
         auto& t =
             *data.emplace_back(std::make_unique<TableData>(QStringList{"COD", "NOME", "END", "FONES"}));
         for (int i = 0; i < 72; ++i)
             t.addRow(
                 {i < 70 ? 1 : 2, i < 70 ? "ANA" : "BRUNO", QStringLiteral("RUA %1").arg(i), "3333-0000"});
         Section s;
         s.data = &t;
         Group g;
         g.column = "COD";
         g.repeatHeader = true;
         g.header = Band{36,
                         {Item::label({0, 2, 40, 12}, "Nome", Bold), Item::field({44, 2, 300, 12}, "NOME"),
                          Item::hline(0, 20, 576), Item::label({0, 22, 200, 12}, "Endereço", Bold)}};
         g.footer = Band{30,
                         {Item::hline(0, 0, 576), Item::label({0, 3, 60, 12}, "Telefone", Bold),
                          Item::memo({64, 3, 200, 12}, "FONES"), Item::hline(0, 26, 576)}};
         s.groups.push_back(g);
         s.detail = Band{14, {Item::field({0, 1, 300, 12}, "END")}};
         r.sections.push_back(s);
     }},
    // A sub-report without rows (nothing after its heads), then one with rows.
    {"a section title whose first block is of height 0", 660,
     [](Report& r, auto& data) {
         auto& none = *data.emplace_back(std::make_unique<TableData>(QStringList{"PRODUTO"}));
         auto& some = *data.emplace_back(std::make_unique<TableData>(QStringList{"PRODUTO"}));
         some.addRow({"Café"});
         for (TableData* t : {&none, &some}) {
             Section s;
             s.data = t;
             s.title = Band{26, {Item::label({0, 6, 300, 18}, "Movimentação resumida", {12, true})}};
             s.head = Band{16, {Item::label({4, 1, 300, 14}, "Produtos", Bold), Item::hline(0, 15, 576)}};
             s.detail = Band{14, {Item::field({12, 1, 292, 12}, "PRODUTO")}};
             r.sections.push_back(s);
         }
     }},
};

} // namespace

// Wherever the page foot falls, a heading goes with a row under it, a short header is repeated
// only over a line of content (never over a group's footer alone) and a box's closing edge stays
// with its last line; every row prints once.
TEST(ReportLayout, NoPageEndsWithAHeadingNorBeginsWithARepeatedHeaderOverNothing) {
    for (const PageFootCase& c : PageFootCases) {
        SCOPED_TRACE(c.name);
        for (int shift = 0; shift < 60; ++shift) {
            SCOPED_TRACE(shift);
            std::vector<std::unique_ptr<TableData>> data;
            Report r;
            r.title = Band{20, {Item::label({0, 2, 300, 16}, "Relatório", {12, true})}};
            r.pageFooter = Band{16, {Item::label({0, 2, 300, 12}, "Rodapé", {7})}};
            auto& acima = *data.emplace_back(std::make_unique<TableData>(QStringList{"RESUMO"}));
            acima.addRow({"Resumo"});
            Section resumo;
            resumo.data = &acima;
            resumo.detail = Band{c.base + shift - 20, {Item::field({0, 2, 300, 12}, "RESUMO")}};
            r.sections.push_back(resumo);
            c.build(r, data);
            const Layout l(r);
            EXPECT_EQ(test::pageFootFaults(l), QStringList()) << c.name << ", shift " << shift;
        }
    }
}

// A group kept together that a page holds, but not the room under its heading, starts under the
// heading and goes on to the next page under its repeated header; one that the room holds stays
// whole there. Its heading: the report's title, or a sub-report's title and column heads that the
// rows of another sub-report push down the page.
TEST(ReportLayout, AGroupThatAPageHoldsButNotTheRoomUnderItsHeadingStartsUnderIt) {
    for (const bool underTitle : {true, false})
        for (int n = 40; n <= 54; ++n) {
            SCOPED_TRACE(
                QStringLiteral("%1, %2 rows").arg(underTitle ? "title" : "sub-report").arg(n).toStdString());
            TableData acima({"NOME"}), grupos({"G", "NOME"});
            for (int i = 0; i < 20; ++i)
                acima.addRow({QStringLiteral("linha %1").arg(i)});
            for (int i = 0; i < n + 2; ++i)
                grupos.addRow({i < n ? 1 : 2, QStringLiteral("item %1").arg(i)});
            Report r;
            r.title =
                Band{underTitle ? 100.0 : 20.0, {Item::label({0, 2, 300, 16}, "Relatório", {12, true})}};
            r.pageFooter = Band{16, {Item::label({0, 2, 300, 12}, "Rodapé", {7})}};
            if (!underTitle) {
                Section s;
                s.data = &acima;
                s.detail = Band{14, {Item::field({0, 1, 300, 12}, "NOME")}};
                r.sections.push_back(s);
            }
            Section s;
            s.data = &grupos;
            if (!underTitle) {
                s.title = Band{26, {Item::label({0, 6, 300, 18}, "Movimentação resumida", {12, true})}};
                s.head = Band{16, {Item::label({4, 1, 300, 14}, "Produtos", Bold), Item::hline(0, 15, 576)}};
            }
            Group g;
            g.column = "G";
            g.repeatHeader = true;
            g.header = Band{16, {Item::field({4, 2, 300, 12}, "G", {}, Bold)}};
            g.footer = Band{6, {Item::hline(0, 3, 576)}};
            s.groups.push_back(g);
            s.detail = Band{14, {Item::field({12, 1, 292, 12}, "NOME")}};
            r.sections.push_back(s);
            const Layout l(r);
            EXPECT_EQ(test::pageFootFaults(l), QStringList());
            const BandRole heading = underTitle ? BandRole::Title : BandRole::SectionTitle;
            const auto headings = bandsOf(l, heading);
            ASSERT_EQ(headings.size(), 1u);
            const auto headers = bandsOf(l, BandRole::GroupHeader, int(r.sections.size()) - 1);
            ASSERT_FALSE(headers.empty());
            EXPECT_EQ(headers.front()->page, headings.front()->page);
        }
}
