// The products consumed report against a real server: the margin table, the period to the minute,
// open sales left out, the total profit, the counter text and the page report files.
#include "kolva/platform/report/layout.h"
#include "kolva/platform/report/paint.h"
#include "kolva/platform/report/xls_output.h"
#include "kolva/reports/rel_produtos_consumidos.h"
#include "kolva/reports/report_rows.h"
#include "tests/support/testdb.h"
#include "tests/support/venda_fixture.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace kolva;
using namespace kolva::reports;
using namespace kolva::test;
using text::Currency;

namespace {

// Inserts a sale with value 0 for customer 1 and returns its new id so items can point at it;
// aberto "N" is a finished sale and "S" an open one.
int venda(const char* quando, const char* aberto = "N") {
    db::Query q(testDb(), "insert into movimento (DATAHORA, ABERTO, VALOR, CODCLI) values (:D, :A, 0, 1)");
    q.bind("D", QString::fromLatin1(quando)).bind("A", QString::fromLatin1(aberto)).exec();
    return int(q.lastInsertId());
}

// Inserts one item of a sale; total and custo are the line's sale and purchase totals, not unit
// prices, as the AGUA lines of 1 at 10/6 and 2 at 20/12 show.
void item(int mov, int prod, double quant, double total, double custo) {
    db::Query(testDb(), "insert into detmovimento (CODMOV, CODPROD, QUANT, PRECOPROD, PRECOCOMPRA) "
                        "values (:M, :P, :Q, :T, :C)")
        .bind("M", mov)
        .bind("P", prod)
        .bind("Q", quant)
        .bind("T", total)
        .bind("C", custo)
        .exec();
}

} // namespace

// The margin is (price − cost) over the quantity rounded half to even. For example, 2.4 rounds to
// 2, so (24 − 12) / 2 = 6, and 0.3 rounds to 0, which gives a margin of 0 instead of a division.
TEST(ProdutosConsumidos, MarginPerUnitOverTheRoundedQuantity) {
    struct Case {
        double quant, preco, custo, margem;
    } cases[] = {
        {3, 30, 18, 4},      // 10,00 each, cost 6,00
        {2.4, 24, 12, 6},    // weighed: divides by 2
        {2.5, 25, 10, 7.5},  // half to even: 2
        {3.5, 35, 14, 5.25}, // half to even: 4
        {0.3, 3, 1, 0},      // rounds to 0: no divisor, margin 0
        {10, 10, 0, 1},
    };
    // Streaming the quantity lets a failing case name itself.
    for (const Case& c : cases)
        EXPECT_EQ(margemPorUnidade(Currency(c.preco), Currency(c.custo), Currency(c.quant)),
                  Currency(c.margem))
            << c.quant;
}

// The bounds take in 08:00:00 and 18:00:00 but leave out 18:00:01, 07:59:59 and the open sale, so
// only the two finished sales count.
TEST(ProdutosConsumidos, FinishedSalesOfThePeriodToTheMinute) {
    // Resetting starts from an empty database, so these rows are the only ones read.
    TestDatabase::instance().reset();
    const int agua = addProduto(testDb(), {1, "7890000000017", "AGUA", 10});
    const int queijo = addProduto(testDb(), {2, "7890000000024", "QUEIJO", 10});
    const int in = venda("2017-08-03 08:00:00");
    item(in, agua, 1, 10, 6);
    item(in, queijo, 2.4, 24, 12);
    const int last = venda("2017-08-03 18:00:00");
    item(last, agua, 2, 20, 12);
    item(venda("2017-08-03 18:00:01"), agua, 5, 50, 30);      // after the last minute's start
    item(venda("2017-08-03 07:59:59"), agua, 5, 50, 30);      // before
    item(venda("2017-08-03 12:00:00", "S"), agua, 5, 50, 30); // still open

    const auto d = ProdutosConsumidos::ler(testDb(), periodParam(QDate(2017, 8, 3), "08:00"),
                                           periodParam(QDate(2017, 8, 3), "18:00"));
    // AGUA's two lines add up to quantity 3, cost 18, sale 30 and profit 12, for a margin of 12 /
    // 3 = 4. QUEIJO has a margin of (24 − 12) / 2 = 6 and a profit of 12, so the total is 24.
    ASSERT_EQ(d.linhas.size(), 2u);
    EXPECT_EQ(d.linhas[0].nome, "AGUA");
    EXPECT_EQ(d.linhas[0].quant, Currency(3));
    EXPECT_EQ(d.linhas[0].precoCompra, Currency(18));
    EXPECT_EQ(d.linhas[0].preco, Currency(30));
    EXPECT_EQ(d.linhas[0].margem, Currency(4));
    EXPECT_EQ(d.linhas[0].lucro, Currency(12));
    EXPECT_EQ(d.linhas[1].margem, Currency(6));
    EXPECT_EQ(d.totalLucro, Currency(24));
    // the total is the sum of the profit column
    Currency soma;
    for (const auto& p : d.linhas)
        soma += p.lucro;
    EXPECT_EQ(d.totalLucro, soma);

    // A single row keeps the expected thermal text short; its total is set to that row's profit.
    ProdutosConsumidos one;
    one.linhas = {d.linhas[0]};
    one.totalLucro = d.linhas[0].lucro;
    const QString rule = " -------------------------------------------";
    // Lines end in CRLF and are padded to fixed widths, so every blank counts.
    const QString expected = " Data - Hora Inicial  : 03-08-2017 - 08:00      \r\n"
                             " Data - Hora Final    : 03-08-2017 - 18:00      \r\n" +
                             rule +
                             "\r\n"
                             " AGUA                        Quant.: 3 \r\n"
                             " PC:18,00                    PV: 30,00 \r\n"
                             " MA:4,00                     LU: 12,00 \r\n" +
                             rule + "\r\n Total Lucro: R$ 12,00                \r\n" + rule + "\r\n";
    // The period and the total are passed as ready-made text, not read from the data.
    EXPECT_EQ(produtosConsumidosThermalBody(ThermalReportFrame{}, "03-08-2017 - 08:00", "03-08-2017 - 18:00",
                                            one, "R$ 12,00")
                  .toStdString(),
              expected.toStdString());

    // The temporary directory and its files are removed when it goes out of scope.
    QTemporaryDir dir;
    const auto page =
        produtosConsumidosPageReport("03-08-2017 - 08:00", "03-08-2017 - 18:00", "R$ 24,00", d, {});
    // A fixed printing time keeps the output from depending on the clock.
    page->report.printedAt = QDateTime(QDate(2017, 8, 31), QTime(18, 5));
    const report::Layout layout(page->report);
    report::writePdf(layout, dir.filePath("p.pdf"));
    report::writeXls(layout, dir.filePath("p.xls"));
    // Only that the files are not empty is checked, not their contents.
    EXPECT_GT(QFile(dir.filePath("p.pdf")).size(), 0);
    EXPECT_GT(QFile(dir.filePath("p.xls")).size(), 0);
}
