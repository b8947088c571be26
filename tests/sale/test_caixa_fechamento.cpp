// Closing a register against a real server: audited amounts, the closed row, the automatic
// audit's bookings, a second close, and a failure in the middle.
#include "kolva/platform/db/query.h"
#include "kolva/sale/fechamento_caixa.h"
#include "kolva/sale/livro_caixa.h"
#include "tests/support/faults.h"
#include "tests/support/lock_pause.h"
#include "tests/support/testdb.h"

#include <atomic>
#include <gtest/gtest.h>
#include <thread>

using namespace kolva;
using namespace kolva::test;
using text::Currency;

namespace {

// The moment of every close. DATAF is stored without seconds, so the closed row later reads 19:45.
const QDateTime Agora(QDate(2026, 3, 10), QTime(19, 45, 33));

// ORDEM takes the same value as COD. A null prazo gives a payment type with no term, which the
// audit does not book.
void tipoPagamento(int cod, const char* nome, QVariant prazo, double taxa) {
    db::Query(testDb(), "insert into tipospagamento (COD, NOME, ORDEM, SISTEMA, PRAZO, TAXA) "
                        "values (:C, :N, :C, 'N', :P, :T)")
        .bind("C", cod)
        .bind("N", QString::fromUtf8(nome))
        .bind("P", prazo)
        .bind("T", taxa)
        .exec();
}

// Kind "P" is the default for counted lines; registro passes "S" for its withdrawal.
void linha(int caixa, int tipo, double valor, const char* kind = "P") {
    db::Query(testDb(), "insert into detcaixa (CODCAIXA, CODTIPOPAG, VALOR, TIPO) values (:C, :T, :V, :K)")
        .bind("C", caixa)
        .bind("T", tipo)
        .bind("V", valor)
        .bind("K", QString::fromLatin1(kind))
        .exec();
}

// Opened 10 March 08:00 with 50,00; one sale of 30,00 in cash. Counted: cash as given, 100,00 on
// a card (term 30, fee 2.5%), 20,00 in "DINHEIRO" (no term), 10,00 in "Vale D'Ouro" (term 1).
int registro(double contadoDinheiro) {
    // The tests rely on these three types: a card with a 30-day term and a 2.5% fee, DINHEIRO with
    // no term, and a voucher with a one-day term.
    tipoPagamento(4, "Cartão", 30, 2.5);
    tipoPagamento(5, "DINHEIRO", QVariant(), 0);
    tipoPagamento(6, "Vale D'Ouro", 1, 0);
    // The register is left open with status A and an opening of 50. It is returned as c and used
    // by every close below.
    db::Query q(testDb(), "insert into caixa (CODUSUA, STATUS, DATAA, VALORA, NOMEMAQUINA) "
                          "values (1, 'A', '2026-03-10 08:00:00', 50, 'CAIXA01')");
    q.exec();
    const int c = int(q.lastInsertId());
    db::Query v(testDb(),
                "insert into movimento (DATAHORA, ABERTO, VALOR, VALORPAGO, DESCONTO, USUARIO, CODCAIXA, "
                "TIPO, CODCLI) values ('2026-03-10 10:00:00', 'N', 30, 30, 0, 1, :C, 'V', 1)");
    v.bind("C", c).exec();
    db::Query(testDb(),
              "insert into pagamentos (CODMOV, FORMA, VALOR, CODTIPOPAG) values (:M, 'Dinheiro', 30, 1)")
        .bind("M", v.lastInsertId())
        .exec();
    // The cash count comes first and varies per test; the rest are fixed. The last line is a 5,00
    // withdrawal, so the register holds 50 + 30 - 5 = 75 whatever amount is counted.
    linha(c, 1, contadoDinheiro);
    linha(c, 2, 0);
    linha(c, 4, 100);
    linha(c, 5, 20);
    linha(c, 6, 10);
    linha(c, 1, 5, "S");
    return c;
}

int contar(const db::Sql& sql) {
    return scalar(testDb(), sql).toInt();
}

class FechamentoTest : public ::testing::Test {
protected:
    // Each test starts from a reset database. Tests that loop over cases reset again per case,
    // since every case creates its own register.
    void SetUp() override { TestDatabase::instance().reset(); }
};

} // namespace

// A close with audit: status F, VALORF 75, the closing user, and confirmation by the same user.
// VALORAUDITADO equals VALOR on every line; the <=> comparison also counts two NULLs as equal.
TEST_F(FechamentoTest, AuditBooksTheTakings) {
    const int c = registro(50);
    const auto r = sale::FechaCaixa(testDb(), c, 1, Agora, true);
    ASSERT_TRUE(r.fechado);
    // 50 opening + 30 cash sale - 5 withdrawal
    EXPECT_EQ(r.totais.caixa, Currency(75));

    db::Query cx(testDb(), "select * from caixa where COD=:C");
    cx.bind("C", c).exec();
    EXPECT_EQ(cx.str("STATUS"), "F");
    EXPECT_EQ(sale::moneyOf(cx.value("VALORF")), Currency(75));
    EXPECT_EQ(cx.value("CODUSUF").toInt(), 1);
    EXPECT_EQ(cx.value("DATAF").toDateTime(), QDateTime(QDate(2026, 3, 10), QTime(19, 45)));
    EXPECT_EQ(cx.str("CONFIRMADO"), "S");
    EXPECT_EQ(cx.value("CODUSUAUDIT").toInt(), 1);
    EXPECT_EQ(contar("select count(*) from detcaixa where not (VALORAUDITADO <=> VALOR)"), 0);

    // the card: 100 less 2.5% due 30 days after the opening; the voucher with its quote intact
    db::Query contas(testDb(), "select contas.*, favorecidos.NOME from contas inner join favorecidos "
                               "on contas.CODFONTE = favorecidos.COD order by contas.COD");
    // Two bookings, in COD order. The card books 100 - 2.5% = 97.5, due 30 days after 10 March,
    // which is 9 April. The voucher falls due on 11 March.
    contas.exec();
    ASSERT_EQ(contas.recordCount(), 2);
    EXPECT_EQ(contas.str("NOME"), QString::fromUtf8("Cartão"));
    EXPECT_EQ(sale::moneyOf(contas.value("VALOR")), Currency(97.5));
    EXPECT_EQ(contas.value("DATAVENCIMENTO").toDate(), QDate(2026, 4, 9));
    EXPECT_EQ(contas.value("DATA").toDate(), QDate(2026, 3, 10));
    EXPECT_EQ(contas.str("TIPO") + contas.str("PAGO"), "RN");
    EXPECT_EQ(contas.value("CODCAIXA").toInt(), c);
    EXPECT_EQ(contas.value("CODCONTA").toInt(), 0);
    contas.next();
    EXPECT_EQ(contas.str("NOME"), "Vale D'Ouro");
    EXPECT_EQ(contas.value("DATAVENCIMENTO").toDate(), QDate(2026, 3, 11));
    // "DINHEIRO" in capitals has no term: not booked, and no paying source for it
    EXPECT_EQ(contar("select count(*) from favorecidos where NOME='DINHEIRO'"), 0);
    // A paying source is created for the card and one for the voucher, and none for the type with
    // no term.
    EXPECT_EQ(contar("select count(*) from favorecidos where PESSOA='PJ' and TIPO='P' and DEL='N'"), 2);

    // With 50 counted against an opening of 50, the transfer is zero but its row is still written.
    // It is dated at the opening and goes into account 1.
    db::Query op(testDb(), "select * from operacoescc");
    op.exec();
    ASSERT_EQ(op.recordCount(), 1);
    EXPECT_EQ(sale::moneyOf(op.value("VALOR")), Currency());
    EXPECT_EQ(op.value("DATAHORA").toDateTime(), QDateTime(QDate(2026, 3, 10), QTime(8, 0)));
    EXPECT_EQ(op.str("OPERACAO"), "DV");
    EXPECT_EQ(op.value("CODCONTAENTRADA").toInt(), 1);
}

// The transfer is counted cash minus the opening: 80 gives 30, 50 gives 0 but still one row, and
// 20 gives -30. Only a count of 0 writes no operation. Account 1's balance equals the transfer.
TEST_F(FechamentoTest, CashTransferIsCountedLessOpening) {
    struct Case {
        double contado;
        int linhas;
        double transferencia;
    } cases[] = {{80, 1, 30}, {50, 1, 0}, {20, 1, -30}, {0, 0, 0}};
    for (const auto& k : cases) {
        TestDatabase::instance().reset();
        const int c = registro(k.contado);
        ASSERT_TRUE(sale::FechaCaixa(testDb(), c, 1, Agora, true).fechado);
        EXPECT_EQ(contar("select count(*) from operacoescc"), k.linhas) << k.contado;
        EXPECT_EQ(sale::moneyOf(scalar(testDb(), "select SALDO from contacorrente where COD=1")),
                  Currency(k.transferencia))
            << k.contado;
    }
}

// Closing without audit sets status F but leaves CONFIRMADO null, and books no accounts or
// operations.
TEST_F(FechamentoTest, WithoutAuditNothingIsBooked) {
    const int c = registro(80);
    ASSERT_TRUE(sale::FechaCaixa(testDb(), c, 1, Agora, false).fechado);
    EXPECT_EQ(contar("select count(*) from contas") + contar("select count(*) from operacoescc"), 0);
    EXPECT_TRUE(scalar(testDb(), "select CONFIRMADO from caixa").isNull());
    EXPECT_EQ(scalar(testDb(), "select STATUS from caixa").toString(), "F");
}

// Once the register is closed, a later close returns fechado false from the same connection and
// from another one. Altered VALOR amounts are then ignored, and the bookings, audited values and
// balance of 30 from the first close stay as they were.
TEST_F(FechamentoTest, ASecondCloseFromAnotherStationChangesNothing) {
    const int c = registro(80);
    auto outra = TestDatabase::instance().openAnother(QStringLiteral("estacao2"));
    ASSERT_TRUE(sale::FechaCaixa(testDb(), c, 1, Agora, true).fechado);
    db::Query(testDb(), "update detcaixa set VALOR=999 where CODCAIXA=:C").bind("C", c).exec();
    EXPECT_FALSE(sale::FechaCaixa(*outra, c, 1, Agora.addSecs(60), true).fechado);
    EXPECT_FALSE(sale::FechaCaixa(testDb(), c, 1, Agora.addSecs(60), true).fechado);
    EXPECT_EQ(contar("select count(*) from contas"), 2);
    EXPECT_EQ(contar("select count(*) from operacoescc"), 1);
    EXPECT_EQ(contar("select count(*) from detcaixa where VALORAUDITADO=999"), 0);
    EXPECT_EQ(sale::moneyOf(scalar(testDb(), "select SALDO from contacorrente where COD=1")), Currency(30));
}

// Each case makes the nth insert or update on one table throw. Failing the first update, a later
// insert or the second update must all roll back together. The register stays open with nothing
// audited or booked, no payees and a zero balance.
TEST_F(FechamentoTest, AFailureInTheMiddleLeavesTheRegisterOpenAndNothingBooked) {
    struct Case {
        const char* tabela;
        FailingWrite::Event evento;
        int nth;
    } cases[] = {{"caixa", FailingWrite::Update, 1},
                 {"contas", FailingWrite::Insert, 2},
                 {"caixa", FailingWrite::Update, 2}};
    for (const auto& k : cases) {
        TestDatabase::instance().reset();
        const int c = registro(80);
        {
            // The fault lives only inside this block, so the checks and the retry close after it
            // run without it.
            FailingWrite falha(QString::fromLatin1(k.tabela), k.evento, k.nth);
            EXPECT_ANY_THROW(sale::FechaCaixa(testDb(), c, 1, Agora, true)) << k.tabela << k.nth;
        }
        EXPECT_EQ(scalar(testDb(), "select STATUS from caixa").toString(), "A") << k.tabela << k.nth;
        EXPECT_EQ(contar("select count(*) from detcaixa where VALORAUDITADO is not null"), 0);
        EXPECT_EQ(contar("select count(*) from contas") + contar("select count(*) from operacoescc") +
                      contar("select count(*) from favorecidos"),
                  0);
        EXPECT_EQ(sale::moneyOf(scalar(testDb(), "select SALDO from contacorrente where COD=1")), Currency());
        // and the register still closes afterwards
        EXPECT_TRUE(sale::FechaCaixa(testDb(), c, 1, Agora, true).fechado);
    }
}

// Two stations closing the same register at the same moment: one close, one set of bookings.
TEST_F(FechamentoTest, TwoStationsAtOnceCloseOnce) {
    // Two connections close the same register at once. Exactly one close succeeds, without errors,
    // and bookings and the balance of 30 are written once.
    const int c = registro(80);
    // prontos works as a barrier: each thread counts itself once its connection is open, then
    // spins until both are ready, so the two closes start together.
    std::atomic<int> prontos{0}, fechados{0}, erros{0};
    const auto estacao = [&](int n) {
        try {
            auto conn = TestDatabase::instance().openAnother(QStringLiteral("simultanea%1").arg(n));
            ++prontos;
            while (prontos < 2)
                std::this_thread::yield();
            if (sale::FechaCaixa(*conn, c, 1, Agora, true).fechado) ++fechados;
        } catch (...) {
            // Any exception, including a failure to open the connection, counts as an error; the
            // test expects none.
            ++erros;
        }
    };
    std::thread a(estacao, 1), b(estacao, 2);
    a.join();
    b.join();
    EXPECT_EQ(erros, 0);
    EXPECT_EQ(fechados, 1);
    EXPECT_EQ(contar("select count(*) from contas"), 2);
    EXPECT_EQ(contar("select count(*) from operacoescc"), 1);
    EXPECT_EQ(sale::moneyOf(scalar(testDb(), "select SALDO from contacorrente where COD=1")), Currency(30));
}

namespace {

// The stored closing total is what the register holds once every write is in: an operation
// recorded at the moment of the close is either in the total or was refused.
void totalFechadoConfere(int c) {
    // Called after a race: the register must be closed, and its stored VALORF must equal the cash
    // total read again after every write.
    ASSERT_EQ(scalar(testDb(), "select STATUS from caixa where COD=:C", {{"C", c}}).toString(), "F");
    EXPECT_EQ(sale::moneyOf(scalar(testDb(), "select VALORF from caixa where COD=:C", {{"C", c}})),
              sale::LivroCaixaTotais::ler(testDb(), c).caixa);
}

sale::OperacaoCaixa sangria(int c) {
    // A withdrawal of 7 recorded at the moment of the close; "S" is the same kind as the
    // withdrawal line in registro.
    return {c, QStringLiteral("S"), Currency(7), QStringLiteral("troco"), Agora, true, 1};
}

} // namespace

// A withdrawal paused after its check that the register is open: a close from another station
// waits for it and counts it.
TEST_F(FechamentoTest, ACloseWaitsForACashOperationUnderWayAndCountsIt) {
    const int c = registro(80);
    // Pauses the withdrawal's insert into detcaixa while the close runs on another connection.
    // esperou must be true, meaning the close had to wait for the lock.
    PausaEscrita pausa(QStringLiteral("detcaixa"), PausaEscrita::Insert);
    sale::EscritaCaixa escrita{};
    sale::FechamentoCaixa fechamento;
    EXPECT_TRUE(corrida(
                    pausa,
                    [&](db::Connection& conn) {
                        qint64 cod = 0;
                        escrita = sale::gravaOperacaoCaixa(conn, sangria(c), cod);
                    },
                    [&](db::Connection& conn) { fechamento = sale::FechaCaixa(conn, c, 1, Agora, false); })
                    .esperou)
        << "the second station did not wait for the first one's lock";
    EXPECT_EQ(escrita, sale::EscritaCaixa::Gravada);
    EXPECT_TRUE(fechamento.fechado);
    // Both withdrawals count: registro's 5 and this 7 make 12.
    EXPECT_EQ(fechamento.totais.saidas, Currency(12));
    totalFechadoConfere(c);
}

// A close paused in its first write: a withdrawal from another station waits, then finds the
// register closed and writes nothing.
TEST_F(FechamentoTest, ACashOperationWaitsForACloseUnderWayAndIsRefused) {
    const int c = registro(80);
    // Here the close pauses at its first update of detcaixa, and the withdrawal waits behind it.
    // It then finds the register closed: it returns CaixaFechado and no line of 7 is written.
    PausaEscrita pausa(QStringLiteral("detcaixa"), PausaEscrita::Update);
    sale::EscritaCaixa escrita{};
    sale::FechamentoCaixa fechamento;
    EXPECT_TRUE(corrida(
                    pausa,
                    [&](db::Connection& conn) { fechamento = sale::FechaCaixa(conn, c, 1, Agora, false); },
                    [&](db::Connection& conn) {
                        qint64 cod = 0;
                        escrita = sale::gravaOperacaoCaixa(conn, sangria(c), cod);
                    })
                    .esperou)
        << "the second station did not wait for the first one's lock";
    EXPECT_TRUE(fechamento.fechado);
    EXPECT_EQ(escrita, sale::EscritaCaixa::CaixaFechado);
    EXPECT_EQ(contar("select count(*) from detcaixa where TIPO='S' and VALOR=7"), 0);
    totalFechadoConfere(c);
}
