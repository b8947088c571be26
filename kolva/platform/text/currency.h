#pragma once

#include <compare>
#include <concepts>
#include <cstdint>

namespace kolva::text {

// Fixed point with four decimals (raw 12345 is 1,2345). Every rounding is half away from zero.
// A result outside the range throws std::out_of_range; a division by zero throws std::domain_error.
class Currency {
public:
    static constexpr std::int64_t Scale = 10000;

    constexpr Currency() = default;
    // Rounds the shortest decimal form of value to four decimals, so 1.00005 gives 1,0001.
    explicit Currency(double value);
    static constexpr Currency fromRaw(std::int64_t raw) {
        Currency c;
        c.m_raw = raw;
        return c;
    }

    constexpr std::int64_t raw() const { return m_raw; }
    double toDouble() const { return static_cast<double>(m_raw) / Scale; }
    constexpr bool isZero() const { return m_raw == 0; }
    // decimals from 0 to 4; below 0 counts as 0, above 4 changes nothing.
    Currency roundTo(int decimals) const;

    Currency operator-() const;
    Currency& operator+=(Currency other);
    Currency& operator-=(Currency other);
    friend Currency operator+(Currency a, Currency b) { return a += b; }
    friend Currency operator-(Currency a, Currency b) { return a -= b; }

    friend Currency operator*(Currency a, Currency b);
    friend Currency operator*(Currency a, double b);
    friend Currency operator*(double a, Currency b) { return b * a; }
    template <std::integral I>
    requires(!std::same_as<I, bool>) friend Currency operator*(Currency a, I b) {
        return times(a, checkedInt(b));
    }
    template <std::integral I>
    requires(!std::same_as<I, bool>) friend Currency operator*(I a, Currency b) {
        return times(b, checkedInt(a));
    }

    friend Currency operator/(Currency a, Currency b);
    template <std::integral I>
    requires(!std::same_as<I, bool>) friend Currency operator/(Currency a, I b) {
        return dividedBy(a, checkedInt(b));
    }

    friend constexpr bool operator==(Currency, Currency) = default;
    friend constexpr auto operator<=>(Currency, Currency) = default;

private:
    static Currency times(Currency a, std::int64_t b);
    static Currency dividedBy(Currency a, std::int64_t b);
    [[noreturn]] static void overflow();
    template <std::integral I> static std::int64_t checkedInt(I v) {
        if constexpr (std::unsigned_integral<I> && sizeof(I) >= sizeof(std::int64_t))
            if (v > static_cast<std::uint64_t>(INT64_MAX)) overflow();
        return static_cast<std::int64_t>(v);
    }

    std::int64_t m_raw = 0;
};

} // namespace kolva::text
