/*
 * End-to-end startup tests run against the test database server. Each builds an App on a temporary
 * home folder holding a Setup.ini, calls startProgram, and checks the windows, station settings
 * and dialogs shown. For successful starts the pdv database is recreated as root with the
 * program's account and schema. To reach the failure paths it is dropped, made unreachable, or its
 * account is refused. FakeDialogs intercepts message boxes, and expectBox declares each box a test
 * anticipates. One test also launches the real executable as a child process that shares the
 * test's home and runtime folders.
 */
#include "kolva/app/app.h"
#include "kolva/app/run.h"
#include "kolva/shell/TfrmCadEmail.h"
#include "kolva/shell/TfrmConfig.h"
#include "kolva/shell/TfrmInicial.h"
#include "kolva/shell/TfrmPermissoes.h"
#include "kolva/shell/TfrmSplash.h"
#include "kolva/shell/TfrmUsuarios.h"
#include "tests/support/fake_dialogs.h"
#include "tests/support/testdb.h"
#include <QApplication>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <gtest/gtest.h>

using namespace kolva;

namespace {

// This program owns the database `pdv` of the test server: the program connects to it by name.
void createPdv() {
    // Dropping first makes every caller start from an empty pdv. The account statement uses IF NOT
    // EXISTS, so repeated runs don't fail on an existing account.
    test::runSqlAsRoot(QString(), "DROP DATABASE IF EXISTS pdv; CREATE DATABASE pdv CHARACTER SET utf8mb4;"
                                  "CREATE USER IF NOT EXISTS 'morvik'@'%' IDENTIFIED BY '74068';"
                                  "GRANT ALL ON pdv.* TO 'morvik'@'%';");
    test::runSqlAsRoot(QStringLiteral("pdv"), test::schemaSql());
}

void dropPdv() {
    test::runSqlAsRoot(QString(), "DROP DATABASE IF EXISTS pdv;");
}

// Writes CRLF line ends with no break after the last line. Only IPSERVER varies, and the expected
// startup values below ("NFCE", "2") come from here.
void writeSetup(const QString& folder, const QByteArray& server) {
    QFile f(folder + QStringLiteral("/Setup.ini"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("IPSERVER=" + server + "\r\nMODELOFISCAL=NFCE\r\nTIPOF=2");
}

class Startup : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(home.isValid());
        ASSERT_TRUE(runtime.isValid());
        // Each test points XDG_RUNTIME_DIR at its own fresh folder, so nothing one test leaves
        // there reaches the next.
        qputenv("XDG_RUNTIME_DIR", runtime.path().toLocal8Bit());
    }
    // QTemporaryDir deletes its folder when destroyed, so every test starts without Setup.ini or
    // Registro.ini.
    QTemporaryDir home, runtime;
    sys::SystemClock clock;
    test::FakeDialogs dialogs;
};

TEST_F(Startup, ReachesTheLoginFormWithTheStationDefaults) {
    createPdv();
    writeSetup(home.path(), test::testServer().toLatin1());
    App app(home.path(), clock);
    ASSERT_TRUE(startProgram(app));
    TfrmSplash* splash = app.form<TfrmSplash>();
    EXPECT_TRUE(splash->BancoPronto);
    EXPECT_TRUE(splash->isVisible());
    EXPECT_EQ(splash->ProgressBar1->value(), 100);
    EXPECT_EQ(splash->lbCarregando->text(), QStringLiteral("Programa Carregado"));
    EXPECT_EQ(splash->lbVersao->text(), QStringLiteral("V-2017.08.01"));
    EXPECT_TRUE(splash->btLogar->isEnabled());
    EXPECT_EQ(app.startup().IniModeloFiscal, QStringLiteral("NFCE"));
    EXPECT_EQ(app.startup().IniTipoF, QStringLiteral("2"));
    // Setup.ini never mentions NUMDIASCONTA, so the "10" read back must come from the station
    // defaults the program writes on startup.
    EXPECT_EQ(app.settings().read(QStringLiteral("NUMDIASCONTA")), QStringLiteral("10"));
    EXPECT_TRUE(dialogs.shown().empty()) << dialogs.texts().join('|').toStdString();
}

TEST_F(Startup, ANewUserTypesTheLoginAtOnceWithoutClicking) {
    createPdv();
    writeSetup(home.path(), test::testServer().toLatin1());
    App app(home.path(), clock);
    ASSERT_TRUE(startProgram(app));
    TfrmSplash* splash = app.form<TfrmSplash>();
    // Waits until the splash is the active window, so keystrokes sent with no target widget land
    // in its focused edit.
    ASSERT_TRUE(QTest::qWaitForWindowActive(splash));
    // No widget named: the keys go wherever the keyboard focus is, as a user's typing does.
    QTest::keyClicks(nullptr, QStringLiteral("admin"));
    QTest::keyClick(static_cast<QWidget*>(nullptr), Qt::Key_Return);
    QTest::keyClicks(nullptr, QStringLiteral("123"));
    // The typed login comes out upper-cased, and the first Return moved focus from the login edit
    // to the password edit.
    EXPECT_EQ(splash->edLogin->text(), QStringLiteral("ADMIN"));
    EXPECT_EQ(splash->edSenha->text(), QStringLiteral("123"));
    QTest::keyClick(static_cast<QWidget*>(nullptr), Qt::Key_Return);
    // An enabled main window and a hidden splash mean the second Return submitted the login and it
    // succeeded.
    EXPECT_TRUE(app.mainWindow()->isEnabled());
    EXPECT_FALSE(splash->isVisible());
}

TEST_F(Startup, CaptionsAreExactlyTheWindowsOwn) {
    createPdv();
    writeSetup(home.path(), test::testServer().toLatin1());
    ASSERT_TRUE(configureApplication());
    // A display name set on the application is what Qt appends to every caption (" — Kolva").
    const QString name = QCoreApplication::applicationName();
    // QGuiApplication::applicationDisplayName falls back to applicationName when no display name
    // is set. Seeing the probe name here therefore proves none is set, and the original name is
    // then restored.
    QCoreApplication::setApplicationName(QStringLiteral("sonda"));
    EXPECT_EQ(QGuiApplication::applicationDisplayName(), QStringLiteral("sonda")) << "a display name is set";
    QCoreApplication::setApplicationName(name);

    // Accented characters in the company name must come through unaltered into the main window's
    // title.
    test::runSqlAsRoot(QStringLiteral("pdv"), "update config set EMPRESA='MERCADO SÃO JOSÉ'");
    App app(home.path(), clock);
    ASSERT_TRUE(startProgram(app));
    EXPECT_EQ(app.mainWindow()->windowTitle(),
              QStringLiteral("Kolva - Sistema de PDV V-2017.08.01 - MERCADO SÃO JOSÉ"));
    EXPECT_EQ(app.form<TfrmConfig>()->windowTitle(), QStringLiteral("Configurações"));
    EXPECT_EQ(app.form<TfrmCadEmail>()->windowTitle(), QStringLiteral("Cadastro de E-Mails"));
    EXPECT_EQ(app.form<TfrmUsuarios>()->windowTitle(), QStringLiteral("Cadastro de Usuários do Sistema"));
    EXPECT_EQ(app.form<TfrmPermissoes>()->windowTitle(), QStringLiteral("Permissões de Usuários do Sistema"));
    app.form<TfrmConfig>()->showForm();
    // The native window exists only once the form is shown, and its title must match the widget's.
    EXPECT_EQ(app.form<TfrmConfig>()->windowHandle()->title(), QStringLiteral("Configurações"));
}

// After configureApplication, Qt's standard button and file-dialog texts must come out in
// Portuguese.
TEST(QtTexts, FileDialogsAndStandardButtonsSpeakPortuguese) {
    ASSERT_TRUE(configureApplication());
    QDialogButtonBox buttons(QDialogButtonBox::Ok | QDialogButtonBox::Cancel | QDialogButtonBox::Open);
    EXPECT_EQ(buttons.button(QDialogButtonBox::Cancel)->text(), QStringLiteral("Cancelar"));
    QFileDialog files(nullptr, QStringLiteral("Imagem"));
    // Forces Qt's own widget-based dialog, so its labels and buttons exist as children that can be
    // searched.
    files.setOption(QFileDialog::DontUseNativeDialog);
    QStringList texts;
    for (QLabel* label : files.findChildren<QLabel*>())
        texts << label->text();
    for (QPushButton* button : files.findChildren<QPushButton*>())
        texts << button->text();
    EXPECT_TRUE(texts.contains(QStringLiteral("Procurar em:"))) << texts.join('|').toStdString();
    EXPECT_TRUE(texts.contains(QStringLiteral("&Abrir"))) << texts.join('|').toStdString();
}

TEST_F(Startup, EndsWithTheDatabaseServiceMessagesOnce) {
    struct Case {
        QByteArray server;
        bool dropDatabase;
        QString firstLine;
    };
    // The first case points at a port with no database service behind it. The second reaches the
    // server but drops pdv first.
    const QList<Case> cases = {
        {"127.0.0.1:1", false, QStringLiteral("Serviço de banco de dados não inicializado!")},
        {test::testServer().toLatin1(), true, QStringLiteral("Banco de dados não Localizado!")},
    };
    for (const Case& c : cases) {
        if (c.dropDatabase) dropPdv();
        writeSetup(home.path(), c.server);
        // Clearing before expectBox makes the size check below count only this case's dialog.
        dialogs.clear();
        dialogs.expectBox(ui::DialogKind::Warning);
        {
            // The App is scoped to this block so it is destroyed before the dialogs are counted. A
            // message shown during shutdown would therefore raise the count above one.
            App app(home.path(), clock);
            EXPECT_FALSE(startProgram(app));
            EXPECT_FALSE(app.form<TfrmSplash>()->isVisible());
            EXPECT_EQ(app.forms().size(), 1u) << "no window after the login form";
        }
        ASSERT_EQ(dialogs.shown().size(), 1u) << dialogs.texts().join('|').toStdString();
        EXPECT_EQ(dialogs.last().caption, QStringLiteral("Serviço de Banco"));
        EXPECT_TRUE(
            dialogs.last().text.startsWith(c.firstLine + QStringLiteral("\n\nEntre em contato com a MORVIK")))
            << dialogs.last().text.toStdString();
    }
}

// The server refuses the program's account: the user reads why in Portuguese, never the
// server's English text nor the password.
TEST_F(Startup, ARefusedAccountIsToldInPortuguese) {
    createPdv();
    writeSetup(home.path(), test::testServer().toLatin1());
    // The same password is set for the '%', loopback and localhost hosts, so it applies whichever
    // host entry the server matches. {P} is replaced per case.
    const QByteArray setPassword =
        "ALTER USER IF EXISTS 'morvik'@'%' IDENTIFIED BY '{P}', 'morvik'@'127.0.0.1' "
        "IDENTIFIED BY '{P}', 'morvik'@'localhost' IDENTIFIED BY '{P}';";
    struct Case {
        const char* name;
        QByteArray refuse, restore;
        QString text;
    };
    const QList<Case> cases = {
        {"wrong password", QByteArray(setPassword).replace("{P}", "outra"),
         QByteArray(setPassword).replace("{P}", "74068"),
         QStringLiteral(
             "O servidor de banco de dados recusou a conta do programa (usuário ou senha inválidos, "
             "ou sem acesso a partir deste computador).")},
        {"no rights on the database", "REVOKE ALL ON pdv.* FROM 'morvik'@'%';",
         "GRANT ALL ON pdv.* TO 'morvik'@'%';",
         QStringLiteral("A conta do programa não tem acesso ao banco de dados pdv no servidor.")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        dialogs.clear();
        test::runSqlAsRoot(QString(), c.refuse);
        dialogs.expectBox(ui::DialogKind::Error);
        {
            App app(home.path(), clock);
            EXPECT_FALSE(startProgram(app));
            EXPECT_EQ(app.forms().size(), 1u) << "no window after the login form";
        }
        // The account is restored before any ASSERT, so a failing check can't leave the next case
        // or test with a refused account.
        test::runSqlAsRoot(QString(), c.restore);
        ASSERT_EQ(dialogs.shown().size(), 1u);
        const QString shown = dialogs.last().text;
        EXPECT_EQ(dialogs.last().caption, QStringLiteral("Serviço de Banco"));
        EXPECT_TRUE(shown.startsWith(QStringLiteral("Não foi possível conectar ao banco de dados:\n") +
                                     c.text + QStringLiteral("\n\nEntre em contato com a MORVIK")))
            << shown.toStdString();
        // The message must contain none of the server's English wording, the account name or the
        // password.
        for (const char* english : {"Access denied", "'morvik'@", "74068"})
            EXPECT_FALSE(shown.contains(QLatin1String(english))) << english;
    }
}

TEST_F(Startup, AStationSettingThatCannotBeWrittenIsReportedAndTheStartGoesOn) {
    createPdv();
    writeSetup(home.path(), test::testServer().toLatin1());
    ASSERT_TRUE(QDir(home.path()).mkdir(QStringLiteral("Registro.ini"))); // the settings cannot be written
    // The station defaults at the login form's creation, then the digits default of the settings window.
    dialogs.expectBox(ui::DialogKind::Error);
    dialogs.expectBox(ui::DialogKind::Error);
    App app(home.path(), clock);
    bool started = false;
    // A write failure on the station settings must neither throw out of startProgram nor stop it.
    // The database still opens and the progress bar reaches 100.
    EXPECT_NO_THROW(started = startProgram(app));
    EXPECT_TRUE(started);
    TfrmSplash* splash = app.form<TfrmSplash>();
    EXPECT_TRUE(splash->BancoPronto);
    EXPECT_TRUE(app.db().isOpen());
    EXPECT_EQ(splash->ProgressBar1->value(), 100);
    ASSERT_FALSE(dialogs.shown().empty());
    // Every dialog shown must be an Error that names Registro.ini.
    for (const auto& shown : dialogs.shown()) {
        EXPECT_EQ(shown.kind, ui::DialogKind::Error);
        EXPECT_TRUE(shown.text.contains(QStringLiteral("Registro.ini"))) << shown.text.toStdString();
    }
}

// Without a Setup.ini only one Error box naming it appears, and no Registro.ini is created, so no
// station setting is written.
TEST_F(Startup, MissingSetupIniEndsBeforeAnyConnection) {
    dialogs.expectBox(ui::DialogKind::Error);
    App app(home.path(), clock);
    EXPECT_FALSE(startProgram(app));
    ASSERT_EQ(dialogs.shown().size(), 1u);
    EXPECT_TRUE(dialogs.last().text.contains(QStringLiteral("Setup.ini")));
    EXPECT_FALSE(QFile::exists(home.filePath(QStringLiteral("Registro.ini"))));
}

TEST_F(Startup, ASecondCopyIsRefusedWhileTheFirstRuns) {
    createPdv();
    writeSetup(home.path(), test::testServer().toLatin1());
    QProcess first;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("KOLVA_HOME"), home.path());
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime.path());
    // Using the offscreen platform lets the child process run without a display. KOLVA_HOME and
    // XDG_RUNTIME_DIR make it share this test's folders.
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    first.setProcessEnvironment(env);
    first.start(QStringLiteral(KOLVA_EXE), {});
    ASSERT_TRUE(first.waitForStarted());
    // The first copy has connected once it wrote the station defaults.
    for (int i = 0; i < 200 && !QFile::exists(home.filePath(QStringLiteral("Registro.ini"))); ++i)
        QThread::msleep(50);
    // Polling gives up after 200 rounds of 50 ms, about ten seconds.
    ASSERT_TRUE(QFile::exists(home.filePath(QStringLiteral("Registro.ini"))));
    EXPECT_EQ(first.state(), QProcess::Running);

    dialogs.expectBox(ui::DialogKind::Warning);
    {
        App app(home.path(), clock);
        // This in-process App uses the same home and runtime folders as the running child and must
        // be refused with one Warning.
        EXPECT_FALSE(startProgram(app));
    }
    ASSERT_EQ(dialogs.shown().size(), 1u);
    EXPECT_EQ(dialogs.last().caption, QStringLiteral("Sistema Kolva"));
    EXPECT_EQ(
        dialogs.last().text,
        QStringLiteral("O Kolva já está aberto, não é possível abrir mais de uma instância do sistema!"));
    EXPECT_EQ(first.state(), QProcess::Running) << "the running copy is untouched";
    // Killing and waiting keeps the child from outliving the test and its temporary folders.
    first.kill();
    first.waitForFinished();
}

} // namespace
