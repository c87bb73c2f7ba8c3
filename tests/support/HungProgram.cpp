// A program that never ends, with a child of its own that never ends either: what a stopped
// run must leave nothing of. Prints "ready" once both run.
#include <windows.h>

#include <cstdio>
#include <cstring>

int main(int argc, char** argv) {
    if (argc > 1 && !std::strcmp(argv[1], "--child")) {
        Sleep(INFINITE);
        return 0;
    }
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
    std::printf("ready\n");
    std::fflush(stdout);
    Sleep(INFINITE);
    return 0;
}
