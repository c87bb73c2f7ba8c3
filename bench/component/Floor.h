#pragma once
// The floor of the many-small-files work, in bare Win32: the fewest platform calls that do a
// backup's file work (enumerate, open, read, close) and a restore's (create, write, set the
// time, close, in the same folders), and raw single-threaded inflate doing the restore's writing.
#include <windows.h>

#include <cstdint>
#include <string>
#include <vector>

namespace floor_bench {

struct TTreeFile {
    std::string Relative; // below the tree's root
    std::uint64_t Size = 0;
    FILETIME Written{};
};

struct TTree {
    std::vector<std::string> Folders; // relative, parents before their children
    std::vector<TTreeFile> Files;
};

// Enumerates the tree below Root (with a trailing backslash) and opens, reads to the end and
// closes every file; what the listing told.
TTree BackupFloor(const std::string& Root);

// Every 16 KiB chunk of every file of Tree, deflated at Level as the archive stores it.
struct TPackedTree {
    struct TChunk {
        std::vector<std::uint8_t> Bytes;
        std::size_t Size = 0; // inflated
        bool Stored = false;
    };
    std::vector<std::vector<TChunk>> Files;
};
TPackedTree PackTree(const TTree& Tree, const std::string& Root, int Level);

// Creates Tree's folders and files below Root (with its trailing backslash; it and the folders
// on its way are made where missing, and must not hold the tree yet), each file written in one
// call with its size of bytes, its time set.
void RestoreFloor(const TTree& Tree, const std::string& Root);
// The same, each file's chunks inflated from Packed and written one by one.
void RawInflateRestore(const TTree& Tree, const TPackedTree& Packed, const std::string& Root);

} // namespace floor_bench
