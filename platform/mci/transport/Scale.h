// Integer scaling for the time formats: v * num / den in 64 bits without
// losing the high bits of the product (a 128-bit intermediate), floored or
// rounded to the nearest. A result that does not fit saturates at the
// largest value; a zero denominator gives the largest value too, as no
// caller asks for it (each checks its rate first).
#pragma once

#include <cstdint>
#include <limits>

namespace mci {

inline constexpr std::uint64_t kNsPerSecond = 1000000000;
inline constexpr std::uint64_t kNsPerMillisecond = 1000000;

namespace scale_detail {
constexpr std::uint64_t Saturate(unsigned __int128 v) {
    constexpr auto kMax = std::numeric_limits<std::uint64_t>::max();
    return v > kMax ? kMax : static_cast<std::uint64_t>(v);
}
}  // namespace scale_detail

// floor(v * num / den).
constexpr std::uint64_t ScaleFloor(std::uint64_t v, std::uint64_t num, std::uint64_t den) {
    if (den == 0) return std::numeric_limits<std::uint64_t>::max();
    return scale_detail::Saturate(static_cast<unsigned __int128>(v) * num / den);
}

// v * num / den to the nearest integer; a half (of an even denominator)
// goes up.
constexpr std::uint64_t ScaleRound(std::uint64_t v, std::uint64_t num, std::uint64_t den) {
    if (den == 0) return std::numeric_limits<std::uint64_t>::max();
    return scale_detail::Saturate((static_cast<unsigned __int128>(v) * num + den / 2) / den);
}

}  // namespace mci
