// The shared register on a local PostgreSQL server (a private one).
//
// BM_PrepareVsBareTransaction (a durable server: commits are flushed as on a real
// one): "Подготовить для печати" on the server (the
// year's number taken from its counter row, the act sealed into the chain and
// recorded with its rows, in one transaction) against the bare transaction a client
// of the same server needs at the least for it (one counter UPDATE and one INSERT of
// a row as large, committed). The two run in interleaved pairs, so that both see the
// same load; the ratio is taken per pair and its median and spread are reported.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "act/act_image.h"
#include "common/act_images.h"
#include "common/pg_server.h"
#include "common/shared_register_db.h"
#include "common/test_util.h"
#include "platform/clock.h"
#include "platform/profile.h"
#include "register/open_register.h"
#include "register/pg_conn.h"
#include "register/pg_register.h"
#include "register/pg_schema.h"
#include "register/sqlite_register.h"
#include "spread.h"
#include "storage/ini_access.h"

namespace {

using Clock = std::chrono::steady_clock;

double UsSince(Clock::time_point t0) { return std::chrono::duration<double, std::micro>(Clock::now() - t0).count(); }

struct Server {
    PgServer server;
    std::string db, error;
    Server() {
        if (!server.Start(error, true)) return;
        db = NewSharedRegister(server, &error);
        if (db.empty()) {
            error = "server-init failed: " + error;
            return;
        }
        std::string out;
        if (server.Sql("CREATE TABLE public.bench_counter(year integer PRIMARY KEY, next bigint NOT NULL);"
                       "INSERT INTO public.bench_counter VALUES (2026, 1);"
                       "CREATE TABLE public.bench_acts(seq bigint PRIMARY KEY, number bigint NOT NULL, supplier text "
                       "NOT NULL, "
                       "image bytea NOT NULL, hash bytea NOT NULL);"
                       "GRANT SELECT, INSERT, UPDATE ON public.bench_counter, public.bench_acts TO skravel_station;",
                       &out, db) != 0)
            error = "the bare tables were not made: " + out;
    }
};

void BM_PrepareVsBareTransaction(benchmark::State& state) {
    static Server s;
    if (!s.error.empty()) {
        state.SkipWithError(s.error.c_str());
        return;
    }
    const std::string conninfo = s.server.ConnInfo(s.db, kPgDefaultStationRole);
    PgError failure;
    auto reg = PgRegister::Open(conninfo, "Весы 1", RegisterSealStore{}, &failure, nullptr);
    PgConn bare;
    if (!reg || !bare.Connect(conninfo)) {
        state.SkipWithError("cannot connect");
        return;
    }
    const ActImage act = testutil::MakeActImage(0, "5 марта 2026 г. (10:00)", "ООО «Вторчермет»", "Д-15/2026",
                                                "А 123 ВС 77", {{"3А", 4870, 1320, 2}, {"5А", 3000, 1000, 1}});
    LocalDateTime at;
    at.year = 2026;
    at.month = 3;
    at.day = 5;
    at.hour = 10;
    const std::string image = PgConn::ByteaParam(std::string(reinterpret_cast<const char*>(act.bytes), 400));
    const std::string hash = PgConn::ByteaParam(std::string(32, 'h'));
    std::vector<double> bareUs, prepareUs, ratio;
    std::int64_t seq = 0;
    for (auto _ : state) {
        for (int pair = 0; pair < 200; ++pair) {
            auto t0 = Clock::now();
            PgRows rows;
            const bool ok1 =
                bare.ExecScript(
                    "BEGIN; UPDATE public.bench_counter SET next = next + 1 WHERE year = 2026 RETURNING next - 1",
                    PgConn::kCallMs, &rows) &&
                bare.Exec("INSERT INTO public.bench_acts VALUES ($1, $2, $3, $4, $5)",
                          {std::to_string(++seq), rows.Text(0, 0), "ООО «Вторчермет»", image, hash}) &&
                bare.Exec("COMMIT");
            const double b = UsSince(t0);
            ActImage taken = act;
            t0 = Clock::now();
            const bool ok2 = reg->PrepareAct(&taken, "ООО \"Тальвира\"", at, "");
            const double p = UsSince(t0);
            if (!ok1 || !ok2) {
                const std::string why =
                    "a transaction failed: " + (ok1 ? reg->LastFailure().sqlState : bare.EngineMessage());
                state.SkipWithError(why.c_str());
                return;
            }
            bareUs.push_back(b);
            prepareUs.push_back(p);
            ratio.push_back(p / b);
        }
    }
    state.counters["bare_us"] = Quantile(bareUs, 0.5);
    state.counters["prepare_us"] = Quantile(prepareUs, 0.5);
    SetSpread(state, "ratio", ratio);
}
BENCHMARK(BM_PrepareVsBareTransaction)->Unit(benchmark::kMillisecond)->Iterations(3);

// A shared register of 1,000,000 acts (thirty years of three stations, about 91 acts a
// day, one row each), loaded by SQL on a server of its own with the chain's checks
// off (the seals are not valid; nothing here verifies them).
struct BigServer {
    PgServer server;
    std::string db, error;
    BigServer() {
        if (!server.Start(error)) return;
        db = NewSharedRegister(server, &error);
        if (db.empty()) {
            error = "server-init failed: " + error;
            return;
        }
        std::string out;
        const char* load = R"sql(
ALTER TABLE skravel.entries DISABLE TRIGGER entries_follow;
ALTER TABLE skravel.act_rows DISABLE TRIGGER act_rows_with_entry;
INSERT INTO skravel.entries(seq, kind, moment, act, number, day, date_text, recipient, supplier, contract, vehicle,
  total_net, detail, image, search, station, hash)
SELECT g, 1, '2000-01-01 09:00', g, g % 33000 + 1,
  to_char(date '1997-01-01' + (g::bigint * 10957 / 1000001)::int, 'YYYYMMDD')::int, '1 января 2000 г. (9:00)', '',
  'Поставщик ' || (g % 200), 'Д-' || (g % 50), 'А ' || (g % 1000) || ' ВС 77', 1000, '', decode('00', 'hex'),
  (g % 33000 + 1) || chr(31) || 'поставщик ' || (g % 200) || chr(31) || 'д-' || (g % 50) || chr(31) || 'а ' ||
  (g % 1000) || ' вс 77', 'Весы ' || (g % 3 + 1), decode(repeat('00', 32), 'hex')
FROM generate_series(1, 1000000) g;
INSERT INTO skravel.act_rows SELECT g, 1, '3А', 2000, 1000, 0, 1000 FROM generate_series(1, 1000000) g;
ALTER TABLE skravel.entries ENABLE TRIGGER entries_follow;
ALTER TABLE skravel.act_rows ENABLE TRIGGER act_rows_with_entry;
ANALYZE;
)sql";
        if (server.Sql(load, &out, db) != 0) error = "the register was not loaded: " + out;
    }
};

BigServer& Big() {
    static BigServer s;
    return s;
}

RegisterFilter Period(int range) {
    RegisterFilter f;
    f.fromDay = range == 0 ? 20261201 : range == 1 ? 20260101 : 19970101;
    f.toDay = 20261231;
    return f;
}

// A station's register on the big server; null (the benchmark skipped) when there is none.
std::unique_ptr<PgRegister> OpenBig(benchmark::State& state) {
    BigServer& s = Big();
    if (!s.error.empty()) {
        state.SkipWithError(s.error.c_str());
        return nullptr;
    }
    PgError failure;
    auto reg = PgRegister::Open(s.server.ConnInfo(s.db, kPgDefaultStationRole), "Весы 1", RegisterSealStore{}, &failure,
                                nullptr);
    if (!reg) state.SkipWithError("cannot connect");
    return reg;
}

// What the register window asks of the register when it opens on a period: the
// count of its acts (the scroll bar) and the rows on screen, with their station.
void BM_WindowOpen(benchmark::State& state) {
    auto reg = OpenBig(state);
    if (!reg) return;
    const RegisterFilter f = Period(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        benchmark::DoNotOptimize(reg->Count(f));
        benchmark::DoNotOptimize(reg->Query(f, 0, 30));
    }
}
BENCHMARK(BM_WindowOpen)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

// A search keystroke: "поставщик 17" typed letter by letter over the period, each
// iteration one keystroke in turn (the count and the rows on screen).
void BM_SearchKeystroke(benchmark::State& state) {
    auto reg = OpenBig(state);
    if (!reg) return;
    const std::vector<std::string> typed = {"п", "по", "пос", "пост", "поставщик 1", "поставщик 17"};
    RegisterFilter f = Period(static_cast<int>(state.range(0)));
    std::size_t k = 0;
    for (auto _ : state) {
        f.search = typed[k++ % typed.size()];
        benchmark::DoNotOptimize(reg->Count(f));
        benchmark::DoNotOptimize(reg->Query(f, 0, 30));
    }
}
BENCHMARK(BM_SearchKeystroke)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

// Sending 1,000 acts a station kept in its skravel.db while the server was out of
// reach: the station's next start with the server back sends them, in order, each
// once (a durable server). Each iteration a fresh database and folder.
void BM_SendKept(benchmark::State& state) {
    static PgServer server;
    static std::string error;
    if (!server.Running() && error.empty() && !server.Start(error, true)) error = "server: " + error;
    if (!error.empty()) {
        state.SkipWithError(error.c_str());
        return;
    }
    for (auto _ : state) {
        state.PauseTiming();
        std::string why;
        const std::string db = NewSharedRegister(server, &why);
        testutil::TempDir dir;
        {
            RegisterOpen result = RegisterOpen::Failed;
            auto kept =
                SqliteRegister::Open(dir.file("skravel.db"), RegisterCreate::Now, RegisterSealStore{}, &result, &why);
            kept->SetDurable(false);
            for (std::uint32_t n = 1; n <= 1000; ++n) {
                const ActImage act =
                    testutil::MakeActImage(n, "5 марта 2026 г. (10:00)", "ООО «Вторчермет»", "Д-15/2026", "А 123 ВС 77",
                                           {{"3А", 4870, 1320, 2}, {"5А", 3000, 1000, 1}});
                kept->RecordAct(RegisterEntryKind::Prepared, act, "ООО \"Тальвира\"", LocalDateTime{2026, 3, 5, 10, 0},
                                "");
            }
        }
        testutil::WriteFile(dir.file("skravel.prm"),
                            "[Common]\r\nNmb=1\r\n[Register]\r\nServer=" + server.ConnInfo(db, kPgDefaultStationRole) +
                                "\r\nStation=W1\r\nSent=0\r\n");
        ProfileStore store;
        IniAccess ini;
        ini.store = &store;
        RegisterPlace place;
        place.folder = dir.path();
        place.ini = &ini;
        state.ResumeTiming();
        OpenedRegister opened = OpenRegister(place, RegisterCreate::OnFirstEntry);
        state.PauseTiming();
        if (!opened.reg || opened.reg->Waiting() != 0 ||
            server.One("SELECT count(*) FROM skravel.entries", db) != "1000")
            state.SkipWithError("not every act was sent");
        state.ResumeTiming();
    }
}
BENCHMARK(BM_SendKept)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
