// The sale against other sessions working on the same rows: the sale's row lock, the register of
// the first item, a stale payment screen, rows deleted elsewhere, a register closed under an open
// sale, and no box shown while a transaction is open.
#include "kolva/sale/sale_payment.h"
#include "tests/support/lock_pause.h"
#include "tests/support/nfce_fixture.h"
#include "tests/support/venda_fixture.h"
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace kolva;
using namespace kolva::test;
using sale::PagamentoVenda;
using text::Currency;

namespace {

// Also runs `aoPerguntar` while a question waits (another session working meanwhile). A box shown
// inside a transaction fails the test (AvisosGravados).
class AvisosVigiados : public AvisosGravados {
public:
    bool pergunta(const QString& caption, const QString& texto) override {
        const bool resposta = AvisosGravados::pergunta(caption, texto);
        if (aoPerguntar) aoPerguntar();
        return resposta;
    }
    std::function<void()> aoPerguntar;
};

// One screen (sale + payment screen) on its own connection, as a second instance of the program;
// the user logged in on station "CAIXA01" is ADMIN unless `usuario` names another.
struct Tela {
    Tela(db::Connection& c, QTemporaryDir& dir, int usuario = 1)
        : banco(c), settings(dir.path()), clock(QDateTime(QDate(2026, 3, 10), QTime(9, 30))) {
        sessao = sessaoAdmin(c);
        if (usuario != 1) {
            db::Query u(c, "select * from senhas where COD=:U");
            u.bind("U", usuario).exec();
            sessao.usuario = u.record();
        }
        sessao.CodConsumidorFinal =
            scalar(c, "select COD from clientes where NOME='CONSUMIDOR FINAL'").toInt();
        venda = std::make_unique<sale::Venda>(c, sessao, clock, balanca, avisos);
        pag = std::make_unique<PagamentoVenda>(*venda, c, sessao, avisos);
    }
    bool item(int produto, const QString& quant = QStringLiteral("1")) {
        const std::optional<sale::Produto> p = venda->produtoPorCod(produto);
        return venda->InserirItem(*p, p->COD_BARRAS, quant);
    }
    void paga() {
        venda->abrePagamento();
        pag->abre();
    }
    bool enter(const QString& valor = {}) {
        pag->btPagLimparClick();
        for (QChar c : valor)
            pag->digita(c);
        return pag->btPagEnterClick();
    }
    QString ultimoAviso() const { return avisos.avisos.empty() ? QString() : avisos.avisos.back().texto; }

    db::Connection& banco;
    settings::StationSettings settings;
    sys::FixedClock clock;
    scale::Scale balanca;
    AvisosVigiados avisos;
    shell::Session sessao;
    std::unique_ptr<sale::Venda> venda;
    std::unique_ptr<PagamentoVenda> pag;
};

class Travas : public ::testing::Test {
protected:
    Travas() {
        TestDatabase::instance().reset();
        configFiscal(testDb());
        db::Query(testDb(), "insert into clientes (NOME, DEL) values ('CONSUMIDOR FINAL', 'N')").exec();
        caixa = abreCaixa(testDb());
        arroz = addProduto(testDb(), {{}, "7890000000017", "ARROZ", 10.00});
        feijao = addProduto(testDb(), {{}, "7890000000024", "FEIJAO", 7.50});
        outra = TestDatabase::instance().openAnother(QStringLiteral("sessaoB"));
        a = std::make_unique<Tela>(testDb(), dir);
        a->venda->abreTela(a->settings);
    }
    QVariant valor(const db::Sql& sql, int cod) { return scalar(testDb(), sql, {{"C", cod}}); }
    QString somaItens(int cod) {
        return valor("select coalesce(sum(PRECOPROD), 0) from detmovimento where CODMOV=:C", cod).toString();
    }

    QTemporaryDir dir;
    int caixa = 0, arroz = 0, feijao = 0;
    std::unique_ptr<db::Connection> outra;
    std::unique_ptr<Tela> a;
};

} // namespace

// The sale's row lock: another session finishing the sale while an item is being written waits
// for it, so the total it records holds that item.
TEST_F(Travas, AFinishElsewhereWaitsForTheItemBeingWritten) {
    ASSERT_TRUE(a->item(arroz));
    const int cod = a->venda->VendaAtual;
    PausaEscrita pausa(QStringLiteral("detmovimento"), PausaEscrita::Insert);
    const Corrida r = corrida(
        pausa, testDb(), [this] { a->item(feijao); },
        [cod](db::Connection& c) {
            db::Transaction t(c);
            db::Query(c, "select ABERTO from movimento where COD=:C for update;").bind("C", cod).exec();
            db::Query(c, "update movimento set ABERTO='N', VALOR=(select coalesce(sum(PRECOPROD), 0) from "
                         "detmovimento where CODMOV=:C) where COD=:C and ABERTO='S';")
                .bind("C", cod)
                .exec();
            t.commit();
        });
    ASSERT_TRUE(r.pausou);
    EXPECT_EQ(valor("select ABERTO from movimento where COD=:C", cod).toString(), "N");
    EXPECT_EQ(valor("select VALOR from movimento where COD=:C", cod).toString(), somaItens(cod));
}

// The register looked up for the first item is locked and checked again when the sale is written:
// one closed meanwhile (here while the wholesale question waits) gets no sale.
TEST_F(Travas, TheFirstItemOpensNoSaleInARegisterClosedMeanwhile) {
    const int atacado = addProduto(testDb(), {{}, "7890000000031", "OLEO", 9.00, 100, "UN", 8.00, 10});
    a->venda->VendaAtacado = true;
    a->avisos.respostas = {true};
    a->avisos.aoPerguntar = [this] { db::Query(*outra, "update caixa set STATUS='F'").exec(); };
    for (QChar c : QStringLiteral("7890000000031\r"))
        a->venda->FormKeyPress(c);
    EXPECT_EQ(a->avisos.perguntas.size(), 1);
    EXPECT_EQ(a->ultimoAviso(), QStringLiteral("Caixa Fechado, Abrir Caixa para Continuar!"));
    EXPECT_EQ(scalar(testDb(), "select count(*) from movimento").toInt(), 0);
    EXPECT_EQ(scalar(testDb(), "select count(*) from detmovimento").toInt(), 0);
    EXPECT_EQ(scalar(testDb(), "select QUANT from produtos where COD=:C", {{"C", atacado}}).toDouble(),
              100.0);
    EXPECT_EQ(a->venda->VendaAtual, 0);
}

// A payment screen opened before another session added or removed an item neither records a
// payment nor finishes on its old total: it says so and shows the sale as it now stands.
TEST_F(Travas, AStalePaymentScreenRecordsNothingAndReloads) {
    struct Caso {
        const char* nome;
        bool removeNaOutra; // the other screen removes FEIJAO instead of adding it
        bool pagaAntes;     // the payment was recorded before the change
        const char* total;  // the sale's total after the change
    } casos[] = {{"item added, then pay", false, false, "17,50"},
                 {"item added, then finish", false, true, "17,50"},
                 {"item removed, then finish", true, true, "10,00"}};
    for (const Caso& k : casos) {
        SCOPED_TRACE(k.nome);
        a->venda->PreparaPDV();
        ASSERT_TRUE(a->item(arroz));
        if (k.removeNaOutra) {
            ASSERT_TRUE(a->item(feijao));
        }
        const int cod = a->venda->VendaAtual;
        a->paga();
        if (k.pagaAntes) {
            EXPECT_FALSE(a->enter()); // paid in full
        }
        const int pagos = scalar(testDb(), "select count(*) from pagamentos").toInt();
        {
            Tela b(*outra, dir);
            b.venda->abreTela(b.settings);
            ASSERT_EQ(b.venda->VendaAtual, cod);
            if (k.removeNaOutra) {
                b.venda->setItemAtual(1);
                ASSERT_TRUE(b.venda->RemoverItem());
            } else {
                ASSERT_TRUE(b.item(feijao));
            }
        }
        a->avisos.avisos.clear();
        if (k.pagaAntes) {
            EXPECT_FALSE(a->pag->btPagFinalizarClick({}, a->clock).fechada);
        } else {
            EXPECT_FALSE(a->enter()); // pays the rest
        }
        EXPECT_EQ(scalar(testDb(), "select count(*) from pagamentos").toInt(), pagos);
        EXPECT_EQ(valor("select ABERTO from movimento where COD=:C", cod).toString(), "S");
        EXPECT_EQ(a->avisos.avisos.size(), 1u) << a->avisos.textos().join('|').toStdString();
        EXPECT_TRUE(a->ultimoAviso().startsWith(
            QStringLiteral("Os itens ou os pagamentos da venda %1 foram alterados em outra sessão.\r")
                .arg(cod)))
            << a->ultimoAviso().toStdString();
        // Reloaded: the screen now shows what the items hold, and finishes on it.
        EXPECT_EQ(sale::textoPagamento(a->pag->valorTotal()), QString::fromLatin1(k.total));
        EXPECT_EQ(a->venda->itens().size(), k.removeNaOutra ? 1 : 2);
        for (int n = int(a->pag->linhas().size()); n > 0; --n)
            a->pag->apagaPagamento(0);
        EXPECT_FALSE(a->enter());
        EXPECT_TRUE(a->pag->btPagFinalizarClick({}, a->clock).fechada);
        EXPECT_EQ(valor("select VALOR from movimento where COD=:C", cod).toString(), somaItens(cod));
        db::Query(testDb(), "delete from pagamentos").exec();
    }
}

// A finish that meets the sale finished elsewhere says so only after its transaction ended.
TEST_F(Travas, TheFinishedElsewhereBoxWaitsOutsideTheTransaction) {
    ASSERT_TRUE(a->item(arroz));
    const int cod = a->venda->VendaAtual;
    a->paga();
    EXPECT_FALSE(a->enter());
    Tela b(*outra, dir);
    b.venda->abreTela(b.settings); // the same sale, paid in full, on a second screen
    b.paga();
    EXPECT_TRUE(a->pag->btPagFinalizarClick({}, a->clock).fechada);
    EXPECT_FALSE(b.pag->btPagFinalizarClick({}, b.clock).fechada);
    EXPECT_EQ(b.ultimoAviso(), QStringLiteral("A venda %1 já foi finalizada!").arg(cod));
}

// Rows deleted by another session since a screen listed them are not written into the sale.
TEST_F(Travas, RowsDeletedElsewhereAreNotTaken) {
    ASSERT_TRUE(a->item(arroz));
    const int cod = a->venda->VendaAtual;
    db::Query(testDb(), "insert into clientes (NOME, DEL) values ('MARIA', 'N')").exec();
    const int maria = scalar(testDb(), "select COD from clientes where NOME='MARIA'").toInt();
    addTipoPagamento(testDb(), QStringLiteral("Cartão"), 4, 3, "11.222.333/0001-44", "01", 0);
    a->venda->carregaPagamentos();
    struct Caso {
        const char* nome;
        db::Sql apaga;
        std::function<bool()> faz;
        const char* aviso;
    } casos[] = {
        {"product from an open price lookup", "update produtos set DEL='S' where NOME='FEIJAO'",
         [&] {
             const std::optional<sale::Produto> p = a->venda->produtoPorCod(feijao);
             return a->venda->InserirItem(*p, p->COD_BARRAS, "1");
         },
         "O produto FEIJAO foi excluído em outra sessão.\rO item não foi adicionado."},
        {"customer from the customer panel", "update clientes set DEL='S' where NOME='MARIA'",
         [&] {
             a->venda->confirmaCliente(maria, "MARIA");
             return a->venda->ClienteAtual == maria;
         },
         "O cliente MARIA foi excluído em outra sessão.\rO cliente da venda não foi alterado; a lista foi "
         "recarregada."},
        {"payment type of an open payment screen", "delete from tipospagamento where NOME='Cartão'",
         [&] {
             a->paga();
             for (int i = 0; i < a->venda->listPagamentos().size(); ++i)
                 if (a->venda->listPagamentos()[i].nome == QStringLiteral("Cartão")) a->pag->escolheTipo(i);
             return !a->enter("5,00") && a->venda->FormaPagamentoAtual != QStringLiteral("Cartão") &&
                    scalar(testDb(), "select count(*) from pagamentos").toInt() == 1;
         },
         "A forma de pagamento Cartão foi excluída em outra sessão.\rO pagamento não foi gravado; a lista de "
         "formas de pagamento foi recarregada."},
    };
    const auto estado = [&] {
        return scalar(testDb(),
                      "select concat((select CODCLI from movimento where COD=:C), '|', (select count(*) from "
                      "detmovimento), '|', (select group_concat(QUANT order by COD) from produtos), '|', "
                      "(select count(*) from pagamentos))",
                      {{"C", cod}})
            .toString();
    };
    for (const Caso& k : casos) {
        SCOPED_TRACE(k.nome);
        const QString antes = estado();
        db::Query(*outra, k.apaga).exec();
        a->avisos.avisos.clear();
        EXPECT_FALSE(k.faz());
        EXPECT_EQ(estado(), antes);
        EXPECT_EQ(a->ultimoAviso(), QString::fromUtf8(k.aviso));
    }
    for (const sale::TipoPagamentoItem& t : a->venda->listPagamentos())
        EXPECT_NE(t.nome, QStringLiteral("Cartão"));
}

// A sale left open in a register that another session closed can still be cancelled: the refused
// item keeps it on the screen, and a later showing of the screen finds it again.
TEST_F(Travas, ASaleOpenInARegisterClosedElsewhereCanBeCancelled) {
    ASSERT_TRUE(a->item(arroz));
    ASSERT_TRUE(a->item(feijao));
    const int cod = a->venda->VendaAtual;
    // Another instance closes the register and opens a new one for the same user.
    db::Query(*outra, "update caixa set STATUS='F' where COD=:C").bind("C", caixa).exec();
    abreCaixa(*outra);
    EXPECT_FALSE(a->item(arroz));
    const QString soCancelar =
        QStringLiteral("A venda %1 continua aberta e só pode ser cancelada: tecle F6 (Cancelar Venda).")
            .arg(cod);
    EXPECT_EQ(a->ultimoAviso(), QStringLiteral("O caixa %1 desta venda já foi fechado.\rO item ARROZ não foi "
                                               "adicionado.\r")
                                        .arg(caixa) +
                                    soCancelar);
    EXPECT_EQ(a->venda->VendaAtual, cod);

    // The program started again: the sale is found and can be cancelled.
    Tela nova(testDb(), dir);
    nova.venda->abreTela(nova.settings);
    EXPECT_EQ(nova.venda->VendaAtual, cod);
    EXPECT_EQ(nova.venda->itens().size(), 2);
    EXPECT_EQ(
        nova.ultimoAviso(),
        QStringLiteral("A venda %1 ficou aberta no caixa %2, que já foi fechado.\r").arg(cod).arg(caixa) +
            soCancelar);
    EXPECT_TRUE(nova.venda->CancelarVenda());
    EXPECT_EQ(valor("select count(*) from movimento where COD=:C", cod).toInt(), 0);
    EXPECT_EQ(scalar(testDb(), "select count(*) from cancelamento").toInt(), 2);
    EXPECT_EQ(scalar(testDb(), "select QUANT from produtos where COD=:C", {{"C", arroz}}).toDouble(), 100.0);
    EXPECT_EQ(nova.venda->VendaAtual, 0);
}

// A sale left open in a register closed since returns only to the user who left it open: another
// user of the same station starts a sale of his own, and the sale stays as it was for its user.
TEST_F(Travas, ASaleOpenInAClosedRegisterReturnsOnlyToItsUser) {
    db::Query(testDb(), "insert into senhas (NOME, LOGIN, SENHA, NIVEL, DEL) values ('JOAO', 'JOAO', '1', "
                        "'CAIXA', 'N')")
        .exec();
    const int joao = scalar(testDb(), "select COD from senhas where LOGIN='JOAO'").toInt();
    const int caixaJoao = abreCaixa(*outra, joao);
    int cod = 0;
    {
        Tela j(*outra, dir, joao);
        j.venda->abreTela(j.settings);
        ASSERT_TRUE(j.item(feijao));
        cod = j.venda->VendaAtual;
    }
    db::Query(*outra, "update caixa set STATUS='F' where COD=:C").bind("C", caixaJoao).exec();

    // ADMIN, with his own register open, shows the screen on the same station.
    a->avisos.avisos.clear();
    a->venda->abreTela(a->settings);
    EXPECT_EQ(a->venda->VendaAtual, 0);
    EXPECT_TRUE(a->venda->itens().isEmpty());
    EXPECT_EQ(a->venda->painel().venda, QStringLiteral("Venda Fechada"));
    EXPECT_TRUE(a->avisos.avisos.empty()) << a->avisos.textos().join('|').toStdString();
    ASSERT_TRUE(a->item(arroz));
    EXPECT_NE(a->venda->VendaAtual, cod);
    EXPECT_EQ(valor("select CODCAIXA from movimento where COD=:C", a->venda->VendaAtual).toInt(), caixa);
    EXPECT_EQ(valor("select ABERTO from movimento where COD=:C", cod).toString(), "S");
    EXPECT_EQ(valor("select count(*) from detmovimento where CODMOV=:C", cod).toInt(), 1);

    // JOAO, back with a new register, finds it to cancel it.
    abreCaixa(*outra, joao);
    Tela j(*outra, dir, joao);
    j.venda->abreTela(j.settings);
    EXPECT_EQ(j.venda->VendaAtual, cod);
    EXPECT_TRUE(j.ultimoAviso().startsWith(
        QStringLiteral("A venda %1 ficou aberta no caixa %2, que já foi fechado.\r")
            .arg(cod)
            .arg(caixaJoao)));
}

// A pre-sale imported at the till and left open in the till's register, closed since, returns to
// the owner of that register to be cancelled, never to the pre-seller who took it.
TEST_F(Travas, APreSaleImportedAndLeftOpenInAClosedRegisterReturnsToTheTillsUser) {
    db::Query(testDb(), "insert into senhas (NOME, LOGIN, SENHA, NIVEL, DEL) values ('JOAO', 'JOAO', '1', "
                        "'CAIXA', 'N')")
        .exec();
    const int joao = scalar(testDb(), "select COD from senhas where LOGIN='JOAO'").toInt();
    abreCaixa(*outra, joao);
    int pre = 0;
    {
        Tela j(*outra, dir, joao);
        j.sessao.MaquinaAtual = QStringLiteral("PREVENDA01");
        j.venda->ModoPDV = QStringLiteral("P");
        j.venda->abreTela(j.settings);
        ASSERT_TRUE(j.item(feijao));
        pre = j.venda->fechaPreVenda();
        ASSERT_NE(pre, 0);
    }
    ASSERT_TRUE(a->venda->importaPreVenda(pre));
    ASSERT_EQ(a->venda->VendaAtual, pre);
    EXPECT_EQ(valor("select USUARIO from movimento where COD=:C", pre).toInt(), joao);
    db::Query(*outra, "update caixa set STATUS='F' where COD=:C").bind("C", caixa).exec();

    // The pre-seller, on the till's station with a register of his own, starts afresh.
    {
        Tela j(*outra, dir, joao);
        j.venda->abreTela(j.settings);
        EXPECT_EQ(j.venda->VendaAtual, 0);
        EXPECT_TRUE(j.avisos.avisos.empty()) << j.avisos.textos().join('|').toStdString();
    }

    // The till's user, back with a new register, finds it and cancels it: nothing stays open.
    abreCaixa(*outra);
    Tela nova(testDb(), dir);
    nova.venda->abreTela(nova.settings);
    EXPECT_EQ(nova.venda->VendaAtual, pre);
    EXPECT_EQ(nova.venda->itens().size(), 1);
    EXPECT_TRUE(nova.ultimoAviso().startsWith(
        QStringLiteral("A venda %1 ficou aberta no caixa %2, que já foi fechado.\r").arg(pre).arg(caixa)));
    EXPECT_TRUE(nova.venda->CancelarVenda());
    EXPECT_EQ(scalar(testDb(), "select count(*) from movimento where ABERTO='S'").toInt(), 0);
}

// A customer chosen before the first item and deleted elsewhere meanwhile (marked deleted or its
// row gone) is not written into the sale: the item is refused and not shown, the message names the
// customer as the screen showed it, the screen goes back to the consumer, and the next item sells
// to it.
TEST_F(Travas, ACustomerChosenBeforeTheFirstItemAndDeletedElsewhereIsNotWritten) {
    const struct {
        const char* nome;
        db::Sql exclusao;
    } casos[] = {{"MARIA", "update clientes set DEL='S' where COD=:C"},
                 {"JOSE", "delete from clientes where COD=:C"}};
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.nome);
        const QString nome = QString::fromUtf8(caso.nome);
        db::Query(testDb(), "insert into clientes (NOME, DEL) values (:N, 'N')").bind("N", nome).exec();
        const int cliente = scalar(testDb(), "select COD from clientes where NOME=:N", {{"N", nome}}).toInt();
        ASSERT_TRUE(a->venda->confirmaCliente(cliente, nome));
        EXPECT_EQ(a->venda->painel().operador,
                  QStringLiteral("Kolva - Operador: ADMIN - VENDA AO CLIENTE: ") + nome);
        db::Query(*outra, caso.exclusao).bind("C", cliente).exec();

        for (QChar c : QStringLiteral("7890000000017\r"))
            a->venda->FormKeyPress(c);
        EXPECT_EQ(a->ultimoAviso(),
                  QStringLiteral("O cliente %1 foi excluído em outra sessão.\rO item ARROZ não "
                                 "foi adicionado; o cliente da venda voltou a ser o consumidor "
                                 "final.")
                      .arg(nome));
        EXPECT_EQ(scalar(testDb(), "select count(*) from movimento").toInt(), 0);
        EXPECT_EQ(scalar(testDb(), "select count(*) from detmovimento").toInt(), 0);
        EXPECT_EQ(scalar(testDb(), "select QUANT from produtos where COD=:C", {{"C", arroz}}).toDouble(),
                  100.0);
        EXPECT_EQ(a->venda->VendaAtual, 0);
        EXPECT_EQ(a->venda->ClienteAtual, a->sessao.CodConsumidorFinal);
        EXPECT_EQ(a->venda->painel().operador,
                  QStringLiteral("Kolva - Operador: ADMIN - VENDA AO CONSUMIDOR"));
        EXPECT_EQ(a->venda->painel().codigo, QString());
        EXPECT_EQ(a->venda->painel().descricao, QString());
    }

    ASSERT_TRUE(a->item(arroz));
    EXPECT_EQ(valor("select CODCLI from movimento where COD=:C", a->venda->VendaAtual).toInt(),
              a->sessao.CodConsumidorFinal);
}
