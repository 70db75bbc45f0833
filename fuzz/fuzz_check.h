#pragma once
// The fuzz targets' invariant check: a broken one names its place and aborts, so
// that both libFuzzer and the corpus replay stop on it.
#include <cstdio>
#include <cstdlib>

[[noreturn]] inline void FuzzFail(const char* file, int line) {
    std::fprintf(stderr, "%s:%d: invariant broken\n", file, line);
    std::abort();
}
#define Check(ok) ((ok) ? void(0) : FuzzFail(__FILE__, __LINE__))
