/*
 * Formats text from a pattern and an argument list, turns Windows error codes into messages or
 * exceptions, and converts, trims and compares strings. Format walks the pattern once, gathers
 * each directive into a small record, then has the value rendered and padded to its width. Numeric
 * conversion rests on one non-throwing parser, and the other variants differ in how they report
 * failure. The string helpers fold case for ASCII letters only and return new strings, leaving
 * their input alone.
 */
#include "vcl/SysUtils.h"

#include "vcl/Consts.h"

#include <windows.h>

#include <cctype>
#include <charconv>
#include <cstdio>
#include <vector>

namespace {

// The message carries the whole format string rather than the directive at fault. Being noreturn,
// it can end a function that returns a value.
[[noreturn]] void InvalidFormat(std::string_view Fmt) {
    throw EConvertError(SInvalidFormat, {Fmt});
}

// A width or precision of -1 means that none was given, which differs from 0: "%f" prints two
// decimals, "%.0f" prints none.
struct Directive {
    bool LeftJustify = false;
    int Width = -1;
    int Precision = -1;
    char Type = 0;
};

// The width is a minimum and never cuts: "42" in a width of 5 gets three blanks, while a longer
// text comes back unchanged.
std::string Pad(std::string Text, const Directive& D) {
    if (D.Width < 0 || static_cast<int>(Text.size()) >= D.Width) return Text;
    std::string Fill(D.Width - Text.size(), ' ');
    return D.LeftJustify ? Text + Fill : Fill + Text;
}

// Precision on integers is a minimum digit count, filled with zeros after any sign.
std::string ZeroFill(std::string Digits, int Precision) {
    // The sign is set aside before the digits are counted, so "-7" with precision 3 becomes
    // "-007".
    bool Negative = !Digits.empty() && Digits[0] == '-';
    std::string Body = Negative ? Digits.substr(1) : Digits;
    if (Precision > static_cast<int>(Body.size())) Body.insert(0, Precision - Body.size(), '0');
    return Negative ? "-" + Body : Body;
}

std::string FormatFloat(double Value, const Directive& D) {
    char Spec[8];
    int Precision = D.Precision;
    switch (D.Type) {
    // The doubled percent sign leaves "%.*f" in Spec, and the precision then travels as an
    // argument of the second snprintf.
    case 'f': std::snprintf(Spec, sizeof Spec, "%%.*f"); if (Precision < 0) Precision = 2; break;
    case 'e': std::snprintf(Spec, sizeof Spec, "%%.*E"); if (Precision < 0) Precision = 15; break;
    default: std::snprintf(Spec, sizeof Spec, "%%.*G"); if (Precision < 0) Precision = 15; break;
    }
    char Buffer[512];
    std::snprintf(Buffer, sizeof Buffer, Spec, Precision, Value);
    return Buffer;
}

// Prints the plain number first and copies it with commas. For 1234567.891 the integer part ends
// at 7, so commas go in before positions 1 and 4, giving 1,234,567.89.
std::string FormatNumber(double Value, int Precision) {
    char Buffer[512];
    std::snprintf(Buffer, sizeof Buffer, "%.*f", Precision < 0 ? 2 : Precision, Value);
    std::string_view Plain = Buffer;
    std::size_t IntBegin = Plain[0] == '-' ? 1 : 0;
    // With precision 0 there is no point and find returns npos; the minimum then makes the integer
    // part run to the end.
    std::size_t IntEnd = std::min(Plain.find('.'), Plain.size());
    std::string Grouped(Plain.substr(0, IntBegin));
    for (std::size_t i = IntBegin; i < IntEnd; ++i) {
        // The first digit is excluded, otherwise -123 would come out as -,123.
        if (i > IntBegin && (IntEnd - i) % 3 == 0) Grouped += ',';
        Grouped += Plain[i];
    }
    Grouped += Plain.substr(IntEnd);
    return Grouped;
}

// An argument of the wrong kind breaks out of its case and ends, like an unknown letter, in
// InvalidFormat.
std::string Render(std::string_view Fmt, const Directive& D, const TVarRec& Arg) {
    switch (D.Type) {
    case 'd':
        if (auto I = Arg.AsInteger()) return ZeroFill(std::to_string(*I), D.Precision);
        break;
    case 'u':
        if (auto I = Arg.AsInteger())
            return ZeroFill(std::to_string(static_cast<std::uint32_t>(*I)), D.Precision);
        break;
    case 'x':
        if (auto I = Arg.AsInteger()) {
            char Buffer[32];
            std::uint64_t Bits = static_cast<std::uint64_t>(*I);
            // Values that fit in 32 bits print as 32-bit patterns, so -1 gives FFFFFFFF and not
            // sixteen digits. Larger values keep all 64 bits.
            if (*I >= INT32_MIN && *I <= UINT32_MAX) Bits &= 0xFFFFFFFFu;
            std::snprintf(Buffer, sizeof Buffer, "%llX", static_cast<unsigned long long>(Bits));
            return ZeroFill(Buffer, D.Precision);
        }
        break;
    case 's':
        // For strings the precision is a maximum length: "%.3s" turns "abcdef" into "abc".
        if (auto S = Arg.AsString())
            return D.Precision >= 0 && static_cast<int>(S->size()) > D.Precision
                       ? S->substr(0, D.Precision)
                       : *S;
        break;
    case 'p':
        if (auto P = Arg.AsPointer()) {
            char Buffer[32];
            std::snprintf(Buffer, sizeof Buffer, "%016llX",
                          static_cast<unsigned long long>(reinterpret_cast<std::uintptr_t>(*P)));
            return Buffer;
        }
        break;
    case 'f':
    case 'e':
    case 'g':
        if (auto F = Arg.AsFloat()) return FormatFloat(*F, D);
        // Integers are accepted by the floating point directives, so a caller need not convert
        // them.
        if (auto I = Arg.AsInteger()) return FormatFloat(static_cast<double>(*I), D);
        break;
    case 'n':
        if (auto F = Arg.AsFloat()) return FormatNumber(*F, D.Precision);
        if (auto I = Arg.AsInteger()) return FormatNumber(static_cast<double>(*I), D.Precision);
        break;
    }
    InvalidFormat(Fmt);
}

} // namespace

std::string Format(std::string_view Fmt, TFormatArgs Args) {
    std::vector<const TVarRec*> List;
    for (const TVarRec& A : Args) List.push_back(&A);
    std::size_t Next = 0;
    // The bound is checked when an argument is taken, so it also catches an explicit index that
    // points past the list.
    auto TakeArg = [&]() -> const TVarRec& {
        if (Next >= List.size()) InvalidFormat(Fmt);
        return *List[Next++];
    };
    // Leaves i just behind the number. Without any digits it returns 0, so "%.d" means precision
    // 0; a '*' uses up one argument.
    auto ReadNumber = [&](std::size_t& i) {
        if (i < Fmt.size() && Fmt[i] == '*') {
            ++i;
            auto N = TakeArg().AsInteger();
            if (!N) InvalidFormat(Fmt);
            return static_cast<int>(*N);
        }
        int N = 0;
        while (i < Fmt.size() && std::isdigit(static_cast<unsigned char>(Fmt[i])))
            N = N * 10 + (Fmt[i++] - '0');
        return N;
    };

    std::string Result;
    for (std::size_t i = 0; i < Fmt.size(); ++i) {
        if (Fmt[i] != '%') {
            Result += Fmt[i];
            continue;
        }
        if (++i >= Fmt.size()) InvalidFormat(Fmt);
        if (Fmt[i] == '%') {
            Result += '%';
            continue;
        }
        Directive D;
        // Digits are an argument index only if a colon follows them, so look ahead before reading:
        // "%1:s" picks an argument, "%10s" sets a width.
        std::size_t Digits = i;
        while (Digits < Fmt.size() && std::isdigit(static_cast<unsigned char>(Fmt[Digits]))) ++Digits;
        if (Digits > i && Digits < Fmt.size() && Fmt[Digits] == ':') {
            // The index counts from zero and moves the cursor for good: after "%1:s" a plain "%s"
            // takes argument 2.
            Next = static_cast<std::size_t>(ReadNumber(i));
            ++i;
        }
        if (i < Fmt.size() && Fmt[i] == '-') {
            D.LeftJustify = true;
            ++i;
        }
        if (i < Fmt.size() && (Fmt[i] == '*' || std::isdigit(static_cast<unsigned char>(Fmt[i]))))
            D.Width = ReadNumber(i);
        if (i < Fmt.size() && Fmt[i] == '.') {
            ++i;
            D.Precision = ReadNumber(i);
        }
        if (i >= Fmt.size()) InvalidFormat(Fmt);
        D.Type = static_cast<char>(std::tolower(static_cast<unsigned char>(Fmt[i])));
        // The value is taken after any '*' arguments, so "%*d" with 5 and 42 prints 42 in a width
        // of 5.
        Result += Pad(Render(Fmt, D, TakeArg()), D);
    }
    return Result;
}

std::string SysErrorMessage(unsigned long ErrorCode) {
    char Buffer[512];
    // Inserts are ignored because no arguments are passed for them. On failure the length is 0 and
    // the result is an empty string.
    DWORD Length = FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                                  nullptr, ErrorCode, 0, Buffer, sizeof Buffer, nullptr);
    return Trim(std::string_view(Buffer, Length));
}

void RaiseLastOSError() {
    // Read the code before anything else, since later API calls may overwrite it.
    DWORD Code = GetLastError();
    throw EOSError("System Error.  Code: %d.\r\n%s", {Code, SysErrorMessage(Code)});
}

// ---- strings ----

namespace {
// The cast keeps bytes from 128 up from turning negative and counting as blanks. Control
// characters do count.
bool IsBlank(char C) { return static_cast<unsigned char>(C) <= ' '; }
char AsciiLower(char C) { return C >= 'A' && C <= 'Z' ? static_cast<char>(C + 32) : C; }
char AsciiUpper(char C) { return C >= 'a' && C <= 'z' ? static_cast<char>(C - 32) : C; }
} // namespace

std::string TrimLeft(std::string_view S) {
    std::size_t i = 0;
    while (i < S.size() && IsBlank(S[i])) ++i;
    return std::string(S.substr(i));
}

std::string TrimRight(std::string_view S) {
    std::size_t n = S.size();
    while (n > 0 && IsBlank(S[n - 1])) --n;
    return std::string(S.substr(0, n));
}

std::string Trim(std::string_view S) { return TrimLeft(TrimRight(S)); }

std::string LowerCase(std::string_view S) {
    std::string R(S);
    for (char& C : R) C = AsciiLower(C);
    return R;
}

std::string UpperCase(std::string_view S) {
    std::string R(S);
    for (char& C : R) C = AsciiUpper(C);
    return R;
}

// The sign of the result gives the order, its size has no fixed meaning. A text that is a prefix
// of the other sorts first: "ab" against "ABCD" gives -2.
int CompareText(std::string_view A, std::string_view B) {
    std::size_t n = std::min(A.size(), B.size());
    for (std::size_t i = 0; i < n; ++i) {
        int d = static_cast<unsigned char>(AsciiUpper(A[i])) - static_cast<unsigned char>(AsciiUpper(B[i]));
        if (d != 0) return d;
    }
    return static_cast<int>(A.size()) - static_cast<int>(B.size());
}

bool SameText(std::string_view A, std::string_view B) { return CompareText(A, B) == 0; }

std::string IntToStr(std::int64_t Value) { return std::to_string(Value); }

// Digits is a minimum, fed to the '*': 255 with 4 digits gives 00FF.
std::string IntToHex(std::int64_t Value, int Digits) { return Format("%.*x", {Digits, Value}); }

// Value is written only on success. The sign comes before the base prefix, so "-$10" is read as
// -16.
bool TryStrToInt(std::string_view S, int& Value) {
    std::string T = Trim(S);
    std::string_view V = T;
    bool Negative = false;
    if (!V.empty() && (V[0] == '-' || V[0] == '+')) {
        Negative = V[0] == '-';
        V.remove_prefix(1);
    }
    int Base = 10;
    if (!V.empty() && V[0] == '$') {
        Base = 16;
        V.remove_prefix(1);
    } else if (V.size() > 2 && V[0] == '0' && (V[1] == 'x' || V[1] == 'X')) {
        Base = 16;
        V.remove_prefix(2);
    }
    if (V.empty()) return false;
    // Parsing in 64 bits lets the range check below decide: "-2147483648" passes and "2147483648"
    // fails, without overflow on the way.
    std::int64_t Magnitude = 0;
    auto [End, Error] = std::from_chars(V.data(), V.data() + V.size(), Magnitude, Base);
    // Parsing must reach the end of the text, so "12a" is refused rather than read as 12.
    if (Error != std::errc() || End != V.data() + V.size()) return false;
    std::int64_t Signed = Negative ? -Magnitude : Magnitude;
    // Hexadecimal spells 32-bit patterns, so $FFFFFFFF is -1 as it is for the Windows API.
    if (Base == 16 && !Negative && Magnitude <= 0xFFFFFFFFll) Signed = static_cast<std::int32_t>(Magnitude);
    if (Signed < INT32_MIN || Signed > INT32_MAX) return false;
    Value = static_cast<int>(Signed);
    return true;
}

int StrToInt(std::string_view S) {
    int Value;
    if (!TryStrToInt(S, Value)) throw EConvertError(SInvalidInteger, {S});
    return Value;
}

int StrToIntDef(std::string_view S, int Default) {
    int Value;
    return TryStrToInt(S, Value) ? Value : Default;
}

// Quotes inside the text are doubled, so it's becomes 'it''s'.
std::string QuotedStr(std::string_view S) {
    std::string R = "'";
    for (char C : S) {
        R += C;
        if (C == '\'') R += '\'';
    }
    return R + "'";
}
