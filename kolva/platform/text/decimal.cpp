/*
 * Builds and rounds the exact decimal form (sign, digit string, scale) that Currency and the
 * number formats share. A double becomes that form through the std::to_chars scientific text, and
 * a raw integer with a given scale becomes it directly. roundTo changes the scale by padding zeros
 * or by rounding half away from zero on the digit string. toCurrencyRaw rounds to four decimals
 * and checks the int64 range.
 */
#include "kolva/platform/text/decimal_p.h"

#include <charconv>
#include <cmath>
#include <limits>

namespace kolva::text::detail {

void Decimal::roundTo(int decimals) {
    if (scale <= decimals) {
        digits.append(static_cast<std::size_t>(decimals - scale), '0');
        scale = decimals;
        return;
    }
    const auto drop = static_cast<std::size_t>(scale - decimals);
    // When every digit would be dropped, zeros are put in front so the rounding digit exists and
    // one digit remains: digits "7" at scale 3, rounded to 1 decimal, become "007", the looked-at
    // '0' gives no carry, and the result is "0".
    if (digits.size() <= drop) digits.insert(0, drop - digits.size() + 1, '0');
    const bool up = digits[digits.size() - drop] >= '5';
    digits.erase(digits.size() - drop); // (erase, not resize: GCC 12 at -O3 warns falsely on resize here)
    scale = decimals;
    if (!up) return;
    std::size_t i = digits.size();
    // The carry turns trailing nines into zeros; if every digit was a nine, a leading 1 is added,
    // so "999" rounded up becomes "1000".
    while (i > 0 && digits[i - 1] == '9')
        digits[--i] = '0';
    if (i == 0)
        digits.insert(digits.begin(), '1');
    else
        ++digits[i - 1];
}

Decimal decimalOf(double value, int significant) {
    char buf[64];
    const auto res = significant > 0 ? std::to_chars(buf, buf + sizeof buf, std::fabs(value),
                                                     std::chars_format::scientific, significant - 1)
                                     : std::to_chars(buf, buf + sizeof buf, std::fabs(value),
                                                     std::chars_format::scientific);
    Decimal d;
    d.negative = std::signbit(value);
    const char* p = buf;
    for (; p != res.ptr && *p != 'e'; ++p)
        if (*p != '.') d.digits += *p;
    int exponent = 0;
    if (p != res.ptr) std::from_chars(p + 1 + (p[1] == '+'), res.ptr, exponent);
    // Scale is the number of digits after the first one minus the exponent: 1.5e-3 gives digits
    // "15" with scale 1+3=4. A negative scale, as for 1.2e5 (scale -4), becomes appended zeros.
    d.scale = static_cast<int>(d.digits.size()) - 1 - exponent;
    if (d.scale < 0) {
        d.digits.append(static_cast<std::size_t>(-d.scale), '0');
        d.scale = 0;
    }
    return d;
}

Decimal decimalOf(std::int64_t raw, int scale) {
    Decimal d;
    d.negative = raw < 0;
    // Through unsigned so that INT64_MIN has a magnitude.
    const std::uint64_t magnitude =
        d.negative ? 0 - static_cast<std::uint64_t>(raw) : static_cast<std::uint64_t>(raw);
    d.digits = std::to_string(magnitude);
    d.scale = scale;
    return d;
}

bool toCurrencyRaw(Decimal d, std::int64_t& raw) {
    d.roundTo(4);
    const auto first = d.digits.find_first_not_of('0');
    if (first == std::string::npos) {
        raw = 0;
        return true;
    }
    // More than 19 significant digits exceed every int64 magnitude, which also keeps the 128-bit
    // accumulation below from overflowing.
    if (d.digits.size() - first > 19) return false;
    unsigned __int128 magnitude = 0;
    for (std::size_t i = first; i < d.digits.size(); ++i)
        magnitude = magnitude * 10 + static_cast<unsigned>(d.digits[i] - '0');
    const unsigned __int128 limit =
        static_cast<unsigned __int128>(std::numeric_limits<std::int64_t>::max()) + (d.negative ? 1 : 0);
    if (magnitude > limit) return false;
    raw = d.negative ? static_cast<std::int64_t>(0 - static_cast<std::uint64_t>(magnitude))
                     : static_cast<std::int64_t>(magnitude);
    return true;
}

} // namespace kolva::text::detail
