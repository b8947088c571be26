/*
 * Tests how thermal reports are framed and how the general thermal report window builds and prints
 * them. The frame tests cover three things: rule lengths that follow the retraction setting R, a
 * footer ending in F+1 line ends, and how each report reads the two printer settings. The fixture
 * builds an App over a temporary directory and a fixed clock, with a capture sink for two queues
 * and fake dialogs. It writes the printer settings before adding the form, and each test may
 * rewrite settings before calling GeraRelatorio. The report text is shown in Cupom, and each click
 * on btImprimir sends it as one job.
 */
#include "kolva/app/app.h"
#include "kolva/platform/print/print_sink.h"
#include "kolva/reports/TfrmRelatorioTermicoGeral.h"
#include "kolva/reports/thermal_report.h"
#include "kolva/sale/thermal_text.h"
#include "tests/support/fake_dialogs.h"
#include "tests/support/qt_print.h"

#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

using namespace kolva;
using namespace kolva::reports;

namespace {

class ThermalReportWindow : public ::testing::Test {
protected:
    // Members are built in declaration order, so dir and clock exist before app uses them. The
    // clock's 31/08/2017 18:05 is the moment printed in every footer below.
    ThermalReportWindow()
        : clock(QDateTime(QDate(2017, 8, 31), QTime(18, 5))), app(dir.path(), clock),
          sink({"BALCAO", "COZINHA"}, "BALCAO") {
        app.settings().write("ATIVARIMPRESSORA", "S");
        app.settings().write("IMPRESSORA", "1");
        app.settings().write("FABIMPRESSORA", "EPSON");
        // With R at 0 the long rule is a space and 43 dashes, and with F at 0 the footer ends in a
        // single line end; the expected texts below depend on both.
        app.settings().write("RETRAIRIMPRESSORA", "0");
        app.settings().write("LINHASRODAPEIMPRESSORA", "0");
        form = app.addForm(std::make_unique<TfrmRelatorioTermicoGeral>());
    }
    // Stands in as the report body and is passed to GeraRelatorio, which hands it the frame so the
    // rules match the current retraction.
    static QString body(const ThermalReportFrame& f) {
        return f.longRule() + "\r\nLINHA 1\r\n" + f.longRule() + "\r\n";
    }

    QTemporaryDir dir;
    sys::FixedClock clock;
    App app;
    print::CaptureSink sink;
    test::FakeDialogs dialogs;
    TfrmRelatorioTermicoGeral* form = nullptr;
};

} // namespace

// The short rule is 42-R dashes, down to none. The long rule is at most 44 characters: a space and
// 43-R dashes. Worked: R=2 gives 40 and 42. R=-1 gives 43 for the short rule, but the long rule
// stays at 44. R=42 leaves a space and one dash, and from R=44 up both rules are empty.
TEST(ThermalReportFrame, RulesFollowTheRetraction) {
    struct Case {
        int r;
        int shortLen;
        int longLen;
    } cases[] = {{0, 42, 44}, {2, 40, 42}, {-1, 43, 44}, {42, 0, 2}, {44, 0, 0}, {50, 0, 0}};
    for (const Case& c : cases) {
        ThermalReportFrame f;
        f.r = c.r;
        EXPECT_EQ(f.shortRule(), QString(c.shortLen, '-')) << c.r;
        EXPECT_EQ(f.longRule().size(), c.longLen) << c.r;
        if (c.longLen > 0) {
            EXPECT_EQ(f.longRule(), " " + QString(c.longLen - 1, '-')) << c.r;
        }
    }
}

// The two footer lines are fixed, apart from the date and time taken from the argument. Then come
// F+1 line ends, so F=3 gives four and any negative F gives none.
TEST(ThermalReportFrame, TheFooterEndsWithFPlusOneLineEnds) {
    const QDateTime at(QDate(2017, 8, 31), QTime(18, 5));
    const QString lines =
        "\r\n Relatorio impresso em: 31/08/2017 - 18:05\r\n           Kolva - www.kolva.com.br";
    struct Case {
        int f;
        QString ends;
    } cases[] = {{0, "\r\n"}, {3, "\r\n\r\n\r\n\r\n"}, {-1, ""}, {-5, ""}};
    for (const Case& c : cases) {
        ThermalReportFrame frame;
        frame.f = c.f;
        EXPECT_EQ(frame.footer(at), lines + c.ends) << c.f;
    }
}

// For Caixa the frame is marked misconfigured only when both settings are empty. For Movimento an
// empty R is enough, whatever F holds. An empty F with R set throws FrameError in both, and so
// does a non-numeric R.
TEST(ThermalReportFrame, SettingsAreReadAsEachReportReadsThem) {
    QTemporaryDir dir;
    settings::StationSettings s(dir.path());
    struct Case {
        const char* r;
        const char* f;
        ThermalReport report;
        int expectR; // -1: misconfigured; -2: conversion error
        int expectF;
    } cases[] = {
        {"2", "3", ThermalReport::Caixa, 2, 3},
        {"", "", ThermalReport::Caixa, -1, 0},
        {"", "3", ThermalReport::Caixa, -2, 0},         // R empty, F set: R fails to convert
        {"2", "", ThermalReport::Cancelamentos, -2, 0}, // F empty
        {"X", "1", ThermalReport::EstoqueMinimo, -2, 0},
        {"", "3", ThermalReport::Movimento, -1, 0}, // only R counts for the movement report
        {"2", "", ThermalReport::Movimento, -2, 0},
        {"1", "4", ThermalReport::Movimento, 1, 4},
    };
    for (const Case& c : cases) {
        s.write("RETRAIRIMPRESSORA", c.r);
        s.write("LINHASRODAPEIMPRESSORA", c.f);
        if (c.expectR == -2) {
            // A throwing read yields no frame to check, so the loop moves on.
            EXPECT_THROW(ThermalReportFrame::read(s, c.report), sale::FrameError) << c.r << "/" << c.f;
            continue;
        }
        const ThermalReportFrame f = ThermalReportFrame::read(s, c.report);
        EXPECT_EQ(f.misconfigured, c.expectR == -1) << c.r << "/" << c.f;
        // A misconfigured frame still carries R as 0, which is why the expectation clamps -1 to 0.
        EXPECT_EQ(f.r, std::max(c.expectR, 0));
        EXPECT_EQ(f.f, c.expectF);
    }
}

// The title is padded with asterisks, the body uses the long rule at R=0, and the footer ends in
// one line end. Cupom shows the same text without carriage returns. Two clicks give two identical
// jobs, so printing does not consume the text. With IMPRESSORA set to 1 the job goes to COZINHA,
// as the Latin-1 text followed by four fixed bytes.
TEST_F(ThermalReportWindow, BuildsTitleBodyAndFooterAndPrintsItAsOneJobWithTheCut) {
    EXPECT_EQ(form->windowTitle(), "Relatório em Impressora Térmica Geral");
    ASSERT_TRUE(form->GeraRelatorio(ThermalReport::Caixa, body));
    const QString expected =
        " ********* RELATORIO DE CAIXA ********\r\n" + QString(" ") + QString(43, '-') + "\r\nLINHA 1\r\n " +
        QString(43, '-') +
        "\r\n\r\n Relatorio impresso em: 31/08/2017 - 18:05\r\n           Kolva - www.kolva.com.br\r\n";
    EXPECT_EQ(form->text(), expected);
    EXPECT_EQ(form->Cupom->toPlainText(), QString(expected).remove('\r'));
    QTest::mouseClick(form->btImprimir, Qt::LeftButton);
    QTest::mouseClick(form->btImprimir, Qt::LeftButton);
    ASSERT_EQ(sink.jobs().size(), 2);
    EXPECT_EQ(sink.jobs()[0].queue, "COZINHA");
    EXPECT_EQ(sink.jobs()[0].documentName, "Cupom Teste");
    EXPECT_EQ(sink.jobs()[0].data, expected.toLatin1() + QByteArray("\x1D\x56\x42\x00", 4));
    EXPECT_EQ(sink.jobs()[1].data, sink.jobs()[0].data);
    // The movement report ends after its body.
    form->GeraRelatorio(ThermalReport::Movimento,
                        [](const ThermalReportFrame& f) { return f.shortRule() + "\r\n"; });
    EXPECT_EQ(form->text(), " ********* RELATORIO DE MOVIMENTO ********\r\n" + QString(42, '-') + "\r\n");
    EXPECT_TRUE(dialogs.shown().empty());
}

// If a later build fails on a bad F, the previous text is cleared and one error naming the setting
// is shown. The print click then sends no job, so the older report is never reprinted.
TEST_F(ThermalReportWindow, AnInvalidSettingClearsTheTextAndNothingOldIsPrinted) {
    form->GeraRelatorio(ThermalReport::Caixa, body);
    app.settings().write("LINHASRODAPEIMPRESSORA", "dois");
    dialogs.expectBox(ui::DialogKind::Error);
    EXPECT_FALSE(form->GeraRelatorio(ThermalReport::Caixa, body));
    EXPECT_EQ(form->text(), "");
    EXPECT_EQ(form->Cupom->toPlainText(), "");
    ASSERT_EQ(dialogs.shown().size(), 1u);
    EXPECT_TRUE(dialogs.last().text.contains("LINHASRODAPEIMPRESSORA")) << dialogs.last().text.toStdString();
    QTest::mouseClick(form->btImprimir, Qt::LeftButton);
    EXPECT_TRUE(sink.jobs().empty());
}

// With both settings empty the stock report shows one warning and is still built at R=0. The long
// rule is 44 characters, and the footer is present.
TEST_F(ThermalReportWindow, AnUnsetPrinterWarnsAndStillBuildsAt42Columns) {
    app.settings().write("RETRAIRIMPRESSORA", "");
    app.settings().write("LINHASRODAPEIMPRESSORA", "");
    dialogs.expectBox(ui::DialogKind::Warning, "Impressora Balcão desconfigurada");
    ASSERT_TRUE(form->GeraRelatorio(ThermalReport::EstoqueMinimo, body));
    ASSERT_EQ(dialogs.shown().size(), 1u);
    EXPECT_EQ(dialogs.last().caption, "Conf. Impressora Balcão");
    EXPECT_EQ(dialogs.last().text, "Impressora Balcão desconfigurada");
    EXPECT_TRUE(form->text().startsWith(" **** RELATORIO DE ESTOQUE MINIMO ****\r\n " + QString(43, '-')));
    EXPECT_TRUE(form->text().endsWith("www.kolva.com.br\r\n"));
}

// With printing off the text is still built, but a click sends nothing and the window stays open.
// Escape hides it. A screenshot is saved only when KOLVA_SCREENSHOTS names a directory.
TEST_F(ThermalReportWindow, PrintingOffShowsTheTextButPrintsNothingAndEscCloses) {
    app.settings().write("ATIVARIMPRESSORA", "N");
    form->showForm();
    form->GeraRelatorio(ThermalReport::Cancelamentos, body);
    EXPECT_FALSE(form->text().isEmpty());
    QTest::mouseClick(form->btImprimir, Qt::LeftButton);
    EXPECT_TRUE(sink.jobs().empty());
    EXPECT_TRUE(form->isVisible()); // printing never closes the window
    if (qEnvironmentVariableIsSet("KOLVA_SCREENSHOTS"))
        form->grab().save(qEnvironmentVariable("KOLVA_SCREENSHOTS") + "/relatorio_termico.png");
    QTest::keyClick(form, Qt::Key_Escape);
    EXPECT_FALSE(form->isVisible());
    EXPECT_TRUE(dialogs.shown().empty());
}
