#include "backup/Selection.h"

#include <unordered_set>

namespace backup {

namespace {

constexpr int FileAttributes = faReadOnly | faHidden | faSysFile | faArchive;

// Closes a listing on every path out of a loop.
struct TListing {
    TSearchRec Rec;
    int Status;
    TListing(const std::string& Path, int Attr) : Status(FindFirst(Path, Attr, Rec)) {}
    ~TListing() { FindClose(Rec); }
    TListing(const TListing&) = delete;
    TListing& operator=(const TListing&) = delete;
    bool Found() const { return Status == 0; }
    void Next() { Status = FindNext(Rec); }
};

class TSelector {
public:
    TSelector(const std::string& ArchiveName, bool Incremental) : FIncremental(Incremental) {
        if (ArchiveName.empty()) return;
        FArchive = LowerCase(ArchiveName);
        // A relative archive name must not let the archive be read while it is being written.
        FArchiveExpanded = LowerCase(ExpandFileName(ArchiveName));
    }

    void AddEntry(std::string Entry) {
        Entry = LowerCase(Entry);
        const std::size_t Recurse = Entry.find("/s");
        if (Recurse != std::string::npos) {
            Entry = Trim(Entry.substr(0, Recurse));
            const std::string Dir = ExtractFilePath(Entry);
            const std::string Mask = ExtractFileName(Entry);
            for (TListing L(Dir + "*.*", faDirectory); L.Found(); L.Next())
                if ((L.Rec.Attr & faDirectory) && L.Rec.Name != "." && L.Rec.Name != "..")
                    AddEntry(LowerCase(ExpandFileName(Dir + L.Rec.Name + "\\" + Mask)) + " /s");
        }
        const std::string Dir = ExtractFilePath(Entry);
        for (TListing L(Entry, FileAttributes); L.Found(); L.Next()) {
            if (L.Rec.Attr & faDirectory) continue;
            std::string Path = LowerCase(ExpandFileName(Dir + L.Rec.Name));
            if (Path == FArchive || Path == FArchiveExpanded) continue;
            if (FIncremental && !(L.Rec.Attr & faArchive)) continue;
            if (FSeen.insert(Path).second) FPaths.push_back(std::move(Path));
        }
    }

    std::vector<std::string> Take() { return std::move(FPaths); }

private:
    bool FIncremental;
    std::string FArchive;
    std::string FArchiveExpanded;
    std::vector<std::string> FPaths;
    std::unordered_set<std::string> FSeen;
};

} // namespace

std::vector<std::string> SelectFiles(const TStrings* Files, const std::string& ArchiveName,
                                     bool Incremental) {
    TSelector Selector(ArchiveName, Incremental);
    if (Files)
        for (int i = 0; i < Files->Count(); ++i)
            Selector.AddEntry(Files->Strings(i));
    return Selector.Take();
}

} // namespace backup
