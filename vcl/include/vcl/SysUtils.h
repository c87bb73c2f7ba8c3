#pragma once
// Exceptions, formatting and string routines; file routines follow further down.
//
// The class library's headers include <windows.h> here, first, and then drop the few macros of
// it that would rename the library's own functions (DeleteFile, GetObject, RegisterClass):
// every translation unit then sees the same names whatever it includes first. Code that wants
// those Win32 functions calls their A forms (DeleteFileA, GetObjectA, RegisterClassA).
#include <windows.h>
#undef DeleteFile
#undef GetObject
#undef RegisterClass

#include <cstdint>
#include <exception>
#include <initializer_list>
#include <string>
#include <string_view>
#include <variant>

// One argument of Format: integers, floating point, text or a pointer.
class TVarRec {
public:
    template <class I>
        requires std::is_integral_v<I>
    TVarRec(I Value) : Value(static_cast<std::int64_t>(Value)) {}
    TVarRec(double Value) : Value(Value) {}
    TVarRec(const char* Value) : Value(std::string(Value ? Value : "")) {}
    TVarRec(std::string_view Value) : Value(std::string(Value)) {}
    TVarRec(const std::string& Value) : Value(Value) {}
    TVarRec(const void* Value) : Value(Value) {}

    const std::int64_t* AsInteger() const { return std::get_if<std::int64_t>(&Value); }
    const double* AsFloat() const { return std::get_if<double>(&Value); }
    const std::string* AsString() const { return std::get_if<std::string>(&Value); }
    const void* const* AsPointer() const { return std::get_if<const void*>(&Value); }

private:
    std::variant<std::int64_t, double, std::string, const void*> Value;
};

using TFormatArgs = std::initializer_list<TVarRec>;

// Directives: %[index:][-][width][.precision]type with type d, u, x, s, p, f, e, g, n
// and '*' for a width or precision taken from the arguments; "%%" is a percent sign.
// A directive that does not fit its argument raises EConvertError.
std::string Format(std::string_view Fmt, TFormatArgs Args);

class Exception : public std::exception {
public:
    explicit Exception(std::string Msg) : FMessage(std::move(Msg)) {}
    Exception(std::string_view Fmt, TFormatArgs Args) : FMessage(Format(Fmt, Args)) {}
    const char* what() const noexcept override { return FMessage.c_str(); }
    const std::string& Message() const { return FMessage; }
    void SetMessage(std::string Value) { FMessage = std::move(Value); }

private:
    std::string FMessage;
};

#define VCL_EXCEPTION(Name, Base)                                                                  \
    class Name : public Base {                                                                     \
    public:                                                                                        \
        using Base::Base;                                                                          \
    }

VCL_EXCEPTION(EConvertError, Exception);
VCL_EXCEPTION(EInvalidOperation, Exception);
VCL_EXCEPTION(EListError, Exception);
VCL_EXCEPTION(EStringListError, Exception);
VCL_EXCEPTION(EBitsError, Exception);
VCL_EXCEPTION(EComponentError, Exception);
VCL_EXCEPTION(EPropertyError, Exception);
VCL_EXCEPTION(EClassNotFound, Exception);
VCL_EXCEPTION(EStreamError, Exception);
VCL_EXCEPTION(EFilerError, EStreamError);
VCL_EXCEPTION(EReadError, EFilerError);
VCL_EXCEPTION(EWriteError, EFilerError);
VCL_EXCEPTION(EFCreateError, EStreamError);
VCL_EXCEPTION(EFOpenError, EStreamError);
VCL_EXCEPTION(EInOutError, Exception);
VCL_EXCEPTION(EOutOfResources, Exception);
VCL_EXCEPTION(EInvalidGraphic, Exception);
VCL_EXCEPTION(EInvalidGraphicOperation, Exception);
VCL_EXCEPTION(EMenuError, Exception);
VCL_EXCEPTION(ERegistryException, Exception);
VCL_EXCEPTION(EIniFileException, Exception);
VCL_EXCEPTION(EOSError, Exception);

#undef VCL_EXCEPTION

// Raises EOSError with the system's text for the calling thread's last error.
[[noreturn]] void RaiseLastOSError();
std::string SysErrorMessage(unsigned long ErrorCode);

// ---- strings (ASCII rules: the code page's other letters are left alone) ----

std::string Trim(std::string_view S);      // drops leading and trailing characters <= ' '
std::string TrimLeft(std::string_view S);
std::string TrimRight(std::string_view S);
std::string LowerCase(std::string_view S);
std::string UpperCase(std::string_view S);
int CompareText(std::string_view A, std::string_view B);
bool SameText(std::string_view A, std::string_view B);
std::string IntToStr(std::int64_t Value);
std::string IntToHex(std::int64_t Value, int Digits);
int StrToInt(std::string_view S);          // decimal or $hex; EConvertError otherwise
int StrToIntDef(std::string_view S, int Default);
bool TryStrToInt(std::string_view S, int& Value);
std::string QuotedStr(std::string_view S); // 'it''s'

// ---- files ----
// Paths are strings in the code page in use (the process's ANSI code page: UTF-8 for a program
// whose manifest asks for it). Every routine works on the real file system through the wide
// functions of Win32, turning names as below, so that no routine stops short of MAX_PATH
// characters as the A functions do.

// Name, in CodePage, as UTF-16: bytes that are no character there become U+FFFD, and Exact (when
// given) says whether any did.
std::wstring WideFileName(std::string_view Name, unsigned CodePage = CP_ACP, bool* Exact = nullptr);
// Name in CodePage: a character that has no place there becomes '?' (which no Windows file name
// holds, as the A functions give it; no look-alike letter that would name another file), and
// Exact (when given) says whether any did.
std::string NarrowFileName(std::wstring_view Name, unsigned CodePage = CP_ACP,
                           bool* Exact = nullptr);

using THandle = void*; // a Win32 HANDLE
inline const THandle InvalidHandleValue = reinterpret_cast<THandle>(static_cast<std::intptr_t>(-1));

// Open modes of FileOpen and TFileStream: one access mode or'ed with one share mode.
// fmCreate creates (or empties) the file for reading and writing without sharing.
enum : std::uint16_t {
    fmOpenRead = 0x0000,
    fmOpenWrite = 0x0001,
    fmOpenReadWrite = 0x0002,
    fmShareCompat = 0x0000, // as exclusive: Win32 has no compatibility mode
    fmShareExclusive = 0x0010,
    fmShareDenyWrite = 0x0020,
    fmShareDenyRead = 0x0030,
    fmShareDenyNone = 0x0040,
    fmCreate = 0xFFFF,
};

// File attributes as Win32 has them; faAnyFile asks FindFirst for every kind of entry.
enum : int {
    faReadOnly = 0x01,
    faHidden = 0x02,
    faSysFile = 0x04,
    faVolumeID = 0x08,
    faDirectory = 0x10,
    faArchive = 0x20,
    faAnyFile = 0x3F,
};

bool FileExists(const std::string& FileName);       // an existing file, not a directory
bool DirectoryExists(const std::string& Directory);
bool CreateDir(const std::string& Dir);
bool RemoveDir(const std::string& Dir);
// Creates Dir and every missing folder above it; true when Dir exists afterwards.
// An empty Dir raises EInOutError.
bool ForceDirectories(const std::string& Dir);
std::string GetCurrentDir();
bool SetCurrentDir(const std::string& Dir);
bool DeleteFile(const std::string& FileName);
bool RenameFile(const std::string& OldName, const std::string& NewName);

// The full path of FileName, relative to the current folder, with "." and ".." resolved.
std::string ExpandFileName(const std::string& FileName);
// Path parts split at the last '\', '/' or ':'. ExtractFilePath keeps the separator;
// ExtractFileDir drops it except for a root ("C:\").
std::string ExtractFilePath(const std::string& FileName);
std::string ExtractFileDir(const std::string& FileName);
std::string ExtractFileName(const std::string& FileName);
std::string ExtractFileExt(const std::string& FileName); // ".txt", or "" without extension
std::string ChangeFileExt(const std::string& FileName, const std::string& Extension);
std::string IncludeTrailingBackslash(const std::string& S);
std::string ExcludeTrailingBackslash(const std::string& S);

// The system's folder for temporary files, with a trailing backslash (GetTempPathW).
std::string GetTempDirectory();
// Creates an empty file with a unique name that starts with (up to three characters of) Prefix
// in Directory, by default the temporary folder (GetTempFileNameW), and returns its full path.
// Raises EInOutError with the system's reason when no file can be created.
std::string CreateTempFileName(const std::string& Prefix, const std::string& Directory = {});

// Handles on open files. FileOpen and FileCreate give InvalidHandleValue on failure;
// FileRead and FileWrite give the count transferred or -1; FileSeek the new position or -1.
THandle FileOpen(const std::string& FileName, std::uint16_t Mode);
THandle FileCreate(const std::string& FileName);
// The system's CreateFile for a name of any length (the A function stops short of MAX_PATH
// characters, "\\?\" or not); the file routines above go through it.
THandle CreateFileAnyLength(const std::string& FileName, DWORD Access, DWORD Share,
                            DWORD Disposition, DWORD Flags);
void FileClose(THandle Handle);
std::int64_t FileRead(THandle Handle, void* Buffer, std::int64_t Count);
std::int64_t FileWrite(THandle Handle, const void* Buffer, std::int64_t Count);
std::int64_t FileSeek(THandle Handle, std::int64_t Offset, int Origin); // 0 begin, 1 current, 2 end

// File dates in packed MS-DOS form, local time: (date << 16) | time, with the date as
// ((year - 1980) << 9) | (month << 5) | day and the time as
// (hour << 11) | (minute << 5) | second / 2.
int EncodeFileDate(int Year, int Month, int Day, int Hour, int Minute, int Second);
void DecodeFileDate(int FileDate, int& Year, int& Month, int& Day, int& Hour, int& Minute,
                    int& Second);
int FileAge(const std::string& FileName);   // the last write time, -1 when there is no such file
int FileGetDate(THandle Handle);            // -1 on failure
int FileSetDate(THandle Handle, int Age);   // 0, or the system's error code
int FileSetDate(const std::string& FileName, int Age);

// File attributes go through a replaceable access object: tests install their own (Wine
// reports the archive attribute on every regular file and cannot clear it). FindFirst and
// FindNext report attributes through it too, so a fake is seen the same way everywhere.
class TFileAttributeAccess {
public:
    virtual ~TFileAttributeAccess() = default;
    virtual int GetAttr(const std::string& FileName);          // the attributes, or -1
    virtual int SetAttr(const std::string& FileName, int Attr); // 0, or the system's error code
};
// Installs Access (nullptr: the system's own) and returns the one installed before.
TFileAttributeAccess* SetFileAttributeAccess(TFileAttributeAccess* Access);
int FileGetAttr(const std::string& FileName);
int FileSetAttr(const std::string& FileName, int Attr);

// A directory listing in progress. FindFirst lists the entries matching Path (a folder and a
// mask); normal files and read-only or archive ones are always returned, hidden, system and
// directory entries and the volume label only when Attr asks for them. FindFirst and FindNext
// return 0 or the system's error code (ERROR_NO_MORE_FILES at the end); FindClose ends it.
struct TSearchRec {
    int Time = 0;            // last write time, packed MS-DOS form
    std::int64_t Size = 0;
    int Attr = 0;
    std::string Name;
    int ExcludeAttr = 0;
    THandle FindHandle = InvalidHandleValue;
    std::string Directory;   // the folder part of the Path given to FindFirst
    WIN32_FIND_DATAW FindData{}; // Name is its cFileName in the code page in use
};
int FindFirst(const std::string& Path, int Attr, TSearchRec& F);
int FindNext(TSearchRec& F);
void FindClose(TSearchRec& F);
