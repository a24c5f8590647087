// TSet: a set of the values of an enumeration, as the framework's set types are (at most 64
// members). ToInt() gives the bits, member n being bit n.
#pragma once

#include <cstdint>
#include <initializer_list>

namespace scribpak {

template <class E>
class TSet {
public:
    constexpr TSet() = default;
    constexpr TSet(std::initializer_list<E> members) {
        for (E m : members) Include(m);
    }
    static constexpr TSet FromInt(std::uint64_t bits) { TSet s; s.bits_ = bits; return s; }

    constexpr bool Contains(E m) const { return (bits_ & Bit(m)) != 0; }
    constexpr TSet& Include(E m) { bits_ |= Bit(m); return *this; }
    constexpr TSet& Exclude(E m) { bits_ &= ~Bit(m); return *this; }
    constexpr bool Empty() const { return bits_ == 0; }
    constexpr std::uint64_t ToInt() const { return bits_; }

    friend constexpr TSet operator+(TSet a, TSet b) { return FromInt(a.bits_ | b.bits_); }
    friend constexpr TSet operator-(TSet a, TSet b) { return FromInt(a.bits_ & ~b.bits_); }
    friend constexpr TSet operator*(TSet a, TSet b) { return FromInt(a.bits_ & b.bits_); }
    friend constexpr bool operator==(TSet, TSet) = default;

private:
    static constexpr std::uint64_t Bit(E m) { return std::uint64_t{1} << static_cast<unsigned>(m); }
    std::uint64_t bits_ = 0;
};

}  // namespace scribpak
