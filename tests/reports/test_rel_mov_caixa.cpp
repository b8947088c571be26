// The register closing report: its conference rows, products summary, header values, and the
// PDF with its sections in order.
#include "kolva/platform/report/paint.h"
#include "kolva/reports/rel_mov_caixa.h"
#include "tests/support/testdb.h"

#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace kolva;
using namespace kolva::test;
using text::Currency;

namespace {

// Runs one statement against the test database, binding every map entry by its key. A single entry
// can fill a placeholder used several times, as :M is.
void exec(const db::Sql& sql, const QVariantMap& params = {}) {
    db::Query q(testDb(), sql);
    for (auto it = params.begin(); it != params.end(); ++it)
        q.bind(it.key(), it.value());
    q.exec();
}

// Opening 100; types Dinheiro(1), Cheque(2), Conta(3) and "Vale D'Ouro"(4, no term).
// Sales: 60 cash + 40 voucher; items: AGUA 3 x (category BEBIDAS), PAO 10 and BOLO 1 (PADARIA,
// listed first by its order). Account payment in cash 25, supply 10, withdrawal 30, expense from
// the till 5. Counted: cash 150, voucher 0.
struct Fixture {
    // Code of the register opened below, taken from lastInsertId and used by both tests.
    int caixa = 0;
    Fixture() {
        // The doubled apostrophe is SQL's escape, so the stored name is Vale D'Ouro.
        exec("insert into tipospagamento (COD, NOME, ORDEM, SISTEMA) values (4, 'Vale D''Ouro', 4, 'N')");
        exec("insert into clientes (COD, NOME) values (1, 'CONSUMIDOR')");
        exec("insert into categprod (COD, NOME, ORDEM) values (1, 'BEBIDAS', 2), (2, 'PADARIA', 1)");
        // Category 99 has no categprod row, which is why SEM CATEGORIA is expected to drop out of
        // the products summary.
        exec("insert into produtos (COD, NOME, CODCATEG) values (1, 'AGUA', 1), (2, 'PAO', 2), (3, 'BOLO', "
             "2), "
             "(4, 'SEM CATEGORIA', 99)");
        db::Query c(testDb(), "insert into caixa (CODUSUA, STATUS, DATAA, VALORA) "
                              "values (1, 'A', '2026-03-10 08:00:00', 100)");
        c.exec();
        caixa = int(c.lastInsertId());
        const QVariantMap cx{{"C", caixa}};
        // A single sale of 100, paid in full and tied to the register through CODCAIXA. Its code
        // fills :M for the payments and items.
        db::Query v(
            testDb(),
            "insert into movimento (DATAHORA, ABERTO, VALOR, VALORPAGO, DESCONTO, USUARIO, "
            "CODCAIXA, TIPO, CODCLI) values ('2026-03-10 10:00:00', 'N', 100, 100, 0, 1, :C, 'V', 1)");
        v.bind("C", caixa).exec();
        const QVariantMap m{{"M", v.lastInsertId()}};
        exec("insert into pagamentos (CODMOV, FORMA, VALOR, CODTIPOPAG) values (:M, 'Dinheiro', 60, 1), "
             "(:M, 'Vale D''Ouro', 40, 4)",
             m);
        // The PRECOPROD values 30, 50 and 15 are what the summary shows as VTPRECOVENDA for AGUA,
        // PAO and BOLO.
        exec("insert into detmovimento (CODMOV, CODPROD, DESCRICAO, QUANT, PRECOPROD) values "
             "(:M, 1, 'AGUA', 3, 30), (:M, 2, 'PAO', 10, 50), (:M, 3, 'BOLO', 1, 15), (:M, 4, 'X', 1, 5)",
             m);
        exec("insert into pagamentoconta (CODCAIXA, FORMA, VALOR, TIPO, CODCLI) values (:C, 'Dinheiro', 25, "
             "'C', 1)",
             cx);
        // TIPO P rows are the counted values (cash 150, cheque 0, voucher 0). E adds 10 to cash, S
        // takes 30 and G takes 5, so the system cash is 100 + 60 + 25 + 10 - 30 - 5 = 160.
        exec("insert into detcaixa (CODCAIXA, CODTIPOPAG, VALOR, TIPO, MOTIVO) values "
             "(:C, 1, 150, 'P', ''), (:C, 2, 0, 'P', ''), (:C, 4, 0, 'P', ''), (:C, 1, 10, 'E', 'TROCO'), "
             "(:C, 1, 30, 'S', 'SANGRIA'), (:C, 1, 5, 'G', 'CAFE')",
             cx);
    }
};

class RelMovCaixaTest : public ::testing::Test {
protected:
    // Every test starts from a reset database, so the fixture's inserts with fixed codes do not
    // collide.
    void SetUp() override { TestDatabase::instance().reset(); }
};

} // namespace

TEST_F(RelMovCaixaTest, ConferenceProductsAndHeader) {
    Fixture f;
    const auto totais = sale::LivroCaixaTotais::ler(testDb(), f.caixa);
    // Totals are read first and handed to preparar, whose result carries the conference, products
    // and header values checked below.
    const auto d = reports::MovCaixaDados::preparar(testDb(), f.caixa, totais);

    // descending order: voucher, cheque, cash; cash = 60 + 25 + 100 opening + 10 - 35
    struct Row {
        const char* forma;
        double sistema, informado;
    } conf[] = {{"Vale D'Ouro", 40, 0}, {"Cheque", 0, 0}, {"Dinheiro", 160, 150}};
    // Conta (type 3) has no counted row and is not among the three expected rows. Column 3 is
    // informed minus system, so cash gives 150 - 160 = -10.
    ASSERT_EQ(d.conferencia->rowCount(), 3);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(d.conferencia->value(i, 0).toString(), QString::fromUtf8(conf[i].forma));
        EXPECT_DOUBLE_EQ(d.conferencia->value(i, 1).toDouble(), conf[i].sistema) << conf[i].forma;
        EXPECT_DOUBLE_EQ(d.conferencia->value(i, 2).toDouble(), conf[i].informado) << conf[i].forma;
        EXPECT_DOUBLE_EQ(d.conferencia->value(i, 3).toDouble(), conf[i].informado - conf[i].sistema);
    }
    EXPECT_EQ(d.valorDinheiro, "R$ 160,00");
    // ADMIN is the login expected for user 1, who opened the register.
    EXPECT_EQ(d.login, "ADMIN");
    EXPECT_FALSE(d.editado);

    // PADARIA (order 1) first, by quantity; the product without a category is left out
    struct Prod {
        const char* nome;
        const char* categoria;
        double quant, valor;
    } prods[] = {{"PAO", "PADARIA", 10, 50}, {"BOLO", "PADARIA", 1, 15}, {"AGUA", "BEBIDAS", 3, 30}};
    ASSERT_EQ(d.produtos->rowCount(), 3);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(d.produtos->value(i, d.produtos->column("VTPRODUTO")).toString(), prods[i].nome);
        EXPECT_EQ(d.produtos->value(i, d.produtos->column("VTCATEGORIA")).toString(), prods[i].categoria);
        EXPECT_DOUBLE_EQ(d.produtos->value(i, d.produtos->column("VTQUANT")).toDouble(), prods[i].quant);
        EXPECT_DOUBLE_EQ(d.produtos->value(i, d.produtos->column("VTPRECOVENDA")).toDouble(), prods[i].valor);
        // VTCOD numbers the rows 1 to 3 in the order listed.
        EXPECT_EQ(d.produtos->value(i, d.produtos->column("VTCOD")).toInt(), i + 1);
    }

    // a register without a cash line prints no cash value (nothing left from a previous reading)
    exec("delete from detcaixa where CODTIPOPAG=1 and TIPO='P'");
    // Deleting the counted cash row must leave valorDinheiro empty, even though the same totals
    // are passed again.
    EXPECT_EQ(reports::MovCaixaDados::preparar(testDb(), f.caixa, totais).valorDinheiro, QString());
}

TEST_F(RelMovCaixaTest, PdfOnLetterWithTheSectionsInOrder) {
    Fixture f;
    const auto d =
        reports::MovCaixaDados::preparar(testDb(), f.caixa, sale::LivroCaixaTotais::ler(testDb(), f.caixa));
    // The same fixed time goes to the report and to printedAt, so the printed text does not depend
    // on the clock.
    auto page = reports::rptMovCaixa(d, QDateTime(QDate(2026, 3, 10), QTime(19, 0)));
    page->report.printedAt = QDateTime(QDate(2026, 3, 10), QTime(19, 0));
    QTemporaryDir dir;
    const QString file = dir.filePath("CAIXA_10-03-2026.PDF");
    report::writePdf(report::Layout(page->report), file);

    QProcess info;
    info.start("pdfinfo", {file});
    ASSERT_TRUE(info.waitForFinished());
    // This needs pdfinfo installed; 612 x 792 points is the US Letter page size.
    EXPECT_TRUE(QString::fromUtf8(info.readAllStandardOutput()).contains("612 x 792 pts"));

    QProcess p;
    p.start("pdftotext", {"-layout", file, "-"});
    ASSERT_TRUE(p.waitForFinished());
    const QString text = QString::fromUtf8(p.readAllStandardOutput());
    const char* ordem[] = {"Movimentação Caixa",
                           "Resumo do caixa",
                           "Valores de Conferência",
                           "Total Conferência",
                           "Resumo de Pagamentos",
                           "Exclusão de Produtos",
                           "Exclusão de Movimentos",
                           "Resumo de Pagamentos de Conta",
                           "Resumo de Entradas de Caixa",
                           "Resumo de Saída de Caixa",
                           "Resumo de Saída de Caixa (Pagamentos)",
                           "Movimentação resumida caixa",
                           "PADARIA",
                           "BEBIDAS"};
    // Each heading is searched from just past the previous match, so the headings must appear in
    // this order. A missing heading fails without moving the start position.
    qsizetype at = 0;
    for (const char* s : ordem) {
        const qsizetype found = text.indexOf(QString::fromUtf8(s), at);
        EXPECT_GE(found, 0) << s;
        if (found >= 0) at = found + 1;
    }
    EXPECT_TRUE(text.contains("R$ 160,00"));
    EXPECT_TRUE(text.contains("Relatório emitido em:"));
}
