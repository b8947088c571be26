// Taking a pre-sale into a register while another station closes that register: the import
// waits for the close and then leaves the pre-sale waiting, with nothing written.
#include "kolva/sale/fechamento_caixa.h"
#include "kolva/sale/venda.h"
#include "tests/support/lock_pause.h"
#include "tests/support/venda_fixture.h"
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace kolva;
using namespace kolva::test;

namespace {

const QDateTime Agora(QDate(2026, 3, 10), QTime(9, 30));

// One till: its session on the given connection and its sale screen's logic.
struct Caixa {
    explicit Caixa(db::Connection& c) : settings(dir.path()), relogio(Agora) {
        sessao = sessaoAdmin(c);
        venda = std::make_unique<sale::Venda>(c, sessao, relogio, balanca, avisos);
        venda->abreTela(settings);
    }
    QTemporaryDir dir;
    settings::StationSettings settings;
    sys::FixedClock relogio;
    scale::Scale balanca;
    AvisosGravados avisos;
    shell::Session sessao;
    std::unique_ptr<sale::Venda> venda;
};

// A pre-sale of one item, closed and waiting at the till.
int preVenda() {
    const int p = addProduto(testDb(), {1, "7890000000017", "AGUA", 2.5, 10});
    db::Query mov(testDb(), "insert into movimento (DATAHORA, ABERTO, USUARIO, MAQUINA, TIPO, CODCLI) "
                            "values (:D, 'N', 1, 'PREVENDA01', 'P', 1)");
    mov.bind("D", Agora).exec();
    db::Query(testDb(), "insert into detmovimento (CODMOV, ITEM, CODPROD, COD_BARRAS, QUANT, PRECOPROD) "
                        "values (:M, 1, :P, '7890000000017', 1, 2.5)")
        .bind("M", mov.lastInsertId())
        .bind("P", p)
        .exec();
    return int(mov.lastInsertId());
}

} // namespace

// The close is held in its first write, its register locked; the till imports meanwhile.
TEST(PreVendaCaixa, AnImportWhileTheRegisterIsBeingClosedWaitsAndWritesNothing) {
    TestDatabase::instance().reset();
    const int cx = abreCaixa(testDb());
    db::Query(testDb(), "insert into detcaixa (CODCAIXA, CODTIPOPAG, VALOR, TIPO) values (:C, 1, 0, 'P')")
        .bind("C", cx)
        .exec();
    const int pre = preVenda();
    PausaEscrita pausa(QStringLiteral("detcaixa"), PausaEscrita::Update);
    sale::FechamentoCaixa fechamento;
    bool importada = true;
    QStringList avisos;
    EXPECT_TRUE(corrida(
                    pausa, [&](db::Connection& c) { fechamento = sale::FechaCaixa(c, cx, 1, Agora, false); },
                    [&](db::Connection& c) {
                        Caixa till(c);
                        importada = till.venda->importaPreVenda(pre);
                        avisos = till.avisos.textos();
                    })
                    .esperou)
        << "the second station did not wait for the first one's lock";
    EXPECT_TRUE(fechamento.fechado);
    EXPECT_FALSE(importada);
    EXPECT_EQ(avisos,
              QStringList({QStringLiteral("O caixa %1 foi fechado em outra sessão. A pré-venda %2 não "
                                          "foi importada.\rAbra um caixa para continuar.")
                               .arg(cx)
                               .arg(pre)}));
    EXPECT_EQ(scalar(testDb(),
                     "select concat(ABERTO, TIPO, coalesce(CODCAIXA, 0)) from movimento where COD=:C",
                     {{"C", pre}})
                  .toString(),
              "NP0");
}
