/*
 * Tests the main window through ShellApp and FakeDialogs: its title and shortcut panel, the close
 * confirmation, which entries are enabled by permission and by whether their window is registered,
 * the open-register check on sale entries, log-off, the cash-book panels that open a register, and
 * the start of the external fiscal emitter. Each test resets the test database, builds a fresh
 * ShellApp, creates and shows the main window through start(), usually logs in, then drives the
 * window by keys, button clicks or menu actions. FakeDialogs records each message box and gives
 * preset answers to confirmations. RegisterOpening adds a logged-in ADMIN and helpers for the
 * cash-book login and the initial amount.
 */
#include "kolva/platform/system/process.h"
#include "kolva/shell/emissor.h"
#include "kolva/shell/login.h"
#include "tests/support/fake_dialogs.h"
#include "tests/support/shell_app.h"
#include "tests/support/stand_ins.h"
#include <QCloseEvent>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <gtest/gtest.h>

using namespace kolva;
using namespace kolva::test;

namespace kolva::test {
// Stand-ins for windows that other parts of the program provide.
class TfrmEntradaProdutos : public ui::Form {
    Q_OBJECT
};
class TfrmCaixa : public ui::Form {
    Q_OBJECT
};
} // namespace kolva::test

namespace {

class MainWindow : public ::testing::Test {
protected:
    // The database is reset before the ShellApp is built, so every test starts from the same
    // seeded rows whatever earlier tests inserted.
    void SetUp() override {
        TestDatabase::instance().reset();
        shell = std::make_unique<ShellApp>();
    }
    // Releasing the ShellApp here removes its windows before the fixture members are destroyed.
    void TearDown() override { shell.reset(); }

    // The window is shown so that later visibility, focus and key checks act on a shown widget.
    TfrmInicial* start() {
        auto* w = shell->createMain();
        w->show();
        return w;
    }
    // Keys go to shell->inicial, not to the pointer start() returned, so press() needs start() to
    // have run first.
    void press(int key) { QTest::keyClick(shell->inicial, static_cast<Qt::Key>(key)); }
    // Inserts an open ('A') register for the user and station straight into the table, bypassing
    // the UI, and returns its generated COD.
    int openRegister(int user, const char* station) {
        db::Query q(testDb(), "insert into caixa (CODUSUA, STATUS, NOMEMAQUINA) values (:U, 'A', :M)");
        q.bind("U", user).bind("M", QString::fromLatin1(station)).exec();
        return static_cast<int>(q.lastInsertId());
    }

    // Declared before shell, so it is constructed before the ShellApp and destroyed after it.
    FakeDialogs dialogs;
    std::unique_ptr<ShellApp> shell;
};

// Text expected whenever a sale entry is used while the user has no open register.
const char* const ClosedText = "Caixa Fechado, Abrir Caixa para Continuar!";

} // namespace

// The title is "Kolva - Sistema de PDV V-", the version, " - " and the company name. After the
// resize the logo sits 269 from the right and 390 from the bottom of the client area; a client
// area 1300 wide would put it at x 1031.
TEST_F(MainWindow, TitleAtlasPanelAndPlacementOnResize) {
    db::Query(testDb(), "update config set EMPRESA='MERCADO SÃO JOSÉ'").exec();
    shell->app->startup().VersaoSistema = "2017.08.01";
    auto* w = start();
    EXPECT_EQ(w->windowTitle(), "Kolva - Sistema de PDV V-2017.08.01 - MERCADO SÃO JOSÉ");
    EXPECT_EQ(w->panelAtalhos->title(), "Atalhos");
    QStringList hints;
    for (QLabel* l : w->panelAtalhos->findChildren<QLabel*>())
        hints << l->text();
    EXPECT_EQ(hints, QStringList({"F2 - Entrada Estoque", "F3 - PDV Pré-Venda", "F4 - PDV Caixa",
                                  "F5 - Procura de Produtos", "F6 - Consulta Preço"}));
    // The first action of the main menu carries no text.
    EXPECT_TRUE(w->MainMenu->actions().first()->text().isEmpty());

    w->resize(1300, 760);
    QWidget* client = w->panelBotoes->parentWidget();
    // Lets the queued resize and layout events run before any geometry is read.
    QTest::qWait(0);
    EXPECT_EQ(w->imgLogo->x(), client->width() - 269);
    EXPECT_EQ(w->imgLogo->y(), client->height() - 390);
    EXPECT_EQ(w->panelContas->y(), client->height() - 382);
    EXPECT_EQ(w->panelBotoes->width(), client->width());
}

TEST_F(MainWindow, ClosingAsksFirst) {
    auto* w = start();
    // A false answer makes close() keep the window; the true answer below lets it close.
    dialogs.answer(false);
    w->close();
    EXPECT_TRUE(w->isVisible());
    EXPECT_EQ(dialogs.last().caption, "Fechamento Sistema");
    EXPECT_EQ(dialogs.last().text, "Deseja realmente fechar o Programa?");
    dialogs.answer(true);
    w->close();
    EXPECT_FALSE(w->isVisible());
}

// No form is registered in this test, so the entries that open one stay off even for ADMIN, while
// the cash book, which lives inside the main window, stays on.
TEST_F(MainWindow, EntriesWhoseWindowDoesNotExistAreDisabledAndTheirKeysDoNothing) {
    start();
    shell->login("ADMIN", "123");
    auto* w = shell->inicial;
    ASSERT_TRUE(w->isEnabled());
    // ADMIN may use everything; only the windows are missing.
    for (QPushButton* b : {w->btPDVCaixa, w->btPDVPreVenda, w->btCadProdutos, w->btEntradaEstoque})
        EXPECT_FALSE(b->isEnabled()) << b->objectName().toStdString();
    for (const char* a : {"menuPDVCaixa", "menuPDVPreVenda", "menuClientes", "menuRelCaixa"})
        EXPECT_FALSE(w->action(a)->isEnabled()) << a;
    EXPECT_TRUE(w->btLivroCaixa->isEnabled());
    // Every shortcut key is pressed while its entry is off, and none may show a dialog, not even
    // the closed-register message.
    for (int key : {Qt::Key_F2, Qt::Key_F3, Qt::Key_F4, Qt::Key_F5, Qt::Key_F6})
        press(key);
    EXPECT_TRUE(dialogs.shown().empty()) << dialogs.texts().join("|").toStdString();
    for (QLabel* hint : w->panelAtalhos->findChildren<QLabel*>())
        EXPECT_FALSE(hint->isEnabled()) << hint->text().toStdString();

    // Once the sale screen exists, its entries, keys and hints follow the permissions again.
    shell->app->addForm(std::make_unique<TfrmPDV>());
    // Logging off and on again applies the permissions again, now with TfrmPDV registered.
    w->menuTrocaUsuario->trigger();
    shell->login("ADMIN", "123");
    EXPECT_TRUE(w->btPDVCaixa->isEnabled());
    EXPECT_TRUE(w->action("menuPDVPreVenda")->isEnabled());
    QStringList enabledHints;
    for (QLabel* hint : w->panelAtalhos->findChildren<QLabel*>())
        if (hint->isEnabled()) enabledHints << hint->text();
    // Only F3 and F4 come on, because the registered form serves just the two sale entries.
    EXPECT_EQ(enabledHints, QStringList({"F3 - PDV Pré-Venda", "F4 - PDV Caixa"}));
    // F4 now reaches the register check and, with no register open, shows the closed-register box.
    press(Qt::Key_F4);
    EXPECT_EQ(dialogs.last().text, ClosedText);
}

TEST_F(MainWindow, SaleEntriesNeedAnOpenRegisterOfTheUserOnAnyStation) {
    shell->app->addForm(std::make_unique<TfrmPDV>());
    start();
    shell->login("ADMIN", "123");
    ASSERT_TRUE(shell->inicial->isEnabled());
    auto* w = shell->inicial;

    // No register: F3, F4, both buttons and both menu entries say so.
    const std::vector<std::function<void()>> entries = {
        [&] { press(Qt::Key_F4); },
        [&] { press(Qt::Key_F3); },
        [&] { w->btPDVCaixa->click(); },
        [&] { w->btPDVPreVenda->click(); },
        [&] { w->action("menuPDVCaixa")->trigger(); },
        [&] { w->action("menuPDVPreVenda")->trigger(); },
    };
    // Clearing before each entry makes the count show exactly one Information box per entry.
    for (const auto& entry : entries) {
        dialogs.clear();
        entry();
        ASSERT_EQ(dialogs.shown().size(), 1u);
        EXPECT_EQ(dialogs.last().kind, ui::DialogKind::Information);
        EXPECT_EQ(dialogs.last().caption, "Caixa Fechado");
        EXPECT_EQ(dialogs.last().text, ClosedText);
    }

    // A register of this user left open on another station counts.
    openRegister(1, "CAIXA02");
    dialogs.clear();
    for (const auto& entry : entries)
        entry();
    EXPECT_TRUE(dialogs.shown().empty()) << dialogs.texts().join("|").toStdString();

    // Without a station name the sale screen is refused.
    shell->session().MaquinaAtual.clear();
    // A register is open but the station name is empty, so F4 is refused with the "Nome Máquina"
    // box.
    press(Qt::Key_F4);
    EXPECT_EQ(dialogs.last().caption, "Nome Máquina");
    EXPECT_EQ(dialogs.last().text, "Nome da máquina inválido!");
}

TEST_F(MainWindow, KeysFollowTheirButtonsAndF2ThePermission) {
    shell->app->addForm(std::make_unique<TfrmEntradaProdutos>());
    start();
    // Stock allowed but its entry button off; no sale buttons.
    const QStringList perms = {"ESTOQUE=S", "ESTENTPROD=N", "PDVFRENTE=N", "PDVPRE=N"};
    addUser(testDb(), "ESTQ", "1", "FUNC", &perms);
    shell->login("ESTQ", "1");
    ASSERT_TRUE(shell->inicial->isEnabled());
    auto* entrada = shell->app->form<TfrmEntradaProdutos>();
    EXPECT_FALSE(shell->inicial->btEntradaEstoque->isEnabled());
    press(Qt::Key_F2);
    EXPECT_TRUE(entrada->isVisible());
    // Hidden again so that the later checks show whether F2 opens it once more.
    entrada->hide();
    press(Qt::Key_F3);
    press(Qt::Key_F4);
    press(Qt::Key_F5);
    press(Qt::Key_F6);
    EXPECT_TRUE(dialogs.shown().empty()); // disabled buttons: the keys do nothing

    // With ESTOQUE "N" F2 does nothing; without a permission row it works.
    shell->inicial->menuTrocaUsuario->trigger();
    // Here the button is on because ESTENTPROD is "S" and the window exists, yet F2 does nothing
    // because ESTOQUE is "N".
    const QStringList noStock = {"ESTOQUE=N", "ESTENTPROD=S"};
    addUser(testDb(), "SEMEST", "1", "FUNC", &noStock);
    shell->login("SEMEST", "1");
    EXPECT_TRUE(shell->inicial->btEntradaEstoque->isEnabled()); // the window exists here
    press(Qt::Key_F2);
    EXPECT_FALSE(entrada->isVisible());

    shell->inicial->menuTrocaUsuario->trigger();
    // A null permission list creates a user without a permission row; F2 then opens the window.
    addUser(testDb(), "SEMLINHA", "1", "FUNC", nullptr);
    shell->login("SEMLINHA", "1");
    press(Qt::Key_F2);
    EXPECT_TRUE(entrada->isVisible());
}

TEST_F(MainWindow, LogOffClosesTheSessionWindows) {
    shell->app->addForm(std::make_unique<TfrmCaixa>());
    start();
    shell->login("ADMIN", "123");
    auto* caixa = shell->app->form<TfrmCaixa>();
    caixa->show();
    shell->inicial->menuTrocaUsuario->trigger();
    // Log-off hides the open register window and disables the main window until the next login.
    EXPECT_FALSE(caixa->isVisible());
    EXPECT_FALSE(shell->inicial->isEnabled());
}

// Register opening through the cash-book access.
class RegisterOpening : public MainWindow {
protected:
    void SetUp() override {
        MainWindow::SetUp();
        start();
        shell->inicial->activateWindow();
        // The window must be active before typing, or the key clicks in the helpers would not
        // reach the edits.
        ASSERT_TRUE(QTest::qWaitForWindowActive(shell->inicial));
        shell->login("ADMIN", "123");
        ASSERT_TRUE(shell->inicial->isEnabled());
    }
    // Opens the cash-book panel, checks that it lies wholly inside the client area, and types
    // login and password, each followed by Return; the Return in the password edit submits.
    void relogin(const QString& login, const QString& senha) {
        auto* w = shell->inicial;
        w->btLivroCaixa->click();
        EXPECT_TRUE(w->panelCaixa->isVisible());
        EXPECT_TRUE(w->panelBotoes->parentWidget()->rect().contains(w->panelCaixa->geometry()));
        QTest::keyClicks(w->edLoginCaixa, login);
        QTest::keyClick(w->edLoginCaixa, Qt::Key_Return);
        QTest::keyClicks(w->edSenhaCaixa, senha);
        QTest::keyClick(w->edSenhaCaixa, Qt::Key_Return);
    }
    // The edit is cleared first, so successive calls replace the amount instead of appending to
    // it.
    void typeAmount(const QString& amount) {
        auto* w = shell->inicial;
        ASSERT_TRUE(w->panelAbrirCaixa->isVisible());
        w->txtValorInicialCaixa->clear();
        QTest::keyClicks(w->txtValorInicialCaixa, amount);
        QTest::keyClick(w->txtValorInicialCaixa, Qt::Key_Return);
    }
    int registers() { return scalar(testDb(), "select count(*) from caixa").toInt(); }
};

// 1366x768 and 1024x768 screens, less the title bar and a task bar; and the window's own
// size when it is not maximised.
TEST_F(RegisterOpening, TheCashBookPanelsShowWholeOnSmallScreens) {
    auto* w = shell->inicial;
    QWidget* client = w->panelBotoes->parentWidget();
    // The window is taken out of the maximised state so that resize() sets the size used for the
    // check.
    w->setWindowState(Qt::WindowNoState);
    for (const QSize size : {QSize(1366, 700), QSize(1024, 700), QSize(1024, 640)}) {
        SCOPED_TRACE(QStringLiteral("%1x%2").arg(size.width()).arg(size.height()).toStdString());
        w->resize(size);
        QTest::qWait(0);
        w->btLivroCaixa->click();
        ASSERT_TRUE(w->panelCaixa->isVisible());
        EXPECT_TRUE(client->rect().contains(w->panelCaixa->geometry())) << w->panelCaixa->geometry().right();
        EXPECT_GE(w->panelCaixa->width(), w->panelCaixa->minimumSizeHint().width());
        // The exact position (250, 86) is expected only at the widest size; smaller sizes need
        // only fit and keep their minimum width.
        if (size.width() >= 1366) {
            EXPECT_EQ(w->panelCaixa->pos(), QPoint(250, 86));
        }
        w->edLoginCaixa->setText("ADMIN");
        w->edSenhaCaixa->setText("123");
        w->btOkCaixa->click();
        ASSERT_TRUE(w->panelAbrirCaixa->isVisible());
        EXPECT_TRUE(client->rect().contains(w->panelAbrirCaixa->geometry()));
        EXPECT_GE(w->panelAbrirCaixa->height(), w->panelAbrirCaixa->minimumSizeHint().height());
        // Cancelling closes the opening panel, so the next size starts again from the cash-book
        // button.
        w->btCancelarAbrirCaixa->click();
    }
}

TEST_F(RegisterOpening, AnInitialAmountOpensTheRegisterWithOneLinePerOrdinaryPaymentType) {
    // Type 4 is ordinary with ORDEM 0; type 5 is marked SISTEMA 'S'. The lines, read by COD, show
    // type 4 inserted before the seeded types 1 to 3 and no line for type 5.
    auto& c = testDb();
    db::Query(c, "insert into tipospagamento (COD, NOME, ORDEM, SISTEMA) values (4, 'Cartão', 0, 'N'), "
                 "(5, 'Interno', 4, 'S')")
        .exec();
    // A login typed in small letters is accepted.
    relogin("admin", "123");
    EXPECT_FALSE(shell->inicial->panelCaixa->isVisible());
    // The comma is the decimal mark, so "150,50" is stored as 150.5.
    typeAmount("150,50");
    EXPECT_EQ(dialogs.last().kind, ui::DialogKind::Information);
    EXPECT_EQ(dialogs.last().caption, "Abrir Caixa");
    EXPECT_EQ(dialogs.last().text, "Caixa Aberto com Sucesso");
    EXPECT_FALSE(shell->inicial->panelAbrirCaixa->isVisible());

    db::Query caixa(c, "select * from caixa");
    caixa.exec();
    ASSERT_EQ(caixa.recordCount(), 1);
    EXPECT_DOUBLE_EQ(caixa.toDouble("VALORA"), 150.5);
    EXPECT_EQ(caixa.toInt("CODUSUA"), 1);
    EXPECT_EQ(caixa.str("STATUS"), "A");
    EXPECT_EQ(caixa.str("NOMEMAQUINA"), "CAIXA01");
    EXPECT_EQ(caixa.value("DATAA").toDateTime(), QDateTime(QDate(2026, 3, 10), QTime(9, 30)));

    db::Query lines(c, "select * from detcaixa order by COD");
    lines.exec();
    QList<int> types;
    // Each line belongs to the new register, has TIPO 'P' and starts at zero.
    for (lines.first(); !lines.eof(); lines.next()) {
        EXPECT_EQ(lines.toInt("CODCAIXA"), caixa.toInt("COD"));
        EXPECT_EQ(lines.str("TIPO"), "P");
        EXPECT_DOUBLE_EQ(lines.toDouble("VALOR"), 0.0);
        types << lines.toInt("CODTIPOPAG");
    }
    EXPECT_EQ(types, QList<int>({4, 1, 2, 3}));

    // The next "Livro Caixa" finds the register and hands it to the cash book.
    dialogs.clear();
    // With the register open, the cash book is handed the register directly: neither panel nor
    // dialog appears.
    relogin("ADMIN", "123");
    EXPECT_FALSE(shell->inicial->panelCaixa->isVisible());
    EXPECT_FALSE(shell->inicial->panelAbrirCaixa->isVisible());
    EXPECT_TRUE(dialogs.shown().empty());
}

TEST_F(RegisterOpening, BadAmountsAndOtherUsersAreRefused) {
    // expectBox announces each Warning that is due, so an unexpected box stands out.
    dialogs.expectBox(ui::DialogKind::Warning, "Senha Inválida!");
    relogin("ADMIN", "124");
    EXPECT_EQ(dialogs.last().caption, "Livro Caixa");
    EXPECT_EQ(dialogs.last().text, "Senha Inválida!");
    EXPECT_FALSE(shell->inicial->panelAbrirCaixa->isVisible());
    shell->inicial->btCancelCaixa->click();

    addUser(testDb(), "OUTRO", "123", "FUNC", nullptr);
    dialogs.expectBox(ui::DialogKind::Warning, "Usuário diferente do logado no sistema!");
    relogin("OUTRO", "123");
    EXPECT_EQ(dialogs.last().text, "Usuário diferente do logado no sistema!");
    EXPECT_FALSE(shell->inicial->panelAbrirCaixa->isVisible());
    shell->inicial->btCancelCaixa->click();

    relogin("ADMIN", "123");
    // Refused amounts: letters, empty, a thousands separator, a trailing letter, and magnitudes
    // too large either way. None may create a register.
    for (const char* amount : {"abc", "", "1.000,00", "12,5x", "100000000000", "-100000000000,00"}) {
        dialogs.clear();
        dialogs.expectBox(ui::DialogKind::Warning, "Valor Inicial de Caixa Inválido!");
        typeAmount(QString::fromLatin1(amount));
        EXPECT_EQ(dialogs.last().caption, "Abrir Caixa") << amount;
        EXPECT_EQ(dialogs.last().text, "Valor Inicial de Caixa Inválido!") << amount;
    }
    EXPECT_EQ(registers(), 0);
    shell->inicial->btCancelarAbrirCaixa->click();
    EXPECT_FALSE(shell->inicial->panelAbrirCaixa->isVisible());
}

TEST_F(RegisterOpening, AnotherUsersOpenRegisterOnThisStationBlocksTheOpening) {
    const int ana = addUser(testDb(), "ANA", "1", "FUNC", nullptr);
    addUser(testDb(), "BETO", "2", "FUNC", nullptr);
    openRegister(ana, "CAIXA01");
    shell->inicial->menuTrocaUsuario->trigger();
    shell->login("BETO", "2");
    // BETO's own rights do not allow the opening, so user 1's permission row is loaded and applied
    // only to reach the panel; the opening step must still refuse.
    ASSERT_FALSE(shell->session().PodeAbrirCaixa);
    shell->session().permissoes = shell::CarregaPermissoes(testDb(), 1); // let the entry through
    shell->inicial->AplicaPermissoes();
    relogin("BETO", "2");
    dialogs.expectBox(ui::DialogKind::Warning, "Não é possível abrir outro caixa pois já existe um aberto!");
    typeAmount("10");
    EXPECT_EQ(dialogs.last().text, "Não é possível abrir outro caixa pois já existe um aberto!");
    // Only ANA's register exists; the refused opening adds none.
    EXPECT_EQ(registers(), 1);
}

TEST_F(RegisterOpening, ARegisterOnAnotherStationDoesNotStopOneHere) {
    openRegister(1, "CAIXA02");
    relogin("ADMIN", "123");
    typeAmount("0,01");
    EXPECT_EQ(dialogs.last().text, "Caixa Aberto com Sucesso");
    EXPECT_EQ(
        scalar(testDb(), "select count(*) from caixa where NOMEMAQUINA='CAIXA01' and STATUS='A'").toInt(), 1);
    const int here = scalar(testDb(), "select COD from caixa where NOMEMAQUINA='CAIXA01'").toInt();
    // Three lines, one for each ordinary payment type seeded in this database.
    EXPECT_EQ(scalar(testDb(), "select count(*) from detcaixa where CODCAIXA=:C", {{"C", here}}).toInt(), 3);
}

TEST_F(RegisterOpening, TheButtonDoesNothingWithoutThePermission) {
    shell->inicial->menuTrocaUsuario->trigger();
    const QStringList perms = {"CAIXA=N"};
    addUser(testDb(), "SEMCX", "1", "FUNC", &perms);
    shell->login("SEMCX", "1");
    shell->inicial->btLivroCaixa->click();
    EXPECT_FALSE(shell->inicial->panelCaixa->isVisible());
}

// The on-panel keys type into whichever edit has the focus, and Enter moves from login to password
// and then submits. The amount "25,75" is read as 25.75.
TEST_F(RegisterOpening, ThePanelKeyboardTypesIntoTheFocusedEdit) {
    auto* w = shell->inicial;
    w->btLivroCaixa->click();
    for (const char* key : {"A", "D", "M", "I", "N", "Enter", "1", "2", "3", "Enter"})
        w->tecladoCaixa->button(QString::fromLatin1(key))->click();
    ASSERT_TRUE(w->panelAbrirCaixa->isVisible());
    for (const char* key : {"2", "5", ",", "7", "5", "Enter"})
        w->tecladoAbrirCaixa->button(QString::fromLatin1(key))->click();
    EXPECT_EQ(dialogs.last().text, "Caixa Aberto com Sucesso");
    EXPECT_DOUBLE_EQ(scalar(testDb(), "select VALORA from caixa").toDouble(), 25.75);
}

// The outside fiscal emitter.
namespace {
// Writes an owner-executable shell script that creates iniciado.txt beside itself when run, so a
// test can see whether the emitter was started.
QString standIn(const QString& folder) {
    const QString path = folder + "/emissor.sh";
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    f.write("#!/bin/sh\necho iniciado > \"$(dirname \"$0\")/iniciado.txt\"\n");
    f.close();
    f.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    return path;
}
// Polls up to 100 times at 50 ms, about five seconds, because the script runs in a separate
// process.
bool appears(const QString& path) {
    for (int i = 0; i < 100 && !QFile::exists(path); ++i)
        QTest::qWait(50);
    return QFile::exists(path);
}
} // namespace

TEST_F(MainWindow, TheEmitterStartsWhenItsFileExistsAndGwExeIsNotRunning) {
    const QString folder = shell->dir.path();
    shell->app->startup().IniCaminhoCupomFiscal = standIn(folder);
    start();
    EXPECT_TRUE(shell->inicial->EmissorIniciado);
    EXPECT_TRUE(appears(folder + "/iniciado.txt"));
    // The process list taken at startup must hold the test executable itself.
    EXPECT_FALSE(shell->inicial->Processos.empty());
    EXPECT_TRUE(sys::processRunning(shell->inicial->Processos,
                                    QFileInfo(QCoreApplication::applicationFilePath()).fileName()));

    QFile::remove(folder + "/iniciado.txt");
    // A path that does not exist and an empty path are both refused without starting anything.
    EXPECT_FALSE(shell::IniciaEmissorFiscal(folder + "/nao_existe.sh", sys::runningProcesses()));
    EXPECT_FALSE(shell::IniciaEmissorFiscal(QString(), sys::runningProcesses()));
}

TEST_F(MainWindow, TheEmitterIsNotStartedWhileAProcessGwExeRuns) {
    const QString folder = shell->dir.path();
    const QString gw = folder + "/GW.EXE";
    // /bin/sleep copied as GW.EXE gives a process with that name for 60 seconds.
    ASSERT_TRUE(QFile::copy("/bin/sleep", gw));
    QFile::setPermissions(gw, QFile::ReadOwner | QFile::ExeOwner);
    QProcess running;
    running.start(gw, {"60"});
    ASSERT_TRUE(running.waitForStarted());

    // The name is matched in small letters, so the process lookup ignores letter case.
    EXPECT_TRUE(sys::processRunning(sys::runningProcesses(), "gw.exe"));
    shell->app->startup().IniCaminhoCupomFiscal = standIn(folder);
    start();
    EXPECT_FALSE(shell->inicial->EmissorIniciado);
    // Waits long enough for a wrongly started script to have written its file.
    QTest::qWait(300);
    EXPECT_FALSE(QFile::exists(folder + "/iniciado.txt"));

    // Killed here so that the sleep process does not outlive the test.
    running.kill();
    running.waitForFinished();
}

#include "test_inicial.moc"
