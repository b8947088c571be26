// The e-mail window: settings, recipients and the test mailing through its handlers.
#include "kolva/shell/TfrmCadEmail.h"
#include "kolva/shell/TfrmEmail.h"
#include "tests/support/fake_dialogs.h"
#include "tests/support/shell_app.h"
#include "tests/support/smtp_peer.h"
#include "tests/support/test_app.h"
#include "tests/support/testdb.h"
#include <QTest>
#include <QTimer>
#include <functional>
#include <gtest/gtest.h>

// Google Test finds PrintTo by argument-dependent lookup, so defining it in Qt's namespace, where
// QString lives, makes a failed comparison of QString values print the text in quotes.
QT_BEGIN_NAMESPACE
inline void PrintTo(const QString& s, std::ostream* os) {
    *os << '"' << s.toStdString() << '"';
}
QT_END_NAMESPACE

using namespace kolva;
using kolva::test::scalar;
using kolva::test::SmtpPeer;
using kolva::test::testDb;

namespace {

// Writes the mail account straight into the config table, so the mailing tests need not go through
// btOKConfig; the update has no where clause and sets every row, and autent takes the same S or N
// flag that saving the form stores.
void setMailConfig(const QString& host, int port, const QString& autent) {
    db::Query(testDb(), "update config set HOSTMAIL=:H, PORTMAIL=:P, USERNAMEMAIL='loja', PASSWORDMAIL='x', "
                        "AUTENTMAIL=:A, MAILOPERACAO='loja@kolva.test', NOMEOPERACAO='Loja'")
        .bind("H", host)
        .bind("P", port)
        .bind("A", autent)
        .exec();
}

// Counts EMAIL rows with exactly this address; the tests read 0 as a row deleted after a refusal
// and 1 as a row kept.
int recipients(const QString& email) {
    return scalar(testDb(), "select count(*) from EMAIL where EMAIL=:E", {{"E", email}}).toInt();
}

// Each test starts from a reset database with the form shown, the fixture's notice window attached
// and pausaMs at 0, so a mailing runs without waiting; TearDown asks the fake dialogs to check
// that what was queued for them was used.
class EmailWindow : public ::testing::Test {
protected:
    void SetUp() override {
        kolva::test::TestDatabase::instance().reset();
        app = std::make_unique<kolva::test::TestApp>();
        form = std::make_unique<TfrmCadEmail>();
        form->setNotice(&notice);
        form->pausaMs = 0;
        form->showForm();
    }
    void TearDown() override { dialogs.expectAllUsed(); }
    // Records the lines the notice shows, as they change during the pauses of a mailing.
    void watchNotice(QTimer& poll, QStringList& shown) {
        // A 20 ms pause lets the 0 ms poll timer fire while each notice line is up, since the
        // timer can only run when the mailing processes events during its pauses; the value stays
        // for the rest of the test.
        form->pausaMs = 20;
        QObject::connect(&poll, &QTimer::timeout, [this, &shown] {
            // The two labels are joined without a separator, which is why expected lines read like
            // "E-Mail(s) Enviado(s)com sucesso..."; a line is kept only when it differs from the
            // last one, so shown is the sequence of distinct texts.
            const QString lines = notice.lbMsgMail1->text() + notice.lbMsgMail2->text();
            if (shown.isEmpty() || shown.last() != lines) shown << lines;
        });
        poll.start(0);
    }
    // Members are destroyed in reverse order, so form goes before app, notice and dialogs, and the
    // notice it was given lives as long as the form.
    kolva::test::FakeDialogs dialogs;
    TfrmEmail notice;
    std::unique_ptr<kolva::test::TestApp> app;
    std::unique_ptr<TfrmCadEmail> form;
};

} // namespace

TEST_F(EmailWindow, SavesTheServerAccountOnlyWithAValidPortAndAYes) {
    int refreshed = 0;
    form->onConfigSaved = [&] { ++refreshed; };
    form->txtHost->setText("smtp.d'ouro.test");
    form->txtUserName->setText("o'neil");
    form->txtPassword->setText("se'nha\"");
    form->txtNomeSender->setText("D'OURO");
    form->txtEmailSender->setText("o'neil@x.test");
    form->cbAutenticar->setChecked(true);

    // A non-number, an empty field, zero and a value above 65535 are each refused with the same
    // message and caption.
    for (const char* bad : {"25a", "", "0", "70000"}) {
        form->edPorta->setText(bad);
        form->btOKConfig->click();
        EXPECT_EQ(dialogs.last().text, "Porta Inválida!") << bad;
        EXPECT_EQ(dialogs.last().caption, "Configuração de E-mails");
    }
    form->edPorta->setText("587");
    // A No to the confirmation stores nothing, so HOSTMAIL is still empty after the reset.
    dialogs.answer(false);
    form->btOKConfig->click();
    EXPECT_TRUE(scalar(testDb(), "select HOSTMAIL from config").toString().isEmpty());

    // Only a Yes stores the values and calls onConfigSaved, once; the apostrophes and the double
    // quote check each text comes back exactly as typed, and the tick is stored as S.
    dialogs.answer(true);
    form->btOKConfig->click();
    EXPECT_EQ(dialogs.last().text, "Configurações realizadas com sucesso!");
    EXPECT_EQ(refreshed, 1);
    const MailSettings s = readMailSettings(testDb());
    EXPECT_EQ(s.HOSTMAIL, "smtp.d'ouro.test");
    EXPECT_EQ(s.USERNAMEMAIL, "o'neil");
    EXPECT_EQ(s.PASSWORDMAIL, "se'nha\"");
    EXPECT_EQ(s.NOMEOPERACAO, "D'OURO");
    EXPECT_EQ(s.MAILOPERACAO, "o'neil@x.test");
    EXPECT_EQ(s.PORTMAIL, "587");
    EXPECT_EQ(s.AUTENTMAIL, "S");

    // "Novo" shows the stored values again.
    form->txtHost->clear();
    form->cbAutenticar->setChecked(false);
    form->btNovo->click();
    EXPECT_EQ(form->txtHost->text(), "smtp.d'ouro.test");
    EXPECT_TRUE(form->cbAutenticar->isChecked());
}

TEST_F(EmailWindow, AddsAndRemovesRecipients) {
    // Typed in mixed case, the address already shows in lower case before it is saved.
    QTest::keyClicks(form->txtEmail, "O'Neil@X.Test");
    EXPECT_EQ(form->txtEmail->text(), "o'neil@x.test");
    form->cboOperacao->setCurrentText("CAIXA");
    form->chkPrincipal->setChecked(true);
    dialogs.answer(true);
    // A Yes saves the row with PRINCIPAL S from the tick, then clears the address and leaves no
    // operation chosen (index -1).
    form->btConfirmar->click();
    EXPECT_EQ(dialogs.last().text, "E-Mail cadastrado com sucesso!");
    EXPECT_EQ(scalar(testDb(), "select PRINCIPAL from EMAIL where EMAIL=:E", {{"E", "o'neil@x.test"}}), "S");
    EXPECT_TRUE(form->txtEmail->text().isEmpty());
    EXPECT_EQ(form->cboOperacao->currentIndex(), -1);

    form->txtEmail->setText("ana@x.test");
    form->cboOperacao->setCurrentText("ESTOQUE");
    dialogs.answer(true);
    form->btConfirmar->click();
    // Row 1 is the second address; its N in column 2 shows the tick did not carry over from the
    // first save.
    ASSERT_EQ(form->grdMov->rowCount(), 2);
    EXPECT_EQ(form->grdMov->item(1, 1)->text(), "ESTOQUE");
    EXPECT_EQ(form->grdMov->item(1, 2)->text(), "N");

    // A double-click on the first row asks first: No keeps the row, Yes deletes it and re-reads
    // the grid, leaving only the second address.
    form->grdMov->setCurrentCell(0, 0);
    dialogs.answer(false);
    form->grdMovDblClick();
    EXPECT_EQ(recipients("o'neil@x.test"), 1);
    dialogs.answer(true);
    form->grdMovDblClick();
    EXPECT_EQ(dialogs.last().text, "E-Mail excluido com sucesso!");
    EXPECT_EQ(recipients("o'neil@x.test"), 0);
    EXPECT_EQ(recipients("ana@x.test"), 1);
    EXPECT_EQ(form->grdMov->rowCount(), 1);
}

// Only the four CAIXA recipients are tried; the two refused with a 550 naming their own address
// lose their rows, and the other two each get a message.
TEST_F(EmailWindow, TheTestMailGoesToEveryCaixaRecipientAndDropsARefusedAddress) {
    SmtpPeer peer;
    peer.replyToRcpt("bia@x.test", "550 5.1.1 <bia@x.test>: Recipient address rejected");
    // An unknown address is refused as such whatever words it holds.
    peer.replyToRcpt("relay@loja.test", "550 <relay@loja.test>: User unknown");
    setMailConfig("127.0.0.1", peer.port(), "S");
    insertRecipient(testDb(), "ana@x.test", true, "CAIXA");
    insertRecipient(testDb(), "bia@x.test", false, "CAIXA");
    insertRecipient(testDb(), "caio@x.test", false, "ESTOQUE");
    insertRecipient(testDb(), "relay@loja.test", false, "CAIXA");
    insertRecipient(testDb(), "davi@x.test", false, "CAIXA");
    // The rows were inserted after showForm, so the grid is read again; the 3 rows expected later
    // are the 5 inserted minus the 2 refused, ESTOQUE included.
    form->AtualizaGrade();

    form->btTeste->click();
    EXPECT_EQ(notice.lbMsgMail1->text(), "E-Mail(s) Enviado(s)");
    EXPECT_EQ(notice.lbMsgMail2->text(), "com sucesso...");
    EXPECT_FALSE(notice.isVisible());
    EXPECT_EQ(recipients("bia@x.test"), 0);
    EXPECT_EQ(recipients("relay@loja.test"), 0);
    EXPECT_EQ(recipients("ana@x.test"), 1);
    EXPECT_EQ(form->grdMov->rowCount(), 3);

    // Each delivered recipient gets a message of its own, the first to ana and the second to davi;
    // the space before CRLF is part of the expected subject.
    const QList<QByteArray> messages = peer.messages();
    ASSERT_EQ(messages.size(), 2);
    EXPECT_TRUE(messages[0].contains("\r\nSubject: Teste EMAIL \r\n"));
    EXPECT_TRUE(messages[0].contains("To: <ana@x.test>"));
    EXPECT_TRUE(messages[1].contains("To: <davi@x.test>"));
    // The ESTOQUE address is never offered to the server, and the session ends with QUIT.
    EXPECT_FALSE(peer.allCommands().contains("RCPT TO:<caio@x.test>"));
    EXPECT_TRUE(peer.allCommands().contains("MAIL FROM:<loja@kolva.test>"));
    EXPECT_EQ(peer.commands().last().last(), "QUIT");
}

// A recipient the server refuses otherwise than as a stored address (for now, a relay refusal,
// a refusal naming no address or another address) keeps its row, the mailing goes on, and it
// ends with the addresses not reached instead of the success lines. A refused sender stops the
// mailing with its message.
TEST_F(EmailWindow, TheTestMailNamesTheRecipientsNotReachedAndKeepsThem) {
    const QString relay = QStringLiteral("550 5.7.1 Unable to relay");
    // Each case scripts the peer's replies, the warning text expected at the end, how many
    // messages the peer accepts and a notice line that must have appeared while the mailing ran.
    struct Case {
        const char* what;
        std::function<void(SmtpPeer&)> script;
        QString box;
        int messages;
        QString noticeLine; // shown during the mailing
    } cases[] = {
        {"bia refused for now",
         [](SmtpPeer& p) { p.replyToRcpt("bia@x.test", "450 4.2.1 <bia@x.test>: Mailbox busy"); },
         QString::fromUtf8("O e-mail não foi entregue a: bia@x.test"), 2,
         QString::fromUtf8("E-mail não enviado: bia@x.test")},
        {"bia refused naming no address",
         [](SmtpPeer& p) { p.replyToRcpt("bia@x.test", "550 No such user here"); },
         QString::fromUtf8("O e-mail não foi entregue a: bia@x.test"), 2,
         QString::fromUtf8("E-mail não enviado: bia@x.test")},
        {"bia refused naming another address",
         [](SmtpPeer& p) { p.replyToRcpt("bia@x.test", "550 5.1.1 <bia.silva@x.test>: User unknown"); },
         QString::fromUtf8("O e-mail não foi entregue a: bia@x.test"), 2,
         QString::fromUtf8("E-mail não enviado: bia@x.test")},
        {"a relay refusing every recipient",
         [&](SmtpPeer& p) {
             // All three CAIXA addresses are refused alike, so no message is accepted and the box
             // lists all three.
             for (const char* a : {"ana@x.test", "bia@x.test", "davi@x.test"})
                 p.replyToRcpt(a, relay.toUtf8());
         },
         QString::fromUtf8("O e-mail não foi entregue a: ana@x.test, bia@x.test, davi@x.test"), 0,
         QString::fromUtf8("E-mail não enviado: davi@x.test")},
        {"the sender refused",
         [](SmtpPeer& p) { p.replyToMail("553 5.7.1 <loja@kolva.test>: Sender address rejected"); },
         QString::fromUtf8("O servidor de e-mail recusou o endereço do remetente (loja@kolva.test). "
                           "Confira o e-mail de envio no Cadastro de E-Mails."),
         0, QStringLiteral("Enviando E-Mail(s)Aguarde uns instantes...")},
    };
    insertRecipient(testDb(), "ana@x.test", true, "CAIXA");
    insertRecipient(testDb(), "bia@x.test", false, "CAIXA");
    insertRecipient(testDb(), "davi@x.test", false, "CAIXA");
    // Each case uses a new peer on its own port, so the config is written again and the grid
    // re-read; clear() makes shown() count this case's box alone. A refused sender accepts no
    // message, and the line required is the one shown on starting.
    for (const Case& c : cases) {
        SmtpPeer peer;
        c.script(peer);
        setMailConfig("127.0.0.1", peer.port(), "S");
        form->AtualizaGrade();
        QStringList shown;
        QTimer poll;
        watchNotice(poll, shown);
        dialogs.clear();
        dialogs.expectBox(ui::DialogKind::Warning, c.box);

        form->btTeste->click();
        // One box, three rows and three grid lines kept, a single connection ended by QUIT and a
        // re-enabled form show the refusal removed nothing and left the window usable.
        ASSERT_EQ(dialogs.shown().size(), 1u) << c.what;
        EXPECT_EQ(dialogs.last().caption, "Envio de E-Mail") << c.what;
        EXPECT_FALSE(notice.isVisible()) << c.what;
        EXPECT_FALSE(shown.contains("E-Mail(s) Enviado(s)com sucesso...")) << c.what;
        EXPECT_TRUE(shown.contains(c.noticeLine)) << c.what << shown.join('|').toStdString();
        EXPECT_EQ(recipients("ana@x.test") + recipients("bia@x.test") + recipients("davi@x.test"), 3)
            << c.what;
        EXPECT_EQ(form->grdMov->rowCount(), 3) << c.what;
        EXPECT_EQ(peer.messages().size(), c.messages) << c.what;
        EXPECT_EQ(peer.connections(), 1) << c.what;
        EXPECT_EQ(peer.commands().last().last(), "QUIT") << c.what;
        EXPECT_TRUE(form->isEnabled()) << c.what;
    }
}

// A refusal of bia that names ana, another stored address, costs ana's rows (the grid is re-read)
// and shows ana as invalid; bia keeps hers, the notice then names her as not sent and the mailing
// ends with her name, not with the success lines.
TEST_F(EmailWindow, TheTestMailNamesARecipientWhoseRefusalNamesAnotherStoredAddress) {
    SmtpPeer peer;
    // The refusal of bia names ana, so ana's row goes and the grid drops to 2, bia's row stays,
    // and the peer still accepts 2 messages.
    peer.replyToRcpt("bia@x.test", "550 5.1.1 <ana@x.test>: Recipient address rejected: User unknown");
    setMailConfig("127.0.0.1", peer.port(), "S");
    insertRecipient(testDb(), "ana@x.test", true, "CAIXA");
    insertRecipient(testDb(), "bia@x.test", false, "CAIXA");
    insertRecipient(testDb(), "davi@x.test", false, "CAIXA");
    form->AtualizaGrade();
    QStringList shown;
    QTimer poll;
    watchNotice(poll, shown);
    dialogs.expectBox(ui::DialogKind::Warning, QString::fromUtf8("O e-mail não foi entregue a: bia@x.test"));

    form->btTeste->click();
    ASSERT_EQ(dialogs.shown().size(), 1u);
    EXPECT_EQ(dialogs.last().caption, "Envio de E-Mail");
    const qsizetype invalido = shown.indexOf(QString::fromUtf8("E-mail inválido: ana@x.test"));
    const qsizetype naoEnviado = shown.indexOf(QString::fromUtf8("E-mail não enviado: bia@x.test"));
    // The GE check catches a missing invalid line, since an index of -1 would still pass the order
    // check below.
    EXPECT_GE(invalido, 0) << shown.join('|').toStdString();
    EXPECT_GT(naoEnviado, invalido) << shown.join('|').toStdString();
    EXPECT_FALSE(shown.contains("E-Mail(s) Enviado(s)com sucesso..."));
    EXPECT_EQ(recipients("ana@x.test"), 0);
    EXPECT_EQ(recipients("bia@x.test"), 1);
    EXPECT_EQ(form->grdMov->rowCount(), 2);
    EXPECT_EQ(peer.messages().size(), 2);
}

// A server that wants a log-in ("Autenticar" unticked) or an encrypted channel fails like a
// refused log-in, and no recipient is taken for refused.
TEST_F(EmailWindow, TheTestMailStopsAtASettingsOrServerError) {
    // Each case ends the mailing before any recipient is taken as refused: an empty host, a port
    // where nobody listens, and a 530 to MAIL FROM for a missing log-in or a missing STARTTLS.
    struct Case {
        QString host;
        bool listening; // a server answers, with `mailReply` to MAIL FROM; else nobody listens
        QByteArray mailReply;
        QString line1;
    } cases[] = {
        {"", false, {}, "Erro nas configurações do "},
        {"127.0.0.1", false, {}, "Erro ao se comunicar com o "},
        {"127.0.0.1", true, "530 5.7.0 Authentication required", "Erro ao se comunicar com o "},
        {"127.0.0.1", true, "530 Must issue a STARTTLS command first", "Erro ao se comunicar com o "},
    };
    insertRecipient(testDb(), "ana@x.test", true, "CAIXA");
    insertRecipient(testDb(), "bia@x.test", true, "CAIXA");
    for (const Case& c : cases) {
        SmtpPeer peer;
        if (c.listening) peer.replyToMail(c.mailReply);
        // When nothing should listen, the config gets SmtpPeer::closedPort() instead of the peer's
        // port.
        setMailConfig(c.host, c.listening ? peer.port() : SmtpPeer::closedPort(), "N");
        dialogs.clear();
        form->btTeste->click();
        // No dialog appears; the error stays on the notice's labels after it is hidden, and both
        // CAIXA rows remain.
        EXPECT_TRUE(dialogs.shown().empty()) << c.mailReply.toStdString();
        EXPECT_EQ(notice.lbMsgMail1->text(), c.line1) << c.mailReply.toStdString();
        EXPECT_EQ(notice.lbMsgMail2->text(), "servidor de E-Mail!");
        EXPECT_FALSE(notice.isVisible());
        EXPECT_EQ(caixaRecipients(testDb()), QStringList({"ana@x.test", "bia@x.test"}))
            << c.mailReply.toStdString();
        // MAIL FROM is counted over every connection: once with a listening server, never
        // otherwise.
        EXPECT_EQ(peer.allCommands().count("MAIL FROM:<loja@kolva.test>"), c.listening ? 1 : 0)
            << "the mailing stops at the first refusal";
    }
}

TEST_F(EmailWindow, AStalledServerEndsTheTestMailAsACommunicationError) {
    // The form gets its own EmailSender, reading settings through the lambda, with shortened
    // timeouts, while the peer stalls at its greeting; only one connection is made, ana's row
    // stays and the form is enabled again.
    EmailSender sender([] { return readMailSettings(testDb()); });
    sender.idSMTP.setTimeouts({2000, 1000, 1000});
    form->setSender(&sender);
    SmtpPeer silent;
    silent.stallAtGreeting(20000);
    setMailConfig("127.0.0.1", silent.port(), "N");
    insertRecipient(testDb(), "ana@x.test", true, "CAIXA");
    insertRecipient(testDb(), "bia@x.test", true, "CAIXA");
    form->btTeste->click();
    EXPECT_EQ(notice.lbMsgMail1->text(), "Erro ao se comunicar com o ");
    EXPECT_EQ(silent.connections(), 1) << "the mailing stops at the first failure";
    EXPECT_EQ(recipients("ana@x.test"), 1);
    EXPECT_TRUE(form->isEnabled());
}

TEST_F(EmailWindow, TheTestMailCannotStartAgainWhileItRuns) {
    SmtpPeer peer;
    setMailConfig("127.0.0.1", peer.port(), "N");
    insertRecipient(testDb(), "ana@x.test", true, "CAIXA");
    form->pausaMs = 50;
    bool tried = false;
    // Runs inside the mailing's own event processing, as a second click of the user would.
    QTimer::singleShot(0, form.get(), [&] {
        tried = true;
        // The three attempts that follow must start nothing; the direct call of btTesteClick does
        // not go through the disabled button, so the handler itself must refuse to run again.
        EXPECT_FALSE(form->isEnabled());
        QTest::mouseClick(form->btTeste, Qt::LeftButton);
        form->btTeste->click();
        form->btTesteClick();
    });
    form->btTeste->click();
    // The click is synchronous, so tried being set proves the shot fired during the mailing; one
    // message shows no attempt started a second one.
    ASSERT_TRUE(tried);
    EXPECT_EQ(peer.messages().size(), 1);
    EXPECT_EQ(notice.lbMsgMail1->text(), "E-Mail(s) Enviado(s)");
    EXPECT_TRUE(form->isEnabled());
    EXPECT_FALSE(notice.isVisible());
}

// With only an ESTOQUE recipient, the success line appears and no connection is made.
TEST_F(EmailWindow, WithoutCaixaRecipientsTheTestMailEndsAtOnce) {
    SmtpPeer peer;
    setMailConfig("127.0.0.1", peer.port(), "N");
    insertRecipient(testDb(), "caio@x.test", false, "ESTOQUE");
    form->btTeste->click();
    EXPECT_EQ(notice.lbMsgMail1->text(), "E-Mail(s) Enviado(s)");
    EXPECT_EQ(peer.connections(), 0);
}

// Runs the whole shell with its main window instead of the fixture; after a Yes, the main window's
// QueryConfig copy already holds the new host and sender, and expectAllUsed is called by hand with
// no TearDown.
TEST(EmailWindowInProgram, SavingTheServerAccountRefreshesTheMainWindowsCopy) {
    kolva::test::TestDatabase::instance().reset();
    kolva::test::FakeDialogs dialogs;
    kolva::test::ShellApp shell;
    shell.createMain();
    auto* form = shell.app->addForm(std::make_unique<TfrmCadEmail>());
    form->showForm();
    form->txtHost->setText("smtp.kolva.test");
    form->txtEmailSender->setText("caixa@kolva.test");
    form->edPorta->setText("25");
    dialogs.answer(true);
    form->btOKConfig->click();
    EXPECT_EQ(dialogs.last().text, "Configurações realizadas com sucesso!");
    EXPECT_EQ(shell.inicial->QueryConfig.str(QStringLiteral("HOSTMAIL")), "smtp.kolva.test");
    EXPECT_EQ(shell.inicial->QueryConfig.str(QStringLiteral("MAILOPERACAO")), "caixa@kolva.test");
    dialogs.expectAllUsed();
}
