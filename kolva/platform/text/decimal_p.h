#pragma once

// Exact decimal arithmetic shared by Currency and the number formats; not part of the public API.

#include <cstdint>
#include <string>

namespace kolva::text::detail {

// value = (negative ? -1 : 1) * digits * 10^-scale; digits holds ASCII digits only, leading zeros allowed.
struct Decimal {
    bool negative = false;
    std::string digits;
    int scale = 0;

    bool isZero() const { return digits.find_first_not_of('0') == std::string::npos; }
    // Half away from zero; afterwards scale == decimals.
    void roundTo(int decimals);
};

// value must be finite. With significant == 0 the shortest decimal that reads back as value (the digits a
// person wrote, not the binary expansion); otherwise value rounded to that many significant digits.
Decimal decimalOf(double value, int significant = 0);
Decimal decimalOf(std::int64_t raw, int scale);

// Rounds to four decimals into raw Currency units; false when out of range.
bool toCurrencyRaw(Decimal d, std::int64_t& raw);

} // namespace kolva::text::detail
