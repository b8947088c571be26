// An administrator adds an employee and grants permissions; the employee's next login shows
// exactly the entries granted.
#include "kolva/shell/TfrmPermissoes.h"
#include "kolva/shell/TfrmUsuarios.h"
#include "tests/support/fake_dialogs.h"
#include "tests/support/qt_print.h"
#include "tests/support/shell_app.h"
#include "tests/support/stand_ins.h"
#include <gtest/gtest.h>

using namespace kolva;
using namespace kolva::permissoes;

namespace {

TEST(UsersAndLogin, AnEmployeeLogsInWithExactlyTheEntriesGranted) {
    test::TestDatabase::instance().reset();
    test::FakeDialogs dialogs;
    test::ShellApp shell;
    TfrmInicial* main = shell.createMain();
    auto* usuarios = shell.app->addForm(std::make_unique<TfrmUsuarios>());
    auto* permissoes = shell.app->addForm(std::make_unique<TfrmPermissoes>());
    shell.app->addForm(std::make_unique<test::TfrmPDV>());
    // Permissions are applied once all the forms are registered, before anyone logs in.
    main->AplicaPermissoes();

    // ADMIN with 123 is the administrator seeded by the reset.
    shell.login(QStringLiteral("ADMIN"), QStringLiteral("123"));
    ASSERT_TRUE(main->isEnabled());

    main->action(QStringLiteral("menuUsuariosCadastro"))->trigger();
    ASSERT_TRUE(usuarios->isVisible());
    EXPECT_TRUE(usuarios->StatusBar1->currentMessage().startsWith(QStringLiteral("Total Cadastrado(a)s: ")));
    // The apostrophes in the name and password have to survive saving and then the login lookup
    // unchanged.
    usuarios->edNome->setText(QStringLiteral("JOANA D'ARC"));
    usuarios->edLogin->setText(QStringLiteral("JOANA"));
    usuarios->edSenha->setText(QStringLiteral("A'B"));
    usuarios->edComissao->setText(QStringLiteral("0"));
    usuarios->edDescMax->setText(QStringLiteral("5"));
    usuarios->cbNivel->setCurrentText(QStringLiteral("FUNCIONARIO"));
    dialogs.answer(true);
    usuarios->btConfirmar->click();
    ASSERT_EQ(dialogs.last().text, QStringLiteral("Cadastro Incluso com Sucesso"));

    main->action(QStringLiteral("menuUsuariosPermissoes"))->trigger();
    ASSERT_TRUE(permissoes->isVisible());
    // The permissions grid is keyed by the permission row's own COD, so that COD is found through
    // CODUSU.
    const int codUsu = test::scalar(test::testDb(), "select COD from senhas where LOGIN='JOANA'").toInt();
    const int codPerm =
        test::scalar(test::testDb(), "select COD from permissoes where CODUSU=:C", {{"C", codUsu}}).toInt();
    const int row = permissoes->model().rowOfCod(codPerm);
    ASSERT_GE(row, 0);
    permissoes->DBGrid1->setCurrentIndex(permissoes->model().index(row, 0));
    // Only two boxes end up checked, and every other box is cleared.
    for (int i = 0; i < NumCaixas; ++i)
        permissoes->caixas[i]->setChecked(i == cxPdvFrente || i == cxLivroCaixa);
    permissoes->btConfirmar->click();

    // Changing user logs off, and log-off must close both registers before the next login.
    main->menuTrocaUsuario->trigger();
    EXPECT_FALSE(usuarios->isVisible()) << "log-off closes the users register";
    EXPECT_FALSE(permissoes->isVisible()) << "log-off closes the permissions register";
    shell.login(QStringLiteral("JOANA"), QStringLiteral("A'B"));
    ASSERT_TRUE(main->isEnabled());
    EXPECT_EQ(shell.session().login(), QStringLiteral("JOANA"));

    // Only the PDV cashier entry and the cash book are enabled; the pre-sale button and the three
    // menus are not.
    EXPECT_TRUE(main->btPDVCaixa->isEnabled());
    EXPECT_TRUE(main->menuLivroCaixa->isEnabled());
    EXPECT_FALSE(main->btPDVPreVenda->isEnabled());
    EXPECT_FALSE(main->action(QStringLiteral("menuSistema"))->isEnabled());
    EXPECT_FALSE(main->action(QStringLiteral("menuCadastro"))->isEnabled());
    EXPECT_FALSE(main->action(QStringLiteral("menuRelatorios"))->isEnabled());
}

TEST(UsersAndLogin, RegistersOpenCentredOnTheMainWindowNotOnTheLoginForm) {
    test::TestDatabase::instance().reset();
    test::FakeDialogs dialogs;
    test::ShellApp shell;
    TfrmInicial* main = shell.createMain();
    auto* usuarios = shell.app->addForm(std::make_unique<TfrmUsuarios>());
    auto* permissoes = shell.app->addForm(std::make_unique<TfrmPermissoes>());
    shell.splash->move(0, 0);
    shell.splash->show();
    main->setWindowState(Qt::WindowNoState);
    // The insets shift the window's centre 10 px right and 10 px down from the screen's centre.
    // That is 20 px of Manhattan distance, beyond the 10 px allowed below, so a form centred on
    // the screen instead of on the main window would fail.
    main->setGeometry(main->screen()->availableGeometry().adjusted(40, 30, -20, -10));
    main->show();
    shell.login(QStringLiteral("ADMIN"), QStringLiteral("123"));
    ASSERT_TRUE(main->isEnabled());
    EXPECT_EQ(shell.app->mainWindow(), main);

    for (ui::Form* f : {static_cast<ui::Form*>(usuarios), static_cast<ui::Form*>(permissoes)}) {
        f->showForm();
        EXPECT_LE((f->geometry().center() - main->geometry().center()).manhattanLength(), 10)
            << f->metaObject()->className();
        f->hide();
    }
}

} // namespace
