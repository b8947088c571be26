/*
 * Exercises printing through a real CUPS scheduler, started once for the whole suite, with a raw
 * queue named TESTE whose device is a PrinterPeer socket that records the bytes of every job it
 * receives. Each fixture test first points the station settings at TESTE, then prints through the
 * sale, receipt or label code and compares the recorded jobs with the bytes it expects. The peer
 * is shared by all tests, so each test counts only the jobs that arrive after its own SetUp. One
 * test needs no scheduler: it points the sink at a socket nobody listens on and checks the error
 * message.
 */
#include "kolva/app/app.h"
#include "kolva/platform/db/query.h"
#include "kolva/platform/print/print_sink.h"
#include "kolva/platform/text/cp1252.h"
#include "kolva/registers/TfrmImpressaoEtiquetas.h"
#include "kolva/sale/TfrmCupomNaoFiscal.h"
#include "kolva/sale/raw_print_job.h"
#include "kolva/sale/ui_counter_print.h"
#include "tests/support/cups_scheduler.h"
#include "tests/support/fake_dialogs.h"
#include "tests/support/qt_print.h"
#include "tests/support/test_app.h"
#include "tests/support/testdb.h"

#include "tests/support/receipt_text.h"
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace kolva;

namespace {

using test::EpsonCut;

// Only a machine that was told so (KOLVA_TEST_NO_CUPS=1) runs without a scheduler; anywhere
// else a scheduler that cannot start fails the suite.
bool noSchedulerAllowed() {
    // Only the exact value "1" opts out; any other value, or none, means a scheduler must start.
    return qEnvironmentVariable("KOLVA_TEST_NO_CUPS") == QLatin1String("1");
}

// One scheduler for the whole program: starting cupsd takes a moment.
class CupsPrinting : public ::testing::Test {
protected:
    // When no scheduler is allowed, or it fails to start, this returns early and leaves scheduler
    // or peer null; SetUp skips or fails before it dereferences either of them.
    static void SetUpTestSuite() {
        if (noSchedulerAllowed()) return;
        scheduler = new test::CupsScheduler;
        if (!scheduler->failure().isEmpty()) return;
        peer = new test::PrinterPeer;
        // An error from adding the queue cannot fail the suite here, so it is kept and reported by
        // every test's SetUp.
        queueError = scheduler->addRawQueue("TESTE", peer->port(), true);
        // The environment variable and the sink are pointed at the same scheduler, so both the
        // CUPS library and the program's sink reach it.
        qputenv("CUPS_SERVER", scheduler->server().toUtf8());
        print::CupsSink::useServer(scheduler->server());
    }
    static void TearDownTestSuite() {
        // The sink is reset to an empty server before the scheduler goes away; deleting the null
        // pointers left by an early return does nothing.
        print::CupsSink::useServer({});
        delete peer;
        delete scheduler;
        peer = nullptr;
        scheduler = nullptr;
    }

    void SetUp() override {
        if (noSchedulerAllowed()) GTEST_SKIP() << "KOLVA_TEST_NO_CUPS=1: no print scheduler may run here";
        ASSERT_TRUE(scheduler->failure().isEmpty())
            << "the CUPS scheduler could not start (KOLVA_TEST_NO_CUPS=1 where none may run): "
            << scheduler->failure().toStdString();
        // The scheduler's log goes with the failure so a queue that could not be added can be
        // diagnosed.
        ASSERT_TRUE(queueError.isEmpty()) << queueError.toStdString() << scheduler->log().toStdString();
        // The peer keeps every job from earlier tests, so this index marks where this test's jobs
        // begin.
        first = peer->jobs().size();
        settings.write("ATIVARIMPRESSORA", "S");
        // IMPRESSORA holds the queue's position in the printer list as a number, not its name; the
        // value would be -1 if TESTE were missing.
        settings.write("IMPRESSORA", QString::number(print::sink().printers().indexOf("TESTE")));
        settings.write("FABIMPRESSORA", "EPSON");
        settings.write("RETRAIRIMPRESSORA", "2");
        settings.write("LINHASRODAPEIMPRESSORA", "1");
        settings.write("LIMITARDIGITOSPEDIDO", "0");
    }

    // The jobs that reached the printer since the test began.
    QList<QByteArray> received(int count) {
        // EXPECT rather than ASSERT, so whatever did arrive is still returned and the caller's
        // size check reports the shortfall.
        EXPECT_TRUE(peer->waitForJobs(first + count)) << scheduler->log().toStdString();
        return peer->jobs().mid(first);
    }

    static test::CupsScheduler* scheduler;
    static test::PrinterPeer* peer;
    static QString queueError;
    int first = 0;
    // dir must be declared before settings, because members are built in declaration order and
    // settings takes dir's path.
    QTemporaryDir dir;
    settings::StationSettings settings{dir.path()};
    test::FakeDialogs dialogs;
};

test::CupsScheduler* CupsPrinting::scheduler = nullptr;
test::PrinterPeer* CupsPrinting::peer = nullptr;
QString CupsPrinting::queueError;

} // namespace

TEST_F(CupsPrinting, TheQueueIsInThePrinterListAndIsTheDefault) {
    EXPECT_TRUE(print::sink().printers().contains("TESTE"));
    EXPECT_EQ(print::sink().defaultPrinter(), "TESTE");
}

TEST_F(CupsPrinting, EveryByteReachesTheWireUnchanged) {
    // All 256 byte values, twice over (512 bytes), so any byte that is dropped, translated or
    // treated as a terminator shows up in the comparison.
    QByteArray all;
    for (int i = 0; i < 256; ++i)
        all.append(static_cast<char>(i));
    all += all;
    const sale::PrintResult result = sale::rawJobOn("TESTE", all);
    ASSERT_EQ(result.status, sale::PrintResult::Sent) << result.message.toStdString();
    const QList<QByteArray> jobs = received(1);
    ASSERT_EQ(jobs.size(), 1);
    EXPECT_EQ(jobs[0], all);
}

TEST_F(CupsPrinting, EveryCounterBlockPrintsByteForByte) {
    sale::BlockInputs in;
    in.mode = "C";
    in.config = {"BEM VINDO", "S", "PADARIA SÃO JOÃO", "N", ""};
    in.session = {"ADMIN", false, true};
    in.sale = {12345, {}};
    in.item = {1, "PÃO FRANCÊS", "0000123", text::Currency(0.512), text::Currency(7.68), "KG"};
    in.preSaleNumber = "77";
    in.now = QDateTime(QDate(2026, 3, 5), QTime(18, 30));
    // Each block is sent as its own job; only CANCELAMENTO and NUMERO are expected to end with the
    // cut sequence.
    const QStringList blocks = {"ABERTURA", "ADDITEM", "REMOVERITEM", "CANCELAMENTO", "NUMERO"};
    QList<QByteArray> expected;
    for (const QString& block : blocks) {
        const std::optional<QString> text = sale::ImprimeCupom(settings, block, in);
        ASSERT_TRUE(text.has_value()) << block.toStdString();
        const bool cut = block == "CANCELAMENTO" || block == "NUMERO";
        // The expected job is the block's text encoded to CP1252, so the accented letters must
        // reach the printer as single bytes.
        expected.append(text::toCp1252(*text) + (cut ? EpsonCut : QByteArray()));
    }
    EXPECT_TRUE(dialogs.shown().empty()) << dialogs.texts().join("|").toStdString();
    const QList<QByteArray> jobs = received(blocks.size());
    ASSERT_EQ(jobs.size(), expected.size());
    for (int i = 0; i < jobs.size(); ++i)
        EXPECT_EQ(jobs[i], expected[i]) << blocks[i].toStdString();
    // The check is on raw bytes, so it confirms the encoding on the wire and not just the text.
    EXPECT_TRUE(jobs[0].contains("PADARIA S\xC3O JO\xC3O\r\n"));
    EXPECT_TRUE(jobs[1].contains("P\xC3O FRANC\xCAS"));
}

TEST_F(CupsPrinting, TheReceiptGoesAsTwoJobsTextThenTheCutAlone) {
    // The database is reset so that sale 7 and its item, payment and config rows are the only ones
    // this receipt can read.
    test::TestDatabase::instance().reset();
    db::Connection& banco = test::testDb();
    db::Query(banco, "INSERT INTO produtos (COD, NOME, UNIDADE) VALUES (1, 'AÇÚCAR 1KG', 'UN')").exec();
    db::Query(banco, "INSERT INTO movimento (COD, VALOR, DESCONTO, VALORPAGO, TROCO) VALUES (7, 9, 0, 10, 1)")
        .exec();
    db::Query(banco, "INSERT INTO detmovimento (CODMOV, ITEM, CODPROD, COD_BARRAS, QUANT, PRECOPROD) "
                     "VALUES (7, 1, 1, '7890000000017', 2, 9)")
        .exec();
    db::Query(banco, "INSERT INTO pagamentos (CODMOV, FORMA, VALOR, VALORPAGO) VALUES (7, 'Dinheiro', 9, 10)")
        .exec();

    db::Query(banco, "UPDATE config SET MSGCABECALHOCUPOM='', EXIBIRNOMEEMPRESACUPOM='S', EMPRESA='MERCADO', "
                     "CUPOMRESUMIDO='N', MSGRODAPECUPOM='VOLTE SEMPRE'")
        .exec();

    sys::FixedClock clock(QDateTime(QDate(2026, 3, 5), QTime(18, 30)));
    // The App reads the station settings that SetUp wrote into dir, so it prints to TESTE with the
    // Epson settings.
    App app(dir.path(), clock); // the station settings written above
    test::TestDatabase::instance().openOn(app.db());
    test::setSessionLogin(app.session(), "ADMIN");
    app.session().ImprimeItemAtivo = true;
    app.session().ImprimeAutoAtivo = true;
    TfrmCupomNaoFiscal frm;
    frm.CupomFimDeVenda("7");
    ASSERT_FALSE(frm.text().isEmpty());
    const QList<QByteArray> jobs = received(2);
    ASSERT_EQ(jobs.size(), 2);
    // The first job is exactly the form's text encoded to CP1252; the cut must come separately as
    // the second job.
    EXPECT_EQ(jobs[0], text::toCp1252(frm.text()));
    EXPECT_TRUE(jobs[0].contains("A\xC7\xDA"
                                 "CAR 1KG"));
    EXPECT_TRUE(jobs[0].endsWith("VOLTE SEMPRE\r\n\r\n\r\n"));
    EXPECT_EQ(jobs[1], EpsonCut);
    EXPECT_TRUE(dialogs.shown().empty()) << dialogs.texts().join("|").toStdString();
}

// Needs no scheduler: nothing listens on the socket.
TEST(CupsWithoutScheduler, PrintingSaysThatThePrintServerCannotBeReached) {
    QTemporaryDir dir;
    // A socket path inside an empty temporary directory, so every connection attempt fails.
    print::CupsSink::useServer(dir.filePath("cups.sock"));
    settings::StationSettings settings{dir.path()};
    settings.write("ATIVARIMPRESSORA", "S");
    settings.write("FABIMPRESSORA", "EPSON");
    const QString expected = "Erro : " + print::noPrintServerText();
    // Both the index 0 and the index -1 for no printer must give the same unreachable-server
    // message.
    for (const char* setting : {"0", "-1"}) {
        settings.write("IMPRESSORA", setting);
        EXPECT_EQ(sale::RawPrintJob(settings, "T", true).message, expected) << setting;
    }
    EXPECT_EQ(sale::rawJobOn("TESTE", "T").message, expected);
    // The sink is reset so later tests do not try the dead socket.
    print::CupsSink::useServer({});
}

TEST_F(CupsPrinting, AMissingQueueIsReportedAndPrintsNothing) {
    const sale::PrintResult result = sale::rawJobOn("NAOEXISTE", "X");
    EXPECT_EQ(result.status, sale::PrintResult::Failed);
    EXPECT_EQ(result.message, "Erro : a impressora \"NAOEXISTE\" não existe no servidor de impressão (CUPS)");
    // A 1.5-second wait that must time out: the failed job must not reach the printer.
    EXPECT_FALSE(peer->waitForJobs(first + 1, 1500));
}

// The label printer's queue is created by hand once per station: its absence says how, in
// Portuguese; once it exists the labels go out on it.
TEST_F(CupsPrinting, TheMissingLabelQueueSaysHowToCreateIt) {
    // The test relies on LB1000 being absent from the shared scheduler, since it creates that
    // queue itself further down.
    ASSERT_FALSE(print::sink().printers().contains("LB1000"));
    test::TestDatabase::instance().reset();
    test::TestApp app;
    db::Query(test::testDb(), "INSERT INTO produtos (COD, NOME, PRECO, COD_BARRAS, SEL, QUANTIMPR) "
                              "VALUES (1, 'ARROZ', 5, '7890000000017', 'S', 1)")
        .exec();
    TfrmImpressaoEtiquetas form;
    dialogs.expectBox(ui::DialogKind::Warning);
    form.btImprimir->click();
    // Exactly one warning box; its text reports 0 of 1 lines printed and keeps the selection,
    // which is why the second click below still has the row to print.
    ASSERT_EQ(dialogs.shown().size(), 1u);
    EXPECT_EQ(dialogs.last().text,
              "A fila de impressão de etiquetas \"LB1000\" não existe nesta estação.\n"
              "Crie-a uma vez no servidor de impressão (CUPS) como fila raw no dispositivo da impressora de "
              "etiquetas, por exemplo:\n"
              "lpadmin -p LB1000 -E -v usb://Zebra/LP2844 -m raw\n"
              "(o comando lpinfo -v lista os endereços dos dispositivos).\n"
              "Foram impressas 0 de 1 linhas; a seleção foi mantida.");
    EXPECT_FALSE(peer->waitForJobs(first + 1, 1500));

    // The queue is added while the form stays open, so the second click finds it without a
    // restart.
    const QString added = scheduler->addRawQueue("LB1000", peer->port());
    ASSERT_TRUE(added.isEmpty()) << added.toStdString();
    dialogs.clear();
    form.btImprimir->click();
    EXPECT_TRUE(dialogs.shown().empty()) << dialogs.texts().join("|").toStdString();
    const QList<QByteArray> jobs = received(1);
    ASSERT_EQ(jobs.size(), 1);
    // The label job carries the product name as an N,"..." line.
    EXPECT_TRUE(jobs[0].contains("N,\"ARROZ\"\n"));
}
