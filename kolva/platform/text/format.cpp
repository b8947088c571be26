/*
 * Renders numbers and dates as pt-BR text from explicit patterns, and parses typed amounts and
 * dates. Numbers go through the exact Decimal form. parsePattern turns a number pattern into
 * placeholder tokens and counts. formatDecimal rounds to the pattern's decimals and places the
 * digits into the placeholders, with "." for thousands and "," for decimals. formatParts walks a
 * date-time pattern once and emits zero-padded fields.
 */
#include "kolva/platform/text/format.h"

#include "kolva/platform/text/decimal_p.h"

#include <QRegularExpression>
#include <algorithm>
#include <cmath>
#include <vector>

namespace kolva::text {

namespace {

using detail::Decimal;

// One pattern element, whose text is used only by Literal; parsePattern never yields Comma, since
// a "," only sets thousands.
struct Token {
    enum Kind { Zero, Hash, Point, Comma, Literal } kind;
    QString text;
};

struct NumberPattern {
    std::vector<Token> tokens;
    int intCount = 0;  // placeholders before the decimal point
    int fracCount = 0; // placeholders after it
    int minInt = 0;    // from the first "0" before the point
    int minFrac = 0;   // up to the last "0" after the point
    bool thousands = false;
};

NumberPattern parsePattern(const QString& pattern) {
    NumberPattern p;
    bool seenPoint = false;
    int firstZero = -1;
    for (qsizetype i = 0; i < pattern.size(); ++i) {
        const QChar c = pattern[i];
        if (c == u'"' || c == u'\'') {
            // An unclosed quote runs to the pattern's end; after a closed one, the loop's ++i
            // steps past the closing quote.
            const qsizetype end = pattern.indexOf(c, i + 1);
            const qsizetype stop = end < 0 ? pattern.size() : end;
            p.tokens.push_back({Token::Literal, pattern.mid(i + 1, stop - i - 1)});
            i = stop;
        } else if (c == u'0' || c == u'#') {
            p.tokens.push_back({c == u'0' ? Token::Zero : Token::Hash, {}});
            if (seenPoint) {
                ++p.fracCount;
                if (c == u'0') p.minFrac = p.fracCount;
            } else {
                if (c == u'0' && firstZero < 0) firstZero = p.intCount;
                ++p.intCount;
            }
        } else if (c == u'.') {
            if (!seenPoint) p.tokens.push_back({Token::Point, {}});
            seenPoint = true;
        } else if (c == u',') {
            p.thousands = true;
        } else {
            p.tokens.push_back({Token::Literal, QString(c)});
        }
    }
    // minInt counts the placeholders from the first "0" up to the point: "#,##0.00" has intCount 4
    // with its first zero at index 3, so minInt is 1.
    p.minInt = firstZero < 0 ? 0 : p.intCount - firstZero;
    return p;
}

QString formatDecimal(const NumberPattern& p, Decimal value) {
    value.roundTo(p.fracCount);
    const bool zero = value.isZero();
    std::string& all = value.digits;
    // Pads a small value so the fraction split exists: 0,05 arrives as digits "5" and with
    // fracCount 2 becomes "05".
    if (all.size() < static_cast<std::size_t>(p.fracCount)) all.insert(0, p.fracCount - all.size(), '0');
    const auto split = all.size() - static_cast<std::size_t>(p.fracCount);

    std::string intDigits = all.substr(0, split);
    // Leading zeros go, so an integer part of zero ends empty unless minInt pads it back; "#.##"
    // prints 0,5 as ",5".
    intDigits.erase(0, std::min(intDigits.find_first_not_of('0'), intDigits.size()));
    if (intDigits.size() < static_cast<std::size_t>(p.minInt))
        intDigits.insert(0, p.minInt - intDigits.size(), '0');
    std::string frac = all.substr(split);
    while (frac.size() > static_cast<std::size_t>(p.minFrac) && frac.back() == '0')
        frac.pop_back();

    const int len = static_cast<int>(intDigits.size());
    QString out;
    // The sign follows the rounded value: -0,001 with "0.00" rounds to zero digits and prints
    // "0,00" with no "-".
    if (value.negative && !zero) out += u'-';
    const auto emitInt = [&](int from, int to) {
        for (int i = from; i < to; ++i) {
            out += QLatin1Char(intDigits[static_cast<std::size_t>(i)]);
            const int fromRight = len - 1 - i;
            // A "." follows each digit that has a multiple of three digits to its right, so
            // 1234567 gives 1.234.567.
            if (p.thousands && fromRight > 0 && fromRight % 3 == 0) out += u'.';
        }
    };
    int intIndex = 0;
    int fracIndex = 0;
    bool afterPoint = false;
    for (const Token& t : p.tokens) {
        switch (t.kind) {
        case Token::Zero:
        case Token::Hash:
            if (afterPoint) {
                if (fracIndex < static_cast<int>(frac.size()))
                    out += QLatin1Char(frac[static_cast<std::size_t>(fracIndex)]);
                ++fracIndex;
            } else {
                // Placeholder i stands for the digit (intCount - 1 - i) places from the right; the first one
                // also takes every digit the pattern has no room for.
                const int fromRight = p.intCount - 1 - intIndex;
                // With "#,##0" and 12345: intCount 4, len 5. Placeholder 0 has fromRight 3 and
                // emits the first two digits ("12."); the remaining three emit one digit each,
                // giving 12.345.
                if (intIndex == 0)
                    emitInt(0, std::max(0, len - fromRight));
                else if (fromRight < len)
                    emitInt(len - 1 - fromRight, len - fromRight);
                ++intIndex;
            }
            break;
        case Token::Point:
            // A pattern with no integer placeholders still prints the integer part before the
            // comma.
            if (p.intCount == 0) emitInt(0, len);
            // The comma appears only when fraction digits survive the trimming: "0.##" prints 2 as
            // "2".
            if (!frac.empty()) out += u',';
            afterPoint = true;
            break;
        case Token::Comma:
            break;
        case Token::Literal:
            out += t.text;
            break;
        }
    }
    return out;
}

QString nonFinite(double value) {
    if (std::isnan(value)) return QStringLiteral("NAN");
    return value < 0 ? QStringLiteral("-INF") : QStringLiteral("INF");
}

QString plainText(Decimal d) {
    // Splits the digits at the scale. When the scale exceeds the digit count, the fraction is
    // padded with leading zeros: digits "5" at scale 3 give "0,005".
    std::string intDigits =
        d.digits.substr(0, d.digits.size() - std::min<std::size_t>(d.scale, d.digits.size()));
    std::string frac = d.digits.substr(intDigits.size());
    frac.insert(0, static_cast<std::size_t>(d.scale) - frac.size(), '0');
    intDigits.erase(0, std::min(intDigits.find_first_not_of('0'), intDigits.size()));
    while (!frac.empty() && frac.back() == '0')
        frac.pop_back();
    QString out;
    if (d.negative && !d.isZero()) out += u'-';
    out += intDigits.empty() ? QStringLiteral("0") : QString::fromLatin1(intDigits);
    if (!frac.empty()) out += u',' + QString::fromLatin1(frac);
    return out;
}

int twoDigitRun(const QString& s, qsizetype i, QChar lower) {
    // Counts at most two equal letters, so "ddd" is read as "dd" followed by "d".
    int n = 1;
    while (n < 2 && i + n < s.size() && s[i + n].toLower() == lower)
        ++n;
    return n;
}

QString number(int value, int width) {
    return QStringLiteral("%1").arg(value, width, 10, QLatin1Char('0'));
}

QString formatParts(const QString& pattern, const QDate& date, const QTime& time) {
    QString out;
    QChar last; // the last token, kept across separators so that "hh:mm" gives minutes
    for (qsizetype i = 0; i < pattern.size();) {
        const QChar c = pattern[i];
        const QChar lower = c.toLower();
        if (c == u'"' || c == u'\'') {
            const qsizetype end = pattern.indexOf(c, i + 1);
            const qsizetype stop = end < 0 ? pattern.size() : end;
            out += pattern.mid(i + 1, stop - i - 1);
            i = stop + 1;
            last = QChar();
            continue;
        }
        if (lower == u'y') {
            int n = 1;
            while (i + n < pattern.size() && pattern[i + n].toLower() == u'y')
                ++n;
            // A run of one or two y gives the year's last two digits; three or more give the
            // four-digit year.
            out += n <= 2 ? number(date.year() % 100, 2) : number(date.year(), 4);
            i += n;
            last = lower;
            continue;
        }
        if (lower == u'd' || lower == u'm' || lower == u'h' || lower == u'n' || lower == u's') {
            const int n = twoDigitRun(pattern, i, lower);
            int value = 0;
            if (lower == u'd')
                value = date.day();
            else if (lower == u'm')
                value = last == u'h' ? time.minute() : date.month();
            else if (lower == u'h')
                value = time.hour();
            else if (lower == u'n')
                value = time.minute();
            else
                value = time.second();
            out += number(value, n);
            i += n;
            last = lower;
            continue;
        }
        out += c;
        // Only letters and digits reset last; punctuation such as ":" keeps it, so an "m" after
        // "hh:" still reads as the minute.
        if (c.isLetterOrNumber()) last = QChar();
        ++i;
    }
    return out;
}

} // namespace

QString formatFloat(const QString& pattern, Currency value) {
    return formatDecimal(parsePattern(pattern), detail::decimalOf(value.raw(), 4));
}

QString formatFloat(const QString& pattern, double value) {
    if (!std::isfinite(value)) return nonFinite(value);
    const NumberPattern p = parsePattern(pattern);
    Decimal d = detail::decimalOf(value);
    // First to Currency's four decimals, as the money was held; a longer pattern keeps its own decimals.
    const int decimals = std::max(4, p.fracCount);
    // The two roundings can differ from one: 0.00495 with "0.00" first becomes 0,0050 and then
    // 0,01, where a single rounding would give 0,00.
    if (d.scale > decimals) d.roundTo(decimals);
    return formatDecimal(p, d);
}

QString floatToStr(Currency value) {
    return plainText(detail::decimalOf(value.raw(), 4));
}

QString floatToStr(double value) {
    if (!std::isfinite(value)) return nonFinite(value);
    // Fifteen significant digits hide binary noise: 0.1+0.2 prints "0,3".
    return plainText(detail::decimalOf(value, 15));
}

std::optional<Currency> parseAmount(const QString& text) {
    const QString s = text.trimmed();
    static const QRegularExpression form(QStringLiteral("^(-?)([0-9]*)(?:,([0-9]*))?$"));
    const QRegularExpressionMatch m = form.match(s);
    // At least one digit is required, so "", "-" and "," are refused, while ",5" and "5," are
    // accepted.
    if (!m.hasMatch() || m.capturedLength(2) + m.capturedLength(3) == 0) return std::nullopt;
    Decimal d;
    d.negative = m.capturedLength(1) > 0;
    // Integer and decimal digits are joined, with the scale set to the number of decimals:
    // "12,345" gives digits "12345" at scale 3.
    d.digits = (m.captured(2) + m.captured(3)).toStdString();
    d.scale = static_cast<int>(m.capturedLength(3));
    std::int64_t raw;
    if (!detail::toCurrencyRaw(d, raw)) return std::nullopt;
    return Currency::fromRaw(raw);
}

QString formatDate(const QDate& date) {
    // Here "mm" is the month, because the token before it is "dd", not "h".
    return date.isValid() ? formatParts(QStringLiteral("dd/mm/yyyy"), date, QTime(0, 0)) : QString();
}

std::optional<QDate> parseDate(const QString& text) {
    static const QRegularExpression form(QStringLiteral("^([0-9]{1,2})/([0-9]{1,2})/([0-9]{4})$"));
    const QRegularExpressionMatch m = form.match(text.trimmed());
    if (!m.hasMatch()) return std::nullopt;
    // QDate rejects impossible days such as day 31 of month 2, which the isValid check below turns
    // into nullopt.
    const QDate date(m.captured(3).toInt(), m.captured(2).toInt(), m.captured(1).toInt());
    if (!date.isValid()) return std::nullopt;
    return date;
}

QString formatDateTime(const QString& pattern, const QDateTime& dateTime) {
    return dateTime.isValid() ? formatParts(pattern, dateTime.date(), dateTime.time()) : QString();
}

} // namespace kolva::text
