// A set of enumeration members stored as a bit mask: bit n for the member
// of ordinal n. `Word` is the stored width.
#pragma once

#include <bit>
#include <cstdint>
#include <initializer_list>
#include <type_traits>

namespace vcl {

// Holds a set of enum members in one integer, so that combining and comparing sets are plain bit
// operations, usable in constant expressions. Bit turns a member into its mask, and the operators
// work on whole words. A member's ordinal must be below the width of Word, since a longer shift is
// undefined.
template <typename E, typename Word = std::uint32_t>
class Set {
    static_assert(std::is_enum_v<E>);

public:
    using Enum = E;
    using Storage = Word;

    constexpr Set() = default;
    constexpr Set(std::initializer_list<E> members) {
        for (E m : members) bits_ |= Bit(m);
    }
    // The bits are taken as they are: one that matches no member stays and counts in Count and ==.
    static constexpr Set FromBits(Word bits) {
        Set s;
        s.bits_ = bits;
        return s;
    }

    constexpr Word Bits() const { return bits_; }
    constexpr bool Contains(E m) const { return (bits_ & Bit(m)) != 0; }
    constexpr bool Empty() const { return bits_ == 0; }
    // std::popcount accepts only unsigned types, so a signed Word is converted first.
    constexpr int Count() const { return std::popcount(static_cast<std::make_unsigned_t<Word>>(bits_)); }

    constexpr Set& Include(E m) {
        bits_ |= Bit(m);
        return *this;
    }
    constexpr Set& Exclude(E m) {
        // A Word narrower than int is promoted by ~, so the result is cast back.
        bits_ &= static_cast<Word>(~Bit(m));
        return *this;
    }
    // Union, difference and intersection: bits 011 and 110 give 111, 001 and 010.
    constexpr Set operator+(Set o) const { return FromBits(static_cast<Word>(bits_ | o.bits_)); }
    constexpr Set operator-(Set o) const { return FromBits(static_cast<Word>(bits_ & ~o.bits_)); }
    constexpr Set operator*(Set o) const { return FromBits(static_cast<Word>(bits_ & o.bits_)); }
    constexpr Set& operator+=(Set o) { return *this = *this + o; }
    constexpr Set& operator-=(Set o) { return *this = *this - o; }
    friend constexpr bool operator==(Set a, Set b) = default;

private:
    static constexpr Word Bit(E m) { return static_cast<Word>(Word{1} << static_cast<unsigned>(m)); }
    Word bits_ = 0;
};

}  // namespace vcl
