// "skravel register ...": the commands on a real register, in process and through
// the real program's main.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <cstdio>
#include <sstream>
#include <filesystem>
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

struct CliRun {
    int code;
    std::string out, err;
};

CliRun Cli(const std::string& dir, const std::vector<std::string>& args) {
    std::ostringstream out, err;
    const int code = RunRegisterCommand(args, dir, out, err);
    return {code, out.str(), err.str()};
}

bool HasCyrillic(const std::string& s) {
    return s.find("\xD0") != std::string::npos || s.find("\xD1") != std::string::npos;
}

// Two acts of March 2006 and one of April; the supplier of the first needs quoting.
void RecordThree(RegisterDir& d) {
    ASSERT_TRUE(d.Open());
    SqliteRegister& r = *d.reg;
    ASSERT_TRUE(r.RecordAct(RegisterEntryKind::Prepared,
                            MakeActImage(57, "3 марта 2006 г. (9:05)", "ООО \"Лом; Металл\"", "17/2006-П",
                                         "А 123 ВС 77", {{"3А", 10000, 2000, 5}, {"5А", 1234, 0, 3}}),
                            "", At(2006, 3, 3), ""));
    ASSERT_TRUE(r.RecordAct(
        RegisterEntryKind::Prepared,
        MakeActImage(58, "31 марта 2006 г. (17:40)", "ИП Петров", nullptr, nullptr, {{"3А", 4870, 1320, 2}}), "",
        At(2006, 3, 31), ""));
    ASSERT_TRUE(
        r.RecordAct(RegisterEntryKind::Prepared,
                    MakeActImage(59, "1 апреля 2006 г. (8:00)", "ИП Петров", nullptr, nullptr, {{"12А", 900, 100, 0}}),
                    "", At(2006, 4, 1), ""));
    d.reg.reset();
}

}  // namespace

TEST(RegisterCli, ExportWritesOneCsvLinePerTableRow) {
    RegisterDir d;
    RecordThree(d);
    const std::string expected =
        "\xEF\xBB\xBF"
        "Номер;Дата;Поставщик;Договор;Автомашина;Марка;Брутто, кг;Тара, кг;Засор, %;Нетто, кг\r\n"
        "57;03.03.2006;\"ООО \"\"Лом; Металл\"\"\";17/2006-П;А 123 ВС 77;3А;10000;2000;5;" +
        std::to_string(NetWeight(10000, 2000, 5)) +
        "\r\n"
        "57;03.03.2006;\"ООО \"\"Лом; Металл\"\"\";17/2006-П;А 123 ВС 77;5А;1234;0;3;" +
        std::to_string(NetWeight(1234, 0, 3)) +
        "\r\n"
        "58;31.03.2006;ИП Петров;;;3А;4870;1320;2;" +
        std::to_string(NetWeight(4870, 1320, 2)) + "\r\n";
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
                                 "  12А — актов: 1, нетто: " + std::to_string(n59) + " кг\n"
                                 "  3А — актов: 2, нетто: " + std::to_string(NetWeight(10000, 2000, 5) + n58) + " кг\n"
                                 "  5А — актов: 1, нетто: " + std::to_string(NetWeight(1234, 0, 3)) + " кг\n\n"
                                 "По поставщикам:\n"
                                 "  ИП Петров — актов: 2, нетто: " + std::to_string(n58 + n59) + " кг\n"
                                 "  ООО \"Лом; Металл\" — актов: 1, нетто: " + std::to_string(n57) + " кг\n";
    // clang-format on
    EXPECT_EQ(s.out, expected);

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
        raw.Exec("DROP TRIGGER entries_append_only_d; DROP TRIGGER rows_append_only_d;"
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
                                               {{"3А", 700, 200, 0}})));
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
    RegisterDir empty;
    RegisterDir damaged;
    WriteFile(damaged.Db(), "SQLite format 3");
    struct Case {
        const char* name;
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
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const CliRun r = Cli(c.dir->dir.path(), c.args);
        EXPECT_EQ(r.code, 2);
        EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
        EXPECT_TRUE(HasCyrillic(r.err));
    }
    EXPECT_FALSE(testutil::FileExists(empty.Db()));
    EXPECT_EQ(ReadFile(damaged.Db()), "SQLite format 3");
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
    EXPECT_NE(out.find("\r\n59;01.04.2006;ИП Петров;;;12А;900;100;0;800\r\n"), std::string::npos) << out;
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
    const std::string tail[] = {";весы\r\n", ";весы/вручную\r\n", ";вручную\r\n", ";вручную\r\n", ";весы\r\n"};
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
    EXPECT_NE(line.find(";Нетто, кг;Источник веса\r"), std::string::npos) << line;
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
