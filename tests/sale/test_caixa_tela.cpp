// The cash book as a cashier works it: opened from the main window's access, operations added
// and removed, counted amounts typed, and the register closed.
#include "kolva/platform/print/print_sink.h"
#include "kolva/sale/TfrmCaixa.h"
#include "kolva/sale/TfrmCupomNaoFiscal.h"
#include "kolva/sale/fechamento_caixa.h"
#include "kolva/shell/email.h"
#include "tests/support/fake_dialogs.h"
#include "tests/support/faults.h"
#include "tests/support/link_proxy.h"
#include "tests/support/shell_app.h"
#include "tests/support/smtp_peer.h"
#include "tests/support/venda_fixture.h"

#include <QApplication>
#include <QDir>
#include <QImage>
#include <QLineEdit>
#include <QPointer>
#include <QSqlError>
#include <QSqlQuery>
#include <QTableView>
#include <QTest>
#include <functional>
#include <gtest/gtest.h>

using namespace kolva;
using namespace kolva::test;
using text::Currency;

namespace {

// Shared fixture for every test. Each test starts from a reset database and a shell logged in as
// ADMIN. It has one open register (`cod`) with an opening amount of 100 and three counted-amount
// rows, for payment types 1 to 3. Printer settings are written, and the cash book is opened
// through the main window's access with the same login. Tests then drive the book's widgets and
// check the tables through `testDb()`.
class CaixaTela : public ::testing::Test {
protected:
    // The database is reset before the shell exists, so the register inserted below is the only
    // row in `caixa`. Tests such as `AFailedCloseLeavesTheRegisterOpen` read `select STATUS from
    // caixa` without a key and rely on that.
    void SetUp() override {
        TestDatabase::instance().reset();
        shell = std::make_unique<ShellApp>();
        caixa = shell->app->addForm(std::make_unique<TfrmCaixa>());
        cupom = shell->app->addForm(std::make_unique<TfrmCupomNaoFiscal>());
        shell->createMain()->show();
        shell->login("ADMIN", "123");
        // If the login left the main window disabled, the failure message lists every dialog text
        // shown so far, which tells why.
        ASSERT_TRUE(shell->inicial->isEnabled()) << dialogs.texts().join('|').toStdString();
        // The opening time and the amount of 100 are what `OpensOnTheUsersRegister` expects to see
        // formatted in the labels.
        db::Query q(testDb(), "insert into caixa (CODUSUA, STATUS, DATAA, VALORA, NOMEMAQUINA) "
                              "values (1, 'A', '2026-03-10 08:05:00', 100, 'CAIXA01')");
        q.exec();
        cod = int(q.lastInsertId());
        // One counted-amount row (TIPO 'P', value 0) per payment type 1, 2 and 3. The counted grid
        // lists these three rows. With all values at 0, the register total starts equal to the
        // opening amount.
        for (int tipo : {1, 2, 3})
            db::Query(testDb(),
                      "insert into detcaixa (CODCAIXA, CODTIPOPAG, VALOR, TIPO) values (:C, :T, 0, 'P')")
                .bind("C", cod)
                .bind("T", tipo)
                .exec();
        auto& s = shell->app->settings();
        s.write("ATIVARIMPRESSORA", "S");
        s.write("IMPRESSORA", "0");
        s.write("FABIMPRESSORA", "EPSON");
        s.write("COLUNASIMPRESSORA", "42");
        s.write("RETRAIRIMPRESSORA", "0");
        s.write("LINHASRODAPEIMPRESSORA", "0");
        // Dialogs from the login are dropped, so each test's `expectAllUsed` and `texts` see only
        // what the cash book shows.
        dialogs.clear();
        auto* w = shell->inicial;
        // Opening the book goes through the main window's access button and its own login, as a
        // cashier does. A cash-book login that fails leaves the book hidden, which the first test
        // catches.
        w->btLivroCaixa->click();
        w->edLoginCaixa->setText("ADMIN");
        w->edSenhaCaixa->setText("123");
        w->btOkCaixa->click();
    }
    // `caixa` points at a form owned by the shell's app. It is cleared before the shell is
    // destroyed, so the fixture does not keep a pointer to the destroyed form.
    void TearDown() override {
        caixa = nullptr;
        shell.reset();
    }
    // Runs a scalar query and reads it as an int. It is meant for `count(*)` selects.
    int count(const db::Sql& sql) { return scalar(testDb(), sql).toInt(); }
    // A new open register, shown in the book (the previous one was closed).
    void abreProximoCaixa() {
        // The new register has no machine name and an opening amount of 0. `cod` is moved to it,
        // so every later check keyed on `cod` follows the new register. Loops call this after a
        // close so each case closes a register that is still open.
        db::Query q(
            testDb(),
            "insert into caixa (CODUSUA, STATUS, DATAA, VALORA) values (1, 'A', '2026-03-10 12:00', 0)");
        q.exec();
        cod = int(q.lastInsertId());
        caixa->showForm();
        caixa->LerCaixa(cod);
    }
    // One operation through the panel, confirmed.
    void opera(QRadioButton* kind, QRadioButton* forma, const QString& valor, const QString& obs,
               bool pergunta = true) {
        caixa->btAdicionar->click();
        kind->setChecked(true);
        forma->setChecked(true);
        QTest::keyClicks(caixa->edValor, valor);
        QTest::keyClick(caixa->edValor, Qt::Key_Return);
        QTest::keyClicks(caixa->edObs, obs);
        if (pergunta) dialogs.answer(true);
        QTest::keyClick(caixa->edObs, Qt::Key_Return);
    }

    // Declared before `shell`, so it is destroyed after the shell and outlives every form that
    // shows boxes through it.
    FakeDialogs dialogs;
    // Print output is captured in memory rather than sent to a printer. The single printer name
    // given is also the default.
    print::CaptureSink sink{{"BALCAO"}, "BALCAO"};
    std::unique_ptr<ShellApp> shell;
    TfrmCaixa* caixa = nullptr;
    TfrmCupomNaoFiscal* cupom = nullptr;
    // Key of the register the book is expected to show. `SetUp` sets it and `abreProximoCaixa`
    // replaces it.
    int cod = 0;
};

} // namespace

TEST_F(CaixaTela, OpensOnTheUsersRegister) {
    ASSERT_TRUE(caixa->isVisible());
    EXPECT_EQ(caixa->windowTitle(), "Livro Caixa");
    EXPECT_TRUE(caixa->btFecharCaixa->isVisible() && caixa->btFecharCaixa->isEnabled());
    EXPECT_FALSE(caixa->pnlFechandoCaixa->isVisible());
    // The book shows the register inserted in `SetUp` for user 1, not some other row.
    EXPECT_EQ(caixa->codCaixa(), cod);
    EXPECT_EQ(caixa->lblOperador->text(), "ADMIN");
    // The opening timestamp is split into a day/month/year date label and an hours:minutes label.
    // The amount of 100 is shown with a comma decimal separator.
    EXPECT_EQ(caixa->lblDataAbertura->text(), "10/03/2026");
    EXPECT_EQ(caixa->lblHoraAbertura->text(), "08:05");
    EXPECT_EQ(caixa->lbValorAbertura->text(), "100,00");
    ASSERT_EQ(caixa->QueryDetCaixa->rowCount(), 3);
    EXPECT_EQ(caixa->QueryDetCaixa->value(0, "NOME").toString(), "Dinheiro");
    // All counted rows are 0, so the register total is just the opening amount.
    EXPECT_EQ(caixa->totais().caixa, Currency(100));

    // The screenshot is taken only when the variable names a folder. `btAdicionarClick` opens the
    // operations panel first, so the picture includes it.
    if (qEnvironmentVariableIsSet("KOLVA_SCREENSHOTS")) {
        caixa->btAdicionarClick();
        caixa->grab().save(QDir(qEnvironmentVariable("KOLVA_SCREENSHOTS")).filePath("TfrmCaixa.png"));
    }
}

// Every case is a cash withdrawal. Only "1000,00" is valid. A thousands separator, an empty field,
// zero, a negative amount and text are each refused. The accepted case is last, so the withdrawal
// of 1000 is the only operation when the later steps run.
TEST_F(CaixaTela, OperationsAreCheckedRecordedAndRemoved) {
    struct Case {
        const char* valor;
        bool aceito;
    } cases[] = {{"1.000,00", false}, {"", false},    {"0", false},
                 {"-5,00", false},    {"abc", false}, {"1000,00", true}};
    for (const auto& k : cases) {
        dialogs.clear();
        // The box is announced before `opera`, because it is raised while the amount is typed in.
        if (!k.aceito) dialogs.expectBox(ui::DialogKind::Warning, QString::fromUtf8("Valor inválido"));
        opera(caixa->rbSaida, caixa->rbDinheiro, QString::fromUtf8(k.valor), QString(), k.aceito);
        if (!k.aceito) {
            // A refused amount keeps the panel open with no row written. Cancelling it lets the
            // next case start from a fresh panel.
            EXPECT_TRUE(caixa->panelOperacao->isVisible()) << k.valor;
            EXPECT_EQ(dialogs.last().caption, QString::fromUtf8("Saída Caixa"));
            EXPECT_EQ(count("select count(*) from detcaixa where TIPO<>'P'"), 0) << k.valor;
            caixa->btCancelarOperacao->click();
        }
    }
    // one withdrawal of 1000 with an empty note
    EXPECT_EQ(
        count("select count(*) from detcaixa where TIPO='S' and VALOR=1000 and MOTIVO='' and CODTIPOPAG=1"),
        1);
    // An accepted operation closes the panel and shows the non-fiscal slip.
    EXPECT_FALSE(caixa->panelOperacao->isVisible());
    EXPECT_TRUE(cupom->isVisible());
    // the slip names the operator who recorded it
    EXPECT_EQ(count("select count(*) from detcaixa where TIPO='S' and CODUSU=1"), 1);
    // The slip line pads the label to a fixed width and ends with CR LF, so the match includes
    // both.
    EXPECT_TRUE(cupom->text().contains("\nOPERADOR        ADMIN\r\n")) << cupom->text().toStdString();
    // Opening 100 minus the withdrawal of 1000 gives -900.
    EXPECT_EQ(caixa->totais().caixa, Currency(100 - 1000));

    opera(caixa->rbEntrada, caixa->rbCheque, "50,5", "TROCO D'AGUA");
    opera(caixa->rbSaidaPag, caixa->rbCheque, "7", "LUZ");
    opera(caixa->rbSaidaPag, caixa->rbDinheiro, "3", "CAFE");
    // The expected cash figure is 50.5 - 1000 - 3 = -952.5. It takes in the cheque entry and both
    // cash withdrawals. It leaves out the opening 100 and the cheque payment of 7.
    EXPECT_EQ(caixa->totais().dinheiro, Currency(50.5 - 1000 - 3));
    // Rows are listed in the order recorded: row 0 the withdrawal, row 1 the entry, row 2 the
    // cheque payment, row 3 the cash payment.
    ASSERT_EQ(caixa->QueryDetCaixaES->rowCount(), 4);
    EXPECT_EQ(caixa->QueryDetCaixaES->value(1, "TipoOperacao").toString(), "Entrada");
    EXPECT_EQ(caixa->QueryDetCaixaES->value(1, "MotivoES").toString(), "TROCO D'AGUA");
    EXPECT_EQ(caixa->QueryDetCaixaES->value(2, "TipoOperacao").toString(), QString::fromUtf8("Saída Pag."));
    EXPECT_EQ(caixa->QueryDetCaixaES->value(2, "NOME").toString(), "Cheque");

    // remove the withdrawal: the totals follow
    caixa->gridES->setCurrentIndex(caixa->QueryDetCaixaES->index(0, 0));
    dialogs.answer(true);
    caixa->btRemover->click();
    EXPECT_EQ(caixa->QueryDetCaixaES->rowCount(), 3);
    // 100 + 50.5 - 3 = 147.5. The cheque payment of 7 does not enter the register total.
    EXPECT_EQ(caixa->totais().caixa, Currency(100 + 50.5 - 3));
    // an operation whose payment type is gone is still listed
    db::Query(testDb(), "update detcaixa set CODTIPOPAG=0 where TIPO='E'").exec();
    caixa->LerCaixa(cod);
    EXPECT_EQ(caixa->QueryDetCaixaES->rowCount(), 3);
}

TEST_F(CaixaTela, CountedAmountsAreStoredAndTheCloseEndsTheBook) {
    // Column 1 of row 0 is the cash counted amount. The text uses a comma decimal separator, as a
    // user types it.
    const QModelIndex dinheiro = caixa->QueryDetCaixa->index(0, 1);
    ASSERT_TRUE(caixa->QueryDetCaixa->setData(dinheiro, "130,00", Qt::EditRole));
    // Editing the grid writes straight to the counted row of payment type 1, with no separate
    // save.
    EXPECT_EQ(count("select count(*) from detcaixa where TIPO='P' and CODTIPOPAG=1 and VALOR=130"), 1);

    // a sale finished after the book was opened still counts in the closing total
    db::Query v(testDb(),
                "insert into movimento (DATAHORA, ABERTO, VALOR, VALORPAGO, DESCONTO, USUARIO, CODCAIXA, "
                "TIPO, CODCLI) values ('2026-03-10 10:00:00', 'N', 30, 30, 0, 1, :C, 'V', 1)");
    v.bind("C", cod).exec();
    db::Query(testDb(),
              "insert into pagamentos (CODMOV, FORMA, VALOR, CODTIPOPAG) values (:M, 'Dinheiro', 30, 1)")
        .bind("M", v.lastInsertId())
        .exec();
    // Automatic audit is switched on for this close.
    db::Query(testDb(), "update config set AUDITORIAAUTOM='S'").exec();

    // Answers are consumed in order: yes to closing, then no to the A4 report.
    dialogs.answer(true);
    dialogs.answer(false); // no A4 preview
    caixa->btFecharCaixa->click();
    EXPECT_TRUE(dialogs.texts().contains("Caixa Fechado com Sucesso"))
        << dialogs.texts().join('|').toStdString();
    EXPECT_FALSE(caixa->isVisible());
    EXPECT_FALSE(caixa->pnlFechandoCaixa->isVisible());
    EXPECT_EQ(scalar(testDb(), "select STATUS from caixa").toString(), "F");
    // The stored closing value is the counted cash amount of 130, not the 100 opening plus the 30
    // sale.
    EXPECT_EQ(sale::moneyOf(scalar(testDb(), "select VALORF from caixa")), Currency(130));
    // After the close, current account 1 holds a balance of 30, the amount of the sale.
    EXPECT_EQ(sale::moneyOf(scalar(testDb(), "select SALDO from contacorrente where COD=1")), Currency(30));
    dialogs.expectAllUsed();
}

// Text typed into a counted amount is refused with a message, and the next value typed goes into the
// same cell.
TEST_F(CaixaTela, TextInACountedAmountIsRefusedWithAMessageAndTheCellTakesTheNextValue) {
    // Key clicks go to the focused widget, so the book must be the active window before anything
    // is typed.
    caixa->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(caixa));
    QTableView* grade = caixa->gridDetCaixa;
    const QModelIndex dinheiro = caixa->QueryDetCaixa->index(0, 1);
    // Types one character at a time into whatever has focus. The first key starts the cell editor,
    // and the following keys land in it. The editor must be a line edit inside the grid. Return
    // commits it, and the `QPointer` turning null shows the editor was destroyed after the commit.
    const auto digita = [&](const QString& texto) {
        for (const QChar c : texto)
            QTest::keyClicks(QApplication::focusWidget(), QString(c));
        const QPointer<QWidget> editor = QApplication::focusWidget();
        ASSERT_TRUE(qobject_cast<QLineEdit*>(editor) && grade->isAncestorOf(editor));
        QTest::keyClick(editor, Qt::Key_Return);
        EXPECT_TRUE(QTest::qWaitFor([&] { return editor.isNull(); }));
    };
    grade->setFocus();
    grade->setCurrentIndex(dinheiro);
    // The warning quotes the typed text and names the column "Valor". The caption checked below is
    // the book's title.
    dialogs.expectBox(ui::DialogKind::Warning,
                      QString::fromUtf8("\"abc\" não é um número. Digite um número em \"Valor\"."));
    digita("abc");
    EXPECT_EQ(dialogs.last().caption, "Livro Caixa");
    // After the refusal, an editor opens again on the same cash cell, so the next typing goes
    // there without another click.
    EXPECT_TRUE(QTest::qWaitFor([&] {
        return qobject_cast<QLineEdit*>(QApplication::focusWidget()) && grade->currentIndex() == dinheiro;
    }));
    // The refused text wrote nothing: every counted row is still 0.
    EXPECT_EQ(count("select count(*) from detcaixa where TIPO='P' and VALOR<>0"), 0);
    digita("130");
    EXPECT_EQ(count("select count(*) from detcaixa where TIPO='P' and CODTIPOPAG=1 and VALOR=130"), 1);
    dialogs.expectAllUsed();
}

TEST_F(CaixaTela, OpenSalesLeadToTheRegisterOpeningPanel) {
    // The open sale (ABERTO 'S') belongs to register 999, not to `cod`. It still stops the book
    // from closing cleanly and sends the user to open another register.
    db::Query(testDb(), "insert into movimento (DATAHORA, ABERTO, VALOR, USUARIO, CODCAIXA, TIPO, CODCLI) "
                        "values ('2026-03-10 10:00:00', 'S', 10, 1, 999, 'V', 1)")
        .exec();
    // Three answers, in order: close, no A4 report, and no to the log-off question asked because
    // of the open sale.
    dialogs.answer(true);  // close
    dialogs.answer(false); // no A4 preview
    dialogs.answer(false); // no log-off
    caixa->btFecharCaixa->click();
    EXPECT_TRUE(dialogs.texts().contains(
        QString::fromUtf8("Existe(m) movimento(s) em aberto, é necessário abrir outro caixa.")));
    EXPECT_FALSE(caixa->isVisible());
    auto* w = shell->inicial;
    // The main window shows the register-opening panel in place of the register panel.
    EXPECT_TRUE(w->panelAbrirCaixa->isVisible());
    EXPECT_FALSE(w->panelCaixa->isVisible());
    dialogs.expectAllUsed();

    // The panel stands where the cash-book access shows it, clear of the button bar.
    const QRect depoisDoFechamento = w->panelAbrirCaixa->geometry();
    // The panel is reached a second time through the access button and its login, and must land at
    // the same geometry. It must not overlap the button bar.
    w->btCancelarAbrirCaixa->click();
    w->btLivroCaixa->click();
    w->edLoginCaixa->setText("ADMIN");
    w->edSenhaCaixa->setText("123");
    w->btOkCaixa->click();
    ASSERT_TRUE(w->panelAbrirCaixa->isVisible());
    EXPECT_EQ(depoisDoFechamento, w->panelAbrirCaixa->geometry());
    EXPECT_FALSE(depoisDoFechamento.intersects(w->panelBotoes->geometry()));
}

// The closing report goes to the "CAIXA" recipients: attached when items were sold.
TEST_F(CaixaTela, TheClosingReportIsMailed) {
    // A local SMTP server. `mailConfig` points the shop's mail settings at it, or at any port,
    // without authentication.
    SmtpPeer peer;
    const auto mailConfig = [](int port) {
        db::Query(testDb(),
                  "update config set HOSTMAIL='127.0.0.1', PORTMAIL=:P, USERNAMEMAIL='loja', "
                  "PASSWORDMAIL='x', AUTENTMAIL='N', MAILOPERACAO='loja@kolva.test', EMPRESA='Mercado'")
            .bind("P", port)
            .exec();
    };
    mailConfig(peer.port());
    // Only the recipient of the "CAIXA" group should receive the closing mail. The "COMPRAS"
    // recipient is there to be left out.
    insertRecipient(testDb(), "dono@kolva.test", false, "CAIXA");
    insertRecipient(testDb(), "compras@kolva.test", false, "COMPRAS");
    // a file of the same name in the program folder is the user's: it stays
    const QString doUsuario = QDir(shell->app->programFolder()).filePath("CAIXA_10-03-2026.PDF");
    {
        QFile f(doUsuario);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("meu");
    }
    struct Case {
        bool itens;
        bool conecta;
    } cases[] = {{true, true}, {false, true}, {true, false}};
    for (const auto& k : cases) {
        if (!k.conecta) mailConfig(SmtpPeer::closedPort());
        const int antes = int(peer.messages().size());
        // `insert ignore` lets the category and product be inserted again in later cases without a
        // duplicate-key failure. The sale of 2 units at 5 belongs to the current `cod`. Sales from
        // earlier cases belong to the registers already closed, so the no-items case has none.
        if (k.itens) {
            db::Query(testDb(), "insert ignore into categprod (COD, NOME, ORDEM) values (1, 'BEBIDAS', 1)")
                .exec();
            db::Query(testDb(), "insert ignore into produtos (COD, NOME, CODCATEG) values (1, 'AGUA', 1)")
                .exec();
            db::Query v(
                testDb(),
                "insert into movimento (DATAHORA, ABERTO, VALOR, VALORPAGO, DESCONTO, USUARIO, "
                "CODCAIXA, TIPO, CODCLI) values ('2026-03-10 10:00:00', 'N', 5, 5, 0, 1, :C, 'V', 1)");
            v.bind("C", cod).exec();
            db::Query(testDb(), "insert into detmovimento (CODMOV, CODPROD, DESCRICAO, QUANT, PRECOPROD) "
                                "values (:M, 1, 'AGUA', 2, 5)")
                .bind("M", v.lastInsertId())
                .exec();
        }
        dialogs.clear();
        // With no server, the close warns about the mail settings but still reports success.
        if (!k.conecta)
            dialogs.expectBox(ui::DialogKind::Warning,
                              QString::fromUtf8("Erro nas configurações do e-mail!"));
        dialogs.answer(true);
        dialogs.answer(false);
        caixa->btFecharCaixa->click();
        EXPECT_TRUE(dialogs.texts().contains("Caixa Fechado com Sucesso"))
            << dialogs.texts().join('|').toStdString();
        if (k.conecta) {
            // Exactly one new message per close. The report's file name appears in it only when
            // items were sold.
            ASSERT_EQ(peer.messages().size(), antes + 1);
            const QByteArray m = peer.messages().last();
            EXPECT_TRUE(m.contains("dono@kolva.test"));
            EXPECT_EQ(m.contains("CAIXA_10-03-2026.PDF"), k.itens) << k.itens;
        } else {
            // No connection means no new message reaches the peer.
            EXPECT_EQ(peer.messages().size(), antes);
        }
        dialogs.expectAllUsed();
        EXPECT_TRUE(QFile::exists(doUsuario));
        // The next case needs an open register to close.
        abreProximoCaixa();
    }
}

// The second of three recipients refused in each way a server refuses a mail: the close mails
// the third over the same connection and log-in and keeps every address. It passes over a refused
// stored address silently, names a recipient refused otherwise, stops at a refused sender, and
// stops with its settings error at a server that wants a log-in or an encrypted channel first.
TEST_F(CaixaTela, ARefusedRecipientDoesNotStopTheClosingMail) {
    // Each case scripts how the server answers for the second recipient. `mails` is how many
    // messages the peer should end up holding. The default of 2 is the first and third recipients.
    // An empty `aviso` means the refusal passes with no box. The two 530 cases and the 550 to MAIL
    // FROM stop after the first message. `replyToNthMail(2, …)` refusing the second MAIL FROM
    // shows each recipient gets its own mail transaction.
    const QString naoEntregue = QString::fromUtf8("O e-mail não foi entregue a: bia@x.test");
    struct Caso {
        const char* nome;
        std::function<void(SmtpPeer&)> roteiro;
        QString aviso; // the box after the mailing, if any
        int mails = 2;
    } casos[] = {
        {"450 to RCPT",
         [](SmtpPeer& p) { p.replyToRcpt("bia@x.test", "450 4.2.1 <bia@x.test>: Mailbox busy"); },
         naoEntregue},
        {"550 to RCPT",
         [](SmtpPeer& p) { p.replyToRcpt("bia@x.test", "550 5.1.1 <bia@x.test>: unknown"); },
         {}},
        {"550 to RCPT naming no address",
         [](SmtpPeer& p) { p.replyToRcpt("bia@x.test", "550 5.7.1 Unable to relay"); }, naoEntregue},
        {"550 to RCPT naming ana, another stored address",
         [](SmtpPeer& p) { p.replyToRcpt("bia@x.test", "550 5.1.1 <ana@x.test>: unknown"); }, naoEntregue},
        {"550 to RCPT by a list's policy speaking of the sender",
         [](SmtpPeer& p) {
             p.replyToRcpt("bia@x.test", "550 5.7.1 <bia@x.test>: Recipient address rejected: sender not "
                                         "authorized to post to this list");
         },
         naoEntregue},
        {"550 to RCPT naming a host that holds \"tls\"",
         [](SmtpPeer& p) {
             p.replyToRcpt("bia@x.test", "550 5.1.2 <bia@x.test>... Host unknown (Name server: tls.com.br: "
                                         "host not found)");
         },
         {}},
        {"554 to RCPT refusing to relay",
         [](SmtpPeer& p) { p.replyToRcpt("bia@x.test", "554 5.7.1 <bia@x.test>: Relay access denied"); },
         naoEntregue},
        {"451 to MAIL FROM",
         [](SmtpPeer& p) { p.replyToNthMail(2, "451 4.7.1 <loja@kolva.test>: try again later"); },
         naoEntregue},
        {"550 to MAIL FROM",
         [](SmtpPeer& p) { p.replyToNthMail(2, "550 5.7.1 <loja@kolva.test>: sender rejected"); },
         QString::fromUtf8("O servidor de e-mail recusou o endereço do remetente (loja@kolva.test). "
                           "Confira o e-mail de envio no Cadastro de E-Mails."),
         1},
        {"530 5.7.0 to MAIL FROM",
         [](SmtpPeer& p) { p.replyToNthMail(2, "530 5.7.0 Authentication required"); },
         QString::fromUtf8("Erro nas configurações do e-mail!"), 1},
        {"530 STARTTLS to MAIL FROM",
         [](SmtpPeer& p) { p.replyToNthMail(2, "530 Must issue a STARTTLS command first"); },
         QString::fromUtf8("Erro nas configurações do e-mail!"), 1},
        {"451 at the end of DATA",
         [](SmtpPeer& p) { p.replyToMessageEnd("bia@x.test", "451 4.3.0 <bia@x.test>: local error"); },
         naoEntregue},
    };
    // Three "CAIXA" recipients are stored once, outside the loop. The last check of each case
    // shows none of them is removed, whatever the server answered.
    for (const char* a : {"ana@x.test", "bia@x.test", "caio@x.test"})
        insertRecipient(testDb(), a, false, "CAIXA");
    for (const Caso& c : casos) {
        // A new peer per case, so message, connection and log-in counts start at zero each time.
        SmtpPeer peer;
        c.roteiro(peer);
        // Authentication is on here, so `logIns` must be exactly 1 across all recipients.
        db::Query(testDb(), "update config set HOSTMAIL='127.0.0.1', PORTMAIL=:P, USERNAMEMAIL='loja', "
                            "PASSWORDMAIL='x', AUTENTMAIL='S', MAILOPERACAO='loja@kolva.test'")
            .bind("P", peer.port())
            .exec();
        dialogs.clear();
        dialogs.answer(true); // close
        // The mail warning comes before the A4 question. That is why it is inserted at index 1 of
        // the expected texts.
        if (!c.aviso.isEmpty()) dialogs.expectBox(ui::DialogKind::Warning, c.aviso);
        dialogs.answer(false); // no A4 preview
        caixa->btFecharCaixa->click();
        QStringList esperadas = {"Deseja Fechar o Caixa?", "Deseja Imprimir o Caixa A4?",
                                 "Caixa Fechado com Sucesso"};
        if (!c.aviso.isEmpty()) esperadas.insert(1, c.aviso);
        EXPECT_EQ(dialogs.texts(), esperadas) << c.nome;
        if (!c.aviso.isEmpty()) {
            EXPECT_EQ(dialogs.shown()[1].caption, "Envio E-Mail") << c.nome;
        }
        // `cod` is the register opened for this case by the previous iteration's
        // `abreProximoCaixa`.
        EXPECT_EQ(scalar(testDb(), "select STATUS from caixa where COD=:C", {{"C", cod}}).toString(), "F")
            << c.nome;
        const QList<QByteArray> mails = peer.messages();
        ASSERT_EQ(mails.size(), c.mails) << c.nome;
        EXPECT_TRUE(mails[0].contains("To: <ana@x.test>")) << c.nome;
        if (c.mails == 2) {
            EXPECT_TRUE(mails[1].contains("To: <caio@x.test>")) << c.nome;
        }
        // All recipients go over one connection and one log-in, and the session ends with QUIT.
        EXPECT_EQ(peer.connections(), 1) << c.nome;
        EXPECT_EQ(peer.logIns(), 1) << c.nome;
        EXPECT_EQ(peer.commands().first().last(), "QUIT") << c.nome;
        EXPECT_EQ(caixaRecipients(testDb()), QStringList({"ana@x.test", "bia@x.test", "caio@x.test"}))
            << c.nome;
        dialogs.expectAllUsed();
        abreProximoCaixa();
    }
}

// A failing write inside the close: the error is shown, the progress panel hidden, the register
// stays open and the book stays up.
TEST_F(CaixaTela, AFailedCloseLeavesTheRegisterOpen) {
    // An update of the `caixa` table fails while `falha` lives, which is during the close's
    // writes.
    FailingWrite falha("caixa", FailingWrite::Update, 1);
    // The error box is announced first. The yes that follows answers the close question.
    dialogs.expectBox(ui::DialogKind::Error);
    dialogs.answer(true);
    caixa->btFecharCaixa->click();
    // The progress panel shown during the close is hidden again on failure.
    EXPECT_FALSE(caixa->pnlFechandoCaixa->isVisible());
    EXPECT_TRUE(caixa->isVisible());
    EXPECT_EQ(scalar(testDb(), "select STATUS from caixa").toString(), "A");
    // No counted row received an audited value. The close's earlier writes were not kept.
    EXPECT_EQ(count("select count(*) from detcaixa where VALORAUDITADO is not null"), 0);
    EXPECT_FALSE(dialogs.texts().contains("Caixa Fechado com Sucesso"));
    dialogs.expectAllUsed();
}

// The COMMIT of a close or of a cash-book launch loses its answer: once the link is back the
// register's status or the cash book's rows tell what was made. Made, the action ends as if the
// answer had come (the slip, or the close's mail and success box, once); not made, the user hears
// that nothing was saved, the window shows the register as stored, and the action repeated writes once.
TEST_F(CaixaTela, AWriteWhoseAnswerIsLostIsFoundOutFromTheTables) {
    // The application's connection is reopened through a proxy, so the proxy can cut the link
    // around a COMMIT. The test's own checks still use `testDb()`.
    LinkProxy proxy(testServerHost(), testServerPort());
    db::ConnectionParams params = shell->app->db().params();
    params.server = proxy.server();
    shell->app->db().open(params);
    SmtpPeer peer;
    db::Query(testDb(), "update config set HOSTMAIL='127.0.0.1', PORTMAIL=:P, USERNAMEMAIL='loja', "
                        "PASSWORDMAIL='x', AUTENTMAIL='N', MAILOPERACAO='loja@kolva.test', EMPRESA='Mercado'")
        .bind("P", peer.port())
        .exec();
    insertRecipient(testDb(), "dono@kolva.test", false, "CAIXA");
    // Message shown when a COMMIT's outcome is found not to have happened.
    const QString nadaGravado =
        QString::fromUtf8("A conexão com o banco de dados foi perdida e a operação não "
                          "foi concluída: nada dela foi gravado. Tente novamente.");
    // Counts withdrawals of 7, the operation each launch case records.
    const auto lancamentos = [&] {
        return count("select count(*) from detcaixa where TIPO='S' and VALOR=7");
    };
    const auto status = [&] {
        return scalar(testDb(), "select STATUS from caixa where COD=:C", {{"C", cod}}).toString();
    };
    // The A4 question is asked only once the close has been made, so its answer is queued only
    // then.
    const auto fecha = [&](bool feita) {
        dialogs.answer(true);
        if (feita) dialogs.answer(false); // no A4 preview
        caixa->btFecharCaixa->click();
    };
    // Messages already on the peer before the current action, so `confere` counts only mail from
    // that action.
    qsizetype mailsAntes = 0;
    // The window against the tables, after the action made (once) or not made.
    const auto confere = [&](bool fechamento, bool feita) {
        if (fechamento) {
            EXPECT_EQ(status(), feita ? "F" : "A");
            EXPECT_EQ(caixa->isVisible(), !feita);
            EXPECT_EQ(caixa->lblOperador->text(), feita ? "" : "ADMIN");
            EXPECT_EQ(dialogs.texts().count("Caixa Fechado com Sucesso"), feita ? 1 : 0);
            EXPECT_EQ(peer.messages().size() - mailsAntes, feita ? 1 : 0);
        } else {
            EXPECT_EQ(lancamentos(), feita ? 1 : 0);
            EXPECT_EQ(caixa->QueryDetCaixaES->rowCount(), lancamentos());
            // The register total is 100 less 7 for each withdrawal found, for example 93 after
            // one.
            EXPECT_EQ(caixa->totais().caixa, Currency(100 - 7 * lancamentos()));
            EXPECT_EQ(cupom->isVisible(), feita) << "the slip of the launch";
            // Not made: the panel as the user left it, to be confirmed again.
            EXPECT_EQ(caixa->panelOperacao->isVisible(), !feita);
            if (!feita) {
                EXPECT_EQ(caixa->edValor->text(), "7,00");
                EXPECT_EQ(caixa->edObs->text(), "TROCO");
            }
        }
        EXPECT_FALSE(dialogs.texts().join('|').contains(QString::fromUtf8("já foi fechado")));
    };
    struct Caso {
        const char* nome;
        bool fechamento;
        bool feita;
    } casos[] = {
        {"a launch made", false, true},
        {"a launch not made", false, false},
        {"a close not made", true, false},
        {"a close made", true, true},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.nome);
        if (caso.fechamento && status() != "A") abreProximoCaixa();
        // Any operations left from the previous case are removed and the book re-read, so every
        // case starts from the counted rows alone.
        db::Query(testDb(), "delete from detcaixa where TIPO<>'P'").exec();
        caixa->LerCaixa(cod);
        cupom->hide();
        dialogs.clear();
        mailsAntes = peer.messages().size();
        // When made, the COMMIT reaches the server and the link is cut before its answer comes
        // back. When not made, the link is cut at the COMMIT itself, so nothing is stored.
        if (caso.feita)
            proxy.cutAfterNextCommit();
        else
            proxy.cutAtNextCommit();
        if (!caso.feita) dialogs.expectBox(ui::DialogKind::Error, nadaGravado);
        const int cortes = proxy.cuts();
        if (caso.fechamento)
            fecha(caso.feita);
        else
            opera(caixa->rbSaida, caixa->rbDinheiro, "7,00", "TROCO");
        // Exactly one cut during the action, so the outcome is what the code found out after it.
        EXPECT_EQ(proxy.cuts(), cortes + 1);
        dialogs.expectAllUsed();
        confere(caso.fechamento, caso.feita);
        // A made action is already checked. A not-made one is repeated below and must then be made
        // exactly once.
        if (caso.feita) continue;
        // The same action again is made once.
        dialogs.clear();
        if (caso.fechamento) {
            fecha(true);
        } else {
            // The panel is still open with the typed values, so only the confirmation and its
            // question remain.
            dialogs.answer(true);
            caixa->btConfirmarOperacao->click();
        }
        dialogs.expectAllUsed();
        confere(caso.fechamento, true);
    }
}

// A launch that fails leaves the operations panel as the user left it, with the amount and the
// note typed, to be confirmed again or cancelled; one box says why. Another station holding the
// cash book's table is waited for once: the window is not read again behind the box, which would
// wait for the same lock a second time. Any other failure is followed by the window read again.
TEST_F(CaixaTela, AFailedLaunchKeepsThePanelAsTypedAfterOneBox) {
    // A second connection plays the other station that holds locks on the cash book's table.
    std::unique_ptr<db::Connection> outra =
        TestDatabase::instance().openAnother(QStringLiteral("caixa_outra"));
    auto executa = [&](const char* sql) {
        QSqlQuery q(QSqlDatabase::database(outra->name(), false));
        ASSERT_TRUE(q.exec(QString::fromLatin1(sql))) << q.lastError().text().toStdString();
    };
    const QString travada = QString::fromUtf8(
        "A inclusão em detcaixa não foi feita: outra estação está usando os mesmos dados há "
        "mais de 5 segundos. Nada desta operação foi gravado; tente novamente.");
    // Created by the third case's `antes` and released by its `depois`, so the failing insert is
    // active only during that case.
    std::unique_ptr<FailingWrite> falha;
    struct Caso {
        const char* nome;
        std::function<void()> antes, depois;
        QString texto;
        // The write and read locks both end with nothing listed, since the book is cleared before
        // each case. The refused insert lists the other station's entry.
        int listadas; // rows the window lists afterwards
    } casos[] = {
        {"the table written by another station", [&] { executa("LOCK TABLES detcaixa WRITE"); },
         [&] { executa("UNLOCK TABLES"); }, travada, 0},
        {"the table read by another station", [&] { executa("LOCK TABLES detcaixa READ"); },
         [&] { executa("UNLOCK TABLES"); }, travada, 0},
        {"the insert refused by the server",
         [&] {
             // Another station's launch meanwhile: the window read again lists it.
             executa("insert into detcaixa (CODCAIXA, CODTIPOPAG, VALOR, TIPO, MOTIVO) "
                     "select COD, 1, 2, 'E', 'OUTRA' from caixa");
             falha = std::make_unique<FailingWrite>("detcaixa", FailingWrite::Insert, 1);
         },
         [&] { falha.reset(); }, QString::fromUtf8(FailingWrite::Message), 1},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.nome);
        db::Query(testDb(), "delete from detcaixa where TIPO<>'P'").exec();
        caixa->LerCaixa(cod);
        cupom->hide();
        dialogs.clear();
        caso.antes();
        // The error box is announced before the launch, because it is raised while `opera`
        // confirms.
        dialogs.expectBox(ui::DialogKind::Error);
        opera(caixa->rbEntrada, caixa->rbCheque, "7,00", "TROCO");
        // Locks and the failing write are released before the repeat, so the second confirmation
        // can succeed.
        caso.depois();
        dialogs.expectAllUsed();
        // Only the confirmation question and one error box. A second box would mean the window was
        // re-read behind the first one.
        ASSERT_EQ(dialogs.shown().size(), 2u) << "the question and one box";
        EXPECT_TRUE(dialogs.shown()[1].text.contains(caso.texto)) << dialogs.shown()[1].text.toStdString();
        EXPECT_EQ(count("select count(*) from detcaixa where MOTIVO='TROCO'"), 0);
        EXPECT_EQ(caixa->QueryDetCaixaES->rowCount(), caso.listadas);
        EXPECT_FALSE(cupom->isVisible());
        ASSERT_TRUE(caixa->panelOperacao->isVisible());
        EXPECT_EQ(caixa->edValor->text(), "7,00");
        EXPECT_EQ(caixa->edObs->text(), "TROCO");
        EXPECT_TRUE(caixa->rbEntrada->isChecked());
        // The radio choices survive the failure with the typed text. `CODTIPOPAG=2` in the check
        // below is the payment type the cheque choice records.
        EXPECT_TRUE(caixa->rbCheque->isChecked());
        // Confirmed again, it is made.
        dialogs.answer(true);
        caixa->btConfirmarOperacao->click();
        dialogs.expectAllUsed();
        EXPECT_EQ(count("select count(*) from detcaixa where MOTIVO='TROCO' and TIPO='E' and CODTIPOPAG=2"),
                  1);
        EXPECT_FALSE(caixa->panelOperacao->isVisible());
        EXPECT_EQ(caixa->QueryDetCaixaES->rowCount(), caso.listadas + 1);
    }
}

// A refusal told once the grid's edit is over reads the window again; a failure of that reading
// is shown, never thrown into the event loop.
TEST_F(CaixaTela, ARefusalToldAfterTheGridsEditSurvivesAFailingRead) {
    {
        // Another session closes this register. The scope ends its connection before the book
        // acts.
        std::unique_ptr<db::Connection> b = TestDatabase::instance().openAnother(QStringLiteral("sessaoB"));
        ASSERT_TRUE(sale::FechaCaixa(*b, cod, 1, QDateTime(QDate(2026, 3, 10), QTime(18, 0)), false).fechado);
    }
    // The refusal names the register as closed, and `setData` reports failure at once.
    dialogs.expectBox(ui::DialogKind::Warning, sale::textoCaixaFechado(cod));
    EXPECT_FALSE(caixa->QueryDetCaixa->setData(caixa->QueryDetCaixa->index(0, 1), "130,00", Qt::EditRole));
    // The reading behind the box fails: the table it reads is gone.
    testDb().execute("rename table tipospagamento to tipospagamento_fora");
    dialogs.expectBox(ui::DialogKind::Error);
    // Runs what the refusal left queued, including the failing reading. Its error must appear as a
    // box rather than escape the event loop.
    QCoreApplication::processEvents();
    testDb().execute("rename table tipospagamento_fora to tipospagamento");
    dialogs.expectAllUsed();
    EXPECT_TRUE(caixa->isVisible());
}

// Open sales left and the user chooses to log off: the session ends, the book is closed.
TEST_F(CaixaTela, OpenSalesAndLogOff) {
    db::Query(testDb(), "insert into movimento (DATAHORA, ABERTO, VALOR, USUARIO, CODCAIXA, TIPO, CODCLI) "
                        "values ('2026-03-10 10:00:00', 'S', 10, 1, 999, 'V', 1)")
        .exec();
    // Close, no A4 report, and yes to the log-off question asked because of the open sale.
    dialogs.answer(true);  // close
    dialogs.answer(false); // no A4 preview
    dialogs.answer(true);  // log off
    caixa->btFecharCaixa->click();
    EXPECT_FALSE(caixa->isVisible());
    // A disabled main window shows the session ended. The register is still stored as closed.
    EXPECT_FALSE(shell->inicial->isEnabled());
    EXPECT_EQ(scalar(testDb(), "select STATUS from caixa").toString(), "F");
    dialogs.expectAllUsed();
}

// Another session closes the register this window shows: no operation, removal, counted amount
// or close reaches it, each says so, and "Fechar Caixa" never closes the user's other register.
TEST_F(CaixaTela, AWindowShowingARegisterClosedElsewhereWritesNothing) {
    // One operation is recorded while the register is open, so the removal case has a row to
    // select.
    opera(caixa->rbSaida, caixa->rbDinheiro, "10,00", "TROCO");
    ASSERT_EQ(caixa->QueryDetCaixaES->rowCount(), 1);
    // The same user's register on another station, opened after this window was read.
    db::Query outro(testDb(), "insert into caixa (CODUSUA, STATUS, DATAA, VALORA, NOMEMAQUINA) "
                              "values (1, 'A', '2026-03-10 09:00:00', 0, 'CAIXA02')");
    outro.exec();
    const int cod2 = int(outro.lastInsertId());
    {
        std::unique_ptr<db::Connection> b = TestDatabase::instance().openAnother(QStringLiteral("sessaoB"));
        ASSERT_TRUE(sale::FechaCaixa(*b, cod, 1, QDateTime(QDate(2026, 3, 10), QTime(18, 0)), false).fechado);
    }
    // The closing value written by the other session. The window's close attempt must not
    // overwrite it.
    const QString valorF = scalar(testDb(), "select VALORF from caixa where COD=:C", {{"C", cod}}).toString();
    const QString fechado = sale::textoCaixaFechado(cod);
    // Row count and value sum of this register's rows as one string, so any insert, delete or edit
    // changes it.
    const auto linhas = [&] {
        return scalar(testDb(), "select concat(count(*), '|', sum(VALOR)) from detcaixa where CODCAIXA=:C",
                      {{"C", cod}})
            .toString();
    };
    const QString antes = linhas();

    struct Caso {
        const char* nome;
        std::function<void()> faz;
        QString texto;
    } casos[] = {
        {"operation", [&] { opera(caixa->rbSaida, caixa->rbDinheiro, "1000,00", QString()); }, fechado},
        {"removal",
         [&] {
             caixa->gridES->setCurrentIndex(caixa->QueryDetCaixaES->index(0, 0));
             dialogs.answer(true);
             caixa->btRemover->click();
         },
         fechado},
        {"counted amount",
         [&] {
             EXPECT_FALSE(
                 caixa->QueryDetCaixa->setData(caixa->QueryDetCaixa->index(0, 1), "130,00", Qt::EditRole));
             // The refusal's box is told after the edit, so events are processed for it to appear.
             QCoreApplication::processEvents();
         },
         fechado},
        {"close",
         [&] {
             dialogs.answer(true);
             caixa->btFecharCaixa->click();
         },
         QString::fromUtf8("O caixa %1 já foi fechado em outra sessão.").arg(cod)},
    };
    for (const Caso& k : casos) {
        dialogs.clear();
        cupom->hide();
        dialogs.expectBox(ui::DialogKind::Warning, k.texto);
        k.faz();
        EXPECT_EQ(linhas(), antes) << k.nome;
        EXPECT_FALSE(cupom->isVisible()) << k.nome;
        EXPECT_FALSE(dialogs.texts().contains("Caixa Fechado com Sucesso")) << k.nome;
        // The window stays on the closed register rather than switching to the user's other one.
        EXPECT_EQ(caixa->codCaixa(), cod) << k.nome;
        dialogs.expectAllUsed();
    }
    EXPECT_EQ(scalar(testDb(), "select VALORF from caixa where COD=:C", {{"C", cod}}).toString(), valorF);
    // The user's other register is still open, so "Fechar Caixa" did not close it.
    EXPECT_EQ(scalar(testDb(), "select STATUS from caixa where COD=:C", {{"C", cod2}}).toString(), "A");
}
