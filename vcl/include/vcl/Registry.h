#pragma once
// The registry through the system's Reg* routines: TRegistry works on one open key at a time,
// TRegIniFile reads and writes it like an INI file with a subkey per section.
#include "vcl/Classes.h"

#include <string>

enum TRegDataType { rdUnknown, rdString, rdExpandString, rdInteger, rdBinary };

struct TRegKeyInfo {
    int NumSubKeys = 0;
    int MaxSubKeyLen = 0;
    int NumValues = 0;
    int MaxValueLen = 0;
    int MaxDataLen = 0;
    FILETIME FileTime{};
};

struct TRegDataInfo {
    TRegDataType RegData = rdUnknown;
    int DataSize = 0;
};

// Key paths: one that starts with '\' is taken from RootKey, any other from the open key
// (or RootKey when none is open). The Boolean operations return false on failure; reading
// and writing values raise ERegistryException with the value's name and the system's reason.
class TRegistry : public TObject {
public:
    explicit TRegistry(REGSAM Access = KEY_ALL_ACCESS) : FAccess(Access) {}
    ~TRegistry() override;

    HKEY RootKey() const { return FRootKey; }
    void SetRootKey(HKEY Value); // closes the open key
    HKEY CurrentKey() const { return FCurrentKey; }
    const std::string& CurrentPath() const { return FCurrentPath; }
    // Without lazy writing, CloseKey flushes the key to disk (RegFlushKey) before closing it.
    bool LazyWrite() const { return FLazyWrite; }
    void SetLazyWrite(bool Value) { FLazyWrite = Value; }
    REGSAM Access() const { return FAccess; }
    void SetAccess(REGSAM Value) { FAccess = Value; }

    bool OpenKey(const std::string& Key, bool CanCreate);
    bool OpenKeyReadOnly(const std::string& Key);
    void CloseKey();
    bool CreateKey(const std::string& Key); // creates it and keeps the current key
    bool DeleteKey(const std::string& Key); // with everything below it
    bool KeyExists(const std::string& Key);
    bool HasSubKeys();
    bool GetKeyInfo(TRegKeyInfo& Value);
    void GetKeyNames(TStrings* Strings);
    void GetValueNames(TStrings* Strings);

    bool ValueExists(const std::string& Name);
    bool DeleteValue(const std::string& Name);
    bool GetDataInfo(const std::string& ValueName, TRegDataInfo& Value);
    TRegDataType GetDataType(const std::string& ValueName); // rdUnknown when missing
    int GetDataSize(const std::string& ValueName);          // -1 when missing

    std::string ReadString(const std::string& Name); // "" when missing; raises on other types
    void WriteString(const std::string& Name, const std::string& Value);
    void WriteExpandString(const std::string& Name, const std::string& Value);
    int ReadInteger(const std::string& Name); // raises when missing or of another type
    void WriteInteger(const std::string& Name, int Value);
    bool ReadBool(const std::string& Name) { return ReadInteger(Name) != 0; }
    void WriteBool(const std::string& Name, bool Value) { WriteInteger(Name, Value ? 1 : 0); }
    int ReadBinaryData(const std::string& Name, void* Buffer, int BufSize); // the size read
    void WriteBinaryData(const std::string& Name, const void* Buffer, int BufSize);

protected:
    // Makes Key (owned) the current key, closing the previous one; Path is its full path.
    void ChangeKey(HKEY Key, const std::string& Path);
    HKEY GetBaseKey(bool Relative) const;
    void SetCurrentKey(HKEY Value) { FCurrentKey = Value; }
    // Opens a subkey of the current key for a moment (TRegIniFile's sections); 0 on failure.
    HKEY GetKey(const std::string& Key) const;

private:
    bool IsRelative(const std::string& Key) const { return Key.empty() || Key[0] != '\\'; }
    std::string PathOf(const std::string& Key) const; // the full path a key name means
    void PutData(const std::string& Name, const void* Buffer, DWORD Size, DWORD Type);
    DWORD GetData(const std::string& Name, void* Buffer, DWORD Size, TRegDataType& Type);
    // The names of the current key's subkeys, or of its values.
    void ListNames(TStrings* Strings, bool SubKeys);

    HKEY FRootKey = HKEY_CURRENT_USER;
    HKEY FCurrentKey = nullptr;
    std::string FCurrentPath;
    bool FLazyWrite = true;
    REGSAM FAccess;
};

// The registry as an INI file: FileName is the key the object opens (created when missing)
// below RootKey; a section is a subkey of it and an entry is a value. Integers and booleans
// are written as strings, as TIniFile would; integers read either form.
class TRegIniFile : public TRegistry {
public:
    explicit TRegIniFile(const std::string& FileName, REGSAM Access = KEY_ALL_ACCESS);
    const std::string& FileName() const { return FFileName; }

    using TRegistry::DeleteKey;
    using TRegistry::ReadBool;
    using TRegistry::ReadInteger;
    using TRegistry::ReadString;
    using TRegistry::WriteBool;
    using TRegistry::WriteInteger;
    using TRegistry::WriteString;

    std::string ReadString(const std::string& Section, const std::string& Ident,
                           const std::string& Default);
    void WriteString(const std::string& Section, const std::string& Ident,
                     const std::string& Value);
    int ReadInteger(const std::string& Section, const std::string& Ident, int Default);
    void WriteInteger(const std::string& Section, const std::string& Ident, int Value);
    bool ReadBool(const std::string& Section, const std::string& Ident, bool Default);
    void WriteBool(const std::string& Section, const std::string& Ident, bool Value);
    void ReadSection(const std::string& Section, TStrings* Strings);       // the entry names
    void ReadSections(TStrings* Strings);                                  // the subkey names
    void ReadSectionValues(const std::string& Section, TStrings* Strings); // Name=Value
    void EraseSection(const std::string& Section);
    void DeleteKey(const std::string& Section, const std::string& Ident);

private:
    // Runs Body with the section's key as the current key; false when it cannot be opened.
    template <class F> bool InSection(const std::string& Section, bool Create, F&& Body);
    std::string FFileName;
};
