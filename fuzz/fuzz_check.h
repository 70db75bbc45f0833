#pragma once
// What every fuzz target shares: the invariant check (a broken one names its place
// and aborts, so that both libFuzzer and the corpus replay stop on it) and a scratch
// folder for files.
#include <stdlib.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

[[noreturn]] inline void FuzzFail(const char* file, int line) {
    std::fprintf(stderr, "%s:%d: invariant broken\n", file, line);
    std::abort();
}
#define Check(ok) ((ok) ? void(0) : FuzzFail(__FILE__, __LINE__))

// One scratch folder for the whole run (in memory when the machine has /dev/shm),
// removed with its files at exit.
inline const std::string& ScratchDir() {
    // Never destroyed, so that the exit handler can still read it.
    static const std::string* dir = [] {
        std::string pattern =
            (std::filesystem::exists("/dev/shm") ? "/dev/shm" : "/tmp") + std::string("/skravel-fuzz-XXXXXX");
        Check(mkdtemp(pattern.data()) != nullptr);
        auto* made = new std::string(pattern);
        std::atexit([] {
            std::error_code ignored;
            std::filesystem::remove_all(ScratchDir(), ignored);
        });
        return made;
    }();
    return *dir;
}
