/*
 * Tests the thermal receipt text helpers and the printer command lookup: the left, right and
 * centre padding helpers, the ThermalTextFrame rule and feed strings and how it is read from
 * station settings, and the per-make cut and drawer byte sequences. These are reached directly
 * through PrinterCommandTable or through Guilhotina and Gaveta, which take the make from the
 * FABIMPRESSORA setting.
 */
#include "kolva/platform/text/format.h"
#include "kolva/sale/printer_commands.h"
#include "kolva/sale/thermal_text.h"
#include "tests/support/qt_print.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace kolva;
using namespace kolva::sale;

namespace {
// Lets the expected printer commands be written as readable hex; an empty string gives an empty
// byte array, which is what a lookup miss must return.
QByteArray hex(const char* text) {
    return QByteArray::fromHex(text);
}
} // namespace

TEST(Justification, PadsWithoutEverCutting) {
    EXPECT_EQ(justl("ABC", 6), "ABC   ");
    EXPECT_EQ(justr("ABC", 6), "   ABC");
    // Text longer than the width comes back whole, never truncated.
    EXPECT_EQ(justl("ABCDE", 3), "ABCDE");
    EXPECT_EQ(justr("ABCDE", 3), "ABCDE");
    EXPECT_EQ(justr("", 4), "    ");
    EXPECT_EQ(justr("", 0), "");
    // A negative width acts like zero, so nothing is added.
    EXPECT_EQ(justr("", -2), "");
    EXPECT_EQ(justl("", -2), "");
}

TEST(Justification, CenterPutsHalfTheWidthLessHalfTheLengthInFrontOnly) {
    EXPECT_EQ(JustCenter("DOCUMENTO NAO FISCAL", 20), "DOCUMENTO NAO FISCAL");
    // Padding is width/2 minus length/2 in integer division, added in front only: 10/2 - 3/2 = 5 -
    // 1 = 4 spaces; for width 42, 21 - 6 = 15; for width 41, 20 - 6 = 14.
    EXPECT_EQ(JustCenter("ABC", 10), "    ABC");
    EXPECT_EQ(JustCenter("VOLTE SEMPRE", 42), QString(15, ' ') + "VOLTE SEMPRE");
    EXPECT_EQ(JustCenter("VOLTE SEMPRE", 41), QString(14, ' ') + "VOLTE SEMPRE");
    // Here 4/2 - 22/2 is negative, so no padding is added and the text is left uncut.
    EXPECT_EQ(JustCenter("UMA FRASE LONGA DEMAIS", 4), "UMA FRASE LONGA DEMAIS");
}

TEST(ThermalTextFrame, RulesAndFeedFollowTheRetraction) {
    ThermalTextFrame frame;
    EXPECT_EQ(frame.rule(), QString(42, '-'));
    EXPECT_EQ(frame.shortRule(), " " + QString(41, '-'));
    EXPECT_EQ(frame.feed(), "\r\n");
    frame.r = 3;
    frame.n = 2;
    EXPECT_EQ(frame.W(), 39);
    EXPECT_EQ(frame.h(), 1);
    EXPECT_EQ(frame.rule(), QString(39, '-'));
    EXPECT_EQ(frame.shortRule(), " " + QString(38, '-'));
    // The feed has n + 1 CRLF pairs: the default n = 0 gives one, and n = 2 gives three; any n of
    // -1 or below gives an empty feed.
    EXPECT_EQ(frame.feed(), "\r\n\r\n\r\n");
    frame.n = -1;
    EXPECT_EQ(frame.feed(), "");
    frame.n = -4;
    EXPECT_EQ(frame.feed(), "");
    frame.r = -2; // never more dashes than the run has
    EXPECT_EQ(frame.rule(), QString(43, '-'));
    frame.r = 50;
    // A retraction beyond the 42 columns leaves no width, so the rule is empty.
    EXPECT_EQ(frame.rule(), "");
}

TEST(ThermalTextFrame, ReadsTheStationSettingsAndFlagsTheUnsetPrinter) {
    QTemporaryDir dir;
    settings::StationSettings settings(dir.path());
    ThermalTextFrame frame = ThermalTextFrame::read(settings);
    // With neither key stored, the frame is flagged misconfigured and both values stay zero.
    EXPECT_TRUE(frame.misconfigured);
    EXPECT_EQ(frame.r, 0);
    EXPECT_EQ(frame.n, 0);

    settings.write("RETRAIRIMPRESSORA", "2");
    settings.write("LINHASRODAPEIMPRESSORA", "5");
    frame = ThermalTextFrame::read(settings);
    EXPECT_FALSE(frame.misconfigured);
    EXPECT_EQ(frame.r, 2);
    EXPECT_EQ(frame.n, 5);

    settings.write("LINHASRODAPEIMPRESSORA", "");
    // A key that is stored but empty or not numeric throws instead of falling back to zero.
    EXPECT_THROW(ThermalTextFrame::read(settings), FrameError);
    settings.write("LINHASRODAPEIMPRESSORA", "1");
    settings.write("RETRAIRIMPRESSORA", "dois");
    EXPECT_THROW(ThermalTextFrame::read(settings), FrameError);
}

TEST(PrinterCommandTable, EveryMakeHasItsCutAndDrawerBytes) {
    struct Row {
        const char* make;
        const char* cut;
        const char* drawer;
    };
    // Matching is exact: case, spacing and hyphens all count, and any make without a row yields
    // empty cut and drawer bytes.
    const Row rows[] = {
        {"EPSON", "1D564200", "1B70002550"},
        {"BEMATECH", "1B77", "1B768C"},
        {"BEMATECH-MP20TH", "1B77", "1B768C"},
        {"BEMATECH-MP2500TH", "1B77", "1B768C"},
        {"BEMATECH - MP-4200TH", "1D564200", "1B768C"},
        {"MECAF", "0A11", "1B26300C30"},
        {"DIEBOLD", "0A11", "1B26300C30"},
        {"DARUMA", "1B6D27", "1B7027"},
        {"SAMSUNG - SRP350P", "1B6D27", "1B7027"},
        {"ELGIN - NIX", "1B77", "1B768C"},
        {"ELGIN - VOX", "1B77", "1B768C"},
        // no row: nothing at all
        {"epson", "", ""},
        {"EPSON ", "", ""},
        {"EPSON-TM-U22PD", "", ""},
        {"IBM", "", ""},
        {"BEMATECH-MP-4200TH", "", ""},
        {"", "", ""},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.make);
        EXPECT_EQ(PrinterCommandTable::cut(row.make), hex(row.cut));
        EXPECT_EQ(PrinterCommandTable::drawer(row.make), hex(row.drawer));
    }
    // Only the first eleven rows above are table entries; the rest are lookups that miss.
    EXPECT_EQ(PrinterCommandTable::rows().size(), 11u);
    EXPECT_EQ(PrinterCommandTable::cut("EPSON").size(), 4); // the 00 byte is part of the command
}

TEST(PrinterCommandTable, GuilhotinaAndGavetaFollowTheConfiguredMake) {
    QTemporaryDir dir;
    settings::StationSettings settings(dir.path());
    // With no make configured, the cut command is empty.
    EXPECT_TRUE(Guilhotina(settings).isEmpty());
    settings.write("FABIMPRESSORA", "BEMATECH - MP-4200TH");
    EXPECT_EQ(Guilhotina(settings), hex("1D564200"));
    EXPECT_EQ(Gaveta(settings), hex("1B768C"));
    // The make is read from the settings on each call, so changing it changes the next result.
    settings.write("FABIMPRESSORA", "SAMSUNG - SRP350P");
    EXPECT_EQ(Guilhotina(settings), hex("1B6D27"));
    EXPECT_EQ(Gaveta(settings), hex("1B7027"));
}
