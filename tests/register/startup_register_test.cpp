// Start-up opens the act register beside the settings file: a file it cannot use is
// reported once (REGOPEN), left exactly as it is, and the acts go on without it.
#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <functional>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "act/act_image.h"
#include "common/core_run.h"
#include "program/program.h"
#include "register/register_cli.h"
#include "register_fixture.h"
#include "shell/startup.h"

using regtest::At;
using testutil::ReadFile;
using testutil::TempDir;
using testutil::WriteFile;

namespace {

// Runs start-up in a temporary program directory once per prepared state of skravel.db, then
// prepares one act in each. The settings and lists below give that act its number, 57, and its
// supplier. Each case goes through the same path: write the files, let the case shape the
// database, start, check the outcome, assemble the act, and look at the register or the untouched
// bytes.
const char kSettings[] = "[Common]\r\nGCnt=1\r\nExec=0\r\nNmb=57\r\nMode=0\r\n[GOST]\r\n1=3A\r\n";
const char kLists[] = "[Common]\r\npCount=1\r\naCount=0\r\n[Postav]\r\n1=Supplier\r\n";

struct Started : CoreRun {
    TempDir dir;
    StartResult result = StartResult::Cancelled;

    explicit Started(const std::function<void(const std::string& db)>& prepare) {
        WriteFile(dir.file("skravel.prm"), kSettings);
        WriteFile(dir.file("skravel.l"), kLists);
        prepare(dir.file("skravel.db"));
        clock = FixedClock{At(2006, 3, 3)};
        p.shell.useRegister = true;
        result = Start(dir.path());
    }
};

}  // namespace

TEST(StartUpRegister, AnUnusableFileIsReportedLeftAloneAndActsGoOn) {
    // The register is closed when reg goes out of scope, so callers read or cut a file that no
    // connection holds.
    const auto registerOfOne = [](const std::string& db) {
        auto reg = SqliteRegister::Open(db, RegisterCreate::Now, RegisterSealStore{}, nullptr, nullptr);
        ASSERT_NE(reg, nullptr);
        ASSERT_TRUE(reg->RecordAct(
            RegisterEntryKind::Prepared,
            testutil::MakeActImage(1, "1 марта 2006 г. (8:00)", "X", nullptr, nullptr, {{"3A", 10, 0, 0}}), "",
            At(2006, 3, 1), ""));
    };
    const struct Case {
        const char* name;
        std::function<void(const std::string&)> prepare;
        bool reported;
    } cases[] = {
        {"no register yet", [](const std::string&) {}, false},
        {"a register", registerOfOne, false},
        {"a text file", [](const std::string& db) { WriteFile(db, "not a register\n"); }, true},
        {"a truncated register",
         [&](const std::string& db) {
             registerOfOne(db);
             const std::string bytes = ReadFile(db);
             // Keeps the first 4196 bytes, so the file still begins like a real register but
             // breaks off early.
             WriteFile(db, bytes.substr(0, 4096 + 100));
         },
         true},
        {"only the database header", [](const std::string& db) { WriteFile(db, std::string("SQLite format 3\0", 16)); },
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string before;
        // The bytes are taken inside the callback, after the case has shaped the file and before
        // the constructor calls Start.
        Started s([&](const std::string& db) {
            c.prepare(db);
            before = ReadFile(db);
        });
        ASSERT_EQ(s.result, StartResult::Run);
        EXPECT_EQ(s.ui.Count("REGOPEN"), c.reported ? 1 : 0);
        EXPECT_EQ(s.p.platform.actRegister == nullptr, c.reported);
        // The act is prepared as ever, recorded when there is a register.
        ASSERT_TRUE(s.Prepare());
        EXPECT_EQ(ReadU32(s.p.act.image, kImageActNumber), 57u);
        EXPECT_EQ(s.ui.Count("REGFAIL"), 0);
        if (c.reported) {
            // Compared after Prepare, so this covers both start-up and the assembling of an act.
            EXPECT_EQ(ReadFile(s.dir.file("skravel.db")), before);
        } else {
            ASSERT_NE(s.p.platform.actRegister, nullptr);
            EXPECT_EQ(s.p.platform.actRegister->Verify().result, RegisterCheck::Result::Intact);
            // 57 is Nmb from the settings; 2006 is the year of the fixed clock.
            EXPECT_TRUE(s.p.platform.actRegister->FindNumber(57, 2006, nullptr));
        }
    }
}

namespace {

// One run in a folder that already holds its files, with the register.
struct FolderRun : CoreRun {
    StartResult result = StartResult::Cancelled;
    explicit FolderRun(const std::string& dir, bool useRegister = true, bool deferred = false) {
        clock = FixedClock{At(2006, 3, 3)};
        p.shell.useRegister = useRegister;
        result = Start(dir, deferred);
    }
};

std::int64_t EntriesIn(const std::string& db) {
    if (!std::filesystem::exists(db)) return 0;
    return std::stoll(regtest::RawDb(db).One("SELECT count(*) FROM entries"));
}

}  // namespace

// The shared register's client library (libpq, with the TLS, LDAP and SASL libraries
// it brings) is opened only when a shared register is used: a start and an act on
// the register file beside the settings leave it unloaded.
TEST(StartUpRegister, TheSharedRegistersClientIsNotLoadedWithoutOne) {
    TempDir dir;
    WriteFile(dir.file("skravel.prm"), kSettings);
    WriteFile(dir.file("skravel.l"), kLists);
    FolderRun run(dir.path());
    ASSERT_EQ(run.result, StartResult::Run);
    ASSERT_TRUE(run.Prepare());
    const std::string maps = ReadFile("/proc/self/maps");
    ASSERT_NE(maps.find("libsqlite3"), std::string::npos);
    EXPECT_EQ(maps.find("libpq.so"), std::string::npos);
}

// A prepared act replaces each file it changes once: the register commits first,
// then skravel.prm takes the number, the register's seal and a new grade in one
// replacement, and skravel.l is replaced only when a list of it grew.
TEST(PreparedAct, ReplacesEachFileItChangesOnceAfterTheRegisterCommits) {
    const struct Case {
        const char* name;
        bool grade, supplier, useRegister;
    } cases[] = {
        {"nothing new typed", false, false, true},
        {"a new grade", true, false, true},
        {"a new supplier", false, true, true},
        {"both, without a register", true, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        const std::string prm = dir.file("skravel.prm"), lists = dir.file("skravel.l"), db = dir.file("skravel.db");
        WriteFile(prm, kSettings);
        WriteFile(lists, kLists);
        FolderRun run(dir.path(), c.useRegister);
        ASSERT_EQ(run.result, StartResult::Run);
        // What is on disk each time a replacement is in place.
        struct Step {
            std::string prm, lists;
            std::int64_t entries;
        };
        std::vector<Step> steps;
        run.store.SetFaultHook([&](SaveStage stage) {
            if (stage == SaveStage::kSyncFolder) steps.push_back({ReadFile(prm), ReadFile(lists), EntriesIn(db)});
            return 0;
        });
        Step before{ReadFile(prm), ReadFile(lists), EntriesIn(db)};
        ShellState& s = run.p.shell;
        if (c.grade) {
            ASSERT_NE(Append(run.p.heap, s.gostList, "5A"), nullptr);
            s.stateFlags |= kGostChanged;
        }
        if (c.supplier) {
            ASSERT_NE(Append(run.p.heap, s.supplierList, "New supplier"), nullptr);
            s.stateFlags |= kSuppliersAdded;
        }
        const std::uint64_t commits = run.store.counters().commits;
        ASSERT_TRUE(run.Prepare());
        EXPECT_EQ(ReadU32(run.p.act.image, kImageActNumber), 57u);

        int prmSteps = 0, listSteps = 0;
        for (const Step& step : steps) {
            if (step.prm != before.prm) {
                ++prmSteps;
                EXPECT_NE(step.prm.find("\r\nNmb=58\r\n"), std::string::npos) << step.prm;
                EXPECT_EQ(step.prm.find("\r\n2=5A\r\n") != std::string::npos, c.grade) << step.prm;
                if (c.useRegister) {
                    // The register already holds the act the seal speaks of.
                    EXPECT_EQ(step.entries, 1);
                    EXPECT_NE(step.prm.find("[Register]\r\nHash="), std::string::npos) << step.prm;
                    EXPECT_NE(step.prm.find("\r\nCount=1\r\n"), std::string::npos) << step.prm;
                }
            }
            if (step.lists != before.lists) {
                ++listSteps;
                EXPECT_NE(step.lists.find("\r\n2=New supplier\r\n"), std::string::npos) << step.lists;
            }
            before = step;
        }
        EXPECT_EQ(prmSteps, 1);
        EXPECT_EQ(listSteps, c.supplier ? 1 : 0);
        EXPECT_EQ(steps.size(), static_cast<std::size_t>(prmSteps + listSteps));
        EXPECT_EQ(run.store.counters().commits - commits, steps.size());
        EXPECT_EQ(EntriesIn(db), c.useRegister ? 1 : 0);
        EXPECT_TRUE(run.ui.systemErrors.empty());
        EXPECT_EQ(run.ui.Count("NMBNOTSAVED"), 0);
    }
}

// A run that ended after the register took the act and before skravel.prm was
// replaced leaves Nmb one behind: the next start goes past the number the act
// took. A number the file holds after a clean end stays, even a lower one.
TEST(PreparedAct, ARunEndedBeforeTheSettingsFileNeverGivesItsNumberAgain) {
    TempDir dir;
    const std::string prm = dir.file("skravel.prm");
    WriteFile(prm, kSettings);
    WriteFile(dir.file("skravel.l"), kLists);
    std::string left;
    {
        FolderRun first(dir.path());
        left = ReadFile(prm);
        ASSERT_TRUE(first.Prepare());
        EXPECT_EQ(ReadU32(first.p.act.image, kImageActNumber), 57u);
    }
    WriteFile(prm, left);
    {
        FolderRun second(dir.path());
        ASSERT_EQ(second.result, StartResult::Run);
        EXPECT_EQ(second.ui.Count("DOUBLERUN"), 1);
        EXPECT_EQ(NumbersOf(second.p).Peek(), 58u);
        EXPECT_EQ(second.ui.Count("REGNUMBER"), 0);
        ASSERT_TRUE(second.Prepare());
        EXPECT_EQ(ReadU32(second.p.act.image, kImageActNumber), 58u);
        EXPECT_EQ(second.p.platform.actRegister->Verify().result, RegisterCheck::Result::Intact);
        EXPECT_TRUE(NumbersOf(second.p).Set(10));
        EXPECT_FALSE(NumbersOf(second.p).Set(0));
        ShutDown(second.p);
    }
    EXPECT_NE(ReadFile(prm).find("\r\nNmb=10\r\n"), std::string::npos);
    FolderRun third(dir.path());
    EXPECT_EQ(third.ui.Count("DOUBLERUN"), 0);
    EXPECT_EQ(NumbersOf(third.p).Peek(), 10u);
}

// The one replacement of skravel.prm fails: the operator is told once (the system's
// text, then NMBNOTSAVED), the act is kept in the register and shown, and a start
// after a run that could not end normally still goes past its number.
TEST(PreparedAct, AFailedReplacementIsToldAndItsNumberIsNotGivenAgain) {
    TempDir dir;
    const std::string prm = dir.file("skravel.prm");
    WriteFile(prm, kSettings);
    WriteFile(dir.file("skravel.l"), kLists);
    {
        FolderRun run(dir.path());
        const std::string before = ReadFile(prm);
        run.store.SetFaultHook([](SaveStage stage) { return stage == SaveStage::kOpen ? EIO : 0; });
        ASSERT_TRUE(run.Prepare());
        EXPECT_EQ(ReadU32(run.p.act.image, kImageActNumber), 57u);
        EXPECT_EQ(ReadFile(prm), before);
        ASSERT_EQ(run.ui.systemErrors.size(), 1u);
        EXPECT_EQ(run.ui.systemErrors[0].first, EIO);
        EXPECT_EQ(run.ui.Count("NMBNOTSAVED"), 1);
        EXPECT_EQ(run.ui.Count("REGFAIL"), 0);
        EXPECT_EQ(NumbersOf(run.p).Peek(), 58u);
        EXPECT_EQ(EntriesIn(dir.file("skravel.db")), 1);
    }
    FolderRun next(dir.path());
    EXPECT_EQ(NumbersOf(next.p).Peek(), 58u);
    ASSERT_TRUE(next.Prepare());
    EXPECT_EQ(next.p.platform.actRegister->Verify().result, RegisterCheck::Result::Intact);
    EXPECT_NE(ReadFile(prm).find("\r\nNmb=59\r\n"), std::string::npos);
}

// What a person with the folder can do between two runs, against the seal in
// skravel.prm: each is told at start-up and at the next act, written down as an
// entry of its own, and verify reports it from then on, however many acts follow.
TEST(SealedRegister, ATamperedFolderIsToldRecordedAndReportedForEverAfter) {
    const struct Case {
        const char* name;
        std::function<void(TempDir&)> attack;
        const char* says;  // part of the told text
    } cases[] = {
        {"the last entry removed",
         [](TempDir& dir) {
             regtest::RawDb(dir.file("skravel.db"))
                 .Exec(
                     "DROP TRIGGER entries_append_only_d; DROP TRIGGER rows_append_only_d;"
                     "DELETE FROM act_rows WHERE entry = 3; DELETE FROM entries WHERE seq = 3");
         },
         "Из журнала удалены записи"},
        {"skravel.db deleted",
         [](TempDir& dir) {
             for (const char* f : {"skravel.db", "skravel.db-wal", "skravel.db-shm"})
                 std::filesystem::remove(dir.file(f));
         },
         "удалён или заменён новым"},
        {"an older skravel.db put back",
         [](TempDir& dir) {
             for (const char* f : {"skravel.db-wal", "skravel.db-shm"}) std::filesystem::remove(dir.file(f));
             std::filesystem::copy_file(dir.file("two.db"), dir.file("skravel.db"),
                                        std::filesystem::copy_options::overwrite_existing);
         },
         "Из журнала удалены записи"},
        {"[Register] removed from skravel.prm",
         [](TempDir& dir) {
             std::string prm = ReadFile(dir.file("skravel.prm"));
             const std::size_t at = prm.find("[Register]");
             ASSERT_NE(at, std::string::npos);
             const std::size_t end = prm.find("\r\n[", at + 1);
             prm.erase(at, end == std::string::npos ? std::string::npos : end + 2 - at);
             WriteFile(dir.file("skravel.prm"), prm);
         },
         "нет раздела [Register]"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        WriteFile(dir.file("skravel.prm"), kSettings);
        WriteFile(dir.file("skravel.l"), kLists);
        for (int act = 0; act < 3; ++act) {
            FolderRun run(dir.path());
            ASSERT_TRUE(run.Prepare());
            EXPECT_EQ(run.ui.Count("REGSEAL"), 0);
            if (act == 1) {
                std::string out;
                ASSERT_EQ(
                    testutil::RunCommand(
                        "sqlite3 '" + dir.file("skravel.db") + "' \".backup '" + dir.file("two.db") + "'\"", &out),
                    0)
                    << out;
            }
        }
        c.attack(dir);
        std::string told;
        {
            FolderRun run(dir.path());
            ASSERT_EQ(run.result, StartResult::Run);
            EXPECT_EQ(run.ui.Count("REGSEAL"), 1);
            ASSERT_TRUE(run.Prepare());
            EXPECT_EQ(run.ui.Count("REGSEAL"), 2);
            EXPECT_EQ(run.ui.Count("REGFAIL"), 0);
            ASSERT_NE(run.p.platform.actRegister, nullptr);
            const RegisterCheck check = run.p.platform.actRegister->Verify();
            EXPECT_EQ(check.result, RegisterCheck::Result::Mismatch);
            EXPECT_NE(check.detail.find(c.says), std::string::npos) << check.detail;
            told = check.detail;
        }
        // Later runs are quiet (the seal agrees with the file again), the acts are
        // recorded, and verify still names the entry that wrote the mismatch down.
        for (int more = 0; more < 2; ++more) {
            FolderRun run(dir.path());
            EXPECT_EQ(run.ui.Count("REGSEAL"), 0);
            ASSERT_TRUE(run.Prepare());
            EXPECT_EQ(run.ui.Count("REGSEAL"), 0);
        }
        std::ostringstream out, err;
        EXPECT_EQ(RunRegisterCommand({"verify"}, dir.path(), out, err), 1) << err.str();
        EXPECT_NE(out.str().find("отмечает расхождение с печатью. " + told), std::string::npos) << out.str();
        EXPECT_NE(out.str().find(c.says), std::string::npos) << out.str();
    }
}

// Search texts edited outside the program are made again at start-up and told once
// (REGDERIVED); the act hidden from the lists is listed again, and the next start is
// quiet.
TEST(SealedRegister, DerivedDataEditedOutsideIsMadeAgainAtStartAndToldOnce) {
    TempDir dir;
    WriteFile(dir.file("skravel.prm"), kSettings);
    WriteFile(dir.file("skravel.l"), kLists);
    for (int act = 0; act < 2; ++act) {
        FolderRun run(dir.path());
        ASSERT_TRUE(run.Prepare());
    }
    // A start that shows the main window first checks once the window is up, before
    // the first command (FinishDeferredStart); then a start that checks at once; then
    // a start that finds nothing to make again.
    for (const char* start : {"deferred", "at once", "again"}) {
        SCOPED_TRACE(start);
        const bool edited = std::string_view(start) != "again";
        if (edited) {
            ASSERT_EQ(regtest::RawDb(dir.file("skravel.db"))
                          .Exec("DROP TRIGGER IF EXISTS entries_append_only_u; "
                                "UPDATE entries SET search = NULL WHERE seq = 1"),
                      SQLITE_OK);
        }
        const bool deferred = std::string_view(start) == "deferred";
        FolderRun run(dir.path(), true, deferred);
        ASSERT_EQ(run.result, StartResult::Run);
        if (deferred) {
            EXPECT_EQ(run.ui.Count("REGDERIVED"), 0);
            FinishDeferredStart(run.p);
        }
        EXPECT_EQ(run.ui.Count("REGDERIVED"), edited ? 1 : 0);
        ASSERT_NE(run.p.platform.actRegister, nullptr);
        EXPECT_EQ(run.p.platform.actRegister->Count(RegisterFilter{}), 2u);
        EXPECT_EQ(run.p.platform.actRegister->Verify().result, RegisterCheck::Result::Intact);
    }
}
