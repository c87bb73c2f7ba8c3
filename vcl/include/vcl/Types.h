#pragma once
// Basic value types shared by every unit of the class library.
#include <cstdint>
#include <initializer_list>
#include <type_traits>

struct TPoint {
    int X = 0;
    int Y = 0;
    friend bool operator==(const TPoint&, const TPoint&) = default;
};

// A point of 16-bit coordinates, for values stored compactly.
struct TSmallPoint {
    std::int16_t X = 0;
    std::int16_t Y = 0;
    friend bool operator==(const TSmallPoint&, const TSmallPoint&) = default;
};

// Right and Bottom are exclusive.
struct TRect {
    int Left = 0;
    int Top = 0;
    int Right = 0;
    int Bottom = 0;
    int Width() const { return Right - Left; }
    int Height() const { return Bottom - Top; }
    TPoint TopLeft() const { return {Left, Top}; }
    TPoint BottomRight() const { return {Right, Bottom}; }
    bool IsEmpty() const { return Right <= Left || Bottom <= Top; }
    bool Contains(TPoint P) const { return P.X >= Left && P.X < Right && P.Y >= Top && P.Y < Bottom; }
    // Grown by DX on the left and the right and by DY at the top and the bottom; a negative
    // amount shrinks it.
    TRect Inflated(int DX, int DY) const { return {Left - DX, Top - DY, Right + DX, Bottom + DY}; }
    TRect Inflated(int D) const { return Inflated(D, D); }
    TRect Translated(int DX, int DY) const {
        return {Left + DX, Top + DY, Right + DX, Bottom + DY};
    }
    // True when the two share at least one pixel.
    bool Intersects(const TRect& R) const {
        return (Left > R.Left ? Left : R.Left) < (Right < R.Right ? Right : R.Right) &&
               (Top > R.Top ? Top : R.Top) < (Bottom < R.Bottom ? Bottom : R.Bottom);
    }
    friend bool operator==(const TRect&, const TRect&) = default;
};

inline TPoint Point(int X, int Y) { return {X, Y}; }
inline TRect Rect(int Left, int Top, int Right, int Bottom) { return {Left, Top, Right, Bottom}; }
inline TRect Bounds(int Left, int Top, int Width, int Height) {
    return {Left, Top, Left + Width, Top + Height};
}

// A set of the enumerators of an unscoped enumeration whose values lie in 0..63.
template <class E> class TSet {
    static_assert(std::is_enum_v<E>, "TSet holds enumerators");

public:
    constexpr TSet() = default;
    constexpr TSet(std::initializer_list<E> Elements) {
        for (E e : Elements) Bits |= Bit(e);
    }
    static constexpr TSet FromBits(std::uint64_t Bits) {
        TSet s;
        s.Bits = Bits;
        return s;
    }
    constexpr std::uint64_t ToBits() const { return Bits; }
    constexpr bool Contains(E e) const { return (Bits & Bit(e)) != 0; }
    constexpr bool Empty() const { return Bits == 0; }
    constexpr TSet& Include(E e) { Bits |= Bit(e); return *this; }
    constexpr TSet& Exclude(E e) { Bits &= ~Bit(e); return *this; }
    constexpr TSet& operator<<(E e) { return Include(e); }
    constexpr TSet& operator>>(E e) { return Exclude(e); }
    constexpr TSet operator+(TSet o) const { return FromBits(Bits | o.Bits); }
    constexpr TSet operator-(TSet o) const { return FromBits(Bits & ~o.Bits); }
    constexpr TSet operator*(TSet o) const { return FromBits(Bits & o.Bits); }
    constexpr TSet& operator+=(TSet o) { Bits |= o.Bits; return *this; }
    constexpr TSet& operator-=(TSet o) { Bits &= ~o.Bits; return *this; }
    friend constexpr bool operator==(TSet, TSet) = default;

private:
    static constexpr std::uint64_t Bit(E e) { return std::uint64_t(1) << static_cast<unsigned>(e); }
    std::uint64_t Bits = 0;
};
