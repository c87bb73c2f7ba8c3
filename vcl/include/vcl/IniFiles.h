#pragma once
// INI files through the system's profile routines (GetPrivateProfileStringA and its kin).
//
// A FileName without a folder ("app.ini") names a file in the Windows folder, as the system
// resolves it; pass a full path to keep the file elsewhere. The system trims blanks around
// values and one pair of matching quotes, and caches files: UpdateFile writes its cache out.
//
// Encoding: a file that holds only ASCII stays as it is. The first write of text beyond ASCII
// (a section, key or value in any language) turns the file into UTF-16 with its byte-order
// mark, which the profile functions read and write as such; its earlier text comes along. In a
// UTF-8 program an old file without a mark whose bytes are no UTF-8 is taken to be in the
// system's code page, what programs without the UTF-8 manifest wrote, and is turned into
// UTF-16 before the first read, so that it reads as it was written.
#include "vcl/Classes.h"

#include <initializer_list>
#include <string>
#include <string_view>

// Numbers and flags as an INI-style store keeps them, over its own ReadInteger and WriteString:
// TCustomIniFile, and TRegIniFile, which is a TRegistry rather than a TCustomIniFile.
template <class TStore>
bool ReadIniBool(TStore& Store, const std::string& Section, const std::string& Ident,
                 bool Default) {
    return Store.ReadInteger(Section, Ident, Default ? 1 : 0) != 0;
}
template <class TStore>
void WriteIniInteger(TStore& Store, const std::string& Section, const std::string& Ident,
                     int Value) {
    Store.WriteString(Section, Ident, IntToStr(Value));
}
template <class TStore>
void WriteIniBool(TStore& Store, const std::string& Section, const std::string& Ident, bool Value) {
    Store.WriteString(Section, Ident, Value ? "1" : "0");
}

class TCustomIniFile : public TObject {
public:
    explicit TCustomIniFile(std::string FileName) : FFileName(std::move(FileName)) {}
    const std::string& FileName() const { return FFileName; }

    virtual std::string ReadString(const std::string& Section, const std::string& Ident,
                                   const std::string& Default) = 0;
    virtual void WriteString(const std::string& Section, const std::string& Ident,
                             const std::string& Value) = 0;
    // Decimal or $hex; Default when the entry is missing or no number.
    virtual int ReadInteger(const std::string& Section, const std::string& Ident, int Default);
    virtual void WriteInteger(const std::string& Section, const std::string& Ident, int Value);
    // Stored as "1" and "0"; any other number reads as true.
    virtual bool ReadBool(const std::string& Section, const std::string& Ident, bool Default);
    virtual void WriteBool(const std::string& Section, const std::string& Ident, bool Value);

    virtual void ReadSection(const std::string& Section, TStrings* Strings) = 0; // the keys
    virtual void ReadSections(TStrings* Strings) = 0;
    virtual void ReadSectionValues(const std::string& Section, TStrings* Strings) = 0; // Key=Value
    virtual void EraseSection(const std::string& Section) = 0;
    virtual void DeleteKey(const std::string& Section, const std::string& Ident) = 0;
    virtual void UpdateFile() = 0;

    bool SectionExists(const std::string& Section);
    virtual bool ValueExists(const std::string& Section, const std::string& Ident);

private:
    std::string FFileName;
};

// Writing failures raise EIniFileException ("Unable to write to <file>").
class TIniFile : public TCustomIniFile {
public:
    using TCustomIniFile::TCustomIniFile;

    std::string ReadString(const std::string& Section, const std::string& Ident,
                           const std::string& Default) override;
    void WriteString(const std::string& Section, const std::string& Ident,
                     const std::string& Value) override;
    void ReadSection(const std::string& Section, TStrings* Strings) override;
    void ReadSections(TStrings* Strings) override;
    void ReadSectionValues(const std::string& Section, TStrings* Strings) override;
    void EraseSection(const std::string& Section) override;
    void DeleteKey(const std::string& Section, const std::string& Ident) override;
    void UpdateFile() override;

private:
    void ReadyToRead();
    void ReadyToWrite(std::initializer_list<std::string_view> Texts);

    bool FReadyToRead = false; // an old file in the system's code page was made readable
    bool FUnicode = false;     // the file holds UTF-16
};
