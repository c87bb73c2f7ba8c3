/*
 * Does the file work of a backup and of a restore with direct Win32 calls, to give times that
 * others can be set against. BackupFloor walks a tree through Enumerate and returns its listing,
 * which PackTree, RestoreFloor and RawInflateRestore then take. PackTree's result matches that
 * listing by index. Both restores share CreateTree for folders, files and times, and differ in the
 * callback that writes the contents.
 */
#include "Floor.h"

#include "../RawZlib.h"

#include <algorithm>
#include <functional>
#include <stdexcept>

namespace floor_bench {

namespace {

constexpr std::size_t kChunk = 16384;

class THandle {
public:
    explicit THandle(HANDLE Handle, const std::string& Name) : FHandle(Handle) {
        // Throwing here means the destructor does not run, so CloseHandle is not given an invalid
        // handle.
        if (FHandle == INVALID_HANDLE_VALUE) throw std::runtime_error("cannot open " + Name);
    }
    ~THandle() { CloseHandle(FHandle); }
    THandle(const THandle&) = delete;
    THandle& operator=(const THandle&) = delete;
    HANDLE Get() const { return FHandle; }

private:
    HANDLE FHandle;
};

// Folder is empty for the root and otherwise ends in a backslash. One Buffer serves the whole
// recursion.
void Enumerate(const std::string& Root, const std::string& Folder, TTree& Tree,
               std::vector<std::uint8_t>& Buffer) {
    WIN32_FIND_DATAA Found;
    const HANDLE Search = FindFirstFileA((Root + Folder + "*").c_str(), &Found);
    if (Search == INVALID_HANDLE_VALUE) return;
    // Subfolders wait until this search is closed, so one search handle is open at a time however
    // deep the tree goes.
    std::vector<std::string> Subfolders;
    do {
        const std::string Name = Found.cFileName;
        if (Found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
            if (Name != "." && Name != "..") Subfolders.push_back(Folder + Name + "\\");
            continue;
        }
        const std::string Relative = Folder + Name;
        THandle File(CreateFileA((Root + Relative).c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                 OPEN_EXISTING, FILE_FLAG_SEQUENTIAL_SCAN, nullptr),
                     Relative);
        DWORD Got = 0;
        while (ReadFile(File.Get(), Buffer.data(), static_cast<DWORD>(Buffer.size()), &Got,
                        nullptr) &&
               Got != 0) {
        }
        // The size comes in two 32-bit halves: high 1 and low 5 make 4294967301.
        Tree.Files.push_back({Relative,
                              (static_cast<std::uint64_t>(Found.nFileSizeHigh) << 32) |
                                  Found.nFileSizeLow,
                              Found.ftLastWriteTime});
    } while (FindNextFileA(Search, &Found));
    FindClose(Search);
    for (const std::string& Sub : Subfolders) {
        // The parent goes in before its children are visited; CreateTree needs that order, since
        // CreateDirectoryA makes one level at a time.
        Tree.Folders.push_back(Sub);
        Enumerate(Root, Sub, Tree, Buffer);
    }
}

void Write(HANDLE File, const void* Data, std::size_t Size) {
    DWORD Put = 0;
    if (!WriteFile(File, Data, static_cast<DWORD>(Size), &Put, nullptr) || Put != Size)
        throw std::runtime_error("write failed");
}

// The folders (Root and those on its way included), then every file created new, filled by Fill,
// stamped and closed.
void CreateTree(const TTree& Tree, const std::string& Root,
                const std::function<void(std::size_t, HANDLE)>& Fill) {
    for (std::size_t Separator = Root.find('\\', 3); Separator != std::string::npos;
         Separator = Root.find('\\', Separator + 1))
        CreateDirectoryA(Root.substr(0, Separator).c_str(), nullptr);
    for (const std::string& Folder : Tree.Folders)
        if (!CreateDirectoryA((Root + Folder).c_str(), nullptr))
            throw std::runtime_error("cannot create " + Root + Folder);
    for (std::size_t I = 0; I < Tree.Files.size(); ++I) {
        const TTreeFile& F = Tree.Files[I];
        THandle File(CreateFileA((Root + F.Relative).c_str(), GENERIC_WRITE, 0, nullptr,
                                 CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr),
                     Root + F.Relative);
        Fill(I, File.Get());
        // The time is set after Fill, since a later write would change it.
        if (!SetFileTime(File.Get(), nullptr, nullptr, &F.Written))
            throw std::runtime_error("cannot set the time of " + F.Relative);
    }
}

} // namespace

TTree BackupFloor(const std::string& Root) {
    TTree Tree;
    std::vector<std::uint8_t> Buffer(64 * 1024);
    Enumerate(Root, "", Tree, Buffer);
    return Tree;
}

TPackedTree PackTree(const TTree& Tree, const std::string& Root, int Level) {
    TPackedTree Packed;
    std::uint8_t Chunk[kChunk];
    for (const TTreeFile& F : Tree.Files) {
        THandle File(CreateFileA((Root + F.Relative).c_str(), GENERIC_READ, FILE_SHARE_READ,
                                 nullptr, OPEN_EXISTING, 0, nullptr),
                     F.Relative);
        // An empty file gets its empty list too, which keeps Files in step with Tree.Files.
        std::vector<TPackedTree::TChunk>& Chunks = Packed.Files.emplace_back();
        DWORD Got = 0;
        while (ReadFile(File.Get(), Chunk, sizeof Chunk, &Got, nullptr) && Got != 0) {
            TPackedTree::TChunk& C = Chunks.emplace_back();
            // Bytes first offers deflate a full chunk of room, and is cut to the used length at
            // the end.
            C.Bytes.resize(kChunk);
            C.Size = Got;
            const std::size_t Stream = bench::rawDeflateChunk(Chunk, Got, Level, C.Bytes.data());
            C.Stored = Stream == 0;
            if (C.Stored) std::copy(Chunk, Chunk + Got, C.Bytes.data());
            C.Bytes.resize(C.Stored ? Got : Stream);
        }
    }
    return Packed;
}

void RestoreFloor(const TTree& Tree, const std::string& Root) {
    std::uint64_t Largest = 0;
    for (const TTreeFile& F : Tree.Files)
        Largest = std::max(Largest, F.Size);
    // One buffer as long as the largest file serves them all. Sizes match the source tree,
    // contents do not.
    const std::vector<std::uint8_t> Bytes(static_cast<std::size_t>(Largest), 'x');
    CreateTree(Tree, Root, [&](std::size_t I, HANDLE File) {
        if (Tree.Files[I].Size != 0)
            Write(File, Bytes.data(), static_cast<std::size_t>(Tree.Files[I].Size));
    });
}

void RawInflateRestore(const TTree& Tree, const TPackedTree& Packed, const std::string& Root) {
    std::uint8_t Chunk[kChunk];
    CreateTree(Tree, Root, [&](std::size_t I, HANDLE File) {
        for (const TPackedTree::TChunk& C : Packed.Files[I]) {
            if (C.Stored) {
                Write(File, C.Bytes.data(), C.Size);
                continue;
            }
            const std::size_t Size =
                bench::rawInflateChunk(C.Bytes.data(), C.Bytes.size(), Chunk, sizeof Chunk);
            // C.Size is what PackTree read from the source, so a stream that inflates to another
            // length is caught before it is written.
            if (Size != C.Size) throw std::runtime_error("raw inflate gave the wrong size");
            Write(File, Chunk, Size);
        }
    });
}

} // namespace floor_bench
