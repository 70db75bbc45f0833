// docs/register.md is enough to check a register: its checker, taken from the page
// as it stands and run with Python's sqlite3 and hashlib alone, finds a register the
// program wrote intact, and names the entry of every stored field changed with the
// sqlite3 tool, as the program's own verify does.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "register/register_cli.h"
#include "register_fixture.h"

using regtest::At;
using regtest::RegisterDir;
using testutil::MakeActImage;
using testutil::ReadFile;
using testutil::RunCommand;
using testutil::WriteFile;

namespace {

// The page's Python program: its one ```python block.
std::string CheckerFromThePage() {
    // Returns the text between the opening fence and the next closing one, or an empty string when
    // either is absent; the test then stops at its check for "import hashlib".
    const std::string page = ReadFile(testutil::SourcePath("docs/register.md"));
    const std::string open = "```python\n";
    const std::size_t from = page.find(open);
    if (from == std::string::npos) return {};
    // The search starts behind the opening fence and needs a line break right after the closing
    // one.
    const std::size_t to = page.find("```\n", from + open.size());
    return to == std::string::npos ? std::string() : page.substr(from + open.size(), to - from - open.size());
}

// Acts of every kind with Cyrillic texts, a recipient, several rows, and events.
void RecordSome(RegisterDir& d) {
    // A failed ASSERT leaves this helper alone, not the test that called it; the checker's count
    // of ten entries then shows that something is absent.
    ASSERT_TRUE(d.Open());
    SqliteRegister& r = *d.reg;
    const ActImage a = MakeActImage(57, "3 марта 2006 г. (9:05)", "ООО «Лом; Металл»", "17/2006-П", "А 123 ВС 77",
                                    {{"3А", 10000, 2000, 5}, {"5А", 1234, 0, 3}});
    const ActImage b =
        MakeActImage(58, "4 марта 2006 г. (10:15)", "ИП Петров", nullptr, nullptr, {{"12А", 900, 100, 2}});
    // The order of the calls fixes the entry numbers that the changes below rely on: 1 act 57, 2
    // printed, 3 saved, 4 restored, 5 act 58, 6 print cancelled, 7 reprinted, 8 annulment, 9 act
    // 59, 10 replacement.
    ASSERT_TRUE(r.RecordAct(RegisterEntryKind::Prepared, a, "ООО \"Тальвира\"", At(2006, 3, 3), ""));
    ASSERT_TRUE(r.RecordEvent(RegisterEntryKind::Printed, a, At(2006, 3, 3, 9, 6), "Кабинет"));
    ASSERT_TRUE(r.RecordEvent(RegisterEntryKind::SavedToFile, a, At(2006, 3, 3, 9, 7), "/home/весы/akt57._am"));
    // Act 57 is already held, so this becomes an event of entry 1 and not a second act.
    ASSERT_TRUE(r.RecordAct(RegisterEntryKind::RestoredFromFile, a, "", At(2006, 3, 4), "akt57._am"));
    ASSERT_TRUE(r.RecordAct(RegisterEntryKind::Imported, b, "", At(2006, 3, 5), "b._am"));
    ASSERT_TRUE(r.RecordEvent(RegisterEntryKind::PrintCancelled, b, At(2006, 3, 5, 11, 0), ""));
    ASSERT_TRUE(r.RecordEvent(RegisterEntryKind::Reprinted, a, At(2006, 3, 6, 8, 30), "Кабинет"));
    // Act 58 annulled and act 59 prepared in its place.
    ASSERT_TRUE(r.AnnulAct(5, "неверная тара", At(2006, 3, 6, 8, 0)));
    const ActImage c = MakeActImage(59, "6 марта 2006 г. (8:05)", "ИП Петров", nullptr, nullptr, {{"12А", 900, 200, 2}});
    ASSERT_TRUE(r.RecordAct(RegisterEntryKind::Prepared, c, "ООО \"Тальвира\"", At(2006, 3, 6, 8, 5), ""));
    // Both the annulment and the replacement point to act 58 by its entry, 5, not by its number;
    // here the entry stands as text in the detail.
    ASSERT_TRUE(r.RecordEvent(RegisterEntryKind::Replaces, c, At(2006, 3, 6, 8, 5), "5"));
    // Closing the last connection moves the write-ahead log into the main file. The test copies
    // that one file, so the entries have to be in it.
    d.reg.reset();
}

struct Check {
    int code;
    std::string out;
};

// Runs the script on the database and the settings file, since the last seal is kept in the
// latter. The exit code is 0 for an intact register and 1 for a difference. The paths stand in
// single quotes and so must not contain one.
Check RunChecker(RegisterDir& d, const std::string& script) {
    Check c;
    c.code = RunCommand("python3 '" + script + "' '" + d.Db() + "' '" + d.Prm() + "'", &c.out);
    return c;
}

}  // namespace

TEST(RegisterDocument, ItsCheckerFindsWhatVerifyFinds) {
    const std::string checker = CheckerFromThePage();
    ASSERT_NE(checker.find("import hashlib"), std::string::npos) << "no checker on the page";
    // The first "skravel" in the script has to be the start of that literal; an import of the
    // program's code above it would come earlier and break the equality.
    EXPECT_EQ(checker.find("skravel"), checker.find("skravel register entry 1"));  // nothing of the program's code
    RegisterDir d;
    RecordSome(d);
    const std::string script = d.dir.file("check.py");
    WriteFile(script, checker);
    const Check intact = RunChecker(d, script);
    ASSERT_EQ(intact.code, 0) << intact.out;
    // The whole output is compared, so the checker must have counted all ten entries and said
    // nothing else.
    EXPECT_EQ(intact.out, "ok 10\n");
    {
        // The command gets the directory, not the files, and has to find the register and its
        // settings there by itself.
        std::ostringstream vout, verr;
        EXPECT_EQ(RunRegisterCommand({"verify"}, d.dir.path(), vout, verr), 0) << vout.str() << verr.str();
    }

    // Each stored column in turn, in a copy of the register: the checker and verify
    // name the entry. Entry 1 is an act with rows, entry 2 an event.
    struct Change {
        // The label goes into the failure trace; the entry is the one that both the checker and
        // verify must name. For a change in act_rows it is the entry that owns the row.
        const char* what;
        const char* sql;
        int entry;
    } const changes[] = {
        {"kind", "UPDATE entries SET kind = 7 WHERE seq = 1", 1},
        {"moment", "UPDATE entries SET moment = '2006-03-03 09:06' WHERE seq = 1", 1},
        {"act", "UPDATE entries SET act = 4 WHERE seq = 2", 2},
        {"number", "UPDATE entries SET number = 56 WHERE seq = 1", 1},
        {"day", "UPDATE entries SET day = 20060304 WHERE seq = 1", 1},
        {"date_text", "UPDATE entries SET date_text = '3 марта 2006 г. (9:06)' WHERE seq = 1", 1},
        {"recipient", "UPDATE entries SET recipient = 'ООО \"Другой\"' WHERE seq = 1", 1},
        {"supplier", "UPDATE entries SET supplier = 'ИП Сидоров' WHERE seq = 1", 1},
        {"contract", "UPDATE entries SET contract = '18/2006-П' WHERE seq = 1", 1},
        {"vehicle", "UPDATE entries SET vehicle = 'А 123 ВС 78' WHERE seq = 1", 1},
        {"total_net", "UPDATE entries SET total_net = total_net + 1 WHERE seq = 1", 1},
        {"detail", "UPDATE entries SET detail = 'Другая' WHERE seq = 2", 2},
        {"image", "UPDATE entries SET image = substr(image, 1, length(image) - 1) WHERE seq = 1", 1},
        {"hash", "UPDATE entries SET hash = zeroblob(32) WHERE seq = 2", 2},
        {"grade", "UPDATE act_rows SET grade = '5А' WHERE entry = 1 AND pos = 1", 1},
        {"gross", "UPDATE act_rows SET gross = 10001 WHERE entry = 1 AND pos = 1", 1},
        {"tare", "UPDATE act_rows SET tare = 1999 WHERE entry = 1 AND pos = 2", 1},
        {"contamination", "UPDATE act_rows SET contamination = 4 WHERE entry = 1 AND pos = 1", 1},
        {"net", "UPDATE act_rows SET net = net + 1 WHERE entry = 5 AND pos = 1", 5},
        {"pos", "UPDATE act_rows SET pos = 3 WHERE entry = 1 AND pos = 1", 1},
        {"a row removed", "DELETE FROM act_rows WHERE entry = 1 AND pos = 2", 1},
        {"a row added", "INSERT INTO act_rows VALUES(5, 2, '3А', 100, 0, 1, 99)", 5},
        {"an annulment's reason", "UPDATE entries SET detail = 'другая' WHERE seq = 8", 8},
        {"the act an annulment names", "UPDATE entries SET act = 1 WHERE seq = 8", 8},
        {"the act a replacement replaces", "UPDATE entries SET detail = '1' WHERE seq = 10", 10},
    };
    // Every change starts from these bytes again, so one damage can't hide behind an earlier one.
    const std::string original = ReadFile(d.Db());
    for (const Change& c : changes) {
        SCOPED_TRACE(c.what);
        WriteFile(d.Db(), original);
        // No change here deletes from entries, so that trigger can stay. Rows are updated and
        // deleted, so both of theirs go.
        const std::string sql = std::string(
                                    "DROP TRIGGER entries_append_only_u; DROP TRIGGER rows_append_only_u; "
                                    "DROP TRIGGER rows_append_only_d; ") +
                                c.sql + ";";
        std::string out;
        // The quoted here-document keeps the shell from expanding anything in the SQL, and the
        // outer double quotes pass it to sqlite3 as one argument, with its own quotes and Cyrillic
        // intact.
        ASSERT_EQ(RunCommand("sqlite3 '" + d.Db() + "' \"$(cat <<'SQL'\n" + sql + "\nSQL\n)\"", &out), 0) << out;
        const Check found = RunChecker(d, script);
        EXPECT_EQ(found.code, 1) << found.out;
        // The space after the number matters: without it "entry 1" would also be found in "entry
        // 10".
        EXPECT_NE(found.out.find("entry " + std::to_string(c.entry) + " "), std::string::npos) << found.out;
        std::ostringstream vout, verr;
        EXPECT_EQ(RunRegisterCommand({"verify"}, d.dir.path(), vout, verr), 1) << vout.str() << verr.str();
        // The program's verify reports in Russian on standard output, so the same entry is looked
        // for behind another word.
        EXPECT_NE(vout.str().find("запись " + std::to_string(c.entry) + " "), std::string::npos) << vout.str();
    }
}
