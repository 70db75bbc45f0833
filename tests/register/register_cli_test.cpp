// "skravel register ...": the commands on a real register, in process and through
// the real program's main.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "register/register_cli.h"
#include "register_fixture.h"

using regtest::ActFileBytes;
using regtest::At;
using regtest::RawDb;
using regtest::RegisterDir;
using testutil::MakeActImage;
using testutil::ReadFile;
using testutil::WriteFile;

namespace {

// What one command leaves behind. The codes the tests expect are 0 for done, 1 for a register that
// fails its check or an import that skipped a file, and 2 for wrong arguments or a register or
// output file that cannot be used.
struct CliRun {
    int code;
    std::string out, err;
};

// Runs a command in process, with string streams in place of the program's output and error
// streams. The arguments are those that follow the word "register".
CliRun Cli(const std::string& dir, const std::vector<std::string>& args) {
    std::ostringstream out, err;
    const int code = RunRegisterCommand(args, dir, out, err);
    return {code, out.str(), err.str()};
}

// In UTF-8 the Russian letters start with the byte D0 or D1, so finding either one is enough.
bool HasCyrillic(const std::string& s) {
    return s.find("\xD0") != std::string::npos || s.find("\xD1") != std::string::npos;
}

// Two acts of March 2006 and one of April; the supplier of the first needs quoting.
void RecordThree(RegisterDir& d) {
    // A fatal assertion returns from this helper alone, and the calling test goes on.
    ASSERT_TRUE(d.Open());
    SqliteRegister& r = *d.reg;
    // Two table rows in one act: the export must give it two lines, while the summary counts it as
    // one act.
    ASSERT_TRUE(r.RecordAct(RegisterEntryKind::Prepared,
                            MakeActImage(57, "3 марта 2006 г. (9:05)", "ООО \"Лом; Металл\"", "17/2006-П",
                                         "А 123 ВС 77", {{"3А", 10000, 2000, 5}, {"5А", 1234, 0, 3}}),
                            "", At(2006, 3, 3), ""));
    // Dated on the last day of March, so that a period ending on 2006-03-31 shows whether its end
    // day is included.
    ASSERT_TRUE(r.RecordAct(
        RegisterEntryKind::Prepared,
        MakeActImage(58, "31 марта 2006 г. (17:40)", "ИП Петров", nullptr, nullptr, {{"3А", 4870, 1320, 2}}), "",
        At(2006, 3, 31), ""));
    // One day past the March period: the export of March must leave this act out.
    ASSERT_TRUE(
        r.RecordAct(RegisterEntryKind::Prepared,
                    MakeActImage(59, "1 апреля 2006 г. (8:00)", "ИП Петров", nullptr, nullptr, {{"12А", 900, 100, 0}}),
                    "", At(2006, 4, 1), ""));
    // Closes the register, so that each command opens the file for itself as the program would.
    d.reg.reset();
}

}  // namespace

TEST(RegisterCli, ExportWritesOneCsvLinePerTableRow) {
    RegisterDir d;
    RecordThree(d);
    const std::string expected =
        "\xEF\xBB\xBF"
        "Номер;Дата;Время;Поставщик;Договор;Автомашина;Марка;Брутто, кг;Тара, кг;Засор, %;Нетто, кг;Состояние\r\n"
        "57;03.03.2006;09:05;\"ООО \"\"Лом; Металл\"\"\";17/2006-П;А 123 ВС 77;3А;10000;2000;5;" +
        std::to_string(NetWeight(10000, 2000, 5)) +
        ";действует\r\n"
        "57;03.03.2006;09:05;\"ООО \"\"Лом; Металл\"\"\";17/2006-П;А 123 ВС 77;5А;1234;0;3;" +
        std::to_string(NetWeight(1234, 0, 3)) +
        ";действует\r\n"
        "58;31.03.2006;17:40;ИП Петров;;;3А;4870;1320;2;" +
        std::to_string(NetWeight(4870, 1320, 2)) + ";действует\r\n";
    const CliRun r = Cli(d.dir.path(), {"export", "--from", "2006-03-01", "--to", "2006-03-31"});
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.out, expected);
    // To a file, the same bytes.
    const std::string csv = d.dir.file("март.csv");
    const CliRun f = Cli(d.dir.path(), {"export", "--to", "2006-03-31", "--output", csv, "--from", "2006-03-01"});
    EXPECT_EQ(f.code, 0) << f.err;
    EXPECT_EQ(f.out, "");
    EXPECT_EQ(ReadFile(csv), expected);
}

// An export goes through the program's one save path: a read-only file at the name
// (kept from last month, say) is refused, even to the superuser, and stays as it was.
TEST(RegisterCli, ExportRefusesAReadOnlyFileAndKeepsIt) {
    RegisterDir d;
    RecordThree(d);
    const std::string csv = d.dir.file("akty.csv");
    WriteFile(csv, "the export before");
    ASSERT_EQ(::chmod(csv.c_str(), 0444), 0);
    const CliRun r = Cli(d.dir.path(), {"export", "--from", "2006-03-01", "--to", "2006-03-31", "--output", csv});
    // The refusal is an error of the command, code 2, and its message names the file.
    EXPECT_EQ(r.code, 2);
    EXPECT_NE(r.err.find("Не удалось записать файл " + csv), std::string::npos) << r.err;
    EXPECT_EQ(ReadFile(csv), "the export before");
}

TEST(RegisterCli, SummaryAndVerify) {
    RegisterDir d;
    RecordThree(d);
    const CliRun s = Cli(d.dir.path(), {"summary", "--from", "2006-03-01", "--to", "2006-04-30"});
    EXPECT_EQ(s.code, 0) << s.err;
    const std::uint32_t n57 = NetWeight(10000, 2000, 5) + NetWeight(1234, 0, 3), n58 = NetWeight(4870, 1320, 2),
                        n59 = NetWeight(900, 100, 0);
    // clang-format off
    const std::string expected = "Сводка журнала актов за период с 01.03.2006 по 30.04.2006\n"
                                 "Актов: 3, нетто: " + std::to_string(n57 + n58 + n59) + " кг\n\n"
                                 "По маркам:\n"
                                 "  3А — актов: 2, нетто: " + std::to_string(NetWeight(10000, 2000, 5) + n58) + " кг\n"
                                 "  5А — актов: 1, нетто: " + std::to_string(NetWeight(1234, 0, 3)) + " кг\n"
                                 "  12А — актов: 1, нетто: " + std::to_string(n59) + " кг\n\n"
                                 "По поставщикам:\n"
                                 "  ИП Петров — актов: 2, нетто: " + std::to_string(n58 + n59) + " кг\n"
                                 "  ООО \"Лом; Металл\" — актов: 1, нетто: " + std::to_string(n57) + " кг\n";
    // clang-format on
    // It ends with the register's state: its entries and the last one's control code,
    // the first 64 bits of its seal.
    const std::string hex = RawDb(d.Db()).One("SELECT lower(hex(hash)) FROM entries WHERE seq = 3");
    const std::string code =
        hex.substr(0, 4) + "-" + hex.substr(4, 4) + "-" + hex.substr(8, 4) + "-" + hex.substr(12, 4);
    EXPECT_EQ(s.out, expected + "\nСостояние журнала актов: записей 3, контрольный код " + code + ".\n");

    // The code checks the register against the paper that carries it.
    const CliRun held = Cli(d.dir.path(), {"verify", "--code", "3:" + code});
    EXPECT_EQ(held.code, 0) << held.err;
    EXPECT_NE(held.out.find("Запись 3 с контрольным кодом " + code + " в журнале актов есть."), std::string::npos);
    for (const std::string& wrong : {"2:" + code, std::string("3:0000-0000-0000-0000"), "4:" + code}) {
        const CliRun r = Cli(d.dir.path(), {"verify", "--code=" + wrong});
        EXPECT_EQ(r.code, 1) << wrong;
        EXPECT_NE(r.out.find("в журнале актов нет"), std::string::npos) << r.out;
    }
    EXPECT_EQ(Cli(d.dir.path(), {"verify", "--code", "x:" + code}).code, 2);
    // An entry past the register's end is named as such.
    EXPECT_NE(Cli(d.dir.path(), {"verify", "--code", "9:" + code})
                  .out.find("Записи 9 в журнале актов нет (в нём записей: 3): журнал заменён или изменён."),
              std::string::npos);

    const CliRun ok = Cli(d.dir.path(), {"verify"});
    EXPECT_EQ(ok.code, 0);
    EXPECT_EQ(ok.out, "Журнал актов в порядке: все записи (3) на месте.\n");
    {
        RawDb raw(d.Db());
        raw.Exec("DROP TRIGGER entries_append_only_u; UPDATE entries SET total_net = 1 WHERE seq = 2");
    }
    const CliRun bad = Cli(d.dir.path(), {"verify"});
    EXPECT_EQ(bad.code, 1);
    EXPECT_EQ(bad.out, "Журнал актов нарушен: запись 2 изменена.\n");
}

// The seal is read from the settings file the program itself uses, also when the
// file came from Windows as SKRAVEL.PRM: a removed tail is still found.
TEST(RegisterCli, VerifyReadsTheSealOfASettingsFileNamedInCapitals) {
    RegisterDir d;
    RecordThree(d);
    ASSERT_EQ(::rename(d.Prm().c_str(), d.dir.file("SKRAVEL.PRM").c_str()), 0);
    {
        RawDb raw(d.Db());
        raw.Exec(
            "DROP TRIGGER entries_append_only_d; DROP TRIGGER rows_append_only_d;"
            "DELETE FROM act_rows WHERE entry = 3; DELETE FROM entries WHERE seq = 3");
    }
    const CliRun r = Cli(d.dir.path(), {"verify"});
    EXPECT_EQ(r.code, 1) << r.out << r.err;
    EXPECT_EQ(r.out, "Журнал актов нарушен: записи после записи 2 удалены.\n");
    EXPECT_FALSE(std::filesystem::exists(d.Prm()));  // no second settings file was made
}

TEST(RegisterCli, ImportAddsNewActFilesAndNamesTheOthers) {
    RegisterDir d;
    RecordThree(d);
    const std::string known = d.dir.file("a57._am"), fresh = d.dir.file("акт 60._am"), junk = d.dir.file("junk._am");
    WriteFile(known, ActFileBytes(MakeActImage(57, "3 марта 2006 г. (9:05)", "ООО \"Лом; Металл\"", "17/2006-П",
                                               "А 123 ВС 77", {{"3А", 10000, 2000, 5}, {"5А", 1234, 0, 3}})));
    WriteFile(fresh, ActFileBytes(MakeActImage(60, "2 апреля 2006 г. (8:30)", "Металлобаза", nullptr, nullptr,
                                               {{"3А", 700, 200, 1}})));
    WriteFile(junk, "not an act");
    const CliRun r = Cli(d.dir.path(), {"import", known, fresh, junk, d.dir.file("missing._am")});
    EXPECT_EQ(r.code, 1);
    EXPECT_EQ(r.out,
              known + ": акт № 57 уже есть в журнале актов.\n" + fresh + ": акт № 60 добавлен в журнал актов.\n");
    EXPECT_NE(r.err.find(junk + ": пропущен"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("missing._am: пропущен"), std::string::npos) << r.err;
    ASSERT_TRUE(d.Open(RegisterCreate::Never));
    const std::vector<RegisterAct> acts = d.reg->Query(RegisterFilter{}, 0, 10);
    ASSERT_EQ(acts.size(), 4u);
    EXPECT_EQ(acts[0].number, 60u);
    EXPECT_EQ(acts[0].day, 20060402u);
    EXPECT_EQ(acts[0].kind, RegisterEntryKind::Imported);
    EXPECT_EQ(d.reg->Verify().result, RegisterCheck::Result::Intact);
    // Once more: nothing new.
    const CliRun again = Cli(d.dir.path(), {"import", fresh});
    EXPECT_EQ(again.code, 0);
    EXPECT_EQ(d.reg->EntryCount(), 4);
}

TEST(RegisterCli, WrongArgumentsAndUnusableRegistersExitWithTwo) {
    RegisterDir d;
    RecordThree(d);
    // This directory has its settings file but no database.
    RegisterDir empty;
    RegisterDir damaged;
    // Just the opening words of a SQLite header, 15 bytes, far short of a database.
    WriteFile(damaged.Db(), "SQLite format 3");
    struct Case {
        const char* name;
        // A pointer, because the fixture owns an open register and cannot be copied; several cases
        // share one directory.
        const RegisterDir* dir;
        std::vector<std::string> args;
        const char* says;  // part of the message
    } cases[] = {
        {"no command", &d, {}, "Использование:"},
        {"unknown command", &d, {"print"}, "Неверный аргумент «print»"},
        {"bad date", &d, {"export", "--from", "2006-02-30", "--to", "2006-03-31"}, "Неверная дата «2006-02-30»"},
        {"no period", &d, {"summary", "--from", "2006-03-01"}, "Использование:"},
        {"option without value", &d, {"export", "--from", "2006-03-01", "--to"}, "Неверный аргумент «--to»"},
        {"unknown option",
         &d,
         {"export", "--from", "2006-03-01", "--to", "2006-03-31", "-x"},
         "Неверный аргумент «-x»"},
        {"verify with an argument", &d, {"verify", "now"}, "Неверный аргумент «now»"},
        {"import without files", &d, {"import"}, "Использование:"},
        {"output not writable",
         &d,
         {"export", "--from", "2006-03-01", "--to", "2006-03-31", "--output", "/nonexistent/x.csv"},
         "Не удалось записать файл /nonexistent/x.csv"},
        {"no register", &empty, {"verify"}, "не найден"},
        {"no register to export", &empty, {"export", "--from", "2006-03-01", "--to", "2006-03-31"}, "не найден"},
        {"damaged register", &damaged, {"verify"}, "не является журналом актов"},
        {"import into a damaged register", &damaged, {"import", "/dev/null"}, "не является журналом актов"},
        {"summary of a damaged register",
         &damaged,
         {"summary", "--from", "2006-03-01", "--to", "2006-03-31"},
         "не является журналом актов"},
    };
    // Each case must end with 2 and say why. The date 2006-02-30 is well formed but names no day
    // of the calendar, so the date check has to go beyond the shape of the text.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const CliRun r = Cli(c.dir->dir.path(), c.args);
        EXPECT_EQ(r.code, 2);
        EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
        EXPECT_TRUE(HasCyrillic(r.err));
    }
    // Neither verify nor export may create a register where there was none, and the refused import
    // must leave the damaged file as it was.
    EXPECT_FALSE(testutil::FileExists(empty.Db()));
    EXPECT_EQ(ReadFile(damaged.Db()), "SQLite format 3");
}

// The program's own command line, without a display: its exit status and output.
int RunProgram(const std::string& dir, const std::string& args, std::string* out) {
    return testutil::RunCommand("cd '" + dir + "' && env -u DISPLAY -u WAYLAND_DISPLAY QT_QPA_PLATFORM= '" +
                                    testutil::BinaryPath("skravel") + "' " + args,
                                out);
}

TEST(RegisterCli, TheRealProgramRunsTheCommandsWithoutADisplay) {
    RegisterDir d;
    RecordThree(d);
    const std::string program = testutil::BinaryPath("skravel");
    const auto run = [&](const std::string& args, std::string* out) {
        return testutil::RunCommand("cd '" + d.dir.path() +
                                        "' && env -u DISPLAY -u WAYLAND_DISPLAY QT_QPA_PLATFORM= '" + program +
                                        "' register " + args,
                                    out);
    };
    std::string out;
    EXPECT_EQ(run("verify", &out), 0);
    EXPECT_EQ(out, "Журнал актов в порядке: все записи (3) на месте.\n");
    EXPECT_EQ(run("export --from 2006-04-01 --to 2006-04-30", &out), 0);
    EXPECT_EQ(out.substr(0, 3), "\xEF\xBB\xBF");
    EXPECT_NE(out.find("\r\n59;01.04.2006;08:00;ИП Петров;;;12А;900;100;0;800;действует\r\n"), std::string::npos) << out;
    EXPECT_EQ(run("export --from 2006-04-01", &out), 2);
    EXPECT_NE(out.find("Использование:"), std::string::npos);
}

// With a scale configured the CSV says where each row's weights came from and the
// summary counts the acts with a weight typed by hand; an act with no sources
// recorded (made before the scale, imported) counts as typed.
TEST(RegisterCli, WeightSourcesInTheCsvAndTheSummary) {
    RegisterDir d;
    ASSERT_TRUE(d.Open());
    const auto act = [&](std::uint32_t number, const char* detail, std::vector<testutil::ActRow> rows) {
        ASSERT_TRUE(d.reg->RecordAct(RegisterEntryKind::Prepared,
                                     MakeActImage(number, "3 марта 2006 г. (9:05)", "ИП Петров", nullptr,
                                                  "К777ММ 78", rows),
                                     "", At(2006, 3, 3), detail));
    };
    act(1, "источник веса: весы/весы", {{"3А", 10000, 2000, 5}});
    act(2, "источник веса: весы/вручную, вручную/нет", {{"3А", 9000, 1000, 5}, {"5А", 800, 0, 1}});
    act(3, "", {{"3А", 7000, 900, 5}});
    act(4, "источник веса: весы/нет", {{"3А", 6000, 0, 5}});
    d.reg.reset();
    const std::string tail[] = {";весы;действует\r\n", ";весы/вручную;действует\r\n", ";вручную;действует\r\n",
                                ";вручную;действует\r\n", ";весы;действует\r\n"};
    // Without a scale: the outputs as ever.
    CliRun r = Cli(d.dir.path(), {"export", "--from", "2006-03-01", "--to", "2006-03-31"});
    EXPECT_EQ(r.out.find("Источник веса"), std::string::npos);
    EXPECT_EQ(Cli(d.dir.path(), {"summary", "--from", "2006-03-01", "--to", "2006-03-31"}).out.find("вручную"),
              std::string::npos);
    WriteFile(d.Prm(), ReadFile(d.Prm()) + "[Scale]\r\nPort=/dev/ttyUSB0\r\n");
    r = Cli(d.dir.path(), {"export", "--from", "2006-03-01", "--to", "2006-03-31"});
    ASSERT_EQ(r.code, 0) << r.err;
    std::istringstream lines(r.out);
    std::string line;
    std::getline(lines, line);
    EXPECT_NE(line.find(";Нетто, кг;Источник веса;Состояние\r"), std::string::npos) << line;
    for (const std::string& end : tail) {
        ASSERT_TRUE(std::getline(lines, line));
        EXPECT_EQ(line.substr(line.size() - (end.size() - 1)), end.substr(0, end.size() - 1)) << line;
    }
    const CliRun s = Cli(d.dir.path(), {"summary", "--from", "2006-03-01", "--to", "2006-03-31"});
    EXPECT_NE(s.out.find("Актов: 4,"), std::string::npos) << s.out;
    EXPECT_NE(s.out.find("Актов с весом, введенным вручную: 2\n"), std::string::npos) << s.out;
    // A search narrows the count as it narrows the acts.
    RegisterFilter f;
    f.fromDay = 20060301;
    f.toDay = 20060331;
    ASSERT_TRUE(d.Open());
    EXPECT_EQ(d.reg->Summarize(f).typedActs, 2u);
}

// A field a spreadsheet would take for a formula opens in LibreOffice Calc as the
// text it is: the CSV is converted by Calc itself (headless) and every cell read back.
TEST(RegisterCli, SpreadsheetShowsFormulaLikeFieldsAsText) {
    const std::string soffice = testutil::Capture("command -v soffice");
    ASSERT_FALSE(soffice.empty()) << "LibreOffice Calc (libreoffice-calc-nogui) is needed: scripts/setup installs it";
    RegisterDir d;
    ASSERT_TRUE(d.Open());
    const char* const fields[] = {
        "=HYPERLINK(\"http://example.invalid\";\"Лом\")", "+7 900 123", "-5", "@SUM(1)", "\t=1+2", "\r=3+4"};
    std::uint32_t number = 100;
    for (const char* f : fields) {
        ASSERT_TRUE(
            d.reg->RecordAct(RegisterEntryKind::Prepared,
                             MakeActImage(++number, "3 марта 2006 г. (9:05)", f, f, "=1+1", {{"3А", 900, 0, 1}}), "",
                             At(2006, 3, 3), ""));
    }
    d.reg.reset();
    const std::string csv = d.dir.file("acts.csv");
    const CliRun r = Cli(d.dir.path(), {"export", "--from=2006-03-01", "--to=2006-03-31", "--output", csv});
    ASSERT_EQ(r.code, 0) << r.err;
    const std::string profile = d.dir.file("lo-profile");
    std::string log;
    ASSERT_EQ(testutil::RunCommand("cd '" + d.dir.path() + "' && HOME='" + d.dir.path() +
                                       "' soffice -env:UserInstallation=file://" + profile +
                                       " --headless --infilter=CSV:59,34,76,1 --convert-to fods acts.csv",
                                   &log),
              0)
        << log;
    const std::string sheet = ReadFile(d.dir.file("acts.fods"));
    ASSERT_NE(sheet.find("<table:table-row"), std::string::npos) << log;
    EXPECT_EQ(sheet.find("table:formula"), std::string::npos) << sheet;
    // Each field is there as a string, after the apostrophe that marks it as text.
    EXPECT_NE(sheet.find("&apos;=HYPERLINK(&quot;http://example.invalid&quot;;&quot;Лом&quot;)"), std::string::npos);
    EXPECT_NE(sheet.find("&apos;+7 900 123"), std::string::npos);
    EXPECT_NE(sheet.find("&apos;-5"), std::string::npos);
    EXPECT_NE(sheet.find("&apos;@SUM(1)"), std::string::npos);
    EXPECT_NE(sheet.find("&apos;=1+1"), std::string::npos);
    EXPECT_EQ(testutil::Count(sheet, "office:value-type=\"float\""), 6u * 5u);  // number and the four weights
}

// The register's own files are never an export's output, whatever the name's letter
// case or the path that leads to them; nothing is written and the register stays.
TEST(RegisterCli, ExportRefusesTheProgramsOwnFiles) {
    RegisterDir d;
    RecordThree(d);
    WriteFile(d.dir.file("skravel.l"), "[Supp]\r\n");
    WriteFile(d.dir.file("skravel.lck"), "");
    testutil::TempDir other;
    ASSERT_EQ(::symlink(d.Prm().c_str(), other.file("settings.csv").c_str()), 0);
    ASSERT_EQ(::link(d.Db().c_str(), other.file("hard.csv").c_str()), 0);
    ASSERT_EQ(::mkdir(d.dir.file("sub").c_str(), 0755), 0);
    const std::string db = ReadFile(d.Db()), prm = ReadFile(d.Prm());
    for (const std::string& target :
         {d.Db(), d.dir.file("SKRAVEL.DB"), d.dir.file("skravel.db-wal"), d.dir.file("Skravel.Db-Shm"), d.Prm(),
          d.dir.file("skravel.l"), d.dir.file("SKRAVEL.LCK"), d.dir.file("sub/../skravel.db"),
          other.file("settings.csv"), other.file("hard.csv")}) {
        SCOPED_TRACE(target);
        const CliRun r =
            Cli(d.dir.path(), {"export", "--from", "2006-03-01", "--to", "2006-03-31", "--output", target});
        EXPECT_EQ(r.code, 2);
        EXPECT_NE(r.err.find("файл самой программы"), std::string::npos) << r.err;
    }
    EXPECT_EQ(ReadFile(d.Db()), db);
    EXPECT_EQ(ReadFile(d.Prm()), prm);
    EXPECT_FALSE(testutil::FileExists(d.dir.file("SKRAVEL.DB")));
    // A name relative to the folder the program runs in.
    std::string out;
    EXPECT_EQ(RunProgram(d.dir.path(), "register export --from 2006-03-01 --to 2006-03-31 --output Skravel.DB", &out),
              2);
    EXPECT_NE(out.find("Skravel.DB — файл самой программы"), std::string::npos) << out;
    EXPECT_EQ(ReadFile(d.Db()), db);
    EXPECT_EQ(Cli(d.dir.path(), {"verify"}).code, 0);
    // A file of that name in another folder is an ordinary file.
    const CliRun elsewhere = Cli(
        d.dir.path(), {"export", "--from", "2006-03-01", "--to", "2006-03-31", "--output", other.file("skravel.db")});
    EXPECT_EQ(elsewhere.code, 0) << elsewhere.err;
}

// What a command prints must arrive: a full device is an error, not a silent 0.
TEST(RegisterCli, OutputThatCannotBeWrittenEndsWithTwo) {
    RegisterDir d;
    RecordThree(d);
    WriteFile(d.dir.file("a61._am"), ActFileBytes(MakeActImage(61, "2 апреля 2006 г. (8:30)", "Металлобаза", nullptr,
                                                               nullptr, {{"3А", 700, 200, 1}})));
    for (const char* args :
         {"register verify", "register summary --from 2006-03-01 --to 2006-04-30",
          "register export --from 2006-03-01 --to 2006-04-30", "register import a61._am", "--help", "--version"}) {
        SCOPED_TRACE(args);
        std::string out;
        const int code = RunProgram(d.dir.path(), std::string(args) + " > /dev/full", &out);
        EXPECT_NE(code, 0);
        if (std::string(args).rfind("register", 0) == 0) {
            EXPECT_NE(out.find("Не удалось вывести результат"), std::string::npos) << out;
        }
    }
}

TEST(RegisterCli, PeriodsFoldersAndOptionForms) {
    RegisterDir d;
    RecordThree(d);
    testutil::TempDir elsewhere;
    const CliRun reversed = Cli(d.dir.path(), {"summary", "--from", "2006-04-30", "--to", "2006-03-01"});
    EXPECT_EQ(reversed.code, 2);
    EXPECT_NE(reversed.err.find("начало 2006-04-30 позже конца 2006-03-01"), std::string::npos) << reversed.err;
    // One day is a period.
    const CliRun day = Cli(d.dir.path(), {"summary", "--from=2006-04-01", "--to=2006-04-01"});
    EXPECT_EQ(day.code, 0) << day.err;
    EXPECT_NE(day.out.find("Актов: 1,"), std::string::npos) << day.out;
    // Another folder's register, the option before or after the command.
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"--dir", d.dir.path(), "verify"}, {"verify", "--dir=" + d.dir.path()}}) {
        const CliRun r = Cli(elsewhere.path(), args);
        EXPECT_EQ(r.code, 0) << r.err;
        EXPECT_EQ(r.out, "Журнал актов в порядке: все записи (3) на месте.\n");
    }
    const CliRun missing = Cli(elsewhere.path(), {"--dir", elsewhere.file("нет"), "verify"});
    EXPECT_EQ(missing.code, 2);
    EXPECT_NE(missing.err.find("Папка " + elsewhere.file("нет") + " не найдена."), std::string::npos);
    std::string out;
    EXPECT_EQ(RunProgram(elsewhere.path(), "register --dir '" + d.dir.path() + "' verify", &out), 0) << out;
    EXPECT_TRUE(testutil::Entries(elsewhere.path()).empty());
}

// An act file is taken only with the values the input dialog lets through, and the
// message names what is wrong; a number already used that year is skipped unless
// the flag allows it.
TEST(RegisterCli, ImportChecksValuesAndNumbers) {
    RegisterDir d;
    RecordThree(d);
    struct Case {
        const char* name;
        ActImage image;
        const char* says;
    } cases[] = {
        {"tare above gross",
         MakeActImage(70, "2 апреля 2006 г. (8:30)", "Лом", nullptr, nullptr, {{"3А", 700, 900, 1}}),
         "в строке 1 тара 900 кг не меньше брутто 700 кг"},
        {"gross over the limit",
         MakeActImage(71, "2 апреля 2006 г. (8:30)", "Лом", nullptr, nullptr, {{"3А", 700, 0, 1}, {"5А", 15501, 0, 1}}),
         "в строке 2 брутто 15501 кг (допустимо от 1 до 15500 кг)"},
        {"no gross", MakeActImage(72, "2 апреля 2006 г. (8:30)", "Лом", nullptr, nullptr, {{"3А", 0, 0, 1}}),
         "в строке 1 брутто 0 кг"},
        {"tare below ten", MakeActImage(73, "2 апреля 2006 г. (8:30)", "Лом", nullptr, nullptr, {{"3А", 700, 5, 1}}),
         "в строке 1 тара 5 кг"},
        {"contamination 0", MakeActImage(74, "2 апреля 2006 г. (8:30)", "Лом", nullptr, nullptr, {{"3А", 700, 0, 0}}),
         "в строке 1 засор 0 % (допустимо от 1 до 80 %)"},
        {"contamination 81", MakeActImage(75, "2 апреля 2006 г. (8:30)", "Лом", nullptr, nullptr, {{"3А", 700, 0, 81}}),
         "в строке 1 засор 81 %"},
        {"no such day", MakeActImage(76, "31 апреля 2006 г. (8:30)", "Лом", nullptr, nullptr, {{"3А", 700, 0, 1}}),
         "дата акта «31 апреля 2006 г. (8:30)» не является датой"},
        {"no date", MakeActImage(77, "когда-то", "Лом", nullptr, nullptr, {{"3А", 700, 0, 1}}),
         "дата акта «когда-то» не является датой"},
        {"no grade", MakeActImage(78, "2 апреля 2006 г. (8:30)", "Лом", nullptr, nullptr, {{"", 700, 0, 1}}),
         "в строке 1 не указана марка"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string file = d.dir.file(std::string(c.name) + "._am");
        WriteFile(file, ActFileBytes(c.image));
        const CliRun r = Cli(d.dir.path(), {"import", file});
        EXPECT_EQ(r.code, 1);
        EXPECT_NE(r.err.find(file + ": пропущен, " + c.says), std::string::npos) << r.err;
    }
    ASSERT_TRUE(d.Open(RegisterCreate::Never));
    EXPECT_EQ(d.reg->EntryCount(), 3);
    d.reg.reset();

    // Number 58 of 2006 is kept: another act of it is skipped, then added with the flag.
    // The same number in another year is a new act.
    const std::string again = d.dir.file("a58._am"), nextYear = d.dir.file("a58-2007._am");
    WriteFile(again, ActFileBytes(
                         MakeActImage(58, "5 апреля 2006 г. (8:30)", "Другой", nullptr, nullptr, {{"3А", 700, 0, 1}})));
    WriteFile(nextYear, ActFileBytes(MakeActImage(58, "5 апреля 2007 г. (8:30)", "Другой", nullptr, nullptr,
                                                  {{"3А", 700, 0, 1}})));
    const CliRun skipped = Cli(d.dir.path(), {"import", again, nextYear});
    EXPECT_EQ(skipped.code, 1);
    EXPECT_NE(skipped.err.find(again + ": пропущен, в журнале актов уже есть акт № 58 от 31 марта 2006 г. (17:40)."),
              std::string::npos)
        << skipped.err;
    EXPECT_NE(skipped.err.find("--allow-same-number"), std::string::npos);
    EXPECT_EQ(skipped.out, nextYear + ": акт № 58 добавлен в журнал актов.\n");
    const CliRun allowed = Cli(d.dir.path(), {"import", "--allow-same-number", again});
    EXPECT_EQ(allowed.code, 0) << allowed.err;
    EXPECT_EQ(allowed.out, again + ": акт № 58 добавлен в журнал актов.\n");
    ASSERT_TRUE(d.Open(RegisterCreate::Never));
    EXPECT_EQ(d.reg->EntryCount(), 5);
}

// --help and --version answer on a machine without a display and touch no file.
TEST(RegisterCli, HelpAndVersionNeedNoDisplayAndMakeNoFiles) {
    testutil::TempDir empty;
    std::string out;
    EXPECT_EQ(RunProgram(empty.path(), "--help", &out), 0) << out;
    EXPECT_NE(out.find("skravel register export --from"), std::string::npos) << out;
    EXPECT_NE(out.find("skravel.lck"), std::string::npos) << out;
    EXPECT_EQ(RunProgram(empty.path(), "-h", &out), 0) << out;
    EXPECT_EQ(RunProgram(empty.path(), "--version", &out), 0) << out;
    EXPECT_EQ(out, "skravel 2.00\n");
    EXPECT_TRUE(testutil::Entries(empty.path()).empty());
    // The manual page and the AppStream text tell of the register, its commands, its
    // exit codes and its files.
    const std::string manual = ReadFile(testutil::SourcePath("packaging/skravel.1"));
    for (const char* word : {"skravel.db", "skravel.lck", "REGISTER COMMANDS", "verify", "import", "summary", "export",
                             "\\-\\-help", "\\-\\-version", "EXIT STATUS", "2 on a wrong argument"}) {
        EXPECT_NE(manual.find(word), std::string::npos) << word;
    }
    const std::string metainfo = ReadFile(testutil::SourcePath("packaging/org.skravel.skravel.metainfo.xml"));
    for (const char* word : {"skravel.db", "skravel register", "verify", "import", "export"}) {
        EXPECT_NE(metainfo.find(word), std::string::npos) << word;
    }
}

// A seal that cannot be written (skravel.prm read-only) is told by the import, which
// ends with 1; verify then says the seal is behind, not that entries were inserted;
// the next entry with a writable file brings the seal up, and the register is intact.
TEST(RegisterCli, ASealThatCannotBeWrittenIsToldAndVerifySaysItIsBehind) {
    RegisterDir d;
    RecordThree(d);
    const auto act = [&](std::uint32_t number) {
        // Appended, not "a" + std::to_string(...): GCC 12 at -O3 takes that for an
        // overlapping copy (a false -Wrestrict).
        std::string name = "a";
        name += std::to_string(number);
        name += "._am";
        const std::string file = d.dir.file(name);
        WriteFile(file, ActFileBytes(MakeActImage(number, "2 апреля 2006 г. (8:30)", "Металлобаза", nullptr, nullptr,
                                                  {{"3А", 700, 200, 1}})));
        return file;
    };
    ASSERT_EQ(::chmod(d.Prm().c_str(), 0444), 0);
    const CliRun told = Cli(d.dir.path(), {"import", act(61), act(62)});
    EXPECT_EQ(told.code, 1);
    EXPECT_EQ(testutil::Count(told.err, "но его печать не записана в " + d.Prm()), 2u) << told.err;
    EXPECT_NE(told.err.find("акт № 62 добавлен"), std::string::npos) << told.err;
    const CliRun behind = Cli(d.dir.path(), {"verify"});
    EXPECT_EQ(behind.code, 1);
    EXPECT_NE(behind.out.find("печать в skravel.prm отстаёт (записей в печати: 3, в журнале: 5)"), std::string::npos)
        << behind.out;
    ASSERT_EQ(::chmod(d.Prm().c_str(), 0644), 0);
    const CliRun caught = Cli(d.dir.path(), {"import", act(63)});
    EXPECT_EQ(caught.code, 0) << caught.err;
    const CliRun intact = Cli(d.dir.path(), {"verify"});
    EXPECT_EQ(intact.code, 0) << intact.out;
    EXPECT_EQ(intact.out, "Журнал актов в порядке: все записи (6) на месте.\n");
}

// What the lists, sums, exports and checks read besides the sealed entries (the
// search texts, the day totals) is made again by verify and compared: each edit is
// named (exit 1) and the data made again from the entries, after which the summary
// is right again. Rows planted for an entry that does not exist are named too, and
// a record they collide with fails with a Russian reason.
TEST(RegisterCli, VerifyRecomputesWhatIsMadeFromTheEntries) {
    const char* const dropTriggers =
        "DROP TRIGGER entries_append_only_u; DROP TRIGGER rows_append_only_u; DROP TRIGGER rows_append_only_d; ";
    const struct Case {
        const char* name;
        const char* sql;
        const char* says;
        bool rebuilt;
    } cases[] = {
        {"an act hidden from the lists", "UPDATE entries SET search = NULL WHERE seq = 2",
         "тексты поиска (запись 2) не совпадают с записями", true},
        {"a search text changed", "UPDATE entries SET search = '57' WHERE seq = 1",
         "тексты поиска (запись 1) не совпадают с записями", true},
        {"a day's count", "UPDATE day_totals SET acts = 118 WHERE day = 20060303", "итоги за 03.03.2006", true},
        {"a made-up supplier", "INSERT INTO day_suppliers VALUES(20060331, 'ООО Фантом', 1, 5000)",
         "итоги за 31.03.2006", true},
        {"a grade's net", "UPDATE day_grades SET net = net + 1 WHERE day = 20060401", "итоги за 01.04.2006", true},
        {"a row for an entry to come", "INSERT INTO act_rows VALUES(9, 1, '3А', 100, 0, 1, 99)",
         "строки таблицы для записи 9 вставлены без записи", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RegisterDir d;
        RecordThree(d);
        const std::string summary = Cli(d.dir.path(), {"summary", "--from", "2006-03-01", "--to", "2006-04-30"}).out;
        ASSERT_EQ(RawDb(d.Db()).Exec(std::string(dropTriggers) + c.sql), SQLITE_OK);
        const CliRun r = Cli(d.dir.path(), {"verify"});
        EXPECT_EQ(r.code, 1);
        EXPECT_NE(r.out.find(c.says), std::string::npos) << r.out;
        EXPECT_EQ(r.out.find("построены заново") != std::string::npos, c.rebuilt) << r.out;
        if (c.rebuilt) {
            EXPECT_EQ(Cli(d.dir.path(), {"verify"}).code, 0);
            EXPECT_EQ(Cli(d.dir.path(), {"summary", "--from", "2006-03-01", "--to", "2006-04-30"}).out, summary);
        }
    }
    // A planted row where the next act's first row goes.
    RegisterDir d;
    RecordThree(d);
    ASSERT_EQ(RawDb(d.Db()).Exec(std::string(dropTriggers) + "INSERT INTO act_rows VALUES(4, 1, '3А', 100, 0, 1, 99)"),
              SQLITE_OK);
    const std::string file = d.dir.file("a61._am");
    WriteFile(file, ActFileBytes(MakeActImage(61, "2 апреля 2006 г. (8:30)", "Металлобаза", nullptr, nullptr,
                                              {{"3А", 700, 200, 1}})));
    const CliRun r = Cli(d.dir.path(), {"import", file});
    EXPECT_EQ(r.code, 1);
    EXPECT_NE(r.err.find("вставлены строки таблицы для ещё не сделанной записи"), std::string::npos) << r.err;
    EXPECT_EQ(r.err.find("constraint"), std::string::npos) << r.err;
    EXPECT_EQ(Cli(d.dir.path(), {"verify"}).code, 1);
}

// "annul": the act stays in the CSV marked annulled and leaves the summary, which
// counts it on its own line; once only, acts only, a reason required. Verify finds
// the register intact and still names an edit of the totals or of the annulment.
TEST(RegisterCli, AnnulLeavesTheActListedAndOutOfTheSummary) {
    RegisterDir d;
    RecordThree(d);
    const std::vector<std::string> march = {"--from", "2006-03-01", "--to", "2006-03-31"};
    const auto with = [&](std::vector<std::string> args) {
        args.insert(args.end(), march.begin(), march.end());
        return Cli(d.dir.path(), args);
    };
    CliRun r = Cli(d.dir.path(), {"annul", "--entry", "1", "--reason", "ошибка в весе"});
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.out, "Акт № 57 (запись 1) аннулирован.\n");
    const struct {
        std::vector<std::string> args;
        const char* says;
    } refused[] = {
        {{"annul", "--entry", "1", "--reason", "ещё раз"}, "Акт № 57 уже аннулирован.\n"},
        {{"annul", "--entry=9", "--reason=нет"}, "Такого акта нет в журнале актов.\n"},
        {{"annul", "--entry", "2"}, "Использование:"},
        {{"annul", "--entry", "2", "--reason", "  "}, "Использование:"},
        {{"annul", "--entry", "2x", "--reason", "нет"}, "Использование:"},
    };
    for (const auto& c : refused) {
        SCOPED_TRACE(c.says);
        r = Cli(d.dir.path(), c.args);
        EXPECT_EQ(r.code, 2);
        EXPECT_EQ(r.err.rfind(c.says, 0), 0u) << r.err;
    }
    const std::string summary = with({"summary"}).out;
    EXPECT_NE(summary.find("Актов: 1, нетто: " + std::to_string(NetWeight(4870, 1320, 2)) + " кг\n"),
              std::string::npos)
        << summary;
    EXPECT_NE(summary.find("Аннулировано актов: 1 (в итоги не входят)\n"), std::string::npos) << summary;
    EXPECT_EQ(summary.find("Лом"), std::string::npos) << summary;
    EXPECT_EQ(summary.find("5А"), std::string::npos) << summary;
    const std::string csv = with({"export"}).out;
    EXPECT_EQ(testutil::Count(csv, "Металл\"\"\";17/2006-П;"), 2u) << csv;
    EXPECT_EQ(testutil::Count(csv, ";аннулирован\r\n"), 2u) << csv;
    EXPECT_EQ(testutil::Count(csv, ";действует\r\n"), 1u) << csv;
    // Its number stays taken: an act file of it is not imported silently.
    const std::string file = d.dir.file("a57._am");
    WriteFile(file, ActFileBytes(MakeActImage(57, "5 марта 2006 г. (8:30)", "Металлобаза", nullptr, nullptr,
                                              {{"3А", 700, 200, 1}})));
    r = Cli(d.dir.path(), {"import", file});
    EXPECT_EQ(r.code, 1);
    EXPECT_NE(r.err.find("пропущен, в журнале актов уже есть акт № 57 от 3 марта 2006"), std::string::npos) << r.err;
    r = Cli(d.dir.path(), {"verify"});
    EXPECT_EQ(r.code, 0) << r.out;
    EXPECT_EQ(r.out, "Журнал актов в порядке: все записи (4) на месте.\n");
    // The totals edited: named, made again, the summary as before.
    const char* const dropTriggers = "DROP TRIGGER entries_append_only_u; ";
    ASSERT_EQ(RawDb(d.Db()).Exec(std::string(dropTriggers) + "UPDATE day_totals SET net = 1 WHERE day = 20060303"),
              SQLITE_OK);
    r = Cli(d.dir.path(), {"verify"});
    EXPECT_EQ(r.code, 1);
    EXPECT_NE(r.out.find("итоги за 03.03.2006"), std::string::npos) << r.out;
    EXPECT_EQ(Cli(d.dir.path(), {"verify"}).code, 0);
    EXPECT_EQ(with({"summary"}).out, summary);
    // The annulment's reason edited: its entry named.
    ASSERT_EQ(RawDb(d.Db()).Exec(std::string(dropTriggers) + "UPDATE entries SET detail = 'другая' WHERE seq = 4"),
              SQLITE_OK);
    r = Cli(d.dir.path(), {"verify"});
    EXPECT_EQ(r.code, 1);
    EXPECT_NE(r.out.find("запись 4 "), std::string::npos) << r.out;
}

// A damaged page the entries' walk never reads (one of an index's) is found by the
// integrity check verify runs too.
TEST(RegisterCli, VerifyRunsTheIntegrityCheck) {
    RegisterDir d;
    ASSERT_TRUE(d.Open());
    for (std::uint32_t n = 1; n <= 300; ++n) {
        ASSERT_TRUE(d.reg->RecordAct(
            RegisterEntryKind::Prepared,
            MakeActImage(n, "3 марта 2006 г. (9:05)", "ООО Металл", "Д-1", "А 123 ВС 77", {{"3А", 900, 0, 1}}), "",
            At(2006, 3, 3), ""));
    }
    d.reg.reset();
    ASSERT_EQ(Cli(d.dir.path(), {"verify"}).code, 0);
    std::string page, size;
    ASSERT_EQ(testutil::RunCommand("sqlite3 '" + d.Db() +
                                       "' \"PRAGMA wal_checkpoint(TRUNCATE); SELECT pageno FROM "
                                       "dbstat WHERE name = 'acts_by_number' AND pagetype = 'leaf' LIMIT 1\" | tail -1",
                                   &page),
              0);
    testutil::RunCommand("sqlite3 '" + d.Db() + "' 'PRAGMA page_size'", &size);
    const long pageNo = std::atol(page.c_str()), pageSize = std::atol(size.c_str());
    ASSERT_GT(pageNo, 1);
    ASSERT_GT(pageSize, 0);
    std::string bytes = ReadFile(d.Db());
    ASSERT_GE(static_cast<long>(bytes.size()), pageNo * pageSize);
    // The page's cells (its last half) overwritten.
    for (long i = (pageNo - 1) * pageSize + pageSize / 2; i < pageNo * pageSize; ++i)
        bytes[static_cast<std::size_t>(i)] = '\x55';
    WriteFile(d.Db(), bytes);
    const CliRun r = Cli(d.dir.path(), {"verify"});
    EXPECT_NE(r.code, 0);
    EXPECT_NE((r.out + r.err).find("повреждён"), std::string::npos) << r.out << r.err;
}

// An act hidden from the list through the list's index alone (the index made again
// without it, its pages sound, the entries untouched) is found by the integrity check
// too, which compares each index with its table.
TEST(RegisterCli, VerifyFindsAnActHiddenFromTheListsIndex) {
    RegisterDir d;
    RecordThree(d);
    RegisterFilter march;
    march.fromDay = 20060301;
    march.toDay = 20060331;
    const auto listed = [&] {
        EXPECT_TRUE(d.Open(RegisterCreate::Never));
        const std::size_t n = d.reg->Query(march, 0, 10).size();
        d.reg.reset();
        return n;
    };
    ASSERT_EQ(listed(), 2u);
    const char kIndex[] = "CREATE INDEX acts_by_day ON entries(day, seq, search) WHERE search IS NOT NULL";
    const auto setIndexSql = [&](const std::string& sql) {
        RawDb raw(d.Db());
        ASSERT_EQ(raw.Exec("PRAGMA writable_schema = ON; UPDATE sqlite_schema SET sql = '" + sql +
                           "' WHERE name = 'acts_by_day'"),
                  SQLITE_OK);
    };
    setIndexSql(std::string(kIndex) + " AND seq != 2");
    ASSERT_EQ(RawDb(d.Db()).Exec("REINDEX acts_by_day"), SQLITE_OK);
    setIndexSql(kIndex);
    ASSERT_EQ(listed(), 1u);
    const CliRun r = Cli(d.dir.path(), {"verify"});
    EXPECT_EQ(r.code, 1);
    EXPECT_NE(r.out.find("повреждён"), std::string::npos) << r.out << r.err;
}

// Summaries list grades in natural order and suppliers by Russian rules (letter case
// and ё ignored), whatever order the register gives them in.
TEST(RegisterCli, SummaryOrdersGradesNaturallyAndSuppliersAsRussian) {
    RegisterSummary s;
    for (const char* g : {"12А", "3А", "1А", "5А", "Б26", "Б3"}) s.grades.push_back({g, 1, 1});
    for (const char* n : {"Жук", "ёлка", "Елена", "апельсин", "ООО Альфа", "ооо альфа-2", "Zeta"})
        s.suppliers.push_back({n, 1, 1});
    RegisterFilter year;
    year.fromDay = 20060101;
    year.toDay = 20061231;
    const std::string text = SummaryText(year, s);
    std::vector<std::size_t> at;
    for (const char* name : {"  1А ", "  3А ", "  5А ", "  12А ", "  Б3 ", "  Б26 "}) at.push_back(text.find(name));
    EXPECT_TRUE(std::is_sorted(at.begin(), at.end())) << text;
    at.clear();
    for (const char* name :
         {"  Zeta ", "  апельсин ", "  Елена ", "  ёлка ", "  Жук ", "  ООО Альфа ", "  ооо альфа-2 "})
        at.push_back(text.find(name));
    EXPECT_EQ(std::count(at.begin(), at.end(), std::string::npos), 0) << text;
    EXPECT_TRUE(std::is_sorted(at.begin(), at.end())) << text;
}

// An entry and its code as a person copies them from paper, and what is not that.
TEST(RegisterCli, EntryAndCodeAsAPaperGivesThem) {
    struct Case {
        const char* text;
        std::int64_t entry;  // 0: refused
    };
    const Case cases[] = {
        {"3:1a2b-3c4d-5e6f-7a8b", 3},   {"123 1A2B-3C4D-5E6F-7A8B", 123}, {" 12, 1a2b3c4d5e6f7a8b.", 12},
        {"7:1a2b 3c4d 5e6f 7a8b", 7},   {"0:1a2b-3c4d-5e6f-7a8b", 0},     {"x:1a2b-3c4d-5e6f-7a8b", 0},
        {"3:1a2b-3c4d-5e6f", 0},        {"3:1a2b-3c4d-5e6f-7a8b-9", 0},   {"31a2b-3c4d-5e6f-7a8b", 0},
        {"3:1a2b-3c4d-5e6f-7a8g", 0},   {"", 0},                          {"3:", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        std::int64_t entry = 0;
        std::string code;
        EXPECT_EQ(ParseEntryCode(c.text, &entry, &code), c.entry != 0);
        if (c.entry == 0) continue;
        EXPECT_EQ(entry, c.entry);
        EXPECT_EQ(code, "1a2b-3c4d-5e6f-7a8b");
    }
}
