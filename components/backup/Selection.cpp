#include "backup/Selection.h"

#include "backup/FileNames.h"

#include <set>
#include <unordered_map>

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
    // The listing failed for another reason than finding nothing (a folder that is not there
    // holds nothing).
    bool Failed() const {
        return Status != 0 && Status != ERROR_FILE_NOT_FOUND && Status != ERROR_NO_MORE_FILES &&
               Status != ERROR_PATH_NOT_FOUND;
    }
    void Next() { Status = FindNext(Rec); }
};

// Why the search of subfolders does not go into the folder listed in Rec.
std::string SubfolderObstacle(const TSearchRec& Rec) {
    // A link can lead back up the tree, and the search would never end.
    if (Rec.FindData.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT)
        return "is a link to a folder (or a junction), which the search of subfolders does not "
               "follow";
    if (Rec.Name.back() == '.' || Rec.Name.back() == ' ')
        return "its name ends in a dot or a space, which Windows drops from the folders it "
               "makes: its files could not be restored, and are left out";
    return ListedNameObstacle(Rec.FindData.cFileName);
}

class TSelector {
public:
    TSelector(const std::string& ArchiveName, const TSelectionRules& Rules) : FRules(Rules) {
        if (ArchiveName.empty()) return;
        FArchive = LowerCase(ArchiveName);
        // A relative archive name must not let the archive be read while it is being written.
        FArchiveExpanded = LowerCase(ExpandFileName(ArchiveName));
    }

    // Names keep their case: on a file system that tells case apart, the folder and file found
    // are the ones opened. Found names are appended as they are, since expanding them would
    // drop a trailing dot.
    void AddEntry(const std::string& Entry) {
        const std::size_t Recurse = LowerCase(Entry).find("/s");
        if (Recurse == std::string::npos) {
            AddFiles(Trim(Entry));
            return;
        }
        const std::string Mask = Trim(Entry.substr(0, Recurse));
        const std::string Folder = ExtractFilePath(FullPath(Mask));
        const std::string Name = ExtractFileName(Mask);
        TListing L(ExtendedPath(Folder + "*.*"), faDirectory);
        if (L.Failed()) LeaveOutFolder(Folder, L.Status);
        for (; L.Found(); L.Next()) {
            if (!(L.Rec.Attr & faDirectory) || L.Rec.Name == "." || L.Rec.Name == "..") continue;
            if (const std::string Obstacle = SubfolderObstacle(L.Rec); !Obstacle.empty()) {
                if (FRules.OnLeftOut) FRules.OnLeftOut(Folder + L.Rec.Name, Obstacle);
                continue;
            }
            AddEntry(Folder + L.Rec.Name + "\\" + Name + " /s");
        }
        AddFiles(Mask);
    }

    std::vector<TSelectedFile> Take() { return std::move(FFiles); }
    // Files the masks have found so far, taken or not.
    std::size_t Matched() const { return FMatched; }

private:
    void AddFiles(const std::string& Mask) {
        const std::string Folder = ExtractFilePath(FullPath(Mask));
        TListing L(ExtendedPath(FullPath(Mask)), FileAttributes);
        if (L.Failed()) LeaveOutFolder(Folder, L.Status);
        for (; L.Found(); L.Next()) {
            if (L.Rec.Attr & faDirectory) continue;
            ++FMatched;
            const std::string Source = Folder + L.Rec.Name;
            if (const std::string Obstacle = ListedNameObstacle(L.Rec.FindData.cFileName);
                !Obstacle.empty()) {
                if (FRules.OnLeftOut) FRules.OnLeftOut(Source, Obstacle);
                continue;
            }
            std::string Path = LowerCase(Source);
            if (Path == FArchive || Path == FArchiveExpanded) continue;
            if (FRules.Incremental && !(L.Rec.Attr & faArchive)) continue;
            const auto Taken = FTaken.find(Path);
            if (Taken != FTaken.end()) {
                const std::string& Kept = FFiles[Taken->second].Source;
                if (FRules.OnLeftOut && !SameFile(Source, Kept))
                    FRules.OnLeftOut(Source, "its name differs only in case from " + Kept +
                                                 ", and the archive stores names in lowercase");
                continue;
            }
            if (FRules.Accept && !FRules.Accept(Source)) continue;
            FTaken.emplace(Path, FFiles.size());
            FFiles.push_back({std::move(Path), Source, L.Rec.Size, L.Rec.Time});
        }
    }

    // Once per folder: the search for folders and the one for files meet the same fault.
    void LeaveOutFolder(const std::string& Folder, int Status) {
        if (!FRules.OnLeftOut || !FFaultyFolders.insert(LowerCase(Folder)).second) return;
        FRules.OnLeftOut(Folder, "cannot be searched: " + SysErrorMessage(Status));
    }

    const TSelectionRules& FRules;
    std::set<std::string> FFaultyFolders;
    std::string FArchive;
    std::string FArchiveExpanded;
    std::vector<TSelectedFile> FFiles;
    std::unordered_map<std::string, std::size_t> FTaken;
    std::size_t FMatched = 0;
};

} // namespace

std::vector<TSelectedFile> SelectFiles(const TStrings* Files, const std::string& ArchiveName,
                                       const TSelectionRules& Rules) {
    TSelector Selector(ArchiveName, Rules);
    if (Files)
        for (int i = 0; i < Files->Count(); ++i) {
            const std::size_t Before = Selector.Matched();
            Selector.AddEntry(Files->Strings(i));
            if (Selector.Matched() == Before && Rules.OnNoMatch) Rules.OnNoMatch(Files->Strings(i));
        }
    return Selector.Take();
}

} // namespace backup
