#include "vcl/IniFiles.h"
#include "vcl/GdiGuards.h"

#include <vector>

// ---- TCustomIniFile ----

int TCustomIniFile::ReadInteger(const std::string& Section, const std::string& Ident, int Default) {
    return StrToIntDef(ReadString(Section, Ident, ""), Default);
}

void TCustomIniFile::WriteInteger(const std::string& Section, const std::string& Ident, int Value) {
    WriteString(Section, Ident, IntToStr(Value));
}

bool TCustomIniFile::ReadBool(const std::string& Section, const std::string& Ident, bool Default) {
    return ReadInteger(Section, Ident, Default ? 1 : 0) != 0;
}

void TCustomIniFile::WriteBool(const std::string& Section, const std::string& Ident, bool Value) {
    WriteString(Section, Ident, Value ? "1" : "0");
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

std::string TIniFile::ReadString(const std::string& Section, const std::string& Ident,
                                 const std::string& Default) {
    return ProfileString(Section.c_str(), Ident.c_str(), Default.c_str(), FileName(), 1);
}

void TIniFile::WriteString(const std::string& Section, const std::string& Ident,
                           const std::string& Value) {
    if (!WritePrivateProfileStringA(Section.c_str(), Ident.c_str(), Value.c_str(),
                                    FileName().c_str()))
        throw EIniFileException(SIniFileWriteError, {FileName()});
}

void TIniFile::ReadSection(const std::string& Section, TStrings* Strings) {
    TUpdateScope<TStrings> Update(Strings);
    Strings->Clear();
    AddNames(ProfileString(Section.c_str(), nullptr, "", FileName(), 2), Strings);
}

void TIniFile::ReadSections(TStrings* Strings) {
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
