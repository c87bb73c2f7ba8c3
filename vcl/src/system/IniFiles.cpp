#include "vcl/IniFiles.h"
#include "vcl/GdiGuards.h"
#include "vcl/TextChars.h"

#include <algorithm>
#include <functional>
#include <optional>
#include <string_view>
#include <vector>

// ---- TCustomIniFile ----

int TCustomIniFile::ReadInteger(const std::string& Section, const std::string& Ident, int Default) {
    return StrToIntDef(ReadString(Section, Ident, ""), Default);
}

void TCustomIniFile::WriteInteger(const std::string& Section, const std::string& Ident, int Value) {
    WriteIniInteger(*this, Section, Ident, Value);
}

bool TCustomIniFile::ReadBool(const std::string& Section, const std::string& Ident, bool Default) {
    return ReadIniBool(*this, Section, Ident, Default);
}

void TCustomIniFile::WriteBool(const std::string& Section, const std::string& Ident, bool Value) {
    WriteIniBool(*this, Section, Ident, Value);
}

bool TCustomIniFile::SectionExists(const std::string& Section) {
    TStringList Keys;
    ReadSection(Section, &Keys);
    return Keys.Count() > 0;
}

bool TCustomIniFile::ValueExists(const std::string& Section, const std::string& Ident) {
    TStringList Keys;
    ReadSection(Section, &Keys);
    return Keys.IndexOf(Ident) >= 0;
}

// ---- TIniFile ----

namespace {

// GetPrivateProfileString fills a buffer and says it was too small only by filling it up:
// grow until the result leaves room (Reserve is 1 for a value, 2 for a list of names).
std::string ProfileString(const char* Section, const char* Key, const char* Default,
                          const std::string& FileName, DWORD Reserve) {
    std::vector<char> Buffer(2048);
    for (;;) {
        DWORD Length =
            GetPrivateProfileStringA(Section, Key, Default, Buffer.data(),
                                     static_cast<DWORD>(Buffer.size()), FileName.c_str());
        if (Length + Reserve < Buffer.size() || Buffer.size() >= (1u << 24))
            return std::string(Buffer.data(), Length);
        Buffer.resize(Buffer.size() * 4);
    }
}

// ---- the file's encoding ----
// The profile functions keep the encoding a file has. One without a byte-order mark holds text
// in a code page; one that begins with the UTF-16 mark holds any text, and the profile
// functions of every Windows and of Wine read and write it as UTF-16. So a file is turned into
// UTF-16 when text beyond ASCII is first written to it, and an old file whose bytes are no
// UTF-8 (text of the system's code page, which is what programs without the UTF-8 manifest
// wrote) is turned into UTF-16 before it is read in a UTF-8 program.

constexpr char Utf16Mark[] = "\xFF\xFE";
constexpr char Utf8Mark[] = "\xEF\xBB\xBF";

bool IsAscii(std::string_view S) {
    return std::all_of(S.begin(), S.end(),
                       [](char C) { return static_cast<unsigned char>(C) < 0x80; });
}

// Where the system keeps a file named without a folder.
std::string ProfilePath(const std::string& FileName) {
    if (FileName.find_first_of("\\/:") != std::string::npos) return FileName;
    char Windows[MAX_PATH] = {};
    const UINT Length = GetWindowsDirectoryA(Windows, MAX_PATH);
    return std::string(Windows, Length) + "\\" + FileName;
}

// The whole file, or nothing when there is none.
std::optional<std::string> ReadWholeFile(const std::string& Path) {
    if (!FileExists(Path)) return std::nullopt;
    TFileStream File(Path, fmOpenRead | fmShareDenyNone);
    std::string Bytes(static_cast<std::size_t>(File.Size()), '\0');
    File.ReadBuffer(Bytes.data(), static_cast<std::int64_t>(Bytes.size()));
    return Bytes;
}

bool IsUtf8(std::string_view Bytes) {
    return Bytes.empty() || MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, Bytes.data(),
                                                static_cast<int>(Bytes.size()), nullptr, 0) > 0;
}

// The code page of the system, which a program without the manifest has as its own.
UINT SystemCodePage() {
    DWORD CodePage = 0;
    if (!GetLocaleInfoEx(LOCALE_NAME_SYSTEM_DEFAULT,
                         LOCALE_IDEFAULTANSICODEPAGE | LOCALE_RETURN_NUMBER,
                         reinterpret_cast<LPWSTR>(&CodePage), sizeof CodePage / sizeof(wchar_t)))
        return 1252;
    return CodePage;
}

// The text of a file as UTF-16 with its mark; false when the file is UTF-16 already.
bool UnicodeText(const std::optional<std::string>& Bytes, std::wstring& Text) {
    if (!Bytes) return true; // a new file
    std::string_view B = *Bytes;
    if (B.starts_with(std::string_view(Utf16Mark, 2))) return false;
    if (B.starts_with(std::string_view(Utf8Mark, 3)))
        Text = ToWide(B.substr(3), CP_UTF8);
    else
        Text = ToWide(B, IsUtf8(B) ? CP_UTF8 : SystemCodePage());
    return true;
}

void WriteUnicodeFile(const std::string& Path, const std::wstring& Text) {
    const std::string Temporary = Path + ".tmp";
    try {
        TFileStream File(Temporary, fmCreate);
        const std::wstring Content = L"\xFEFF" + Text;
        File.WriteBuffer(Content.data(),
                         static_cast<std::int64_t>(Content.size() * sizeof(wchar_t)));
    } catch (const Exception&) {
        DeleteFileA(Temporary.c_str());
        throw EIniFileException(SIniFileWriteError, {Path});
    }
    if (!MoveFileExA(Temporary.c_str(), Path.c_str(), MOVEFILE_REPLACE_EXISTING)) {
        DeleteFileA(Temporary.c_str());
        throw EIniFileException(SIniFileWriteError, {Path});
    }
}

// Turns the file into UTF-16 when Needed says its bytes call for it; the profile functions'
// cache of it is written out first.
void ConvertToUnicode(const std::string& FileName,
                      const std::function<bool(const std::optional<std::string>&)>& Needed) {
    WritePrivateProfileStringA(nullptr, nullptr, nullptr, FileName.c_str());
    const std::string Path = ProfilePath(FileName);
    const std::optional<std::string> Bytes = ReadWholeFile(Path);
    std::wstring Text;
    if (!Needed(Bytes) || !UnicodeText(Bytes, Text)) return;
    WriteUnicodeFile(Path, Text);
}

// Splits a list of NUL-terminated names into Strings.
void AddNames(const std::string& List, TStrings* Strings) {
    std::size_t Start = 0;
    while (Start < List.size()) {
        std::size_t End = List.find('\0', Start);
        if (End == std::string::npos) End = List.size();
        if (End > Start) Strings->Add(List.substr(Start, End - Start));
        Start = End + 1;
    }
}

} // namespace

void TIniFile::ReadyToRead() {
    if (FReadyToRead) return;
    FReadyToRead = true;
    if (GetACP() != CP_UTF8) return;
    ConvertToUnicode(FileName(), [](const std::optional<std::string>& Bytes) {
        return Bytes && !IsUtf8(*Bytes) && !Bytes->starts_with(std::string_view(Utf16Mark, 2));
    });
}

void TIniFile::ReadyToWrite(std::initializer_list<std::string_view> Texts) {
    if (FUnicode || std::all_of(Texts.begin(), Texts.end(), IsAscii)) return;
    FUnicode = true;
    ConvertToUnicode(FileName(), [](const std::optional<std::string>&) { return true; });
}

std::string TIniFile::ReadString(const std::string& Section, const std::string& Ident,
                                 const std::string& Default) {
    ReadyToRead();
    return ProfileString(Section.c_str(), Ident.c_str(), Default.c_str(), FileName(), 1);
}

void TIniFile::WriteString(const std::string& Section, const std::string& Ident,
                           const std::string& Value) {
    ReadyToRead();
    ReadyToWrite({Section, Ident, Value});
    if (!WritePrivateProfileStringA(Section.c_str(), Ident.c_str(), Value.c_str(),
                                    FileName().c_str()))
        throw EIniFileException(SIniFileWriteError, {FileName()});
}

void TIniFile::ReadSection(const std::string& Section, TStrings* Strings) {
    ReadyToRead();
    TUpdateScope<TStrings> Update(Strings);
    Strings->Clear();
    AddNames(ProfileString(Section.c_str(), nullptr, "", FileName(), 2), Strings);
}

void TIniFile::ReadSections(TStrings* Strings) {
    ReadyToRead();
    TUpdateScope<TStrings> Update(Strings);
    Strings->Clear();
    AddNames(ProfileString(nullptr, nullptr, "", FileName(), 2), Strings);
}

void TIniFile::ReadSectionValues(const std::string& Section, TStrings* Strings) {
    TStringList Keys;
    ReadSection(Section, &Keys);
    TUpdateScope<TStrings> Update(Strings);
    Strings->Clear();
    for (int i = 0; i < Keys.Count(); ++i)
        Strings->Add(Keys[i] + '=' + ReadString(Section, Keys[i], ""));
}

void TIniFile::EraseSection(const std::string& Section) {
    if (!WritePrivateProfileStringA(Section.c_str(), nullptr, nullptr, FileName().c_str()))
        throw EIniFileException(SIniFileWriteError, {FileName()});
}

void TIniFile::DeleteKey(const std::string& Section, const std::string& Ident) {
    WritePrivateProfileStringA(Section.c_str(), Ident.c_str(), nullptr, FileName().c_str());
}

void TIniFile::UpdateFile() {
    WritePrivateProfileStringA(nullptr, nullptr, nullptr, FileName().c_str());
}
