/*
 * Steps through narrow text by whole characters of the active code page and draws it with the wide
 * GDI calls. Positions are byte offsets from 0. The stepping functions share one length rule,
 * which handles UTF-8 and double-byte code pages separately. Text is converted to UTF-16 for
 * Windows and for reading character codes, and back for text made from a code.
 */
#include "vcl/TextChars.h"

#include <algorithm>

namespace {

bool IsContinuation(unsigned char B) {
    return (B & 0xC0) == 0x80;
}

// Bytes of the UTF-8 sequence that begins at Index, 1 for a byte that begins none: a broken
// sequence counts byte by byte, so that walking it always moves on.
std::size_t Utf8Length(std::string_view S, std::size_t Index) {
    const auto Lead = static_cast<unsigned char>(S[Index]);
    // 0xC0 and 0xC1 could only begin overlong forms, and bytes from 0xF5 up would exceed U+10FFFF,
    // so they count as single bytes.
    const std::size_t Length = Lead < 0xC2   ? 1
                               : Lead < 0xE0 ? 2
                               : Lead < 0xF0 ? 3
                               : Lead < 0xF5 ? 4
                                             : 1;
    if (Length == 1 || Index + Length > S.size()) return 1;
    for (std::size_t I = 1; I < Length; ++I)
        if (!IsContinuation(static_cast<unsigned char>(S[Index + I]))) return 1;
    return Length;
}

std::size_t CharLength(std::string_view S, std::size_t Index) {
    const UINT CodePage = GetACP();
    if (CodePage == CP_UTF8) return Utf8Length(S, Index);
    const bool Lead = IsDBCSLeadByteEx(CodePage, static_cast<BYTE>(S[Index]));
    // A lead byte at the very end has no partner and counts alone.
    return Lead && Index + 1 < S.size() ? 2 : 1;
}

} // namespace

std::size_t NextCharIndex(std::string_view S, std::size_t Index) {
    if (Index >= S.size()) return S.size();
    return Index + CharLength(S, Index);
}

std::size_t PrevCharIndex(std::string_view S, std::size_t Index) {
    Index = std::min(Index, S.size());
    if (Index == 0) return 0;
    if (GetACP() == CP_UTF8) {
        // A sequence is at most four bytes: look back that far for the lead that reaches Index.
        for (std::size_t Back = 1; Back <= 4 && Back <= Index; ++Back) {
            const std::size_t Start = Index - Back;
            if (IsContinuation(static_cast<unsigned char>(S[Start])) && Back < 4) continue;
            // The lead must reach exactly to Index. For bytes 61 C3 A9 and Index 3, the lead at 1
            // has length 2 and is returned; otherwise one byte is stepped back.
            return Start + Utf8Length(S, Start) == Index ? Start : Index - 1;
        }
        return Index - 1;
    }
    // A trail byte of a double-byte code page may look like a lead: only a walk from the
    // start tells where characters begin.
    std::size_t Start = 0;
    for (std::size_t Next = 0; Next < Index; Next = NextCharIndex(S, Next))
        Start = Next;
    return Start;
}

// Longest prefix of at most Limit bytes that splits no character: 61 C3 A9 with Limit 2 gives 1.
// As Limit is below the size here, the loop ends at the latest when Next reaches the end.
std::size_t WholeCharsWithin(std::string_view S, std::size_t Limit) {
    if (Limit >= S.size()) return S.size();
    std::size_t End = 0;
    for (std::size_t Next = NextCharIndex(S, 0); Next <= Limit; Next = NextCharIndex(S, Next))
        End = Next;
    return End;
}

char32_t CharCodeAt(std::string_view S, std::size_t Index) {
    if (Index >= S.size()) return 0;
    const std::wstring Wide = ToWide(S.substr(Index, NextCharIndex(S, Index) - Index));
    if (Wide.empty()) return 0xFFFD;
    const char32_t First = Wide[0];
    if (First >= 0xD800 && First < 0xDC00 && Wide.size() > 1 && Wide[1] >= 0xDC00 &&
        Wide[1] < 0xE000)
        return 0x10000 + ((First - 0xD800) << 10) + (Wide[1] - 0xDC00);
    return First;
}

std::string CharOfCode(char32_t Code) {
    if (Code < 0x10000) return FromWide(std::wstring(1, static_cast<wchar_t>(Code)));
    // Codes above 0xFFFF need two UTF-16 units. The remaining 20 bits are split in half, so Code
    // mustn't exceed 0x10FFFF.
    Code -= 0x10000;
    const wchar_t Pair[2] = {static_cast<wchar_t>(0xD800 + (Code >> 10)),
                             static_cast<wchar_t>(0xDC00 + (Code & 0x3FF))};
    return FromWide(std::wstring_view(Pair, 2));
}

int DrawProgramText(HDC DC, std::string_view Text, RECT& R, UINT Format) {
    const std::wstring Wide = ToWide(Text);
    return DrawTextW(DC, Wide.c_str(), static_cast<int>(Wide.size()), &R, Format);
}

SIZE ProgramTextExtent(HDC DC, std::string_view Text) {
    const std::wstring Wide = ToWide(Text);
    // Stays zero if measuring fails.
    SIZE Size{};
    GetTextExtentPoint32W(DC, Wide.c_str(), static_cast<int>(Wide.size()), &Size);
    return Size;
}

BOOL ProgramTextOut(HDC DC, int X, int Y, UINT Options, const RECT* R, std::string_view Text) {
    const std::wstring Wide = ToWide(Text);
    return ExtTextOutW(DC, X, Y, Options, R, Wide.c_str(), static_cast<UINT>(Wide.size()), nullptr);
}

// From 0x80 to 0xFF the value is a code point only under UTF-8, where such a byte alone is no
// character. 0xE9 then becomes C3 A9; in other code pages it stays one byte.
bool KeyCharIsCodePoint(std::uint32_t Char) {
    return Char > 0xFF || (Char >= 0x80 && GetACP() == CP_UTF8);
}

std::string KeyCharText(std::uint32_t Char) {
    return KeyCharIsCodePoint(Char) ? CharOfCode(Char) : std::string(1, static_cast<char>(Char));
}

std::wstring ToWide(std::string_view S, unsigned CodePage) {
    if (S.empty()) return {};
    const int Size = static_cast<int>(S.size());
    // Without flags, invalid bytes are replaced instead of failing the whole text.
    const int Length = MultiByteToWideChar(CodePage, 0, S.data(), Size, nullptr, 0);
    std::wstring Wide(static_cast<std::size_t>(Length), L'\0');
    MultiByteToWideChar(CodePage, 0, S.data(), Size, Wide.data(), Length);
    return Wide;
}

std::string FromWide(std::wstring_view S) {
    if (S.empty()) return {};
    const int Size = static_cast<int>(S.size());
    const int Length = WideCharToMultiByte(CP_ACP, 0, S.data(), Size, nullptr, 0, nullptr, nullptr);
    std::string Text(static_cast<std::size_t>(Length), '\0');
    WideCharToMultiByte(CP_ACP, 0, S.data(), Size, Text.data(), Length, nullptr, nullptr);
    return Text;
}
