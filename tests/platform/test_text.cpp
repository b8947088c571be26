/*
 * Tests the text helpers: a fixed-point Currency, number formatting and parsing with a decimal
 * comma, date formatting and parsing, and Windows-1252 encoding. Currency holds an integer count
 * of ten-thousandths; raw builds one from that count, and PrintTo shows both forms in failure
 * messages. Most checks are table-driven: each table row is a struct with an operator<< that names
 * it in GoogleTest output, and a TEST_P runs it. Formatting and shortest-text tests run each value
 * both as a double and as a Currency. The tests pin down rounding half away from zero, exact
 * overflow errors and locale independence.
 */
#include "kolva/platform/text/cp1252.h"
#include "kolva/platform/text/currency.h"
#include "kolva/platform/text/format.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <ostream>
#include <stdexcept>

namespace kolva::text {
// GoogleTest finds this overload through argument-dependent lookup, which is why it sits in
// Currency's own namespace. It prints the formatted value and the raw count.
void PrintTo(Currency c, std::ostream* os) {
    *os << floatToStr(c).toStdString() << " (raw " << c.raw() << ")";
}
} // namespace kolva::text

using kolva::text::Currency;
using namespace kolva::text;

namespace {

// raw(10050) is 1.0050, since the unit is one ten-thousandth, as the first table rows show.
Currency raw(std::int64_t r) {
    return Currency::fromRaw(r);
}

// ---- Currency -------------------------------------------------------------------------------------------

struct ArithmeticCase {
    const char* what;
    // The value is computed when the table is built, so a throwing case would fail during
    // instantiation, not inside the test.
    Currency result;
    Currency expected;
};
std::ostream& operator<<(std::ostream& os, const ArithmeticCase& c) {
    return os << c.what;
}

class CurrencyArithmetic : public testing::TestWithParam<ArithmeticCase> {};

TEST_P(CurrencyArithmetic, GivesExactlyTheExpectedValue) {
    EXPECT_EQ(GetParam().result, GetParam().expected);
}

// Worked example: 12.99 × 0.755 is exactly 9.80745. The fifth decimal is a half, so it rounds away
// from zero to 9.8075, raw 98075. Both the double and the Currency operand orders must agree.
INSTANTIATE_TEST_SUITE_P(
    Table, CurrencyArithmetic,
    testing::Values(
        // From double: the decimal the double was written as, half away from zero at four decimals.
        ArithmeticCase{"1.005", Currency(1.005), raw(10050)},
        ArithmeticCase{"2.675", Currency(2.675), raw(26750)},
        ArithmeticCase{"0.00005", Currency(0.00005), raw(1)},
        ArithmeticCase{"-0.00005", Currency(-0.00005), raw(-1)},
        ArithmeticCase{"0.00004999", Currency(0.00004999), raw(0)},
        ArithmeticCase{"0.1 + 0.2", Currency(0.1) + Currency(0.2), Currency(0.3)},
        ArithmeticCase{"5 - 7.25", Currency(5) - Currency(7.25), Currency(-2.25)},
        ArithmeticCase{"-(3.5)", -Currency(3.5), raw(-35000)},
        ArithmeticCase{"1.5 x 1.5", Currency(1.5) * Currency(1.5), Currency(2.25)},
        ArithmeticCase{"12.99 x 0.755 kg", Currency(12.99) * Currency(0.755), raw(98075)}, // 9.80745
        ArithmeticCase{"12.99 x 0.755 as double", Currency(12.99) * 0.755, raw(98075)},
        ArithmeticCase{"0.755 x 12.99 double first", 0.755 * Currency(12.99), raw(98075)},
        ArithmeticCase{"0.0001 x 0.5", Currency(0.0001) * Currency(0.5), raw(1)},
        ArithmeticCase{"-0.0001 x 0.5", Currency(-0.0001) * Currency(0.5), raw(-1)},
        ArithmeticCase{"0.0001 x 0.4999", Currency(0.0001) * Currency(0.4999), raw(0)},
        ArithmeticCase{"1.2345 x 0.33333333 (more decimals than Currency)", Currency(1.2345) * 0.33333333,
                       raw(4115)}, // 0.411499995885
        // The raw product (about 1e20) does not fit in 64 bits.
        ArithmeticCase{"99999999.99 x 9999.999", Currency(99999999.99) * Currency(9999.999),
                       raw(9'999'998'999'000'000)},
        ArithmeticCase{"100 x 1e-300", Currency(100) * 1e-300, Currency()},
        ArithmeticCase{"19.99 x 3", Currency(19.99) * 3, Currency(59.97)},
        ArithmeticCase{"3 x 19.99", 3 * Currency(19.99), Currency(59.97)},
        ArithmeticCase{"10 / 3", Currency(10) / Currency(3), raw(33333)},
        ArithmeticCase{"20 / 3", Currency(20) / Currency(3), raw(66667)},
        ArithmeticCase{"-20 / 3", Currency(-20) / Currency(3), raw(-66667)},
        ArithmeticCase{"20 / -3", Currency(20) / Currency(-3), raw(-66667)},
        ArithmeticCase{"0.0005 / 2", Currency(0.0005) / 2, raw(3)},
        ArithmeticCase{"-0.0005 / 2", Currency(-0.0005) / 2, raw(-3)},
        ArithmeticCase{"150 less a 2.5% fee", Currency(150) * (Currency(100) - Currency(2.5)) / 100,
                       Currency(146.25)},
        ArithmeticCase{"1.005 to 2 decimals", Currency(1.005).roundTo(2), Currency(1.01)},
        ArithmeticCase{"-1.005 to 2 decimals", Currency(-1.005).roundTo(2), Currency(-1.01)},
        ArithmeticCase{"1.0049 to 2 decimals", Currency(1.0049).roundTo(2), Currency(1)},
        ArithmeticCase{"2.5 to 0 decimals", Currency(2.5).roundTo(0), Currency(3)},
        ArithmeticCase{"-2.5 to 0 decimals", Currency(-2.5).roundTo(0), Currency(-3)},
        ArithmeticCase{"1.2345 to 4 decimals", Currency(1.2345).roundTo(4), Currency(1.2345)}));

TEST(Currency, ComparesAndConverts) {
    EXPECT_LT(Currency(-0.0001), Currency());
    EXPECT_GT(Currency(1.5), Currency(1.4999));
    EXPECT_NE(Currency(1.5), Currency(1.4999));
    // 0.00004 rounds to raw 0 when constructed, so it is zero. 0.0001 is the smallest nonzero
    // amount.
    EXPECT_TRUE(Currency(0.00004).isZero());
    EXPECT_FALSE(Currency(0.0001).isZero());
    // Converting back gives the same double the literal produced, for values with up to four
    // decimals.
    EXPECT_EQ(Currency(1234.5678).toDouble(), 1234.5678);
    EXPECT_EQ(Currency(-0.1).toDouble(), -0.1);
}

TEST(Currency, RefusesWhatItCannotHold) {
    const Currency max = raw(std::numeric_limits<std::int64_t>::max());
    // Results beyond the raw range throw out_of_range. -max itself fits, and the range reaches one
    // further to min, so only -max - 2 falls outside.
    EXPECT_THROW(max + raw(1), std::out_of_range);
    EXPECT_THROW(-max - raw(2), std::out_of_range);
    EXPECT_THROW(max * 2, std::out_of_range);
    EXPECT_THROW(max * Currency(1.0001), std::out_of_range);
    EXPECT_THROW(Currency(1) * 1e300, std::out_of_range);
    EXPECT_THROW(Currency(1e300), std::out_of_range);
    // NaN and values too large for the raw range are refused at construction. Dividing by a zero
    // Currency or a zero integer throws domain_error.
    EXPECT_THROW(Currency(std::nan("")), std::out_of_range);
    EXPECT_THROW(Currency(1) / Currency(), std::domain_error);
    EXPECT_THROW(Currency(1) / 0, std::domain_error);
    // 922337203685477 ten-thousand-fold is just under the int64 maximum, so it converts without
    // error. Its raw count ends in 770000 because that is the double's exact value.
    EXPECT_EQ(Currency(922337203685477.0), raw(9'223'372'036'854'770'000));
}

// ---- Number text ----------------------------------------------------------------------------------------

struct FormatCase {
    const char* pattern;
    double value;
    const char* expected;
    // When true, only the double overload is checked, because a Currency would already have
    // rounded the value to four decimals.
    bool doubleOnly = false; // needs more decimals than a Currency holds
};
std::ostream& operator<<(std::ostream& os, const FormatCase& c) {
    return os << '"' << c.pattern << "\" " << c.value << " -> \"" << c.expected << '"';
}

class FormatFloat : public testing::TestWithParam<FormatCase> {};

TEST_P(FormatFloat, FromDoubleAndFromCurrency) {
    const FormatCase& c = GetParam();
    EXPECT_EQ(formatFloat(c.pattern, c.value), QString::fromUtf8(c.expected));
    if (!c.doubleOnly) {
        // The same pattern and value must give identical text through the Currency overload.
        EXPECT_EQ(formatFloat(c.pattern, Currency(c.value)), QString::fromUtf8(c.expected));
    }
}

INSTANTIATE_TEST_SUITE_P(
    Table, FormatFloat,
    testing::Values(
        FormatCase{"#,##0.00", 1234.5, "1.234,50"}, FormatCase{"#,##0.00", 0, "0,00"},
        FormatCase{"#,##0.00", 0.5, "0,50"}, FormatCase{"#,##0.00", 1234567.891, "1.234.567,89"},
        FormatCase{"#,##0.00", 123456789012.34, "123.456.789.012,34"},
        FormatCase{"#,##0.00", 100000, "100.000,00"},
        // .005 boundaries: decimal rounding half away from zero, whatever the binary value is.
        FormatCase{"#,##0.00", 1.005, "1,01"}, FormatCase{"#,##0.00", 2.675, "2,68"},
        FormatCase{"#,##0.00", 1.015, "1,02"}, FormatCase{"#,##0.00", 0.125, "0,13"},
        FormatCase{"#,##0.00", 1.0049, "1,00"}, FormatCase{"#,##0.00", -1.005, "-1,01"},
        FormatCase{"#,##0.00", 999.995, "1.000,00"}, FormatCase{"#,##0.00", -0.005, "-0,01"},
        FormatCase{"#,##0.00", -0.004, "0,00"}, FormatCase{"#,##0.00", -1234.5, "-1.234,50"},
        FormatCase{"##,###,##0.00", 1234.5, "1.234,50"}, FormatCase{"##,###,##0.00", 7, "7,00"},
        FormatCase{"##,###,##0.00", 123456789, "123.456.789,00"},
        FormatCase{"R$ #,##0.00", 1234.5, "R$ 1.234,50"}, FormatCase{"R$ #,##0.00", -1234.5, "-R$ 1.234,50"},
        FormatCase{"R$ #,##0.00", 0, "R$ 0,00"}, FormatCase{"R$ ##,###,##0.00", 1000000, "R$ 1.000.000,00"},
        FormatCase{"-##,###,##0.00", 7, "-7,00"}, // the "-" is text of the pattern
        FormatCase{"0000000000000", 7891234567895, "7891234567895"},
        FormatCase{"0000000000000", 123, "0000000000123"}, FormatCase{"0000000000000", 12.5, "0000000000013"},
        FormatCase{"#,##0.000", 0.75, "0,750"}, FormatCase{"#,##0.000", 1234.5678, "1.234,568"},
        FormatCase{"#,##0.000", 0.0005, "0,001"}, FormatCase{"##,###,##0.000", 12345.5, "12.345,500"},
        FormatCase{"0.00", 1234.5, "1234,50"}, FormatCase{"0.00", -0.5, "-0,50"}, FormatCase{"0", 2.5, "3"},
        FormatCase{"0", -2.5, "-3"}, FormatCase{"0", 0.4, "0"}, FormatCase{"0", -0.4, "0"},
        FormatCase{"0", 1234567, "1234567"}, FormatCase{"#,##0", 1234567, "1.234.567"},
        FormatCase{"#,##0", 999.5, "1.000"}, FormatCase{"#,##0", 12, "12"},
        FormatCase{"000000", 42, "000042"}, FormatCase{"000000", 1234567, "1234567"},
        FormatCase{"000", 1, "001"}, FormatCase{"00", 3, "03"}, FormatCase{"#0.00", 0.5, "0,50"},
        FormatCase{"#0.00", 12.345, "12,35"}, FormatCase{"#,##0.00 %", 12.345, "12,35 %"},
        FormatCase{"'Total: '0.00", 3, "Total: 3,00"}, FormatCase{"\"R$\" 0.00", 3, "R$ 3,00"},
        FormatCase{"0.##", 1.5, "1,5"}, FormatCase{"0.##", 1, "1"}, FormatCase{"0.0#", 1, "1,0"},
        FormatCase{"#.##", 0, ""}, FormatCase{"#.00", 0.5, ",50"}, FormatCase{"000-000", 123456, "123-456"},
        FormatCase{".00", 12.5, "12,50"}, FormatCase{"0.00000", 10.0 / 3, "3,33333", true},
        FormatCase{"0.00000", 1.000005, "1,00001", true}, FormatCase{"0.00", 1e-300, "0,00"},
        // A double is first held as Currency (1,0050), as the money always was, and then rounded.
        FormatCase{"0.00", 1.00499, "1,01"}, FormatCase{"#,##0", 1e20, "100.000.000.000.000.000.000", true}));

TEST(FormatFloat, CurrencyAtTheEdgesOfItsRange) {
    // The ends of the int64 range format exactly, four decimals included, which a detour through
    // double could not do.
    EXPECT_EQ(formatFloat("#,##0.0000", raw(std::numeric_limits<std::int64_t>::max())),
              "922.337.203.685.477,5807");
    EXPECT_EQ(formatFloat("#,##0.0000", raw(std::numeric_limits<std::int64_t>::min())),
              "-922.337.203.685.477,5808");
    // raw(-50) is -0.005 and rounds away to -0,01, while raw(-49) rounds to zero and loses its
    // sign.
    EXPECT_EQ(formatFloat("0.00", raw(-50)), "-0,01");
    EXPECT_EQ(formatFloat("0.00", raw(-49)), "0,00");
}

TEST(FormatFloat, DoesNotDependOnTheMachineLocale) {
    const QLocale saved;
    // A locale with "." decimals is set as the default; output and parsing still use the comma.
    // The saved locale is restored at the end, and because these checks are non-fatal that line
    // always runs.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    EXPECT_EQ(formatFloat("#,##0.00", 1234.5), "1.234,50");
    EXPECT_EQ(floatToStr(150.5), "150,5");
    EXPECT_EQ(parseAmount("1,5"), Currency(1.5));
    QLocale::setDefault(saved);
}

struct ToStrCase {
    double value;
    const char* expected;
};
std::ostream& operator<<(std::ostream& os, const ToStrCase& c) {
    return os << c.value << " -> " << c.expected;
}

class FloatToStr : public testing::TestWithParam<ToStrCase> {};

TEST_P(FloatToStr, ShortestWithDecimalComma) {
    // Shortest text with a comma: 0.1 + 0.2 as a double is slightly above 0.3 but prints "0,3",
    // and -0.0 prints "0".
    EXPECT_EQ(floatToStr(GetParam().value), GetParam().expected);
    EXPECT_EQ(floatToStr(Currency(GetParam().value)), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Table, FloatToStr,
                         testing::Values(ToStrCase{150.5, "150,5"}, ToStrCase{2, "2"}, ToStrCase{0, "0"},
                                         ToStrCase{-0.0, "0"}, ToStrCase{-0.25, "-0,25"},
                                         ToStrCase{0.1 + 0.2, "0,3"}, ToStrCase{1234567.125, "1234567,125"},
                                         ToStrCase{0.0001, "0,0001"}, ToStrCase{100, "100"}));

TEST(FloatToStr, DoubleKeepsFifteenDigits) {
    EXPECT_EQ(floatToStr(0.123456789), "0,123456789");
    // A double keeps up to fifteen significant digits. The same value as a Currency has already
    // rounded to four decimals, giving 0,1235.
    EXPECT_EQ(floatToStr(Currency(0.123456789)), "0,1235");
    EXPECT_EQ(floatToStr(1.0 / 3), "0,333333333333333");
}

struct ParseCase {
    const char* text;
    // The expected raw count, or nullopt when the text must be refused.
    std::optional<std::int64_t> raw;
};
std::ostream& operator<<(std::ostream& os, const ParseCase& c) {
    return os << '"' << c.text << '"';
}

class ParseAmount : public testing::TestWithParam<ParseCase> {};

TEST_P(ParseAmount, AcceptsOnlyCommaDecimals) {
    // The has_value check is an ASSERT, so a refused-versus-accepted mismatch stops before the
    // optional is dereferenced.
    const std::optional<Currency> got = parseAmount(QString::fromUtf8(GetParam().text));
    ASSERT_EQ(got.has_value(), GetParam().raw.has_value());
    if (got) {
        EXPECT_EQ(got->raw(), *GetParam().raw);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Table, ParseAmount,
    testing::Values(ParseCase{"150,50", 1505000}, ParseCase{"-3", -30000}, ParseCase{" 7 ", 70000},
                    ParseCase{"\t12,5\n", 125000}, ParseCase{"0", 0}, ParseCase{"-0", 0},
                    ParseCase{"007,10", 71000}, ParseCase{",5", 5000}, ParseCase{"5,", 50000},
                    ParseCase{"1,23456", 12346}, ParseCase{"1,23455", 12346}, ParseCase{"-1,23455", -12346},
                    ParseCase{"1,23454", 12345}, ParseCase{"0,00005", 1}, ParseCase{"9,99995", 100000},
                    ParseCase{"922337203685477,5807", std::numeric_limits<std::int64_t>::max()},
                    ParseCase{"-922337203685477,5808", std::numeric_limits<std::int64_t>::min()},
                    ParseCase{"922337203685477,5808", std::nullopt},
                    ParseCase{"99999999999999999999", std::nullopt}, ParseCase{"1.234,56", std::nullopt},
                    ParseCase{"1.5", std::nullopt}, ParseCase{"abc", std::nullopt},
                    ParseCase{"", std::nullopt}, ParseCase{"   ", std::nullopt}, ParseCase{"-", std::nullopt},
                    ParseCase{",", std::nullopt}, ParseCase{"-,", std::nullopt},
                    ParseCase{"1,2,3", std::nullopt}, ParseCase{"+5", std::nullopt},
                    ParseCase{"1 000", std::nullopt}, ParseCase{"- 5", std::nullopt},
                    ParseCase{"--1", std::nullopt}, ParseCase{"1-", std::nullopt},
                    ParseCase{"12a", std::nullopt}, ParseCase{"R$ 5", std::nullopt},
                    ParseCase{"1e3", std::nullopt}, ParseCase{"١٢", std::nullopt})); // Arabic-Indic digits

// ---- Dates ----------------------------------------------------------------------------------------------

struct DateTimeCase {
    const char* pattern;
    const char* expected;
};
std::ostream& operator<<(std::ostream& os, const DateTimeCase& c) {
    return os << '"' << c.pattern << '"';
}

class FormatDateTime : public testing::TestWithParam<DateTimeCase> {};

// Month and minute differ (03 and 05) so that taking one for the other shows.
TEST_P(FormatDateTime, EveryTokenInAnyLetterCase) {
    // One fixed moment, 7 March 2026 at 13:05:09, so each expected string can be read off
    // directly.
    const QDateTime at(QDate(2026, 3, 7), QTime(13, 5, 9));
    EXPECT_EQ(formatDateTime(GetParam().pattern, at), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Table, FormatDateTime,
                         testing::Values(DateTimeCase{"yyyy-mm-dd hh:mm", "2026-03-07 13:05"},
                                         DateTimeCase{"yyyy-mm-dd", "2026-03-07"},
                                         DateTimeCase{"yyyy/mm/dd hh:mm:ss", "2026/03/07 13:05:09"},
                                         DateTimeCase{"yyyy/mm/dd 00:00:00", "2026/03/07 00:00:00"},
                                         DateTimeCase{"dd/mm/yyyy hh:nn", "07/03/2026 13:05"},
                                         DateTimeCase{"dd/mm/yyyy - hh:mm", "07/03/2026 - 13:05"},
                                         DateTimeCase{"dd/mm/yyyy-hh:mm", "07/03/2026-13:05"},
                                         DateTimeCase{"dd/mm/yyyy - hh:mm:ss", "07/03/2026 - 13:05:09"},
                                         DateTimeCase{"hh:mm", "13:05"}, DateTimeCase{"h:m", "13:5"},
                                         DateTimeCase{"mm/yy", "03/26"},
                                         DateTimeCase{"YYYY-MM-DD", "2026-03-07"},
                                         DateTimeCase{"HH:MM:SS", "13:05:09"},
                                         DateTimeCase{"d/m/yy", "7/3/26"}, DateTimeCase{"h:n:s", "13:5:9"},
                                         DateTimeCase{"'dia' dd", "dia 07"},
                                         DateTimeCase{"\"mm\" mm", "mm 03"}));

TEST(FormatDateTime, SingleDigitsAndInvalidValues) {
    EXPECT_EQ(formatDateTime("hh:nn:ss", QDateTime(QDate(2026, 1, 2), QTime(9, 4, 3))), "09:04:03");
    // An invalid date-time formats to an empty string. formatDate always pads the year to four
    // digits, so year 999 gives "0999".
    EXPECT_EQ(formatDateTime("dd/mm/yyyy", QDateTime()), "");
    EXPECT_EQ(formatDate(QDate(2026, 3, 7)), "07/03/2026");
    EXPECT_EQ(formatDate(QDate(999, 1, 2)), "02/01/0999");
    EXPECT_EQ(formatDate(QDate()), "");
}

struct ParseDateCase {
    const char* text;
    // A null QDate marks text that must be refused.
    QDate expected; // null: refused
};
std::ostream& operator<<(std::ostream& os, const ParseDateCase& c) {
    return os << '"' << c.text << '"';
}

class ParseDate : public testing::TestWithParam<ParseDateCase> {};

TEST_P(ParseDate, DayMonthYear) {
    const std::optional<QDate> got = parseDate(GetParam().text);
    // Acceptance is asserted first, so a wrongly refused date stops before *got is read.
    ASSERT_EQ(got.has_value(), GetParam().expected.isValid());
    if (got) {
        EXPECT_EQ(*got, GetParam().expected);
    }
}

INSTANTIATE_TEST_SUITE_P(Table, ParseDate,
                         testing::Values(ParseDateCase{"07/03/2026", QDate(2026, 3, 7)},
                                         ParseDateCase{"7/3/2026", QDate(2026, 3, 7)},
                                         ParseDateCase{" 12/01/2026 ", QDate(2026, 1, 12)},
                                         ParseDateCase{"29/02/2024", QDate(2024, 2, 29)},
                                         ParseDateCase{"29/02/2023", {}}, ParseDateCase{"31/04/2026", {}},
                                         ParseDateCase{"13/13/2026", {}}, ParseDateCase{"00/01/2026", {}},
                                         ParseDateCase{"07/03/0000", {}}, ParseDateCase{"2026-03-07", {}},
                                         ParseDateCase{"07/03/26", {}}, ParseDateCase{"07.03.2026", {}},
                                         ParseDateCase{"  /  /    ", {}}, ParseDateCase{"", {}},
                                         ParseDateCase{"07/03/2026 10:00", {}}));

// ---- Windows-1252 ---------------------------------------------------------------------------------------

struct Cp1252Case {
    const char* text; // UTF-8
    // The exact bytes the text must encode to.
    QByteArray bytes;
};
std::ostream& operator<<(std::ostream& os, const Cp1252Case& c) {
    return os << c.text;
}

class Cp1252 : public testing::TestWithParam<Cp1252Case> {};

TEST_P(Cp1252, Encodes) {
    EXPECT_EQ(toCp1252(QString::fromUtf8(GetParam().text)), GetParam().bytes);
}

INSTANTIATE_TEST_SUITE_P(
    Table, Cp1252,
    testing::Values(Cp1252Case{"ÇÃÉ€", QByteArray("\xC7\xC3\xC9\x80")},
                    Cp1252Case{"São João, ação", QByteArray("S\xE3o Jo\xE3o, a\xE7\xE3o")},
                    Cp1252Case{"‚ƒ„…†‡ˆ‰Š‹Œ", QByteArray("\x82\x83\x84\x85\x86\x87\x88\x89\x8A\x8B\x8C")},
                    Cp1252Case{"Ž‘’“”•–—˜™š›œžŸ",
                               QByteArray("\x8E\x91\x92\x93\x94\x95\x96\x97\x98\x99\x9A\x9B\x9C\x9E\x9F")},
                    Cp1252Case{"\u0081\u008D\u008F\u0090\u009D", QByteArray("\x81\x8D\x8F\x90\x9D")},
                    Cp1252Case{"中", QByteArray("?")}, Cp1252Case{"a😀b", QByteArray("a?b")},
                    Cp1252Case{"\u0080\u0085\u0100", QByteArray("???")}, // C1 controls Windows reassigned, Ā
                    Cp1252Case{"", QByteArray()}));

TEST(Cp1252, LoneSurrogatesBecomeOneQuestionMarkEach) {
    const QChar units[] = {QChar(0xD800), u'x', QChar(0xDC00)};
    // An unpaired high surrogate and an unpaired low surrogate each become their own "?".
    EXPECT_EQ(toCp1252(QStringView(units, 3)), QByteArray("?x?"));
}

TEST(Cp1252, EveryByteRoundTrips) {
    QByteArray all;
    for (int b = 0; b < 256; ++b)
        all += static_cast<char>(b);
    // Every one of the 256 bytes decodes to exactly one character.
    const QString text = fromCp1252(all);
    ASSERT_EQ(text.size(), 256);
    // The only "?" is the one that byte 0x3F decodes to. No other byte falls back to a
    // replacement, so encoding the text again gives back all 256 bytes.
    EXPECT_EQ(text.count(u'?'), 1);
    EXPECT_EQ(text[0x80], QChar(0x20AC));
    EXPECT_EQ(text[0x9F], QChar(0x0178));
    EXPECT_EQ(text[0xE7], QChar(u'ç'));
    EXPECT_EQ(toCp1252(text), all);
}

} // namespace
