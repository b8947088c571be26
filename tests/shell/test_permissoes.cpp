// The permissions register: who is listed, the links between the check boxes, and
// "Confirmar Permissão" writing exactly its columns into the selected row.
#include "kolva/platform/db/query.h"
#include "kolva/shell/TfrmPermissoes.h"
#include "tests/support/fake_dialogs.h"
#include "tests/support/test_app.h"
#include "tests/support/testdb.h"
#include "tests/support/watching_dialogs.h"
#include <QSet>
#include <gtest/gtest.h>

using namespace kolva;
using namespace kolva::permissoes;
using kolva::test::scalar;
using kolva::test::testDb;

namespace {

// A user with a permission row; answers permissoes.COD.
int addUser(const QString& login, const QString& nivel, const QString& del = QStringLiteral("N")) {
    // The one placeholder :L fills both NOME and LOGIN, and SENHA is a fixed value. DEL defaults
    // to "N", so a user counts as live unless "S" is passed, as for FUNCDEL and GARDEL below.
    db::Query u(testDb(), "insert into senhas (NOME, LOGIN, SENHA, NIVEL, DEL) values (:L, :L, '1', :N, :D)");
    u.bind("L", login).bind("N", nivel).bind("D", del).exec();
    db::Query p(testDb(), "insert into permissoes (CODUSU) values (:C)");
    // The permission row is tied to the user through the user's generated id. Its own generated id
    // (COD) is what the helper returns, and callers use it with select() and row(). The columns
    // nobody writes show up as NULL ("-") in the expected strings later on.
    p.bind("C", u.lastInsertId()).exec();
    return static_cast<int>(p.lastInsertId());
}

// Every column of the permission row, "-" for NULL, in table order.
QString row(int cod) {
    db::Query q(testDb(), "select * from permissoes where COD=:COD");
    q.bind("COD", cod).exec();
    QStringList out;
    const QSqlRecord& r = q.record();
    // Starting at index 2 skips the first two columns, so each string begins at CADASTRO and holds
    // only permission flags. NULL becomes "-" so that it can't be mistaken for an empty value.
    for (int i = 2; i < r.count(); ++i)
        out << r.fieldName(i) + "=" + (r.isNull(i) ? QStringLiteral("-") : r.value(i).toString());
    return out.join(' ');
}

// Each test gets a freshly reset database, then a new app, then a new form built on them. TearDown
// asks the fake dialogs to confirm that every box announced with expectBox was used.
class Permissoes : public ::testing::Test {
protected:
    void SetUp() override {
        kolva::test::TestDatabase::instance().reset();
        app = std::make_unique<kolva::test::TestApp>();
        // form is declared after app, so it is destroyed before app: unique_ptr members are
        // destroyed in reverse order. dialogs, declared first, outlives both.
        form = std::make_unique<TfrmPermissoes>();
    }
    void TearDown() override { dialogs.expectAllUsed(); }

    // Finds the grid row of a permission COD through the model and makes it current, as a click on
    // the grid would. A failed ASSERT here returns only from this helper, but gtest still records
    // the fatal failure.
    void select(int cod) {
        const int r = form->model().rowOfCod(cod);
        ASSERT_GE(r, 0);
        form->DBGrid1->setCurrentIndex(form->model().index(r, 0));
    }
    // Assumes the Caixa values run from 0 to NumCaixas-1 in step with form->caixas, so each index
    // doubles as the box's enum value.
    QSet<Caixa> checked() const {
        QSet<Caixa> out;
        for (int i = 0; i < NumCaixas; ++i)
            if (form->caixas[i]->isChecked()) out << static_cast<Caixa>(i);
        return out;
    }
    // Uses setChecked rather than click, so each state is set exactly as listed, without the links
    // a click applies. The link test relies on this, for example to start with Vendas and Produtos
    // checked while Cadastro is off.
    void setChecked(const QSet<Caixa>& on) {
        for (int i = 0; i < NumCaixas; ++i)
            form->caixas[i]->setChecked(on.contains(static_cast<Caixa>(i)));
    }

    kolva::test::FakeDialogs dialogs;
    std::unique_ptr<kolva::test::TestApp> app;
    std::unique_ptr<TfrmPermissoes> form;
};

// FUNC users are listed whatever their DEL value, GAR users only while DEL isn't "S", and ADMIN
// users never.
TEST_F(Permissoes, ListsEveryEmployeeButOnlyLiveWaitersAndNoAdministrator) {
    const int func = addUser("FUNC", "FUNC");
    const int funcDel = addUser("FUNCDEL", "FUNC", "S");
    const int gar = addUser("GAR", "GAR");
    addUser("GARDEL", "GAR", "S");
    addUser("ADM2", "ADMIN");
    form->showForm();
    QStringList listed;
    for (int r = 0; r < form->model().rowCount(); ++r)
        listed << form->model().index(r, PermissoesModel::colLogin).data().toString() + "/" +
                      form->model().index(r, PermissoesModel::colNivel).data().toString();
    // The order here follows insertion: FUNCDEL stays even though DEL='S', GARDEL is dropped as a
    // deleted waiter, and ADM2 is dropped as an administrator.
    EXPECT_EQ(listed, QStringList({"FUNC/FUNC", "FUNCDEL/FUNC", "GAR/GAR"}));
    EXPECT_EQ(form->model().cod(0), func);
    EXPECT_EQ(form->model().cod(1), funcDel);
    EXPECT_EQ(form->model().cod(2), gar);
    EXPECT_EQ(form->model().headerData(0, Qt::Horizontal).toString(), "Login");
    EXPECT_EQ(form->model().headerData(1, Qt::Horizontal).toString(), "Nível");
}

TEST_F(Permissoes, AClickOnABoxSetsTheBoxesItLinks) {
    addUser("FUNC", "FUNC");
    form->showForm();
    // cadastroGroup is Cadastro plus the three boxes it controls. reports is Relatorios plus its
    // four.
    const QSet<Caixa> cadastroGroup{cxCadastro, cxClientes, cxVendas, cxProdutos};
    const QSet<Caixa> reports{cxRelatorios, cxCancelamentos, cxCaixa, cxMovimentos, cxEntradaProdutos};
    struct Case {
        const char* what;
        QSet<Caixa> before;
        Caixa click;
        QSet<Caixa> after;
    };
    // Cadastro, Vendas and Relatorios act as masters: checking one grants its group and unchecking
    // it clears the group. Estoque, Livro Caixa, PDV Pre and Cancelamento Item clear Cadastro's
    // three while Cadastro is off, so {Clientes, Vendas, Produtos} plus a click on Estoque leaves
    // only {Estoque}. Financeiro, PDV Frente, Contas, and unchecking Deixar na conta all grant the
    // group while Cadastro is on. The last four cases show plain boxes leaving every other box
    // alone.
    const Case cases[] = {
        {"Cadastro on grants its three", {}, cxCadastro, cadastroGroup},
        {"Cadastro off clears its three", cadastroGroup, cxCadastro, {}},
        {"Estoque with Cadastro off clears them", {cxClientes, cxVendas, cxProdutos}, cxEstoque, {cxEstoque}},
        {"Financeiro with Cadastro on grants them",
         {cxCadastro},
         cxFinanceiro,
         cadastroGroup + QSet{cxFinanceiro}},
        {"Livro Caixa", {cxClientes}, cxLivroCaixa, {cxLivroCaixa}},
        {"PDV Frente Caixa", {cxCadastro}, cxPdvFrente, cadastroGroup + QSet{cxPdvFrente}},
        {"PDV Pre-Venda", {cxVendas}, cxPdvPre, {cxPdvPre}},
        {"Cancelamento Item", {cxProdutos}, cxCancelamentoItem, {cxCancelamentoItem}},
        {"Contas", {cxCadastro}, cxContas, cadastroGroup + QSet{cxContas}},
        {"Deixar na conta unchecked again", {cxCadastro, cxDeixarConta}, cxDeixarConta, cadastroGroup},
        {"Vendas on grants Produtos", {}, cxVendas, {cxVendas, cxProdutos}},
        {"Vendas off clears Produtos", {cxVendas, cxProdutos, cxCadastro}, cxVendas, {cxCadastro}},
        {"Relatorios on grants the four", {}, cxRelatorios, reports},
        {"Relatorios off clears the four", reports + QSet{cxSistema}, cxRelatorios, {cxSistema}},
        {"Clientes links nothing", {}, cxClientes, {cxClientes}},
        {"Produtos links nothing", {cxVendas}, cxProdutos, {cxVendas, cxProdutos}},
        {"a report box links nothing", {cxRelatorios}, cxMovimentos, {cxRelatorios, cxMovimentos}},
        {"Sistema links nothing", {cxConfiguracoes}, cxSistema, {cxSistema, cxConfiguracoes}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        setChecked(c.before);
        // QAbstractButton::click toggles a checkable box and then emits clicked, so the link logic
        // sees the new state. For example, clicking a checked Cadastro first unchecks it and then
        // clears its three.
        form->caixa(c.click)->click();
        EXPECT_EQ(checked(), c.after);
    }
}

TEST_F(Permissoes, ConfirmWritesExactlyItsNineteenColumnsAsSOrN) {
    const int cod = addUser("FUNC", "FUNC");
    // CADFOR and SISUSU get "S" but have no box. CANCELARPEDFECHA gets a value other than S or N.
    // RELATORIOS and SISCONFIG get "S" and do have boxes.
    testDb().execute("update permissoes set CADFOR='S', SISUSU='S', CANCELARPEDFECHA='X', RELATORIOS='S', "
                     "SISCONFIG='S' where CODUSU<>1");
    form->showForm();
    // Only the exact value "S" checks a box, so here only Relatorios and Configuracoes come up
    // checked.
    EXPECT_EQ(checked(), QSet<Caixa>({cxRelatorios, cxConfiguracoes})); // "X" and NULL read as unchecked
    // Because setChecked applies no links, Cadastro is on while its three stay off, and those
    // three are written as N.
    setChecked({cxCadastro, cxPdvFrente, cxCancelamentoItem, cxMovimentos});
    form->btConfirmar->click();
    EXPECT_EQ(dialogs.last().kind, ui::DialogKind::Plain);
    EXPECT_EQ(dialogs.last().text, "Permissões Aplicadas com Sucesso!");
    // Exactly the nineteen columns the boxes own read S or N. Every other column keeps its seeded
    // value (CADFOR=S, SISUSU=S, CANCELARPEDFECHA=X) or NULL. This also shows the mapping:
    // Movimentos writes RELMOV, Cancelamento Item writes PODECANCELARPEDIDO, Configuracoes writes
    // SISCONFIG (changed from S to N), and Caixa writes CAIXA.
    EXPECT_EQ(row(cod),
              "CADASTRO=S CADCLI=N CADFOR=S CADVEN=N CADPROD=N CADCATEGPROD=- ESTOQUE=N ESTENTPROD=- "
              "PDV=- PDVFRENTE=S PDVPRE=N TERMINAL=- LISTAPEDIDOS=- CAIXA=N CONTA=N DEIXARCONTA=N "
              "FINANCEIRO=N CONTASPAGARRECEBER=- RELATORIOS=N RELMOV=S RELENTPROD=N RELCAIXA=N "
              "RELATOTALCONS=- RELCANCEL=N PODECANCELARPEDIDO=S CANCELARPEDFECHA=X EDITARPEDFECHA=- "
              "SISTEMA=N SISCONFIG=N SISUSU=S SISUSUCAD=- SISUSUPERM=-");
    // Every box maps to its own column: all checked gives "S" in all nineteen.
    setChecked({cxCadastro, cxClientes, cxVendas, cxProdutos, cxEstoque, cxFinanceiro, cxLivroCaixa,
                cxRelatorios, cxCancelamentos, cxCaixa, cxMovimentos, cxEntradaProdutos, cxSistema,
                cxConfiguracoes, cxPdvFrente, cxPdvPre, cxCancelamentoItem, cxContas, cxDeixarConta});
    form->btConfirmar->click();
    // With all nineteen boxes checked, all nineteen columns turn S while the rest stay as they
    // were, so no box leaves its column N.
    EXPECT_EQ(row(cod),
              "CADASTRO=S CADCLI=S CADFOR=S CADVEN=S CADPROD=S CADCATEGPROD=- ESTOQUE=S ESTENTPROD=- "
              "PDV=- PDVFRENTE=S PDVPRE=S TERMINAL=- LISTAPEDIDOS=- CAIXA=S CONTA=S DEIXARCONTA=S "
              "FINANCEIRO=S CONTASPAGARRECEBER=- RELATORIOS=S RELMOV=S RELENTPROD=S RELCAIXA=S "
              "RELATOTALCONS=- RELCANCEL=S PODECANCELARPEDIDO=S CANCELARPEDFECHA=X EDITARPEDFECHA=- "
              "SISTEMA=S SISCONFIG=S SISUSU=S SISUSUCAD=- SISUSUPERM=-");
}

TEST_F(Permissoes, TheBoxesFollowTheSelectedRowAndConfirmWritesOnlyThatRow) {
    const int a = addUser("ANA", "FUNC");
    const int b = addUser("BIA", "GAR");
    // ANA's row has COD 2, which the ASSERT below confirms, so this update gives ANA Estoque and
    // Sistema while BIA's row stays all NULL.
    testDb().execute("update permissoes set ESTOQUE='S', SISTEMA='S' where COD=2");
    ASSERT_EQ(a, 2);
    // showForm must overwrite this leftover state with the first row's state, so Contas is
    // expected to be gone afterwards.
    setChecked({cxContas}); // left over from before the window is shown
    form->showForm();
    // The first row is shown at once, without a click.
    EXPECT_EQ(checked(), QSet<Caixa>({cxEstoque, cxSistema}));
    const QString antesA = row(a);

    select(b);
    // BIA's all-NULL row shows every box unchecked.
    EXPECT_EQ(checked(), QSet<Caixa>());
    form->caixa(cxPdvPre)->click();
    form->btConfirmar->click();
    EXPECT_EQ(row(a), antesA);
    // concat gives one letter per column: PDVPRE is S, while BIA's NULL ESTOQUE and SISTEMA became
    // N because Confirm writes all nineteen columns.
    EXPECT_EQ(
        scalar(testDb(), "select concat(PDVPRE, ESTOQUE, SISTEMA) from permissoes where COD=:C", {{"C", b}})
            .toString(),
        "SNN");
    // The list was read again and still stands on that row.
    EXPECT_EQ(form->model().cod(form->DBGrid1->currentIndex().row()), b);
    EXPECT_EQ(checked(), QSet<Caixa>({cxPdvPre}));

    // Going back to ANA reloads the boxes from her stored row, not from what was last on screen.
    select(a);
    EXPECT_EQ(checked(), QSet<Caixa>({cxEstoque, cxSistema}));
}

// With no listed row, Confirm writes nothing and shows no dialog at all, neither success nor
// error. Row 1 is compared as a string before and after.
TEST_F(Permissoes, WithAnEmptyListNothingIsWritten) {
    form->showForm();
    ASSERT_EQ(form->model().rowCount(), 0);
    const QString admin = row(1);
    setChecked({cxCadastro});
    form->btConfirmar->click();
    EXPECT_TRUE(dialogs.shown().empty());
    EXPECT_EQ(row(1), admin);
}

// Novo re-reads the list, so a user added after the window opened appears. Sair hides the window
// and leaves the model empty.
TEST_F(Permissoes, NovoReadsTheListAgainAndSairClosesIt) {
    form->showForm();
    EXPECT_EQ(form->model().rowCount(), 0);
    addUser("ANA", "FUNC");
    form->btNovo->click();
    EXPECT_EQ(form->model().rowCount(), 1);
    form->btSair->click();
    EXPECT_FALSE(form->isVisible());
    EXPECT_EQ(form->model().rowCount(), 0);
}

} // namespace

// The permission row is deleted after it was listed, so the model still points at a COD that no
// longer exists. Confirm must show one Error box saying so and never the success text.
TEST_F(Permissoes, APermissionRowGoneSinceItWasListedIsReportedWithoutSuccess) {
    const int cod = addUser("FUNC", "FUNC");
    form->showForm();
    select(cod);
    setChecked({cxCadastro});
    testDb().execute("delete from permissoes where COD<>1");
    dialogs.expectBox(ui::DialogKind::Error);
    form->btConfirmar->click();
    EXPECT_TRUE(dialogs.last().text.contains("não existe mais")) << dialogs.last().text.toStdString();
    EXPECT_FALSE(dialogs.texts().contains("Permissões Aplicadas com Sucesso!"));
}

// The lambda given to WatchingDialogs reads the CAIXA state of the model's current row. The test
// expects one dialog and the single reading "CAIXA=S", which requires the list to have been
// reloaded with the written values before the success message appears.
TEST_F(Permissoes, TheSuccessMessageComesOverTheListAlreadyShowingTheNewState) {
    const int cod = addUser("FUNC", "FUNC");
    form->showForm();
    select(cod);
    setChecked({cxCadastro, cxCaixa});
    test::WatchingDialogs watching(dialogs, [this] {
        const QSqlRecord& listed = form->model().linha(form->DBGrid1->currentIndex().row());
        return estadoDaLinha(listed)[cxCaixa] ? QStringLiteral("CAIXA=S") : QStringLiteral("CAIXA=N");
    });
    form->btConfirmar->click();
    ASSERT_EQ(watching.shown().size(), 1u);
    EXPECT_EQ(watching.last().text, "Permissões Aplicadas com Sucesso!");
    EXPECT_EQ(watching.seen(), QStringList{"CAIXA=S"});
}
