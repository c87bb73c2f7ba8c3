/*
 * Makes and removes scratch folders for the tests and moves whole files between disk and strings.
 * The constructor creates a uniquely named folder and keeps its path with a trailing backslash;
 * the destructor passes that path to a depth-first walk that deletes the contents before the
 * folder. The text helpers throw when a file cannot be opened or created, so a test stops there
 * and not at a later comparison.
 */
#include "IoSupport.h"

#include <stdexcept>

namespace {
// Dir must end with a backslash, because the search mask and the child paths are made by plain
// appending.
void DeleteTree(const std::string& Dir) {
    TSearchRec F;
    for (int R = FindFirst(Dir + "*", faAnyFile, F); R == 0; R = FindNext(F)) {
        if (F.Name == "." || F.Name == "..") continue;
        std::string Full = Dir + F.Name;
        // A read-only entry could not be deleted otherwise. The directory test below is not
        // affected, as it uses the attributes the search stored earlier.
        SetFileAttributesA(Full.c_str(), FILE_ATTRIBUTE_NORMAL);
        if (F.FindData.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
            DeleteTree(Full + "\\");
        else
            DeleteFile(Full);
    }
    FindClose(F);
    RemoveDir(ExcludeTrailingBackslash(Dir));
}
} // namespace

TTempFolder::TTempFolder() {
    // The unique file name GetTempFileName reserves becomes the folder's name.
    std::string Name = CreateTempFileName("vt");
    // The reserved name exists as a file, and CreateDir fails while it does.
    DeleteFile(Name);
    if (!CreateDir(Name)) throw std::runtime_error("cannot create " + Name);
    FPath = IncludeTrailingBackslash(Name);
}

TTempFolder::~TTempFolder() {
    DeleteTree(FPath);
}

void WriteTextFile(const std::string& FileName, const std::string& Text) {
    HANDLE H = FileCreate(FileName);
    if (H == InvalidHandleValue) throw std::runtime_error("cannot create " + FileName);
    FileWrite(H, Text.data(), static_cast<std::int64_t>(Text.size()));
    FileClose(H);
}

std::string ReadTextFile(const std::string& FileName) {
    HANDLE H = FileOpen(FileName, fmOpenRead | fmShareDenyNone);
    if (H == InvalidHandleValue) throw std::runtime_error("cannot open " + FileName);
    // Origin 2 is the end of the file, so the seek returns the size; the next seek goes back to
    // the start.
    std::string Text(static_cast<std::size_t>(FileSeek(H, 0, 2)), '\0');
    FileSeek(H, 0, 0);
    FileRead(H, Text.data(), static_cast<std::int64_t>(Text.size()));
    FileClose(H);
    return Text;
}
