/*
 * Formats text, converts and compares strings and numbers, and wraps Win32 file calls for callers
 * that hold names as narrow strings. Formatting parses one directive at a time, takes its
 * arguments in order, renders the value and then pads it. File names are widened just before a
 * wide Windows call, and names that come back are narrowed again. Most file functions report
 * failure through their result, while the conversion errors and a few creation failures throw.
 * Attribute queries go through one replaceable, program-wide object that directory listings
 * consult too.
 */
#include "vcl/SysUtils.h"

#include "vcl/Consts.h"

#include <windows.h>

#include <cctype>
#include <charconv>
#include <cstdio>
#include <vector>

namespace {

// Reports the whole format string, not just the bad directive. Being noreturn, it lets Render end
// without a return value.
[[noreturn]] void InvalidFormat(std::string_view Fmt) {
    throw EConvertError(SInvalidFormat, {Fmt});
}

// One parsed directive. A negative Width or Precision means "not given", which differs from zero:
// "%.0f" prints no decimals, "%f" prints two.
struct Directive {
    bool LeftJustify = false;
    int Width = -1;
    int Precision = -1;
    char Type = 0;
};

// Width is a minimum counted in bytes, so longer text is returned whole. With Width 5, "42"
// becomes three blanks and "42", or the reverse when left-justified. A negative width read through
// "*" counts as no width.
std::string Pad(std::string Text, const Directive& D) {
    if (D.Width < 0 || static_cast<int>(Text.size()) >= D.Width) return Text;
    std::string Fill(D.Width - Text.size(), ' ');
    return D.LeftJustify ? Text + Fill : Fill + Text;
}

// Precision on integers is a minimum digit count, filled with zeros after any sign.
std::string ZeroFill(std::string Digits, int Precision) {
    // The sign is set aside so that it doesn't count as a digit and the zeros land behind it: "-5"
    // with precision 3 becomes "-005".
    bool Negative = !Digits.empty() && Digits[0] == '-';
    std::string Body = Negative ? Digits.substr(1) : Digits;
    if (Precision > static_cast<int>(Body.size())) Body.insert(0, Precision - Body.size(), '0');
    return Negative ? "-" + Body : Body;
}

std::string FormatFloat(double Value, const Directive& D) {
    const char* Pattern = D.Type == 'f' ? "%.*f" : D.Type == 'e' ? "%.*E" : "%.*G";
    // Without a precision, fixed notation shows 2 decimals and the other two types use 15.
    int Precision = D.Precision >= 0 ? D.Precision : D.Type == 'f' ? 2 : 15;
    // The largest double has 309 digits before the point, so this leaves room for about 200
    // decimals; snprintf cuts off what is longer.
    char Buffer[512];
    std::snprintf(Buffer, sizeof Buffer, Pattern, Precision, Value);
    return Buffer;
}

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
        // A comma goes in where a multiple of three digits is left. For "1234567.89" IntEnd is 7,
        // so commas precede indexes 1 and 4: "1,234,567.89". The first test keeps "123" from
        // starting with one.
        if (i > IntBegin && (IntEnd - i) % 3 == 0) Grouped += ',';
        Grouped += Plain[i];
    }
    Grouped += Plain.substr(IntEnd);
    return Grouped;
}

// An argument that can't supply the kind its type letter needs leaves the switch by break and ends
// in InvalidFormat, just like an unknown letter. Fmt serves only that error.
std::string Render(std::string_view Fmt, const Directive& D, const TVarRec& Arg) {
    switch (D.Type) {
    case 'd':
        if (auto I = Arg.AsInteger()) return ZeroFill(std::to_string(*I), D.Precision);
        break;
    case 'u':
        // The cast keeps the low 32 bits, so -1 prints as 4294967295.
        if (auto I = Arg.AsInteger())
            return ZeroFill(std::to_string(static_cast<std::uint32_t>(*I)), D.Precision);
        break;
    case 'x':
        if (auto I = Arg.AsInteger()) {
            char Buffer[32];
            std::uint64_t Bits = static_cast<std::uint64_t>(*I);
            // Values that fit 32 bits, signed or unsigned, lose the sign extension: -1 prints as
            // FFFFFFFF instead of sixteen F's. Values outside that range keep all 64 bits.
            if (*I >= INT32_MIN && *I <= UINT32_MAX) Bits &= 0xFFFFFFFFu;
            std::snprintf(Buffer, sizeof Buffer, "%llX", static_cast<unsigned long long>(Bits));
            return ZeroFill(Buffer, D.Precision);
        }
        break;
    case 's':
        // For strings the precision is a maximum in bytes: "%.3s" turns "abcdef" into "abc".
        if (auto S = Arg.AsString())
            return D.Precision >= 0 && static_cast<int>(S->size()) > D.Precision
                       ? S->substr(0, D.Precision)
                       : *S;
        break;
    case 'p':
        if (auto P = Arg.AsPointer()) {
            char Buffer[32];
            // Pointers come out as 16 zero-filled hexadecimal digits; the precision is ignored.
            std::snprintf(Buffer, sizeof Buffer, "%016llX",
                          static_cast<unsigned long long>(reinterpret_cast<std::uintptr_t>(*P)));
            return Buffer;
        }
        break;
    case 'f':
    case 'e':
    case 'g':
        // An integer argument is accepted for a floating-point directive and widened to double.
        if (auto F = Arg.AsFloat()) return FormatFloat(*F, D);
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
    // The only place that consumes arguments: it moves Next on, and running out of them is a
    // format error.
    auto TakeArg = [&]() -> const TVarRec& {
        if (Next >= List.size()) InvalidFormat(Fmt);
        return *List[Next++];
    };
    // Moves i past what it reads. Without any digits the result is 0, so "%.f" means precision 0.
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
        // Digits may be an argument index or a width, and only a following colon tells. The
        // look-ahead leaves i alone, so that the digits of "%5d" are read again as a width.
        std::size_t Digits = i;
        while (Digits < Fmt.size() && std::isdigit(static_cast<unsigned char>(Fmt[Digits]))) ++Digits;
        if (Digits > i && Digits < Fmt.size() && Fmt[Digits] == ':') {
            // The index counts from 0 and later directives go on from it: "%1:s %s" uses the
            // second and third arguments. An index past the list is caught when the argument is
            // taken.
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
        // Type letters work in either case. Hexadecimal digits are upper case for both "x" and
        // "X".
        D.Type = static_cast<char>(std::tolower(static_cast<unsigned char>(Fmt[i])));
        Result += Pad(Render(Fmt, D, TakeArg()), D);
    }
    return Result;
}

std::string SysErrorMessage(unsigned long ErrorCode) {
    char Buffer[512];
    // Some system messages hold insert marks such as %1. No arguments are passed for them, so they
    // must be left as they are. When no message is found the length is 0 and the result is empty.
    DWORD Length = FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                                  nullptr, ErrorCode, 0, Buffer, sizeof Buffer, nullptr);
    // System messages end in a line break, which Trim removes.
    return Trim(std::string_view(Buffer, Length));
}

void RaiseLastOSError() {
    // The code is read before anything else, because building the message calls Windows again and
    // may change it.
    DWORD Code = GetLastError();
    throw EOSError("System Error.  Code: %d.\r\n%s", {Code, SysErrorMessage(Code)});
}

// ---- strings ----

namespace {
// Control characters count as blanks too. The unsigned cast keeps bytes from 0x80 up, negative
// where char is signed, from passing the test.
bool IsBlank(char C) { return static_cast<unsigned char>(C) <= ' '; }
// Only A to Z change, whatever the locale; bytes from 0x80 up stay as they are.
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

// TrimLeft copies its result out of the view before the temporary string from TrimRight is
// destroyed.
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

// Orders by upper-cased byte values, so "_" sorts after the letters. When one text begins the
// other, the shorter comes first: "ab" against "ABC" gives -1.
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

// Digits is a minimum, passed as the "*" precision: 255 with 4 digits gives "00FF". Negative
// values that fit 32 bits show eight digits.
std::string IntToHex(std::int64_t Value, int Digits) { return Format("%.*x", {Digits, Value}); }

// Accepts surrounding blanks, a sign, and a "$" or "0x" prefix for hexadecimal. Value is written
// only on success, so callers must not read it after false.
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
    // 64 bits hold the magnitude of the lowest int, 2147483648, before the sign is applied.
    std::int64_t Magnitude = 0;
    auto [End, Error] = std::from_chars(V.data(), V.data() + V.size(), Magnitude, Base);
    // Parsing has to reach the end of the text, so "12a" fails although "12" was read.
    if (Error != std::errc() || End != V.data() + V.size()) return false;
    std::int64_t Signed = Negative ? -Magnitude : Magnitude;
    // Hexadecimal spells 32-bit patterns, so $FFFFFFFF is -1 as it is for the Windows API.
    if (Base == 16 && !Negative && Magnitude <= 0xFFFFFFFFll) Signed = static_cast<std::int32_t>(Magnitude);
    // An unsigned $FFFFFFFF has become -1 by now and passes; $1FFFFFFFF is still 8589934591 and is
    // refused.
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

// Quotes inside the text are doubled: it's becomes 'it''s'.
std::string QuotedStr(std::string_view S) {
    std::string R = "'";
    for (char C : S) {
        R += C;
        if (C == '\'') R += '\'';
    }
    return R + "'";
}

// ---- files ----

namespace {

bool IsPathDelimiter(char C) { return C == '\\' || C == '/' || C == ':'; }

// Index just after the last delimiter: 0 when there is none, the full size when the name ends in
// one. As a colon counts, "C:a.txt" splits after "C:".
std::size_t FileNameStart(const std::string& FileName) {
    std::size_t i = FileName.size();
    while (i > 0 && !IsPathDelimiter(FileName[i - 1])) --i;
    return i;
}

DWORD AttributesOf(const std::string& Name) {
    return GetFileAttributesW(WideFileName(Name).c_str());
}

// The code page a conversion really uses: the conversions refuse some flags for UTF-8.
UINT ActualCodePage(unsigned CodePage) {
    // The active code page may itself be UTF-8, which a comparison of the CP_ACP placeholder with
    // CP_UTF8 would miss.
    return CodePage == CP_ACP ? GetACP() : CodePage;
}

bool IsUtf8(UINT CodePage) {
    return CodePage == CP_UTF8;
}

} // namespace

// Tries a strict conversion first. If the bytes aren't valid in the code page, a lenient one still
// yields a name, and Exact, which may be null, is set to false.
std::wstring WideFileName(std::string_view Name, unsigned CodePage, bool* Exact) {
    if (Exact) *Exact = true;
    if (Name.empty()) return {};
    const int Length = static_cast<int>(Name.size());
    // The explicit length is needed because a view has no terminator; the size returned therefore
    // counts none either.
    int Size = MultiByteToWideChar(CodePage, MB_ERR_INVALID_CHARS, Name.data(), Length, nullptr, 0);
    DWORD Flags = MB_ERR_INVALID_CHARS;
    if (Size <= 0) {
        if (Exact) *Exact = false;
        // The converting call must use the same flags as the call that measured, or it would fail
        // where the lenient one succeeded.
        Flags = 0;
        Size = MultiByteToWideChar(CodePage, 0, Name.data(), Length, nullptr, 0);
    }
    std::wstring Wide(static_cast<std::size_t>(std::max(Size, 0)), L'\0');
    MultiByteToWideChar(CodePage, Flags, Name.data(), Length, Wide.data(), Size);
    return Wide;
}

std::string NarrowFileName(std::wstring_view Name, unsigned CodePage, bool* Exact) {
    if (Exact) *Exact = true;
    if (Name.empty()) return {};
    const int Length = static_cast<int>(Name.size());
    const UINT Actual = ActualCodePage(CodePage);
    // UTF-8 holds every character: only a lone surrogate has no place there. Elsewhere no
    // look-alike stands in for a character ("l" for "\u0142"), which would name another file.
    const DWORD Flags = IsUtf8(Actual) ? WC_ERR_INVALID_CHARS : WC_NO_BEST_FIT_CHARS;
    BOOL Replaced = FALSE;
    // Windows refuses this pointer for UTF-8. There a lone surrogate makes the strict call fail
    // instead, and the branch below marks the name as replaced.
    BOOL* const Asks = IsUtf8(Actual) ? nullptr : &Replaced;
    int Size = WideCharToMultiByte(Actual, Flags, Name.data(), Length, nullptr, 0, nullptr, Asks);
    DWORD Used = Flags;
    if (Size <= 0) {
        Replaced = TRUE;
        Used = 0;
        Size = WideCharToMultiByte(Actual, 0, Name.data(), Length, nullptr, 0, nullptr, nullptr);
    }
    std::string Narrow(static_cast<std::size_t>(std::max(Size, 0)), '\0');
    // For UTF-8 the default character has to be null as well. Elsewhere "?" replaces what the code
    // page lacks, a character that no Windows file name can contain.
    WideCharToMultiByte(Actual, Used, Name.data(), Length, Narrow.data(), Size,
                        IsUtf8(Actual) ? nullptr : "?", nullptr);
    if (Exact) *Exact = !Replaced;
    return Narrow;
}

// False for a directory, and also whenever the attributes can't be read.
bool FileExists(const std::string& FileName) {
    DWORD A = AttributesOf(FileName);
    return A != INVALID_FILE_ATTRIBUTES && !(A & FILE_ATTRIBUTE_DIRECTORY);
}

bool DirectoryExists(const std::string& Directory) {
    DWORD A = AttributesOf(Directory);
    return A != INVALID_FILE_ATTRIBUTES && (A & FILE_ATTRIBUTE_DIRECTORY);
}

bool CreateDir(const std::string& Dir) {
    return CreateDirectoryW(WideFileName(Dir).c_str(), nullptr) != 0;
}

bool RemoveDir(const std::string& Dir) {
    return RemoveDirectoryW(WideFileName(Dir).c_str()) != 0;
}

bool ForceDirectories(const std::string& Dir) {
    if (Dir.empty()) throw EInOutError(SCannotCreateDir);
    // The full path gives the climb a fixed end, and without its trailing separator
    // ExtractFilePath returns the parent rather than D itself.
    std::string D = ExcludeTrailingBackslash(ExpandFileName(Dir));
    if (DirectoryExists(D)) return true;
    // A drive ("C:"), a root or a share name that does not exist ends the climb.
    std::string Parent = ExtractFilePath(D);
    if (Parent.empty() || Parent == D || ExcludeTrailingBackslash(Parent) == D) return false;
    // Parents come first, because CreateDirectoryW makes one level only. For "C:\a\b" the calls
    // climb to "C:", then create "C:\a" and "C:\a\b" on the way back.
    if (!ForceDirectories(Parent)) return false;
    if (CreateDir(D)) return true;
    // Another process may create D meanwhile. When none did, the caller learns why from the
    // creation's error, not from the look that followed it.
    const DWORD Reason = GetLastError();
    if (DirectoryExists(D)) return true;
    SetLastError(Reason);
    return false;
}

std::string GetCurrentDir() {
    // Called with no buffer, Windows returns the size including the terminator; the second call
    // returns the length without it, hence the resize.
    DWORD Length = GetCurrentDirectoryW(0, nullptr);
    std::wstring R(Length, L'\0');
    Length = GetCurrentDirectoryW(Length, R.data());
    R.resize(Length);
    return NarrowFileName(R);
}

bool SetCurrentDir(const std::string& Dir) {
    return SetCurrentDirectoryW(WideFileName(Dir).c_str()) != 0;
}

bool DeleteFile(const std::string& FileName) {
    return DeleteFileW(WideFileName(FileName).c_str()) != 0;
}

// MoveFileW doesn't overwrite: the call fails when NewName already exists.
bool RenameFile(const std::string& OldName, const std::string& NewName) {
    return MoveFileW(WideFileName(OldName).c_str(), WideFileName(NewName).c_str()) != 0;
}

std::string ExpandFileName(const std::string& FileName) {
    if (FileName.empty()) return GetCurrentDir();
    const std::wstring Wide = WideFileName(FileName);
    DWORD Length = GetFullPathNameW(Wide.c_str(), 0, nullptr, nullptr);
    // A name that Windows can't expand is handed back unchanged.
    if (Length == 0) return FileName;
    std::wstring R(Length, L'\0');
    Length = GetFullPathNameW(Wide.c_str(), Length, R.data(), nullptr);
    R.resize(Length);
    return NarrowFileName(R);
}

// Keeps the trailing delimiter, so that path and ExtractFileName joined give the name again:
// "C:\dir\a.txt" splits into "C:\dir\" and "a.txt".
std::string ExtractFilePath(const std::string& FileName) {
    return FileName.substr(0, FileNameStart(FileName));
}

// Like ExtractFilePath but without the last separator, unless that belongs to a root:
// "C:\dir\a.txt" gives "C:\dir", while "C:\a.txt" gives "C:\".
std::string ExtractFileDir(const std::string& FileName) {
    std::size_t n = FileNameStart(FileName);
    // Keep the separator of a root: "C:\", "\" and "C:".
    if (n > 1 && (FileName[n - 1] == '\\' || FileName[n - 1] == '/') && FileName[n - 2] != ':' &&
        FileName[n - 2] != '\\' && FileName[n - 2] != '/')
        --n;
    return FileName.substr(0, n);
}

std::string ExtractFileName(const std::string& FileName) {
    return FileName.substr(FileNameStart(FileName));
}

std::string ExtractFileExt(const std::string& FileName) {
    std::size_t Start = FileNameStart(FileName);
    std::size_t Dot = FileName.rfind('.');
    // A dot before Start belongs to a directory: "C:\v1.2\readme" has no extension. The result
    // includes the dot.
    return Dot == std::string::npos || Dot < Start ? std::string() : FileName.substr(Dot);
}

// Extension has to bring its own dot. It is appended when the name has none, and an empty one
// removes the old extension.
std::string ChangeFileExt(const std::string& FileName, const std::string& Extension) {
    std::size_t Start = FileNameStart(FileName);
    std::size_t Dot = FileName.rfind('.');
    if (Dot == std::string::npos || Dot < Start) Dot = FileName.size();
    return FileName.substr(0, Dot) + Extension;
}

std::string IncludeTrailingBackslash(const std::string& S) {
    // A colon isn't a separator here, so "C:" becomes "C:\"; an empty string becomes a single
    // backslash.
    return !S.empty() && (S.back() == '\\' || S.back() == '/') ? S : S + '\\';
}

// Removes one separator at most, even that of a root: "C:\" becomes "C:".
std::string ExcludeTrailingBackslash(const std::string& S) {
    return !S.empty() && (S.back() == '\\' || S.back() == '/') ? S.substr(0, S.size() - 1) : S;
}

std::string GetTempDirectory() {
    wchar_t Buffer[MAX_PATH + 1];
    DWORD Length = GetTempPathW(MAX_PATH + 1, Buffer);
    // Zero means failure, and a length beyond the buffer means that nothing usable was written;
    // the current directory then serves instead.
    if (Length == 0 || Length > MAX_PATH + 1) return IncludeTrailingBackslash(GetCurrentDir());
    return IncludeTrailingBackslash(NarrowFileName(std::wstring_view(Buffer, Length)));
}

std::string CreateTempFileName(const std::string& Prefix, const std::string& Directory) {
    std::string Dir = Directory.empty() ? GetTempDirectory() : Directory;
    wchar_t Buffer[MAX_PATH + 1];
    // With 0 as the number Windows picks an unused name and also creates the empty file, which is
    // the caller's to delete.
    if (GetTempFileNameW(WideFileName(Dir).c_str(), WideFileName(Prefix).c_str(), 0, Buffer) == 0)
        throw EInOutError(SCannotCreateTempFile, {Dir, SysErrorMessage(GetLastError())});
    return NarrowFileName(Buffer);
}

// ---- file handles ----

THandle FileOpen(const std::string& FileName, std::uint16_t Mode) {
    // Bits 0 and 1 of Mode select the access, bits 4 to 7 the sharing. Mode 0x42 gives entries 2
    // and 4: read and write, shared for both.
    static const DWORD Access[3] = {GENERIC_READ, GENERIC_WRITE, GENERIC_READ | GENERIC_WRITE};
    static const DWORD Share[5] = {0, 0, FILE_SHARE_READ, FILE_SHARE_WRITE,
                                   FILE_SHARE_READ | FILE_SHARE_WRITE};
    unsigned AccessMode = Mode & 0x03;
    unsigned ShareMode = (Mode & 0xF0) >> 4;
    // The masks let through values up to 3 and 15, more than the tables hold. The error code is
    // set so that callers can treat this like a failed open.
    if (AccessMode > 2 || ShareMode > 4) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return InvalidHandleValue;
    }
    return CreateFileAnyLength(FileName, Access[AccessMode], Share[ShareMode], OPEN_EXISTING,
                               FILE_ATTRIBUTE_NORMAL);
}

THandle CreateFileAnyLength(const std::string& Name, DWORD Access, DWORD Share,
                            DWORD Disposition, DWORD Flags) {
    // Null security attributes mean that child processes don't inherit the handle.
    return CreateFileW(WideFileName(Name).c_str(), Access, Share, nullptr, Disposition, Flags,
                       nullptr);
}

// An existing file is emptied. Sharing is 0, so no other open succeeds until this handle is
// closed.
THandle FileCreate(const std::string& FileName) {
    return CreateFileAnyLength(FileName, GENERIC_READ | GENERIC_WRITE, 0, CREATE_ALWAYS,
                               FILE_ATTRIBUTE_NORMAL);
}

void FileClose(THandle Handle) {
    if (Handle && Handle != InvalidHandleValue) CloseHandle(Handle);
}

// Win32 moves at most 4 GiB - 1 per call; larger transfers go in pieces.
std::int64_t FileRead(THandle Handle, void* Buffer, std::int64_t Count) {
    std::int64_t Done = 0;
    auto* P = static_cast<char*>(Buffer);
    while (Done < Count) {
        // Pieces are at most 1 GiB, well within a DWORD: 3 GiB take three calls.
        DWORD Piece = static_cast<DWORD>(std::min<std::int64_t>(Count - Done, 0x40000000));
        DWORD Got = 0;
        // An error after some data returns the bytes moved so far, and -1 only when there were
        // none. Callers must compare the result with Count.
        if (!ReadFile(Handle, P + Done, Piece, &Got, nullptr)) return Done > 0 ? Done : -1;
        Done += Got;
        // At the end of a file ReadFile succeeds with 0 bytes; without this exit the loop would
        // never finish.
        if (Got < Piece) break;
    }
    return Done;
}

std::int64_t FileWrite(THandle Handle, const void* Buffer, std::int64_t Count) {
    std::int64_t Done = 0;
    auto* P = static_cast<const char*>(Buffer);
    while (Done < Count) {
        DWORD Piece = static_cast<DWORD>(std::min<std::int64_t>(Count - Done, 0x40000000));
        DWORD Put = 0;
        if (!WriteFile(Handle, P + Done, Piece, &Put, nullptr)) return Done > 0 ? Done : -1;
        Done += Put;
        if (Put < Piece) break;
    }
    return Done;
}

// Origin 0, 1 and 2 match FILE_BEGIN, FILE_CURRENT and FILE_END and are passed straight on. The
// result is the new position from the start, so Offset 0 with Origin 1 just asks for it.
std::int64_t FileSeek(THandle Handle, std::int64_t Offset, int Origin) {
    LARGE_INTEGER Distance, NewPosition;
    Distance.QuadPart = Offset;
    if (Origin < 0 || Origin > 2 || !SetFilePointerEx(Handle, Distance, &NewPosition, Origin))
        return -1;
    return NewPosition.QuadPart;
}

// ---- file dates ----

namespace {

// Packs local time as a DOS date in the high word and the time in the low word. Dates before 1980
// can't be expressed and give -1. Years from 2044 set the top bit, so other negative results are
// valid dates.
int DosDateOf(const FILETIME& Utc) {
    FILETIME Local;
    WORD Date = 0, Time = 0;
    if (!FileTimeToLocalFileTime(&Utc, &Local) || !FileTimeToDosDateTime(&Local, &Date, &Time))
        return -1;
    return static_cast<int>((static_cast<DWORD>(Date) << 16) | Time);
}

bool FileTimeOf(int Age, FILETIME& Utc) {
    FILETIME Local;
    return DosDateTimeToFileTime(static_cast<WORD>(static_cast<DWORD>(Age) >> 16),
                                 static_cast<WORD>(Age & 0xFFFF), &Local) &&
           LocalFileTimeToFileTime(&Local, &Utc);
}

} // namespace

// The fields are combined without masks and must be in range: a month of 16 would spill into the
// year. 2024-03-15 10:30:20 gives date 0x586F and time 0x53CA, together 0x586F53CA. Seconds are
// stored halved, so odd ones round down.
int EncodeFileDate(int Year, int Month, int Day, int Hour, int Minute, int Second) {
    DWORD Date = ((Year - 1980) << 9) | (Month << 5) | Day;
    DWORD Time = (Hour << 11) | (Minute << 5) | (Second / 2);
    return static_cast<int>((Date << 16) | Time);
}

void DecodeFileDate(int FileDate, int& Year, int& Month, int& Day, int& Hour, int& Minute,
                    int& Second) {
    // Unsigned, so that shifting a date from 2044 on doesn't drag the sign bit into the year.
    DWORD D = static_cast<DWORD>(FileDate);
    Year = static_cast<int>((D >> 25) + 1980);
    Month = static_cast<int>((D >> 21) & 0x0F);
    Day = static_cast<int>((D >> 16) & 0x1F);
    Hour = static_cast<int>((D >> 11) & 0x1F);
    Minute = static_cast<int>((D >> 5) & 0x3F);
    Second = static_cast<int>((D & 0x1F) * 2);
}

// Returns -1 for a directory as well as for a missing file.
int FileAge(const std::string& FileName) {
    WIN32_FILE_ATTRIBUTE_DATA Data;
    if (!GetFileAttributesExW(WideFileName(FileName).c_str(), GetFileExInfoStandard, &Data) ||
        (Data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY))
        return -1;
    return DosDateOf(Data.ftLastWriteTime);
}

int FileGetDate(THandle Handle) {
    FILETIME Write;
    if (!GetFileTime(Handle, nullptr, nullptr, &Write)) return -1;
    return DosDateOf(Write);
}

// Returns 0 or a Windows error code, not a date.
int FileSetDate(THandle Handle, int Age) {
    FILETIME Utc;
    if (!FileTimeOf(Age, Utc)) return ERROR_INVALID_PARAMETER;
    return SetFileTime(Handle, nullptr, nullptr, &Utc) ? 0 : static_cast<int>(GetLastError());
}

int FileSetDate(const std::string& FileName, int Age) {
    // Changing times needs only the right to write attributes, and the backup flag lets
    // directories be opened too.
    HANDLE H = CreateFileAnyLength(FileName, FILE_WRITE_ATTRIBUTES,
                                   FILE_SHARE_READ | FILE_SHARE_WRITE, OPEN_EXISTING,
                                   FILE_FLAG_BACKUP_SEMANTICS);
    if (H == INVALID_HANDLE_VALUE) return static_cast<int>(GetLastError());
    int Result = FileSetDate(H, Age);
    CloseHandle(H);
    return Result;
}

// ---- file attributes ----

int TFileAttributeAccess::GetAttr(const std::string& FileName) {
    DWORD A = AttributesOf(FileName);
    return A == INVALID_FILE_ATTRIBUTES ? -1 : static_cast<int>(A);
}

int TFileAttributeAccess::SetAttr(const std::string& FileName, int Attr) {
    const auto Value = static_cast<DWORD>(Attr);
    return SetFileAttributesW(WideFileName(FileName).c_str(), Value)
               ? 0
               : static_cast<int>(GetLastError());
}

namespace {
TFileAttributeAccess SystemAttributeAccess;
TFileAttributeAccess* CurrentAttributeAccess = &SystemAttributeAccess;
} // namespace

// Ownership stays with the caller, so Access must live as long as it is installed. Null restores
// the system object; the returned pointer lets a caller put the earlier one back.
TFileAttributeAccess* SetFileAttributeAccess(TFileAttributeAccess* Access) {
    TFileAttributeAccess* Previous = CurrentAttributeAccess;
    CurrentAttributeAccess = Access ? Access : &SystemAttributeAccess;
    return Previous;
}

int FileGetAttr(const std::string& FileName) { return CurrentAttributeAccess->GetAttr(FileName); }

int FileSetAttr(const std::string& FileName, int Attr) {
    return CurrentAttributeAccess->SetAttr(FileName, Attr);
}

// ---- directory listings ----

namespace {

// Fills F from its find data when the entry passes the filter; false to skip it.
bool TakeFoundEntry(TSearchRec& F) {
    F.Name = NarrowFileName(F.FindData.cFileName);
    F.Attr = static_cast<int>(F.FindData.dwFileAttributes);
    // The find data already holds the system's attributes, so only a replacement object is asked.
    // Its -1 keeps the real ones.
    if (CurrentAttributeAccess != &SystemAttributeAccess) {
        int Faked = CurrentAttributeAccess->GetAttr(F.Directory + F.Name);
        if (Faked != -1) F.Attr = Faked;
    }
    // The filter comes after the replacement, so substituted attributes decide what is listed.
    if (F.Attr & F.ExcludeAttr) return false;
    F.Size = (static_cast<std::int64_t>(F.FindData.nFileSizeHigh) << 32) | F.FindData.nFileSizeLow;
    F.Time = DosDateOf(F.FindData.ftLastWriteTime);
    return true;
}

// Starts with the entry already in FindData, so the caller must have loaded one. Returns 0 on a
// match, or the error that ended the search.
int FindMatchingFile(TSearchRec& F) {
    while (!TakeFoundEntry(F))
        if (!FindNextFileW(F.FindHandle, &F.FindData)) return static_cast<int>(GetLastError());
    return 0;
}

} // namespace

int FindFirst(const std::string& Path, int Attr, TSearchRec& F) {
    constexpr int Special = faHidden | faSysFile | faVolumeID | faDirectory;
    // Collects the special kinds that weren't asked for. Attr therefore adds hidden files or
    // directories to the ordinary files rather than selecting them alone.
    F.ExcludeAttr = ~Attr & Special;
    F.Directory = ExtractFilePath(Path);
    F.FindHandle = FindFirstFileW(WideFileName(Path).c_str(), &F.FindData);
    if (F.FindHandle == INVALID_HANDLE_VALUE) return static_cast<int>(GetLastError());
    int Result = FindMatchingFile(F);
    // When nothing matches, the handle is closed here; after a result of 0 the caller must call
    // FindClose.
    if (Result != 0) FindClose(F);
    return Result;
}

int FindNext(TSearchRec& F) {
    if (F.FindHandle == InvalidHandleValue) return ERROR_NO_MORE_FILES;
    if (!FindNextFileW(F.FindHandle, &F.FindData)) return static_cast<int>(GetLastError());
    return FindMatchingFile(F);
}

void FindClose(TSearchRec& F) {
    if (F.FindHandle != InvalidHandleValue) ::FindClose(F.FindHandle);
    // Resetting the handle makes a second close do nothing and a later FindNext report no more
    // files.
    F.FindHandle = InvalidHandleValue;
}
