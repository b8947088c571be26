// The minimum stock and stock entries reports against a real server: who is listed in each
// statement form, day boundaries, pending entries, and their counter texts.
#include "kolva/platform/report/layout.h"
#include "kolva/platform/report/paint.h"
#include "kolva/platform/report/xls_output.h"
#include "kolva/reports/rel_estoque.h"
#include "tests/support/testdb.h"
#include "tests/support/venda_fixture.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace kolva;
using namespace kolva::reports;
using namespace kolva::test;

namespace {

// Adds a product with code n + 100 and a barcode of 789 followed by n zero-padded to ten digits.
// The static counter is never reset, so codes stay unique across every test in the run. The update
// then sets the minimum (a null QVariant stores none), the category and the DEL flag.
int produto(const char* nome, double quant, QVariant minimo, int categ = 1, const char* del = "N") {
    static int n = 0;
    const int cod = addProduto(testDb(), {++n + 100, QStringLiteral("789%1").arg(n, 10, 10, QLatin1Char('0')),
                                          QString::fromUtf8(nome), 1, quant});
    db::Query(testDb(), "update produtos set ESTOQUEMINIMO=:M, CODCATEG=:C, DEL=:D where COD=:P")
        .bind("M", minimo)
        .bind("C", categ)
        .bind("D", QString::fromLatin1(del))
        .bind("P", cod)
        .exec();
    return cod;
}

int fornecedor(const char* nome) {
    db::Query q(testDb(), "insert into fornecedores (NOME) values (:N)");
    q.bind("N", QString::fromUtf8(nome)).exec();
    // The new supplier's code is read back from lastInsertId so products can be linked to it.
    return int(q.lastInsertId());
}

// Links a product to a supplier in produtosforncedores; a product may have several such links.
void liga(int prod, int forn) {
    db::Query(testDb(), "insert into produtosforncedores (CODPROD, CODFORN) values (:P, :F)")
        .bind("P", prod)
        .bind("F", forn)
        .exec();
}

// Flattens each row to NOME/NOMEFORN. A product with no supplier ends in a bare slash, as in
// NEGATIVO/.
QStringList linhas(const report::DataSource& t) {
    QStringList out;
    for (int r = 0; r < t.rowCount(); ++r)
        out << t.value(r, t.column("NOME")).toString() + "/" + t.value(r, t.column("NOMEFORN")).toString();
    return out;
}

} // namespace

TEST(EstoqueMinimo, ListedInEachStatementForm) {
    TestDatabase::instance().reset();
    // ARROZ is below its minimum (2 < 5) and FEIJAO equals it (5 = 5), so both are listed. SAL at
    // 6 is above its minimum and never appears.
    const int abaixo = produto("ARROZ", 2, 5);
    const int igual = produto("FEIJAO", 5, 5, 2);
    const int acima = produto("SAL", 6, 5);
    // Without a minimum, stock of 0 and -1 is listed, while stock of 1 is not.
    produto("ZERO SEM MINIMO", 0, QVariant());
    produto("NEGATIVO", -1, QVariant());
    produto("UM SEM MINIMO", 1, QVariant());
    // Marked deleted with DEL S. Though it is below its minimum and linked to JOANA D'ARC, it
    // appears in no list.
    const int apagado = produto("APAGADO", 0, 5, 1, "S");
    const int joana = fornecedor("JOANA D'ARC");
    const int outro = fornecedor("OUTRO");
    liga(abaixo, joana);
    // ARROZ has two suppliers, so it yields one row per supplier when no supplier is chosen.
    liga(abaixo, outro);
    liga(igual, joana);
    liga(acima, joana);
    liga(apagado, joana);

    // no supplier: every product at or below, by minimum then name, once per supplier
    EXPECT_EQ(linhas(*lerEstoqueMinimo(testDb(), false, {}, {})),
              (QStringList{"NEGATIVO/", "ZERO SEM MINIMO/", "ARROZ/JOANA D'ARC", "ARROZ/OUTRO",
                           "FEIJAO/JOANA D'ARC"}));
    // one category
    EXPECT_EQ(linhas(*lerEstoqueMinimo(testDb(), false, {}, 2)), (QStringList{"FEIJAO/JOANA D'ARC"}));
    // one supplier (with an apostrophe), and with a category
    EXPECT_EQ(linhas(*lerEstoqueMinimo(testDb(), false, joana, {})),
              (QStringList{"ARROZ/JOANA D'ARC", "FEIJAO/JOANA D'ARC"}));
    // Category 1 drops FEIJAO, which is in category 2.
    EXPECT_EQ(linhas(*lerEstoqueMinimo(testDb(), false, joana, 1)), (QStringList{"ARROZ/JOANA D'ARC"}));
    // all with a supplier: the category is not applied
    EXPECT_EQ(linhas(*lerEstoqueMinimo(testDb(), true, outro, 2)),
              (QStringList{"ARROZ/JOANA D'ARC", "ARROZ/OUTRO", "FEIJAO/JOANA D'ARC"}));

    // The thermal body prints stock and minimum under a heading set between 42-dash rules, without
    // header dates. Its closing rule starts with a space.
    const auto t = lerEstoqueMinimo(testDb(), false, joana, {});
    const QString text = estoqueMinimoThermalBody(ThermalReportFrame{}, *t);
    EXPECT_EQ(text.toStdString(), std::string("------------------------------------------\r\n"
                                              "PRODUTO                   ESTOQ. E. MIN.\r\n"
                                              "------------------------------------------\r\n"
                                              " ARROZ                          2     5\r\n"
                                              " FEIJAO                         5     5\r\n"
                                              " -------------------------------------------\r\n"));
    QTemporaryDir dir;
    const auto page = estoqueMinimoPageReport(t.get(), {});
    // A fixed printed time keeps the output independent of the clock. Only the existence of
    // non-empty PDF and XLS files is checked, and dir deletes them when it goes out of scope.
    page->report.printedAt = QDateTime(QDate(2017, 8, 31), QTime(18, 5));
    report::writePdf(report::Layout(page->report), dir.filePath("e.pdf"));
    report::writeXls(report::Layout(page->report), dir.filePath("e.xls"));
    EXPECT_GT(QFile(dir.filePath("e.pdf")).size(), 0);
    EXPECT_GT(QFile(dir.filePath("e.xls")).size(), 0);
}

TEST(EntradaProdutos, WholeDaysPendingLinesIncluded) {
    TestDatabase::instance().reset();
    const int p = addProduto(testDb(), {12, "7890000000017", "AGUA MINERAL SEM GAS 500ML", 1});
    auto entrada = [&](const char* quando, double quant, const char* confirmado) {
        db::Query(testDb(), "insert into entradaprod (CODPROD, DATA, USUARIO, QUANT, CONFIRMADO) "
                            "values (:P, :D, 'JOANA', :Q, :C)")
            .bind("P", p)
            .bind("D", QString::fromLatin1(quando))
            .bind("Q", quant)
            .bind("C", QString::fromLatin1(confirmado))
            .exec();
    };
    // Entries at 00:00:00 on the first day and 23:59:59 on the last are kept, the second still
    // pending (CONFIRMADO N). Entries at 31/07 23:59:59 and 03/08 00:00:00 fall outside, leaving
    // two rows.
    entrada("2017-08-01 00:00:00", 12, "S");
    entrada("2017-08-02 23:59:59", 1.5, "N"); // pending
    entrada("2017-08-03 00:00:00", 7, "S");   // the next day
    entrada("2017-07-31 23:59:59", 7, "S");
    const auto t = lerEntradaProdutos(testDb(), QDate(2017, 8, 1), QDate(2017, 8, 2));
    ASSERT_EQ(t->rowCount(), 2);

    // A one-day range keeps only the pending 1.5 entry.
    const auto one = lerEntradaProdutos(testDb(), QDate(2017, 8, 2), QDate(2017, 8, 2));
    ASSERT_EQ(one->rowCount(), 1);
    ThermalReportFrame f;
    // With f.r set to 2, the expected rules are 40 dashes rather than the 42 of a default frame.
    f.r = 2;
    const QString rule(40, '-');
    // The product name is cut to AGUA MINERAL SEM GAS, the quantity uses a decimal comma and the
    // time drops its seconds.
    const QString expected = "Data Inicial: 02/08/2017          \r\n"
                             "Data Final:   02/08/2017          \r\n" +
                             rule +
                             "\r\n"
                             " COD.  COD. BARRA    PRODUTO\r\n"
                             " DATAHORA          QUANT   USUARIO\r\n" +
                             rule +
                             "\r\n"
                             " 12    7890000000017 AGUA MINERAL SEM GAS\r\n"
                             " 02/08/2017 23:59   1,5   JOANA          \r\n" +
                             rule + "\r\n";
    EXPECT_EQ(entradaProdutosThermalBody(f, QDate(2017, 8, 2), QDate(2017, 8, 2), *one).toStdString(),
              expected.toStdString());
}
