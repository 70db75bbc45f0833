// Act register benchmarks on a generated register of 1,000,000 acts (thirty years
// of a busy yard, about 90 acts a day): the list's work per keystroke of the search
// and per period change, a year's summary, a durable record, the check of the whole
// register, the file's size per act, and start-up with and without the register.
//
// The register is made once (a few minutes) and kept in $SKRAVEL_BENCH_REGISTER_DIR
// (default: the system's temporary folder, skravel-bench-register-1m/); later runs
// reuse it. See bench/README.md.
#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "act/act_image.h"
#include "platform/clock.h"
#include "platform/profile.h"
#include "platform/ui.h"
#include "program/program.h"
#include "register/sqlite_register.h"
#include "register/text_utf8.h"
#include "shell/startup.h"
#include "storage/ini_access.h"

namespace {

constexpr std::int64_t kActs = 1000000;
constexpr int kFirstYear = 1997;  // 1997..2026
constexpr int kScreenRows = 30;   // the list's visible rows

std::string W(const std::string& utf8) { return Cp1251FromUtf8(utf8); }

// Days since 1970-01-01 to the calendar date (proleptic Gregorian).
LocalDateTime FromDays(std::int64_t z, int hour, int minute) {
    z += 719468;
    const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const std::int64_t doe = z - era * 146097;
    const std::int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const std::int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const std::int64_t mp = (5 * doy + 2) / 153;
    LocalDateTime t;
    t.day = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    t.month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    t.year = static_cast<int>(yoe + era * 400 + (t.month <= 2));
    t.hour = hour;
    t.minute = minute;
    return t;
}

std::int64_t DaysFrom(int y, int m, int d) {
    y -= m <= 2;
    const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
    const std::int64_t yoe = y - era * 400;
    const std::int64_t doy = (153 * (m > 2 ? m - 3 : m + 9) + 2) / 5 + d - 1;
    const std::int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + doe - 719468;
}

// The acts of the generated register: 2,000 suppliers, 24 grades, 1 to 5 rows.
class ActMaker {
public:
    ActMaker() {
        const char* forms[] = {"ООО", "ИП", "АО", "ЗАО"};
        const char* words[] = {"Вторчермет", "Металлобаза", "Уралвтор", "Сибметалл", "Ромашка", "Вторцветмет",
                               "Лом-Сервис", "Стальпром", "Техресурс", "Промлом"};
        for (int i = 0; i < 2000; ++i)
            suppliers_.push_back(W(std::string(forms[i % 4]) + " \"" + words[i / 4 % 10] + "-" + std::to_string(i) + "\""));
        const char* grades[] = {"3А", "5А", "12А", "16А", "2А", "3АН", "5АН", "17А", "20А", "22А", "25А", "1А",
                                "А1", "А2", "А3", "Б1", "Б2", "Б3", "М1", "М2", "Л1", "Л2", "Н1", "Н2"};
        for (const char* g : grades) grades_.push_back(W(g));
    }

    ActImage Make(std::int64_t i, LocalDateTime* when) {
        const std::int64_t first = DaysFrom(kFirstYear, 1, 1), last = DaysFrom(kFirstYear + 29, 12, 31);
        const std::int64_t day = first + i * (last - first + 1) / kActs;
        *when = FromDays(day, 7 + static_cast<int>(i % 12), static_cast<int>(i * 7 % 60));
        ActImage image{};
        const std::uint32_t rows = 1 + static_cast<std::uint32_t>(random_() % 5);
        std::uint32_t pos = kImageRows + kImageRowSize * rows;
        const auto put = [&](const std::string& text) {
            const std::uint32_t at = pos;
            for (const char c : text) image.bytes[pos++] = static_cast<unsigned char>(c);
            image.bytes[pos++] = 0;
            return at;
        };
        WriteU32(image, kImageActNumber, static_cast<std::uint32_t>(i % 99999 + 1));
        WriteU32(image, kImageRowCount, rows);
        WriteU32(image, kImageDateText, put(ActDateText(*when)));
        WriteU32(image, kImageSupplier, put(suppliers_[random_() % suppliers_.size()]));
        if (random_() % 3) WriteU32(image, kImageContract, put(std::to_string(random_() % 900 + 1) + "/" + std::to_string(when->year) + W("-П")));
        char vehicle[32];
        const char letters[] = "\xC0\xC2\xC5\xCA\xCC\xCD\xCE\xD0\xD1\xD2\xD3\xD5";  // АВЕКМНОРСТУХ
        std::snprintf(vehicle, sizeof vehicle, "%c %03u %c%c %02u", letters[random_() % 12],
                      static_cast<unsigned>(random_() % 1000), letters[random_() % 12], letters[random_() % 12],
                      static_cast<unsigned>(random_() % 99 + 1));
        WriteU32(image, kImageVehicle, put(vehicle));
        for (std::uint32_t r = 0; r < rows; ++r) {
            const std::uint32_t gross = 1000 + static_cast<std::uint32_t>(random_() % 14000);
            WriteU32(image, ImageRowField(r, kRowGrade), put(grades_[random_() % grades_.size()]));
            WriteU32(image, ImageRowField(r, kRowGross), gross);
            WriteU32(image, ImageRowField(r, kRowTare), static_cast<std::uint32_t>(random_() % (gross / 2)));
            WriteU32(image, ImageRowField(r, kRowContamination), static_cast<std::uint32_t>(random_() % 10));
        }
        WriteU32(image, kImageFreePos, pos);
        return image;
    }

private:
    std::mt19937 random_{20261222};
    std::vector<std::string> suppliers_, grades_;
};

std::string RegisterDir() {
    const char* env = std::getenv("SKRAVEL_BENCH_REGISTER_DIR");
    return env ? env : (std::filesystem::temp_directory_path() / "skravel-bench-register-1m").string();
}

// The generated register (made on first use), its settings file beside it.
struct BigRegister {
    std::string dir = RegisterDir();
    std::string db = dir + "/skravel.db";
    std::string prm = dir + "/skravel.prm";
    double generatedSeconds = 0;

    BigRegister() {
        std::filesystem::create_directories(dir);
        {
            auto reg = SqliteRegister::Open(db, RegisterCreate::Never, RegisterSealStore{}, nullptr, nullptr);
            if (reg && reg->EntryCount() >= kActs) return;
        }
        for (const char* suffix : {"", "-wal", "-shm"}) std::filesystem::remove(db + suffix);
        std::ofstream(prm, std::ios::binary | std::ios::trunc) << "[Common]\r\nGCnt=0\r\nExec=0\r\nNmb=1\r\nMode=0\r\n";
        const auto t = std::chrono::steady_clock::now();
        ProfileStore store;
        IniAccess ini;
        ini.store = &store;
        RegisterSealStore seal;  // the seal is written once, at the end
        auto reg = SqliteRegister::Open(db, RegisterCreate::Now, seal, nullptr, nullptr);
        if (!reg) std::abort();
        reg->SetDurable(false);
        ActMaker maker;
        const std::string recipient = W("ООО \"Тальвира\"");
        ActImage image{};
        LocalDateTime when;
        for (std::int64_t i = 0; i < kActs; ++i) {
            image = maker.Make(i, &when);
            if (!reg->RecordAct(RegisterEntryKind::Prepared, image, recipient, when, "")) std::abort();
            if (i % 100000 == 99999) std::fprintf(stderr, "generated %lld acts\n", static_cast<long long>(i + 1));
        }
        reg.reset();
        // The seal of the last entry, as the program keeps it.
        RegisterSealStore real;
        real.ini = &ini;
        real.settingsPath = prm;
        auto again = SqliteRegister::Open(db, RegisterCreate::Never, real, nullptr, nullptr);
        again->RecordEvent(RegisterEntryKind::Printed, image, when, "bench");
        generatedSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t).count();
        std::fprintf(stderr, "register of %lld acts generated in %.0f s\n", static_cast<long long>(kActs), generatedSeconds);
    }
};

BigRegister& Big() {
    static BigRegister big;
    return big;
}

std::unique_ptr<SqliteRegister> OpenBig(ProfileStore& store, IniAccess& ini) {
    ini.store = &store;
    RegisterSealStore seal;
    seal.ini = &ini;
    seal.settingsPath = Big().prm;
    return SqliteRegister::Open(Big().db, RegisterCreate::Never, seal, nullptr, nullptr);
}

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
    const std::vector<std::string> typed = {W("в"), W("вт"), W("вто"), W("втор"), W("втормет"), W("втормет-1"),
                                            W("ВТОРМЕТ-19"), "7", "77", W("нет такого")};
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
    const std::vector<std::string> typed = {W("в"), W("втор"), W("втормет-1"), "77", W("нет такого")};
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
    state.SetLabel("all 30 years, \"" + Utf8From1251(f.search) + "\"");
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
    f.search = W("втор");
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
    for (auto _ : state) benchmark::DoNotOptimize(reg->Query(f, static_cast<std::uint32_t>(state.range(0)), kScreenRows));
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
class NoUi final : public Ui {
public:
    int ShowDialog(std::string_view, const DialogProc&) override { return 0; }
    void EnableCommand(int) override {}
    void GrayCommand(int) override {}
    void CheckCommand(int, bool) override {}
    void ShowSystemError(int, std::string_view) override {}
};
class StillClock final : public Clock {
public:
    std::uint32_t TickMs() override { return 0; }
    LocalDateTime Now() override { return FromDays(DaysFrom(2026, 12, 22), 9, 0); }
};

void BM_StartUp(benchmark::State& state) {
    const bool withRegister = state.range(0) != 0;
    std::string dir;
    if (withRegister) {
        dir = Big().dir;
    } else {
        dir = (std::filesystem::temp_directory_path() / "skravel-bench-startup-XXXXXX").string();
        if (!mkdtemp(dir.data())) std::abort();
    }
    const std::string settings = "[Common]\r\nGCnt=0\r\nExec=0\r\nNmb=1\r\nMode=0\r\n";
    std::string seal;
    if (withRegister) {
        // Keep the register's seal section as it is.
        std::ifstream in(Big().prm, std::ios::binary);
        seal.assign(std::istreambuf_iterator<char>(in), {});
        seal = seal.substr(std::min(seal.size(), seal.find("[Register]")));
    }
    std::ofstream(dir + "/skravel.l", std::ios::binary | std::ios::trunc) << "[Common]\r\npCount=0\r\naCount=0\r\n";
    for (auto _ : state) {
        state.PauseTiming();
        std::ofstream(dir + "/skravel.prm", std::ios::binary | std::ios::trunc) << settings << seal;
        ProfileStore store;
        NoUi ui;
        StillClock clock;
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
    if (!withRegister) std::filesystem::remove_all(dir);
    state.SetLabel(withRegister ? "beside 1,000,000 acts" : "no register");
}
BENCHMARK(BM_StartUp)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
