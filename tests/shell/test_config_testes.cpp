// The printer test and the scale test of the settings window.
#include "kolva/app/app.h"
#include "kolva/platform/print/print_sink.h"
#include "kolva/platform/text/cp1252.h"
#include "kolva/sale/printer_commands.h"
#include "kolva/shell/TfrmConfig.h"
#include "kolva/shell/config_testes.h"
#include "tests/support/fake_dialogs.h"
#include "tests/support/pty_scale.h"
#include "tests/support/testdb.h"
#include <QTemporaryDir>
#include <atomic>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <thread>
#include <unistd.h>

using namespace kolva;

namespace {

using kolva::test::PtyScale;

// Each test gets an App on a temporary home with a fixed clock, the test database opened on the
// App's connection and a new settings form. The sink offers two queues with BALCAO as default, and
// TearDown checks that every dialog the test expected was used.
class ConfigTests : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(home.isValid());
        app = std::make_unique<App>(home.path(), clock);
        test::TestDatabase::instance().openOn(app->db());
        frm = std::make_unique<TfrmConfig>();
    }
    void TearDown() override { dialogs.expectAllUsed(); }
    settings::StationSettings& station() { return app->settings(); }
    // Hiding first lets showForm run again, so the form picks up the current sink; the tests call
    // it after putting a new sink in place.
    void show() {
        frm->hide();
        frm->showForm();
        frm->showPage(shell::ConfigPage::Impressoras);
    }

    QTemporaryDir home;
    sys::FixedClock clock{QDateTime(QDate(2024, 5, 6), QTime(10, 0))};
    test::FakeDialogs dialogs;
    print::CaptureSink sink{{QStringLiteral("BALCAO"), QStringLiteral("COZINHA")}, QStringLiteral("BALCAO")};
    std::unique_ptr<App> app;
    std::unique_ptr<TfrmConfig> frm;
};

// The sample has 21 lines, all but four of them 42 characters wide; textoTesteImpressao(n) adds n
// extra "\r\n" after the sample, so 3 adds three line breaks to the 21 of textoTesteImpressao(0).
TEST(TestPrintText, TheSampleIsSentAsItStandsWithItsFeedLines) {
    ASSERT_EQ(shell::amostraCupom().size(), 21);
    for (int i = 0; i < 21; ++i) {
        if (i != 1 && i != 2 && i != 3 && i != 20) {
            EXPECT_EQ(shell::amostraCupom()[i].size(), 42) << i;
        }
    }
    const QByteArray none = shell::textoTesteImpressao(0);
    EXPECT_TRUE(none.startsWith(" ********** DOCUMENTO NAO FISCAL *********\r\n N. do Pedido: 1\r\n"));
    EXPECT_TRUE(none.contains(" 001 SC. CUPUA\xC7U              2,50    2,50\r\n"));
    EXPECT_TRUE(none.endsWith("\r\n   Desejamos um otimo apetite!\r\n"));
    EXPECT_EQ(none.count("\r\n"), 21);
    EXPECT_EQ(shell::textoTesteImpressao(3), none + "\r\n\r\n\r\n");
}

// The cut and drawer bytes follow the saved FABIMPRESSORA, not the unsaved text in the box; index
// 1 picks the second queue, COZINHA. The footer lines are read on each click: 2 for the first two
// jobs, 0 for the third.
TEST_F(ConfigTests, TheTestPrintSendsSampleFeedCutAndDrawerOfTheSavedMake) {
    station().write("FABIMPRESSORA", "EPSON");
    station().write("ATIVARIMPRESSORA", "N"); // the test prints even when printing is off
    show();
    frm->cbImpressora->setCurrentIndex(1);
    frm->cbFabricanteImpressora->setEditText("BEMATECH"); // not saved: the bytes stay EPSON's
    frm->seLinhasRodapeImpressora->setValue(2);
    frm->btTestarImpressora->click();
    frm->btTestarImpressora->click();
    frm->seLinhasRodapeImpressora->setValue(0);
    frm->btTestarImpressora->click();

    const QByteArray epson =
        sale::PrinterCommandTable::cut("EPSON") + sale::PrinterCommandTable::drawer("EPSON");
    // An empty byte sequence would make the comparisons below pass without testing the make.
    ASSERT_FALSE(epson.isEmpty());
    ASSERT_EQ(sink.jobs().size(), 3);
    EXPECT_EQ(sink.jobs()[0].queue, "COZINHA");
    EXPECT_EQ(sink.jobs()[0].documentName, "Cupom Teste");
    EXPECT_EQ(sink.jobs()[0].data, shell::textoTesteImpressao(2) + epson);
    EXPECT_EQ(sink.jobs()[1].data, sink.jobs()[0].data);
    EXPECT_EQ(sink.jobs()[2].data, shell::textoTesteImpressao(0) + epson);
    EXPECT_TRUE(dialogs.shown().empty());
}

// Index -1 falls back to the sink's default queue, and a make without bytes sends only the sample
// with its one feed line.
TEST_F(ConfigTests, TheTestPrintFallsBackToTheDefaultPrinterAndReportsFailures) {
    station().write("FABIMPRESSORA", "IBM"); // a make without bytes
    show();
    frm->cbImpressora->setCurrentIndex(-1);
    frm->seLinhasRodapeImpressora->setValue(1);
    frm->btTestarImpressora->click();
    ASSERT_EQ(sink.jobs().size(), 1);
    EXPECT_EQ(sink.jobs()[0].queue, "BALCAO");
    EXPECT_EQ(sink.jobs()[0].data, shell::textoTesteImpressao(1));

    // A failed job is reported in a plain dialog starting "Erro : ".
    sink.failNext("impressora desligada");
    frm->btTestarImpressora->click();
    EXPECT_EQ(dialogs.last().kind, ui::DialogKind::Plain);
    EXPECT_TRUE(dialogs.last().text.startsWith("Erro : "));

    // With no queue installed, or with the print server unreachable, nothing is sent and the
    // dialog names the reason.
    print::CaptureSink empty{{}};
    show();
    frm->btTestarImpressora->click();
    EXPECT_EQ(dialogs.last().text, "Erro : nenhuma impressora instalada");
    EXPECT_TRUE(empty.jobs().isEmpty());

    empty.setReachable(false);
    show();
    frm->btTestarImpressora->click();
    EXPECT_EQ(dialogs.last().text, "Erro : " + print::noPrintServerText());
}

// The fake port gives one fixed reply, and the label shows it as "0500g"; after the test the scale
// is no longer active.
TEST_F(ConfigTests, TheScaleTestShowsTheWeightInGrams) {
    PtyScale pty("\x02"
                 "00500\x03");
    ASSERT_FALSE(pty.path().isEmpty());
    show();
    frm->cbBalancas->setEditText("balFilizola");
    frm->cbPortaBalanca->setEditText(pty.path());
    frm->cbVelocidadeBalanca->setEditText("9600");
    frm->btTestarBalanca->click();
    EXPECT_EQ(frm->lbPeso->text(), "0500g");
    EXPECT_EQ(frm->Balanca.model(), scale::Model::balFilizola);
    EXPECT_FALSE(frm->Balanca.isActive());
    EXPECT_TRUE(dialogs.shown().empty()) << dialogs.texts().join('|').toStdString();

    // A misspelt model keeps the model of the last test.
    frm->cbBalancas->setEditText("baltoledo");
    frm->btTestarBalanca->click();
    EXPECT_EQ(frm->Balanca.model(), scale::Model::balFilizola);
}

// A missing port or a scale that sends nothing gives the plain "not on" message, while an empty or
// non-numeric baud rate gives a warning. Warnings are registered with expectBox so that TearDown
// can check them; clear makes shown() count only the dialogs of the current click.
TEST_F(ConfigTests, TheScaleTestReportsAScaleThatIsOffSilentOrMisconfigured) {
    PtyScale silent{QByteArray()};
    show();
    frm->cbBalancas->setEditText("balToledo");
    frm->cbVelocidadeBalanca->setEditText("");
    struct Case {
        QString port;
        QString baud;
        ui::DialogKind kind;
        QString text;
    };
    const QList<Case> cases = {
        {home.filePath("semporta"), "9600", ui::DialogKind::Plain,
         "Balança não está ligada ou Ativa no sistema!"},
        {silent.path(), "9600", ui::DialogKind::Plain, "Balança não está ligada ou Ativa no sistema!"},
        {silent.path(), "", ui::DialogKind::Warning, "Baud Rate inválido: \"\". Informe um número inteiro."},
        {silent.path(), "96OO", ui::DialogKind::Warning,
         "Baud Rate inválido: \"96OO\". Informe um número inteiro."},
    };
    for (const Case& k : cases) {
        dialogs.clear();
        frm->cbPortaBalanca->setEditText(k.port);
        frm->cbVelocidadeBalanca->setEditText(k.baud);
        if (k.kind == ui::DialogKind::Warning) dialogs.expectBox(k.kind, k.text);
        frm->btTestarBalanca->click();
        ASSERT_EQ(dialogs.shown().size(), 1u) << k.port.toStdString();
        EXPECT_EQ(dialogs.last().kind, k.kind);
        EXPECT_EQ(dialogs.last().text, k.text);
        EXPECT_FALSE(frm->Balanca.isActive());
    }
    // No case reads a weight, so the label keeps its initial text.
    EXPECT_EQ(frm->lbPeso->text(), "Peso/g");
}

} // namespace
