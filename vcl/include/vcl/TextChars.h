#pragma once
// Text walked by whole characters, and text across the system's wide (W) boundary.
//
// Strings hold text in the program's code page: UTF-8 in a program that carries the manifest
// of kelorvo_utf8_manifest, else the system's single- or double-byte code page. Code that
// shortens, steps through or picks out characters of a string goes through these, so that a
// boundary never falls inside a character's bytes; in UTF-8 a character outside the basic
// plane is one sequence, so the surrogate pair it becomes in UTF-16 is never cut either.
#include "vcl/SysUtils.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

// The index where the character that begins at Index ends (S.size() at most).
std::size_t NextCharIndex(std::string_view S, std::size_t Index);
// The index where the character that ends at Index begins (0 at least).
std::size_t PrevCharIndex(std::string_view S, std::size_t Index);
// The length of the longest start of S that is whole characters and at most Limit bytes: where
// text given into a buffer of Limit bytes ends.
std::size_t WholeCharsWithin(std::string_view S, std::size_t Limit);
// The character that begins at Index, as a Unicode code point (U+FFFD for bytes that are no
// character of the code page).
char32_t CharCodeAt(std::string_view S, std::size_t Index);
// The character of a code point in the program's code page.
std::string CharOfCode(char32_t Code);

// The character of a key message (WM_CHAR, WM_SYSCHAR, CM_DIALOGCHAR) as text of the program's
// code page: a byte of the code page, or, for a character of several bytes, the code point the
// application's loop gives it (every value from 0x80 in UTF-8, above 0xFF elsewhere).
std::string KeyCharText(std::uint32_t Char);
bool KeyCharIsCodePoint(std::uint32_t Char);

// Between the program's code page and UTF-16, for the system's W functions and for messages
// that carry UTF-16 (WM_CHAR of a Unicode window). Bytes that are no text become U+FFFD.
// ToWide reads another code page where one is given (0: the program's).
std::wstring ToWide(std::string_view S, unsigned CodePage = 0);
std::string FromWide(std::wstring_view S);

// Text of the program's code page measured and painted through the W functions: the A forms of
// GDI read text in the code page of the selected font's character set (1252 for most fonts),
// not the program's, and would show UTF-8 as other characters.
int DrawProgramText(HDC DC, std::string_view Text, RECT& R, UINT Format);
SIZE ProgramTextExtent(HDC DC, std::string_view Text);
BOOL ProgramTextOut(HDC DC, int X, int Y, UINT Options, const RECT* R, std::string_view Text);
