/*
 * Wraps the Windows registry in an object with a root key and at most one current key, and on top
 * of that offers sections and idents in the manner of an ini file. GetBaseKey picks the handle an
 * operation starts from: the current key for relative paths, or the root key otherwise and while
 * none is open. Reads of values ask for type and size first and then fetch the data, while writes
 * all pass through PutData. The ini layer makes a section's key current for the length of one
 * operation, so the inherited value methods work on that section unchanged.
 */
#include "vcl/Registry.h"
#include "vcl/GdiGuards.h"
#include "vcl/IniFiles.h"

#include <vector>

namespace {

std::string Reason(LONG Code) {
    return SysErrorMessage(static_cast<unsigned long>(Code));
}

TRegDataType DataTypeOf(DWORD Type) {
    switch (Type) {
    case REG_SZ:
        return rdString;
    case REG_EXPAND_SZ:
        return rdExpandString;
    case REG_DWORD:
        return rdInteger;
    case REG_BINARY:
        return rdBinary;
    // Types without a case, such as REG_MULTI_SZ, can be listed and measured, but the typed read
    // methods refuse them.
    default:
        return rdUnknown;
    }
}

// Deletes Name below Parent with all its subkeys (RegDeleteKey refuses keys that have some).
LONG DeleteTree(HKEY Parent, const std::string& Name) {
    HKEY Key;
    LONG R = RegOpenKeyExA(Parent, Name.c_str(), 0, KEY_READ | KEY_WRITE, &Key);
    if (R != ERROR_SUCCESS) return R;
    std::vector<std::string> Subkeys;
    // Key names have at most 255 characters, plus the terminator.
    char Buffer[256];
    // All names are gathered before anything is deleted, since a deletion shifts the indices: with
    // A, B and C, deleting A at index 0 would move B there, and index 1 would then give C.
    for (DWORD i = 0;; ++i) {
        DWORD Size = sizeof Buffer;
        if (RegEnumKeyExA(Key, i, Buffer, &Size, nullptr, nullptr, nullptr, nullptr) !=
            ERROR_SUCCESS)
            break;
        Subkeys.emplace_back(Buffer, Size);
    }
    // Single results are not needed: a subkey that stays makes the final RegDeleteKeyA fail, and
    // that code reaches the caller.
    for (const std::string& S : Subkeys)
        DeleteTree(Key, S);
    RegCloseKey(Key);
    return RegDeleteKeyA(Parent, Name.c_str());
}

} // namespace

// ---- TRegistry ----

TRegistry::~TRegistry() {
    CloseKey();
}

// A current key belongs to the old root and is closed with the change. Setting the same root again
// leaves it open.
void TRegistry::SetRootKey(HKEY Value) {
    if (Value == FRootKey) return;
    CloseKey();
    FRootKey = Value;
}

HKEY TRegistry::GetBaseKey(bool Relative) const {
    return Relative && FCurrentKey ? FCurrentKey : FRootKey;
}

// Gives the path below the root key, as kept in FCurrentPath: with "Software" open, the relative
// "App" gives "Software\App". A path that is not relative just loses its first character.
std::string TRegistry::PathOf(const std::string& Key) const {
    if (!IsRelative(Key)) return Key.substr(1);
    if (FCurrentKey && !FCurrentPath.empty())
        return Key.empty() ? FCurrentPath : FCurrentPath + '\\' + Key;
    return Key;
}

// Takes ownership of Key, which CloseKey later closes. Path must not refer to FCurrentPath itself,
// because CloseKey clears that before the assignment.
void TRegistry::ChangeKey(HKEY Key, const std::string& Path) {
    CloseKey();
    FCurrentKey = Key;
    FCurrentPath = Path;
}

bool TRegistry::OpenKey(const std::string& Key, bool CanCreate) {
    bool Relative = IsRelative(Key);
    std::string Sub = Relative ? Key : Key.substr(1);
    // The new key is opened while the old one is still current: a relative path needs the old
    // handle, and a failure leaves the object as it was.
    HKEY Result = nullptr;
    LONG R = CanCreate
                 ? RegCreateKeyExA(GetBaseKey(Relative), Sub.c_str(), 0, nullptr,
                                   REG_OPTION_NON_VOLATILE, FAccess, nullptr, &Result, nullptr)
                 : RegOpenKeyExA(GetBaseKey(Relative), Sub.c_str(), 0, FAccess, &Result);
    if (R != ERROR_SUCCESS) return false;
    // PathOf runs before ChangeKey closes the old key, so it still sees the old path.
    ChangeKey(Result, PathOf(Key));
    return true;
}

bool TRegistry::OpenKeyReadOnly(const std::string& Key) {
    REGSAM Saved = FAccess;
    // OpenKey takes its rights from FAccess, so the field is swapped for this one call. Later
    // opens use the saved rights again, while the key opened here stays read-only.
    FAccess = KEY_READ;
    bool Result = OpenKey(Key, false);
    FAccess = Saved;
    return Result;
}

void TRegistry::CloseKey() {
    if (!FCurrentKey) return;
    // Flushing forces the changes to disk and is slow; with FLazyWrite the system writes them in
    // its own time.
    if (!FLazyWrite) RegFlushKey(FCurrentKey);
    RegCloseKey(FCurrentKey);
    FCurrentKey = nullptr;
    FCurrentPath.clear();
}

// Leaves the current key alone. Missing keys along the path are created too, and a key that
// already exists counts as success.
bool TRegistry::CreateKey(const std::string& Key) {
    bool Relative = IsRelative(Key);
    std::string Sub = Relative ? Key : Key.substr(1);
    HKEY Result;
    if (RegCreateKeyExA(GetBaseKey(Relative), Sub.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE,
                        KEY_ALL_ACCESS, nullptr, &Result, nullptr) != ERROR_SUCCESS)
        return false;
    RegCloseKey(Result);
    return true;
}

bool TRegistry::DeleteKey(const std::string& Key) {
    bool Relative = IsRelative(Key);
    std::string Sub = Relative ? Key : Key.substr(1);
    if (Sub.empty()) return false; // a root key is not deleted
    return DeleteTree(GetBaseKey(Relative), Sub) == ERROR_SUCCESS;
}

// A key that exists but may not be read counts as missing.
bool TRegistry::KeyExists(const std::string& Key) {
    bool Relative = IsRelative(Key);
    std::string Sub = Relative ? Key : Key.substr(1);
    HKEY Result;
    if (RegOpenKeyExA(GetBaseKey(Relative), Sub.c_str(), 0, KEY_READ, &Result) != ERROR_SUCCESS)
        return false;
    RegCloseKey(Result);
    return true;
}

bool TRegistry::GetKeyInfo(TRegKeyInfo& Value) {
    DWORD SubKeys, MaxSubKeyLen, Values, MaxValueLen, MaxDataLen;
    // Reset first, so that a failed query leaves no old numbers behind.
    Value = TRegKeyInfo();
    if (RegQueryInfoKeyA(GetBaseKey(true), nullptr, nullptr, nullptr, &SubKeys, &MaxSubKeyLen,
                         nullptr, &Values, &MaxValueLen, &MaxDataLen, nullptr,
                         &Value.FileTime) != ERROR_SUCCESS)
        return false;
    Value.NumSubKeys = static_cast<int>(SubKeys);
    Value.MaxSubKeyLen = static_cast<int>(MaxSubKeyLen);
    Value.NumValues = static_cast<int>(Values);
    Value.MaxValueLen = static_cast<int>(MaxValueLen);
    Value.MaxDataLen = static_cast<int>(MaxDataLen);
    return true;
}

bool TRegistry::HasSubKeys() {
    TRegKeyInfo Info;
    return GetKeyInfo(Info) && Info.NumSubKeys > 0;
}

void TRegistry::GetKeyNames(TStrings* Strings) {
    ListNames(Strings, true);
}

void TRegistry::GetValueNames(TStrings* Strings) {
    ListNames(Strings, false);
}

void TRegistry::ListNames(TStrings* Strings, bool SubKeys) {
    TUpdateScope<TStrings> Update(Strings);
    Strings->Clear();
    TRegKeyInfo Info;
    if (!GetKeyInfo(Info)) return;
    // The reported lengths leave out the terminator: a longest name of 12 needs a buffer of 13.
    std::vector<char> Buffer(
        static_cast<std::size_t>(SubKeys ? Info.MaxSubKeyLen : Info.MaxValueLen) + 1);
    const HKEY Key = GetBaseKey(true);
    for (DWORD i = 0;; ++i) {
        // Set anew in each round, because the call replaces it with the length of the name it
        // found.
        DWORD Size = static_cast<DWORD>(Buffer.size());
        const LONG Code =
            SubKeys
                ? RegEnumKeyExA(Key, i, Buffer.data(), &Size, nullptr, nullptr, nullptr, nullptr)
                : RegEnumValueA(Key, i, Buffer.data(), &Size, nullptr, nullptr, nullptr, nullptr);
        // The regular end of the list arrives as an error code too, so any failure simply ends the
        // listing.
        if (Code != ERROR_SUCCESS) break;
        Strings->Add(std::string(Buffer.data(), Size));
    }
}

bool TRegistry::GetDataInfo(const std::string& ValueName, TRegDataInfo& Value) {
    DWORD Type, Size;
    Value = TRegDataInfo();
    // Without a data buffer the call reports only the type and the size in bytes.
    if (RegQueryValueExA(GetBaseKey(true), ValueName.c_str(), nullptr, &Type, nullptr, &Size) !=
        ERROR_SUCCESS)
        return false;
    Value.RegData = DataTypeOf(Type);
    Value.DataSize = static_cast<int>(Size);
    return true;
}

bool TRegistry::ValueExists(const std::string& Name) {
    TRegDataInfo Info;
    return GetDataInfo(Name, Info);
}

bool TRegistry::DeleteValue(const std::string& Name) {
    return RegDeleteValueA(GetBaseKey(true), Name.c_str()) == ERROR_SUCCESS;
}

TRegDataType TRegistry::GetDataType(const std::string& ValueName) {
    TRegDataInfo Info;
    return GetDataInfo(ValueName, Info) ? Info.RegData : rdUnknown;
}

int TRegistry::GetDataSize(const std::string& ValueName) {
    TRegDataInfo Info;
    // -1 marks a missing value, as 0 is the size of one that exists but is empty.
    return GetDataInfo(ValueName, Info) ? Info.DataSize : -1;
}

void TRegistry::PutData(const std::string& Name, const void* Buffer, DWORD Size, DWORD Type) {
    LONG R = RegSetValueExA(GetBaseKey(true), Name.c_str(), 0, Type,
                            static_cast<const BYTE*>(Buffer), Size);
    if (R != ERROR_SUCCESS)
        throw ERegistryException(
            Format(SErrorReason, {Format(SRegSetDataFailed, {Name}), Reason(R)}));
}

// Returns the number of bytes received, which may be less than Size. A missing value and a buffer
// that is too small both throw.
DWORD TRegistry::GetData(const std::string& Name, void* Buffer, DWORD Size, TRegDataType& Type) {
    DWORD RegType;
    LONG R = RegQueryValueExA(GetBaseKey(true), Name.c_str(), nullptr, &RegType,
                              static_cast<BYTE*>(Buffer), &Size);
    if (R != ERROR_SUCCESS)
        throw ERegistryException(
            Format(SErrorReason, {Format(SRegGetDataFailed, {Name}), Reason(R)}));
    Type = DataTypeOf(RegType);
    return Size;
}

std::string TRegistry::ReadString(const std::string& Name) {
    TRegDataInfo Info;
    // A missing value reads as an empty string, whereas one of another type throws.
    if (!GetDataInfo(Name, Info)) return {};
    if (Info.RegData != rdString && Info.RegData != rdExpandString)
        throw ERegistryException(SInvalidRegType, {Name});
    std::string Result(static_cast<std::size_t>(Info.DataSize), '\0');
    TRegDataType Type;
    // The size counts the terminator if one was stored: "abc" usually arrives as 4 bytes and is
    // trimmed to 3. Text stored without a terminator comes through whole.
    Result.resize(GetData(Name, Result.data(), static_cast<DWORD>(Result.size()), Type));
    while (!Result.empty() && Result.back() == '\0')
        Result.pop_back(); // the stored terminator
    return Result;
}

void TRegistry::WriteString(const std::string& Name, const std::string& Value) {
    // The registry expects the terminator to be part of the data, hence the extra byte.
    PutData(Name, Value.c_str(), static_cast<DWORD>(Value.size() + 1), REG_SZ);
}

// Marks the text as holding variables such as %PATH%. They are stored as written, and ReadString
// returns them unexpanded.
void TRegistry::WriteExpandString(const std::string& Name, const std::string& Value) {
    PutData(Name, Value.c_str(), static_cast<DWORD>(Value.size() + 1), REG_EXPAND_SZ);
}

int TRegistry::ReadInteger(const std::string& Name) {
    TRegDataInfo Info;
    // Only a wrong type is caught here. A missing value passes on to GetData, which throws, so
    // unlike ReadString there is no empty result.
    if (GetDataInfo(Name, Info) && Info.RegData != rdInteger)
        throw ERegistryException(SInvalidRegType, {Name});
    DWORD Value = 0;
    TRegDataType Type;
    GetData(Name, &Value, sizeof Value, Type);
    return static_cast<int>(Value);
}

void TRegistry::WriteInteger(const std::string& Name, int Value) {
    // Negative numbers survive the round trip: -1 is stored as 0xFFFFFFFF and ReadInteger casts it
    // back to -1.
    DWORD V = static_cast<DWORD>(Value);
    PutData(Name, &V, sizeof V, REG_DWORD);
}

int TRegistry::ReadBinaryData(const std::string& Name, void* Buffer, int BufSize) {
    TRegDataInfo Info;
    if (!GetDataInfo(Name, Info)) throw ERegistryException(SRegGetDataFailed, {Name});
    // Data larger than the buffer gives the same error as a wrong type, before anything is written
    // to Buffer.
    if (Info.RegData != rdBinary || Info.DataSize > BufSize)
        throw ERegistryException(SInvalidRegType, {Name});
    TRegDataType Type;
    return static_cast<int>(GetData(Name, Buffer, static_cast<DWORD>(BufSize), Type));
}

void TRegistry::WriteBinaryData(const std::string& Name, const void* Buffer, int BufSize) {
    PutData(Name, Buffer, static_cast<DWORD>(BufSize), REG_BINARY);
}

// The caller owns the returned handle and has to close it. The current key does not change, and
// nullptr means the key could not be opened.
HKEY TRegistry::GetKey(const std::string& Key) const {
    bool Relative = IsRelative(Key);
    std::string Sub = Relative ? Key : Key.substr(1);
    HKEY Result;
    if (RegOpenKeyExA(GetBaseKey(Relative), Sub.c_str(), 0, FAccess, &Result) != ERROR_SUCCESS)
        return nullptr;
    return Result;
}

// ---- TRegIniFile ----

TRegIniFile::TRegIniFile(const std::string& FileName, REGSAM Access)
    : TRegistry(Access), FFileName(FileName) {
    // This key becomes the current one, created if missing, and the sections are its subkeys.
    OpenKey(FileName, true);
}

// Runs Body with the section's key as the current key and returns false, without running it, if
// the section cannot be opened. An empty Section means the object's own key. Body must not open or
// close the object's current key, since the handle is closed here afterwards.
template <class F> bool TRegIniFile::InSection(const std::string& Section, bool Create, F&& Body) {
    if (Create && !Section.empty() && !CreateKey(Section))
        throw ERegistryException(SRegCreateFailed, {Section});
    // Opened before the switch below, so that Section is resolved against the object's own key.
    HKEY Key = Section.empty() ? nullptr : GetKey(Section);
    if (!Section.empty() && !Key) return false;
    HKEY Old = CurrentKey();
    if (Key) SetCurrentKey(Key);
    // The section's key is closed and the object's own restored however Body ends.
    TScopeExit Restore([this, Old, Key] {
        SetCurrentKey(Old);
        if (Key) RegCloseKey(Key);
    });
    Body();
    return true;
}

std::string TRegIniFile::ReadString(const std::string& Section, const std::string& Ident,
                                    const std::string& Default) {
    std::string Result = Default;
    InSection(Section, false, [&] {
        // Default stays if the section or the value is missing. The qualified name is needed
        // because the three-argument ReadString hides the inherited one.
        if (ValueExists(Ident)) Result = TRegistry::ReadString(Ident);
    });
    return Result;
}

void TRegIniFile::WriteString(const std::string& Section, const std::string& Ident,
                              const std::string& Value) {
    InSection(Section, true, [&] { TRegistry::WriteString(Ident, Value); });
}

int TRegIniFile::ReadInteger(const std::string& Section, const std::string& Ident, int Default) {
    int Result = Default;
    InSection(Section, false, [&] {
        // Accepts numbers stored as text as well: "42" gives 42, and text that is no number gives
        // Default. A missing value or one of another type also leaves Default.
        switch (GetDataType(Ident)) {
        case rdString:
        case rdExpandString:
            Result = StrToIntDef(TRegistry::ReadString(Ident), Default);
            break;
        case rdInteger:
            Result = TRegistry::ReadInteger(Ident);
            break;
        default:
            break;
        }
    });
    return Result;
}

void TRegIniFile::WriteInteger(const std::string& Section, const std::string& Ident, int Value) {
    WriteIniInteger(*this, Section, Ident, Value);
}

bool TRegIniFile::ReadBool(const std::string& Section, const std::string& Ident, bool Default) {
    return ReadIniBool(*this, Section, Ident, Default);
}

void TRegIniFile::WriteBool(const std::string& Section, const std::string& Ident, bool Value) {
    WriteIniBool(*this, Section, Ident, Value);
}

void TRegIniFile::ReadSection(const std::string& Section, TStrings* Strings) {
    // GetValueNames clears the list itself, but it does not run for a missing section, so old
    // entries have to be removed here.
    if (!InSection(Section, false, [&] { GetValueNames(Strings); })) Strings->Clear();
}

void TRegIniFile::ReadSections(TStrings* Strings) {
    GetKeyNames(Strings);
}

void TRegIniFile::ReadSectionValues(const std::string& Section, TStrings* Strings) {
    TUpdateScope<TStrings> Update(Strings);
    // Cleared outside Body, so a missing section yields an empty list.
    Strings->Clear();
    InSection(Section, false, [&] {
        TStringList Names;
        GetValueNames(&Names);
        for (int i = 0; i < Names.Count(); ++i) {
            TRegDataType Type = GetDataType(Names[i]);
            // A value Width of 640 is listed as "Width=640". Types that are neither number nor
            // text keep their name with nothing after the sign, instead of making ReadString
            // throw.
            std::string Value = Type == rdInteger ? IntToStr(TRegistry::ReadInteger(Names[i]))
                                : Type == rdString || Type == rdExpandString
                                    ? TRegistry::ReadString(Names[i])
                                    : std::string();
            Strings->Add(Names[i] + '=' + Value);
        }
    });
}

void TRegIniFile::EraseSection(const std::string& Section) {
    // Removes the section with everything below it. The result is dropped, so a missing section
    // passes silently, and an empty name deletes nothing.
    TRegistry::DeleteKey(Section);
}

void TRegIniFile::DeleteKey(const std::string& Section, const std::string& Ident) {
    // Does not create the section: a missing section or value is no error.
    InSection(Section, false, [&] { DeleteValue(Ident); });
}
