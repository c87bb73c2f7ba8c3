// qvbackup: backup, restore, list and test archives from the command line, through the backup
// component.
#include "ArchiveWalk.h"
#include "Console.h"
#include "Paths.h"

#include "backup.h"
#include "qv2/Format.h"

#include <algorithm>
#include <charconv>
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

// The command functions return these values and main hands them on as the process's exit status,
// so they must agree with the last paragraph of UsageText. A failure can also reach main as an
// exception, which becomes ExitUsage for a TUsageError and ExitFailed for other standard
// exceptions. ExitNoArchiveFlag only ever takes the place of ExitOk.
enum ExitCode { ExitOk = 0, ExitFailed = 1, ExitUsage = 2, ExitStopped = 3, ExitNoArchiveFlag = 4 };

// Goes out through fputs, not printf, so a percent sign in it would need no doubling. The smallest
// --volume-size is written out as a number here while Backup checks against qv2::kMinVolumeSize,
// so a change of that constant has to be carried over by hand.
const char* const UsageText =
    "usage: qvbackup COMMAND [OPTIONS] ARGUMENTS\n"
    "\n"
    "  backup [OPTIONS] ARCHIVE MASK [/s] [MASK [/s]]...\n"
    "      Packs the files the masks select into ARCHIVE. A mask is a path with wildcards,\n"
    "      with / or \\ between its folders; a separate /s after it also searches the\n"
    "      subfolders. A mask that finds nothing is named; when nothing at all is selected,\n"
    "      no archive is written and the exit status is 1.\n"
    "      --title T            title of the archive\n"
    "      --title-file FILE    the title from FILE (its line ends dropped): for a title\n"
    "                           longer than a command line takes (32767 characters in all,\n"
    "                           past which the system does not start the program at all)\n"
    "      --level L            fastest (default), none, default or max\n"
    "      --volume-size BYTES  split the archive into volumes (ARCHIVE, then .002, .003, ...)\n"
    "                           of at most about BYTES each (at least 16489), all written\n"
    "                           into the archive's folder\n"
    "      --ask-for-disks      ask before each further volume (removable media)\n"
    "      --recursive          every mask also searches the subfolders\n"
    "      --incremental        only files with the archive attribute, which is then cleared\n"
    "                           (where the file system keeps no such attribute, every run\n"
    "                           takes every file: this is said once, with exit status 4)\n"
    "      --file-id            put the list of files with their times and sizes first\n"
    "      --threads N          compression threads; 0 compresses on the main thread\n"
    "                           (default: one per processor)\n"
    "      --strict             stop at the first selected file that cannot be archived\n"
    "                           (by default it is named, the rest archived, and the exit\n"
    "                           status is 1)\n"
    "\n"
    "  restore [OPTIONS] ARCHIVE [DIRECTORY]\n"
    "      Restores the files into DIRECTORY, or to the paths stored in the archive. Further\n"
    "      volumes are taken from the archive's folder; a missing one is asked for.\n"
    "      --mode M             all (default), no-overwrite, newer, existing, existing-newer\n"
    "      --full-path          keep the stored folders below DIRECTORY\n"
    "      --threads N          inflating threads; 0 inflates on the main thread\n"
    "                           (default: one per processor)\n"
    "      --code-page CP       the code page the archive's names were written in, for an\n"
    "                           archive made by a program that ran in another one: a number\n"
    "                           (1252 for Western European Windows, 1251 for Cyrillic, 932\n"
    "                           for Japanese) or utf-8 (default: utf-8, as qvbackup writes)\n"
    "\n"
    "  list ARCHIVE     title, sizes, the file list when present, and every entry\n"
    "  test ARCHIVE     reads and inflates every block; reports the first fault\n"
    "\n"
    "Paths starting with '/' are taken as Linux paths and mapped as Wine maps them. Control\n"
    "characters in names and messages are shown as \\xNN (C1 ones as \\u0080 to \\u009F), as are\n"
    "bytes that are not UTF-8.\n"
    "Exit status: 0 done, 1 failed or some files were left out (each is named on stderr, as\n"
    "is each file archived under a device's name, such as con or nul.txt, which restore does\n"
    "not create),\n"
    "2 bad usage, 3 stopped (Ctrl+C, q at a disk prompt, or a prompt that standard input\n"
    "cannot answer), 4 done, but --incremental cannot work on this file system.\n";

// Thrown for a command line that cannot be run. It is a std::runtime_error, so main must catch it
// before std::exception, or bad usage would end with status 1 and without the pointer to --help.
struct TUsageError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Options first, then the positional arguments.
struct TArguments {
    // Keyed by the option with its dashes. A flag is stored with an empty value, so callers ask
    // count() and not the text. An option given twice keeps its last value.
    std::map<std::string, std::string> Options;
    // The archive comes first, then the masks of a backup or the directory of a restore.
    std::vector<std::string> Positional;
};

// Walks the arguments from index First (2, past the program and the command) and sorts them by the
// two lists of the command, so an option of another command is unknown here. For "backup --level
// max a.qv *.c /s" the result is Options {--level: max} and Positional {a.qv, *.c, /s}. The first
// positional argument ends the options: from there on even a word with leading dashes is
// positional.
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
                // The next argument is the value whatever it looks like, so "--title --strict"
                // makes "--strict" the title. The increment keeps the loop from reading it again
                // as an option.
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

// Reads a whole decimal number and refuses it with the permitted range in the message. Callers
// cast the result to a narrower type, so Max must fit that type.
std::int64_t Number(const std::string& Option, const std::string& Text, std::int64_t Min,
                    std::int64_t Max) {
    char* End = nullptr;
    const long long Value = std::strtoll(Text.c_str(), &End, 10);
    // The end pointer must stand on the terminator, which refuses "12k". Empty text needs its own
    // test, since strtoll stops on the terminator there too and returns 0, a valid value for
    // --threads. A number too large for long long comes back as the largest one and fails the
    // range test.
    if (Text.empty() || *End != '\0' || Value < Min || Value > Max)
        throw TUsageError(Option + " wants a number from " + std::to_string(Min) + " to " +
                          std::to_string(Max));
    return Value;
}

// Looks the text up in a table of names, case-sensitively. E is named at the call because it
// cannot be deduced from a braced table.
template <class E>
E Choice(const std::string& Option, const std::string& Text,
         const std::vector<std::pair<std::string, E>>& Values) {
    for (const auto& [Name, Value] : Values)
        if (Text == Name) return Value;
    // The message is built from the same table, so a new value shows up in it by itself: "--level
    // is one of fastest, none, default, max".
    std::string Names;
    for (const auto& [Name, Value] : Values)
        Names += (Names.empty() ? "" : ", ") + Name;
    throw TUsageError(Option + " is one of " + Names);
}

// The digits of Value, filled up to Width with Fill in front. The entry list is built without
// printf, whose cost per call shows on a list of many entries.
void AppendNumber(std::string& Out, long long Value, std::size_t Width, char Fill) {
    // A 64-bit value takes at most 20 characters with its sign, so to_chars cannot run out of room
    // and its error code needs no look.
    char Digits[24];
    const char* End = std::to_chars(Digits, Digits + sizeof Digits, Value).ptr;
    const auto Count = static_cast<std::size_t>(End - Digits);
    // Only short numbers are filled: 4 with Width 2 and '0' gives "04", while a value wider than
    // Width is written in full and pushes the column out. The test also keeps the unsigned
    // subtraction from wrapping round.
    if (Count < Width) Out.append(Width - Count, Fill);
    Out.append(Digits, Count);
}

// "  2020-04-05 06:07:08        50000  c:\name", and its line end.
std::string EntryLine(const TWalkEntry& Entry) {
    // Year, month, day, hour, minute and second, in the order in which they are printed.
    int Fields[6];
    DecodeFileDate(Entry.Stamp, Fields[0], Fields[1], Fields[2], Fields[3], Fields[4], Fields[5]);
    std::string Line = "  ";
    for (std::size_t i = 0; i < 6; ++i) {
        // The separator in front of field i: '-' for fields 1 and 2, a space for 3, ':' for 4 and
        // 5. Fields 2020, 4, 5, 6, 7, 8 thus become "2020-04-05 06:07:08".
        if (i > 0) Line += "-- ::"[i - 1];
        AppendNumber(Line, Fields[i], i == 0 ? 4 : 2, '0');
    }
    Line += ' ';
    // Right-aligned in 12 columns: 50000 gets seven spaces in front, after the one just added.
    AppendNumber(Line, Entry.Size, 12, ' ');
    Line += "  " + Printable(Entry.Name) + "\n";
    return Line;
}

// Wires the component to the terminal and remembers how its run ended.
class TSession {
public:
    // The handlers keep a pointer to this session, so it must stay where it was built; each
    // command that needs one holds it as a local. Backup later wraps the progress handler set
    // here.
    TSession() : Component(nullptr) {
        Component.OnProgress = [this](TObject*, std::string Name, TPercentage Percent,
                                      bool& Continue) {
            // Ctrl+C takes effect here, at the component's next progress call. Continue is only
            // ever set to false, so a stop already asked for is not undone.
            if (Interrupted()) Continue = false;
            Bar.Show(Percent, Name);
        };
        // Only remembered, not printed: Finish reports it once the run has returned, and List
        // turns it into an exception.
        Component.OnError = [this](TObject*, std::int32_t, std::string Text) { Error = Text; };
    }

    // Public, because Backup and Restore set their options and further handlers on it directly.
    TBackupFile Component;
    TProgressBar Bar;
    // Empty as long as the component has reported no error; this is how Finish tells a failed run
    // from a stopped one.
    std::string Error;

    // Names a file the run passes over, with the reason; the run ends with exit status 1.
    void LeaveOut(const std::string& Name, const std::string& Reason) {
        // Naming the file and counting it belong together: the count is what makes Finish return
        // ExitFailed after a run that completed.
        Warn(Name, Reason);
        ++LeftOut;
    }
    // Prints a line without touching the exit status, as for a mask that matches nothing. The bar
    // is cleared first, or the message would continue on its line.
    void Warn(const std::string& Name, const std::string& Reason) {
        Bar.Clear();
        std::fprintf(stderr, "qvbackup: %s: %s\n", Printable(Name).c_str(),
                     Printable(Reason).c_str());
    }
    // Also counts files that are archived but whose names restore will not create, so it can
    // exceed the number missing from the archive. Finish only asks whether it is zero.
    int LeftOut = 0;

    // The disk prompt on the terminal: false ends the run. A prompt that standard input cannot
    // answer says so, instead of the run just stopping.
    bool AskForDisk(int Disk, const std::string& Volume) {
        // Go continues the run; the other two answers end it. After Stop the user knows why, so
        // StopReason stays empty and Finish prints just "stopped"; NoAnswer leaves the disk and
        // volume in it. Both lead to ExitStopped unless an error was reported as well.
        const TDiskAnswer Answer = PromptForDisk(Disk, Volume, Bar);
        if (Answer == TDiskAnswer::NoAnswer)
            StopReason = Format("disk %d (%s) is wanted, but standard input gives no answer; "
                                "stopped",
                                {Disk, Volume});
        return Answer == TDiskAnswer::Go;
    }
    std::string StopReason;

    // Exit status and message of a run that returned Result; Summary is printed after a run
    // that completed.
    int Finish(bool Result, const std::string& Subject, const std::string& Summary) {
        // The outcomes are tried in a fixed order: completed, failed, stopped. A run that returned
        // false without reporting an error counts as stopped, so the error test has to come before
        // the last message.
        Bar.Clear();
        if (Result) {
            std::printf("%s\n", Summary.c_str());
            // A completed run with files left out still prints its summary, but returns 1, so that
            // a script notices.
            if (LeftOut == 0) return ExitOk;
            std::fprintf(stderr, "qvbackup: some files were left out, or will not be restored "
                                 "under their names\n");
            return ExitFailed;
        }
        if (!Error.empty()) {
            // What went wrong, and what lies behind it when the run knows.
            const std::string& Detail = Component.ErrorDetail();
            // The detail follows the headline in parentheses, and an empty one leaves no empty
            // pair behind.
            const std::string Cause = Detail.empty() ? std::string() : " (" + Detail + ")";
            std::fprintf(stderr, "qvbackup: %s: %s\n", Printable(Subject).c_str(),
                         Printable(Component.ErrorHeadline() + Cause).c_str());
            return ExitFailed;
        }
        std::fprintf(stderr, "qvbackup: %s\n",
                     StopReason.empty() ? "stopped" : Printable(StopReason).c_str());
        return ExitStopped;
    }
};

// The text of a title file without its line ends.
std::string TitleFrom(const std::string& Name) {
    // Other programs may read the file meanwhile but not write to it, so the size taken next stays
    // right for the read.
    TFileStream File(Name, fmOpenRead | fmShareDenyWrite);
    std::string Text(static_cast<std::size_t>(File.Size()), '\0');
    File.ReadBuffer(Text.data(), static_cast<std::int64_t>(Text.size()));
    // Only line ends at the very end go: "Photos\r\n" becomes "Photos", while a line break inside
    // the text stays. A file of nothing but line ends gives an empty title.
    while (!Text.empty() && (Text.back() == '\n' || Text.back() == '\r'))
        Text.pop_back();
    return Text;
}

// --threads N, or one per processor.
int Threads(const std::map<std::string, std::string>& Options) {
    // An explicit 0 is kept, as it means work on the main thread. The upper limit is 256.
    if (Options.count("--threads"))
        return static_cast<int>(Number("--threads", Options.at("--threads"), 0, 256));
    // hardware_concurrency returns 0 when the number of processors is not known; that becomes one
    // thread, since 0 would select the main thread.
    return static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
}

// --code-page CP: a code page the system knows, by number or as utf-8. Those from 50000 up
// (UTF-7, the ISO-2022 and other stateful encodings) are no code page a program runs in.
int CodePage(const std::string& Text) {
    // Both spellings are taken in any case, before Number would refuse them as no number.
    if (SameText(Text, "utf-8") || SameText(Text, "utf8")) return CP_UTF8;
    // Starts at 1 because 0 is CP_ACP, which stands for whatever code page the system uses and
    // names none.
    const auto Value = static_cast<int>(Number("--code-page", Text, 1, 65535));
    // UTF-8 is 65001 and lies above the 50000 limit, so it needs the exception to be accepted by
    // number as well. 1252 passes when the system has it installed; 65000, UTF-7, is refused.
    if (!IsValidCodePage(static_cast<UINT>(Value)) || (Value >= 50000 && Value != CP_UTF8))
        throw TUsageError("--code-page " + Text + " is no code page that programs run in");
    return Value;
}

// Adds the masks of the command line in the component's form: a separate "/s" (or --recursive)
// makes the mask before it search subfolders.
void AddMasks(const std::vector<std::string>& Positional, bool Recursive, TStringList& Masks) {
    // Index 0 is the archive, so the masks begin at 1.
    for (std::size_t i = 1; i < Positional.size(); ++i) {
        const std::string& Mask = Positional[i];
        // Has to be tested before WindowsMask sees the word, which would take the leading slash
        // for a Linux path.
        if (SameText(Mask, "/s")) {
            // Refusing "/s" in first place guarantees that the list holds a mask whenever the next
            // line reaches for the last one.
            if (i == 1) throw TUsageError("/s follows the mask it applies to");
            if (!Recursive) Masks.SetStrings(Masks.Count() - 1, Masks[Masks.Count() - 1] + " /s");
        } else {
            // The option is appended after the conversion, since WindowsMask would turn its slash
            // into a backslash.
            Masks.Add(WindowsMask(Mask) + (Recursive ? " /s" : ""));
        }
    }
}

// Sets the component up from the options, hangs the handlers on it and lets B.Backup call them
// back during the run. The handlers hold references to locals of this function, so the run has to
// happen before it returns. An exception thrown in a handler is meant to end the run and be
// reported by main.
int Backup(int Argc, char** Argv) {
    const TArguments Args =
        Parse(Argc, Argv, 2, {"--title", "--title-file", "--level", "--volume-size", "--threads"},
              {"--incremental", "--file-id", "--strict", "--ask-for-disks", "--recursive"});
    if (Args.Positional.size() < 2) throw TUsageError("backup needs an archive and masks");
    TSession S;
    TBackupFile& B = S.Component;
    const auto& O = Args.Options;
    if (O.count("--title") && O.count("--title-file"))
        throw TUsageError("--title and --title-file exclude each other");
    if (O.count("--title")) B.SetBackupTitle(O.at("--title"));
    if (O.count("--title-file")) B.SetBackupTitle(TitleFrom(WindowsPath(O.at("--title-file"))));
    if (O.count("--level"))
        B.SetCompressionLevel(Choice<TCompressionLevel>("--level", O.at("--level"),
                                                        {{"fastest", backup::clFastest},
                                                         {"none", backup::clNone},
                                                         {"default", backup::clDefault},
                                                         {"max", backup::clMax}}));
    // The upper limit is the largest 32-bit value, so the cast cannot cut the number.
    if (O.count("--volume-size"))
        B.SetMaxSize(static_cast<std::int32_t>(Number("--volume-size", O.at("--volume-size"),
                                                      qv2::kMinVolumeSize,
                                                      std::numeric_limits<std::int32_t>::max())));
    if (O.count("--incremental")) B.SetBackupMode(bmIncremental);
    if (O.count("--file-id")) B.SetSaveFileID(true);
    B.SetCompressionThreads(Threads(O));

    const std::string Archive = WindowsPath(Args.Positional[0]);
    TStringList Masks;
    AddMasks(Args.Positional, O.count("--recursive") != 0, Masks);
    // Volumes go into the archive's folder one after the other, as nobody may be there to
    // change disks; removable media want the prompt.
    const bool AskForDisks = O.count("--ask-for-disks") != 0;
    B.OnNeedDisk = [&](TObject*, std::uint16_t Disk, bool& Continue) {
        if (AskForDisks)
            Continue = S.AskForDisk(Disk, qv2::nextVolumeName(Archive, qv2::volumeDigits(Disk)));
    };
    B.OnNoMatch = [&](TObject*, const std::string& Mask) { S.Warn(Mask, "matches no file"); };
    // Every selected file is checked before the run: what cannot be archived is named. The
    // names are checked here; whether a file opens, the run finds at the file's turn.
    const bool Strict = O.count("--strict") != 0;
    // Counts the files whose names can be archived; the progress handler below reads it to tell an
    // empty selection.
    int Selected = 0;
    B.OnSelectFile = [&](TObject*, const std::string& Name, bool& Accept) {
        const std::string Obstacle = TBackupFile::NameObstacle(Name);
        if (Obstacle.empty()) {
            ++Selected;
            // Archived all the same: its data is kept, and the user learns now what restore
            // will do with it.
            if (const std::string Warning = TBackupFile::RestoreObstacle(Name); !Warning.empty())
                S.LeaveOut(Name, Warning);
            return;
        }
        // --strict ends the run for a name that cannot be archived, but not for the restore
        // warning above, since that file does get archived.
        if (Strict) throw std::runtime_error(Printable(Name) + ": " + Obstacle + " (--strict)");
        S.LeaveOut(Name, Obstacle);
        Accept = false;
    };
    // The counterpart for files that passed the name check but fail at their turn. By then the
    // archive may be partly written, whereas the check above runs during the selection.
    B.OnFileLeftOut = [&](TObject*, const std::string& Name, const std::string& Reason) {
        if (Strict) throw std::runtime_error(Printable(Name) + ": " + Reason + " (--strict)");
        S.LeaveOut(Name, Reason);
    };
    // The run's first progress comes after the selection and before the archive is created.
    const auto ShowProgress = B.OnProgress;
    // Replaces the session's handler by one that calls it. ShowProgress is a copy taken
    // beforehand; a reference would now lead back to this handler and call it without end.
    B.OnProgress = [&](TObject* Sender, std::string Name, TPercentage Percent, bool& Continue) {
        if (Selected == 0)
            throw std::runtime_error("nothing to back up: the masks select no file, and " +
                                     Printable(Archive) + " is not written");
        ShowProgress(Sender, std::move(Name), Percent, Continue);
    };
    const bool Done = B.Backup(&Masks, Archive);
    // Small files come out larger: their framing outweighs what deflate saves.
    const int Rate = B.CompressionRate();
    // The rate is negative when the archive outgrew its files, so the sign goes into the word: -5
    // prints as "5% larger", 30 as "30% smaller".
    const int Status = S.Finish(Done, Archive,
                                Format("%d files, %s bytes into %s (%d%% %s)",
                                       {B.FilesDone(), IntToStr(B.Processed()), Archive,
                                        std::abs(Rate), Rate < 0 ? "larger" : "smaller"}));
    if (!B.VolumeClash().empty())
        std::fprintf(stderr,
                     "qvbackup: %s is a volume of this run: volume names repeat after volume "
                     "999; choose a larger --volume-size\n",
                     B.VolumeClash().c_str());
    if (!B.ArchiveFlagKept().empty()) {
        std::fprintf(stderr,
                     "qvbackup: warning: the archive attribute of %s stays set when it is "
                     "cleared: this file system keeps none, and --incremental takes every file "
                     "on it\n",
                     Printable(B.ArchiveFlagKept()).c_str());
        // Status 4 is for runs that otherwise went well. A failed, incomplete or stopped run keeps
        // its own status, which matters more to the caller.
        if (Status == ExitOk) return ExitNoArchiveFlag;
    }
    return Status;
}

// Same pattern as Backup: options, handlers, run, Finish. An empty Directory means the paths
// stored in the archive.
int Restore(int Argc, char** Argv) {
    const TArguments Args =
        Parse(Argc, Argv, 2, {"--mode", "--threads", "--code-page"}, {"--full-path"});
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
    B.SetCompressionThreads(Threads(Args.Options));
    if (Args.Options.count("--code-page"))
        B.SetRestoreCodePage(CodePage(Args.Options.at("--code-page")));
    const std::string Archive = WindowsPath(Args.Positional[0]);
    const std::string Directory = Args.Positional.size() > 1 ? WindowsPath(Args.Positional[1]) : "";
    // Checked up front, so that a mistyped name gets a plain message instead of starting a run.
    if (!FileExists(Archive)) throw std::runtime_error(Archive + ": no such archive");
    // A refused file does not stop the restore; it is named and makes the final status 1.
    B.OnFileRefused = [&](TObject*, const std::string& Name, const std::string& Reason) {
        S.LeaveOut(Name, "not restored: " + Reason);
    };
    // A volume that is already there needs no prompt.
    B.OnNeedDisk = [&](TObject*, std::uint16_t Disk, bool& Continue) {
        const std::string Volume = qv2::nextVolumeName(Archive, qv2::volumeDigits(Disk));
        // While the volume exists, Continue stays as the component passed it. For a missing one
        // the user is asked, and the answer decides whether the run goes on.
        if (!FileExists(Volume)) Continue = S.AskForDisk(Disk, Volume);
    };
    bool Done;
    try {
        Done = B.Restore(Archive, Directory);
    } catch (const std::exception& Error) {
        // Main prints the message after this function is left, so the bar is cleared while the
        // session still exists.
        S.Bar.Clear();
        throw std::runtime_error(Archive + ": " + Error.what());
    }
    // Without a directory the last two pieces are empty: "12 files restored" instead of "12 files
    // restored into d:\out".
    return S.Finish(Done, Archive,
                    Format("%d files restored%s%s",
                           {B.FilesDone(), Directory.empty() ? "" : " into ", Directory}));
}

// Reads the archive twice: the component supplies title, totals and file-ID list, then WalkArchive
// supplies the entries and volume count.
int List(int Argc, char** Argv) {
    const TArguments Args = Parse(Argc, Argv, 2, {}, {});
    if (Args.Positional.size() != 1) throw TUsageError("list needs one archive");
    const std::string Archive = WindowsPath(Args.Positional[0]);
    if (!FileExists(Archive)) throw std::runtime_error(Archive + ": no such archive");
    TSession S;
    TStringList Ids;
    const std::string Title = S.Component.GetArchiveTitle(Archive, &Ids);
    // GetArchiveTitle returns only a string, so a failure shows in the text that the session's
    // OnError handler stored. It is tested before anything is printed.
    if (!S.Error.empty()) throw std::runtime_error(Archive + ": " + S.Error);
    std::printf("title: %s\ntotal size: %lld bytes\nfiles: %d\n", Printable(Title).c_str(),
                static_cast<long long>(S.Component.TotalSize()), S.Component.FileCount());
    if (Ids.Count() > 0) {
        std::printf("file-ID list:\n");
        for (int i = 0; i < Ids.Count(); ++i)
            std::printf("  %s\n", Printable(Ids[i]).c_str());
    }
    std::printf("entries:\n");
    // Entries are written while the walk goes on and are not collected first, so those before a
    // fault are still listed when an exception ends the walk.
    const TWalkSummary Summary = WalkArchive(Archive, [](const TWalkEntry& E) {
        const std::string Line = EntryLine(E);
        std::fwrite(Line.data(), 1, Line.size(), stdout);
    });
    std::printf("%d entries, %lld bytes, %d volume%s\n", Summary.Entries,
                static_cast<long long>(Summary.Bytes), Summary.Volumes,
                Summary.Volumes == 1 ? "" : "s");
    return ExitOk;
}

// The walk itself is the test, so its callback does nothing. Coming back from it means success; a
// fault has to arrive as an exception, which main prints with status 1.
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

// Settles help first, then prepares Ctrl+C and the output buffer, and only then runs a command.
// The buffer must be set before anything is written to stdout.
int main(int Argc, char** Argv) {
    const std::string Command = Argc > 1 ? Argv[1] : "";
    if (Command == "--help" || Command == "-h" || Command == "help") {
        std::fputs(UsageText, stdout);
        return ExitOk;
    }
    // Finds --help anywhere behind the command, even where Parse would take it for an option's
    // value or a mask.
    for (int i = 2; i < Argc; ++i)
        if (std::string(Argv[i]) == "--help") {
            std::fputs(UsageText, stdout);
            return ExitOk;
        }
    // Installed before any command starts, so that Ctrl+C during a run sets the flag and does not
    // end the process halfway through a file.
    CatchInterrupt();
    // Output in large pieces whatever it goes to: a write per line costs a round trip to the
    // terminal or the pipe, and a list of many entries is lines by the thousand.
    std::setvbuf(stdout, nullptr, _IOFBF, std::size_t{1} << 16);
    try {
        if (Command == "backup") return Backup(Argc, Argv);
        if (Command == "restore") return Restore(Argc, Argv);
        if (Command == "list") return List(Argc, Argv);
        if (Command == "test") return Test(Argc, Argv);
        // Thrown inside the try block, so a missing or unknown command gets the same message form
        // and status as other bad usage.
        throw TUsageError(Command.empty() ? "no command" : "unknown command " + Command);
    } catch (const TUsageError& Error) {
        std::fprintf(stderr, "qvbackup: %s (see qvbackup --help)\n",
                     Printable(Error.what()).c_str());
        return ExitUsage;
    } catch (const std::exception& Error) {
        std::fprintf(stderr, "qvbackup: %s\n", Printable(Error.what()).c_str());
        return ExitFailed;
    }
}
