// Two screens on one sale, each working through the program's own routines: one screen's write is
// held inside its transaction until the other screen is seen waiting for it (or done). A finish
// against an item being written, and a cancellation against a finish.
#include "kolva/sale/sale_payment.h"
#include "tests/support/lock_pause.h"
#include "tests/support/nfce_fixture.h"
#include "tests/support/venda_fixture.h"
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace kolva;
using namespace kolva::test;
using sale::Finalizacao;
using sale::PagamentoVenda;

namespace {

// One screen (sale + payment screen) on its own connection, as another copy of the program on the
// same station, with stock control on. It resumes the station's open sale.
struct Tela {
    explicit Tela(db::Connection& c)
        : settings(dir.path()), clock(QDateTime(QDate(2026, 3, 10), QTime(9, 30))) {
        sessao = sessaoAdmin(c);
        sessao.CodConsumidorFinal =
            scalar(c, "select COD from clientes where NOME='CONSUMIDOR FINAL'").toInt();
        sessao.ControleEstoque = true;
        venda = std::make_unique<sale::Venda>(c, sessao, clock, balanca, avisos);
        pag = std::make_unique<PagamentoVenda>(*venda, c, sessao, avisos);
        venda->abreTela(settings);
    }
    bool item(int produto) {
        const std::optional<sale::Produto> p = venda->produtoPorCod(produto);
        return venda->InserirItem(*p, p->COD_BARRAS, QStringLiteral("1"));
    }
    // F4, then Enter with an empty display: the rest paid with the first type.
    void pagaTudo() {
        venda->abrePagamento();
        pag->abre();
        pag->btPagLimparClick();
        EXPECT_FALSE(pag->btPagEnterClick());
    }
    // F12 with "TIPOF=1" and "MODELOFISCAL=NFCE": the NFC-e number is taken (no folder set, no file).
    Finalizacao finaliza() {
        sale::OpcoesFinalizacao o;
        o.tipoF = QStringLiteral("1");
        o.nfce.modeloFiscal = QStringLiteral("NFCE");
        return pag->btPagFinalizarClick(o, clock);
    }

    QTemporaryDir dir;
    settings::StationSettings settings;
    sys::FixedClock clock;
    scale::Scale balanca;
    AvisosGravados avisos;
    shell::Session sessao;
    std::unique_ptr<sale::Venda> venda;
    std::unique_ptr<PagamentoVenda> pag;
};

class TravasCorridas : public ::testing::Test {
protected:
    TravasCorridas() {
        TestDatabase::instance().reset();
        configFiscal(testDb());
        db::Query(testDb(), "insert into clientes (NOME, DEL) values ('CONSUMIDOR FINAL', 'N')").exec();
        abreCaixa(testDb());
        arroz = addProduto(testDb(), {{}, "7890000000017", "ARROZ", 10.00});
        feijao = addProduto(testDb(), {{}, "7890000000024", "FEIJAO", 7.50});
        a = std::make_unique<Tela>(testDb());
    }
    std::string venda(int cod) {
        return scalar(testDb(),
                      "select concat_ws('|', ABERTO, coalesce(VALOR, '-'), coalesce(CODNFCE, '-')) from "
                      "movimento "
                      "where COD=:C",
                      {{"C", cod}})
            .toString()
            .toStdString();
    }
    std::string contagens(int cod) {
        return scalar(
                   testDb(),
                   "select concat_ws('|', (select count(*) from detmovimento where CODMOV=:C), (select "
                   "count(*) from pagamentos where CODMOV=:C), (select count(*) from cancelamento), (select "
                   "group_concat(round(QUANT) order by COD) from produtos))",
                   {{"C", cod}})
            .toString()
            .toStdString();
    }

    int arroz = 0, feijao = 0;
    std::unique_ptr<Tela> a;
};

} // namespace

// The other screen has the sale as ARROZ paid in full and presses F12 while this one is writing
// FEIJAO: the finish waits for the item, then finds the total changed and finishes nothing.
TEST_F(TravasCorridas, AFinishPressedWhileAnItemIsWrittenElsewhereWaitsAndKeepsTheSaleOpen) {
    ASSERT_TRUE(a->item(arroz));
    const int cod = a->venda->VendaAtual;
    a->pagaTudo();
    a->venda->voltaDoPagamento(); // Esc: back to the items
    PausaEscrita pausa(QStringLiteral("detmovimento"), PausaEscrita::Insert);
    bool itemGravado = false;
    int vendaNaOutra = 0;
    Finalizacao fim;
    std::string avisos, totalMostrado;
    const Corrida r = corrida(
        pausa, testDb(), [&] { itemGravado = a->item(feijao); },
        [&](db::Connection& c) {
            Tela b(c);
            vendaNaOutra = b.venda->VendaAtual;
            b.venda->abrePagamento();
            b.pag->abre();
            fim = b.finaliza();
            avisos = b.avisos.textos().join('|').toStdString();
            totalMostrado = sale::textoPagamento(b.pag->valorTotal()).toStdString();
        });
    ASSERT_TRUE(r.pausou);
    EXPECT_TRUE(r.esperou) << "the finish did not wait for the item being written";
    EXPECT_TRUE(itemGravado);
    ASSERT_EQ(vendaNaOutra, cod);
    EXPECT_FALSE(fim.fechada);
    EXPECT_EQ(venda(cod), "S|-|-") << "finished on a total without the item written meanwhile";
    EXPECT_EQ(avisos,
              QStringLiteral("Os itens ou os pagamentos da venda %1 foram alterados em outra sessão.\rA "
                             "venda não foi finalizada.\rOs valores foram recarregados: confira antes de "
                             "continuar.")
                  .arg(cod)
                  .toStdString());
    EXPECT_EQ(totalMostrado, "17,50"); // reloaded: the other screen now asks for the rest
    EXPECT_EQ(contagens(cod), "2|1|0|99,99");
}

// The other screen presses F6 on the sale while this one finishes it (held in its close, the NFC-e
// number still to come): the cancellation waits, then finds the sale finished and deletes nothing.
TEST_F(TravasCorridas, ACancellationPressedWhileTheSaleIsFinishedElsewhereWaitsAndDeletesNothing) {
    ASSERT_TRUE(a->item(arroz));
    ASSERT_TRUE(a->item(feijao));
    const int cod = a->venda->VendaAtual;
    a->pagaTudo();
    PausaEscrita pausa(QStringLiteral("movimento"), PausaEscrita::Update);
    Finalizacao fim;
    int vendaNaOutra = 0;
    bool cancelada = true;
    std::string avisos;
    const Corrida r = corrida(
        pausa, testDb(), [&] { fim = a->finaliza(); },
        [&](db::Connection& c) {
            Tela b(c);
            vendaNaOutra = b.venda->VendaAtual;
            cancelada = b.venda->CancelarVenda();
            avisos = b.avisos.textos().join('|').toStdString();
        });
    ASSERT_TRUE(r.pausou);
    EXPECT_TRUE(r.esperou) << "the cancellation did not wait for the finish";
    ASSERT_EQ(vendaNaOutra, cod);
    EXPECT_TRUE(fim.fechada);
    EXPECT_EQ(fim.numero.toStdString(), "1");
    EXPECT_FALSE(cancelada);
    EXPECT_EQ(avisos, "A venda não está mais aberta.");
    // The finished sale keeps its number, its lines, its payment and the stock it took.
    EXPECT_EQ(venda(cod), "N|17.5000|1");
    EXPECT_EQ(contagens(cod), "2|1|0|99,99");
}
