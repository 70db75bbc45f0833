// The shared register on a real, private PostgreSQL server: server-init, the station
// role's rights, the failures a station is told in Russian, every call bounded in
// time, and stations preparing acts at once.
#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "act/act_image.h"
#include "common/act_images.h"
#include "common/core_run.h"
#include "common/fake_dialog_host.h"
#include "common/fixed_clock.h"
#include "common/pg_server.h"
#include "common/shared_register_db.h"
#include "common/test_util.h"
#include "platform/clock.h"
#include "platform/profile.h"
#include "print/silent_server.h"
#include "register/open_register.h"
#include "register/pg_conn.h"
#include "register/pg_register.h"
#include "register/pg_schema.h"
#include "register/register_cli.h"
#include "register/sqlite_register.h"
#include "register/text_utf8.h"
#include "resources/ids.h"
#include "resources/server_texts.h"
#include "shell/commands.h"
#include "storage/ini_access.h"

using testutil::MakeActImage;

namespace {

using Steady = std::chrono::steady_clock;

LocalDateTime At(int year, int month, int day, int hour = 9, int minute = 5) {
    LocalDateTime t;
    t.year = year;
    t.month = month;
    t.day = day;
    t.hour = hour;
    t.minute = minute;
    return t;
}

ActImage Act(const char* supplier, const char* date = "5 марта 2026 г. (10:00)") {
    return MakeActImage(0, date, supplier, "17/2026-П", "А 123 ВС 77", {{"3А", 4870, 1320, 2}, {"5А", 3000, 1000, 1}});
}

std::string W(const char* utf8) { return utf8; }

double SecondsSince(Steady::time_point start) { return std::chrono::duration<double>(Steady::now() - start).count(); }

// A fresh database on the shared private server, with the shared register made in it.
class SharedRegisterTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string reason;
        server_ = SharedPgServer(&reason);
        ASSERT_NE(server_, nullptr) << "the private PostgreSQL server did not start: " << reason;
        db_ = server_->NewDatabase();
    }
    std::string Admin() const { return server_->ConnInfo(db_); }
    std::string Station() const { return server_->ConnInfo(db_, kPgDefaultStationRole); }
    void Init() {
        PgConn admin;
        ASSERT_TRUE(admin.Connect(Admin())) << admin.EngineMessage();
        ServerInitResult r;
        std::string why;
        ASSERT_TRUE(ServerInit(admin, kPgDefaultStationRole, &r, &why)) << why << admin.EngineMessage();
    }
    std::unique_ptr<PgRegister> OpenStation(const std::string& name) {
        PgError failure;
        std::string error;
        auto reg = PgRegister::Open(Station(), name, RegisterSealStore{}, &failure, &error);
        EXPECT_NE(reg, nullptr) << error;
        return reg;
    }
    std::string Sql1(const std::string& sql) const { return server_->One(sql, db_); }

    PgServer* server_ = nullptr;
    std::string db_;
};

// Everything server-init leaves behind that a second run could change.
std::string InitState(PgServer& s, const std::string& db) {
    std::string out;
    s.Sql(
        "SELECT c.relname, c.relkind, coalesce(c.relacl::text, '') FROM pg_class c "
        "WHERE c.relnamespace = 'skravel'::regnamespace ORDER BY 1;"
        "SELECT p.proname, coalesce(p.proacl::text, ''), p.prosecdef, p.proconfig FROM pg_proc p "
        "WHERE p.pronamespace = 'skravel'::regnamespace ORDER BY 1;"
        "SELECT nspacl FROM pg_namespace WHERE nspname = 'skravel';"
        "SELECT version, applied FROM skravel.schema_version ORDER BY 1;"
        "SELECT rolname, rolsuper, rolcreaterole, rolcreatedb, rolcanlogin, rolpassword IS NULL FROM pg_authid "
        "WHERE rolname = 'skravel_station';"
        "SELECT count(*) FROM skravel.entries;",
        &out, db);
    return out;
}

}  // namespace

TEST_F(SharedRegisterTest, ServerInitMakesTheSchemaAndTheRoleAndAgainChangesNothing) {
    PgConn admin;
    ASSERT_TRUE(admin.Connect(Admin()));
    ServerInitResult r;
    std::string why;
    ASSERT_TRUE(ServerInit(admin, kPgDefaultStationRole, &r, &why)) << why;
    EXPECT_EQ(r.fromVersion, 0);
    EXPECT_EQ(r.toVersion, kPgSchemaVersion);
    EXPECT_TRUE(r.changed);
    EXPECT_EQ(PgSchemaVersion(admin), kPgSchemaVersion);
    // The role exists (made by the first database's init or this one), logs in, has no password set by us.
    EXPECT_EQ(Sql1("SELECT rolcanlogin::text || rolsuper::text || (rolpassword IS NULL)::text FROM pg_authid "
                   "WHERE rolname = 'skravel_station'"),
              "truefalsetrue");

    auto reg = OpenStation("Весы 1");
    ASSERT_NE(reg, nullptr);
    ActImage image = Act("ООО Ромашка");
    ASSERT_TRUE(reg->PrepareAct(&image, W("ООО \"Тальвира\""), At(2026, 3, 5), ""));
    const std::string before = InitState(*server_, db_);

    ServerInitResult again;
    ASSERT_TRUE(ServerInit(admin, kPgDefaultStationRole, &again, &why)) << why;
    EXPECT_FALSE(again.changed);
    EXPECT_FALSE(again.roleMade);
    EXPECT_EQ(again.fromVersion, kPgSchemaVersion);
    EXPECT_EQ(InitState(*server_, db_), before);

    // The command line says so, and a name that is not a plain role name is refused.
    const std::string program = testutil::BinaryPath("skravel");
    std::string out;
    EXPECT_EQ(testutil::RunCommand(program + " register server-init '" + Admin() + "'", &out), 0) << out;
    EXPECT_NE(out.find("ничего не изменено"), std::string::npos) << out;
    EXPECT_EQ(InitState(*server_, db_), before);
    EXPECT_EQ(testutil::RunCommand(program + " register server-init '" + Admin() + "' --station-role 'x; DROP'", &out),
              2);
    EXPECT_NE(out.find("Недопустимое имя роли"), std::string::npos) << out;
    EXPECT_EQ(testutil::RunCommand(program + " register server-init", &out), 2);
}

TEST_F(SharedRegisterTest, ServerInitOnANewDatabaseWithAnotherRoleByTheCommandLine) {
    const std::string program = testutil::BinaryPath("skravel");
    std::string out;
    ASSERT_EQ(
        testutil::RunCommand(program + " register server-init '" + Admin() + "' --station-role weigh_" + db_, &out), 0)
        << out;
    EXPECT_NE(out.find("Общий журнал создан (версия 1); роль станций: weigh_" + db_), std::string::npos) << out;
    EXPECT_NE(out.find("Создана роль weigh_" + db_ + " без пароля"), std::string::npos) << out;
    EXPECT_EQ(Sql1("SELECT has_table_privilege('weigh_" + db_ + "', 'skravel.entries', 'INSERT')"), "t");
    EXPECT_EQ(Sql1("SELECT has_table_privilege('weigh_" + db_ + "', 'skravel.entries', 'UPDATE')"), "f");
}

TEST_F(SharedRegisterTest, TheStationRoleCannotUpdateDeleteOrTruncateAnyTable) {
    Init();
    {
        auto reg = OpenStation("Весы 1");
        ASSERT_NE(reg, nullptr);
        for (int k = 0; k < 3; ++k) {
            ActImage image = Act("ООО Ромашка");
            ASSERT_TRUE(reg->PrepareAct(&image, W("ООО \"Тальвира\""), At(2026, 3, 5), "")) << reg->LastError();
        }
        ASSERT_TRUE(reg->SetNextNumber(2026, 100));
    }
    std::string tables;
    ASSERT_EQ(server_->Sql("SELECT c.relname || ' ' || (SELECT a.attname FROM pg_attribute a WHERE a.attrelid = c.oid "
                           "AND a.attnum > 0 AND a.attidentity = '' ORDER BY a.attnum DESC LIMIT 1) FROM pg_class c "
                           "WHERE c.relnamespace = 'skravel'::regnamespace AND "
                           "c.relkind = 'r' ORDER BY 1",
                           &tables, db_),
              0);
    std::vector<std::pair<std::string, std::string>> list;
    for (std::size_t at = 0; at < tables.size();) {
        const std::size_t end = tables.find('\n', at);
        const std::string line = tables.substr(at, end - at);
        at = end == std::string::npos ? tables.size() : end + 1;
        if (line.empty()) continue;
        list.emplace_back(line.substr(0, line.find(' ')), line.substr(line.find(' ') + 1));
    }
    ASSERT_EQ(list.size(), 7u) << tables;
    PgConn station;
    ASSERT_TRUE(station.Connect(Station()));
    for (const auto& [table, column] : list) {
        const std::string t = "skravel." + table;
        for (const std::string& sql : {"UPDATE " + t + " SET " + column + " = " + column, "DELETE FROM " + t,
                                       "TRUNCATE " + t, "TRUNCATE " + t + " CASCADE"}) {
            EXPECT_FALSE(station.Exec(sql)) << sql;
            EXPECT_EQ(station.Error().kind, PgFailure::NoRights) << sql << ": " << station.EngineMessage();
            EXPECT_EQ(station.Error().sqlState, "42501") << sql;
        }
    }
    // Numbers are not written directly, only through the functions.
    EXPECT_FALSE(station.Exec("INSERT INTO skravel.number_counters(year, next) VALUES (2030, 1)"));
    EXPECT_EQ(station.Error().kind, PgFailure::NoRights);
    EXPECT_FALSE(
        station.Exec("INSERT INTO skravel.unused_numbers(year, number, station, reason) "
                     "VALUES (2026, 5, 'x', 'y')"));
    EXPECT_EQ(station.Error().kind, PgFailure::NoRights);
    // A row planted for an act already recorded, and an entry out of the chain's order, are refused.
    EXPECT_FALSE(station.Exec("INSERT INTO skravel.act_rows VALUES (1, 9, '3А', 10, 1, 1, 9)"));
    EXPECT_EQ(station.Error().sqlState, "SKR02");
    EXPECT_FALSE(
        station.Exec("INSERT INTO skravel.entries SELECT 99, kind, moment, act, number, day, date_text, "
                     "recipient, supplier, contract, vehicle, total_net, detail, image, search, station, "
                     "NULL, hash FROM skravel.entries WHERE seq = 1"));
    EXPECT_EQ(station.Error().sqlState, "SKR01");
    // Everything is still there, the chain intact, and the number set is recorded.
    EXPECT_EQ(Sql1("SELECT count(*) FROM skravel.entries"), "3");
    EXPECT_EQ(Sql1("SELECT count(*) FROM skravel.act_rows"), "6");
    EXPECT_EQ(Sql1("SELECT next FROM skravel.number_counters WHERE year = 2026"), "100");
    EXPECT_EQ(Sql1("SELECT station FROM skravel.number_changes"), "Весы 1");
    auto reg = OpenStation("Весы 1");
    ASSERT_NE(reg, nullptr);
    EXPECT_EQ(reg->Verify().result, RegisterCheck::Result::Intact);
}

TEST_F(SharedRegisterTest, ActsAreNumberedByTheServerAndReadBackAsRecorded) {
    Init();
    auto one = OpenStation("Весы 1");
    auto two = OpenStation("Весы 2");
    ASSERT_TRUE(one && two);
    ActImage a = Act("ООО Ромашка"), b = Act("Вторчермет"), c = Act("ООО Ромашка", "1 января 2027 г. (8:00)");
    ASSERT_TRUE(one->PrepareAct(&a, W("ООО \"Тальвира\""), At(2026, 3, 5), ""));
    ASSERT_TRUE(two->PrepareAct(&b, W("ООО \"Тальвира\""), At(2026, 3, 6), ""));
    ASSERT_TRUE(one->PrepareAct(&c, W("ООО \"Тальвира\""), At(2027, 1, 1), ""));
    // One sequence per year.
    EXPECT_EQ(ReadU32(a, kImageActNumber), 1u);
    EXPECT_EQ(ReadU32(b, kImageActNumber), 2u);
    EXPECT_EQ(ReadU32(c, kImageActNumber), 1u);
    EXPECT_EQ(one->NextNumber(2026), 3u);
    ASSERT_TRUE(two->RecordEvent(RegisterEntryKind::Printed, b, At(2026, 3, 6, 9, 10), "Kyocera"));
    ASSERT_TRUE(two->RecordEvent(RegisterEntryKind::Printed, b, At(2026, 3, 6, 9, 12), "Kyocera"));

    // Both stations see every act, with the station that recorded it.
    RegisterFilter year2026;
    year2026.fromDay = 20260101;
    year2026.toDay = 20261231;
    const auto acts = one->Query(year2026, 0, 10);
    ASSERT_EQ(acts.size(), 2u);
    EXPECT_EQ(acts[0].number, 2u);
    EXPECT_EQ(acts[0].station, "Весы 2");
    EXPECT_EQ(acts[0].supplier, "Вторчермет");
    EXPECT_EQ(acts[0].printCount, 2u);
    EXPECT_EQ(acts[0].totalNet, NetWeight(4870, 1320, 2) + NetWeight(3000, 1000, 1));
    EXPECT_EQ(acts[1].station, "Весы 1");
    EXPECT_EQ(one->Count(year2026), 2u);
    RegisterFilter search = year2026;
    search.search = W("РОМАШ");
    EXPECT_EQ(two->Count(search), 1u);
    ASSERT_EQ(two->Query(search, 0, 10).size(), 1u);

    RegisterAct fetched;
    ActImage image;
    ASSERT_TRUE(two->Fetch(acts[1].entry, &fetched, &image));
    EXPECT_EQ(std::memcmp(image.bytes, a.bytes, kActImageSize), 0);
    ASSERT_EQ(fetched.rows.size(), 2u);
    EXPECT_EQ(fetched.rows[1].grade, "5А");
    EXPECT_TRUE(two->ContainsImage(a));
    RegisterAct found;
    ASSERT_TRUE(two->FindNumber(1, 2027, &found));
    EXPECT_EQ(found.day, 20270101u);
    EXPECT_FALSE(two->FindNumber(3, 2026, &found));

    const RegisterSummary s = two->Summarize(year2026);
    EXPECT_EQ(s.acts, 2u);
    ASSERT_EQ(s.grades.size(), 2u);
    EXPECT_EQ(s.grades[0].name, "3А");
    EXPECT_EQ(s.grades[0].acts, 2u);
    ASSERT_EQ(s.suppliers.size(), 2u);
    std::vector<std::string> all;
    ASSERT_TRUE(one->ForEach(RegisterFilter{}, [&](const RegisterAct& x) {
        all.push_back(std::to_string(x.number) + "/" + std::to_string(x.rows.size()));
        return true;
    }));
    EXPECT_EQ(all, (std::vector<std::string>{"1/2", "2/2", "1/2"}));

    // An act restored from its file is an event of the act already kept.
    ASSERT_TRUE(one->RecordAct(RegisterEntryKind::RestoredFromFile, a, "", At(2026, 3, 7), "/tmp/a._am"));
    EXPECT_EQ(one->Count(year2026), 2u);
    EXPECT_EQ(one->EntryCount(), 6);
    const RegisterCheck check = two->Verify();
    EXPECT_EQ(check.result, RegisterCheck::Result::Intact);
    EXPECT_EQ(check.count, 6);
}

TEST_F(SharedRegisterTest, AHistoryChangedOnTheServerIsFoundByVerify) {
    Init();
    auto reg = OpenStation("Весы 1");
    ASSERT_NE(reg, nullptr);
    for (int k = 0; k < 5; ++k) {
        ActImage image = Act("ООО Ромашка");
        ASSERT_TRUE(reg->PrepareAct(&image, W("ООО \"Тальвира\""), At(2026, 3, 5), ""));
    }
    ASSERT_EQ(reg->Verify().result, RegisterCheck::Result::Intact);
    // By the owner, with the checks out of the way: a field, a station's name, an entry removed.
    struct Case {
        const char* sql;
        RegisterCheck::Result result;
        std::int64_t entry;
    };
    const Case cases[] = {
        {"UPDATE skravel.entries SET vehicle = 'В 777 ОР 99' WHERE seq = 4", RegisterCheck::Result::Changed, 4},
        {"UPDATE skravel.entries SET station = 'Весы 2' WHERE seq = 3", RegisterCheck::Result::Changed, 3},
        {"UPDATE skravel.act_rows SET gross = 5870 WHERE entry = 2 AND pos = 1", RegisterCheck::Result::Changed, 2},
        {"DELETE FROM skravel.act_rows WHERE entry = 2; DELETE FROM skravel.entries WHERE seq = 2",
         RegisterCheck::Result::Removed, 2},
    };
    for (const Case& c : cases) {
        ASSERT_EQ(server_->Sql(c.sql, nullptr, db_), 0) << c.sql;
        const RegisterCheck check = reg->Verify();
        EXPECT_EQ(check.result, c.result) << c.sql;
        EXPECT_EQ(check.entry, c.entry) << c.sql;
    }
}

TEST_F(SharedRegisterTest, ThreeStationsPreparingAtOnceGetUniqueNumbersInOneValidChain) {
    Init();
    constexpr int kStations = 3, kEach = 150;
    std::vector<std::vector<std::uint32_t>> numbers(kStations);
    std::vector<std::string> errors(kStations);
    std::vector<std::thread> threads;
    for (int s = 0; s < kStations; ++s) {
        threads.emplace_back([&, s] {
            PgError failure;
            std::string error;
            const std::string name = "Весы " + std::to_string(s + 1);
            auto reg = PgRegister::Open(Station(), name, RegisterSealStore{}, &failure, &error);
            if (!reg) {
                errors[static_cast<std::size_t>(s)] = error;
                return;
            }
            for (int k = 0; k < kEach; ++k) {
                ActImage image = Act(s == 0 ? "ООО Ромашка" : s == 1 ? "Вторчермет" : "ИП Петров");
                // A record refused while another station holds the chain is tried again.
                bool done = false;
                for (int attempt = 0; attempt < 5 && !done; ++attempt)
                    done = reg->PrepareAct(&image, W("ООО \"Тальвира\""), At(2026, 3, 5), "");
                if (!done) {
                    errors[static_cast<std::size_t>(s)] = reg->LastError();
                    return;
                }
                numbers[static_cast<std::size_t>(s)].push_back(ReadU32(image, kImageActNumber));
            }
        });
    }
    for (std::thread& t : threads) t.join();
    for (const std::string& e : errors) ASSERT_EQ(e, "");
    std::vector<std::uint32_t> all;
    for (const auto& n : numbers) {
        ASSERT_EQ(n.size(), static_cast<std::size_t>(kEach));
        EXPECT_TRUE(std::is_sorted(n.begin(), n.end()));
        all.insert(all.end(), n.begin(), n.end());
    }
    std::sort(all.begin(), all.end());
    // Every number once, and none missing: 1..450.
    ASSERT_EQ(all.size(), static_cast<std::size_t>(kStations * kEach));
    for (std::size_t i = 0; i < all.size(); ++i) ASSERT_EQ(all[i], i + 1) << "at " << i;
    EXPECT_EQ(Sql1("SELECT count(DISTINCT number) FROM skravel.entries WHERE search IS NOT NULL"), "450");
    EXPECT_EQ(Sql1("SELECT string_agg(station || ':' || n, ',' ORDER BY station) FROM "
                   "(SELECT station, count(*) AS n FROM skravel.entries GROUP BY station) x"),
              "Весы 1:150,Весы 2:150,Весы 3:150");
    auto reg = OpenStation("Весы 1");
    ASSERT_NE(reg, nullptr);
    const RegisterCheck check = reg->Verify();
    EXPECT_EQ(check.result, RegisterCheck::Result::Intact);
    EXPECT_EQ(check.count, kStations * kEach);
}

namespace {

// PGPASSFILE for the time of one case.
struct PassFile {
    explicit PassFile(const std::string& path) {
        const char* old = ::getenv("PGPASSFILE");
        had_ = old != nullptr;
        if (had_) old_ = old;
        ::setenv("PGPASSFILE", path.c_str(), 1);
    }
    ~PassFile() {
        if (had_) {
            ::setenv("PGPASSFILE", old_.c_str(), 1);
        } else {
            ::unsetenv("PGPASSFILE");
        }
    }
    bool had_ = false;
    std::string old_;
};

}  // namespace

TEST_F(SharedRegisterTest, EveryFailureToConnectIsToldInTheOperatorsWords) {
    Init();
    testutil::TempDir tmp;
    ASSERT_EQ(server_->Sql("ALTER ROLE skravel_station PASSWORD 'right-secret';"
                           "DO $$ BEGIN IF NOT EXISTS (SELECT 1 FROM pg_roles WHERE rolname = 'outsider') THEN "
                           "CREATE ROLE outsider LOGIN; END IF; END $$;"
                           "REVOKE CONNECT ON DATABASE " +
                               db_ + " FROM PUBLIC; GRANT CONNECT ON DATABASE " + db_ + " TO skravel_station",
                           nullptr, db_),
              0);
    const std::string wrong = tmp.file("wrong.pgpass"), right = tmp.file("right.pgpass"), empty = tmp.file("empty");
    testutil::WriteFile(empty, "");
    ::chmod(empty.c_str(), 0600);
    const std::string port = std::to_string(server_->Port());
    testutil::WriteFile(wrong, "127.0.0.1:" + port + ":*:skravel_station:not-the-secret\n");
    testutil::WriteFile(right, "127.0.0.1:" + port + ":*:skravel_station:right-secret\n");
    ::chmod(wrong.c_str(), 0600);
    ::chmod(right.c_str(), 0600);
    // A unix socket that accepts and never answers, and a folder with no server.
    SilentServer silent;
    ASSERT_TRUE(silent.Start(tmp.file(".s.PGSQL.5999")));

    struct Case {
        const char* name;
        std::string conninfo;
        std::string passfile;
        PgFailure kind;
        const char* text;
    };
    const std::string tcp = server_->TcpConnInfo(db_, "skravel_station");
    const Case cases[] = {
        {"right password", tcp, right, PgFailure::None, ""},
        {"wrong password", tcp, wrong, PgFailure::WrongPassword, kSharedWrongPassword},
        {"no password", tcp, empty, PgFailure::NoPassword, kSharedNoPassword},
        {"no such database", server_->ConnInfo("no_such_db", "skravel_station"), "", PgFailure::NoDatabase,
         kSharedNoDatabase},
        {"no such role", server_->ConnInfo(db_, "nobody_here"), "", PgFailure::Refused, kSharedRefused},
        {"no right to connect", server_->ConnInfo(db_, "outsider"), "", PgFailure::NoRights, kSharedNoRights},
        {"no server in the folder", "host=" + tmp.path() + " port=5432 dbname=x user=y", "", PgFailure::NoServer,
         kSharedNoServer},
        {"nothing on the port", "host=127.0.0.1 port=1 dbname=x user=y", "", PgFailure::NoServer, kSharedNoServer},
        {"never answers", "host=" + tmp.path() + " port=5999 dbname=x user=y", "", PgFailure::NotAnswering,
         kSharedNotAnswering},
        {"TLS required, server without", tcp + " sslmode=require", right, PgFailure::Tls, kSharedTls},
        {"not a connection string", "host=a = b", "", PgFailure::BadConnInfo, kSharedBadConnInfo},
    };
    for (const Case& c : cases) {
        const PassFile pass(c.passfile.empty() ? empty : c.passfile);
        const auto start = Steady::now();
        PgError failure;
        std::string error;
        auto reg = PgRegister::Open(c.conninfo, "Весы 1", RegisterSealStore{}, &failure, &error);
        const double took = SecondsSince(start);
        EXPECT_EQ(failure.kind, c.kind) << c.name;
        EXPECT_EQ(reg != nullptr, c.kind == PgFailure::None) << c.name;
        EXPECT_EQ(error, c.text) << c.name;
        EXPECT_LT(took, 3.5) << c.name;
    }
    // The dialog's test of the text: a password in the string is refused before any connection.
    EXPECT_TRUE(ConnInfoHasPassword("host=x password=secret"));
    EXPECT_FALSE(ConnInfoHasPassword(tcp));
    EXPECT_EQ(SqlStateInMessage("connection failed: ВАЖНО:  28P01: пользователь не прошёл проверку"), "28P01");
    EXPECT_EQ(SqlStateInMessage("could not connect: Connection refused"), "");
}

TEST_F(SharedRegisterTest, AServerThatStopsAnsweringHoldsACallForAboutASecond) {
    Init();
    auto reg = OpenStation("Весы 1");
    ASSERT_NE(reg, nullptr);
    ActImage first = Act("ООО Ромашка");
    ASSERT_TRUE(reg->PrepareAct(&first, W("ООО \"Тальвира\""), At(2026, 3, 5), ""));
    // The station's own server process is stopped (as a hung server or a dead network
    // would leave it): every kind of call returns within the bound, with the reason.
    const std::string backends = server_->One(
        "SELECT string_agg(pid::text, ' ') FROM pg_stat_activity WHERE usename = 'skravel_station' AND datname = '" +
            db_ + "'",
        db_);
    ASSERT_NE(backends, "<error>");
    ASSERT_FALSE(backends.empty());
    std::vector<int> pids;
    for (std::size_t at = 0; at < backends.size();) {
        const std::size_t end = backends.find(' ', at);
        pids.push_back(std::stoi(backends.substr(at, end - at)));
        at = end == std::string::npos ? backends.size() : end + 1;
    }
    for (const int pid : pids) ASSERT_EQ(::kill(pid, SIGSTOP), 0);
    auto start = Steady::now();
    ActImage second = Act("Вторчермет");
    EXPECT_FALSE(reg->PrepareAct(&second, W("ООО \"Тальвира\""), At(2026, 3, 5), ""));
    double took = SecondsSince(start);
    EXPECT_EQ(reg->LastFailure().kind, PgFailure::NotAnswering);
    EXPECT_EQ(reg->LastError(), kSharedNotAnswering);
    EXPECT_GT(took, 0.8);
    EXPECT_LT(took, 1.5);
    for (const int pid : pids) ::kill(pid, SIGCONT);
    // The next call (after the pause between attempts) connects again and goes on.
    std::this_thread::sleep_for(std::chrono::milliseconds(3100));
    start = Steady::now();
    ASSERT_TRUE(reg->PrepareAct(&second, W("ООО \"Тальвира\""), At(2026, 3, 5), "")) << reg->LastError();
    EXPECT_LT(SecondsSince(start), 2.0);
    EXPECT_EQ(ReadU32(second, kImageActNumber), 2u);
    EXPECT_EQ(reg->Verify().result, RegisterCheck::Result::Intact);
}

// The backup the README gives: pg_dump of the schema, pg_restore into an empty
// database, server-init there; the chain is intact and the station's rights are back.
TEST_F(SharedRegisterTest, ABackupWithPgDumpRestoresAnIntactRegister) {
    Init();
    {
        auto reg = OpenStation("Весы 1");
        ASSERT_NE(reg, nullptr);
        for (int k = 0; k < 4; ++k) {
            ActImage image = Act("ООО Ромашка");
            ASSERT_TRUE(reg->PrepareAct(&image, W("ООО \"Тальвира\""), At(2026, 3, 5), ""));
        }
    }
    testutil::TempDir tmp;
    const std::string dump = tmp.file("skravel-register.dump");
    const std::string bin = "LC_ALL=C /usr/lib/postgresql/15/bin/";
    const std::string restored = server_->NewDatabase();
    std::string out;
    ASSERT_EQ(testutil::RunCommand(bin + "pg_dump -Fc -n skravel -f '" + dump + "' '" + Admin() + "'", &out), 0) << out;
    ASSERT_EQ(testutil::RunCommand(
                  bin + "pg_restore --no-privileges -d '" + server_->ConnInfo(restored) + "' '" + dump + "'", &out),
              0)
        << out;
    ASSERT_EQ(
        testutil::RunCommand(
            testutil::BinaryPath("skravel") + " register server-init '" + server_->ConnInfo(restored) + "'", &out),
        0)
        << out;
    PgError failure;
    std::string error;
    auto reg = PgRegister::Open(server_->ConnInfo(restored, kPgDefaultStationRole), "Весы 2", RegisterSealStore{},
                                &failure, &error);
    ASSERT_NE(reg, nullptr) << error;
    const RegisterCheck check = reg->Verify();
    EXPECT_EQ(check.result, RegisterCheck::Result::Intact);
    EXPECT_EQ(check.count, 4);
    ActImage next = Act("Вторчермет");
    ASSERT_TRUE(reg->PrepareAct(&next, W("ООО \"Тальвира\""), At(2026, 3, 6), ""));
    EXPECT_EQ(ReadU32(next, kImageActNumber), 5u);
    PgConn station;
    ASSERT_TRUE(station.Connect(server_->ConnInfo(restored, kPgDefaultStationRole)));
    EXPECT_FALSE(station.Exec("DELETE FROM skravel.entries"));
    EXPECT_EQ(station.Error().kind, PgFailure::NoRights);
    EXPECT_FALSE(station.Exec("UPDATE skravel.number_counters SET next = 1"));
    EXPECT_EQ(station.Error().kind, PgFailure::NoRights);
}

namespace {

// Numbers of 2026 below the counter that are neither an act, nor held in a block, nor
// recorded as unused.
const char kUnexplainedNumbers[] =
    "SELECT count(*) FROM generate_series(1, (SELECT next - 1 FROM skravel.number_counters WHERE year = 2026)) n "
    "WHERE NOT EXISTS (SELECT 1 FROM skravel.entries e WHERE e.search IS NOT NULL AND e.number = n) "
    "AND NOT EXISTS (SELECT 1 FROM skravel.number_blocks b WHERE b.year = 2026 AND n BETWEEN b.first AND b.last) "
    "AND NOT EXISTS (SELECT 1 FROM skravel.unused_numbers u WHERE u.year = 2026 AND u.number = n)";

// A station's folder opened by the factory as the program opens it.
struct OpenFolder {
    std::string path;
    ProfileStore store;
    IniAccess ini;
    FixedClock clock{testutil::At(2026, 3, 5)};
    OpenedRegister opened;

    explicit OpenFolder(std::string folder, RegisterCreate create = RegisterCreate::OnFirstEntry)
        : path(std::move(folder)) {
        ini.store = &store;
        Reopen(create);
    }
    // "Подготовить для печати" as the act layer makes it: the number's owner gives the
    // number and the register records the act in that step.
    std::uint32_t Prepare(const char* supplier) {
        ActImage image = Act(supplier);
        const ActNumbers::Taken taken = opened.numbers->Take([&](std::uint32_t number) {
            WriteU32(image, kImageActNumber, number);
            return opened.reg->RecordAct(RegisterEntryKind::Prepared, image, "ООО \"Тальвира\"", clock.Now(), "");
        });
        return taken.given ? taken.number : 0;
    }
    std::string Prm() const { return testutil::ReadFile(path + "/skravel.prm"); }
    // The folder opened again as the next run opens it.
    void Reopen(RegisterCreate create = RegisterCreate::OnFirstEntry) {
        opened = OpenedRegister{};
        RegisterPlace place;
        place.folder = path;
        place.ini = &ini;
        place.clock = &clock;
        opened = OpenRegister(place, create);
    }
};

// A fresh folder whose skravel.prm names the shared register.
struct FolderNamingServer {
    testutil::TempDir dir;
    FolderNamingServer(const std::string& server, const char* station) {
        testutil::WriteFile(dir.file("skravel.prm"), "[Common]\r\nNmb=500\r\n[Register]\r\nServer=" + server +
                                                         "\r\nStation=" + Cp1251FromUtf8(station) + "\r\n");
    }
};

// A station's fresh folder, opened.
struct StationFolder : FolderNamingServer, OpenFolder {
    StationFolder(const std::string& server, const char* station, RegisterCreate create = RegisterCreate::OnFirstEntry)
        : FolderNamingServer(server, station), OpenFolder(dir.path(), create) {}
};

}  // namespace

TEST_F(SharedRegisterTest, ThreeFoldersNamingTheServerShareOneSequenceAndEachWitnessesTheChain) {
    Init();
    constexpr int kEach = 100;
    std::vector<std::unique_ptr<StationFolder>> stations;
    for (const char* name : {"Весы 1", "Весы 2", "Бухгалтерия"}) {
        stations.push_back(std::make_unique<StationFolder>(Station(), name));
        ASSERT_EQ(stations.back()->opened.result, RegisterOpen::Opened) << stations.back()->opened.error;
        ASSERT_TRUE(stations.back()->opened.numbers);
    }
    std::vector<std::vector<std::uint32_t>> numbers(stations.size());
    std::vector<std::thread> threads;
    for (std::size_t s = 0; s < stations.size(); ++s) {
        threads.emplace_back([&, s] {
            for (int k = 0; k < kEach; ++k) {
                std::uint32_t n = 0;
                for (int attempt = 0; attempt < 5 && n == 0; ++attempt) n = stations[s]->Prepare("ООО Ромашка");
                numbers[s].push_back(n);
            }
        });
    }
    for (std::thread& t : threads) t.join();
    std::vector<std::uint32_t> all;
    for (const auto& n : numbers) all.insert(all.end(), n.begin(), n.end());
    std::sort(all.begin(), all.end());
    ASSERT_EQ(all.size(), stations.size() * kEach);
    EXPECT_NE(all.front(), 0u);
    EXPECT_EQ(std::adjacent_find(all.begin(), all.end()), all.end()) << "a number given twice";
    // Every number of the year up to the counter is an act or held in a station's block.
    EXPECT_EQ(Sql1(kUnexplainedNumbers), "0");
    const std::string next = Sql1("SELECT next FROM skravel.number_counters WHERE year = 2026");
    for (auto& s : stations) {
        // Nmb is not the shared number; the seal names this station's latest entry;
        // the station holds a block for work without the server.
        EXPECT_NE(s->Prm().find("Nmb=500\r\n"), std::string::npos);
        EXPECT_NE(s->Prm().find("Count="), std::string::npos);
        EXPECT_NE(s->Prm().find("Block=2026 "), std::string::npos) << s->Prm();
        const RegisterCheck check = s->opened.reg->Verify();
        EXPECT_EQ(check.result, RegisterCheck::Result::Intact);
        EXPECT_EQ(check.count, 300);
        EXPECT_EQ(std::to_string(s->opened.numbers->Peek()), next);
    }
    // NEWNUMBER on one station is the next number of every station.
    ASSERT_TRUE(stations[2]->opened.numbers->Set(1000));
    EXPECT_EQ(stations[0]->Prepare("Вторчермет"), 1000u);
    EXPECT_GT(stations[1]->opened.numbers->Peek(), 1000u);
    EXPECT_FALSE(stations[1]->opened.numbers->Set(0));

    // The owner rewrites the history after the last 20 entries, as a consistent
    // chain (station 1 adds new acts over it): every station whose latest entry was
    // in the part rewritten finds it, though the chain itself is valid.
    const std::string sql =
        "DELETE FROM skravel.act_rows WHERE entry > 281; DELETE FROM skravel.entries WHERE seq > 281";
    ASSERT_EQ(server_->Sql(sql, nullptr, db_), 0);
    PgConn admin;
    ASSERT_TRUE(admin.Connect(Admin()));
    StationFolder intruder(Station(), "Весы 1");
    for (int k = 0; k < 25; ++k) ASSERT_NE(intruder.Prepare("Подставной"), 0u);
    for (std::size_t s = 1; s < stations.size(); ++s) {
        const RegisterCheck check = stations[s]->opened.reg->Verify();
        EXPECT_EQ(check.result, RegisterCheck::Result::Changed) << s;
    }
    // Station 1's own seal is older than the intruder's entries in its name: it finds them.
    const RegisterCheck first = stations[0]->opened.reg->Verify();
    EXPECT_NE(first.result, RegisterCheck::Result::Intact);
}

TEST_F(SharedRegisterTest, WithoutTheServerNoNumberIsGivenAndTheCommandLineSaysWhy) {
    testutil::TempDir tmp;
    SilentServer silent;
    ASSERT_TRUE(silent.Start(tmp.file(".s.PGSQL.5999")));
    for (const std::string& server :
         {"host=" + tmp.path() + " port=5432 dbname=x user=y", "host=" + tmp.path() + " port=5999 dbname=x user=y"}) {
        SCOPED_TRACE(server);
        const auto start = Steady::now();
        StationFolder station(server, "Весы 1");
        EXPECT_EQ(station.opened.result, RegisterOpen::Unreachable);
        ASSERT_TRUE(station.opened.reg && station.opened.numbers);
        bool recordCalled = false;
        const ActNumbers::Taken taken =
            station.opened.numbers->Take([&](std::uint32_t) { return recordCalled = true; });
        EXPECT_FALSE(taken.given);
        EXPECT_FALSE(recordCalled);
        EXPECT_LT(SecondsSince(start), 5.0);
        EXPECT_EQ(station.Prm().find("Count="), std::string::npos);
        // The command line asks once and ends with the reason.
        std::string out;
        EXPECT_EQ(
            testutil::RunCommand(
                "cd '" + station.dir.path() + "' && " + testutil::BinaryPath("skravel") + " register verify", &out),
            2);
        EXPECT_TRUE(out == std::string(kSharedNoServer) + "\n" || out == std::string(kSharedNotAnswering) + "\n")
            << out;
    }
}

TEST_F(SharedRegisterTest, TheCommandLineWorksOnTheServerWithServerInTheSettingsOrGiven) {
    Init();
    {
        // Opened as the command line opens it: no block of its own, numbers one after the other.
        StationFolder station(Station(), "Весы 1", RegisterCreate::Now);
        ASSERT_EQ(station.Prepare("ООО Ромашка"), 1u);
        ASSERT_EQ(station.Prepare("Вторчермет"), 2u);
        std::string out;
        const std::string program = testutil::BinaryPath("skravel");
        ASSERT_EQ(testutil::RunCommand("cd '" + station.dir.path() + "' && " + program + " register verify", &out), 0)
            << out;
        EXPECT_EQ(out, "Журнал актов в порядке: все записи (2) на месте.\n");
        // In a folder of its own (no settings file), with --server.
        testutil::TempDir elsewhere;
        ASSERT_EQ(
            testutil::RunCommand("cd '" + elsewhere.path() + "' && " + program +
                                     " register summary --from 2026-01-01 --server '" + Station() + "' --to 2026-12-31",
                                 &out),
            0)
            << out;
        EXPECT_NE(out.find("Актов: 2"), std::string::npos) << out;
        ASSERT_EQ(
            testutil::RunCommand("cd '" + elsewhere.path() + "' && " + program +
                                     " register export --from 2026-03-01 --to 2026-03-31 --server '" + Station() + "'",
                                 &out),
            0)
            << out;
        EXPECT_NE(out.find(";Нетто, кг;Станция;Состояние\r\n"), std::string::npos) << out;
        EXPECT_NE(out.find("1;05.03.2026;10:00;ООО Ромашка;"), std::string::npos) << out;
        EXPECT_NE(out.find("2;05.03.2026;10:00;Вторчермет;"), std::string::npos) << out;
        EXPECT_NE(out.find(";Весы 1;действует\r\n"), std::string::npos) << out;
        // The summary by station, and limited to one.
        StationFolder second(Station(), "Весы 2", RegisterCreate::Now);
        ASSERT_EQ(second.Prepare("ИП Петров"), 3u);
        ASSERT_EQ(testutil::RunCommand("cd '" + station.dir.path() + "' && " + program +
                                           " register summary --from 2026-01-01 --to 2026-12-31",
                                       &out),
                  0)
            << out;
        EXPECT_NE(out.find("Актов: 3"), std::string::npos) << out;
        EXPECT_NE(out.find("По станциям:\n  Весы 1 — актов: 2"), std::string::npos) << out;
        EXPECT_NE(out.find("  Весы 2 — актов: 1"), std::string::npos) << out;
        ASSERT_EQ(testutil::RunCommand("cd '" + station.dir.path() + "' && " + program +
                                           " register summary --from 2026-01-01 --to 2026-12-31 --station 'Весы 2'",
                                       &out),
                  0)
            << out;
        EXPECT_NE(out.find("Станция: Весы 2\nАктов: 1"), std::string::npos) << out;
        EXPECT_NE(out.find("ИП Петров"), std::string::npos) << out;
        EXPECT_EQ(out.find("Вторчермет"), std::string::npos) << out;
        EXPECT_EQ(testutil::RunCommand(program + " register verify --server ''", &out), 2);
        // An act file imported into the server, by a station named after the computer.
        const ActImage file = testutil::MakeActImage(77, "4 марта 2026 г. (8:00)", "ООО Импорт", nullptr, nullptr,
                                                     {{"3А", 3000, 1000, 1}});  // values the input dialog allows
        const std::uint32_t freePos = ReadU32(file, kImageFreePos);
        testutil::WriteFile(elsewhere.file("77._am"),
                            std::string(reinterpret_cast<const char*>(file.bytes), freePos) + std::string("_am\0", 4));
        ASSERT_EQ(testutil::RunCommand("cd '" + elsewhere.path() + "' && " + program +
                                           " register import 77._am --server '" + Station() + "'",
                                       &out),
                  0)
            << out;
        EXPECT_NE(out.find("добавлен"), std::string::npos) << out;
        EXPECT_EQ(Sql1("SELECT count(*) FROM skravel.entries WHERE number = 77 AND kind = 7 AND station <> ''"), "1");
    }
}

namespace {

// A run of the program's core in a folder whose skravel.prm names the server.
struct ServerRun : CoreRun {
    testutil::TempDir dir;
    StartResult result = StartResult::Cancelled;
    ServerRun(const std::string& server, const char* station) {
        testutil::WriteFile(dir.file("skravel.prm"),
                            "[Common]\r\nGCnt=1\r\nExec=0\r\nNmb=57\r\nMode=0\r\n[GOST]\r\n1=3A\r\n"
                            "[Register]\r\nServer=" +
                                server + "\r\nStation=" + Cp1251FromUtf8(station) + "\r\n");
        testutil::WriteFile(dir.file("skravel.l"), "[Common]\r\npCount=1\r\naCount=0\r\n[Postav]\r\n1=Supplier\r\n");
        clock = FixedClock{testutil::At(2026, 3, 5)};
        p.shell.useRegister = true;
        result = Start(dir.path());
    }
};

}  // namespace

TEST_F(SharedRegisterTest, TwoProgramsPreparingInTurnNumberInOneSequence) {
    Init();
    ServerRun one(Station(), "Весы 1"), two(Station(), "Весы 2");
    ASSERT_EQ(one.ui.Count("REGOPEN"), 0);
    ASSERT_NE(one.p.platform.actNumbers, nullptr);
    // One sequence: each act's number above the one before, whichever station gave
    // it (the numbers each station holds in its block for work without the server lie
    // between them).
    std::uint32_t last = 0;
    for (int k = 0; k < 3; ++k) {
        for (ServerRun* run : {&one, &two}) {
            ASSERT_TRUE(run->Prepare());
            const std::uint32_t n = ReadU32(run->p.act.image, kImageActNumber);
            EXPECT_GT(n, last);
            last = n;
        }
    }
    EXPECT_EQ(Sql1(kUnexplainedNumbers), "0");
    EXPECT_EQ(one.ui.Count("REGFAIL"), 0);
    // Both see all six, each act with its station; Nmb was not used.
    EXPECT_EQ(one.p.platform.actRegister->Count(RegisterFilter{}), 6u);
    EXPECT_EQ(two.p.platform.actRegister->Query(RegisterFilter{}, 0, 1)[0].station, "Весы 2");
    EXPECT_NE(testutil::ReadFile(one.dir.file("skravel.prm")).find("Nmb=57\r\n"), std::string::npos);
    EXPECT_EQ(one.p.platform.actRegister->Verify().result, RegisterCheck::Result::Intact);

    // NEWNUMBER shows the shared next number and asks before it sets it for every station.
    const DialogEvent ok{DialogEventKind::Command, kIdOk, Notify::Clicked, 0};
    const std::string shared = Sql1("SELECT next FROM skravel.number_counters WHERE year = 2026");
    for (const int answer : {1, 0}) {
        FakeDialogHost host(one.ui);
        one.ui.answers["SHAREDNUMBER"] = {answer};
        NewNumberProc(one.p, host, DialogEvent{});
        EXPECT_EQ(host.texts[kCurrentNumberField], shared);  // "Нет" the first time: unchanged
        host.texts[kNewNumberField] = "200";
        NewNumberProc(one.p, host, ok);
        EXPECT_TRUE(host.ended);
    }
    EXPECT_EQ(one.ui.Count("SHAREDNUMBER"), 2);
    EXPECT_EQ(NumbersOf(two.p).Peek(), 200u);
    ASSERT_TRUE(two.Prepare());
    EXPECT_EQ(ReadU32(two.p.act.image, kImageActNumber), 200u);
    EXPECT_EQ(Sql1("SELECT next || ' ' || station FROM skravel.number_changes"), "200 Весы 1");
}

TEST_F(SharedRegisterTest, AProgramWhoseServerIsOutOfReachPreparesNoActAndChangesNothing) {
    testutil::TempDir tmp;
    ServerRun run("host=" + tmp.path() + " port=5432 dbname=x user=y", "Весы 1");
    EXPECT_EQ(run.ui.Count("REGSERVER"), 1);
    ASSERT_NE(run.p.platform.actRegister, nullptr);
    const ActImage before = run.p.act.image;
    const std::string prm = testutil::ReadFile(run.dir.file("skravel.prm"));
    EXPECT_FALSE(run.Prepare());
    EXPECT_EQ(run.ui.Count("REGFAIL"), 1);
    EXPECT_EQ(std::memcmp(run.p.act.image.bytes, before.bytes, kActImageSize), 0);
    EXPECT_EQ(testutil::ReadFile(run.dir.file("skravel.prm")), prm);
    EXPECT_EQ(run.p.platform.actRegister->LastError(), kSharedNoServer);
}

// The server stopped in the middle of a shift and started again: the station goes on
// with the numbers of its block, keeping the acts in its own skravel.db; once the
// server answers they are sent in their order, each once, and the numbering goes on.
// With the block used up and no server, no act is prepared.
TEST(SharedRegisterRestart, ActsGoOnFromTheBlockAndAreSentOnceTheServerIsBack) {
    PgServer server;
    std::string reason;
    ASSERT_TRUE(server.Start(reason)) << reason;
    const std::string db = NewSharedRegister(server, &reason);
    ASSERT_FALSE(db.empty()) << reason;
    StationFolder station(server.ConnInfo(db, kPgDefaultStationRole), "Весы 1");
    ASSERT_EQ(station.opened.result, RegisterOpen::Opened);
    // The first act reserves the block 2..11 after it.
    EXPECT_EQ(station.Prepare("ООО Ромашка"), 1u);
    EXPECT_EQ(station.Prepare("ООО Ромашка"), 12u);
    EXPECT_NE(station.Prm().find("Block=2026 2 11\r\n"), std::string::npos) << station.Prm();
    auto& reg = static_cast<PgRegister&>(*station.opened.reg);

    server.Halt();
    const auto start = Steady::now();
    EXPECT_EQ(station.Prepare("Офлайн 1"), 2u);
    EXPECT_LT(SecondsSince(start), 3.0);
    EXPECT_EQ(station.Prepare("Офлайн 2"), 3u);
    EXPECT_EQ(station.Prepare("Офлайн 3"), 4u);
    EXPECT_EQ(reg.Waiting(), 3);
    EXPECT_NE(station.Prm().find("Block=2026 5 11\r\n"), std::string::npos) << station.Prm();
    EXPECT_TRUE(testutil::FileExists(station.dir.file("skravel.db")));

    ASSERT_TRUE(server.Resume());
    std::this_thread::sleep_for(std::chrono::milliseconds(3100));
    // The kept acts go first, then the new one takes the server's next number.
    EXPECT_EQ(station.Prepare("Вторчермет"), 13u);
    EXPECT_EQ(reg.Waiting(), 0);
    EXPECT_EQ(server.One("SELECT string_agg(number || ':' || supplier, ',' ORDER BY seq) FROM skravel.entries", db),
              "1:ООО Ромашка,12:ООО Ромашка,2:Офлайн 1,3:Офлайн 2,4:Офлайн 3,13:Вторчермет");
    EXPECT_EQ(server.One("SELECT count(sent_id) FROM skravel.entries", db), "3");

    // A run that ended after sending and before it noted so sends again: the server
    // keeps each act once.
    std::string prm = station.Prm();
    prm.replace(prm.find("Sent=3"), 6, "Sent=0");
    testutil::WriteFile(station.dir.file("skravel.prm"), prm);
    station.store.Forget();
    station.Reopen();
    EXPECT_EQ(server.One("SELECT count(*) FROM skravel.entries", db), "6");
    EXPECT_NE(station.Prm().find("Sent=3\r\n"), std::string::npos) << station.Prm();

    // The rest of the block without the server, then nothing.
    server.Halt();
    for (std::uint32_t n = 5; n <= 11; ++n) EXPECT_EQ(station.Prepare("Офлайн"), n);
    EXPECT_EQ(station.Prepare("Офлайн"), 0u);
    EXPECT_EQ(static_cast<PgRegister&>(*station.opened.reg).Waiting(), 7);
    ASSERT_TRUE(server.Resume());
    std::this_thread::sleep_for(std::chrono::milliseconds(3100));
    EXPECT_EQ(station.Prepare("Вторчермет"), 14u);
    EXPECT_EQ(server.One("SELECT count(*) FROM skravel.entries", db), "14");
    const RegisterCheck check = station.opened.reg->Verify();
    EXPECT_EQ(check.result, RegisterCheck::Result::Intact);
    EXPECT_EQ(check.count, 14);
    EXPECT_EQ(server.One(std::string(kUnexplainedNumbers), db), "0");
}

// A station killed (SIGKILL) while it sends the acts it kept without the server,
// twice, at points in the middle of the sending: after the next start every kept act
// is on the server exactly once, none lost and none doubled, in one valid chain.
TEST(SharedRegisterRestart, AStationKilledWhileSendingLosesAndDoublesNoAct) {
    constexpr int kKept = 150;
    PgServer server;
    std::string reason;
    ASSERT_TRUE(server.Start(reason)) << reason;
    const std::string db = NewSharedRegister(server, &reason);
    ASSERT_FALSE(db.empty()) << reason;
    testutil::TempDir dir;
    testutil::WriteFile(dir.file("skravel.prm"),
                        "[Common]\r\nNmb=500\r\n[Register]\r\nServer=" + server.ConnInfo(db, kPgDefaultStationRole) +
                            "\r\nStation=W1\r\nBlockSize=200\r\n");
    const auto sentOnServer = [&] {
        return std::atoi(server.One("SELECT count(sent_id) FROM skravel.entries", db).c_str());
    };
    {
        // The station's block reserved with its first act, then acts kept while the server is down.
        OpenFolder station(dir.path());
        ASSERT_EQ(station.opened.result, RegisterOpen::Opened);
        ASSERT_EQ(station.Prepare("ООО Ромашка"), 1u);
        ASSERT_EQ(station.Prepare("ООО Ромашка"), 202u);
        server.Halt();
        for (int k = 0; k < kKept; ++k) ASSERT_EQ(station.Prepare("Офлайн"), static_cast<std::uint32_t>(2 + k));
        EXPECT_EQ(station.opened.reg->Waiting(), kKept);
        ASSERT_TRUE(server.Resume());
    }
    // A child runs the station's start-up, which sends the kept acts; it is killed once
    // some of them are on the server, then once more further on.
    int killedAt[2] = {0, 0};
    for (int round = 0; round < 2; ++round) {
        const int before = sentOnServer();
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            OpenFolder station(dir.path());
            ::_exit(station.opened.reg && station.opened.reg->Waiting() == 0 ? 0 : 1);
        }
        const auto end = Steady::now() + std::chrono::seconds(30);
        while (sentOnServer() < before + 30 && Steady::now() < end)
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        ::kill(child, SIGKILL);
        int status = 0;
        ::waitpid(child, &status, 0);
        killedAt[round] = sentOnServer();
        EXPECT_TRUE(WIFSIGNALED(status)) << "the child ended before it was killed, at " << killedAt[round];
        EXPECT_GT(killedAt[round], before);
        EXPECT_LT(killedAt[round], kKept);
    }
    // The next start sends the rest, each act once.
    OpenFolder station(dir.path());
    ASSERT_EQ(station.opened.result, RegisterOpen::Opened) << station.opened.error;
    EXPECT_EQ(station.opened.reg->Waiting(), 0);
    EXPECT_EQ(sentOnServer(), kKept);
    EXPECT_EQ(
        server.One("SELECT count(DISTINCT sent_id) || ' ' || count(DISTINCT number) || ' ' || min(number) || ' ' || "
                   "max(number) FROM skravel.entries WHERE sent_id IS NOT NULL",
                   db),
        std::to_string(kKept) + " " + std::to_string(kKept) + " 2 " + std::to_string(kKept + 1));
    EXPECT_EQ(server.One("SELECT count(*) FROM skravel.entries", db), std::to_string(kKept + 2));
    EXPECT_NE(station.Prm().find("Sent=" + std::to_string(kKept) + "\r\n"), std::string::npos) << station.Prm();
    const RegisterCheck check = station.opened.reg->Verify();
    EXPECT_EQ(check.result, RegisterCheck::Result::Intact);
    EXPECT_EQ(check.count, kKept + 2);
}

// A station closed during the year gives up its block: each number left in it is
// recorded on the server as unused, so every number of the year is an act or an
// explained gap, and the folder holds no block any more.
TEST_F(SharedRegisterTest, ABlockGivenUpLeavesEveryNumberAnActOrAnExplainedGap) {
    Init();
    StationFolder station(Station(), "Весы 1");
    ASSERT_EQ(station.Prepare("ООО Ромашка"), 1u);
    ASSERT_EQ(station.Prepare("ООО Ромашка"), 12u);  // the block 2..11 reserved meanwhile
    ASSERT_EQ(station.Prepare("ООО Ромашка"), 13u);
    station.opened = OpenedRegister{};  // the station closed
    std::ostringstream out, err;
    EXPECT_EQ(RunRegisterCommand({"give-up-block"}, station.dir.path(), out, err), 0) << err.str();
    EXPECT_EQ(out.str(), "Номера блока станции записаны в общем журнале как неиспользованные: 10.\n");
    EXPECT_EQ(Sql1("SELECT count(*) || ' ' || min(number) || ' ' || max(number) FROM skravel.unused_numbers "
                   "WHERE station = 'Весы 1'"),
              "10 2 11");
    EXPECT_EQ(station.Prm().find("Block="), std::string::npos) << station.Prm();
    // No number of the year is unexplained even without the blocks' own record.
    EXPECT_EQ(
        Sql1("SELECT count(*) FROM generate_series(1, 13) n WHERE NOT EXISTS (SELECT 1 FROM skravel.entries e "
             "WHERE e.search IS NOT NULL AND e.number = n) AND NOT EXISTS (SELECT 1 FROM skravel.unused_numbers u "
             "WHERE u.year = 2026 AND u.number = n)"),
        "0");
    // Given up again: nothing left; an embedded register has no block.
    out.str({});
    EXPECT_EQ(RunRegisterCommand({"give-up-block"}, station.dir.path(), out, err), 0);
    EXPECT_EQ(out.str(), "Номера блока станции записаны в общем журнале как неиспользованные: 0.\n");
    testutil::TempDir embedded;
    RegisterOpen opened = RegisterOpen::Failed;
    std::string why;
    ASSERT_TRUE(
        SqliteRegister::Open(embedded.file("skravel.db"), RegisterCreate::Now, RegisterSealStore{}, &opened, &why))
        << why;
    err.str({});
    EXPECT_EQ(RunRegisterCommand({"give-up-block"}, embedded.path(), out, err), 2);
    EXPECT_EQ(err.str(), "Этот журнал не общий: у станции нет блока номеров.\n");
}
