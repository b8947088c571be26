// The best sellers ranking against a real server: largest first, one unit, by the description kept
// with each item, whole days.
#include "kolva/reports/TfrmRelProdutosMaisVendidos.h"
#include "kolva/sale/caixa_totais.h"
#include "tests/support/testdb.h"
#include "tests/support/venda_fixture.h"
#include <gtest/gtest.h>

using namespace kolva;
using namespace kolva::test;

TEST(MaisVendidos, RankedByQuantityForOneUnit) {
    TestDatabase::instance().reset();
    const int a = addProduto(testDb(), {1, "7890000000017", "AGUA", 1});
    const int b = addProduto(testDb(), {2, "7890000000024", "PAO", 1});
    NovoProduto kg{3, "7890000000031", "QUEIJO", 1};
    kg.unidade = "KG";
    // QUEIJO is the only product whose unit is KG.
    const int c = addProduto(testDb(), kg);
    // Each sale is an open movement whose DATAHORA decides which day it belongs to. Its code comes
    // from lastInsertId.
    auto venda = [](const char* quando) {
        db::Query q(testDb(), "insert into movimento (DATAHORA, ABERTO, VALOR) values (:D, 'S', 0)");
        q.bind("D", QString::fromLatin1(quando)).exec();
        return int(q.lastInsertId());
    };
    // The description is stored with each item, so the ranking groups by it rather than by
    // product.
    auto item = [](int mov, int prod, const char* desc, double quant) {
        db::Query(testDb(),
                  "insert into detmovimento (CODMOV, CODPROD, DESCRICAO, QUANT) values (:M, :P, :D, :Q)")
            .bind("M", mov)
            .bind("P", prod)
            .bind("D", QString::fromLatin1(desc))
            .bind("Q", quant)
            .exec();
    };
    const int m = venda("2017-08-01 00:00:00");
    item(m, a, "AGUA", 3);
    item(m, b, "PAO", 5);
    item(m, c, "QUEIJO", 0.75);
    // Product b sold under another description forms its own row, PAO FRANCES.
    item(venda("2017-08-01 23:59:59"), b, "PAO FRANCES", 1); // renamed: its own row
    item(venda("2017-08-02 00:00:00"), a, "AGUA", 10);       // the next day

    // For UN on 2017-08-01 the ranking is PAO 5, AGUA 3, PAO FRANCES 1. AGUA's 10 on the next day
    // is left out, and QUEIJO, sold in KG, is not counted.
    const auto un = reports::lerMaisVendidos(testDb(), QDate(2017, 8, 1), QDate(2017, 8, 1), "UN");
    ASSERT_EQ(un->rowCount(), 3);
    EXPECT_EQ(un->value(0, 0).toString(), "PAO");
    EXPECT_EQ(sale::moneyOf(un->value(0, 1)), text::Currency(5));
    EXPECT_EQ(un->value(1, 0).toString(), "AGUA");
    EXPECT_EQ(un->value(2, 0).toString(), "PAO FRANCES");
    // The KG ranking holds only QUEIJO's 0.75.
    const auto quilos = reports::lerMaisVendidos(testDb(), QDate(2017, 8, 1), QDate(2017, 8, 1), "KG");
    ASSERT_EQ(quilos->rowCount(), 1);
    EXPECT_EQ(quilos->value(0, 0).toString(), "QUEIJO");
}
