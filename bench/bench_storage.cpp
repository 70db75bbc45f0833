// Storage benchmarks: LoadList and SaveList (each mode) over a lists file of
// 100 to 100,000 entries, a load and a save together, the profile layer's per-key cost, and StringList
// Append/Find. Items per second are entries per second, so a flat figure across
// sizes means a flat cost per entry. See bench/README.md.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "common/test_util.h"
#include "platform/heap.h"
#include "platform/profile.h"
#include "storage/ini_access.h"
#include "storage/string_list.h"

namespace {

std::string Name(std::int64_t i) {
    return std::string("\xCE\xCE\xCE \"Supplier ") + std::to_string(i) + "\"";  // about 20 characters
}

// A lists file with `count` as pCount and entries 1..entries in Postav.
std::string ListsFile(std::int64_t count, std::int64_t entries) {
    std::string text = std::string("[Common]\r\npCount=") + std::to_string(count) + "\r\naCount=0\r\n[Postav]\r\n";
    for (std::int64_t i = 1; i <= entries; ++i) text += std::to_string(i) + "=" + Name(i) + "\r\n";
    return text + "[Autosp]\r\n";
}

void BM_LoadList(benchmark::State& state) {
    const std::int64_t n = state.range(0);
    testutil::TempDir scratch;
    const std::string path = scratch.file("skravel.l");
    testutil::WriteFile(path, ListsFile(n, n));
    for (auto _ : state) {
        ProfileStore store;  // a cold store: the file is read (in pieces) each time
        Heap heap;
        StringList list;
        IniAccess ini;
        ini.store = &store;
        ini.currentFile = path;
        ini.currentSection = "Postav";
        benchmark::DoNotOptimize(LoadList(ini, heap, list, "pCount"));
        if (list.count != n) state.SkipWithError("short list");
    }
    state.SetItemsProcessed(state.iterations() * n);
}

template <SaveMode mode>
void BM_SaveList(benchmark::State& state) {
    const std::int64_t n = state.range(0);
    testutil::TempDir scratch;
    const std::string path = scratch.file("skravel.l");
    // Repair: every key rewritten and a tenth more removed after a mismatch;
    // AppendNew: the second half is new; Rewrite: every key is replaced.
    const std::string before = mode == kRepair      ? ListsFile(n + n / 10, n + n / 10)
                               : mode == kAppendNew ? ListsFile(n / 2, n / 2)
                                                    : ListsFile(n, n);
    const std::string prefix = mode == kAppendNew ? "" : "x";
    Heap heap;
    StringList list;
    for (std::int64_t i = 1; i <= n; ++i) Append(heap, list, (prefix + Name(i)).c_str(), true);
    for (auto _ : state) {
        state.PauseTiming();
        testutil::WriteFile(path, before);
        ProfileStore store;
        IniAccess ini;
        ini.store = &store;
        ini.currentFile = path;
        ini.currentSection = "Postav";
        state.ResumeTiming();
        if (SaveList(ini, list, "pCount", mode) != 0) state.SkipWithError("write failed");
    }
    state.SetItemsProcessed(state.iterations() * n);
}

// What a run does to a list that changed: the load at start-up (a cold store, the
// file read and parsed), one entry added, the save at exit with Rewrite (every key
// written, only the new one changes the file), durably.
void BM_LoadAndSaveList(benchmark::State& state) {
    const std::int64_t n = state.range(0);
    testutil::TempDir scratch;
    const std::string path = scratch.file("skravel.l");
    const std::string before = ListsFile(n, n);
    for (auto _ : state) {
        state.PauseTiming();
        testutil::WriteFile(path, before);
        state.ResumeTiming();
        ProfileStore store;
        Heap heap;
        StringList list;
        IniAccess ini;
        ini.store = &store;
        ini.currentFile = path;
        ini.currentSection = "Postav";
        LoadList(ini, heap, list, "pCount");
        Append(heap, list, "\xCD\xEE\xE2\xFB\xE9");
        if (SaveList(ini, list, "pCount", kRewrite) != 0) state.SkipWithError("write failed");
        if (list.count != n + 1) state.SkipWithError("short list");
    }
    state.SetItemsProcessed(state.iterations() * n);
}

// ReadKey of every entry on a warm store: the profile layer's own cost per key.
void BM_ReadKeyWarm(benchmark::State& state) {
    const std::int64_t n = state.range(0);
    testutil::TempDir scratch;
    const std::string path = scratch.file("skravel.l");
    testutil::WriteFile(path, ListsFile(n, n));
    ProfileStore store;
    IniAccess ini;
    ini.store = &store;
    ini.currentFile = path;
    ini.currentSection = "Postav";
    for (auto _ : state) {
        store.BeginBatch();
        for (std::int64_t k = 1; k <= n; ++k) {
            benchmark::DoNotOptimize(ReadKey(ini, FormatDecimal(ini, static_cast<std::uint32_t>(k))));
        }
        store.EndBatch();
    }
    state.SetItemsProcessed(state.iterations() * n);
}

void BM_Append(benchmark::State& state) {
    const std::int64_t n = state.range(0);
    std::vector<std::string> names;
    for (std::int64_t i = 0; i < n; ++i) names.push_back(Name(i));
    for (auto _ : state) {
        Heap heap;  // old blocks kept, as while the operator types
        StringList list;
        for (const std::string& s : names) benchmark::DoNotOptimize(Append(heap, list, s.c_str()));
    }
    state.SetItemsProcessed(state.iterations() * n);
}

void BM_Find(benchmark::State& state) {
    const std::int64_t n = state.range(0);
    Heap heap;
    StringList list;
    for (std::int64_t i = 0; i < n; ++i) Append(heap, list, Name(i).c_str(), true);
    const std::string last = Name(n - 1);  // found at the end: the longest search
    std::uint32_t index = 0;
    for (auto _ : state) benchmark::DoNotOptimize(Find(list, last.c_str(), index));
    state.SetItemsProcessed(state.iterations() * n);
}

}  // namespace

#define SKRAVEL_SIZES ->Arg(100)->Arg(1000)->Arg(10000)->Arg(100000)
BENCHMARK(BM_LoadList) SKRAVEL_SIZES->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SaveList<kRepair>)->Name("BM_SaveList/Repair") SKRAVEL_SIZES->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SaveList<kAppendNew>)->Name("BM_SaveList/AppendNew") SKRAVEL_SIZES->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SaveList<kRewrite>)->Name("BM_SaveList/Rewrite") SKRAVEL_SIZES->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadAndSaveList) SKRAVEL_SIZES->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadKeyWarm) SKRAVEL_SIZES->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Append)->RangeMultiplier(10)->Range(10, 10000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Find)->RangeMultiplier(10)->Range(10, 10000)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
