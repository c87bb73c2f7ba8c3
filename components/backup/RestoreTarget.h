#pragma once
// The files restore writes, acted on through handles kept from their creation and never again
// by a path that may since lead elsewhere: a folder held open from the time restore checked it,
// and files created new in that folder (or in a staging folder inside it) under names nobody can
// guess, which the system removes when their handle closes (the process killed included) unless
// they were placed.
#include "backup/FileNames.h"

#include <memory>
#include <mutex>
#include <string>

namespace backup {

// A folder of the destination, held open. Files are created in the folder held, wherever it
// has gone since; placing a file acts on it as well.
class TTargetFolder {
public:
    // Opens Path, a folder that stands; EFOpenError with the system's reason when it cannot.
    explicit TTargetFolder(const std::string& Path);
    const std::string& Path() const { return FPath; }
    void* Handle() const { return FHandle.get(); }
    // Where the folder held is once links are followed (ResolvedPathOf), as it was opened.
    const std::string& Resolved() const { return FResolved; }
    // Whether Path still names the folder held (a folder swapped for another or for a link
    // since it was opened does not).
    bool StillAtItsPath() const;
    // Removes what an earlier run left here when it was killed: temporaries, and staging
    // folders once empty; names of this kind only, standing in this folder itself (not reached
    // through a link) and not held by a run going on. Returns how many files it removed.
    int RemoveLeftoverTemporaries() const;
    // The staging folder of the files created new here (TStagedFile), made at the first call;
    // null where it cannot be made, and from the time a file staged here could not be linked in
    // (StagingRefused) on. It stays open, and files staged in it go on, while the folder is held.
    void* Staging() const;
    void StagingRefused() const;

private:
    std::string FPath;
    TOwnedHandle FHandle;
    std::string FResolved;
    std::optional<TFileIdentity> FIdentity;
    // Several threads place files in one folder.
    mutable std::mutex FStagingLock;
    mutable TOwnedHandle FStaging;
    mutable bool FStagingRefused = false;
};

// A file's data on its way to its target, under a name that no other file has and no one can
// guess, removed by the system when its handle closes (the process killed included) unless it
// was placed.
class TPendingFile {
public:
    virtual ~TPendingFile() = default;
    TPendingFile(const TPendingFile&) = delete;
    TPendingFile& operator=(const TPendingFile&) = delete;

    void* Handle() const { return FHandle.get(); }
    // Gives the file the name FileName in its folder (a link standing there is replaced, never
    // followed); 0, or the system's error code.
    virtual unsigned long PlaceAs(const std::string& FileName) = 0;
    // After PlaceAs: the handle given up for one that shares the file with other openers (the
    // pending file's handle may delete it, which keeps them out).
    TOwnedHandle ReleasePlaced();

protected:
    explicit TPendingFile(const TTargetFolder& Folder) : FFolder(Folder) {}
    const TTargetFolder& FFolder;
    TOwnedHandle FHandle;
};

// For a file that replaces another: a temporary in the target's folder, placed by a rename
// over what stands there. What it costs per file in system calls (each a round trip to the
// server under Wine), beside the floor's create, write, time and close: the delete-on-close (1),
// clearing it before the rename (1) and the rename relative to the folder held (1), which like
// the creation looks the name up in the folder (under Wine a search of the whole folder). Where
// the system takes no folder handle for a rename, the rename goes by the folder's path after a
// look that the path still names the folder held (open, identity, close: 3 more). A handler of
// OnFileRestored adds a reopen for sharing and a second handle for its stream (2).
class TTemporaryFile final : public TPendingFile {
public:
    // Created new in Folder (a link standing at the name makes it fail); EFCreateError with the
    // system's reason when it cannot.
    explicit TTemporaryFile(const TTargetFolder& Folder);
    // Where the system cannot place relative to the folder held, it places by the folder's path,
    // and refuses when that path no longer names the folder held.
    unsigned long PlaceAs(const std::string& FileName) override;
};

// For a file where nothing stands: created delete-on-close in the folder's staging folder (no
// window in which a kill leaves it), and placed by a hard link under its name in the folder,
// which fails on any name standing there; closing it then drops the staging name. Beside the
// floor's calls that is the link alone (1): no disposition to set or clear, and the only search
// of the target's folder is the link's, as the floor's creation searches it. Where the link
// fails (a name standing there after all, a file system without links), its data goes on
// through a temporary, and the folder stages no more files after a failure of the second kind.
class TStagedFile final : public TPendingFile {
public:
    // Created new in Staging, Folder's staging folder; EFCreateError with the system's reason
    // when it cannot.
    TStagedFile(const TTargetFolder& Folder, void* Staging);
    unsigned long PlaceAs(const std::string& FileName) override;
};

// The way for a file to its target in Folder: staged unless it replaces what stands there (or
// the folder cannot stage), else a temporary. EFCreateError when it cannot be created.
std::unique_ptr<TPendingFile> CreatePendingFile(const TTargetFolder& Folder, bool Replaces);

// Whether Name is one that TTemporaryFile, TStagedFile and the staging folders take.
bool IsTemporaryName(const std::string& Name);

} // namespace backup
