/*
 * Tests the login form and the session it fills: a successful ADMIN login, refused logins,
 * quoting, waiting for the start to finish, the permission table, how permissions reach the main
 * window, the PodeAbrirCaixa rule, the CONSUMIDOR FINAL row, log-off, the start picture, the login
 * buttons and the touch keyboard. The fixture resets the database, builds a ShellApp, creates the
 * main window and registers TfrmPDV, so sale entries can be enabled by permission. shell->login
 * fills the login form and submits it. The Permissions test builds Session values by hand and
 * calls EstadoEntradas without a login.
 */
#include "kolva/platform/ui/placement.h"
#include "kolva/shell/login.h"
#include "tests/support/fake_dialogs.h"
#include "tests/support/shell_app.h"
#include "tests/support/stand_ins.h"
#include <QBuffer>
#include <QImage>
#include <QScreen>
#include <QSqlField>
#include <gtest/gtest.h>

using namespace kolva;
using namespace kolva::test;

namespace {

class Login : public ::testing::Test {
protected:
    void SetUp() override {
        TestDatabase::instance().reset();
        shell = std::make_unique<ShellApp>();
        shell->createMain();
        shell->app->addForm(std::make_unique<TfrmPDV>());
    }
    void TearDown() override { shell.reset(); }

    // A login counts as done only when the main window is enabled and the login form is gone.
    bool loggedIn() const { return shell->inicial->isEnabled() && !shell->splash->isVisible(); }
    void expectRefused() {
        EXPECT_FALSE(shell->inicial->isEnabled());
        ASSERT_FALSE(dialogs.shown().empty());
        EXPECT_EQ(dialogs.last().kind, ui::DialogKind::Plain);
        EXPECT_EQ(dialogs.last().text, "Usuario ou Senha Incorretos, por favor tente novamente");
        // After a refusal the focus goes back to the login edit, or no widget has it when no
        // window is active.
        EXPECT_TRUE(shell->splash->edLogin->hasFocus() || QApplication::focusWidget() == nullptr);
    }

    FakeDialogs dialogs;
    std::unique_ptr<ShellApp> shell;
};

} // namespace

TEST_F(Login, TheSeededAdminLogsInWithEveryEntryAndTheSessionFilled) {
    // The doubled quote is SQL escaping; the stored name is LOJA D'OURO.
    db::Query(testDb(), "update config set ESTOQUE='S', ZERARCONTADOR='N', EMPRESA='LOJA D''OURO'").exec();
    shell->app->settings().write("IMPRIMEITEM", "S");
    shell->app->settings().write("IMPRIMEAUTO", "N");
    shell->app->settings().write("NUMDIASCONTA", "10");
    // The config values written above are therefore what QueryConfig shows after the login.
    shell->inicial->show(); // showing the main window reads `config` again
    shell->splash->show();

    shell->login("admin", "123"); // typed in small letters: the edits make capitals
    EXPECT_EQ(shell->splash->edLogin->text(), "ADMIN");
    ASSERT_TRUE(loggedIn()) << dialogs.texts().join("|").toStdString();
    EXPECT_TRUE(dialogs.shown().empty());

    const shell::Session& s = shell->session();
    EXPECT_EQ(s.cod(), 1);
    EXPECT_EQ(s.login(), "ADMIN");
    EXPECT_EQ(s.nivel(), "ADMIN");
    EXPECT_TRUE(s.temPermissoes());
    // CAIXA01 is the station ShellApp sets by default.
    EXPECT_EQ(s.MaquinaAtual, "CAIXA01");
    EXPECT_TRUE(s.PodeAbrirCaixa);
    EXPECT_TRUE(s.PodeDeixarConta);
    EXPECT_TRUE(s.ControleEstoque);
    EXPECT_FALSE(s.ZerarContadorAtivo);
    EXPECT_TRUE(s.ImprimeItemAtivo);
    EXPECT_FALSE(s.ImprimeAutoAtivo);
    EXPECT_EQ(shell->inicial->lbUsuarioLogado->text(), "Usuário Logado: ADMIN");
    EXPECT_EQ(shell->inicial->QueryConfig.str("EMPRESA"), "LOJA D'OURO");
    // NUMDIASCONTA from the settings appears in the days edit.
    EXPECT_EQ(shell->inicial->edQuantDias->text(), "10");
    EXPECT_TRUE(shell->inicial->action("menuCadastro")->isEnabled());
    EXPECT_TRUE(shell->inicial->action("menuLivroCaixa")->isEnabled());
    EXPECT_TRUE(shell->inicial->btPDVCaixa->isEnabled());
    EXPECT_FALSE(shell->inicial->panelContas->isHidden());
}

TEST_F(Login, RefusedLogins) {
    // The edits turn "MARIA" into capitals, which do not match the name stored in small letters,
    // so the stored login is compared as written.
    addUser(testDb(), "maria", "1", "FUNC", nullptr);     // stored in small letters
    addUser(testDb(), "JOSE", "1", "FUNC", nullptr, "S"); // deleted
    struct Case {
        const char* login;
        const char* senha;
    } cases[] = {
        {"ADMIN", "124"}, {"ADMIN", ""},         {"", ""},           {"MARIA", "1"},
        {"JOSE", "1"},    {"' OR 1=1 -- ", "x"}, {"ADMIN' -- ", ""}, {"ADMIN", "' OR '1'='1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.login);
        dialogs.clear();
        shell->login(QString::fromUtf8(c.login), QString::fromUtf8(c.senha));
        expectRefused();
        EXPECT_FALSE(shell->session().logado);
    }
}

// The edit turns "a'b" into "A'B", which matches the stored password, and the apostrophe must not
// break the query.
TEST_F(Login, APasswordWithAnApostropheWorks) {
    addUser(testDb(), "ANA", "A'B", "FUNC", nullptr);
    shell->login("ana", "a'b");
    EXPECT_TRUE(loggedIn());
    EXPECT_EQ(shell->session().login(), "ANA");
}

TEST_F(Login, LoginWaitsForTheStartToFinish) {
    // While the start progress is below its end, a login attempt is ignored and shows no dialog.
    shell->splash->setProgress(60);
    shell->login("ADMIN", "123");
    EXPECT_FALSE(shell->inicial->isEnabled());
    EXPECT_TRUE(dialogs.shown().empty());
}

// Which entries each permission row enables (a few representative rows).
TEST(Permissions, TheTableSwitchesEntriesByLevelAndPermissionRow) {
    // Builds a session with only NIVEL set; with hasRow, a permission record holding every column
    // of the table, null except those given.
    const auto session = [](const QString& nivel, const QVariantMap& perms, bool hasRow) {
        shell::Session s;
        QSqlRecord u;
        u.append(QSqlField("NIVEL", QMetaType(QMetaType::QString)));
        u.setValue("NIVEL", nivel);
        s.usuario = u;
        if (hasRow) {
            QSqlRecord p;
            for (const auto& row : shell::permissionTable())
                p.append(QSqlField(row.column, QMetaType(QMetaType::QString)));
            for (auto it = perms.begin(); it != perms.end(); ++it)
                p.setValue(it.key(), it.value());
            s.permissoes = p;
        }
        s.logado = true;
        return s;
    };
    const QStringList all = shell::EstadoEntradas(session("ADMIN", {}, false)).keys();
    // The table switches 27 entries.
    ASSERT_EQ(all.size(), 27);

    // An administrator gets everything even with no permission row.
    for (const auto& [entry, on] : shell::EstadoEntradas(session("ADMIN", {}, false)).toStdMap())
        EXPECT_TRUE(on) << entry.toStdString();
    // No permission row: every switched entry off, the due-bills panel hidden.
    for (const auto& [entry, on] : shell::EstadoEntradas(session("FUNC", {}, false)).toStdMap())
        EXPECT_FALSE(on) << entry.toStdString();

    // PDVPRE in small letters leaves the pre-sale entries off, so only "S" enables. Columns left
    // null, such as those behind the cash book and system menus, count as off.
    const auto states = shell::EstadoEntradas(session("FUNC",
                                                      {{"CADASTRO", "S"},
                                                       {"CADPROD", "S"},
                                                       {"ESTOQUE", "N"},
                                                       {"ESTENTPROD", "S"},
                                                       {"PDVFRENTE", "S"},
                                                       {"PDVPRE", "s"},
                                                       {"RELATOTALCONS", "S"},
                                                       {"CONTASPAGARRECEBER", "N"}},
                                                      true));
    const std::map<QString, bool> expected = {
        {"menuCadastro", true},     {"menuProdutos", true},
        {"btCadProdutos", true},    {"menuCategoriaProduto", false},
        {"menuEstoque", false},     {"menuEntradaProdutos", true},
        {"btEntradaEstoque", true}, {"btPDVCaixa", true},
        {"menuPDVCaixa", true},     {"btPDVPreVenda", false},
        {"menuPDVPreVenda", false}, {"btRelProdCons", true},
        {"panelContas", false},     {"menuContasPagarReceber", false},
        {"menuLivroCaixa", false},  {"menuSistema", false},
    };
    for (const auto& [entry, on] : expected)
        EXPECT_EQ(states.value(entry), on) << entry.toStdString();
}

TEST_F(Login, AnEmployeesPermissionsReachTheMainWindow) {
    const QStringList perms = {"CADASTRO=S",           "CAIXA=S",      "PDVFRENTE=S", "PDVPRE=N",
                               "CONTASPAGARRECEBER=N", "DEIXARCONTA=S"};
    addUser(testDb(), "CAIXA", "9", "FUNC", &perms);
    shell->login("CAIXA", "9");
    ASSERT_TRUE(loggedIn());
    auto* w = shell->inicial;
    EXPECT_TRUE(w->action("menuCadastro")->isEnabled());
    EXPECT_TRUE(w->menuLivroCaixa->isEnabled());
    EXPECT_TRUE(w->btPDVCaixa->isEnabled());
    EXPECT_FALSE(w->btPDVPreVenda->isEnabled());
    EXPECT_FALSE(w->action("menuSistema")->isEnabled());
    EXPECT_FALSE(w->action("menuEstoque")->isEnabled());
    // CONTASPAGARRECEBER "N" hides the due-bills panel.
    EXPECT_TRUE(w->panelContas->isHidden());
    EXPECT_TRUE(shell->session().PodeDeixarConta);
    // Entries whose window does not exist yet stay off even when allowed.
    EXPECT_FALSE(w->action("menuClientes")->isEnabled());
    EXPECT_TRUE(w->menuTrocaUsuario->isEnabled());

    // Without a permission row every switched entry is off.
    w->menuTrocaUsuario->trigger();
    // A user without a permission row: every switched entry goes off and DEIXARCONTA is not
    // granted.
    addUser(testDb(), "NOVO", "1", "FUNC", nullptr);
    shell->login("NOVO", "1");
    ASSERT_TRUE(loggedIn());
    EXPECT_FALSE(w->action("menuCadastro")->isEnabled());
    EXPECT_FALSE(w->menuLivroCaixa->isEnabled());
    EXPECT_FALSE(w->btPDVCaixa->isEnabled());
    EXPECT_TRUE(w->panelContas->isHidden());
    EXPECT_FALSE(shell->session().PodeDeixarConta);
}

TEST_F(Login, PodeAbrirCaixaIsFalseWhileAnotherUsersRegisterIsOpenOnThisStation) {
    const QStringList perms = {"CAIXA=S"};
    const int a = addUser(testDb(), "ANA", "1", "FUNC", &perms);
    addUser(testDb(), "BETO", "2", "FUNC", &perms);
    const QStringList noCash = {"CAIXA=N"};
    addUser(testDb(), "CARLA", "3", "FUNC", &noCash);
    // ANA's register is left open on this station, CAIXA01.
    db::Query(testDb(), "insert into caixa (CODUSUA, STATUS, NOMEMAQUINA) values (:U, 'A', 'CAIXA01')")
        .bind("U", a)
        .exec();

    shell->login("BETO", "2");
    ASSERT_TRUE(loggedIn());
    // BETO may use the cash book, but another user's register is open here, so he may not open
    // one.
    EXPECT_FALSE(shell->session().PodeAbrirCaixa);

    shell->inicial->menuTrocaUsuario->trigger();
    shell->login("ANA", "1");
    // The open register is ANA's own, so the rule does not block her.
    EXPECT_TRUE(shell->session().PodeAbrirCaixa);

    shell->inicial->menuTrocaUsuario->trigger();
    shell->login("CARLA", "3"); // not checked when the permission CAIXA is "N"
    EXPECT_TRUE(shell->session().PodeAbrirCaixa);

    // On another station B may open a register.
    shell->inicial->menuTrocaUsuario->trigger();
    // The station is set through a static call, so it is restored at the end to keep later tests
    // on CAIXA01.
    ShellApp::setStation("CAIXA02");
    shell->login("BETO", "2");
    EXPECT_EQ(shell->session().MaquinaAtual, "CAIXA02");
    EXPECT_TRUE(shell->session().PodeAbrirCaixa);
    ShellApp::setStation("CAIXA01");
}

TEST_F(Login, TheFirstLoginCreatesExactlyOneConsumidorFinal) {
    EXPECT_EQ(scalar(testDb(), "select count(*) from clientes where NOME='CONSUMIDOR FINAL'").toInt(), 0);
    // Two logins in a row must still leave a single CONSUMIDOR FINAL row, whose COD the session
    // keeps.
    shell->login("ADMIN", "123");
    shell->inicial->menuTrocaUsuario->trigger();
    shell->login("ADMIN", "123");
    EXPECT_EQ(scalar(testDb(), "select count(*) from clientes where NOME='CONSUMIDOR FINAL'").toInt(), 1);
    EXPECT_EQ(shell->session().CodConsumidorFinal,
              scalar(testDb(), "select COD from clientes where NOME='CONSUMIDOR FINAL'").toInt());
}

TEST_F(Login, LogOffShowsTheEmptyLoginFormAndAnotherUserLogsIn) {
    const QStringList perms = {"CADASTRO=S"};
    addUser(testDb(), "BIA", "7", "FUNC", &perms);
    shell->login("ADMIN", "123");
    ASSERT_TRUE(loggedIn());
    shell->inicial->menuTrocaUsuario->trigger();
    EXPECT_TRUE(shell->splash->isVisible());
    EXPECT_FALSE(shell->inicial->isEnabled());
    EXPECT_TRUE(shell->splash->edLogin->text().isEmpty());
    EXPECT_TRUE(shell->splash->edSenha->text().isEmpty());
    // Log-off clears the form, but the session keeps the previous user until another login
    // succeeds.
    EXPECT_EQ(shell->session().login(), "ADMIN"); // kept until the next login

    shell->login("BIA", "7");
    ASSERT_TRUE(loggedIn());
    EXPECT_EQ(shell->session().login(), "BIA");
    EXPECT_EQ(shell->inicial->lbUsuarioLogado->text(), "Usuário Logado: BIA");
    // BIA's row lacks PDVFRENTE, so the sale button is off for her.
    EXPECT_FALSE(shell->inicial->btPDVCaixa->isEnabled());
}

TEST_F(Login, TheStartPictureComesFromConfig) {
    // An 8x6 JPEG stored in FOTOINI with TIPOIMAGE 'jpg' must appear at that size when the login
    // form is shown.
    QImage image(8, 6, QImage::Format_RGB32);
    image.fill(Qt::red);
    QByteArray jpg;
    QBuffer buffer(&jpg);
    buffer.open(QIODevice::WriteOnly);
    ASSERT_TRUE(image.save(&buffer, "JPG"));
    db::Query(testDb(), "update config set TIPOIMAGE='jpg', FOTOINI=:F").bind("F", jpg).exec();
    shell->splash->show();
    EXPECT_EQ(shell->splash->imgInicial->pixmap().size(), QSize(8, 6));

    // An unknown type leaves the picture as it was; a broken picture is reported.
    shell->splash->hide();
    // 'png' is not a handled type, so the 8x6 picture stays.
    db::Query(testDb(), "update config set TIPOIMAGE='png', FOTOINI=NULL").exec();
    shell->splash->show();
    EXPECT_EQ(shell->splash->imgInicial->pixmap().size(), QSize(8, 6));
    shell->splash->hide();
    // 'BMP' is handled, so the bytes are decoded and, being invalid, raise an Error box.
    db::Query(testDb(), "update config set TIPOIMAGE='BMP', FOTOINI='xx'").exec();
    dialogs.expectBox(ui::DialogKind::Error, "Imagem inicial inválida.");
    shell->splash->show();
}

TEST_F(Login, TheLoginButtonFollowsTheEditsAndCancelAsksFirst) {
    shell->splash->show();
    QTest::keyClicks(shell->splash->edLogin, "ADMIN");
    // Shift types nothing, so the password stays empty and the login button stays off.
    QTest::keyClick(shell->splash->edSenha, Qt::Key_Shift);
    EXPECT_FALSE(shell->splash->btLogar->isEnabled());
    QTest::keyClicks(shell->splash->edSenha, "1");
    EXPECT_TRUE(shell->splash->btLogar->isEnabled());

    // With the close refused, the application keeps its database connection open.
    dialogs.answer(false);
    shell->splash->btCancelar->click();
    EXPECT_EQ(dialogs.last().caption, "Fechamento Sistema");
    EXPECT_EQ(dialogs.last().text, "Deseja realmente fechar o Programa?");
    EXPECT_TRUE(shell->app->db().isOpen());
}

TEST_F(Login, TheTouchKeyboardTypesIntoTheLoginEdits) {
    shell->splash->show();
    shell->splash->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(shell->splash));
    shell->splash->btAcessoTouch->click();
    ui::KeyboardWindow* k = shell->splash->Teclado;
    EXPECT_TRUE(k->isVisible());
    // Asked for at the login form's left edge minus 50 and its height plus 300, within the screen.
    const QRect screen = k->screen()->availableGeometry();
    EXPECT_TRUE(screen.contains(k->frameGeometry())) << "keyboard off the screen";
    const QPoint asked(shell->splash->x() - 50, shell->splash->height() + 300);
    ASSERT_FALSE(screen.contains(QRect(asked, k->frameGeometry().size()))) << "the asked place must run off";
    EXPECT_EQ(k->pos(), ui::fitInside(screen, asked, k->frameGeometry().size()).topLeft());
    // Pad keys type into the focused edit, and Enter moves from login to password.
    for (const char* key : {"A", "D", "M", "I", "N", "Enter", "1", "2", "3"})
        k->pad()->button(QString::fromLatin1(key))->click();
    EXPECT_EQ(shell->splash->edLogin->text(), "ADMIN");
    EXPECT_EQ(shell->splash->edSenha->text(), "123");
    // The last Enter submits the login and also closes the keyboard.
    k->pad()->button("Enter")->click();
    EXPECT_TRUE(loggedIn());
    EXPECT_FALSE(k->isVisible());
}
