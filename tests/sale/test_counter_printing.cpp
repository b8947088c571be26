/*
 * Checks that counter printing turns text into Windows-1252 and sends it as a single job to the
 * queue picked by the IMPRESSORA position, with the make's cut bytes added only when a cut is
 * asked for and the make is exactly "EPSON". printCounter reports every failure as one plain "Erro
 * : " dialog and returns false rather than throwing. ImprimeCupom builds receipt blocks from
 * BlockInputs and sends each one as one job, cutting only after the closing blocks. The fixture's
 * settings live in a temporary directory, and a CaptureSink stands in for the print server so each
 * job's queue, name and bytes can be inspected.
 */
#include "kolva/platform/print/print_sink.h"
#include "kolva/platform/text/cp1252.h"
#include "kolva/sale/raw_print_job.h"
#include "kolva/sale/ui_counter_print.h"
#include "tests/support/fake_dialogs.h"
#include "tests/support/qt_print.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace kolva;
using namespace kolva::sale;

namespace {

class CounterPrinting : public ::testing::Test {
protected:
    // The sink offers three queues with COZINHA as the default, so IMPRESSORA "1" selects COZINHA
    // by position.
    CounterPrinting() : settings(dir.path()), sink({"BALCAO", "COZINHA", "ETIQUETAS"}, "COZINHA") {
        settings.write("ATIVARIMPRESSORA", "S");
        settings.write("IMPRESSORA", "1");
        settings.write("FABIMPRESSORA", "EPSON");
        settings.write("RETRAIRIMPRESSORA", "0");
        settings.write("LINHASRODAPEIMPRESSORA", "0");
        settings.write("LIMITARDIGITOSPEDIDO", "0");
    }
    // Clears the open-settings hook, since one test installs a lambda that captures a local
    // counter.
    ~CounterPrinting() override { setOpenPrinterSettings({}); }

    // One sale, number 42, with one item whose name has an accented letter. The time is fixed.
    BlockInputs sale() {
        BlockInputs in;
        in.mode = "C";
        in.config = {"", "N", "", "N", ""};
        in.session = {"ADMIN", false, true};
        in.sale = {42, {}};
        in.item = {1, "ÁGUA MINERAL", "7890000000017", text::Currency(1.0), text::Currency(2.5), "UN"};
        in.now = QDateTime(QDate(2026, 3, 5), QTime(10, 0));
        return in;
    }

    QTemporaryDir dir;
    settings::StationSettings settings;
    print::CaptureSink sink;
    test::FakeDialogs dialogs;
};

} // namespace

TEST_F(CounterPrinting, TheTextGoesAsWindows1252WithTheCutBytesOfTheMakeInOneJob) {
    EXPECT_EQ(RawPrintJob(settings, "AÇÚCAR\r\n", true).status, PrintResult::Sent);
    ASSERT_EQ(sink.jobs().size(), 1);
    EXPECT_EQ(sink.jobs()[0].queue, "COZINHA");
    EXPECT_EQ(sink.jobs()[0].documentName, "Cupom Teste");
    // The two accented letters become one byte each, so the text takes 8 bytes and the cut bytes 4
    // more, 12 in all. The explicit length keeps the trailing zero byte.
    EXPECT_EQ(sink.jobs()[0].data, QByteArray("A\xC7\xDA"
                                              "CAR\r\n\x1D\x56\x42\x00",
                                              12));

    RawPrintJob(settings, "SEM CORTE", false);
    EXPECT_EQ(sink.jobs()[1].data, QByteArray("SEM CORTE"));

    // The make must be exactly "EPSON": in lowercase the cut bytes are left off, and still no
    // dialog is shown.
    settings.write("FABIMPRESSORA", "epson");
    RawPrintJob(settings, "X", true);
    EXPECT_EQ(sink.jobs()[2].data, QByteArray("X"));
    EXPECT_TRUE(dialogs.shown().empty());
}

TEST_F(CounterPrinting, PrintingSwitchedOffStartsNoJob) {
    // Both "N" and an empty setting report Off and start no job.
    for (const char* off : {"N", ""}) {
        settings.write("ATIVARIMPRESSORA", off);
        EXPECT_EQ(RawPrintJob(settings, "TEXTO", true).status, PrintResult::Off);
    }
    EXPECT_TRUE(sink.jobs().empty());
    settings.write("ATIVARIMPRESSORA", "SIM"); // any other text counts as on
    EXPECT_EQ(RawPrintJob(settings, "TEXTO", false).status, PrintResult::Sent);
}

TEST_F(CounterPrinting, ThePrinterIsAPositionInTheListOrTheDefaultPrinter) {
    struct Case {
        const char* setting;
        QString queue;
    };
    // IMPRESSORA is a 0-based position in the sink's list; -1 means the default queue.
    for (const Case& c : {Case{"0", "BALCAO"}, Case{"2", "ETIQUETAS"}, Case{"-1", "COZINHA"}}) {
        settings.write("IMPRESSORA", c.setting);
        sink.clear();
        RawPrintJob(settings, "T", false);
        ASSERT_EQ(sink.jobs().size(), 1) << c.setting;
        EXPECT_EQ(sink.jobs()[0].queue, c.queue) << c.setting;
    }
}

TEST_F(CounterPrinting, APrinterProblemIsShownAndNeverThrown) {
    // Positions past the three queues, below -1, empty or non-numeric each give false, exactly one
    // plain "Erro : " dialog and no job.
    for (const char* bad : {"3", "-2", "", "abc"}) {
        settings.write("IMPRESSORA", bad);
        dialogs.clear();
        EXPECT_FALSE(printCounter(settings, "T", true)) << bad;
        ASSERT_EQ(dialogs.shown().size(), 1u) << bad;
        EXPECT_EQ(dialogs.last().kind, ui::DialogKind::Plain);
        EXPECT_TRUE(dialogs.last().text.startsWith("Erro : ")) << dialogs.last().text.toStdString();
    }
    EXPECT_TRUE(sink.jobs().empty());

    settings.write("IMPRESSORA", "0");
    dialogs.clear();
    // The sink's failure text follows the "Erro : " prefix, and the failure lasts for one job
    // only.
    sink.failNext("client-error-not-found");
    EXPECT_FALSE(printCounter(settings, "T", true));
    EXPECT_EQ(dialogs.last().text, "Erro : client-error-not-found");
    EXPECT_TRUE(printCounter(settings, "T", true)); // the next job goes out again

    // A second sink whose list has no default, with IMPRESSORA -1, still ends in exactly one
    // dialog.
    print::CaptureSink noDefault({"BALCAO"}, "");
    settings.write("IMPRESSORA", "-1");
    dialogs.clear();
    EXPECT_FALSE(printCounter(settings, "T", false));
    EXPECT_EQ(dialogs.shown().size(), 1u);
}

// Unreachable print server: "0", "2" and "-1" all give Failed with the same server message.
TEST_F(CounterPrinting, WithThePrintServerDownEveryPrinterSettingSaysTheServerCannotBeReached) {
    sink.setReachable(false);
    const QString expected = "Erro : " + print::noPrintServerText();
    for (const char* setting : {"0", "2", "-1"}) {
        settings.write("IMPRESSORA", setting);
        const PrintResult result = RawPrintJob(settings, "T", true);
        EXPECT_EQ(result.status, PrintResult::Failed) << setting;
        EXPECT_EQ(result.message, expected) << setting;
    }
    // A position beyond a list that the server did give is still the setting's fault.
    sink.setReachable(true);
    settings.write("IMPRESSORA", "3");
    EXPECT_EQ(RawPrintJob(settings, "T", true).message,
              "Erro : impressora 3 não está na lista de impressoras");
    EXPECT_TRUE(sink.jobs().empty());
}

TEST_F(CounterPrinting, BlocksPrintAtOnceAndOnlyTheClosingOnesCutThePaper) {
    struct Case {
        const char* block;
        bool cut;
    };
    // Each block is sent as one job whose bytes are the returned text in Windows-1252. Only
    // CANCELAMENTO and NUMERO add the cut bytes.
    for (const Case& c : {Case{"ABERTURA", false}, Case{"ADDITEM", false}, Case{"REMOVERITEM", false},
                          Case{"CANCELAMENTO", true}, Case{"NUMERO", true}}) {
        sink.clear();
        const std::optional<QString> text = ImprimeCupom(settings, c.block, sale());
        ASSERT_TRUE(text.has_value()) << c.block;
        ASSERT_EQ(sink.jobs().size(), 1) << c.block;
        EXPECT_EQ(sink.jobs()[0].data,
                  text::toCp1252(*text) + (c.cut ? QByteArray("\x1D\x56\x42\x00", 4) : ""))
            << c.block;
    }
    EXPECT_TRUE(dialogs.shown().empty());

    BlockInputs off = sale();
    // With ImprimeItemAtivo off, ADDITEM prints nothing and returns no text, while NUMERO still
    // prints. One job in all.
    off.session.ImprimeItemAtivo = false;
    sink.clear();
    EXPECT_FALSE(ImprimeCupom(settings, "ADDITEM", off).has_value());
    EXPECT_TRUE(ImprimeCupom(settings, "NUMERO", off).has_value());
    EXPECT_EQ(sink.jobs().size(), 1);
}

TEST_F(CounterPrinting, AnUnsetPrinterWarnsOpensTheSettingsAndStillPrintsAt42Columns) {
    // With both of these settings empty, every block call warns "Impressora Balcão desconfigurada"
    // and calls the open-settings hook, so the counter reaches 2. The NUMERO block still prints at
    // 42 columns, shown by its line of 42 dashes.
    settings.write("RETRAIRIMPRESSORA", "");
    settings.write("LINHASRODAPEIMPRESSORA", "");
    int opened = 0;
    setOpenPrinterSettings([&] { ++opened; });
    BlockInputs in = sale();
    in.session.ImprimeItemAtivo = false;
    dialogs.expectBox(ui::DialogKind::Warning, "Impressora Balcão desconfigurada");
    dialogs.expectBox(ui::DialogKind::Warning, "Impressora Balcão desconfigurada");
    EXPECT_FALSE(ImprimeCupom(settings, "ADDITEM", in).has_value()); // the warning comes before the gate
    EXPECT_EQ(opened, 1);
    const std::optional<QString> text = ImprimeCupom(settings, "NUMERO", in);
    EXPECT_EQ(opened, 2);
    ASSERT_TRUE(text.has_value());
    EXPECT_TRUE(text->contains("\r\n" + QString(42, '-') + "\r\n"));
    EXPECT_TRUE(text->endsWith(" Kolva - www.kolva.com.br\r\n\r\n"));
    ASSERT_EQ(dialogs.shown().size(), 2u);
    EXPECT_EQ(dialogs.shown()[0].kind, ui::DialogKind::Warning);
    EXPECT_EQ(dialogs.shown()[0].caption, "Conf. Impressora Balcão");
    EXPECT_EQ(dialogs.shown()[0].text, "Impressora Balcão desconfigurada");
}

// LINHASRODAPEIMPRESSORA empty on its own, or LIMITARDIGITOSPEDIDO empty, gives one error dialog
// naming that setting and no output for the block that reads it. Only the ADDITEM job is sent.
TEST_F(CounterPrinting, ABadWidthSettingIsShownAndPrintsNothing) {
    dialogs.expectBox(ui::DialogKind::Error);
    dialogs.expectBox(ui::DialogKind::Error);
    settings.write("LINHASRODAPEIMPRESSORA", "");
    EXPECT_FALSE(ImprimeCupom(settings, "NUMERO", sale()).has_value());
    settings.write("LINHASRODAPEIMPRESSORA", "1");
    settings.write("LIMITARDIGITOSPEDIDO", "");
    EXPECT_FALSE(ImprimeCupom(settings, "ABERTURA", sale()).has_value());
    EXPECT_TRUE(ImprimeCupom(settings, "ADDITEM", sale()).has_value()); // only the header reads it
    EXPECT_EQ(sink.jobs().size(), 1);
    ASSERT_EQ(dialogs.shown().size(), 2u);
    EXPECT_EQ(dialogs.shown()[0].kind, ui::DialogKind::Error);
    EXPECT_TRUE(dialogs.shown()[0].text.contains("LINHASRODAPEIMPRESSORA"));
    EXPECT_TRUE(dialogs.shown()[1].text.contains("LIMITARDIGITOSPEDIDO"));
}
