// The sale screen when a write's answer is lost on the way back (a relay drops the link at the
// COMMIT): once the link is back the screen finds out from the tables what the write did and goes
// on from there, and what it shows afterwards is what the tables hold.
#include "kolva/platform/print/print_sink.h"
#include "kolva/sale/TfrmCupomNaoFiscal.h"
#include "kolva/sale/TfrmPDV.h"
#include "tests/support/fake_dialogs.h"
#include "tests/support/link_proxy.h"
#include "tests/support/nfce_fixture.h"
#include "tests/support/shell_app.h"
#include "tests/support/venda_fixture.h"
#include <QDir>
#include <QMap>
#include <functional>
#include <gtest/gtest.h>

using namespace kolva;
using namespace kolva::test;

namespace {

const QString NadaGravado = QStringLiteral("A conexão com o banco de dados foi perdida e a operação não foi "
                                           "concluída: nada dela foi gravado. Tente novamente.");
const QString TalvezGravado = QStringLiteral("A conexão com o banco de dados foi perdida durante a gravação. "
                                             "Confira se ela foi concluída antes de repeti-la.");

class RespostaPerdida : public ::testing::Test {
protected:
    void SetUp() override {
        TestDatabase::instance().reset();
        configFiscal(testDb());
        shell = std::make_unique<ShellApp>();
        pdv = shell->app->addForm(std::make_unique<TfrmPDV>());
        cupom = shell->app->addForm(std::make_unique<TfrmCupomNaoFiscal>());
        shell->createMain()->show();
        shell->login("ADMIN", "123");
        ASSERT_TRUE(shell->inicial->isEnabled()) << dialogs.texts().join('|').toStdString();
        abreCaixa(testDb());
        impressoraBalcao(shell->app->settings());
        shell->session().ControleEstoque = true;
        shell->app->startup().IniModeloFiscal = "NFCE";
        shell->app->startup().IniCaminhoCupomFiscal = QDir(shell->app->programFolder()).filePath("emissor/");
        addProduto(testDb(), {1, "7890000000017", "AGUA MINERAL", 2.5, 100});
        addProduto(testDb(), {2, "7890000000024", "PAO DE QUEIJO", 1.25, 100});
        db::Query(testDb(), "insert into clientes (NOME, DEL) values ('MARIA', 'N')").exec();
        // The program's link goes through the relay.
        db::ConnectionParams params = shell->app->db().params();
        params.server = proxy.server();
        params.reconnectSeconds = 1;
        shell->app->db().open(params);
        dialogs.clear();
    }
    void TearDown() override {
        pdv = nullptr;
        shell.reset();
    }
    QDir emissor() const { return QDir(QDir(shell->app->programFolder()).filePath("emissor")); }
    QStringList notas() const { return emissor().entryList(QDir::Files); }
    QStringList pendentes() const {
        return QDir(shell->app->programFolder()).entryList({"FinalizandoVenda*"}, QDir::Files);
    }
    void key(int k, Qt::KeyboardModifiers m = Qt::NoModifier) {
        QTest::keyClick(pdv, static_cast<Qt::Key>(k), m);
    }
    void scan(const QString& code) {
        QTest::keyClicks(pdv, code);
        key(Qt::Key_Return);
    }
    // The screen shown afresh from the main window, as the next opening does.
    void abreTela() {
        pdv->close();
        shell->inicial->btPDVCaixa->click();
        ASSERT_TRUE(pdv->isVisible());
    }
    // A sale of one water on the payment screen, its rest recorded in cash.
    void pagando() {
        scan("7890000000017");
        key(Qt::Key_F4);
        key(Qt::Key_Return);
        ASSERT_EQ(pdv->lbPagTotalRestante->text(), "0,00");
    }
    int count(const db::Sql& sql) { return scalar(testDb(), sql).toInt(); }
    // The boxes shown, the questions apart.
    QStringList caixas() const {
        QStringList t;
        for (const ui::DialogRequest& d : dialogs.shown())
            if (d.kind != ui::DialogKind::Question) t << d.text;
        return t;
    }
    // What the tables of a sale hold, without the keys that a run of its own changes.
    QString tabelas() {
        return scalar(
                   testDb(),
                   "select concat_ws(' | ', "
                   "coalesce((select group_concat(concat_ws(' ', TIPO, ABERTO, CODCLI) order by COD) "
                   "from movimento), ''), "
                   "coalesce((select group_concat(concat_ws(' ', DESCRICAO, QUANT, PRECOPROD) order by COD) "
                   "from detmovimento), ''), "
                   "coalesce((select group_concat(concat_ws(' ', FORMA, VALOR, VALORPAGO) order by COD) "
                   "from pagamentos), ''), "
                   "(select group_concat(QUANT order by COD) from produtos), "
                   "(select count(*) from cancelamento))")
            .toString();
    }
    // Each row of the sale's rows of a table as "A B" (two columns of the statement), and the same of
    // two columns of a grid.
    static QStringList linhas(const db::Sql& sql, const QVariant& venda) {
        db::Query q(testDb(), sql);
        q.bind("C", venda.isNull() ? 0 : venda.toInt()).exec();
        QStringList t;
        for (q.first(); !q.eof(); q.next())
            t << q.str("A") + " " + q.str("B");
        return t;
    }
    static QStringList linhas(const QTableView* grade, int a, int b) {
        QStringList t;
        for (int r = 0; r < grade->model()->rowCount(); ++r)
            t << grade->model()->index(r, a).data().toString() + " " +
                     grade->model()->index(r, b).data().toString();
        return t;
    }
    // No sale open twice, and the screen shows the tables: the open sale, its items, its total.
    void mostraAsTabelas() {
        ASSERT_LE(count("select count(*) from movimento where ABERTO='S'"), 1);
        const QVariant aberta = scalar(testDb(), "select COD from movimento where ABERTO='S'");
        const QStringList tela = linhas(pdv->gridClientes, 1, 4);
        EXPECT_EQ(tela, linhas("select DESCRICAO as A, format(PRECOPROD, 2, 'pt_BR') as B from detmovimento "
                               "where CODMOV=:C order by COD",
                               aberta));
        EXPECT_EQ(pdv->venda().VendaAtual, aberta.isNull() ? 0 : aberta.toInt());
        EXPECT_EQ(pdv->panelVenda->text(), aberta.isNull() ? "Venda Fechada" : "Venda Aberta");
        if (aberta.isNull()) return;
        EXPECT_EQ(pdv->panelTotalPagar->text(),
                  scalar(testDb(),
                         "select format(sum(PRECOPROD), 2, 'pt_BR') from detmovimento where CODMOV=:C",
                         {{"C", aberta}})
                      .toString());
        // The last item in the panels (a sale resumed at the opening shows none).
        if (!tela.isEmpty() && !pdv->panelDescricao->text().isEmpty()) {
            EXPECT_EQ(pdv->panelDescricao->text() + " " + pdv->panelPrecoTotal->text(), tela.back());
        }
        // The sale's customer in the header.
        const QString cliente = scalar(testDb(),
                                       "select clientes.NOME from movimento inner join clientes on "
                                       "clientes.COD=movimento.CODCLI where movimento.COD=:C",
                                       {{"C", aberta}})
                                    .toString();
        const QString cabecalho = pdv->panelOperador->text();
        if (cliente == "CONSUMIDOR FINAL")
            EXPECT_TRUE(cabecalho.endsWith(" - VENDA AO CONSUMIDOR") || cabecalho.endsWith(": " + cliente))
                << cabecalho.toStdString();
        else
            EXPECT_TRUE(cabecalho.endsWith(" - VENDA AO CLIENTE: " + cliente)) << cabecalho.toStdString();
        if (!pdv->panelPagamento->isVisible()) return;
        // The payments and their sums.
        EXPECT_EQ(linhas(pdv->gridBalcaoPagamentos, 0, 1),
                  linhas("select FORMA as A, format(VALOR, 2, 'pt_BR') as B from pagamentos where CODMOV=:C "
                         "order by COD",
                         aberta));
        EXPECT_EQ(pdv->lbPagSomaPagamentos->text(),
                  scalar(testDb(),
                         "select format(coalesce(sum(VALOR), 0), 2, 'pt_BR') from pagamentos where CODMOV=:C",
                         {{"C", aberta}})
                      .toString());
        EXPECT_EQ(pdv->lbPagTotalPago->text(),
                  scalar(testDb(),
                         "select format(coalesce(sum(VALORPAGO), 0), 2, 'pt_BR') from pagamentos "
                         "where CODMOV=:C",
                         {{"C", aberta}})
                      .toString());
    }
    // A pre-sale of one water taken at the pre-sale screen.
    void preVenda() {
        pdv->close();
        shell->inicial->btPDVPreVenda->click();
        scan("7890000000017");
    }
    void finalizaComOServidorLonge(bool aplica);
    void limpa() {
        db::Query(testDb(), "delete from pagamentos").exec();
        db::Query(testDb(), "delete from detmovimento").exec();
        db::Query(testDb(), "delete from movimento").exec();
        db::Query(testDb(), "update config set CONTADORNFCE=0").exec();
        db::Query(testDb(), "update produtos set QUANT=100").exec();
        db::Query(testDb(), "delete from cancelamento").exec();
        emissor().removeRecursively();
        cupom->hide();
        for (QWidget* p :
             {pdv->panelCliente, pdv->panelPreVendas, pdv->panelNumPrevenda, pdv->panelConfirmaPreVenda})
            p->hide();
        shell->app->startup().IniTipoF.clear();
    }

    FakeDialogs dialogs;
    print::CaptureSink sink{{"BALCAO"}, "BALCAO"};
    LinkProxy proxy{testServerHost(), testServerPort()};
    std::unique_ptr<ShellApp> shell;
    TfrmPDV* pdv = nullptr;
    TfrmCupomNaoFiscal* cupom = nullptr;
};

} // namespace

// Each write of the screen, its COMMIT applied and the answer lost, or the COMMIT lost with the
// link (nothing applied; the screen cannot tell the two apart but by the tables). Applied: nothing
// is said and the screen goes on as if the answer had come. Not applied: "nada dela foi gravado",
// the tables as before, what the cashier typed kept, and the same action, repeated, is done once.
// Either way the tables end as the action done once leaves them, and the screen shows them.
TEST_F(RespostaPerdida, TheScreenFindsOutWhatTheWriteDidAndShowsTheTables) {
    struct Caso {
        const char* nome;
        std::function<void()> antes, acao;
        int vendas, itens; // sale and item rows once the action is done
        bool nfce, cupom;
        std::function<void()> depois = [] {}; // what the screen goes on to do from there
    };
    const Caso casos[] = {
        {"first scan of a sale", [] {}, [&] { scan("7890000000024"); }, 1, 1, false, false},
        {"scan in a sale", [&] { scan("7890000000017"); }, [&] { scan("7890000000024"); }, 1, 2, false,
         false},
        {"finish with the NFC-e",
         [&] {
             shell->app->startup().IniTipoF = "1";
             pagando();
         },
         [&] { key(Qt::Key_Return); }, 1, 1, true, false},
        {"finish with the receipt", [&] { pagando(); }, [&] { key(Qt::Key_Return); }, 1, 1, false, true},
        {"payment of an amount typed",
         [&] {
             scan("7890000000017");
             key(Qt::Key_F4);
             key(Qt::Key_5, Qt::KeypadModifier);
         },
         [&] { key(Qt::Key_Return); }, 1, 1, false, false,
         [&] {
             // Change due, nothing left to pay: Enter finishes, and no other session is blamed.
             EXPECT_EQ(pdv->lbTroco->text(), "2,50");
             dialogs.clear();
             key(Qt::Key_Return);
             EXPECT_TRUE(caixas().isEmpty()) << caixas().join('|').toStdString();
             EXPECT_EQ(count("select count(*) from movimento where ABERTO='N' and VALORPAGO=5"), 1);
             EXPECT_TRUE(cupom->isVisible());
             mostraAsTabelas();
         }},
        {"deleting a payment", [&] { pagando(); },
         [&] {
             emit pdv->gridBalcaoPagamentos->doubleClicked(pdv->gridBalcaoPagamentos->model()->index(0, 0));
         },
         1, 1, false, false},
        {"cancelling the current item",
         [&] {
             scan("7890000000017");
             scan("7890000000024");
         },
         [&] {
             key(Qt::Key_F5);
             key(Qt::Key_Return);
         },
         1, 1, false, false},
        {"cancelling the sale", [&] { scan("7890000000017"); },
         [&] {
             key(Qt::Key_F6);
             key(Qt::Key_Return);
         },
         0, 0, false, false},
        {"closing a pre-sale", [&] { preVenda(); },
         [&] {
             key(Qt::Key_F4);
             key(Qt::Key_Return);
             // Its number, when it is closed.
             const QVariant fechada = scalar(testDb(), "select COD from movimento where ABERTO='N'");
             EXPECT_EQ(pdv->panelNumPrevenda->isVisible(), !fechada.isNull());
             if (!pdv->panelNumPrevenda->isVisible()) return;
             EXPECT_EQ(pdv->lbNumeroPreVenda->text(), fechada.toString());
             key(Qt::Key_Escape);
         },
         1, 1, false, false},
        {"taking a pre-sale over at the till",
         [&] {
             preVenda();
             key(Qt::Key_F4);
             key(Qt::Key_Return);
             key(Qt::Key_Escape);
             abreTela();
             key(Qt::Key_F8);
             QTest::keyClicks(pdv->edNumPreVenda, scalar(testDb(), "select COD from movimento").toString());
             key(Qt::Key_Return);
         },
         [&] {
             key(Qt::Key_F10);
             key(Qt::Key_Return);
             // Not taken: the list again, the number as typed.
             if (pdv->venda().VendaAtual != 0) return;
             EXPECT_TRUE(pdv->panelPreVendas->isVisible());
             EXPECT_EQ(pdv->edNumPreVenda->text(), scalar(testDb(), "select COD from movimento").toString());
             EXPECT_EQ(pdv->gridDetPreVendas->model()->rowCount(), 1);
         },
         1, 1, false, false},
        {"the customer of the sale",
         [&] {
             scan("7890000000017");
             key(Qt::Key_F7);
             QTest::keyClicks(pdv->edDados, "mar");
         },
         [&] {
             dialogs.answer(true);
             pdv->btConfirmaCliente->click();
             // Not set: the panel stays with the search as typed.
             const bool gravado = count("select count(*) from movimento inner join clientes on "
                                        "clientes.COD=movimento.CODCLI where clientes.NOME='MARIA'") == 1;
             EXPECT_EQ(pdv->panelCliente->isVisible(), !gravado);
             if (!gravado) {
                 EXPECT_EQ(pdv->edDados->text(), "MAR");
             }
         },
         1, 1, false, false},
    };
    // The tables once each action is done, as the run that repeats it leaves them.
    QMap<QString, QString> feito;
    const bool aplicado[] = {false, true};
    for (const bool aplica : aplicado) {
        for (const Caso& c : casos) {
            SCOPED_TRACE(std::string(c.nome) + (aplica ? ", the answer lost" : ", the COMMIT lost"));
            limpa();
            abreTela();
            c.antes();
            const QString antes = tabelas();
            const int cuts = proxy.cuts();
            aplica ? proxy.cutAfterNextCommit() : proxy.cutAtNextCommit();
            dialogs.clear();
            if (!aplica) dialogs.expectBox(ui::DialogKind::Error, NadaGravado);
            c.acao();
            EXPECT_EQ(proxy.cuts(), cuts + 1);
            dialogs.expectAllUsed();
            EXPECT_EQ(caixas().size(), aplica ? 0 : 1) << caixas().join('|').toStdString();
            mostraAsTabelas();
            if (!aplica) {
                // Nothing of it is stored; done again, it is done once.
                EXPECT_EQ(tabelas(), antes);
                EXPECT_TRUE(notas().isEmpty());
                EXPECT_FALSE(cupom->isVisible());
                c.acao();
                EXPECT_EQ(caixas().size(), 1) << caixas().join('|').toStdString();
                mostraAsTabelas();
                feito[c.nome] = tabelas();
                EXPECT_NE(feito[c.nome], antes);
            }
            EXPECT_EQ(tabelas(), feito.value(c.nome));
            EXPECT_EQ(count("select count(*) from movimento"), c.vendas) << "no second sale";
            EXPECT_EQ(count("select count(*) from detmovimento"), c.itens);
            EXPECT_EQ(count("select count(*) from produtos where QUANT=100 - (select coalesce(sum(QUANT), 0) "
                            "from detmovimento where CODPROD=produtos.COD)"),
                      2)
                << "the stock taken once per item";
            EXPECT_TRUE(pendentes().isEmpty());
            c.depois();
            if (!c.nfce && !c.cupom) continue;
            // The finish: the sale closed once, its document made once, the screen ready for the next.
            const int cod = scalar(testDb(), "select COD from movimento").toInt();
            EXPECT_EQ(count("select count(*) from movimento where ABERTO='N'"), 1);
            EXPECT_FALSE(pdv->panelPagamento->isVisible());
            EXPECT_EQ(notas(), c.nfce ? QStringList{"0000000000001.txt"} : QStringList{});
            if (c.nfce) {
                EXPECT_EQ(count("select CODNFCE from movimento"), 1);
                const QByteArray nota = leArquivo(emissor().filePath("0000000000001.txt"));
                EXPECT_TRUE(nota.contains("\r\nB|35|1|VENDA|0|65|0|1|")) << nota.toStdString();
                EXPECT_TRUE(nota.contains("AGUA MINERAL")) << nota.toStdString();
            }
            EXPECT_EQ(cupom->isVisible(), c.cupom);
            if (c.cupom) {
                EXPECT_TRUE(cupom->text().contains(QStringLiteral("N. da Venda: %1").arg(cod)));
            }
            // Nothing is left to finish.
            dialogs.clear();
            key(Qt::Key_F4);
            EXPECT_EQ(dialogs.texts(), QStringList{"Não existe venda aberta para ser finalizada!"});
            EXPECT_EQ(count("select CONTADORNFCE from config"), c.nfce ? 1 : 0);
        }
    }
}

// The COMMIT of a finish is sent and the server then stays away: the program ends after telling
// that the sale may have been finished. At the next opening of the screen (the server back), a sale
// the server closed gets its NFC-e with the number it took, once; a sale it did not close is said
// not finished, and finishing it again makes the document once.
void RespostaPerdida::finalizaComOServidorLonge(bool aplica) {
    shell->app->startup().IniTipoF = "1";
    LinkProxy relay(testServerHost(), testServerPort());
    db::ConnectionParams params = testDb().params();
    params.server = relay.server();
    params.reconnectSeconds = 1;
    shell->app->db().open(params);
    shell->splash->watchConnection();
    abreTela();
    pagando();
    const int cod = pdv->venda().VendaAtual;
    aplica ? relay.cutAfterNextCommit(LinkProxy::AfterCut::Refuse)
           : relay.cutAtNextCommit(LinkProxy::AfterCut::Refuse);
    dialogs.clear();
    dialogs.expectBox(ui::DialogKind::Error, TalvezGravado);
    dialogs.expectBox(ui::DialogKind::Warning);
    key(Qt::Key_Return);
    dialogs.expectAllUsed();
    ASSERT_EQ(dialogs.shown().size(), 2u) << dialogs.texts().join('|').toStdString();
    EXPECT_TRUE(notas().isEmpty());
    EXPECT_EQ(pendentes(), QStringList{QStringLiteral("FinalizandoVenda%1.txt").arg(cod)});

    // The program started again, the server reachable.
    shell->app->db().open(testDb().params());
    dialogs.clear();
    if (!aplica) dialogs.expectBox(ui::DialogKind::Error, NadaGravado);
    abreTela();
    dialogs.expectAllUsed();
    EXPECT_EQ(dialogs.shown().size(), aplica ? 0u : 1u) << dialogs.texts().join('|').toStdString();
    EXPECT_TRUE(pendentes().isEmpty());
    mostraAsTabelas();
    if (!aplica) {
        EXPECT_EQ(pdv->venda().VendaAtual, cod);
        EXPECT_TRUE(notas().isEmpty());
        key(Qt::Key_F4);
        key(Qt::Key_Return); // paid already: finishes
        mostraAsTabelas();
    }
    EXPECT_EQ(notas(), QStringList{"0000000000001.txt"});
    EXPECT_EQ(scalar(testDb(), "select concat(ABERTO, CODNFCE) from movimento").toString(), "N1");
    // Opened again: nothing more.
    dialogs.clear();
    abreTela();
    EXPECT_TRUE(dialogs.shown().empty()) << dialogs.texts().join('|').toStdString();
    EXPECT_EQ(notas(), QStringList{"0000000000001.txt"});
    EXPECT_EQ(count("select CONTADORNFCE from config"), 1);
    EXPECT_EQ(count("select count(*) from movimento"), 1);
}

TEST_F(RespostaPerdida, AFinishAppliedWithTheServerAwayGetsItsNfceAtTheNextOpening) {
    finalizaComOServidorLonge(true);
}

TEST_F(RespostaPerdida, AFinishNotAppliedWithTheServerAwayIsSaidNotDoneAtTheNextOpening) {
    finalizaComOServidorLonge(false);
}
