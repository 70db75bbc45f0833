// Start-up opens the act register beside the settings file: a file it cannot use is
// reported once (REGOPEN), left exactly as it is, and the acts go on without it.
#include <gtest/gtest.h>

#include <string>

#include "act/act_image.h"
#include "common/core_run.h"
#include "program/program.h"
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

    // The order matters: Start reads the directory, so the files, the fixed clock and useRegister
    // must all be in place before it runs.
    explicit Started(const std::function<void(const std::string& db)>& prepare) {
        WriteFile(dir.file("skravel.prm"), kSettings);
        WriteFile(dir.file("skravel.l"), kLists);
        prepare(dir.file("skravel.db"));
        clock = FixedClock{At(2006, 3, 3)};
        p.shell.useRegister = true;
        result = Start(dir.path());
    }
    // "Подготовить для печати" on a one-row draft.
    bool Prepare() {
        p.act.draft.supplier = p.shell.supplierList.At(0);
        p.act.draft.rowCount = 1;
        p.act.draft.rows[0] = {p.shell.gostList.At(0), 1000, 100, 1};
        return AssembleImage(p);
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
