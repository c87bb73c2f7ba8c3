// A program that never ends, with a child of its own that never ends either: what a stopped
// run must leave nothing of. Both take Ctrl+C and go on; with --interruptible STATUS the
// program itself ends on Ctrl+C with that status after saying so, as qvbackup does (3), while
// its child still hangs. Prints "ready" once both run.
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

HANDLE Interrupted = nullptr;

BOOL WINAPI OnConsoleControl(DWORD Event) {
    if (Event == CTRL_C_EVENT && Interrupted) SetEvent(Interrupted);
    return TRUE;
}

} // namespace

int main(int argc, char** argv) {
    SetConsoleCtrlHandler(OnConsoleControl, TRUE);
    if (argc > 1 && !std::strcmp(argv[1], "--child")) {
        Sleep(INFINITE);
        return 0;
    }
    const bool Interruptible = argc > 2 && !std::strcmp(argv[1], "--interruptible");
    char Self[MAX_PATH];
    GetModuleFileNameA(nullptr, Self, MAX_PATH);
    char CommandLine[MAX_PATH + 16];
    std::snprintf(CommandLine, sizeof CommandLine, "\"%s\" --child", Self);
    STARTUPINFOA Startup{};
    Startup.cb = sizeof Startup;
    PROCESS_INFORMATION Child{};
    if (!CreateProcessA(nullptr, CommandLine, nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                        &Startup, &Child)) {
        std::fprintf(stderr, "hung-program: no child (error %lu)\n", GetLastError());
        return 1;
    }
    if (Interruptible) Interrupted = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    std::printf("ready\n");
    std::fflush(stdout);
    if (!Interruptible) Sleep(INFINITE);
    WaitForSingleObject(Interrupted, INFINITE);
    std::printf("interrupted, cleaned up\n");
    std::fflush(stdout);
    return std::atoi(argv[2]);
}
