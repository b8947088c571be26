/*
 * Implements Currency's arithmetic on the raw count of ten-thousandths. Each operation widens to a
 * 128-bit integer and computes there. Where it divides, it rounds once with divRound, then narrows
 * through fromWide, which throws std::out_of_range when the result does not fit in 64 bits.
 * Construction from a double and multiplication by a double work on the exact decimal digits from
 * decimalOf, not on binary floating arithmetic.
 */
#include "kolva/platform/text/currency.h"

#include "kolva/platform/text/decimal_p.h"

#include <cmath>
#include <limits>
#include <stdexcept>

namespace kolva::text {

namespace {

using Int128 = __int128;

// Integer division truncates toward zero. When the remainder is at least half the divisor, the
// quotient steps one further from zero: -7/2 gives q=-3, r=-1, and 2*1 >= 2, so -4.
Int128 divRound(Int128 n, Int128 d) {
    if (d == 0) throw std::domain_error("Divisão por zero");
    Int128 q = n / d;
    const Int128 r = n % d;
    const Int128 absR = r < 0 ? -r : r;
    const Int128 absD = d < 0 ? -d : d;
    if (2 * absR >= absD) q += (n < 0) != (d < 0) ? -1 : 1;
    return q;
}

Int128 pow10(int n) {
    Int128 p = 1;
    while (n-- > 0)
        p *= 10;
    return p;
}

Currency fromWide(Int128 raw) {
    if (raw > std::numeric_limits<std::int64_t>::max() || raw < std::numeric_limits<std::int64_t>::min())
        throw std::out_of_range("Valor fora da faixa");
    return Currency::fromRaw(static_cast<std::int64_t>(raw));
}

// Digits to an integer; false when the value does not fit.
bool toWide(const std::string& digits, Int128& out) {
    // A bound of 10^36 keeps out*10+9 inside Int128 on the next step, so the check after each
    // digit cannot itself overflow.
    constexpr Int128 limit = static_cast<Int128>(1'000'000'000'000'000'000) * 1'000'000'000'000'000'000;
    out = 0;
    for (const char c : digits) {
        out = out * 10 + (c - '0');
        if (out > limit) return false;
    }
    return true;
}

} // namespace

Currency::Currency(double value) {
    if (!std::isfinite(value)) overflow();
    if (!detail::toCurrencyRaw(detail::decimalOf(value), m_raw)) overflow();
}

void Currency::overflow() {
    throw std::out_of_range("Valor fora da faixa");
}

Currency Currency::roundTo(int decimals) const {
    if (decimals >= 4) return *this;
    // With decimals 2: unit is 100, so raw 12345 (1,2345) goes through divRound to 123 and comes
    // back as 12300 (1,23).
    const Int128 unit = pow10(4 - (decimals < 0 ? 0 : decimals));
    return fromWide(divRound(m_raw, unit) * unit);
}

Currency Currency::operator-() const {
    return fromWide(-static_cast<Int128>(m_raw));
}

Currency& Currency::operator+=(Currency other) {
    *this = fromWide(static_cast<Int128>(m_raw) + other.m_raw);
    return *this;
}

Currency& Currency::operator-=(Currency other) {
    *this = fromWide(static_cast<Int128>(m_raw) - other.m_raw);
    return *this;
}

Currency operator*(Currency a, Currency b) {
    // Both operands carry the scale, so the product has it twice; one rounded division by Scale
    // brings it back: 1,5 × 2 is 15000 × 20000 / 10000 = 30000.
    return fromWide(divRound(static_cast<Int128>(a.m_raw) * b.m_raw, Currency::Scale));
}

Currency operator*(Currency a, double b) {
    if (!std::isfinite(b)) Currency::overflow();
    // Exact product with the decimal the double stands for, then one rounding.
    const detail::Decimal d = detail::decimalOf(b);
    Int128 factor;
    if (!toWide(d.digits, factor)) {
        if (a.isZero()) return {};
        Currency::overflow();
    }
    Int128 product;
    if (__builtin_mul_overflow(static_cast<Int128>(a.m_raw), factor, &product)) Currency::overflow();
    if (d.negative) product = -product;
    // |product| < 1e37 whenever scale > 0, so beyond 38 decimals it rounds to zero.
    if (d.scale > 38) return {};
    return fromWide(divRound(product, pow10(d.scale)));
}

Currency operator/(Currency a, Currency b) {
    // Scaling the dividend first keeps four decimals in the quotient: 1/3 is 10000 × 10000 /
    // 30000, which gives 3333 (0,3333). A zero divisor throws std::domain_error from divRound.
    return fromWide(divRound(static_cast<Int128>(a.m_raw) * Currency::Scale, b.m_raw));
}

Currency Currency::times(Currency a, std::int64_t b) {
    return fromWide(static_cast<Int128>(a.m_raw) * b);
}

Currency Currency::dividedBy(Currency a, std::int64_t b) {
    return fromWide(divRound(a.m_raw, b));
}

} // namespace kolva::text
