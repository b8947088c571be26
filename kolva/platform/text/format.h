#pragma once

#include "kolva/platform/text/currency.h"

#include <QDate>
#include <QDateTime>
#include <QString>
#include <optional>

// pt-BR number and date text by explicit patterns, independent of the machine's locale.
namespace kolva::text {

// Number patterns with the Brazilian separators: "0" and "#" digit placeholders, the first "."
// places the decimal comma, a "," among the placeholders groups thousands with ".", text in quotes and any
// other character is copied. A negative value gets "-" in front of the whole text, unless it rounds to zero.
// Rounding is half away from zero at the pattern's decimals.
QString formatFloat(const QString& pattern, Currency value);
// Taken as a Currency would hold it (four decimals), or to the pattern's decimals when it has more.
QString formatFloat(const QString& pattern, double value);

// Shortest text with a decimal comma and no thousands: 150.5 gives "150,5", 2 gives "2".
QString floatToStr(Currency value);
// Rounded to fifteen significant digits, then as above.
QString floatToStr(double value);

// A typed amount: optional "-", digits, optional "," with decimals; blanks around it are ignored.
// Thousands separators are refused; more than four decimals round half away from zero.
std::optional<Currency> parseAmount(const QString& text);

// "dd/mm/yyyy"; empty for a null date.
QString formatDate(const QDate& date);
// Day, month, year in that order, separated by "/"; the year has four digits.
std::optional<QDate> parseDate(const QString& text);

// Date and time patterns, tokens in any letter case: d dd m mm yy yyyy h hh n nn s ss; "m"/"mm" after
// "h"/"hh" (with only separators between) is the minute. Quoted and any other text is copied.
QString formatDateTime(const QString& pattern, const QDateTime& dateTime);

} // namespace kolva::text
