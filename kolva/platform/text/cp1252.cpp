/*
 * Converts between UTF-16 text and Windows-1252 bytes. Both directions pass values below 0x80 and
 * from 0xA0 to 0xFF through unchanged. For 0x80–0x9F they use the shared table: decoding indexes
 * it and encoding searches it linearly.
 */
#include "kolva/platform/text/cp1252.h"

#include <array>

namespace kolva::text {

namespace {

// 0x80-0x9F; the five bytes Windows leaves undefined stand for the C1 control of the same number.
constexpr std::array<char16_t, 32> high = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

// A table match at index i gives byte 0x80 + i; a code point in neither the pass-through ranges
// nor the table becomes '?'.
char encode(char32_t c) {
    if (c < 0x80 || (c >= 0xA0 && c <= 0xFF)) return static_cast<char>(c);
    for (std::size_t i = 0; i < high.size(); ++i)
        if (high[i] == c) return static_cast<char>(0x80 + i);
    return '?';
}

} // namespace

QByteArray toCp1252(QStringView text) {
    QByteArray out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        // A valid pair is one code point above U+FFFF, which the code page lacks, so it gives a
        // single '?' and both units are consumed.
        if (c.isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
            out += '?';
            ++i;
        } else if (c.isSurrogate()) {
            out += '?';
        } else {
            out += encode(c.unicode());
        }
    }
    return out;
}

QString fromCp1252(QByteArrayView bytes) {
    QString out;
    out.reserve(bytes.size());
    for (const char b : bytes) {
        const auto u = static_cast<unsigned char>(b);
        out += QChar(u >= 0x80 && u < 0xA0 ? high[u - 0x80] : char16_t(u));
    }
    return out;
}

} // namespace kolva::text
