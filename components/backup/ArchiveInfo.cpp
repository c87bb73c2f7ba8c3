// Title inspection: the header and the file-ID list, without restoring anything.
#include "backup.h"
#include "backup/Segments.h"
#include "backup/StreamIo.h"

#include "qv2/ArchiveReader.h"

// Returns the title even when the file-ID list behind the header cannot be read; the error is then
// reported as well. List changes only once the whole list has been unpacked.
std::string TBackupFile::GetArchiveTitle(const std::string& ArchiveName, TStrings* List) {
    const bool StreamForm = ArchiveName == ":STREAM";
    // Cleared before the file is looked for, so a missing archive does not leave the previous
    // one's counts showing.
    FState.TotalSize = 0;
    FState.FileCount = 0;
    FState.FilesDone = 0;
    // A missing file gives an empty title with no error code and no message, unlike one that
    // exists but cannot be opened.
    if (!StreamForm && !FileExists(ArchiveName)) return {};

    std::unique_ptr<TFileStream> File;
    TStream* Archive = FSourceStream;
    try {
        if (!StreamForm) {
            File = std::make_unique<TFileStream>(ArchiveName, fmOpenRead | fmShareDenyNone);
            Archive = File.get();
        }
    } catch (const std::exception&) {
        // Joins the case of a stream form that was never given a stream: both report code 3.
        Archive = nullptr;
    }
    if (!Archive) {
        FErrorCode = beCannotReadArchive;
        MessageError(beCannotReadArchive);
        return {};
    }

    qv2::ArchiveHeader Header;
    bool Readable = true;
    try {
        backup::TStreamSource Source(*Archive);
        qv2::ArchiveReader Reader(Source);
        Reader.readHeader(Header);
        FState.TotalSize = Header.totalSize;
        FState.FileCount = Header.fileCount;
        const qv2::Entry First = Reader.readEntry();
        if (List && First.kind == qv2::Entry::Kind::File && First.name == qv2::kFileListName) {
            // Running is false before the first run and after a stopped one, and false ends a run
            // after its current block.
            FState.Running = true;
            TMemoryStream Text;
            backup::TStreamSink Sink(Text);
            backup::TSegmentFollower Follower(*this, false);
            // A list that does not inflate is as unreadable as a cut-short one: List keeps what
            // it held.
            Readable = qv2::readSegment(Reader, &Sink, Follower, qv2::FaultHandling::Throw) ==
                       qv2::SegmentEnd::Complete;
            if (Readable) {
                // Writing left the position at the end of the text.
                Text.SetPosition(0);
                List->LoadFromStream(&Text);
            }
        }
    } catch (const std::exception&) {
        Readable = false;
    }
    if (!Readable) {
        FErrorCode = beInvalidArchive;
        MessageError(beInvalidArchive);
    }
    return Header.title;
}

// The stream stays the caller's, and is remembered for later ":STREAM" calls. An exception that
// leaves an OnError handler ends here too, as an empty title.
std::string TBackupFile::GetArchiveTitleFromStream(TStream* Stream, TStrings* List) {
    if (!Stream) return {};
    FSourceStream = Stream;
    try {
        return GetArchiveTitle(":STREAM", List);
    } catch (const std::exception&) {
        return {};
    }
}
