// qvbackup: backup, restore, list and test archives from the command line, through the backup
// component.
#include "ArchiveWalk.h"
#include "Console.h"
#include "Paths.h"

#include "backup.h"
#include "qv2/Format.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

using namespace qvbackup;

namespace {

enum ExitCode { ExitOk = 0, ExitFailed = 1, ExitUsage = 2, ExitStopped = 3 };

const char* const UsageText =
    "usage: qvbackup COMMAND [OPTIONS] ARGUMENTS\n"
    "\n"
    "  backup [OPTIONS] ARCHIVE MASK...\n"
    "      Packs the files the masks select into ARCHIVE. A mask is a path with wildcards;\n"
    "      followed by \" /s\" (in the same argument or as the next one) it also searches\n"
    "      the subfolders.\n"
    "      --title T            title of the archive\n"
    "      --level L            fastest (default), none, default or max\n"
    "      --volume-size BYTES  split the archive into volumes (ARCHIVE, then .002, .003, ...)\n"
    "                           of at most about BYTES each (at least 16489)\n"
    "      --incremental        only files with the archive attribute, which is then cleared\n"
    "      --file-id            put the list of files with their times and sizes first\n"
    "      --threads N          compression threads; 0 compresses on the main thread\n"
    "                           (default: one per processor)\n"
    "      --strict             stop at the first selected file that cannot be archived\n"
    "                           (by default it is named, the rest archived, and the exit\n"
    "                           status is 1)\n"
    "\n"
    "  restore [OPTIONS] ARCHIVE [DIRECTORY]\n"
    "      Restores the files into DIRECTORY, or to the paths stored in the archive.\n"
    "      --mode M             all (default), no-overwrite, newer, existing, existing-newer\n"
    "      --full-path          keep the stored folders below DIRECTORY\n"
    "\n"
    "  list ARCHIVE     title, sizes, the file list when present, and every entry\n"
    "  test ARCHIVE     reads and inflates every block; reports the first fault\n"
    "\n"
    "Paths starting with '/' are taken as Linux paths and mapped as Wine maps them.\n"
    "Exit status: 0 done, 1 failed or some files were left out (each is named on stderr),\n"
    "2 bad usage, 3 stopped (Ctrl+C or a disk prompt).\n";

struct TUsageError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Options first, then the positional arguments.
struct TArguments {
    std::map<std::string, std::string> Options;
    std::vector<std::string> Positional;
};

TArguments Parse(int Argc, char** Argv, int First, const std::vector<std::string>& Valued,
                 const std::vector<std::string>& Flags) {
    TArguments Out;
    for (int i = First; i < Argc; ++i) {
        const std::string Arg = Argv[i];
        if (Out.Positional.empty() && Arg.starts_with("--")) {
            if (std::find(Flags.begin(), Flags.end(), Arg) != Flags.end()) {
                Out.Options[Arg] = "";
            } else if (std::find(Valued.begin(), Valued.end(), Arg) != Valued.end()) {
                if (i + 1 >= Argc) throw TUsageError(Arg + " needs a value");
                Out.Options[Arg] = Argv[++i];
            } else {
                throw TUsageError("unknown option " + Arg);
            }
        } else {
            Out.Positional.push_back(Arg);
        }
    }
    return Out;
}

std::int64_t Number(const std::string& Option, const std::string& Text, std::int64_t Min,
                    std::int64_t Max) {
    char* End = nullptr;
    const long long Value = std::strtoll(Text.c_str(), &End, 10);
    if (Text.empty() || *End != '\0' || Value < Min || Value > Max)
        throw TUsageError(Option + " wants a number from " + std::to_string(Min) + " to " +
                          std::to_string(Max));
    return Value;
}

template <class E>
E Choice(const std::string& Option, const std::string& Text,
         const std::vector<std::pair<std::string, E>>& Values) {
    for (const auto& [Name, Value] : Values)
        if (Text == Name) return Value;
    std::string Names;
    for (const auto& [Name, Value] : Values)
        Names += (Names.empty() ? "" : ", ") + Name;
    throw TUsageError(Option + " is one of " + Names);
}

std::string StampText(std::int32_t Stamp) {
    int Year, Month, Day, Hour, Minute, Second;
    DecodeFileDate(Stamp, Year, Month, Day, Hour, Minute, Second);
    return Format("%.4d-%.2d-%.2d %.2d:%.2d:%.2d", {Year, Month, Day, Hour, Minute, Second});
}

// Wires the component to the terminal and remembers how its run ended.
class TSession {
public:
    TSession() : Component(nullptr) {
        Component.OnProgress = [this](TObject*, std::string Name, TPercentage Percent,
                                      bool& Continue) {
            if (Interrupted()) Continue = false;
            Bar.Show(Percent, Name);
        };
        Component.OnError = [this](TObject*, std::int32_t, std::string Text) { Error = Text; };
    }

    TBackupFile Component;
    TProgressBar Bar;
    std::string Error;

    // Names a file the run passes over, with the reason; the run ends with exit status 1.
    void LeaveOut(const std::string& Name, const std::string& Reason) {
        Bar.Clear();
        std::fprintf(stderr, "qvbackup: %s: %s\n", Name.c_str(), Reason.c_str());
        ++LeftOut;
    }
    int LeftOut = 0;

    // Exit status and message of a run that returned Result; Summary is printed after a run
    // that completed.
    int Finish(bool Result, const std::string& Subject, const std::string& Summary) {
        Bar.Clear();
        if (Result) {
            std::printf("%s\n", Summary.c_str());
            if (LeftOut == 0) return ExitOk;
            std::fprintf(stderr, "qvbackup: some files were left out\n");
            return ExitFailed;
        }
        if (!Error.empty()) {
            std::fprintf(stderr, "qvbackup: %s: %s\n", Subject.c_str(), Error.c_str());
            return ExitFailed;
        }
        std::fprintf(stderr, "qvbackup: stopped\n");
        return ExitStopped;
    }
};

int Backup(int Argc, char** Argv) {
    const TArguments Args =
        Parse(Argc, Argv, 2, {"--title", "--level", "--volume-size", "--threads"},
              {"--incremental", "--file-id", "--strict"});
    if (Args.Positional.size() < 2) throw TUsageError("backup needs an archive and masks");
    TSession S;
    TBackupFile& B = S.Component;
    const auto& O = Args.Options;
    if (O.count("--title")) B.SetBackupTitle(O.at("--title"));
    if (O.count("--level"))
        B.SetCompressionLevel(Choice<TCompressionLevel>("--level", O.at("--level"),
                                                        {{"fastest", backup::clFastest},
                                                         {"none", backup::clNone},
                                                         {"default", backup::clDefault},
                                                         {"max", backup::clMax}}));
    if (O.count("--volume-size"))
        B.SetMaxSize(static_cast<std::int32_t>(Number("--volume-size", O.at("--volume-size"),
                                                      qv2::kMinVolumeSize,
                                                      std::numeric_limits<std::int32_t>::max())));
    if (O.count("--incremental")) B.SetBackupMode(bmIncremental);
    if (O.count("--file-id")) B.SetSaveFileID(true);
    B.SetCompressionThreads(
        O.count("--threads") ? static_cast<int>(Number("--threads", O.at("--threads"), 0, 256))
                             : static_cast<int>(std::max(1u, std::thread::hardware_concurrency())));

    const std::string Archive = WindowsPath(Args.Positional[0]);
    TStringList Masks;
    for (std::size_t i = 1; i < Args.Positional.size(); ++i) {
        const std::string& Mask = Args.Positional[i];
        if (SameText(Mask, "/s") && Masks.Count() > 0)
            Masks.SetStrings(Masks.Count() - 1, Masks[Masks.Count() - 1] + " /s");
        else
            Masks.Add(WindowsMask(Mask));
    }
    B.OnNeedDisk = [&](TObject*, std::uint16_t Disk, bool& Continue) {
        const std::string Volume = qv2::nextVolumeName(Archive, qv2::volumeDigits(Disk));
        Continue = PromptForDisk(Disk, Volume, S.Bar);
    };
    // Every selected file is checked before the run: what cannot be archived is named.
    const bool Strict = O.count("--strict") != 0;
    B.OnSelectFile = [&](TObject*, const std::string& Name, bool& Accept) {
        const std::string Obstacle = TBackupFile::ArchiveObstacle(Name);
        if (Obstacle.empty()) return;
        if (Strict) throw std::runtime_error(Name + ": " + Obstacle + " (--strict)");
        S.LeaveOut(Name, Obstacle);
        Accept = false;
    };
    B.OnFileLeftOut = [&](TObject*, const std::string& Name, const std::string& Reason) {
        if (Strict) throw std::runtime_error(Name + ": " + Reason + " (--strict)");
        S.LeaveOut(Name, Reason);
    };
    const bool Done = B.Backup(&Masks, Archive);
    const int Status =
        S.Finish(Done, Archive,
                 Format("%d files, %s bytes into %s (%d%% smaller)",
                        {B.FilesDone(), IntToStr(B.Processed()), Archive, B.CompressionRate()}));
    if (!B.VolumeClash().empty())
        std::fprintf(stderr,
                     "qvbackup: %s is a volume of this run: volume names repeat after volume "
                     "999; choose a larger --volume-size\n",
                     B.VolumeClash().c_str());
    return Status;
}

int Restore(int Argc, char** Argv) {
    const TArguments Args = Parse(Argc, Argv, 2, {"--mode"}, {"--full-path"});
    if (Args.Positional.empty() || Args.Positional.size() > 2)
        throw TUsageError("restore needs an archive and at most one directory");
    TSession S;
    TBackupFile& B = S.Component;
    if (Args.Options.count("--mode"))
        B.SetRestoreMode(Choice<TRestoreMode>("--mode", Args.Options.at("--mode"),
                                              {{"all", rmAll},
                                               {"no-overwrite", rmNoOverwrite},
                                               {"newer", rmNewer},
                                               {"existing", rmExisting},
                                               {"existing-newer", rmExistingNewer}}));
    B.SetRestoreFullPath(Args.Options.count("--full-path") != 0);
    const std::string Archive = WindowsPath(Args.Positional[0]);
    const std::string Directory = Args.Positional.size() > 1 ? WindowsPath(Args.Positional[1]) : "";
    if (!FileExists(Archive)) throw std::runtime_error(Archive + ": no such archive");
    B.OnFileRefused = [&](TObject*, const std::string& Name, const std::string& Reason) {
        S.LeaveOut(Name, "not restored: " + Reason);
    };
    // A volume that is already there needs no prompt.
    B.OnNeedDisk = [&](TObject*, std::uint16_t Disk, bool& Continue) {
        const std::string Volume = qv2::nextVolumeName(Archive, qv2::volumeDigits(Disk));
        if (!FileExists(Volume)) Continue = PromptForDisk(Disk, Volume, S.Bar);
    };
    bool Done;
    try {
        Done = B.Restore(Archive, Directory);
    } catch (const std::exception& Error) {
        S.Bar.Clear();
        throw std::runtime_error(Archive + ": " + Error.what());
    }
    return S.Finish(Done, Archive,
                    Format("%d files restored%s%s",
                           {B.FilesDone(), Directory.empty() ? "" : " into ", Directory}));
}

int List(int Argc, char** Argv) {
    const TArguments Args = Parse(Argc, Argv, 2, {}, {});
    if (Args.Positional.size() != 1) throw TUsageError("list needs one archive");
    const std::string Archive = WindowsPath(Args.Positional[0]);
    if (!FileExists(Archive)) throw std::runtime_error(Archive + ": no such archive");
    TSession S;
    TStringList Ids;
    const std::string Title = S.Component.GetArchiveTitle(Archive, &Ids);
    if (!S.Error.empty()) throw std::runtime_error(Archive + ": " + S.Error);
    std::printf("title: %s\ntotal size: %lld bytes\nfiles: %d\n", Title.c_str(),
                static_cast<long long>(S.Component.TotalSize()), S.Component.FileCount());
    if (Ids.Count() > 0) {
        std::printf("file-ID list:\n");
        for (int i = 0; i < Ids.Count(); ++i)
            std::printf("  %s\n", Ids[i].c_str());
    }
    std::printf("entries:\n");
    const TWalkSummary Summary = WalkArchive(Archive, [](const TWalkEntry& E) {
        std::printf("  %s %12lld  %s\n", StampText(E.Stamp).c_str(), static_cast<long long>(E.Size),
                    E.Name.c_str());
    });
    std::printf("%d entries, %lld bytes, %d volume%s\n", Summary.Entries,
                static_cast<long long>(Summary.Bytes), Summary.Volumes,
                Summary.Volumes == 1 ? "" : "s");
    return ExitOk;
}

int Test(int Argc, char** Argv) {
    const TArguments Args = Parse(Argc, Argv, 2, {}, {});
    if (Args.Positional.size() != 1) throw TUsageError("test needs one archive");
    const std::string Archive = WindowsPath(Args.Positional[0]);
    if (!FileExists(Archive)) throw std::runtime_error(Archive + ": no such archive");
    const TWalkSummary Summary = WalkArchive(Archive, [](const TWalkEntry&) {});
    std::printf("ok: %d entries, %lld bytes, %d volume%s\n", Summary.Entries,
                static_cast<long long>(Summary.Bytes), Summary.Volumes,
                Summary.Volumes == 1 ? "" : "s");
    return ExitOk;
}

} // namespace

int main(int Argc, char** Argv) {
    const std::string Command = Argc > 1 ? Argv[1] : "";
    if (Command == "--help" || Command == "-h" || Command == "help") {
        std::fputs(UsageText, stdout);
        return ExitOk;
    }
    for (int i = 2; i < Argc; ++i)
        if (std::string(Argv[i]) == "--help") {
            std::fputs(UsageText, stdout);
            return ExitOk;
        }
    CatchInterrupt();
    try {
        if (Command == "backup") return Backup(Argc, Argv);
        if (Command == "restore") return Restore(Argc, Argv);
        if (Command == "list") return List(Argc, Argv);
        if (Command == "test") return Test(Argc, Argv);
        throw TUsageError(Command.empty() ? "no command" : "unknown command " + Command);
    } catch (const TUsageError& Error) {
        std::fprintf(stderr, "qvbackup: %s (see qvbackup --help)\n", Error.what());
        return ExitUsage;
    } catch (const std::exception& Error) {
        std::fprintf(stderr, "qvbackup: %s\n", Error.what());
        return ExitFailed;
    }
}
