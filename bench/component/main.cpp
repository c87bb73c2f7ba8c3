// The backup component's benchmark, run under Wine: backup and restore of a corpus of real files
// through TBackupFile, on the caller's thread and with compression threads, against raw zlib over
// the same 16 KiB chunks at the same level in the same run (and pigz, run natively at this
// program's request and timed in turn with the other rows, when tools/run serves it).
#include "../CodecWrite.h"
#include "../Corpus.h"
#include "../ProcessMemory.h"
#include "../RawZlib.h"
#include "Floor.h"

#include "backup.h"
#include "backup/StreamIo.h"
#include "qv2/ArchiveReader.h"
#include "qv2/ArchiveWriter.h"
#include "qv2/Format.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;
using Clock = std::chrono::steady_clock;

// The steady clock does not jump when the system time is set, so a difference is a true duration
// in seconds.
double Since(Clock::time_point Start) {
    return std::chrono::duration<double>(Clock::now() - Start).count();
}

struct TOptions {
    std::size_t Mebibytes = 64;
    unsigned Reps = 3;
    // hardware_concurrency may return 0 when the count is unknown; the maximum turns that into one
    // thread.
    unsigned Threads = std::max(1u, std::thread::hardware_concurrency());
    // Where tools/run serves pigz natively (a folder on a drive that maps to Linux), or empty.
    std::string PigzPeer;
    // The many-small-files tree (its files below SmallDir\src) and the seconds that tar with
    // pigz took natively to pack and unpack it, by level.
    std::string SmallDir;
    std::string FlatDir; // 10,000 files in one folder, below FlatDir\src
    // Keyed by compression level, in seconds. A level without an entry leaves its column out of
    // the report.
    std::map<int, double> TarPigz;
    std::map<int, double> Untar;
    // "corpus" or "small": only the corpus's rows or only the many-files trees; empty for all.
    std::string Only;
};

// ---- the corpus as real files ----

void RemoveTree(const std::string& Dir) {
    // Dir must end in a backslash, because the mask and the names found are appended to it
    // directly. Folders are emptied by recursion before they are removed themselves, since
    // RemoveDir takes an empty folder.
    TSearchRec F;
    for (int S = FindFirst(Dir + "*", faAnyFile, F); S == 0; S = FindNext(F)) {
        if (F.Name == "." || F.Name == "..") continue;
        if (F.Attr & faDirectory)
            RemoveTree(Dir + F.Name + "\\");
        else
            DeleteFile(Dir + F.Name);
    }
    // An open search holds on to its folder under Windows, so it is closed before the folder is
    // removed.
    FindClose(F);
    RemoveDir(ExcludeTrailingBackslash(Dir));
}

// Writes the corpus to disk under a temporary folder of its own and removes that folder, with
// whatever the rows put there, when destroyed. Sources, RawTargets and the corpus's files
// correspond by index. The corpus is held by reference and must outlive this object.
class TCorpusFiles {
public:
    explicit TCorpusFiles(const bench::Corpus& Corpus) : FCorpus(Corpus) {
        // The temporary name is used for a folder, so a file of that name has to go first.
        const std::string Name = CreateTempFileName("qvb");
        DeleteFile(Name);
        FRoot = IncludeTrailingBackslash(Name);
        for (const bench::CorpusFile& File : Corpus.files) {
            // The corpus names its files c:\corpus\KIND\fileN.dat.
            const std::string Path = FRoot + "src\\" + File.name.substr(10);
            // The ten characters dropped from the stored name are c:\corpus\, so
            // c:\corpus\KIND\file0.dat lands in src\KIND\file0.dat below the root. The folder has
            // to exist before the stream can create the file.
            ForceDirectories(ExtractFileDir(Path));
            TFileStream Out(Path, fmCreate);
            Out.WriteBuffer(File.data.data(), static_cast<std::int64_t>(File.data.size()));
            FPaths.push_back(Path);
            // The targets are numbered by position, raw\0, raw\1 and so on, so a single folder
            // holds them and the source's folders need not be made again.
            FRawTargets.push_back(FRoot + "raw\\" + std::to_string(FRawTargets.size()));
        }
        CreateDir(FRoot + "raw");
    }
    ~TCorpusFiles() { RemoveTree(FRoot); }
    TCorpusFiles(const TCorpusFiles&) = delete;
    TCorpusFiles& operator=(const TCorpusFiles&) = delete;

    std::string Path(const std::string& Relative) const { return FRoot + Relative; }
    const std::vector<std::string>& Sources() const { return FPaths; }
    const std::vector<std::string>& RawTargets() const { return FRawTargets; }
    // The restored tree holds every corpus file with its bytes.
    void CheckRestored(const std::string& Dir) const {
        for (std::size_t i = 0; i < FPaths.size(); ++i) {
            // Restore with full paths keeps the source's folders below Dir, without the drive. The
            // first three characters are cut and the rest is lower-cased:
            // C:\Temp\q\src\KIND\file0.dat is looked for in Dir\temp\q\src\kind\file0.dat.
            const std::string Restored =
                IncludeTrailingBackslash(Dir) + LowerCase(FPaths[i]).substr(3);
            TFileStream In(Restored, fmOpenRead | fmShareDenyNone);
            const Bytes& Want = FCorpus.files[i].data;
            Bytes Got(static_cast<std::size_t>(In.Size()));
            In.ReadBuffer(Got.data(), static_cast<std::int64_t>(Got.size()));
            // The vectors compare by length first, so a file cut short or grown too long is
            // reported as well as one with changed bytes.
            if (Got != Want) throw std::runtime_error("restore differs: " + Restored);
        }
    }

private:
    const bench::Corpus& FCorpus;
    std::string FRoot;
    std::vector<std::string> FPaths;
    std::vector<std::string> FRawTargets;
};

Bytes ReadAll(const std::string& Name) {
    TFileStream In(Name, fmOpenRead | fmShareDenyNone);
    Bytes Data(static_cast<std::size_t>(In.Size()));
    In.ReadBuffer(Data.data(), static_cast<std::int64_t>(Data.size()));
    return Data;
}

// ---- pigz, run natively by tools/run (serve_pigz) at each request: timed in the same run as
// the rows it is set against and taking turns with them, for on a busy machine a speed measured
// a few minutes apart says more about the machine than about either program. A request goes in
// the folder as "LEVEL THREADS", the answer comes back as "SECONDS BYTES"; each file is renamed
// into place whole. ----

class TPigzPeer {
public:
    explicit TPigzPeer(const std::string& Dir) : FDir(IncludeTrailingBackslash(Dir)) {}

    // The corpus as one file, as pigz compresses it.
    void WriteCorpus(const bench::Corpus& Corpus) const {
        // The files follow each other with nothing between them, so the input has as many bytes as
        // the other rows take and the speeds can be compared.
        TFileStream Out(FDir + "corpus.bin", fmCreate);
        for (const bench::CorpusFile& File : Corpus.files)
            Out.WriteBuffer(File.data.data(), static_cast<std::int64_t>(File.data.size()));
    }

    // Seconds and compressed bytes of one run of pigz over the corpus.
    std::pair<double, std::uint64_t> Run(int Level, unsigned Threads) const {
        const std::string Reply = FDir + "reply", Request = FDir + "request";
        // An answer left by an earlier request would end the wait below at once and be taken for
        // this one, so it is removed before the request appears.
        DeleteFile(Reply);
        {
            // The inner block closes the stream before the rename that follows, so the request is
            // complete and no longer open here when it gets its final name.
            const std::string Text = std::to_string(Level) + " " + std::to_string(Threads) + "\n";
            TFileStream Out(Request + ".part", fmCreate);
            Out.WriteBuffer(Text.data(), static_cast<std::int64_t>(Text.size()));
        }
        if (!RenameFile(Request + ".part", Request))
            throw std::runtime_error("cannot hand pigz its request in " + FDir);
        const auto Asked = Clock::now();
        // The poll sleeps a millisecond at a time and gives up after 600 seconds. The waiting does
        // not enter the result, because the time is the one the answer states.
        while (!FileExists(Reply)) {
            if (Since(Asked) > 600) throw std::runtime_error("pigz does not answer in " + FDir);
            Sleep(1);
        }
        const Bytes Answer = ReadAll(Reply);
        DeleteFile(Reply);
        double Seconds = 0;
        unsigned long long Output = 0;
        // Both numbers must be there. Seconds of zero or less count as a failed run, which also
        // keeps the later divisions by this time meaningful.
        if (std::sscanf(std::string(Answer.begin(), Answer.end()).c_str(), "%lf %llu", &Seconds,
                        &Output) != 2 ||
            Seconds <= 0)
            throw std::runtime_error("pigz failed");
        return {Seconds, Output};
    }

private:
    std::string FDir;
};

// ---- the raw peer doing the component's file work: files read in chunks, each chunk deflated on
// its own and written with its length to one output file; read back, inflated, written to one
// file per source. The least any file-to-file backup in this format does. ----

class TFile {
public:
    // CREATE_ALWAYS empties a file left by the round before, so repeated runs write to the same
    // name without old bytes staying behind the new ones.
    TFile(const std::string& Name, bool Create)
        : FHandle(CreateFileA(Name.c_str(), Create ? GENERIC_WRITE : GENERIC_READ, FILE_SHARE_READ,
                              nullptr, Create ? CREATE_ALWAYS : OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr)) {
        if (FHandle == INVALID_HANDLE_VALUE) throw std::runtime_error("cannot open " + Name);
    }
    ~TFile() { CloseHandle(FHandle); }
    TFile(const TFile&) = delete;
    TFile& operator=(const TFile&) = delete;
    // Gives the bytes really read: fewer than Size near the end of the file, and 0 at the end,
    // which is what the loop in RawDeflateFiles stops on.
    std::size_t Read(void* Data, std::size_t Size) {
        DWORD Got = 0;
        if (!ReadFile(FHandle, Data, static_cast<DWORD>(Size), &Got, nullptr))
            throw std::runtime_error("read failed");
        return Got;
    }
    void Write(const void* Data, std::size_t Size) {
        DWORD Put = 0;
        if (!WriteFile(FHandle, Data, static_cast<DWORD>(Size), &Put, nullptr) || Put != Size)
            throw std::runtime_error("write failed");
    }

private:
    HANDLE FHandle;
};

// Blocks per source file, in order.
std::vector<std::size_t> RawDeflateFiles(const std::vector<std::string>& Sources,
                                         const std::string& Output, int Level) {
    // The output is a run of records, each a 4-byte signed length followed by that many bytes.
    // Nothing in it marks where one source ends, so the counts returned here are needed to split
    // it again in RawInflateFiles.
    std::vector<std::size_t> Blocks;
    TFile Out(Output, true);
    std::uint8_t Chunk[qv2::kChunkSize];
    std::uint8_t Block[4 + qv2::kChunkSize];
    for (const std::string& Source : Sources) {
        TFile In(Source, false);
        std::size_t Count = 0;
        for (std::size_t Size; (Size = In.Read(Chunk, sizeof Chunk)) != 0; ++Count) {
            // The stream goes in behind the four bytes kept for its length, so length and data
            // leave in a single write.
            const std::size_t Packed = bench::rawDeflateChunk(Chunk, Size, Level, Block + 4);
            const bool Finished = Packed != 0;
            // The sign tells the reader how the bytes are kept. A chunk of 16384 deflated to 5000
            // gets 5000 and takes 5004 bytes in the file; one that does not fit gets -16384 and
            // takes 16388.
            const std::int32_t Length =
                Finished ? static_cast<std::int32_t>(Packed) : -static_cast<std::int32_t>(Size);
            if (!Finished) std::memcpy(Block + 4, Chunk, Size);
            std::memcpy(Block, &Length, 4);
            Out.Write(Block, 4 + static_cast<std::size_t>(std::abs(Length)));
        }
        Blocks.push_back(Count);
    }
    return Blocks;
}

void RawInflateFiles(const std::string& Input, const std::vector<std::size_t>& Blocks,
                     const std::vector<std::string>& Targets) {
    TFile In(Input, false);
    std::uint8_t Block[qv2::kChunkSize];
    std::uint8_t Chunk[qv2::kChunkSize];
    // Blocks and Targets must have the same order as the sources had, because the input is read
    // straight through without seeking. A file with a count of 0 is still created, empty.
    for (std::size_t File = 0; File < Targets.size(); ++File) {
        TFile Out(Targets[File], true);
        for (std::size_t i = 0; i < Blocks[File]; ++i) {
            std::int32_t Length = 0;
            In.Read(&Length, 4);
            const std::size_t Size = static_cast<std::size_t>(std::abs(Length));
            if (In.Read(Block, Size) != Size) throw std::runtime_error("raw output cut short");
            // A negative length marks bytes kept raw, which go out without passing through zlib.
            if (Length < 0) {
                Out.Write(Block, Size);
                continue;
            }
            // The inflate call is an argument of Write, so Chunk has been filled before Write's
            // body reads it.
            Out.Write(Chunk, bench::rawInflateChunk(Block, Size, Chunk, sizeof Chunk));
        }
    }
}

// ---- rows ----

struct TResult {
    double Seconds = 0;
    std::uint64_t Output = 0;
};
// One line of a table and the work behind it. Best is empty until RunAll has run the row; Print
// and Verdict read it without a test, so RunAll comes first, with at least one repetition.
struct TRow {
    std::string Name;
    std::function<TResult()> Run;
    std::string Note;
    std::optional<TResult> Best;
};

void RunAll(std::vector<TRow>& Rows, unsigned Reps) {
    // Rows take turns, so that a slow moment of the machine does not fall on one row only.
    for (unsigned Rep = 0; Rep < Reps; ++Rep)
        for (TRow& Row : Rows) {
            const TResult R = Row.Run();
            // The fastest run is kept whole, so the time and the output size shown belong to the
            // same run. Slower runs mostly measure disturbance from outside.
            if (!Row.Best || R.Seconds < Row.Best->Seconds) Row.Best = R;
        }
}

// Megabytes here are millions of bytes: 50000000 bytes in 2 seconds give 25. The output column of
// the table counts in MiB instead.
double MBps(std::uint64_t Bytes, double Seconds) {
    return static_cast<double>(Bytes) / 1e6 / Seconds;
}

// Row 0 is the peer.
void Print(const char* Title, const std::vector<TRow>& Rows, std::uint64_t Input, bool Sizes) {
    std::printf("\n%-40s %9s %12s %10s %10s\n", Title, "MB/s", "output MiB",
                Sizes ? "size/raw" : "", "speed/raw");
    // Row 0 must have run, as both ratio columns are taken against it. Its own line therefore
    // shows 1 in each.
    const TResult& Peer = *Rows.front().Best;
    for (const TRow& Row : Rows) {
        const TResult& R = *Row.Best;
        std::printf("  %-38s %9.1f %12.2f ", Row.Name.c_str(), MBps(Input, R.Seconds),
                    static_cast<double>(R.Output) / 1048576.0);
        if (Sizes)
            std::printf("%10.4f", static_cast<double>(R.Output) / static_cast<double>(Peer.Output));
        else
            std::printf("%10s", "");
        // Peer time over own time, so above 1 is faster than the peer: 2 seconds against the row's
        // 4 give 0.500.
        std::printf(" %10.3f  %s\n", Peer.Seconds / R.Seconds, Row.Note.c_str());
    }
}

// Against the peer that does the same file work, and for the record against zlib alone.
std::string Verdict(const TRow& Row, const TRow& Peer, const TRow& InMemory) {
    // With 1.9 seconds for the peer and 2.0 for the row the ratio is 0.95, which meets the goal.
    // The figure in brackets uses the in-memory row and has no goal.
    const double Ratio = Peer.Best->Seconds / Row.Best->Seconds;
    return (Ratio >= 0.9 ? "meets 0.9 of raw" : "BELOW 0.9 of raw") +
           Format(" (%.3f of raw in memory)", {InMemory.Best->Seconds / Row.Best->Seconds});
}

TRow Row(std::string Name, std::function<TResult()> Run, std::string Note = {}) {
    return {std::move(Name), std::move(Run), std::move(Note), std::nullopt};
}

// Output is passed through untouched. Where the size is known only after the work, callers give 0
// and fill it in once the clock has stopped, so that finding the size costs the row no time.
template <class Fn> TResult Timed(std::uint64_t Output, Fn&& Work) {
    const auto Start = Clock::now();
    Work();
    return {Since(Start), Output};
}

std::uint64_t FileSize(const std::string& Name) {
    TFileStream File(Name, fmOpenRead | fmShareDenyNone);
    return static_cast<std::uint64_t>(File.Size());
}

// Runs two tables at one level, first writing and then reading. The writing rows leave serial.qv,
// raw.bin and RawBlocks behind, and the reading rows take these as input, so the order of the two
// halves matters. ZlibLevel and GzipLevel are the same setting as zlib and pigz each number it.
void BenchLevel(const bench::Corpus& Corpus, const TCorpusFiles& Files, const TOptions& Options,
                const TPigzPeer* Pigz, TCompressionLevel Level, int ZlibLevel, int GzipLevel,
                const char* Title) {
    const std::uint64_t Total = Corpus.bytes();
    TStringList Masks;
    Masks.Add(Files.Path("src\\*.* /s"));
    TBackupFile Backup(nullptr);
    Backup.SetCompressionLevel(Level);
    Backup.SetRestoreFullPath(true);
    // An error is thrown rather than noted, since a backup that left something out would have done
    // less work than the rows it is compared with.
    Backup.OnError = [](TObject*, std::int32_t, std::string Text) {
        throw std::runtime_error("the component reports: " + Text);
    };
    const std::string Serial = Files.Path("serial.qv"), Threaded = Files.Path("threaded.qv");
    const std::string RawFile = Files.Path("raw.bin");
    // The thread count is set before the clock starts and the size is read after it stops. A count
    // of 0 is the run on the caller's own thread.
    const auto RunBackup = [&](int Threads, const std::string& Archive) {
        Backup.SetCompressionThreads(Threads);
        TResult R = Timed(0, [&] {
            if (!Backup.Backup(&Masks, Archive)) throw std::runtime_error("backup failed");
        });
        R.Output = FileSize(Archive);
        return R;
    };
    // Filled by the first writing row and read by the first reading row, so it has to live outside
    // both.
    std::vector<std::size_t> RawBlocks;

    // The notes further down address these rows by position: 0 raw with files, 1 raw in memory, 2
    // serial backup, 3 threaded backup, 4 codec alone, 5 pigz. A row put in between would shift
    // them.
    std::vector<TRow> Writing;
    Writing.push_back(Row("raw zlib, 16 KiB chunks, files to file", [&] {
        TResult R =
            Timed(0, [&] { RawBlocks = RawDeflateFiles(Files.Sources(), RawFile, ZlibLevel); });
        R.Output = FileSize(RawFile);
        return R;
    }));
    Writing.push_back(Row("raw zlib, 16 KiB chunks, in memory", [&] {
        // Declared outside the timed work, so that freeing the packed bytes is not counted.
        bench::RawOutput Raw;
        TResult R = Timed(0, [&] { Raw = bench::rawDeflate(Corpus, ZlibLevel); });
        R.Output = Raw.bytes.size();
        return R;
    }));
    Writing.push_back(
        Row("TBackupFile backup, files to file", [&] { return RunBackup(0, Serial); }));
    const std::string ThreadsText = std::to_string(Options.Threads);
    Writing.push_back(Row(
        "TBackupFile backup, " + ThreadsText + " threads",
        [&] {
            // The serial row stands before this one, so each round has a fresh serial.qv to
            // compare with. The comparison comes after R was measured and does not slow the row.
            const TResult R = RunBackup(static_cast<int>(Options.Threads), Threaded);
            if (ReadAll(Threaded) != ReadAll(Serial))
                throw std::runtime_error("the threaded archive differs");
            return R;
        },
        "identical bytes"));
    // The same threads without the file work: what the component's reading, writing and per-file
    // calls cost on top of the codec.
    Writing.push_back(Row("codec alone, " + ThreadsText + " threads, in memory", [&] {
        // The zlib number is cast to the codec's own level type, so this relies on both counting
        // levels alike for the values given here, 1 and -1.
        Bytes Archive;
        TResult R = Timed(0, [&] {
            Archive = bench::writeArchive(Corpus, static_cast<qv2::CompressionLevel>(ZlibLevel),
                                          Options.Threads);
        });
        R.Output = Archive.size();
        return R;
    }));
    // The pigz row stays last because it may be missing; the positions of the others then remain
    // the same.
    if (Pigz)
        Writing.push_back(
            Row("pigz -" + std::to_string(GzipLevel) + " -p " + ThreadsText + " (native, in turn)",
                [&] {
                    // The time and size come from pigz's answer and not from a clock here, so
                    // handing over the request is not charged to it.
                    const auto [Seconds, Output] = Pigz->Run(GzipLevel, Options.Threads);
                    return TResult{Seconds, Output};
                }));
    RunAll(Writing, Options.Reps);
    Writing[2].Note = Verdict(Writing[2], Writing[0], Writing[1]);
    // The share of the codec's speed that is left once file work is added: 1.0 second for the
    // codec alone and 1.25 for the threaded backup give 0.800.
    Writing[4].Note =
        Format("backup / this: %.3f", {Writing[4].Best->Seconds / Writing[3].Best->Seconds});
    if (Pigz) {
        // pigz's time over the threaded backup's, so 1.0 or more means the backup was at least as
        // fast. The result is appended, which keeps the notes these rows already have.
        const double Ratio = Writing[5].Best->Seconds / Writing[3].Best->Seconds;
        Writing[3].Note +=
            Format(", %.3f of pigz (goal >= 1.0%s)", {Ratio, Ratio >= 1.0 ? "" : ", MISSED"});
        Writing[4].Note +=
            Format(", %.3f of pigz", {Writing[5].Best->Seconds / Writing[4].Best->Seconds});
    }
    Print(Title, Writing, Total, true);

    // Packed once outside any timing, as input for the in-memory row. Restored has its full size
    // from the start, because rawInflate writes into it and does not enlarge it.
    const bench::RawOutput Raw = bench::rawDeflate(Corpus, ZlibLevel);
    Bytes Restored(Total);
    const std::string Out = Files.Path("out");
    std::vector<TRow> Reading;
    Reading.push_back(Row("raw zlib inflate, file to files", [&] {
        return Timed(Total, [&] { RawInflateFiles(RawFile, RawBlocks, Files.RawTargets()); });
    }));
    Reading.push_back(Row("raw zlib inflate, in memory",
                          [&] { return Timed(Total, [&] { bench::rawInflate(Raw, Restored); }); }));
    // Both restore rows read the serial archive. The threaded one was found to have the same
    // bytes, so it would give the same work.
    const auto RunRestore = [&](int Threads, const std::string& Into) {
        Backup.SetCompressionThreads(Threads);
        return Timed(Total, [&] {
            if (!Backup.Restore(Serial, Into)) throw std::runtime_error("restore failed");
        });
    };
    // A folder of its own keeps the two restores apart, so each can be checked against the corpus
    // afterwards.
    const std::string ThreadedOut = Files.Path("out-threaded");
    Reading.push_back(
        Row("TBackupFile restore, file to files", [&] { return RunRestore(0, Out); }));
    Reading.push_back(Row("TBackupFile restore, " + ThreadsText + " threads", [&] {
        return RunRestore(static_cast<int>(Options.Threads), ThreadedOut);
    }));
    // Reading is fast enough that one run is mostly noise: give it more.
    RunAll(Reading, Options.Reps * 3);
    // The check stands outside the timed rows. Repeated runs restore over the same files, so what
    // it sees is the state after the last of them.
    Files.CheckRestored(Out);
    Files.CheckRestored(ThreadedOut);
    Reading[2].Note = Verdict(Reading[2], Reading[0], Reading[1]) + ", restored bytes checked";
    // Threads are measured against the single-threaded raw peer: 3 seconds for raw and 2 for the
    // restore make 1.5, just enough for the goal.
    const double ThreadedRatio = Reading[0].Best->Seconds / Reading[3].Best->Seconds;
    Reading[3].Note =
        Format("%s 1.5 of raw, restored bytes checked", {ThreadedRatio >= 1.5 ? "meets" : "BELOW"});
    Print("  restore of that archive", Reading, Total, false);
    std::fflush(stdout);
}

// ---- many small files, through the component and the tool, against tar and pigz ----

// Runs qvbackup (beside this program) with Args, its output dropped; its exit status.
DWORD RunTool(const std::string& Args) {
    char Self[MAX_PATH];
    GetModuleFileNameA(nullptr, Self, sizeof Self);
    std::string Command = "\"" + ExtractFilePath(Self) + "qvbackup.exe\" " + Args;
    // TRUE in the last field makes the NUL handle inheritable. Together with the TRUE passed to
    // CreateProcessA it lets the child use the handle as its input, output and error.
    SECURITY_ATTRIBUTES Inherit{sizeof Inherit, nullptr, TRUE};
    const HANDLE Null =
        CreateFileA("NUL", GENERIC_READ | GENERIC_WRITE, 0, &Inherit, OPEN_EXISTING, 0, nullptr);
    STARTUPINFOA Startup{};
    Startup.cb = sizeof Startup;
    Startup.dwFlags = STARTF_USESTDHANDLES;
    Startup.hStdInput = Startup.hStdOutput = Startup.hStdError = Null;
    PROCESS_INFORMATION Process{};
    // No program name is passed separately, so Windows takes it from the command line; the quotes
    // around the path keep a folder name with spaces in one piece. CreateProcessA wants a writable
    // buffer, hence data().
    const BOOL Started = CreateProcessA(nullptr, Command.data(), nullptr, nullptr, TRUE, 0, nullptr,
                                        nullptr, &Startup, &Process);
    // The child holds its own inherited copy, so this one can be closed at once, whether or not
    // the start succeeded.
    CloseHandle(Null);
    if (!Started) throw std::runtime_error("cannot start " + Command);
    WaitForSingleObject(Process.hProcess, INFINITE);
    // Starts as a failure, so a status that cannot be read does not pass for success.
    DWORD Status = 1;
    GetExitCodeProcess(Process.hProcess, &Status);
    CloseHandle(Process.hProcess);
    CloseHandle(Process.hThread);
    return Status;
}

double Best(unsigned Reps, const std::function<void()>& Work) {
    // Larger than any real run, so the first measured time replaces it.
    double Seconds = 1e9;
    for (unsigned Rep = 0; Rep < Reps; ++Rep)
        Seconds = std::min(Seconds, Timed(0, Work).Seconds);
    return Seconds;
}

void PrintTime(const std::string& Name, double Seconds, std::size_t Files) {
    // Leaves the line open: callers add ratio columns and end it themselves. For 10000 files, 2
    // seconds are 200 microseconds each.
    std::printf("  %-44s %8.2f s %9.0f us/file", Name.c_str(), Seconds,
                Seconds * 1e6 / static_cast<double>(Files));
}

// Ratio = Ours / Floor in time, against a goal of at most Goal (0: none).
void PrintAgainstFloor(const std::string& Name, double Seconds, double Floor, std::size_t Files,
                       double Goal) {
    // Here a higher ratio is worse, the other way round than in Print: 3 seconds over a floor of 2
    // give 1.50, which still meets a goal of 1.5.
    PrintTime(Name, Seconds, Files);
    std::printf("  / floor %6.2f", Seconds / Floor);
    if (Goal > 0)
        std::printf(" (goal <= %.1f%s)", Goal, Seconds / Floor <= Goal ? "" : ", MISSED");
}

// Speed ratio = Peer / Ours in time, against a goal of at least Goal (0: none).
void PrintSpeed(const char* Peer, double Seconds, double PeerSeconds, double Goal) {
    // A peer time of 0 stands for one that was not given on the command line, and its column is
    // left out.
    if (PeerSeconds <= 0) return;
    std::printf("  %s / ours %6.3f", Peer, PeerSeconds / Seconds);
    if (Goal > 0)
        std::printf(" (goal >= %.1f%s)", Goal, PeerSeconds / Seconds >= Goal ? "" : ", MISSED");
}

// Level 1 selects the fastest setting and another value the default one, in the component, in raw
// zlib and in the tool alike.
struct TSmallTree {
    std::string Title;
    std::string Root; // the tree below Root\src
    bool WithTool;    // also through qvbackup, and against tar and pigz
    unsigned Reps;
    std::vector<int> Levels;
};

// Times one tree of many files at each of its levels. The floor's listing comes first, since it
// gives the file count and what the floor restores need. Then come the backup, whose archive feeds
// the restore rows, the restores in turn, the tool where asked for, and the report. The source
// below src is only read; the output folders and archives made beside it are removed again.
void BenchSmallTree(const TOptions& Options, const TSmallTree& Tree) {
    const std::string Root = IncludeTrailingBackslash(Tree.Root), Source = Root + "src\\";
    const std::string Out = Root + "out\\", FloorOut = Root + "floor\\";
    // Where restore puts the tree below Out (the stored names keep the source's folders): the
    // floor and raw inflate create the files in the same folders, as deep below their own roots.
    const std::string Stored = Source.substr(3);
    TStringList Masks;
    Masks.Add(Source + "*.* /s");
    const std::string Threads = std::to_string(Options.Threads);

    // What a run cut short may have left.
    RemoveTree(Out);
    RemoveTree(FloorOut);
    floor_bench::TTree Listed;
    // The fastest run counts, while Listed keeps the listing of the last one. The backup floor
    // does not depend on the level, so it is measured once for all of them.
    const double BackupFloor = Best(Tree.Reps, [&] { Listed = floor_bench::BackupFloor(Source); });
    const std::size_t Files = Listed.Files.size();

    for (int Level : Tree.Levels) {
        TBackupFile Backup(nullptr);
        Backup.SetCompressionLevel(Level == 1 ? backup::clFastest : backup::clDefault);
        Backup.SetRestoreFullPath(true);
        Backup.OnError = [](TObject*, std::int32_t, std::string Text) {
            throw std::runtime_error("the component reports: " + Text);
        };
        // As the tool does: with a handler for files left out, each file is opened once.
        Backup.OnFileLeftOut = [](TObject*, const std::string& Name, const std::string& Reason) {
            throw std::runtime_error(Name + " left out: " + Reason);
        };
        const std::string Archive = Root + "small.qv";
        // Not timed: packing only prepares what RawInflateRestore reads. The -1 is zlib's own
        // number for its default level.
        const floor_bench::TPackedTree Packed =
            floor_bench::PackTree(Listed, Source, Level == 1 ? 1 : -1);
        // Each run restores into a folder that is not there yet.
        const auto Fresh = [&](const std::function<void()>& Work) {
            double Seconds = 1e9;
            for (unsigned Rep = 0; Rep < Tree.Reps; ++Rep) {
                Seconds = std::min(Seconds, Best(1, Work));
                // The folder is cleared after each run and outside its time, so the next run again
                // has to create each folder and file.
                RemoveTree(Out);
            }
            return Seconds;
        };
        // The last run leaves its archive in place, and the component's restores below read it.
        const auto BackupWith = [&](int ThreadCount) {
            Backup.SetCompressionThreads(ThreadCount);
            return Best(Tree.Reps, [&] {
                if (!Backup.Backup(&Masks, Archive)) throw std::runtime_error("backup failed");
            });
        };
        const auto RestoreWith = [&](int ThreadCount) {
            Backup.SetCompressionThreads(ThreadCount);
            if (!Backup.Restore(Archive, Out)) throw std::runtime_error("restore failed");
        };
        const double Component = BackupWith(static_cast<int>(Options.Threads));
        // The restore rows and their floor take turns, one run each a round, so that a slow
        // moment of the machine does not fall on one of them only.
        double RestoreFloor = 1e9, RawInflate = 1e9, Restore = 1e9, ThreadedRestore = 1e9;
        // One timed run, kept if it is the fastest yet, then the cleanup outside the clock. The
        // cleanup is required for the floor rows: their files are opened as new and their folders
        // must not exist.
        const auto Turn = [](double& Seconds, const std::string& Into,
                             const std::function<void()>& Work) {
            Seconds = std::min(Seconds, Best(1, Work));
            RemoveTree(Into);
        };
        for (unsigned Rep = 0; Rep < Tree.Reps; ++Rep) {
            Turn(RestoreFloor, FloorOut,
                 [&] { floor_bench::RestoreFloor(Listed, FloorOut + Stored); });
            Turn(RawInflate, Out,
                 [&] { floor_bench::RawInflateRestore(Listed, Packed, Out + Stored); });
            Turn(Restore, Out, [&] { RestoreWith(0); });
            Turn(ThreadedRestore, Out, [&] { RestoreWith(static_cast<int>(Options.Threads)); });
        }
        // Every file again, each replacing the one restored before.
        const double RestoreOver = [&] {
            Backup.SetCompressionThreads(0);
            const auto Once = [&] {
                if (!Backup.Restore(Archive, Out)) throw std::runtime_error("restore failed");
            };
            // The first restore is not timed; it puts down the files that the timed ones then
            // replace. The folder is left alone between those runs and removed at the end.
            Once();
            const double Seconds = Best(Tree.Reps, Once);
            RemoveTree(Out);
            return Seconds;
        }();
        const std::string Level_ = Level == 1 ? "fastest" : "default";
        double Tool = 0, ToolRestore = 0;
        if (Tree.WithTool) {
            // The tool writes an archive of its own, tool.qv, which its restore reads next. Its
            // times include starting the process, unlike the component's rows.
            Tool = Best(Tree.Reps, [&] {
                if (RunTool("backup --level " + Level_ + " --threads " + Threads + " \"" + Root +
                            "tool.qv\" \"" + Source + "*.*\" /s") != 0)
                    throw std::runtime_error("qvbackup backup failed");
            });
            ToolRestore = Fresh([&] {
                // The folder goes without its trailing backslash, because a backslash before the
                // closing quote would be read as an escaped quote when the command line is split.
                if (RunTool("restore --full-path --threads " + Threads + " \"" + Root +
                            "tool.qv\" \"" + ExcludeTrailingBackslash(Out) + "\"") != 0)
                    throw std::runtime_error("qvbackup restore failed");
            });
        }
        // The lookup is tested first because at throws for a missing key. A level without a time
        // gives 0, which PrintSpeed leaves out.
        const double TarSeconds = Options.TarPigz.count(Level) ? Options.TarPigz.at(Level) : 0;
        const double Untar = Options.Untar.count(Level) ? Options.Untar.at(Level) : 0;

        std::printf("\n%zu small files %s, level %d, best of %u\n", Files, Tree.Title.c_str(),
                    Level, Tree.Reps);
        PrintTime("floor: enumerate + open + read + close", BackupFloor, Files);
        std::printf("\n");
        PrintAgainstFloor("TBackupFile backup, " + Threads + " threads", Component, BackupFloor,
                          Files, 1.5);
        PrintSpeed("tar|pigz", Component, TarSeconds, 0);
        std::printf("\n");
        if (Tree.WithTool) {
            PrintAgainstFloor("qvbackup backup, " + Threads + " threads", Tool, BackupFloor, Files,
                              1.5);
            PrintSpeed("tar|pigz", Tool, TarSeconds, 0);
            std::printf("\n");
        }
        PrintTime("floor: create + write + set time + close", RestoreFloor, Files);
        std::printf("\n");
        PrintAgainstFloor("raw inflate writing the same files", RawInflate, RestoreFloor, Files,
                          0);
        std::printf("\n");
        // The serial restore has two measures: at most 1.2 times the floor's time, and at least as
        // fast as raw inflate writing the same files. Decompression is part of the first, since
        // the floor writes ready bytes.
        PrintAgainstFloor("TBackupFile restore, serial", Restore, RestoreFloor, Files, 1.2);
        PrintSpeed("raw inflate", Restore, RawInflate, 1.0);
        std::printf("\n");
        PrintAgainstFloor("TBackupFile restore over the same files", RestoreOver, RestoreFloor,
                          Files, 0);
        std::printf("\n");
        PrintAgainstFloor("TBackupFile restore, " + Threads + " threads", ThreadedRestore,
                          RestoreFloor, Files, 1.2);
        // With threads the restore is expected to beat the single-threaded raw inflate by half: 3
        // seconds for raw against 2 here give 1.5.
        PrintSpeed("raw inflate", ThreadedRestore, RawInflate, 1.5);
        std::printf("\n");
        if (Tree.WithTool) {
            PrintAgainstFloor("qvbackup restore, " + Threads + " threads", ToolRestore,
                              RestoreFloor, Files, 1.2);
            PrintSpeed("pigz -dc|tar -x", ToolRestore, Untar, 0);
            std::printf("\n");
        }
        // The archives go before the next level starts, so each level begins without the files of
        // the one before.
        DeleteFile(Archive);
        DeleteFile(Root + "tool.qv");
        std::fflush(stdout);
    }
}

// ---- peak working set of one backup and one restore with the threads, each in a process of
// its own ----

void MeasurePeak(const std::string& Job, const std::string& Source, const std::string& Archive,
                 unsigned Threads) {
    // Taken before the component exists, so whatever it allocates, its threads' buffers included,
    // counts as above the start.
    const bench::WorkingSet Start = bench::workingSetNow();
    TBackupFile Backup(nullptr);
    Backup.SetCompressionThreads(static_cast<int>(Threads));
    Backup.SetRestoreFullPath(true);
    Backup.OnError = [](TObject*, std::int32_t, std::string Text) {
        throw std::runtime_error("the component reports: " + Text);
    };
    bool Done = false;
    // Source has two roles: the tree to read for a backup, and the folder to restore into for the
    // other job.
    if (Job == "backup") {
        TStringList Masks;
        Masks.Add(IncludeTrailingBackslash(Source) + "*.* /s");
        Done = Backup.Backup(&Masks, Archive);
    } else {
        Done = Backup.Restore(Archive, Source);
    }
    if (!Done) throw std::runtime_error(Job + " failed");
    // The goal is 64 MiB above the start, for both jobs and whatever the corpus size or thread
    // count.
    bench::printPeakAbove(
        ("peak working set, " + Job + ", " + std::to_string(Threads) + " threads").c_str(), Start,
        64);
}

void BenchPeaks(const TCorpusFiles& Files, const TOptions& Options) {
    std::printf("\nmemory of the %zu MiB corpus, each job in a process of its own\n",
                Options.Mebibytes);
    const std::string Archive = Files.Path("peak.qv"), Out = Files.Path("peak-out");
    const std::string Threads = " " + std::to_string(Options.Threads);
    // The order after --peak is job, folder, archive, threads. With the program's name that makes
    // the six arguments main tests for. The backup runs first because the restore reads the
    // archive it leaves; runSelf waits for it and throws if it fails.
    bench::runSelf("--peak backup \"" + Files.Path("src") + "\" \"" + Archive + "\"" + Threads);
    bench::runSelf("--peak restore \"" + Out + "\" \"" + Archive + "\"" + Threads);
    DeleteFile(Archive);
}

// ---- list of many entries against reading them with the codec alone ----

void BenchList(const TOptions& Options, const std::string& Dir) {
    constexpr int Entries = 100000;
    const std::string Archive = Dir + "list.qv";
    {
        // The block around the writing closes the file before the readers open it. Data passes
        // from Writer through Buffer and Sink to File, and the objects are declared so that each
        // is destroyed before the one it writes to.
        TFileStream File(Archive, fmCreate);
        backup::TStreamSink Sink(File);
        qv2::BufferedSink Buffer(Sink);
        qv2::ArchiveWriter Writer(Buffer);
        qv2::BlockCompressor Compressor(qv2::CompressionLevel::Fastest);
        qv2::EncodedBlock Block;
        Writer.writeHeader({"list", Entries * 40, Entries});
        for (int i = 0; i < Entries; ++i) {
            // Each entry holds one short line of its own, so nearly all the work lies in the
            // entries themselves and little in the data.
            const std::string Text = "contents of file number " + std::to_string(i) + "\n";
            Compressor.compress({reinterpret_cast<const std::uint8_t*>(Text.data()), Text.size()},
                                Block);
            // A hundred files share a folder: entry 12345 becomes c:\data\folder123\file12345.txt,
            // and the whole list spans 1000 folders.
            Writer.writeEntryName("c:\\data\\folder" + std::to_string(i / 100) + "\\file" +
                                  std::to_string(i) + ".txt");
            Writer.writeStamp(0x21000000);
            Writer.beginSegment();
            Writer.writeBlock(Block);
            Writer.endSegment();
        }
        Writer.writeEndMarker();
        // The buffer may still hold the last bytes, so it is flushed while the sink and the file
        // below it are open.
        Buffer.flush();
    }
    double Codec = 1e9, List = 1e9, Start = 1e9;
    for (unsigned Rep = 0; Rep < Options.Reps; ++Rep) {
        // The codec alone, a bare start of the tool and the list take turns within a round, so a
        // slow spell of the machine does not fall on one of them only.
        Codec = std::min(Codec, Timed(0, [&] {
                                    TFileStream File(Archive, fmOpenRead | fmShareDenyNone);
                                    backup::TStreamSource Source(File);
                                    qv2::BufferedSource Ahead(Source);
                                    qv2::ArchiveReader Reader(Ahead);
                                    Reader.readHeader();
                                    qv2::Chunk Chunk;
                                    // Each segment is read to its end before the next entry is
                                    // asked for. The inflated bytes are dropped, and the same
                                    // Chunk is used again for each block.
                                    for (qv2::Entry E = Reader.readEntry();
                                         E.kind != qv2::Entry::Kind::End; E = Reader.readEntry()) {
                                        Reader.beginSegment();
                                        while (Reader.readBlock(Chunk)) {
                                        }
                                    }
                                }).Seconds);
        // Measures what starting the process costs, to show how much of the list time is not
        // listing. The exit status is not looked at.
        Start = std::min(Start, Timed(0, [&] { RunTool("--help"); }).Seconds);
        List = std::min(List, Timed(0, [&] {
                                  if (RunTool("list \"" + Archive + "\"") != 0)
                                      throw std::runtime_error("qvbackup list failed");
                              }).Seconds);
    }
    DeleteFile(Archive);
    std::printf("\nlist of %d entries, output to NUL; ratio = list / codec alone (goal <= 2)\n",
                Entries);
    std::printf("  %-44s %8.2f s\n", "codec reads and inflates the entries", Codec);
    std::printf("  %-44s %8.2f s %8.3f\n", "qvbackup list", List, List / Codec);
    std::printf("  %-44s %8.2f s\n", "of which a start of qvbackup alone (--help)", Start);
}

void Usage(std::FILE* Out) {
    std::fprintf(
        Out, "usage: backup-bench [--size MIB] [--reps N] [--threads N] [--pigz-peer DIR]\n"
             "                    [--small DIR [--tar-pigz LEVEL=SECONDS]... [--untar "
             "LEVEL=SECONDS]...] [--flat DIR]\n"
             "  measures TBackupFile's backup and restore of real files against raw chunked\n"
             "  zlib; --pigz-peer names the folder where tools/run runs pigz natively on the\n"
             "  same corpus at each request, in turn with the other rows; --small\n"
             "  names a tree of many small files (below DIR\\src) and the times tar with pigz\n"
             "  took natively to pack and unpack it; --flat a tree of many files in one\n"
             "  folder; the many-files runs are set against the floor, the fewest platform\n"
             "  calls doing the same file work; --only corpus or --only small runs only the\n"
             "  corpus's backup and restore rows or only the many-files trees\n");
}

TOptions ParseOptions(int Argc, char** Argv) {
    // Apart from help, options come in pairs of name and value. Wrong input prints the usage to
    // the error stream and exits with 2, while help goes to the output and exits with 0.
    TOptions O;
    for (int i = 1; i < Argc; ++i) {
        const std::string Arg = Argv[i];
        if (Arg == "--help" || Arg == "-h") {
            Usage(stdout);
            std::exit(0);
        }
        // A name standing last has no value. This is tested before the name is, so an unknown
        // option at the end stops here as well.
        if (i + 1 >= Argc) {
            Usage(stderr);
            std::exit(2);
        }
        const std::string Value = Argv[++i];
        // The value is kept as given; a missing trailing backslash is added where the folders are
        // used.
        if (Arg == "--small" || Arg == "--flat" || Arg == "--pigz-peer") {
            (Arg == "--small" ? O.SmallDir : Arg == "--flat" ? O.FlatDir : O.PigzPeer) = Value;
            continue;
        }
        if (Arg == "--only") {
            if (Value != "corpus" && Value != "small") {
                Usage(stderr);
                std::exit(2);
            }
            O.Only = Value;
            continue;
        }
        if (Arg == "--tar-pigz" || Arg == "--untar") {
            // The form is LEVEL=SECONDS. In 1=2.5 the level is read up to the sign and gives 1,
            // the seconds after it give 2.5. A missing sign or text that is not a number yields 0
            // and is refused.
            const std::size_t Eq = Value.find('=');
            const double Seconds = Eq == std::string::npos ? 0 : std::atof(Value.c_str() + Eq + 1);
            if (Seconds <= 0) {
                Usage(stderr);
                std::exit(2);
            }
            (Arg == "--untar" ? O.Untar : O.TarPigz)[std::atoi(Value.c_str())] = Seconds;
            continue;
        }
        // strtoul gives 0 for text without leading digits, so the one test for 0 refuses both that
        // and a real zero. Zero repetitions would leave the rows without a best run.
        const unsigned long N = std::strtoul(Value.c_str(), nullptr, 10);
        if (N == 0 || (Arg != "--size" && Arg != "--reps" && Arg != "--threads")) {
            Usage(stderr);
            std::exit(2);
        }
        if (Arg == "--size")
            O.Mebibytes = N;
        else if (Arg == "--reps")
            O.Reps = static_cast<unsigned>(N);
        else
            O.Threads = static_cast<unsigned>(N);
    }
    return O;
}

// The corpus as real files: its backup and restore at two levels, the list, the peaks.
void BenchCorpus(const TOptions& Options) {
    // The shift turns MiB into bytes: 64 becomes 67108864.
    const bench::Corpus Corpus = bench::makeCorpus(Options.Mebibytes << 20);
    // Declared after the corpus it refers to, so it is destroyed first. Its destructor also runs
    // when a row throws, which clears the temporary files before main reports the error.
    const TCorpusFiles Files(Corpus);
    std::printf("corpus: %.1f MiB in %zu files (", static_cast<double>(Corpus.bytes()) / 1048576.0,
                Corpus.files.size());
    for (std::size_t i = 0; i < Corpus.kinds.size(); ++i)
        std::printf("%s%s %.1f MiB", i ? ", " : "", Corpus.kinds[i].first.c_str(),
                    static_cast<double>(Corpus.kinds[i].second) / 1048576.0);
    std::printf("); under Wine; best of %u runs; MB/s of input bytes; ratios against raw zlib "
                "over 16 KiB chunks\n",
                Options.Reps);
    std::optional<TPigzPeer> Pigz;
    // The corpus is written once, before the first request, and serves the pigz runs of both
    // levels.
    if (!Options.PigzPeer.empty()) Pigz.emplace(Options.PigzPeer).WriteCorpus(Corpus);
    const TPigzPeer* Peer = Pigz ? &*Pigz : nullptr;
    BenchLevel(Corpus, Files, Options, Peer, backup::clFastest, 1, 1, "level 1 (clFastest)");
    // zlib names its default level -1, while pigz is given the number 6, which is what zlib's
    // default stands for.
    BenchLevel(Corpus, Files, Options, Peer, backup::clDefault, -1, 6,
               "zlib default level (clDefault)");
    if (Options.Only.empty()) {
        BenchList(Options, Files.Path(""));
        BenchPeaks(Files, Options);
    }
}

} // namespace

int main(int Argc, char** Argv) {
    // The branch for the processes BenchPeaks starts. It comes before the options are parsed,
    // since --peak takes four values and not one. An exception becomes exit status 1, which
    // runSelf in the parent turns into an error of its own.
    if (Argc == 6 && std::string(Argv[1]) == "--peak") try {
            MeasurePeak(Argv[2], Argv[3], Argv[4], static_cast<unsigned>(std::atoi(Argv[5])));
            return 0;
        } catch (const std::exception& Error) {
            std::fprintf(stderr, "backup-bench: %s\n", Error.what());
            return 1;
        }
    const TOptions Options = ParseOptions(Argc, Argv);
    try {
        // With no restriction all the parts run, each tree only if its folder was named. An
        // exception in one part ends the program with status 1 and the later parts are not run.
        if (Options.Only != "small") BenchCorpus(Options);
        if (!Options.SmallDir.empty() && Options.Only != "corpus")
            BenchSmallTree(Options, {"in 100 folders", Options.SmallDir, true, 3, {1}});
        // The flat tree is measured with a single repetition and without the tool, so the tar and
        // pigz times from the command line are not printed for it.
        if (!Options.FlatDir.empty() && Options.Only != "corpus")
            BenchSmallTree(Options, {"in one folder", Options.FlatDir, false, 1, {1}});
    } catch (const std::exception& Error) {
        std::fprintf(stderr, "backup-bench: %s\n", Error.what());
        return 1;
    }
    return 0;
}
