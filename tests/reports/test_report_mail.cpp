// Report file names and texts, the report mail loop against a local SMTP peer, and the
// output dispatch of the report frame.
#include "kolva/platform/report/layout.h"
#include "kolva/platform/report/paint.h"
#include "kolva/reports/report_export.h"
#include "kolva/reports/report_mail.h"
#include "kolva/reports/ui_report_frame.h"
#include "kolva/shell/email.h"
#include "tests/support/fake_dialogs.h"
#include "tests/support/report_fixture.h"
#include "tests/support/shell_app.h"
#include "tests/support/smtp_peer.h"
#include "tests/support/testdb.h"

#include <QDateEdit>
#include <QDir>
#include <QFile>
#include <QFrame>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <functional>
#include <gtest/gtest.h>

using namespace kolva;
using namespace kolva::reports;
using kolva::test::SmtpPeer;
using kolva::test::testDb;

namespace {

void setMailConfig(int port) {
    db::Query(testDb(), "update config set HOSTMAIL='127.0.0.1', PORTMAIL=:P, USERNAMEMAIL='loja', "
                        "PASSWORDMAIL='x', AUTENTMAIL='N', MAILOPERACAO='loja@kolva.test', EMPRESA=:E")
        .bind("P", port)
        .bind("E", "Mercado D'Ouro")
        .exec();
}

// Empties EMAIL, then stores each given address under operation CAIXA. It always adds one COMPRAS
// row as well, so a test can check that rows of another operation survive a mailing. An empty list
// leaves only that COMPRAS row.
void setRecipients(const QStringList& addresses) {
    db::Query(testDb(), "delete from EMAIL").exec();
    for (const QString& a : addresses)
        insertRecipient(testDb(), a, false, "CAIXA");
    insertRecipient(testDb(), "outro@x.test", false, "COMPRAS");
}

// The CAIXA addresses still stored. Tests compare the result with lists in insertion order, e.g.
// {ana, bia} after bia's row is deleted from {ana, o'neil, bia}.
QStringList recipientsLeft() {
    return caixaRecipients(testDb());
}

// Each test gets its own temporary folder, local SMTP peer, report fixture and mailing. The sender
// is given a function that reads the mail settings from the test database, so settings written
// later by setMailConfig reach it.
class ReportMail : public ::testing::Test {
protected:
    // The config must point at this fixture's peer before any test runs. The mailing is for the
    // Movimento report of August 2017, with its PDF named as ReportExportFile would name it,
    // inside the temporary folder.
    ReportMail() {
        setMailConfig(peer.port());
        mailing.pdfFile = dir.filePath("RELMOV_01-08-2017a31-08-2017.PDF");
        const ReportTexts t = reportTexts(ReportId::Movimento, QDate(2017, 8, 1), QDate(2017, 8, 31));
        mailing.subject = t.subject;
        mailing.body = t.body;
        mailing.hasRows = true;
        mailing.render = [this](const QString& file) {
            ++renders;
            EXPECT_FALSE(QFile::exists(file)); // an old file is gone before the new one is written
            report::writePdf(report::Layout(fixture.report), file);
            attachmentSeen = QFile(file).size() > 0;
        };
        // Keeps every progress percentage in order, so a test can compare the whole sequence.
        mailing.progress = [this](int p) { steps << p; };
        // Leaves a stale file under the PDF's name. The check in render then proves mailReport
        // removes it before rendering, and the no-connection test proves it is removed even when
        // nothing is sent.
        QFile old(mailing.pdfFile);
        old.open(QIODevice::WriteOnly);
        old.write("antigo");
    }

    // Declared before the members that use it, so the folder exists when the constructor builds
    // pdfFile from it.
    QTemporaryDir dir;
    SmtpPeer peer;
    EmailSender sender{[] { return readMailSettings(testDb()); }};
    test::ReportFixture fixture;
    ReportMailing mailing;
    // Counters and the attachment flag are written only by the callbacks above; the tests read
    // them afterwards.
    int renders = 0;
    bool attachmentSeen = false;
    QList<int> steps;
};

} // namespace

// The expected names show the pattern: folder, report prefix, the date part as dd-MM-yyyy, then
// the upper-case extension. For a range, the two dates are joined by "a". Example: Movimento from
// 1 to 31 August 2017 as Pdf gives /pdv/RELMOV_01-08-2017a31-08-2017.PDF. Single-day reports
// (EstoqueMinimo, CaixaUm) carry one date only.
TEST(ReportFiles, NamesAreFolderPrefixDatesAndExtension) {
    const QDate ini(2017, 8, 1), fim(2017, 8, 31), today(2026, 3, 10);
    struct Case {
        ReportId report;
        QDate a, b;
        ExportKind kind;
        QString name;
    } cases[] = {
        {ReportId::Movimento, ini, fim, ExportKind::Xls, "/pdv/RELMOV_01-08-2017a31-08-2017.XLS"},
        {ReportId::Movimento, ini, fim, ExportKind::Pdf, "/pdv/RELMOV_01-08-2017a31-08-2017.PDF"},
        {ReportId::EstoqueMinimo, today, today, ExportKind::Pdf, "/pdv/ESTOQUEMIN_10-03-2026.PDF"},
        {ReportId::CaixaUm, ini, ini, ExportKind::Pdf, "/pdv/CAIXA_01-08-2017.PDF"},
        {ReportId::CaixaUnificado, ini, fim, ExportKind::Xls, "/pdv/CAIXA_01-08-2017a31-08-2017.XLS"},
        {ReportId::ProdutosConsumidos, ini, fim, ExportKind::Pdf,
         "/pdv/PRODCONSUM_01-08-2017a31-08-2017.PDF"},
        {ReportId::EntradaProdutos, ini, fim, ExportKind::Pdf, "/pdv/ENTRADAPROD_01-08-2017a31-08-2017.PDF"},
        {ReportId::Cancelamentos, ini, fim, ExportKind::Xls, "/pdv/CANCELAMENTOS_01-08-2017a31-08-2017.XLS"},
    };
    // Each case is checked twice, with and without a trailing slash on the folder.
    for (const Case& c : cases) {
        const ReportTexts t = reportTexts(c.report, c.a, c.b);
        EXPECT_EQ(ReportExportFile("/pdv", t.prefix, t.datePart, c.kind), c.name);
        // A folder already ending in "/" must give the same name, without a doubled slash.
        EXPECT_EQ(ReportExportFile("/pdv/", t.prefix, t.datePart, c.kind), c.name);
    }
}

// The texts a mailing and its dialogs use. Bodies separate their two parts with "\r\r", not CRLF.
// The CaixaUm subject carries one date while CaixaUnificado carries the range. EntradaProdutos
// names no dates even when given a range.
TEST(ReportFiles, SubjectsAndBodiesOfTheMail) {
    const QDate ini(2017, 8, 1), fim(2017, 8, 31);
    const ReportTexts mov = reportTexts(ReportId::Movimento, ini, fim);
    EXPECT_EQ(mov.caption, "Relatório Movimentos");
    EXPECT_EQ(mov.subject, "Relatório de Movimento 01-08-2017 a 31-08-2017");
    EXPECT_EQ(mov.body, "Em anexo segue relatório de movimento do período de 01-08-2017 a 31-08-2017\r\r"
                        "Relatório enviado pelo Kolva");
    const ReportTexts caixa = reportTexts(ReportId::CaixaUm, ini, ini);
    EXPECT_EQ(caixa.subject, "Relatório Caixa 01-08-2017");
    EXPECT_EQ(caixa.body,
              "Em anexo segue relatório de caixa do dia 01-08-2017\r\rRelatório enviado pelo Kolva");
    // The success text differs by report: CaixaUm has its own wording, while Cancelamentos uses
    // the generic one.
    EXPECT_EQ(caixa.mailSuccess, "Caixa enviado com Sucesso");
    EXPECT_EQ(reportTexts(ReportId::CaixaUnificado, ini, fim).subject,
              "Relatório Caixa 01-08-2017 a 31-08-2017");
    const ReportTexts entrada = reportTexts(ReportId::EntradaProdutos, ini, fim);
    EXPECT_EQ(entrada.subject, "Relatório de Entrada de Produtos");
    EXPECT_EQ(entrada.body,
              "Em anexo segue relatório de entrada de produtos\r\rRelatório enviado pelo Kolva");
    EXPECT_EQ(reportTexts(ReportId::EstoqueMinimo, ini, ini).progressTitle, "Relatório de Estoque Mínimo");
    EXPECT_EQ(reportTexts(ReportId::Cancelamentos, ini, fim).mailSuccess, "Relatório enviado com sucesso");
}

// The 550 names the refused address itself, an address with an apostrophe. So its CAIXA row is
// deleted and it is not reported as not reached, while ana and bia still get one message each.
TEST_F(ReportMail, ARefusedRecipientLosesItsRowAndTheOthersStillGetTheReport) {
    setRecipients({"ana@x.test", "o'neil@x.test", "bia@x.test"});
    peer.replyToRcpt("o'neil@x.test", "550 5.1.1 <o'neil@x.test>: no such user");
    const MailReport sent = mailReport(testDb(), sender, mailing);
    EXPECT_EQ(sent.outcome, MailOutcome::Sent);
    EXPECT_EQ(sent.notReached, QStringList());
    EXPECT_EQ(recipientsLeft(), QStringList({"ana@x.test", "bia@x.test"}));
    // The COMPRAS row added by setRecipients is untouched by the deletion.
    EXPECT_EQ(test::scalar(testDb(), "select count(*) from EMAIL where OPERACAO='COMPRAS'").toInt(), 1);
    ASSERT_EQ(peer.messages().size(), 2);
    for (const QByteArray& m : peer.messages())
        EXPECT_TRUE(m.contains("RELMOV_01-08-2017a31-08-2017.PDF"));
    // The peer keeps one command list per connection; each must close with QUIT.
    for (const auto& commands : peer.commands()) // every connection ends with QUIT
        EXPECT_EQ(commands.last(), "QUIT");
    EXPECT_TRUE(attachmentSeen);
    // The PDF rendered for the attachment is deleted once the loop ends.
    EXPECT_FALSE(QFile::exists(mailing.pdfFile));
    // Progress reported during this mailing: 10, 50, 70, 100.
    EXPECT_EQ(steps, QList<int>({10, 50, 70, 100}));
    EXPECT_FALSE(sender.idSMTP.connected());
}

// The second of three recipients refused in each way a server refuses one recipient's mail: the
// loop goes on to the third over the same connection and log-in. Only a permanent refusal naming
// a stored address costs that address's row; any other refusal keeps the row and names the
// recipient as not reached.
TEST_F(ReportMail, EveryRefusalOfOneRecipientLetsTheOthersGetTheReport) {
    // Each case has a label for failure output, a script that arms the peer, and whether bia's row
    // should be deleted.
    struct Case {
        const char* what;
        std::function<void(SmtpPeer&)> script;
        bool rowDeleted;
    } cases[] = {
        {"450 to RCPT",
         [](SmtpPeer& p) { p.replyToRcpt("bia@x.test", "450 4.2.1 <bia@x.test>: Mailbox busy"); }, false},
        {"550 to RCPT naming no address",
         [](SmtpPeer& p) { p.replyToRcpt("bia@x.test", "550 5.7.1 Unable to relay"); }, false},
        {"554 to RCPT refusing to relay to a stored address",
         [](SmtpPeer& p) { p.replyToRcpt("bia@x.test", "554 5.7.1 <bia@x.test>: Relay access denied"); },
         false},
        {"550 to RCPT naming an address that is not stored",
         [](SmtpPeer& p) { p.replyToRcpt("bia@x.test", "550 5.1.1 <bia.silva@x.test>: unknown"); }, false},
        {"451 to MAIL FROM",
         [](SmtpPeer& p) { p.replyToNthMail(2, "451 4.7.1 <loja@kolva.test>: try again later"); }, false},
        {"451 at the end of DATA",
         [](SmtpPeer& p) { p.replyToMessageEnd("bia@x.test", "451 4.3.0 <bia@x.test>: local error"); },
         false},
        {"552 at the end of DATA",
         [](SmtpPeer& p) { p.replyToMessageEnd("bia@x.test", "552 5.3.4 <bia@x.test>: too big"); }, false},
        {"550 to RCPT by a list's policy speaking of the sender",
         [](SmtpPeer& p) {
             // The reply names bia's own address, yet the reason is the sender's right to post.
             // The row stays and bia counts as not reached.
             p.replyToRcpt("bia@x.test", "550 5.7.1 <bia@x.test>: Recipient address rejected: sender not "
                                         "authorized to post to this list");
         },
         false},
        {"550 to RCPT",
         [](SmtpPeer& p) { p.replyToRcpt("bia@x.test", "550 5.1.1 <bia@x.test>: no such user"); }, true},
        {"550 to RCPT naming a host that holds \"tls\"",
         [](SmtpPeer& p) {
             // A permanent 550 naming bia whose text contains "tls" inside a host name. It still
             // counts as an address refusal and deletes the row, unlike the 530 STARTTLS reply in
             // TheSuccessBoxOnlyWhenEveryMailWent, which is treated as a connection error.
             p.replyToRcpt("bia@x.test", "550 5.1.2 <bia@x.test>... Host unknown (Name server: tls.com.br: "
                                         "host not found)");
         },
         true},
        {"550 to RCPT, an unknown user of a relay domain",
         [](SmtpPeer& p) {
             // This reply has no enhanced status code, only 550 and the address, and the row is
             // still deleted.
             p.replyToRcpt(
                 "bia@x.test",
                 "550 <bia@x.test>: Recipient address rejected: User unknown in relay recipient table");
         },
         true},
    };
    // Each case uses a fresh peer and repoints the config at it. Log-in is switched on ('S') so
    // logIns() can show that it happened once.
    for (const Case& c : cases) {
        SmtpPeer scripted;
        c.script(scripted);
        setMailConfig(scripted.port());
        db::Query(testDb(), "update config set AUTENTMAIL='S'").exec();
        setRecipients({"ana@x.test", "bia@x.test", "caio@x.test"});
        const MailReport sent = mailReport(testDb(), sender, mailing);
        EXPECT_EQ(sent.outcome, MailOutcome::Sent) << c.what;
        EXPECT_EQ(sent.notReached, c.rowDeleted ? QStringList() : QStringList({"bia@x.test"})) << c.what;
        EXPECT_EQ(recipientsLeft(), c.rowDeleted ? QStringList({"ana@x.test", "caio@x.test"})
                                                 : QStringList({"ana@x.test", "bia@x.test", "caio@x.test"}))
            << c.what;
        // Two messages means bia's refusal did not stop caio: ana got the first and caio the
        // second.
        const QList<QByteArray> messages = scripted.messages();
        ASSERT_EQ(messages.size(), 2) << c.what;
        EXPECT_TRUE(messages[0].contains("To: <ana@x.test>")) << c.what;
        EXPECT_TRUE(messages[1].contains("To: <caio@x.test>")) << c.what;
        // One connection and one log-in for all three recipients. A refusal must not make the loop
        // reconnect or log in again.
        EXPECT_EQ(scripted.connections(), 1) << c.what;
        EXPECT_EQ(scripted.logIns(), 1) << c.what;
        // The single connection still ends with QUIT.
        EXPECT_EQ(scripted.commands().first().last(), "QUIT") << c.what;
        EXPECT_FALSE(sender.idSMTP.connected()) << c.what;
    }
}

// A refusal of bia that names ana, another stored address, costs ana's rows; bia did not get the
// report and is named as not reached, her row kept.
TEST_F(ReportMail, ARecipientWhoseRefusalNamesAnotherStoredAddressIsNotReached) {
    setRecipients({"ana@x.test", "bia@x.test", "caio@x.test"});
    peer.replyToRcpt("bia@x.test", "550 5.1.1 <ANA@x.test>: Recipient address rejected: User unknown");
    const MailReport sent = mailReport(testDb(), sender, mailing);
    EXPECT_EQ(sent.outcome, MailOutcome::Sent);
    EXPECT_EQ(sent.notReached, QStringList({"bia@x.test"}));
    EXPECT_EQ(recipientsLeft(), QStringList({"bia@x.test", "caio@x.test"}));
    ASSERT_EQ(peer.messages().size(), 2);
    EXPECT_TRUE(peer.messages()[1].contains("To: <caio@x.test>"));
}

// A server that refuses the sender refuses every mail: the loop stops at once, keeps every row
// and says which sender address.
TEST_F(ReportMail, ARefusedSenderStopsTheLoop) {
    // The first case refuses the second MAIL FROM. The second case refuses at RCPT with 5.1.8
    // naming the sender, and that is still read as a sender refusal, not a recipient one.
    struct Case {
        const char* what;
        std::function<void(SmtpPeer&)> script;
    } cases[] = {
        {"553 to MAIL FROM",
         [](SmtpPeer& p) { p.replyToNthMail(2, "553 5.7.1 <loja@kolva.test>: Sender address rejected"); }},
        {"553 5.1.8 to RCPT naming the sender",
         [](SmtpPeer& p) {
             p.replyToRcpt("bia@x.test",
                           "553 5.1.8 <loja@kolva.test>: Sender address rejected: Domain not found");
         }},
    };
    // ana's message went before the refusal, so one message arrives. caio is never tried, and no
    // row is deleted.
    for (const Case& c : cases) {
        SmtpPeer scripted;
        c.script(scripted);
        setMailConfig(scripted.port());
        setRecipients({"ana@x.test", "bia@x.test", "caio@x.test"});
        const MailReport sent = mailReport(testDb(), sender, mailing);
        EXPECT_EQ(sent.outcome, MailOutcome::SenderRefused) << c.what;
        EXPECT_EQ(sent.sender, "loja@kolva.test") << c.what;
        EXPECT_EQ(recipientsLeft(), QStringList({"ana@x.test", "bia@x.test", "caio@x.test"})) << c.what;
        EXPECT_EQ(scripted.messages().size(), 1) << c.what;
        EXPECT_FALSE(scripted.allCommands().contains("RCPT TO:<caio@x.test>")) << c.what;
        EXPECT_FALSE(sender.idSMTP.connected()) << c.what;
        // The PDF is deleted even when the loop stops early.
        EXPECT_FALSE(QFile::exists(mailing.pdfFile)) << c.what;
    }
}

// A port with nothing listening gives Conect. The folder ends up empty, so even the stale file
// from the constructor is gone.
TEST_F(ReportMail, NoConnectionStopsTheLoopAndLeavesNothingOnDisk) {
    setRecipients({"ana@x.test", "bia@x.test"});
    setMailConfig(SmtpPeer::closedPort());
    EXPECT_EQ(mailReport(testDb(), sender, mailing).outcome, MailOutcome::Conect);
    EXPECT_EQ(recipientsLeft().size(), 2);
    EXPECT_FALSE(QFile::exists(mailing.pdfFile));
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList());
}

// An empty HOSTMAIL gives Config before any connection is tried. The stale PDF is still removed.
TEST_F(ReportMail, MissingSettingsStopTheLoop) {
    setRecipients({"ana@x.test"});
    db::Query(testDb(), "update config set HOSTMAIL=''").exec();
    EXPECT_EQ(mailReport(testDb(), sender, mailing).outcome, MailOutcome::Config);
    EXPECT_EQ(peer.connections(), 0);
    EXPECT_FALSE(QFile::exists(mailing.pdfFile));
}

// With no CAIXA rows, the PDF is still rendered once and then deleted, and the outcome is Sent.
TEST_F(ReportMail, WithoutRecipientsThePdfIsWrittenAndDeleted) {
    setRecipients({});
    EXPECT_EQ(mailReport(testDb(), sender, mailing).outcome, MailOutcome::Sent);
    EXPECT_EQ(renders, 1);
    EXPECT_TRUE(peer.messages().isEmpty());
    EXPECT_FALSE(QFile::exists(mailing.pdfFile));
}

// With hasRows false, render is never called. The one message carries no .PDF name and the
// sender's attachment list stays empty.
TEST_F(ReportMail, AnEmptyReportIsMailedWithoutAttachment) {
    setRecipients({"ana@x.test"});
    mailing.hasRows = false;
    EXPECT_EQ(mailReport(testDb(), sender, mailing).outcome, MailOutcome::Sent);
    EXPECT_EQ(renders, 0);
    ASSERT_EQ(peer.messages().size(), 1);
    EXPECT_FALSE(peer.messages()[0].contains(".PDF"));
    EXPECT_TRUE(sender.memoAnexos.isEmpty());
}

// The render writes part of a file, then throws. The exception passes out of mailReport, nothing
// is sent, and the partial file is gone.
TEST_F(ReportMail, ARenderThatThrowsSendsNothingAndLeavesNoFile) {
    setRecipients({"ana@x.test"});
    mailing.render = [](const QString& file) {
        QFile part(file);
        part.open(QIODevice::WriteOnly);
        part.write("meio");
        throw report::ReportError("falha");
    };
    EXPECT_THROW(mailReport(testDb(), sender, mailing), report::ReportError);
    EXPECT_TRUE(peer.messages().isEmpty());
    EXPECT_FALSE(QFile::exists(mailing.pdfFile));
}

namespace {

// A report window of the frame over an in-memory table.
class TestReportWindow : public ReportFrame {
public:
    using ReportFrame::ReportFrame;
    // Counts calls to Visualizar, which both exports make in the window test below.
    int visualizar = 0;
    // Feeds hasRows and asks the fixture for an empty report when false.
    bool rows = true;

protected:
    ReportId reportId() const override { return ReportId::Movimento; }
    void Visualizar() override { ++visualizar; }
    // The fixture f is local, so its product, payment and empty data sources are moved into the
    // page with own. They then live as long as the page that refers to them.
    std::unique_ptr<PageReport> pageReport() override {
        auto page = std::make_unique<PageReport>();
        test::ReportFixture f(3, !rows);
        page->report = f.report;
        page->own(std::move(f.products));
        page->own(std::move(f.payments));
        page->own(std::move(f.nothing));
        return page;
    }
    bool hasRows() const override { return rows; }
};

} // namespace

// Export and mail run through the main window. Files go to the shell's folder, and each output
// shows its own dialog text.
TEST(ReportFrameWindow, ExportsToTheProgramFolderAndMailsThroughTheMainWindowsSender) {
    test::ShellApp shell;
    shell.createMain();
    test::FakeDialogs dialogs;
    SmtpPeer peer;
    setMailConfig(peer.port());
    setRecipients({"ana@x.test"});
    TestReportWindow w;
    w.showForm();
    w.cboDataIni->setDate(QDate(2017, 8, 1));
    w.cboDataFim->setDate(QDate(2017, 8, 31));
    // Exportar opens the export panel and hides the printer panel.
    QTest::mouseClick(w.btExportar, Qt::LeftButton);
    EXPECT_TRUE(w.panelExport->isVisible());
    EXPECT_FALSE(w.panelImpressora->isVisible());
    QTest::mouseClick(w.btExcel, Qt::LeftButton);
    const QString xls = QDir(shell.dir.path()).filePath("RELMOV_01-08-2017a31-08-2017.XLS");
    EXPECT_TRUE(QFile::exists(xls));
    EXPECT_EQ(dialogs.last().caption, "Relatório Movimentos");
    EXPECT_EQ(dialogs.last().text, "Relatório exportado com sucesso");
    QTest::mouseClick(w.btPDF, Qt::LeftButton);
    EXPECT_TRUE(QFile::exists(QDir(shell.dir.path()).filePath("RELMOV_01-08-2017a31-08-2017.PDF")));
    // Two exports were made, one XLS and one PDF, and each called Visualizar once.
    EXPECT_EQ(w.visualizar, 2);

    QTest::mouseClick(w.btEnviarEmail, Qt::LeftButton);
    EXPECT_EQ(dialogs.last().text, "Relatório enviado com sucesso");
    EXPECT_EQ(peer.messages().size(), 1);
    // After the mailing, its progress panel is hidden again and the window no longer reports a
    // mailing under way.
    EXPECT_FALSE(w.pnlFechandoCaixa->isVisible());
    EXPECT_FALSE(w.mailing());
    // The mailing removed the PDF of the same name; the export stays.
    EXPECT_FALSE(QFile::exists(QDir(shell.dir.path()).filePath("RELMOV_01-08-2017a31-08-2017.PDF")));
    EXPECT_TRUE(QFile::exists(xls));

    // Nothing listens on this port now. A failed connection must show exactly one box, with the
    // connection error text.
    setMailConfig(SmtpPeer::closedPort());
    dialogs.clear();
    QTest::mouseClick(w.btEnviarEmail, Qt::LeftButton);
    ASSERT_EQ(dialogs.shown().size(), 1u);
    EXPECT_EQ(dialogs.last().text,
              "Erro ao enviar relatório, problemas ao conectar com o servidor de e-mail");
    EXPECT_FALSE(w.pnlFechandoCaixa->isVisible());
}

// The box after a mailing: success only when every mail went or its address was refused and
// removed; otherwise the addresses not reached, the refused sender, or, for a server that wants a
// log-in or an encrypted channel first, the connection error.
TEST(ReportFrameWindow, TheSuccessBoxOnlyWhenEveryMailWent) {
    // Warning boxes are announced with expectBox before the click. Information boxes are only
    // checked afterwards, and expectAllUsed at the end confirms every announced warning was shown.
    test::ShellApp shell;
    shell.createMain();
    test::FakeDialogs dialogs;
    TestReportWindow w;
    w.showForm();
    struct Case {
        const char* what;
        std::function<void(SmtpPeer&)> script;
        ui::DialogKind kind;
        QString text;
        QStringList left;
    } cases[] = {
        {"a relay refusing every recipient",
         [](SmtpPeer& p) {
             // Both recipients are refused with a 550 that names no address. Both rows stay, and
             // both are listed in one warning, separated by commas.
             for (const char* a : {"ana@x.test", "bia@x.test"})
                 p.replyToRcpt(a, "550 5.7.1 Unable to relay");
         },
         ui::DialogKind::Warning,
         QString::fromUtf8("O e-mail não foi entregue a: ana@x.test, bia@x.test"),
         {"ana@x.test", "bia@x.test"}},
        {"530 5.7.0 to MAIL FROM",
         [](SmtpPeer& p) { p.replyToMail("530 5.7.0 Authentication required"); },
         ui::DialogKind::Information,
         QString::fromUtf8("Erro ao enviar relatório, problemas ao conectar com o servidor de e-mail"),
         {"ana@x.test", "bia@x.test"}},
        {"530 STARTTLS to MAIL FROM",
         [](SmtpPeer& p) { p.replyToMail("530 Must issue a STARTTLS command first"); },
         ui::DialogKind::Information,
         QString::fromUtf8("Erro ao enviar relatório, problemas ao conectar com o servidor de e-mail"),
         {"ana@x.test", "bia@x.test"}},
        {"bia refused for now",
         [](SmtpPeer& p) { p.replyToRcpt("bia@x.test", "450 4.2.1 <bia@x.test>: Mailbox busy"); },
         ui::DialogKind::Warning,
         QString::fromUtf8("O e-mail não foi entregue a: bia@x.test"),
         {"ana@x.test", "bia@x.test"}},
        {"bia's mailbox full",
         [](SmtpPeer& p) {
             p.replyToRcpt("bia@x.test", "552 5.2.2 <bia@x.test>: Recipient address rejected: Mailbox full");
         },
         ui::DialogKind::Warning,
         QString::fromUtf8("O e-mail não foi entregue a: bia@x.test"),
         {"ana@x.test", "bia@x.test"}},
        {"the sender refused",
         [](SmtpPeer& p) { p.replyToMail("553 5.7.1 <loja@kolva.test>: Sender address rejected"); },
         ui::DialogKind::Warning,
         QString::fromUtf8("O servidor de e-mail recusou o endereço do remetente (loja@kolva.test). "
                           "Confira o e-mail de envio no Cadastro de E-Mails."),
         {"ana@x.test", "bia@x.test"}},
        {"bia's address refused",
         [](SmtpPeer& p) { p.replyToRcpt("bia@x.test", "550 5.1.1 <bia@x.test>: unknown"); },
         ui::DialogKind::Information,
         "Relatório enviado com sucesso",
         {"ana@x.test"}},
        {"bia refused naming ana",
         [](SmtpPeer& p) { p.replyToRcpt("bia@x.test", "550 5.1.1 <ana@x.test>: unknown"); },
         ui::DialogKind::Warning,
         QString::fromUtf8("O e-mail não foi entregue a: bia@x.test"),
         {"bia@x.test"}},
    };
    // Every case uses a fresh peer and the same window, so the window must be ready for the next
    // click after each box.
    for (const Case& c : cases) {
        SmtpPeer peer;
        c.script(peer);
        setMailConfig(peer.port());
        setRecipients({"ana@x.test", "bia@x.test"});
        dialogs.clear();
        // Only warnings are registered in advance; the Information cases fall through to the
        // checks below.
        if (c.kind == ui::DialogKind::Warning) dialogs.expectBox(c.kind, c.text);
        QTest::mouseClick(w.btEnviarEmail, Qt::LeftButton);
        ASSERT_EQ(dialogs.shown().size(), 1u) << c.what;
        EXPECT_EQ(dialogs.last().kind, c.kind) << c.what;
        EXPECT_EQ(dialogs.last().caption, "Relatório Movimentos") << c.what;
        EXPECT_EQ(dialogs.last().text, c.text) << c.what;
        EXPECT_EQ(recipientsLeft(), c.left) << c.what;
        EXPECT_FALSE(w.pnlFechandoCaixa->isVisible()) << c.what;
    }
    dialogs.expectAllUsed();
    // Only when the variable is set, the window is saved as a 1366x768 image in the folder it
    // names.
    if (qEnvironmentVariableIsSet("KOLVA_SCREENSHOTS")) {
        w.resize(1366, 768);
        w.grab().save(qEnvironmentVariable("KOLVA_SCREENSHOTS") + "/report_frame_not_reached.png");
    }
}

// No main window is created and the form is not shown; the PDF button still works.
TEST(ReportFrameWindow, AFailedExportKeepsThePreviousFileAndShowsNoSuccess) {
    test::ShellApp shell;
    test::FakeDialogs dialogs;
    TestReportWindow w;
    w.cboDataIni->setDate(QDate(2017, 8, 1));
    w.cboDataFim->setDate(QDate(2017, 8, 31));
    // A folder where the file should be: nothing can replace it.
    const QString pdf = QDir(shell.dir.path()).filePath("RELMOV_01-08-2017a31-08-2017.PDF");
    // A folder at the PDF's path cannot be replaced by a file. The export must fail with an error
    // box naming the file and leave the folder as it was.
    QDir().mkpath(pdf);
    dialogs.expectBox(ui::DialogKind::Error);
    QTest::mouseClick(w.btPDF, Qt::LeftButton);
    ASSERT_EQ(dialogs.shown().size(), 1u);
    EXPECT_TRUE(dialogs.last().text.contains("RELMOV_01-08-2017a31-08-2017.PDF"))
        << dialogs.last().text.toStdString();
    EXPECT_TRUE(QFileInfo(pdf).isDir());
}

// A section reads its rows from a database query. The detail prints EMAIL once per row, and the
// summary sums COD with format "0".
TEST(ReportOverAQuery, FieldsAndSumsReadTheQueryRows) {
    setRecipients({"ana@x.test", "o'neil@x.test"});
    db::Query q(testDb(), "select COD, EMAIL from EMAIL where OPERACAO='CAIXA' order by COD");
    q.exec();
    report::QueryData data(q);
    report::Report r;
    report::Section s;
    s.data = &data;
    s.detail.height = 14;
    s.detail.items = {report::Item::field({0, 0, 200, 12}, "EMAIL")};
    s.summary.height = 14;
    s.summary.items = {report::Item::sum({0, 0, 100, 12}, "COD", "0")};
    r.sections.push_back(s);
    report::Layout l(r);
    QStringList texts;
    for (const auto& p : l.items(0))
        texts << p.text;
    // The two rows were inserted one after the other, so their COD values are taken here as first
    // and first+1. If first is 7, the sum is 7+8=15, which is 2*7+1.
    const int first = q.toInt("COD");
    EXPECT_EQ(texts, QStringList({"ana@x.test", "o'neil@x.test", QString::number(2 * first + 1)}));
    // The current row and the bare columns past the end.
    q.last();
    EXPECT_EQ(q.record().value("EMAIL").toString(), "o'neil@x.test");
    // Past the last row, the record keeps its two columns, but their values are null.
    q.next();
    EXPECT_TRUE(q.eof());
    EXPECT_EQ(q.record().count(), 2);
    EXPECT_TRUE(q.record().value("EMAIL").isNull());
    // rows() still holds both rows after the cursor has run off the end.
    EXPECT_EQ(q.rows().size(), 2);
    EXPECT_EQ(q.rows()[1].value("EMAIL").toString(), "o'neil@x.test");
}

// The timer fires while the mailing processes events for its progress. By then the panel is up,
// and a second mail click, a PDF click and a close must all be refused.
TEST(ReportFrameWindow, ASecondOutputOrACloseDuringAMailingIsRefused) {
    test::ShellApp shell;
    shell.createMain();
    test::FakeDialogs dialogs;
    SmtpPeer peer;
    setMailConfig(peer.port());
    setRecipients({"ana@x.test"});
    TestReportWindow w;
    w.showForm();
    // Both arrive while the mailing repaints its progress.
    bool sawPanel = false;
    QTimer::singleShot(0, &w, [&] {
        sawPanel = w.pnlFechandoCaixa->isVisible();
        w.btImprimeNormalClick(w.btEnviarEmail);
        w.btImprimeNormalClick(w.btPDF);
        w.close();
    });
    QTest::mouseClick(w.btEnviarEmail, Qt::LeftButton);
    EXPECT_TRUE(sawPanel);
    // The close was refused, so the window is still visible.
    EXPECT_TRUE(w.isVisible());
    // One message and one dialog show that the second mail click started nothing.
    EXPECT_EQ(peer.messages().size(), 1);
    ASSERT_EQ(dialogs.shown().size(), 1u);
    EXPECT_EQ(dialogs.last().text, "Relatório enviado com sucesso");
    // The refused PDF click wrote nothing, and the mailing deleted its own PDF.
    EXPECT_EQ(QDir(shell.dir.path()).entryList({"*.PDF"}, QDir::Files), QStringList());
    // Once the mailing is over, the print button is clicked to show that output works again.
    QTest::mouseClick(w.btImprimir, Qt::LeftButton);
    if (qEnvironmentVariableIsSet("KOLVA_SCREENSHOTS")) {
        w.resize(1366, 768);
        w.grab().save(qEnvironmentVariable("KOLVA_SCREENSHOTS") + "/report_frame.png");
    }
}
