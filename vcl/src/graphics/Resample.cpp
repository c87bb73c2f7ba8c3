/*
 * Scales a bitmap by area averaging, with an optional key colour for transparency. Spans works out
 * for each axis which source pixels an output pixel covers and by how much; ResampleBitmap
 * multiplies the two weights and averages the colours. The arithmetic is in whole numbers until
 * the final rounding.
 */
#include "vcl/Graphics.h"

#include <algorithm>
#include <cstdint>

namespace {

// How much of each source pixel along one axis an output pixel covers, in units of 1/Length of
// a source pixel: whole numbers, so that equal shares are equal and edges come out the same on
// both sides of a picture.
struct TSpan {
    int First = 0;
    std::vector<std::int64_t> Weights;
};

// A source pixel is Length units wide and an output pixel SourceLength units, so each list of
// weights adds up to SourceLength. Going from 3 to 2 pixels gives {2, 1} from pixel 0 and {1, 2}
// from pixel 1. Length must not be 0.
std::vector<TSpan> Spans(int SourceLength, int Length) {
    std::vector<TSpan> Result(static_cast<std::size_t>(Length));
    for (int I = 0; I < Length; ++I) {
        const std::int64_t From = std::int64_t(I) * SourceLength;
        const std::int64_t To = From + SourceLength;
        TSpan& S = Result[static_cast<std::size_t>(I)];
        S.First = static_cast<int>(From / Length);
        for (std::int64_t P = S.First; P < SourceLength && P * Length < To; ++P)
            S.Weights.push_back(std::min(To, (P + 1) * Length) - std::max(From, P * Length));
    }
    return Result;
}

} // namespace

void ResampleBitmap(const TBitmap& Source, TBitmap& Dest, int Width, int Height,
                    std::optional<TColor> KeyColor) {
    // Dest is resized before Source is read, so they must be different bitmaps.
    Dest.SetPixelFormat(pf24bit);
    Dest.SetSize(Width, Height);
    if (Source.Empty() || Width <= 0 || Height <= 0) return;
    const std::vector<TColor> Pixels = Source.ColorPixels();
    const int SourceWidth = Source.Width();
    const std::vector<TSpan> Across = Spans(SourceWidth, Width);
    const std::vector<TSpan> Down = Spans(Source.Height(), Height);
    for (int Y = 0; Y < Height; ++Y) {
        auto* Row = static_cast<std::uint8_t*>(Dest.ScanLine(Y));
        const TSpan& V = Down[static_cast<std::size_t>(Y)];
        for (int X = 0; X < Width; ++X) {
            const TSpan& H = Across[static_cast<std::size_t>(X)];
            std::int64_t Key = 0, Total = 0, R = 0, G = 0, B = 0;
            for (std::size_t J = 0; J < V.Weights.size(); ++J) {
                const std::size_t Line = (V.First + J) * static_cast<std::size_t>(SourceWidth);
                for (std::size_t I = 0; I < H.Weights.size(); ++I) {
                    const std::int64_t W = V.Weights[J] * H.Weights[I];
                    const TColor C = Pixels[Line + H.First + I];
                    Total += W;
                    if (KeyColor && C == *KeyColor) {
                        // Key pixels count towards the area but stay out of the sums, so the key
                        // colour does not tint the edges.
                        Key += W;
                        continue;
                    }
                    R += W * (C & 0xFF);
                    G += W * ((C >> 8) & 0xFF);
                    B += W * ((C >> 16) & 0xFF);
                }
            }
            std::uint8_t* P = Row + 3 * X;
            // Half and half keeps the ink: a line one pixel wide never vanishes.
            const std::int64_t Ink = Total - Key;
            // Past this test Ink is at least half of Total and so above 0, which makes the
            // division in Mean valid.
            if (Key > Ink) {
                const TColor C = KeyColor.value_or(clBlack);
                // Rows of 24-bit bitmaps hold blue, green, red, while a TColor has red in its low
                // byte.
                P[0] = static_cast<std::uint8_t>((C >> 16) & 0xFF);
                P[1] = static_cast<std::uint8_t>((C >> 8) & 0xFF);
                P[2] = static_cast<std::uint8_t>(C & 0xFF);
                continue;
            }
            auto Mean = [Ink](std::int64_t Sum) {
                // Adding half of Ink rounds to nearest: 10 over 4 gives 12 / 4 = 3.
                return static_cast<std::uint8_t>((Sum + Ink / 2) / Ink);
            };
            P[0] = Mean(B);
            P[1] = Mean(G);
            P[2] = Mean(R);
        }
    }
}
