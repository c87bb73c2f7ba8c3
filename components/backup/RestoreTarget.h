#pragma once
// The files restore writes, acted on through handles kept from their creation and never again
// by a path that may since lead elsewhere: a folder held open from the time restore checked it,
// and temporaries created new in that folder under names nobody can guess, which the system
// removes when their handle closes (the process killed included) unless they were placed.
#include "backup/FileNames.h"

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
    // Removes the temporaries an earlier run left here when it was killed: names of this kind
    // only, files standing in this folder itself (not reached through a link) and not held by
    // a run going on. Returns how many it removed.
    int RemoveLeftoverTemporaries() const;

private:
    std::string FPath;
    TOwnedHandle FHandle;
    std::string FResolved;
    std::optional<TFileIdentity> FIdentity;
};

// A file's data on its way to its target: a temporary in the target's folder, under a name that
// no other file has and no one can guess, removed when its handle closes unless it was placed.
// What safety costs per file, in system calls (each a round trip to the server under Wine), beside
// the floor's create, write, time and close: the delete-on-close (1), clearing it before the
// rename (1) and the rename relative to the folder held (1), which like the creation looks the
// name up in the folder (under Wine a search of the whole folder, the largest cost). Where the
// system takes no folder handle for a rename, the rename goes by the folder's path after a look
// that the path still names the folder held (open, identity, close: 3 more; the identity asks
// for the volume, which costs Wine several times a creation). A handler of OnFileRestored adds a
// reopen for sharing and a second handle for its stream (2).
class TTemporaryFile {
public:
    // Created new in Folder (a link standing at the name makes it fail); EFCreateError with the
    // system's reason when it cannot.
    explicit TTemporaryFile(const TTargetFolder& Folder);
    TTemporaryFile(const TTemporaryFile&) = delete;
    TTemporaryFile& operator=(const TTemporaryFile&) = delete;

    void* Handle() const { return FHandle.get(); }
    // Gives the file the name FileName in its folder, replacing what stands there (a link is
    // replaced, not followed); 0, or the system's error code. Where the system cannot place
    // relative to the folder held, it places by the folder's path, and refuses when that path no
    // longer names the folder held.
    unsigned long PlaceAs(const std::string& FileName);
    // After PlaceAs: the handle given up for one that shares the file with other openers (the
    // temporary's handle may delete it, which keeps them out).
    TOwnedHandle ReleasePlaced();

private:
    const TTargetFolder& FFolder;
    TOwnedHandle FHandle;
};

// Whether Name is one that TTemporaryFile gives.
bool IsTemporaryName(const std::string& Name);

} // namespace backup
