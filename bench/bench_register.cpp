// Act register benchmarks on a generated register of 1,000,000 acts (thirty years
// of a busy yard, about 90 acts a day): the list's work per keystroke of the search
// and per period change, a year's summary, a durable record, the check of the whole
// register, the file's size per act, and start-up with and without the register.
//
// The register is made once (a few minutes) and kept in $SKRAVEL_BENCH_REGISTER_DIR
// (default: the system's temporary folder, skravel-bench-register-1m/); later runs
// reuse it. See bench/README.md.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "act/act_image.h"
#include "big_register.h"
#include "common/fixed_clock.h"
#include "common/null_ui.h"
#include "common/test_util.h"
#include "platform/clock.h"
#include "platform/profile.h"
#include "platform/ui.h"
#include "program/program.h"
#include "register/register_cli.h"
#include "register/sqlite_register.h"
#include "register/text_utf8.h"
#include "shell/startup.h"
#include "spread.h"
#include "storage/ini_access.h"

namespace {

using namespace bigreg;

constexpr int kScreenRows = 30;  // the list's visible rows

RegisterFilter Period(int fromYear, int fromMonth, int toYear, int toMonth, int toDay) {
    RegisterFilter f;
    f.fromDay = static_cast<RegisterDay>(fromYear * 10000 + fromMonth * 100 + 1);
    f.toDay = static_cast<RegisterDay>(toYear * 10000 + toMonth * 100 + toDay);
    return f;
}

// What the list does at a keystroke or a period change: the number of acts found
// (for the scroll bar) and the rows on screen.
void ListUpdate(SqliteRegister& reg, const RegisterFilter& f) {
    benchmark::DoNotOptimize(reg.Count(f));
    benchmark::DoNotOptimize(reg.Query(f, 0, kScreenRows));
}

// Typing "втормет-1" letter by letter into the search over a period: each
// iteration is one keystroke, taken in turn.
void BM_SearchKeystroke(benchmark::State& state) {
    ProfileStore store;
    IniAccess ini;
    auto reg = OpenBig(store, ini);
    RegisterFilter f = state.range(0) == 0   ? Period(2026, 12, 2026, 12, 31)
                       : state.range(0) == 1 ? Period(2026, 1, 2026, 12, 31)
                                             : Period(kFirstYear, 1, kFirstYear + 29, 12, 31);
    const std::vector<std::string> typed = {"в",         "вт",         "вто", "втор", "втормет",
                                            "втормет-1", "ВТОРМЕТ-19", "7",   "77",   "нет такого"};
    // The acts' texts are read into memory at the first long search (BM_SearchFirst).
    f.search = typed[0];
    ListUpdate(*reg, f);
    std::size_t k = 0;
    for (auto _ : state) {
        f.search = typed[k++ % typed.size()];
        ListUpdate(*reg, f);
    }
    state.SetLabel(state.range(0) == 0 ? "December 2026" : state.range(0) == 1 ? "year 2026" : "all 30 years");
}
BENCHMARK(BM_SearchKeystroke)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

// Each keystroke apart, for the worst of them.
void BM_SearchText(benchmark::State& state) {
    ProfileStore store;
    IniAccess ini;
    auto reg = OpenBig(store, ini);
    const std::vector<std::string> typed = {"в", "втор", "втормет-1", "77", "нет такого"};
    RegisterFilter f = Period(kFirstYear, 1, kFirstYear + 29, 12, 31);
    f.search = typed[static_cast<std::size_t>(state.range(0))];
    ListUpdate(*reg, f);
    // The last day taken in and out, so that no iteration reuses the one before.
    std::size_t k = 0;
    for (auto _ : state) {
        f.toDay = k++ % 2 ? static_cast<RegisterDay>((kFirstYear + 29) * 10000 + 1231)
                          : static_cast<RegisterDay>((kFirstYear + 29) * 10000 + 1230);
        ListUpdate(*reg, f);
    }
    state.SetLabel("all 30 years, \"" + f.search + "\"");
}
BENCHMARK(BM_SearchText)->DenseRange(0, 4)->Unit(benchmark::kMillisecond);

// Resident memory of this process, MB.
double ResidentMb() {
    std::ifstream in("/proc/self/status");
    std::string line;
    while (std::getline(in, line))
        if (line.rfind("VmRSS:", 0) == 0) return std::stod(line.substr(6)) / 1024.0;
    return 0;
}

// The first search over a long period: the acts' texts are read into memory.
void BM_SearchFirst(benchmark::State& state) {
    RegisterFilter f = Period(kFirstYear, 1, kFirstYear + 29, 12, 31);
    f.search = "втор";
    double grown = 0;
    for (auto _ : state) {
        state.PauseTiming();
        ProfileStore store;
        IniAccess ini;
        auto reg = OpenBig(store, ini);
        const double before = ResidentMb();
        state.ResumeTiming();
        ListUpdate(*reg, f);
        state.PauseTiming();
        grown = ResidentMb() - before;
        reg.reset();
        state.ResumeTiming();
    }
    state.counters["resident_MB_added"] = grown;
    state.SetLabel("all 30 years, \"втор\"");
}
BENCHMARK(BM_SearchFirst)->Unit(benchmark::kMillisecond)->Iterations(3);

// A period change without search text: a month, a year, everything.
void BM_PeriodChange(benchmark::State& state) {
    ProfileStore store;
    IniAccess ini;
    auto reg = OpenBig(store, ini);
    const RegisterFilter periods[] = {Period(2026, 11, 2026, 11, 30), Period(2026, 1, 2026, 12, 31),
                                      Period(kFirstYear, 1, kFirstYear + 29, 12, 31)};
    const RegisterFilter f = periods[state.range(0)];
    for (auto _ : state) ListUpdate(*reg, f);
    state.SetLabel(state.range(0) == 0 ? "a month" : state.range(0) == 1 ? "a year" : "all 30 years");
}
BENCHMARK(BM_PeriodChange)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);

// Scrolling deep into a long list: the rows of a screen far down.
void BM_ScrollDeep(benchmark::State& state) {
    ProfileStore store;
    IniAccess ini;
    auto reg = OpenBig(store, ini);
    const RegisterFilter f = Period(kFirstYear, 1, kFirstYear + 29, 12, 31);
    for (auto _ : state)
        benchmark::DoNotOptimize(reg->Query(f, static_cast<std::uint32_t>(state.range(0)), kScreenRows));
}
BENCHMARK(BM_ScrollDeep)->Arg(1000)->Arg(500000)->Unit(benchmark::kMillisecond);

void BM_YearSummary(benchmark::State& state) {
    ProfileStore store;
    IniAccess ini;
    auto reg = OpenBig(store, ini);
    const RegisterFilter f = Period(2026, 1, 2026, 12, 31);
    for (auto _ : state) benchmark::DoNotOptimize(reg->Summarize(f));
}
BENCHMARK(BM_YearSummary)->Unit(benchmark::kMillisecond);

// One act recorded as the program records it: its entry durable (WAL, synchronous
// FULL) and the seal written to the settings file (a durable replacement).
void BM_RecordDurable(benchmark::State& state) {
    ProfileStore store;
    IniAccess ini;
    auto reg = OpenBig(store, ini);
    ActMaker maker;
    std::int64_t i = 0;
    for (auto _ : state) {
        LocalDateTime when;
        const ActImage image = maker.Make(kActs - 1 - (i++ % 1000), &when);
        if (!reg->RecordAct(RegisterEntryKind::Prepared, image, "", when, "")) state.SkipWithError("not recorded");
    }
}
BENCHMARK(BM_RecordDurable)->Unit(benchmark::kMillisecond)->Iterations(200)->Repetitions(3)->ReportAggregatesOnly(true);

void BM_VerifyAll(benchmark::State& state) {
    ProfileStore store;
    IniAccess ini;
    auto reg = OpenBig(store, ini);
    for (auto _ : state) {
        const RegisterCheck check = reg->Verify();
        if (check.result != RegisterCheck::Result::Intact) state.SkipWithError("not intact");
        state.counters["entries"] = static_cast<double>(check.count);
    }
}
BENCHMARK(BM_VerifyAll)->Unit(benchmark::kSecond)->Iterations(1);

// The file's pages dropped from the page cache (this file's only), so that the next
// reader reads it from the disk.
void DropFromCache(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDONLY);
    if (fd < 0) return;
    ::fdatasync(fd);
    ::posix_fadvise(fd, 0, 0, POSIX_FADV_DONTNEED);
    ::close(fd);
}

// The check of the whole register against sha256sum over the same database file, in
// interleaved pairs (verify, then sha256sum): the median of the ratios ("ratio"),
// their quartiles and their extremes. Arg 0: the file in the page cache for both (warm,
// 11 pairs); arg 1: the file dropped from the page cache before each of them (cold,
// 5 pairs).
void BM_VerifyAgainstSha256sum(benchmark::State& state) {
    const bool cold = state.range(0) == 1;
    const int pairs = cold ? 5 : 11;
    ProfileStore store;
    IniAccess ini;
    auto reg = OpenBig(store, ini);
    const std::string command = "sha256sum '" + Big().db + "' > /dev/null";
    const auto drop = [&] {
        if (!cold) return;
        for (const char* suffix : {"", "-wal"}) DropFromCache(Big().db + suffix);
    };
    using Clock = std::chrono::steady_clock;
    const auto seconds = [](Clock::duration d) { return std::chrono::duration<double>(d).count(); };
    for (auto _ : state) {
        std::vector<double> ratios, verify, sha;
        for (int pair = 0; pair < pairs; ++pair) {
            drop();
            const auto t0 = Clock::now();
            const RegisterCheck check = reg->Verify();
            const auto t1 = Clock::now();
            drop();
            const auto t2 = Clock::now();
            if (std::system(command.c_str()) != 0) state.SkipWithError("sha256sum failed");
            const auto t3 = Clock::now();
            if (check.result != RegisterCheck::Result::Intact) state.SkipWithError("not intact");
            verify.push_back(seconds(t1 - t0));
            sha.push_back(seconds(t3 - t2));
            ratios.push_back(verify.back() / sha.back());
        }
        state.counters["verify_s"] = Quantile(verify, 0.5);
        state.counters["sha256sum_s"] = Quantile(sha, 0.5);
        SetSpread(state, "ratio", ratios);
    }
    state.SetLabel(cold ? "cold: the file dropped from the page cache before each"
                        : "warm: the file in the page cache");
}
BENCHMARK(BM_VerifyAgainstSha256sum)->Arg(0)->Arg(1)->Unit(benchmark::kSecond)->Iterations(1);

// The CSV export of 1, 10 and 30 years (30: every act) to a file, in a process of its
// own: its peak memory (maximum resident set) shows whether it grows with the period.
void BM_ExportMemory(benchmark::State& state) {
    const int years = static_cast<int>(state.range(0));
    const RegisterFilter f = Period(kFirstYear + 30 - years, 1, kFirstYear + 29, 12, 31);
    testutil::TempDir out;
    for (auto _ : state) {
        const pid_t child = ::fork();
        if (child == 0) {
            ProfileStore store;
            IniAccess ini;
            auto reg = OpenBig(store, ini);
            bool readFailed = false;
            SaveOptions options;
            options.durable = false;
            const int err = SaveRegisterCsv(*reg, f, out.file("export.csv"), options, &readFailed);
            std::_Exit(err == 0 && !readFailed ? 0 : 1);
        }
        int status = 0;
        struct rusage usage {};
        ::wait4(child, &status, 0, &usage);
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) state.SkipWithError("export failed");
        state.counters["peak_rss_MB"] = static_cast<double>(usage.ru_maxrss) / 1024.0;
        struct stat st;
        if (::stat(out.file("export.csv").c_str(), &st) == 0)
            state.counters["csv_MB"] = static_cast<double>(st.st_size) / 1e6;
    }
}
BENCHMARK(BM_ExportMemory)->Arg(1)->Arg(10)->Arg(30)->Unit(benchmark::kSecond)->Iterations(1);

// The file's size (database and WAL) per act.
void BM_SizePerAct(benchmark::State& state) {
    ProfileStore store;
    IniAccess ini;
    std::uint64_t bytes = 0, acts = 0;
    for (auto _ : state) {
        auto reg = OpenBig(store, ini);
        acts = reg->Count(RegisterFilter{});
        bytes = 0;
        for (const char* suffix : {"", "-wal"}) {
            struct stat st;
            if (::stat((Big().db + suffix).c_str(), &st) == 0) bytes += static_cast<std::uint64_t>(st.st_size);
        }
    }
    state.counters["acts"] = static_cast<double>(acts);
    state.counters["bytes_per_act"] = static_cast<double>(bytes) / static_cast<double>(acts);
}
BENCHMARK(BM_SizePerAct)->Iterations(1);

// The program's start-up (the platform-free part: settings, lists, the register's
// opening) in a folder without a register and beside the 1,000,000-act one.
void BM_StartUp(benchmark::State& state) {
    const bool withRegister = state.range(0) != 0;
    testutil::TempDir fresh;  // the folder without a register
    const std::string dir = withRegister ? Big().dir : fresh.path();
    const std::string settings = "[Common]\r\nGCnt=0\r\nExec=0\r\nNmb=1\r\nMode=0\r\n";
    std::string seal;
    if (withRegister) {
        // Keep the register's seal section as it is.
        std::ifstream in(Big().prm, std::ios::binary);
        seal.assign(std::istreambuf_iterator<char>(in), {});
        seal = seal.substr(std::min(seal.size(), seal.find("[Register]")));
    }
    testutil::WriteFile(dir + "/skravel.l", "[Common]\r\npCount=0\r\naCount=0\r\n");
    for (auto _ : state) {
        state.PauseTiming();
        testutil::WriteFile(dir + "/skravel.prm", settings + seal);
        ProfileStore store;
        NullUi ui;
        FixedClock clock{FromDays(DaysFrom(2026, 12, 22), 9, 0)};
        Program p;
        p.ini.store = &store;
        p.platform.ui = &ui;
        p.platform.clock = &clock;
        p.shell.useRegister = true;
        state.ResumeTiming();
        if (StartUp(p, dir, 96, 96) != StartResult::Run) state.SkipWithError("start-up cancelled");
        if (withRegister && !p.platform.actRegister) state.SkipWithError("no register");
        state.PauseTiming();
        p.ownRegister.reset();
        state.ResumeTiming();
    }
    state.SetLabel(withRegister ? "beside 1,000,000 acts" : "no register");
}
BENCHMARK(BM_StartUp)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// The check of the derived data made when the register is opened at start-up
// (RepairDerived, nothing to repair), at 100,000 acts (the first of the generated
// register's acts, made once into a temporary folder) and at 1,000,000.
void BM_DerivedCheckAtOpening(benchmark::State& state) {
    static testutil::TempDir small;
    const std::int64_t acts = state.range(0);
    std::string db = Big().db;
    if (acts < kActs) {
        db = small.file("skravel.db");
        auto reg = SqliteRegister::Open(db, RegisterCreate::Now, RegisterSealStore{}, nullptr, nullptr);
        if (reg && reg->EntryCount() < acts) {
            reg->SetDurable(false);
            ActMaker maker;
            LocalDateTime when;
            for (std::int64_t i = 0; i < acts; ++i)
                reg->RecordAct(RegisterEntryKind::Prepared, maker.Make(i, &when), "", when, "");
        }
    }
    auto reg = SqliteRegister::Open(db, RegisterCreate::Never, RegisterSealStore{}, nullptr, nullptr);
    if (!reg) {
        state.SkipWithError("no register");
        return;
    }
    for (auto _ : state) {
        if (!reg->RepairDerived().empty()) state.SkipWithError("the derived data differed");
    }
    state.SetLabel(std::to_string(reg->EntryCount()) + " entries");
}
BENCHMARK(BM_DerivedCheckAtOpening)->Arg(100000)->Arg(kActs)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
