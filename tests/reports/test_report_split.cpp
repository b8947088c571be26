// Readings cut into pieces that run at once: the cuts themselves, the sums put back together per
// group as the server's collation groups and orders them, and the month reports read in pieces
// giving the rows of one statement over the whole period.
#include "kolva/platform/db/parallel.h"
#include "kolva/reports/TfrmRelProdutosMaisVendidos.h"
#include "kolva/reports/rel_movimento.h"
#include "kolva/reports/rel_produtos_consumidos.h"
#include "kolva/reports/report_rows.h"
#include "kolva/reports/report_split.h"
#include "kolva/sale/caixa_totais.h"
#include "tests/support/testdb.h"
#include "tests/support/venda_fixture.h"

#include <QDateTime>
#include <gtest/gtest.h>

using namespace kolva;
using namespace kolva::reports;
using namespace kolva::test;

namespace {

// A name without accents, letter case or anything but letters and digits (a group's name is that
// of any of its rows).
QString folded(const QVariant& v) {
    QString out;
    for (const QChar ch : v.toString().normalized(QString::NormalizationForm_D).toLower())
        if (ch.isLetterOrNumber()) out += ch;
    return out;
}

QDateTime moment(const QString& s) {
    return QDateTime::fromString(s, QStringLiteral("yyyy/MM/dd HH:mm:ss"));
}

TEST(SplitPeriod, PiecesFollowEachOtherAndMakeUpThePeriod) {
    struct Case {
        const char *ini, *fim;
        int pieces, expected;
    } cases[] = {
        {"2026/01/01 00:00:00", "2026/01/31 23:59:59", 8, 8},
        {"2026/02/28 18:00:00", "2026/03/01 06:00:00", 3, 3}, // across the month's end
        {"2024/02/28 23:59:58", "2024/02/29 00:00:01", 8, 4}, // four seconds: four pieces
        {"2026/01/01 08:00:00", "2026/01/01 08:00:00", 8, 1}, // one second
        {"2026/01/01 08:00:00", "2026/01/01 18:00:00", 1, 1},
    };
    for (const Case& c : cases) {
        const QString ini = QString::fromLatin1(c.ini), fim = QString::fromLatin1(c.fim);
        const auto p = splitPeriod(ini, fim, c.pieces);
        ASSERT_EQ(int(p.size()), c.expected) << c.ini;
        EXPECT_EQ(p.front().first, ini);
        EXPECT_EQ(p.back().second, fim);
        for (std::size_t i = 0; i < p.size(); ++i) {
            EXPECT_LE(moment(p[i].first), moment(p[i].second)) << c.ini << " piece " << i;
            if (i > 0) {
                EXPECT_EQ(moment(p[i - 1].second).secsTo(moment(p[i].first)), 1) << c.ini << " piece " << i;
            }
        }
    }
    // What does not read as a period stays whole, as it was given.
    const char* const whole[][2] = {{"2026/01/31 00:00:00", "2026/01/01 00:00:00"},
                                    {"2026/02/30 00:00:00", "2026/03/01 00:00:00"},
                                    {"01/01/2026 00:00", "31/01/2026 23:59"},
                                    {"", ""}};
    for (const auto& w : whole) {
        const auto p = splitPeriod(QString::fromLatin1(w[0]), QString::fromLatin1(w[1]), 8);
        ASSERT_EQ(p.size(), 1u) << w[0];
        EXPECT_EQ(p[0].first, QString::fromLatin1(w[0]));
        EXPECT_EQ(p[0].second, QString::fromLatin1(w[1]));
    }
}

TEST(SplitList, ConsecutiveRunsOfNearlyEqualLength) {
    const QList<int> ten{1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
    const auto four = splitList(ten, 4);
    ASSERT_EQ(four.size(), 4u);
    QList<int> joined;
    for (const auto& run : four) {
        EXPECT_GE(run.size(), 2);
        EXPECT_LE(run.size(), 3);
        joined += run;
    }
    EXPECT_EQ(joined, ten);
    EXPECT_EQ(splitList({7, 8, 9}, 8).size(), 3u);
    ASSERT_EQ(splitList({}, 8).size(), 1u);
    EXPECT_TRUE(splitList({}, 8)[0].isEmpty());
}

// Pieces of a table summed per name on the server, put back together, against one statement over
// the whole table: accents, letter case and trailing blanks make one name, NULL comes first.
TEST(GroupSums, PiecesAddUpToOneStatementOverTheWhole) {
    db::Connection& c = testDb();
    c.execute("CREATE TEMPORARY TABLE pecas (PECA INT, NOME VARCHAR(50), Q DECIMAL(15,4)) "
              "DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_general_ci");
    c.execute("INSERT INTO pecas VALUES (1, 'Café', 1.5), (1, 'ARROZ', 2), (1, NULL, 1), (1, 'a\tb', 1), "
              "(2, 'CAFE ', 2.25), (2, 'arroz', NULL), (2, 'ab', 4), (2, 'zebra', NULL), "
              "(3, 'cafe', 0.25), (3, NULL, 3), (3, 'Árroz', 1), (3, 'a b', 1)");
    GroupSums merged({"NOME", "Q"}, "PESO", {"Q"});
    for (int peca = 1; peca <= 3; ++peca) {
        db::Query q(c, "SELECT NOME, SUM(Q) AS Q, WEIGHT_STRING(NOME AS CHAR(50)) AS PESO FROM pecas "
                       "WHERE PECA = :P GROUP BY NOME");
        q.bind("P", peca).exec();
        merged.add(*tableOf(q));
    }
    db::Query whole(c, "SELECT NOME, SUM(Q) AS Q FROM pecas GROUP BY NOME ORDER BY NOME");
    whole.exec();
    c.execute("DROP TEMPORARY TABLE pecas");

    const auto t = merged.byKey();
    ASSERT_EQ(t->rowCount(), whole.recordCount()); // NULL, a\tb, a b, ab, arroz, café, zebra
    for (int r = 0; r < t->rowCount(); ++r) {
        EXPECT_EQ(t->value(r, 0).isNull(), whole.at(r, 0).isNull()) << r;
        EXPECT_EQ(folded(t->value(r, 0)), folded(whole.at(r, 0))) << r;
        EXPECT_EQ(t->value(r, 1).isNull(), whole.at(r, 1).isNull()) << r;
        EXPECT_EQ(sale::moneyOf(t->value(r, 1)), sale::moneyOf(whole.at(r, 1))) << r;
    }
    EXPECT_EQ(sale::moneyOf(t->value(5, 1)), text::Currency(4)) << "Café + CAFE  + cafe";

    // Greatest sum first, equal sums in the server's order of the names, a sum that is NULL last.
    const auto d = merged.bySumDescending("Q");
    QStringList order;
    for (int r = 0; r < d->rowCount(); ++r)
        order << (d->value(r, 0).isNull() ? QStringLiteral("NULL") : d->value(r, 0).toString());
    EXPECT_EQ(order, (QStringList{"NULL", "ab", "Café", "ARROZ", "a\tb", "a b", "zebra"}))
        << "groups take the name of the first piece that has them";
}

int venda(const char* quando, const char* aberto = "N") {
    db::Query q(testDb(), "insert into movimento (DATAHORA, ABERTO, VALOR, VALORPAGO, DESCONTO, TROCO, "
                          "CODCLI, USUARIO) values (:D, :A, :V, :V, 0, 0, 1, 1)");
    q.bind("D", QString::fromLatin1(quando))
        .bind("A", QString::fromLatin1(aberto))
        .bind("V", 10 + int(QByteArray(quando).right(2).toInt()))
        .exec();
    return int(q.lastInsertId());
}

void item(int mov, int prod, const char* descricao, double quant) {
    db::Query(testDb(), "insert into detmovimento (CODMOV, CODPROD, DESCRICAO, QUANT, PRECOPROD, "
                        "PRECOCOMPRA) values (:M, :P, :D, :Q, :T, :C)")
        .bind("M", mov)
        .bind("P", prod)
        .bind("D", QString::fromUtf8(descricao))
        .bind("Q", quant)
        .bind("T", quant * 3)
        .bind("C", quant)
        .exec();
}

// Sales on both sides of where a day is cut into pieces, the day's first and last seconds, and
// names that the collation makes one: each report read in pieces gives the rows of one statement.
TEST(ReportsInPieces, GiveTheRowsOfOneStatementOverTheWholePeriod) {
    TestDatabase::instance().reset();
    db::Connection& c = testDb();
    c.execute("INSERT INTO clientes (COD, NOME) VALUES (1, 'CONSUMIDOR FINAL')");
    c.execute("UPDATE senhas SET NOME = 'JOANA D''ARC' WHERE COD = 1");
    const int cafe = addProduto(c, {1, "7890000000017", "Café", 1});
    const int cafe2 = addProduto(c, {2, "7890000000024", "CAFE ", 1});
    const int acucar = addProduto(c, {3, "7890000000031", "Açúcar", 1});
    NovoProduto kg{4, "7890000000048", "PÃO", 1};
    kg.unidade = QStringLiteral("KG");
    const int pao = addProduto(c, kg);

    const QString ini = QStringLiteral("2017/08/03 00:00:00"), fim = QStringLiteral("2017/08/03 23:59:59");
    const auto pieces = splitPeriod(ini, fim, db::readersAtOnce());
    QList<QByteArray> moments = {"2017-08-03 00:00:00", "2017-08-03 23:59:59", "2017-08-03 12:00:00",
                                 "2017-08-03 12:00:00"};
    for (const auto& [from, to] : pieces) {
        moments << from.toLatin1().replace('/', '-') << to.toLatin1().replace('/', '-');
    }
    int n = 0;
    for (const QByteArray& m : moments) {
        const int v = venda(m.constData());
        item(v, cafe, "Café", 1 + n % 3);
        item(v, cafe2, "CAFE ", 0.5);
        item(v, n % 2 ? acucar : pao, n % 2 ? "Açúcar" : "PÃO", 0.25 * (n + 1));
        ++n;
    }
    for (const char* fora : {"2017-08-02 23:59:59", "2017-08-04 00:00:00"})
        item(venda(fora), cafe, "Café", 7);
    item(venda("2017-08-03 10:00:00", "S"), acucar, "Açúcar", 9);

    // The movement list: the same sales, in date order, none of the same second lost.
    const MovimentoDados m = MovimentoDados::ler(c, ini, fim);
    db::Query lista(c, "SELECT movimento.COD, movimento.DATAHORA, movimento.VALOR, senhas.NOME FROM movimento "
                       "LEFT JOIN senhas ON movimento.USUARIO=senhas.COD INNER JOIN clientes ON "
                       "movimento.CODCLI=clientes.COD WHERE (movimento.DATAHORA BETWEEN :I AND :F) AND "
                       "(movimento.ABERTO='N') ORDER BY movimento.DATAHORA, movimento.COD");
    lista.bind("I", ini).bind("F", fim).exec();
    ASSERT_EQ(m.lista->rowCount(), moments.size());
    ASSERT_EQ(m.lista->rowCount(), lista.recordCount());
    QStringList got, want;
    for (int r = 0; r < lista.recordCount(); ++r) {
        const int cod = m.lista->column("COD"), data = m.lista->column("DATAHORA"),
                  valor = m.lista->column("VALOR"), nome = m.lista->column("NOME");
        got << QStringLiteral("%1|%2|%3|%4")
                   .arg(m.lista->value(r, cod).toString(), m.lista->value(r, data).toString(),
                        m.lista->value(r, valor).toString(), m.lista->value(r, nome).toString());
        want << QStringLiteral("%1|%2|%3|%4")
                    .arg(lista.at(r, 0).toString(), lista.at(r, 1).toString(), lista.at(r, 2).toString(),
                         lista.at(r, 3).toString());
        if (r > 0) {
            EXPECT_LE(m.lista->value(r - 1, data).toDateTime(), m.lista->value(r, data).toDateTime()) << r;
        }
    }
    got.sort();
    want.sort();
    EXPECT_EQ(got, want);
    EXPECT_EQ(m.somas.valor, sale::moneyOf(scalar(c, "SELECT SUM(VALOR) FROM movimento WHERE ABERTO='N' AND "
                                                     "DATAHORA BETWEEN '2017-08-03' AND '2017-08-03 23:59:59'")));

    // Products consumed: one row per name as the server groups them, in its order.
    const ProdutosConsumidos p = ProdutosConsumidos::ler(c, ini, fim);
    db::Query porNome(c, "SELECT produtos.NOME, SUM(detmovimento.QUANT) Q, SUM(detmovimento.PRECOPROD) P FROM "
                         "detmovimento LEFT JOIN produtos ON (detmovimento.CODPROD = produtos.COD) INNER JOIN "
                         "movimento ON (detmovimento.CODMOV = movimento.COD) WHERE (movimento.DATAHORA "
                         "BETWEEN :I AND :F) AND (movimento.ABERTO='N') GROUP BY produtos.NOME ORDER BY "
                         "produtos.NOME");
    porNome.bind("I", ini).bind("F", fim).exec();
    ASSERT_EQ(int(p.linhas.size()), porNome.recordCount()); // Açúcar, Café (+ CAFE ), PÃO
    ASSERT_EQ(p.linhas.size(), 3u);
    for (int r = 0; r < porNome.recordCount(); ++r) {
        EXPECT_EQ(folded(p.linhas[r].nome), folded(porNome.at(r, 0))) << r;
        EXPECT_EQ(p.linhas[r].quant, sale::moneyOf(porNome.at(r, 1))) << r;
        EXPECT_EQ(p.linhas[r].preco, sale::moneyOf(porNome.at(r, 2))) << r;
    }

    // Best sellers of one unit: per description, greatest first.
    const auto mais = lerMaisVendidos(c, QDate(2017, 8, 3), QDate(2017, 8, 3), QStringLiteral("UN"));
    db::Query porDescricao(c, "SELECT detmovimento.descricao, sum(detmovimento.QUANT) FROM detmovimento INNER "
                              "JOIN movimento ON detmovimento.CODMOV = movimento.COD INNER JOIN produtos ON "
                              "detmovimento.CODPROD = produtos.COD WHERE (movimento.DATAHORA BETWEEN :I AND "
                              ":F) AND (produtos.UNIDADE='UN') GROUP BY detmovimento.descricao ORDER BY "
                              "sum(detmovimento.QUANT) DESC");
    porDescricao.bind("I", ini).bind("F", fim).exec();
    ASSERT_EQ(mais->rowCount(), porDescricao.recordCount()); // Café (+ CAFE ), Açúcar (+ the open sale)
    ASSERT_EQ(mais->rowCount(), 2);
    for (int r = 0; r < mais->rowCount(); ++r)
        EXPECT_EQ(sale::moneyOf(mais->value(r, 1)), sale::moneyOf(porDescricao.at(r, 1))) << r;
    EXPECT_EQ(folded(mais->value(0, 0)), QStringLiteral("cafe"));
    EXPECT_EQ(mais->value(1, 0).toString(), QStringLiteral("Açúcar"));
}

} // namespace
