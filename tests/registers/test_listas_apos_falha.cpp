// The list windows after a write's box: the products register, the stock entry and the re-marking
// read their lists again, so that they show what the tables hold (a write whose answer was lost
// may have been saved; another station may have written meanwhile), and what the user typed stays.
#include "kolva/platform/db/query.h"
#include "kolva/registers/TfrmEntradaProdutos.h"
#include "kolva/registers/TfrmProdutos.h"
#include "kolva/registers/TfrmRemarcacao.h"
#include "tests/registers/produtos_fixture.h"
#include "tests/support/faults.h"
#include "tests/support/link_proxy.h"
#include <QCoreApplication>
#include <functional>
#include <memory>

using namespace kolva;
using namespace kolva::test;
using ui::DialogKind;

namespace {

// Runs five failed writes in a row on the products register, the stock entry and the re-marking
// windows. After each one it checks that the window read its list again from the tables and kept
// the text, mode and grid row the user had. The fixture opens the application's connection through
// a LinkProxy, so a COMMIT's answer can be cut after the server has applied it. A second
// connection plays another station writing between the typing and the action. Each case must show
// exactly one error or warning box containing its text; EscritaPerdida is the text the cut-COMMIT
// cases look for.
const QString EscritaPerdida =
    QString::fromUtf8("A conexão com o banco de dados foi perdida durante a gravação. "
                      "Confira se ela foi concluída antes de repeti-la.");

class ListasAposFalha : public ::testing::Test {
protected:
    // The database is reset first so each run starts from the same two products, whose keys are
    // kept for the checks.
    void SetUp() override {
        TestDatabase::instance().reset();
        arroz = addProduto({.nome = "ARROZ", .barras = "7890000000017"});
        feijao = addProduto({.nome = "FEIJAO", .barras = "7890000000024"});
        app = std::make_unique<TestApp>();
        setSessionLogin(app->app.session(), "MARIA");
        // The application's connection is reopened with the proxy's server in place of the real
        // one, so proxy.cutAfterNextCommit acts on the window's writes.
        db::ConnectionParams params = app->app.db().params();
        params.server = proxy.server();
        app->app.db().open(params);
        outra = TestDatabase::instance().openAnother(QStringLiteral("outra_estacao"));
    }
    // Fails the test if an answer or box queued with FakeDialogs was never consumed.
    void TearDown() override { dialogs.expectAllUsed(); }

    // Another station's write, made while the window shows its list.
    void outraEstacao(const db::Sql& sql) { db::Query(*outra, sql).exec(); }
    // Reads the stored PRECO through the fixture's campo helper, so the checks compare the window
    // with the table rather than with the form.
    double preco(int cod) { return campo("select PRECO from produtos where COD=:COD", cod).toDouble(); }

    FakeDialogs dialogs;
    // Declared before app, so app, whose connection goes through the proxy, is destroyed before
    // it.
    LinkProxy proxy{testServerHost(), testServerPort()};
    std::unique_ptr<TestApp> app;
    std::unique_ptr<db::Connection> outra;
    int arroz = 0, feijao = 0;
};

} // namespace

TEST_F(ListasAposFalha, EachListWindowShowsTheTablesAfterAFailedWriteKeepingWhatWasTyped) {
    // Holds the armed FailingWrite of the current case; the loop resets it right after the action
    // so the failure never reaches the checks or the next case.
    std::unique_ptr<FailingWrite> falha;
    // The three windows live for the whole test, and the second products and second stock-entry
    // cases rely on the window, selection and search text the case before left.
    TfrmProdutos produtos;
    TfrmEntradaProdutos entrada;
    TfrmRemarcacao remarcacao;
    // Key of the product on the grid's current row, used to check that rereading the list keeps
    // the row the user was on.
    const auto linhaDe = [](ui::RowTableModel& lista, QTableView* grade) {
        return lista.key(grade->currentIndex().row());
    };
    // One scenario: prepara sets the scene and arms the failure, age performs the action under
    // test, and confere checks the table and the window afterwards.
    struct Caso {
        const char* nome;
        std::function<void()> prepara; // the window shown and typed in, the failure armed
        std::function<void()> age;
        bool pergunta;                 // the action asks for a confirmation first
        QString texto;                 // in the one box
        std::function<void()> confere; // the lists as stored, the typing kept
    };
    const Caso casos[] = {
        {"products: a change whose COMMIT's answer is lost",
         [&] {
             produtos.showForm();
             // Selects ARROZ's row by key, so Editar loads ARROZ wherever it sits in the list.
             produtos.gridProdutos->setCurrentIndex(
                 produtos.lista().index(produtos.lista().rowOfKey(arroz), TfrmProdutos::colNome));
             produtos.btEditarClick();
             produtos.edPrecoVenda->setNumber("9,50");
             // The next COMMIT reaches the server but its answer is dropped, so the price is saved
             // while the window sees a lost connection.
             proxy.cutAfterNextCommit();
         },
         [&] { produtos.btCadCli->click(); }, true, EscritaPerdida,
         [&] {
             // Although the window reported a failure, the table and the reread list both hold
             // 9.5, and the window stays in ALTERAR on ARROZ with the typed price.
             EXPECT_EQ(preco(arroz), 9.5);
             EXPECT_EQ(produtos.lista().value(produtos.lista().rowOfKey(arroz), "PRECO").toDouble(), 9.5);
             EXPECT_EQ(linhaDe(produtos.lista(), produtos.gridProdutos), arroz);
             EXPECT_EQ(produtos.Modo(), "ALTERAR");
             EXPECT_EQ(produtos.edPrecoVenda->text(), "9,50");
         }},
        {"products: a new product refused while another station added one",
         [&] {
             produtos.btNovoClick();
             produtos.edNome->setText("MILHO");
             produtos.cboUnidade->setCurrentText("UN");
             produtos.edPrecoCompra->setNumber("2,00");
             produtos.edPrecoVenda->setNumber("4,00");
             produtos.edQuant->setText("3");
             // Inserted behind the window after it loaded its list, so PIPOCA appears only if the
             // list is read again after the failure.
             outraEstacao("insert into produtos (NOME, PRECO) values ('PIPOCA', 6)");
             falha = std::make_unique<FailingWrite>("produtos", FailingWrite::Insert, 1);
         },
         [&] { produtos.btCadCli->click(); }, true, QString::fromUtf8(FailingWrite::Message),
         [&] {
             EXPECT_GE(produtos.lista().findEqual("NOME", "PIPOCA"), 0);
             EXPECT_EQ(produtos.lista().findEqual("NOME", "MILHO"), -1);
             // Three live products after the reread: ARROZ, FEIJAO and the other station's PIPOCA.
             EXPECT_EQ(produtos.StatusBar1->currentMessage(), "Produtos Cadastrados: 3");
             EXPECT_EQ(produtos.Modo(), "INCLUIR");
             EXPECT_EQ(produtos.edNome->text(), "MILHO");
             EXPECT_EQ(produtos.edPrecoVenda->text(), "4,00");
         }},
        {"stock entry: a confirm whose COMMIT's answer is lost",
         [&] {
             entrada.showForm();
             // Double-clicking ARROZ's row stages it as a pending entry, row 0 of pendentes.
             entrada.grdServicosDblClickCell(entrada.produtos().rowOfKey(arroz));
             entrada.pendentes().setData(entrada.pendentes().index(0, TfrmEntradaProdutos::colQuant), "2",
                                         Qt::EditRole);
             // The search moves the product grid to FEIJAO; both the text and that row must
             // survive the reread.
             entrada.txtLocalizar->setText("FEI");
             proxy.cutAfterNextCommit();
         },
         [&] { entrada.btConfirmar->click(); }, true, EscritaPerdida,
         [&] {
             // No unconfirmed entry is left in the table, so the cut COMMIT was applied, and the
             // window must show that rather than the pending row it had.
             EXPECT_EQ(scalar(testDb(), "select count(*) from entradaprod where CONFIRMADO='N'").toInt(), 0);
             EXPECT_EQ(entrada.pendentes().rowCount(), 0) << "the entry shown confirmed";
             // ARROZ's quantity in the reread list is the 2 that was confirmed.
             EXPECT_EQ(entrada.produtos().value(entrada.produtos().rowOfKey(arroz), "QUANT").toDouble(), 2);
             EXPECT_EQ(entrada.txtLocalizar->text(), "FEI");
             EXPECT_EQ(linhaDe(entrada.produtos(), entrada.grdServicos), feijao);
         }},
        {"stock entry: a quantity refused while another station typed a price",
         [&] {
             // Runs on the window the previous case left shown, staging FEIJAO as the only pending
             // entry.
             entrada.grdServicosDblClickCell(entrada.produtos().rowOfKey(feijao));
             // Changes the pending row's purchase price behind the window, which only a reread can
             // show.
             outraEstacao("update entradaprod set PRECOCOMPRA=3 where CONFIRMADO='N'");
             falha = std::make_unique<FailingWrite>("entradaprod", FailingWrite::Update, 1);
         },
         [&] {
             // The cell writes as soon as it is edited, so setData itself returns false when the
             // update fails; no confirmation is asked, hence pergunta is false.
             EXPECT_FALSE(entrada.pendentes().setData(
                 entrada.pendentes().index(0, TfrmEntradaProdutos::colQuant), "5", Qt::EditRole));
             QCoreApplication::processEvents(); // the grid's edit is over
         },
         false, QString::fromUtf8(FailingWrite::Message),
         [&] {
             // The reread pending row shows the other station's price of 3 and no quantity, since
             // the 5 was never stored.
             ASSERT_EQ(entrada.pendentes().rowCount(), 1);
             EXPECT_EQ(entrada.pendentes().value(0, "PRECOCOMPRA").toDouble(), 3);
             EXPECT_TRUE(entrada.pendentes().value(0, "QUANT").isNull());
             EXPECT_EQ(entrada.txtLocalizar->text(), "FEI");
         }},
        {"re-marking: a confirm refused while another station staged a price",
         [&] {
             remarcacao.showForm();
             // Typed key by key so the window's search moves its grid to FEIJAO, which the checks
             // expect afterwards.
             QTest::keyClicks(remarcacao.edBuscaNome, "FEI");
             // Stages a price on ARROZ from the other station; the reread list must show it.
             outraEstacao("update produtos set REMARCAR=7 where NOME='ARROZ'");
             falha = std::make_unique<FailingWrite>("produtos", FailingWrite::Update, 1);
         },
         [&] { remarcacao.btCadCli->click(); }, true, QString::fromUtf8(FailingWrite::Message),
         [&] {
             const int linha = remarcacao.lista().rowOfKey(arroz);
             EXPECT_EQ(remarcacao.lista().value(linha, "REMARCAR").toDouble(), 7);
             // The list's price must match the table's, so the failed confirm leaves no price on
             // screen that was not stored.
             EXPECT_EQ(remarcacao.lista().value(linha, "PRECO").toDouble(), preco(arroz));
             EXPECT_EQ(remarcacao.edBuscaNome->text(), "FEI");
             EXPECT_EQ(linhaDe(remarcacao.lista(), remarcacao.grdServicos), feijao);
         }},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.nome);
        caso.prepara();
        // Boxes shown while preparing are dropped, so only what the action shows is counted.
        dialogs.clear();
        // A yes is queued only when the action asks first; the error box is declared for every
        // case, so expectAllUsed fails if it never appears.
        if (caso.pergunta) dialogs.answer(true);
        dialogs.expectBox(DialogKind::Error);
        caso.age();
        // Disarmed before the checks, so confere and the next case's preparation write normally.
        falha.reset();
        dialogs.expectAllUsed();
        QStringList caixas;
        // Errors and warnings are counted together, so a case that shows both, or two of either,
        // fails the count of one.
        for (const ui::DialogRequest& d : dialogs.shown())
            if (d.kind == DialogKind::Error || d.kind == DialogKind::Warning) caixas << d.text;
        ASSERT_EQ(caixas.size(), 1) << caixas.join('|').toStdString();
        // Matched with contains, so the box passes as long as it includes the case's text.
        EXPECT_TRUE(caixas[0].contains(caso.texto)) << caixas[0].toStdString();
        caso.confere();
    }
}
