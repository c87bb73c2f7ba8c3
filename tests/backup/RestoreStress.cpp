// Restores hostile archives while a racer on the Linux side swaps what restore creates (entries,
// its temporaries, its folders) for links to an outside folder, for folders and for dangling
// links; then kills restores in the middle of a file. The file system is the judge: the outside
// folder must be as it was, and no file under its own name may hold part of an archived file.
//
//   restore_stress SECONDS   race for about SECONDS, then the kill rounds; exit 0 when all held
//   restore_stress --restore ARCHIVE DIRECTORY   one restore (the program that gets killed)
#include "Support.h"

#include "backup.h"

#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

using namespace backuptest;

namespace {

constexpr int Folders = 4;
constexpr int FilesPerFolder = 12;

// What the racer does, over and over until the stop file appears, as fast as system calls go:
// files and temporaries swapped for links to outside files of their names, folders for links to
// the outside folder, links for folders, dangling links planted at targets. It acts only on
// what it finds below the destination without following a link (only it makes links there), so
// that it never touches the outside itself.
constexpr const char* RacerScript = R"(
my ($dest, $outside, $stop, $count) = @ARGV;
my $n = 0;
while (!-e $stop) {
    opendir(my $top, $dest) or next;
    my @folders = grep { !/^\./ } readdir($top);
    closedir $top;
    for my $name (@folders) {
        my $folder = "$dest/$name";
        if (-l $folder) {
            unlink $folder;
            mkdir $folder if rand(2) < 1;
            next;
        }
        next unless -d _;
        if (rand(30) < 1) {
            rename($folder, "$folder.moved" . int(rand(1e9))) and symlink($outside, $folder);
            $n++;
            next;
        }
        opendir(my $in, $folder) or next;
        my @files = grep { !/^\./ } readdir($in);
        closedir $in;
        for my $file (@files) {
            my $path = "$folder/$file";
            next if -l $path;
            next unless -f _;
            unlink($path) and symlink("$outside/$file", $path);
            $n++;
        }
        symlink("$outside/gone" . int(rand(1e9)), "$folder/f" . int(rand(12)) . ".txt");
    }
}
open(my $out, '>', $count);
print $out $n;
close $out;
)";

std::string FileName(int Folder, int File) {
    return "d" + std::to_string(Folder) + "\\f" + std::to_string(File) + ".txt";
}

Bytes DataOf(int Folder, int File) {
    // A few blocks each, so that a swap finds files half written.
    return randomData(static_cast<std::size_t>(20000 + 9000 * File),
                      static_cast<unsigned>(Folder * 100 + File));
}

// Every entry twice (the second replaces the first), and a file whose last block is damaged.
Bytes HostileArchive() {
    Builder Built;
    Built.header("stress", 0, Folders * FilesPerFolder * 2 + 1);
    for (int Pass = 0; Pass < 2; ++Pass)
        for (int D = 0; D < Folders; ++D)
            for (int F = 0; F < FilesPerFolder; ++F)
                Built.file("c:\\" + FileName(D, F), StampOf(2020, 1, 1, 0, 0, 0), DataOf(D, F));
    Bytes Damaged = qv2test::zlibStream(textData(16384, 9));
    Damaged[Damaged.size() / 2] ^= 0x55;
    Built.str("c:\\d0\\damaged.txt")
        .i32(0)
        .signature()
        .blocks(textData(16384, 8), 6)
        .i32(static_cast<std::int32_t>(Damaged.size()))
        .bytes(Damaged)
        .i32(0);
    Built.i32(0);
    return Built.build();
}

// Files named like every target and the racer's favourite, so that an act by name through a
// swapped folder would hit one of them.
void FillOutside(const std::string& Outside) {
    for (int F = 0; F < FilesPerFolder; ++F)
        WriteFileBytes(Outside + "f" + std::to_string(F) + ".txt", bytesOf("outside"));
    WriteFileBytes(Outside + "damaged.txt", bytesOf("outside"));
}

int Fail(const std::string& What) {
    std::fprintf(stderr, "restore_stress: %s\n", What.c_str());
    return 1;
}

bool Restore(const std::string& Archive, const std::string& Directory, TRestoreMode Mode,
             int Threads = 0) {
    TBackupFile Backup(nullptr);
    Backup.SetCompressionThreads(Threads);
    Backup.OnError = [](TObject*, std::int32_t, std::string) {};
    Backup.SetRestoreFullPath(true);
    Backup.SetRestoreMode(Mode);
    try {
        return Backup.Restore(Archive, Directory);
    } catch (const std::exception&) {
        return false;
    }
}

// The names whose files differ between two snapshots, each with what happened to it.
std::string Differences(const TSnapshot& Before, const TSnapshot& After) {
    std::string Out;
    for (const auto& [Name, State] : Before) {
        const auto Now = After.find(Name);
        if (Now == After.end())
            Out += " " + Name + " (gone)";
        else if (Now->second != State)
            Out += " " + Name + " (now " + std::to_string(Now->second.Data.size()) + " bytes)";
    }
    for (const auto& [Name, State] : After)
        if (!Before.count(Name)) Out += " " + Name + " (new)";
    return Out;
}

// The racer's rounds: restores in every mode, on one thread and on several, while it runs. Returns
// the entries it raced.
int RaceRounds(const TSandbox& Box, const std::string& Archive, int Seconds, std::string& Fault) {
    const std::string Dest = Box.Path("dest\\"), Outside = Box.Path("outside\\");
    const std::string Script = Box.Path("racer.pl"), Stop = Box.Path("stop"),
                      Count = Box.Path("count");
    WriteFileBytes(Script, bytesOf(RacerScript));
    ForceDirectories(Dest);
    const TSnapshot Before = Snapshot(Outside);
    if (!RunUnix({"/usr/bin/perl", UnixPathOf(Script), UnixPathOf(Dest), UnixPathOf(Outside),
                  UnixPathOf(Stop), UnixPathOf(Count)},
                 [] { return true; })) {
        Fault = "cannot start the racer";
        return 0;
    }
    const TRestoreMode Modes[] = {rmAll, rmNewer, rmAll, rmNoOverwrite, rmExisting};
    const DWORD End = GetTickCount() + static_cast<DWORD>(Seconds) * 1000;
    int Runs = 0;
    // Every other run with threads, which place several files at once.
    for (; static_cast<int>(End - GetTickCount()) > 0; ++Runs)
        Restore(Archive, Dest, Modes[Runs % 5], Runs % 2 == 0 ? 0 : 3);
    WriteFileBytes(Stop, {});
    for (int Waited = 0; !FileExists(Count) && Waited < 30000; Waited += 50)
        Sleep(50);
    if (const std::string Changes = Differences(Before, Snapshot(Outside)); !Changes.empty())
        Fault = "the outside folder changed:" + Changes;
    const int Raced = FileExists(Count) ? std::atoi(StringOf(ReadFileBytes(Count)).c_str()) : 0;
    std::printf("race: %d restores, %d raced entries\n", Runs, Raced);
    return Raced;
}

// Whether every file under a target's name holds an archived file whole or what stood there.
bool OnlyWholeFiles(const std::string& Dest, std::string& Fault) {
    for (int D = 0; D < Folders; ++D)
        for (int F = 0; F < FilesPerFolder; ++F) {
            const std::string Name = Dest + FileName(D, F);
            if (!FileExists(Name)) continue;
            const Bytes Held = ReadFileBytes(Name);
            if (Held != DataOf(D, F) && StringOf(Held) != "what stood there") {
                Fault = Name + " holds " + std::to_string(Held.size()) + " bytes of a part";
                return false;
            }
        }
    return true;
}

// Restores killed at random points in another process; then a run that finds what an earlier
// one left. Returns the number of kills.
int KillRounds(const TSandbox& Box, const std::string& Archive, std::string& Fault) {
    const std::string Dest = Box.Path("killed\\");
    char Self[MAX_PATH];
    GetModuleFileNameA(nullptr, Self, MAX_PATH);
    std::mt19937 Random(7);
    int Kills = 0;
    for (int Round = 0; Round < 6 && Fault.empty(); ++Round) {
        RemoveTree(Dest);
        for (int F = 0; F < FilesPerFolder; F += 2)
            WriteFileBytes(Dest + FileName(1, F), bytesOf("what stood there"));
        std::string Command = std::string("\"") + Self + "\" --restore \"" + Archive + "\" \"" +
                              Dest + "\"";
        STARTUPINFOA Startup{};
        Startup.cb = sizeof Startup;
        PROCESS_INFORMATION Process{};
        if (!CreateProcessA(nullptr, Command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                            &Startup, &Process)) {
            Fault = "cannot start a restore to kill";
            break;
        }
        Sleep(200 + Random() % 600);
        if (TerminateProcess(Process.hProcess, 9)) ++Kills;
        WaitForSingleObject(Process.hProcess, 30000);
        CloseHandle(Process.hProcess);
        CloseHandle(Process.hThread);
        if (!OnlyWholeFiles(Dest, Fault)) break;
    }
    if (!Fault.empty()) return Kills;
    // What a crash of the machine leaves: temporaries of this kind, one in a staging folder,
    // beside a file whose name only looks like one, a link of that kind's name to an outside
    // file and one to an outside folder holding a file of that kind's name.
    const std::string Folder = Dest + "d2\\";
    const std::string Ours = "~qvrestore-0123456789abcdef0123456789abcdef.partial";
    const std::string Link = "~qvrestore-fedcba9876543210fedcba9876543210.partial";
    const std::string Staging = "~qvrestore-00112233445566778899aabbccddeeff.partial";
    const std::string FolderLink = "~qvrestore-ffeeddccbbaa99887766554433221100.partial";
    ForceDirectories(Folder + Staging);
    WriteFileBytes(Folder + Ours, bytesOf("left over"));
    WriteFileBytes(Folder + Staging + "\\" + Ours, bytesOf("left over"));
    WriteFileBytes(Folder + "~qvrestore-mine.partial", bytesOf("not of this kind"));
    WriteFileBytes(Box.Path("outside\\victim.txt"), bytesOf("outside"));
    WriteFileBytes(Box.Path("outside\\" + Ours), bytesOf("outside"));
    if (!MakeSymbolicLink(UnixPathOf(Box.Path("outside\\victim.txt")), Folder + Link) ||
        !MakeSymbolicLink(UnixPathOf(Box.Path("outside")), Folder + FolderLink)) {
        Fault = "cannot make a link";
        return Kills;
    }
    Restore(Archive, Dest, rmAll);
    if (FileExists(Folder + Ours)) Fault = "a left-over temporary was kept";
    if (DirectoryExists(Folder + Staging)) Fault = "a left-over staging folder was kept";
    if (!FileExists(Folder + "~qvrestore-mine.partial")) Fault = "a file of another kind went";
    if (StringOf(ReadFileBytes(Box.Path("outside\\victim.txt"))) != "outside" ||
        !FileExists(Box.Path("outside\\" + Ours)))
        Fault = "a file behind a link went";
    // The kills' leftovers went with that run too, and it left none of its own.
    for (int D = 0; D < Folders && Fault.empty(); ++D) {
        TSearchRec Rec;
        const std::string In = Dest + "d" + std::to_string(D) + "\\";
        for (int Status = FindFirst(In + "~qvrestore-*", faAnyFile, Rec); Status == 0;
             Status = FindNext(Rec))
            if (In + Rec.Name != Folder + "~qvrestore-mine.partial" &&
                In + Rec.Name != Folder + Link && In + Rec.Name != Folder + FolderLink)
                Fault = "left over after a run: " + In + Rec.Name;
        FindClose(Rec);
    }
    if (!OnlyWholeFiles(Dest, Fault)) return Kills;
    return Kills;
}

} // namespace

int main(int argc, char** argv) {
    if (argc == 4 && std::string(argv[1]) == "--restore")
        return Restore(argv[2], argv[3], rmAll) ? 0 : 1;
    if (argc != 2) return Fail("usage: restore_stress SECONDS | --restore ARCHIVE DIRECTORY");
    if (UnixPathOf("c:\\").empty()) return Fail("runs under Wine only");
    TSandbox Box;
    const std::string Archive = Box.Path("hostile.arc");
    WriteFileBytes(Archive, HostileArchive());
    FillOutside(Box.Path("outside\\"));
    std::string Fault;
    const int Raced = RaceRounds(Box, Archive, std::atoi(argv[1]), Fault);
    if (!Fault.empty()) return Fail(Fault);
    if (Raced == 0) return Fail("the racer raced nothing");
    const int Kills = KillRounds(Box, Archive, Fault);
    if (!Fault.empty()) return Fail(Fault);
    std::printf("kill: %d restores killed; no part of a file under its name, outside unchanged\n",
                Kills);
    return 0;
}
