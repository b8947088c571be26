// The cash book's register totals against a real server, over a register worked out by hand.
#include "kolva/platform/db/query.h"
#include "kolva/sale/caixa_totais.h"
#include "tests/support/testdb.h"

#include <gtest/gtest.h>

using namespace kolva;
using namespace kolva::test;
using text::Currency;

namespace {

int caixa(double valorA) {
    db::Query q(testDb(), "insert into caixa (CODUSUA, STATUS, DATAA, VALORA, NOMEMAQUINA) "
                          "values (1, 'A', '2026-03-10 08:00:00', :V, 'CAIXA01')");
    q.bind("V", valorA).exec();
    return int(q.lastInsertId());
}

int venda(int codCaixa, double valor, double pago, double desconto = 0) {
    db::Query q(testDb(),
                "insert into movimento (DATAHORA, ABERTO, VALOR, VALORPAGO, DESCONTO, TROCO, USUARIO, "
                "CODCAIXA, TIPO, CODCLI) values ('2026-03-10 10:00:00', 'N', :V, :P, :D, 0, 1, :C, 'V', 1)");
    q.bind("V", valor).bind("P", pago).bind("D", desconto).bind("C", codCaixa).exec();
    return int(q.lastInsertId());
}

void pagamento(int mov, const char* forma, double valor) {
    db::Query(testDb(), "insert into pagamentos (CODMOV, FORMA, VALOR, CODTIPOPAG) values (:M, :F, :V, 0)")
        .bind("M", mov)
        .bind("F", QString::fromUtf8(forma))
        .bind("V", valor)
        .exec();
}

void pagamentoConta(int codCaixa, const char* forma, double valor, const char* tipo = "C") {
    db::Query(testDb(),
              "insert into pagamentoconta (CODCAIXA, FORMA, VALOR, TIPO, CODCLI) values (:C, :F, :V, :T, 1)")
        .bind("C", codCaixa)
        .bind("F", QString::fromUtf8(forma))
        .bind("V", valor)
        .bind("T", QString::fromLatin1(tipo))
        .exec();
}

void operacao(int codCaixa, const char* tipo, double valor, int tipoPag) {
    db::Query(testDb(),
              "insert into detcaixa (CODCAIXA, CODTIPOPAG, VALOR, TIPO, MOTIVO) values (:C, :TP, :V, :T, '')")
        .bind("C", codCaixa)
        .bind("TP", tipoPag)
        .bind("V", valor)
        .bind("T", QString::fromLatin1(tipo))
        .exec();
}

void tipoPagamento(int cod, const char* nome, QVariant prazo, double taxa) {
    db::Query(testDb(), "insert into tipospagamento (COD, NOME, ORDEM, SISTEMA, PRAZO, TAXA) "
                        "values (:C, :N, :C, 'N', :P, :T)")
        .bind("C", cod)
        .bind("N", QString::fromUtf8(nome))
        .bind("P", prazo)
        .bind("T", taxa)
        .exec();
}

class CaixaTotaisTest : public ::testing::Test {
protected:
    void SetUp() override { TestDatabase::instance().reset(); }
};

} // namespace

// Opening 100. Sales: 200 (150 cash + 50 cheque), 300 less 10 discount paid by card (term 30),
// 120 of which 40 in "Vale D'Ouro" (no term), 30 in "Conta" and 50 left on account.
// Account payments received: cash 25, card 60, cheque 15, voucher 5 (a "D" row and another
// register's rows do not count). Operations: supplies 80 cash + 20 cheque, withdrawals 30 cash
// + 45 cheque, expenses 12 cash + 7 cheque; a counted payment-type line of 400 counts nowhere.
TEST_F(CaixaTotaisTest, EveryTotalOfAWorkedRegister) {
    tipoPagamento(4, "Cartão Crédito", 30, 2.5);
    tipoPagamento(5, "Vale D'Ouro", 0, 0);
    const int c = caixa(100);
    const int outro = caixa(10);

    const int v1 = venda(c, 200, 200);
    pagamento(v1, "Dinheiro", 150);
    pagamento(v1, "Cheque", 50);
    const int v2 = venda(c, 300, 290, 10);
    pagamento(v2, "Cartão Crédito", 290);
    const int v3 = venda(c, 120, 70);
    pagamento(v3, "Vale D'Ouro", 40);
    pagamento(v3, "Conta", 30);
    const int v4 = venda(outro, 999, 999);
    pagamento(v4, "Dinheiro", 999);

    pagamentoConta(c, "Dinheiro", 25);
    pagamentoConta(c, "Cartão Crédito", 60);
    pagamentoConta(c, "Cheque", 15);
    pagamentoConta(c, "Vale D'Ouro", 5);
    pagamentoConta(c, "Dinheiro", 1000, "D");
    pagamentoConta(outro, "Dinheiro", 77);

    operacao(c, "P", 400, 1);
    operacao(c, "E", 80, 1);
    operacao(c, "E", 20, 2);
    operacao(c, "S", 30, 1);
    operacao(c, "S", 45, 2);
    operacao(c, "G", 12, 1);
    operacao(c, "G", 7, 2);
    operacao(outro, "S", 3, 1);

    const auto t = sale::LivroCaixaTotais::ler(testDb(), c);
    const auto e = sale::LivroCaixaTotais::ler(testDb(), 9999);
    const auto o = sale::LivroCaixaTotais::ler(testDb(), outro);
    struct Row {
        const char* nome;
        Currency got, expected;
    } rows[] = {
        {"valorA", t.valorA, Currency(100)},
        {"vendas", t.vendas, Currency(620)},
        {"descontos", t.descontos, Currency(10)},
        {"dinheiro", t.dinheiro, Currency(175 + 100 - 87)},
        {"cartao", t.cartao, Currency(350)},
        {"outros", t.outros, Currency(45)},
        {"cheque", t.cheque, Currency(65)},
        {"saidas", t.saidas, Currency(87)},
        {"entradas", t.entradas, Currency(100)},
        {"pagamentosConta", t.pagamentosConta, Currency(105)},
        {"deixadoConta", t.deixadoConta, Currency(50)},
        {"liquido", t.liquido, Currency(648)},
        {"caixa", t.caixa, Currency(748)},
        // no register: every total 0
        {"vazio.caixa", e.caixa, Currency()},
        {"vazio.dinheiro", e.dinheiro, Currency()},
        // the other register: its own rows only
        {"outro.dinheiro", o.dinheiro, Currency(999 + 77 - 3)},
        {"outro.caixa", o.caixa, Currency(10 + 999 + 77 - 3)},
    };
    for (const auto& r : rows)
        EXPECT_EQ(r.got, r.expected) << r.nome << ": " << r.got.raw();
}

TEST_F(CaixaTotaisTest, ARegisterWithoutMovementIsItsOpeningAmount) {
    const int c = caixa(57.25);
    operacao(c, "P", 0, 1);
    const auto t = sale::LivroCaixaTotais::ler(testDb(), c);
    EXPECT_EQ(t.caixa, Currency(57.25));
    EXPECT_EQ(t.liquido, Currency());
    EXPECT_EQ(t.vendas, Currency());
}
