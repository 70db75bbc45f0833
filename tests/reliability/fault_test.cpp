// Write failures, hostile INI files, act files from the fuzz corpora and the act
// number across a crash, all on the real start-up, shutdown, list and act code in
// temporary directories.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "act/act.h"
#include "act/act_image.h"
#include "actfile/actfile.h"
#include "child_process.h"
#include "common/core_run.h"
#include "common/test_util.h"
#include "platform/cp1251.h"
#include "platform/profile.h"
#include "program/program.h"
#include "recording_ui.h"
#include "render/draw_act.h"
#include "render/recording_device.h"
#include "shell/startup.h"
#include "storage/ini_access.h"
#include "storage/string_list.h"

namespace {

using namespace std::string_literals;
using testutil::ReadFile;
using testutil::TempDir;
using testutil::WriteFile;

std::string Crlf(const std::string& lf) {
    std::string out;
    for (char c : lf) {
        if (c == '\n') out += '\r';
        out += c;
    }
    return out;
}

// One run of the program's core, with a file chooser too.
struct Office : CoreRun {
    PathChooser chooser;
    Office() {
        clock.now = {2024, 3, 5, 9, 7};
        clock.step = 10;  // the tick counter moves 10 ms a reading
        p.platform.fileChooser = &chooser;
    }
    // Puts a one-row act with this supplier into the draft.
    void Draft(const char* supplier) {
        p.act.draft.supplier = Append(p.heap, p.shell.supplierList, supplier);
        p.act.draft.rowCount = 1;
        p.act.draft.rows[0] = ActRow{"3A", 1000, 200, 5};
    }
};

// What a fresh reader finds in a file.
std::string ReadValue(const std::string& path, const char* section, const char* key) {
    ProfileStore store;
    char buffer[256];
    store.Read(path, section, key, buffer, sizeof buffer);
    return buffer;
}

std::vector<std::string> LeftoverTemps(const std::string& dir) {
    std::vector<std::string> out;
    for (const auto& e : std::filesystem::directory_iterator(dir)) {
        const std::string name = e.path().filename().string();
        if (name != "skravel.prm" && name != "skravel.l" && name != "skravel.lck" && name.rfind("act", 0) != 0)
            out.push_back(name);
    }
    return out;
}

std::string Suppliers(int n, int skip = 0, int announced = -1) {
    std::string s = "[Common]\npCount=" + std::to_string(announced < 0 ? n : announced) + "\n[Postav]\n";
    for (int k = 1; k <= n; ++k)
        if (k != skip) s += std::to_string(k) + "=Supplier " + std::to_string(k) + "\n";
    return Crlf(s);
}

const std::string kSettings = Crlf("[Common]\nGCnt=1\nExec=0\nNmb=41\nMode=0\n[GOST]\n1=3A\n");

// ---------------------------------------------------------------------------
// Write failures

struct HookCase {
    const char* name;
    ProfileStore::WriteStage stage;
    int error;
};

class InjectedFault : public ::testing::TestWithParam<HookCase> {};

// A failing file layer at shutdown: the operator is told once, both files stay
// the complete files they were, no temporary file is left, the program goes on.
TEST_P(InjectedFault, ShutdownKeepsTheOldFilesAndTellsTheOperator) {
    const HookCase& c = GetParam();
    TempDir dir;
    WriteFile(dir.file("skravel.prm"), kSettings);
    WriteFile(dir.file("skravel.l"), Suppliers(50));
    Office run;
    ASSERT_EQ(run.Start(dir.path()), StartResult::Run);
    ASSERT_EQ(run.p.shell.supplierList.count, 50u);
    Append(run.p.heap, run.p.shell.supplierList, "New supplier");
    run.p.shell.stateFlags |= kSuppliersAdded;
    const std::string settings = ReadFile(dir.file("skravel.prm"));
    const std::string lists = ReadFile(dir.file("skravel.l"));
    ASSERT_NE(settings.find("Exec=1"), std::string::npos);

    run.store.SetFaultHook([&](ProfileStore::WriteStage s) { return s == c.stage ? c.error : 0; });
    run.ui.systemErrors.clear();
    ShutDown(run.p);

    ASSERT_EQ(run.ui.systemErrors.size(), 1u);
    EXPECT_EQ(run.ui.systemErrors[0].first, c.error);
    EXPECT_NE(run.ui.systemErrors[0].second.find("skravel.l"), std::string::npos);
    EXPECT_EQ(ReadFile(dir.file("skravel.prm")), settings);
    EXPECT_EQ(ReadFile(dir.file("skravel.l")), lists);
    EXPECT_TRUE(LeftoverTemps(dir.path()).empty());

    // The same program state saves once the file layer works again.
    run.store.SetFaultHook(nullptr);
    run.ui.systemErrors.clear();
    ShutDown(run.p);
    EXPECT_TRUE(run.ui.systemErrors.empty());
    EXPECT_EQ(ReadValue(dir.file("skravel.l"), "Common", "pCount"), "51");
    EXPECT_EQ(ReadValue(dir.file("skravel.l"), "Postav", "51"), "New supplier");
    EXPECT_EQ(ReadValue(dir.file("skravel.prm"), "Common", "Exec"), "0");
}

INSTANTIATE_TEST_SUITE_P(Stages, InjectedFault,
                         ::testing::Values(HookCase{"open", ProfileStore::WriteStage::kOpen, ENOSPC},
                                           HookCase{"write", ProfileStore::WriteStage::kWrite, EIO},
                                           HookCase{"sync", ProfileStore::WriteStage::kSync, EIO},
                                           HookCase{"rename", ProfileStore::WriteStage::kRename, EXDEV}),
                         [](const auto& c) { return std::string(c.param.name); });

// The lists file is saved, then the settings file fails (its grade list, the
// number and the marker): the operator is told about the settings file, the lists
// file is the new one, the settings file the old complete one.
TEST(InjectedFaultOnSettings, ListsSavedSettingsKept) {
    TempDir dir;
    WriteFile(dir.file("skravel.prm"), Crlf("[Common]\nGCnt=3\nExec=0\nNmb=41\nMode=0\n[GOST]\n1=3A\n3=5A\n"));
    WriteFile(dir.file("skravel.l"), Suppliers(5));
    Office run;
    ASSERT_EQ(run.Start(dir.path()), StartResult::Run);
    ASSERT_TRUE(run.p.shell.stateFlags & kGostChanged);
    Append(run.p.heap, run.p.shell.supplierList, "New supplier");
    run.p.shell.stateFlags |= kSuppliersAdded;
    const std::string settings = ReadFile(dir.file("skravel.prm"));
    int opens = 0;
    run.store.SetFaultHook([&](ProfileStore::WriteStage stage) {
        return stage == ProfileStore::WriteStage::kOpen && ++opens > 1 ? EIO : 0;
    });
    run.ui.systemErrors.clear();
    ShutDown(run.p);
    ASSERT_EQ(run.ui.systemErrors.size(), 1u);
    EXPECT_EQ(run.ui.systemErrors[0].first, EIO);
    EXPECT_NE(run.ui.systemErrors[0].second.find("skravel.prm"), std::string::npos);
    EXPECT_EQ(ReadFile(dir.file("skravel.prm")), settings);
    EXPECT_EQ(ReadValue(dir.file("skravel.l"), "Postav", "6"), "New supplier");
    EXPECT_TRUE(LeftoverTemps(dir.path()).empty());
}

// The children below (testutil::InChildWithFileLimit) end with the number of failed
// expectations, or 100 + the step that went wrong.
using testutil::InChildWithFileLimit;

// For a child's exit status: how many of the expectations fail that the operator
// was told exactly once, and of `error`.
int FailuresUnlessToldOnce(const RecordingUi& ui, int error) {
    int bad = 0;
    bad += ui.systemErrors.size() != 1;
    bad += ui.systemErrors.empty() || ui.systemErrors[0].first != error;
    return bad;
}

// A full disk (file size limit) while 2,000 suppliers are saved: the lists file is
// the old complete file, the operator is told of EFBIG, the small settings file is
// still written and the run ends normally.
TEST(FileSizeLimit, ListsSaveFailsWholeAndIsReported) {
    TempDir dir;
    WriteFile(dir.file("skravel.prm"), kSettings);
    const std::string lists = Suppliers(2000);
    WriteFile(dir.file("skravel.l"), lists);
    ASSERT_GT(lists.size(), 16384u);
    const int status = InChildWithFileLimit(16384, [&] {
        Office run;
        if (run.Start(dir.path()) != StartResult::Run) return 101;
        if (run.p.shell.supplierList.count != 2000) return 102;
        Append(run.p.heap, run.p.shell.supplierList, "New supplier");
        run.p.shell.stateFlags |= kSuppliersAdded;
        ShutDown(run.p);
        return FailuresUnlessToldOnce(run.ui, EFBIG);
    });
    EXPECT_EQ(status, 0);
    EXPECT_EQ(ReadFile(dir.file("skravel.l")), lists);
    EXPECT_EQ(ReadValue(dir.file("skravel.prm"), "Common", "Exec"), "0");
    EXPECT_TRUE(LeftoverTemps(dir.path()).empty());
}

// No file may grow at all: the settings file keeps its bytes from before the run
// (the running marker cannot even be set), the operator is told once, the run goes on.
TEST(FileSizeLimit, NothingCanBeWritten) {
    TempDir dir;
    WriteFile(dir.file("skravel.prm"), kSettings);
    WriteFile(dir.file("skravel.l"), Suppliers(3, 2));  // a mismatch: repaired at load
    const std::string lists = ReadFile(dir.file("skravel.l"));
    const int status = InChildWithFileLimit(0, [&] {
        Office run;
        if (run.Start(dir.path()) != StartResult::Run) return 101;
        if (run.p.shell.supplierList.count != 2) return 102;
        run.Draft("Supplier X");
        if (!AssembleImage(run.p)) return 103;
        ShutDown(run.p);
        return FailuresUnlessToldOnce(run.ui, EFBIG);
    });
    EXPECT_EQ(status, 0);
    EXPECT_EQ(ReadFile(dir.file("skravel.prm")), kSettings);
    EXPECT_EQ(ReadFile(dir.file("skravel.l")), lists);
    EXPECT_TRUE(LeftoverTemps(dir.path()).empty());
}

// The start-up directory lies under a regular file, or is one: there is no folder
// for the files. The start stops with NOSTARTDIR; nothing is written anywhere and
// the regular file is untouched.
TEST(PathThroughFile, StartStopsAndWritesNothing) {
    TempDir dir;
    WriteFile(dir.file("plain"), "not a directory\n");
    for (const std::string& start : {dir.file("plain") + "/office", dir.file("plain")}) {
        SCOPED_TRACE(start);
        Office run;
        ASSERT_EQ(run.Start(start), StartResult::Cancelled);
        EXPECT_EQ(run.ui.shown, std::vector<std::string>{"NOSTARTDIR"});
        EXPECT_TRUE(run.ui.systemErrors.empty());
        EXPECT_EQ(ReadFile(dir.file("plain")), "not a directory\n");
        EXPECT_EQ(LeftoverTemps(dir.path()), std::vector<std::string>{"plain"});
    }
}

// The settings file is a directory: it reads as empty and cannot be written.
TEST(PathThroughFile, SettingsFileIsADirectory) {
    TempDir dir;
    std::filesystem::create_directory(dir.file("skravel.prm"));
    WriteFile(dir.file("skravel.l"), Suppliers(3));
    const std::string lists = ReadFile(dir.file("skravel.l"));
    Office run;
    ASSERT_EQ(run.Start(dir.path()), StartResult::Run);
    EXPECT_EQ(run.p.shell.supplierList.count, 3u);
    ShutDown(run.p);
    ASSERT_EQ(run.ui.systemErrors.size(), 1u);
    EXPECT_EQ(ReadFile(dir.file("skravel.l")), lists);
    EXPECT_TRUE(std::filesystem::is_directory(dir.file("skravel.prm")));
}

// Saving an act file into a folder that cannot hold it: the operator is told and
// a file of that name elsewhere is never touched; an existing act file that cannot
// be replaced (size limit) keeps its old bytes.
TEST(ActFileWrite, FailuresAreReportedAndLoseNothing) {
    TempDir dir;
    WriteFile(dir.file("skravel.prm"), kSettings);
    WriteFile(dir.file("plain"), "x");
    Office run;
    ASSERT_EQ(run.Start(dir.path()), StartResult::Run);
    run.Draft("Supplier X");
    ASSERT_TRUE(AssembleImage(run.p));
    run.ui.systemErrors.clear();

    run.chooser.path = dir.file("plain") + "/akt41._am";
    SaveActFile(run.p);
    ASSERT_EQ(run.ui.systemErrors.size(), 1u);
    EXPECT_EQ(run.ui.systemErrors[0].first, ENOTDIR);
    EXPECT_EQ(ReadFile(dir.file("plain")), "x");

    const std::string old = "an older act file";
    WriteFile(dir.file("act41._am"), old);
    run.chooser.path = dir.file("act41._am");
    const int status = InChildWithFileLimit(8, [&] {
        RecordingUi ui;
        run.p.platform.ui = &ui;
        SaveActFile(run.p);
        return ui.systemErrors.size() == 1 && ui.systemErrors[0].first == EFBIG ? 0 : 1;
    });
    EXPECT_EQ(status, 0);
    EXPECT_EQ(ReadFile(dir.file("act41._am")), old);

    // And it still saves when it can.
    run.ui.systemErrors.clear();
    SaveActFile(run.p);
    EXPECT_TRUE(run.ui.systemErrors.empty());
    const std::string saved = ReadFile(dir.file("act41._am"));
    ASSERT_GE(saved.size(), 4u);
    EXPECT_EQ(saved.substr(saved.size() - 4), std::string("_am\0", 4));
}

// ---------------------------------------------------------------------------
// Hostile settings and lists files

const std::string kMegaValue(1 << 20, 'A');

struct HostileCase {
    const char* name;
    std::string settings;
    std::string lists;  // empty: no lists file
    std::vector<std::string> gost, suppliers, vehicles;
    std::uint32_t nextAct;
    std::uint8_t flags;           // StateFlags after start-up
    std::uint64_t maxOperations;  // profile reads + writes + deletes + listings at start-up
};

std::vector<std::string> Texts(const StringList& l) {
    std::vector<std::string> out;
    for (std::uint32_t i = 0; i < l.count; ++i) out.emplace_back(l.At(i));
    return out;
}

class HostileFiles : public ::testing::TestWithParam<HostileCase> {};

// Each file is read as the INI rules say, in a number of profile operations that
// depends on the file's content, never on the counts it announces; the shutdown
// writes complete files that the next start reads back.
TEST_P(HostileFiles, ReadAsTheRulesSayAndSurviveARun) {
    const HostileCase& c = GetParam();
    TempDir dir;
    WriteFile(dir.file("skravel.prm"), c.settings);
    if (!c.lists.empty()) WriteFile(dir.file("skravel.l"), c.lists);
    {
        Office run;
        ASSERT_EQ(run.Start(dir.path()), StartResult::Run);
        const auto& n = run.store.counters();
        const std::uint64_t ops = n.reads + n.writes + n.deletes + n.keyListings + n.sectionWalks;
        EXPECT_LE(ops, c.maxOperations);
        EXPECT_EQ(Texts(run.p.shell.gostList), c.gost);
        EXPECT_EQ(Texts(run.p.shell.supplierList), c.suppliers);
        EXPECT_EQ(Texts(run.p.shell.vehicleList), c.vehicles);
        EXPECT_EQ(run.p.shell.nextActNumber, c.nextAct);
        EXPECT_EQ(run.p.shell.stateFlags, c.flags);
        EXPECT_TRUE(run.ui.shown.empty());
        EXPECT_TRUE(run.ui.systemErrors.empty());
        ShutDown(run.p);
        EXPECT_TRUE(run.ui.systemErrors.empty());
    }
    // The next run reads the same lists, with nothing left to repair.
    Office again;
    ASSERT_EQ(again.Start(dir.path()), StartResult::Run);
    EXPECT_TRUE(again.ui.shown.empty());
    EXPECT_EQ(Texts(again.p.shell.gostList), c.gost);
    EXPECT_EQ(Texts(again.p.shell.supplierList), c.suppliers);
    EXPECT_EQ(Texts(again.p.shell.vehicleList), c.vehicles);
    EXPECT_EQ(again.p.shell.stateFlags, 0);
    EXPECT_EQ(again.p.shell.nextActNumber, c.nextAct);
}

// Windows-1251 text as Notepad saves it as "Unicode": UTF-16 little-endian with its mark.
std::string NotepadUnicode(const std::string& cp1251) { return "\xFF\xFE" + HeldToUtf16(cp1251, Utf16Order::kLittle); }

const std::string kUtf8Lom = "\xD0\x9E\xD0\x9E\xD0\x9E \xD0\x9B\xD0\xBE\xD0\xBC";  // ООО Лом in UTF-8
const std::string kCp1251Lom = "\xCE\xCE\xCE \xCB\xEE\xEC";

std::vector<HostileCase> HostileCases() {
    const std::string a255(255, 'A');
    std::vector<HostileCase> v;
    // clang-format off
    v.push_back({"megabyte_lines",
                 Crlf("[Common]\nGCnt=2\nExec=0\nNmb=7\nDst=" + kMegaValue + "\n[GOST]\n1=" + kMegaValue +
                      "\n2=3A\n"),
                 Crlf("[Common]\npCount=1\n[Postav]\n1=" + kMegaValue + "\n"),
                 {a255, "3A"}, {a255}, {}, 7, 0, 40});
    v.push_back({"nul_bytes",
                 "[Common]\r\nGCnt=2\r\nExec=0\0001\r\nNmb=12\0003\r\n[GOST]\r\n1=ab\0cd\r\n2=\0x\r\n"s,
                 "[Common]\r\npCount=1\r\n[Postav]\r\n1=\xCE\xCE\xCE\0tail\r\n"s,
                 {"ab"}, {"\xCE\xCE\xCE"}, {}, 12, kGostChanged, 40});
    v.push_back({"no_newline_at_end", "[Common]\r\nGCnt=1\r\nExec=0\r\nNmb=3\r\n[GOST]\r\n1=12A",
                 "[Common]\r\npCount=1\r\naCount=1\r\n[Autosp]\r\n1=A 123 BC\r\n[Postav]\r\n1=Last",
                 {"12A"}, {"Last"}, {"A 123 BC"}, 3, 0, 40});
    v.push_back({"counts_4294967295",
                 Crlf("[Common]\nGCnt=4294967295\nExec=0\nNmb=4294967295\n[GOST]\n1=3A\n7=5A\n"),
                 Crlf("[Common]\npCount=4294967295\naCount=4294967295\n[Postav]\n1=P1\n2=P2\n[Autosp]\n3=V3\n"),
                 {"3A", "5A"}, {"P1", "P2"}, {"V3"}, 4294967295u,
                 kGostChanged | kSuppliersRewrite | kVehiclesRewrite, 60});
    v.push_back({"duplicate_keys_and_sections",
                 Crlf("[Common]\nGCnt=2\nExec=0\nNmb=5\nNmb=9\n[GOST]\n1=first\n1=second\n2=two\n[common]\nNmb=8\n"
                      "Mode=5\n[gost]\n3=three\n"),
                 Crlf("[Common]\npCount=3\n[Postav]\n1=X\n1=Y\n2=Z\n[POSTAV]\n3=W\n[Common]\npCount=1\n"),
                 {"first", "two"}, {"X", "Z"}, {}, 5, kSuppliersRewrite, 40});
    v.push_back({"cr_only_lines", "[Common]\rGCnt=2\rExec=0\rNmb=57\r[GOST]\r1=3A\r2=5A\r",
                 "[Common]\rpCount=2\raCount=1\r[Postav]\r1=P1\r2=P2\r[Autosp]\r1=A 123 BC\r",
                 {"3A", "5A"}, {"P1", "P2"}, {"A 123 BC"}, 57, 0, 40});
    v.push_back({"lone_cr_in_crlf", "[Common]\r\nGCnt=1\rExec=0\r\nNmb=8\r\n[GOST]\r\n1=3A\r\n",
                 "[Common]\r\npCount=1\r[Postav]\r\n1=P1\r\n", {"3A"}, {"P1"}, {}, 8, 0, 40});
    v.push_back({"notepad_unicode",
                 NotepadUnicode(Crlf("[Common]\nGCnt=1\nExec=0\nNmb=12\nDst=\xC0\xCE\n[GOST]\n1=3\xC0\n")),
                 NotepadUnicode(Crlf("[Common]\npCount=1\n[Postav]\n1=" + kCp1251Lom + "\n")),
                 {"3\xC0"}, {kCp1251Lom}, {}, 12, 0, 40});
    // A UTF-8 word reads as Windows-1251; a lone UTF-8 letter ("3А") is no proof
    // of UTF-8 and reads as its bytes, as the Windows functions read it.
    v.push_back({"utf8_values",
                 Crlf("[Common]\nGCnt=2\nExec=0\nNmb=9\n[GOST]\n1=3\xD0\x90\n2=\xD0\xA1\xD1\x82 3\n"),
                 Crlf("[Common]\npCount=2\n[Postav]\n1=" + kUtf8Lom + "\n2=" + kCp1251Lom + "\n"),
                 {"3\xD0\x90", "\xD1\xF2 3"}, {kCp1251Lom, kCp1251Lom}, {}, 9, 0, 40});
    v.push_back({"garbage_bytes", "\xFF\xFE\x00\x01[Com"s + "\r\n=\r\n[]\r\n[[x]]=\r\n;;\r\n",
                 std::string(300, '\0'), {}, {}, {}, 1, 0, 40});
    // clang-format on
    return v;
}

INSTANTIATE_TEST_SUITE_P(Files, HostileFiles, ::testing::ValuesIn(HostileCases()),
                         [](const auto& c) { return std::string(c.param.name); });

// A lone carriage return ends a line, as the Windows functions read it: "3=B\rC"
// is the entry "B" and a line "C" that is no key. The list is repaired at exit and
// loses none of its entries.
TEST(HostileFiles, CarriageReturnInsideAValueEndsTheLine) {
    TempDir dir;
    WriteFile(dir.file("skravel.prm"), kSettings);
    // pCount 4 with key 2 missing: the start repairs the list at exit.
    WriteFile(dir.file("skravel.l"), "[Common]\npCount=4\n[Postav]\n1=A\n3=B\rC\n4=D\n");
    {
        Office run;
        ASSERT_EQ(run.Start(dir.path()), StartResult::Run);
        ASSERT_EQ(Texts(run.p.shell.supplierList), (std::vector<std::string>{"A", "B", "D"}));
        ShutDown(run.p);
        EXPECT_TRUE(run.ui.systemErrors.empty());
    }
    Office again;
    ASSERT_EQ(again.Start(dir.path()), StartResult::Run);
    EXPECT_EQ(Texts(again.p.shell.supplierList), (std::vector<std::string>{"A", "B", "D"}));
    EXPECT_EQ(again.p.shell.stateFlags, 0);
}

// Files Notepad saved as "Unicode" stay in UTF-16 through a run; a value written
// in UTF-8 stays as it is on disk while nothing writes its key.
TEST(HostileFiles, UnicodeFilesKeepTheirForm) {
    TempDir dir;
    const std::string settings = Crlf("[Common]\nGCnt=1\nExec=0\nNmb=12\nDst=\xC0\xCE\nMode=0\n[GOST]\n1=3\xC0\n");
    WriteFile(dir.file("skravel.prm"), NotepadUnicode(settings));
    const std::string lists = Crlf("[Common]\npCount=1\n[Postav]\n1=" + kUtf8Lom + "\n");
    WriteFile(dir.file("skravel.l"), lists);
    {
        Office run;
        ASSERT_EQ(run.Start(dir.path()), StartResult::Run);
        EXPECT_EQ(ReadFile(dir.file("skravel.prm")).substr(0, 2), "\xFF\xFE");
        EXPECT_EQ(ReadValue(dir.file("skravel.prm"), "Common", "Exec"), "1");
        ShutDown(run.p);
        EXPECT_TRUE(run.ui.systemErrors.empty());
    }
    EXPECT_EQ(ReadFile(dir.file("skravel.prm")), NotepadUnicode(settings));
    EXPECT_EQ(ReadFile(dir.file("skravel.l")), lists);
}

// The real program on the same files: it starts, reaches its main loop (the
// running marker is set) and ends normally on a termination request.
TEST_P(HostileFiles, RealProgramStartsAndEnds) {
    const HostileCase& c = GetParam();
    TempDir dir, runtime;
    WriteFile(dir.file("skravel.prm"), c.settings);
    if (!c.lists.empty()) WriteFile(dir.file("skravel.l"), c.lists);
    reliability::Child child(dir.path(), runtime.path());
    bool running = false;
    for (int i = 0; i < 3000 && !running && !child.WaitFor(0); ++i) {
        running = ReadValue(dir.file("skravel.prm"), "Common", "Exec") == "1";
        if (!running) usleep(10000);
    }
    ASSERT_TRUE(running) << "the program never set its running marker";
    usleep(200000);  // into the message loop
    child.Signal(SIGTERM);
    ASSERT_TRUE(child.WaitFor(60000)) << "the program did not end";
    const int status = child.Wait();
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    EXPECT_EQ(ReadValue(dir.file("skravel.prm"), "Common", "Exec"), "0");
}

// The megabyte lines that nothing changes stay byte for byte through a run.
TEST(HostileFiles, UntouchedLinesKeepTheirBytes) {
    TempDir dir;
    const std::string settings =
        Crlf("[Common]\nGCnt=1\nExec=0\nNmb=7\nMode=0\nDst=" + kMegaValue + "\n[GOST]\n1=" + kMegaValue + "\n");
    WriteFile(dir.file("skravel.prm"), settings);
    Office run;
    ASSERT_EQ(run.Start(dir.path()), StartResult::Run);
    ShutDown(run.p);
    EXPECT_EQ(ReadFile(dir.file("skravel.prm")), settings);
}

// ---------------------------------------------------------------------------
// Act numbers and the running marker across a crash

// An act assembled in a run that then dies (no shutdown) keeps its number: the
// next start asks DOUBLERUN and gives the next act the following number.
TEST(Crash, AssembledActNumberIsNeverIssuedAgain) {
    TempDir dir;
    WriteFile(dir.file("skravel.prm"), kSettings);
    std::uint32_t last = 0;
    for (int crash = 0; crash < 3; ++crash) {
        Office run;
        ASSERT_EQ(run.Start(dir.path()), StartResult::Run);
        EXPECT_EQ(run.ui.Count("DOUBLERUN"), crash == 0 ? 0 : 1);
        run.Draft("Supplier X");
        ASSERT_TRUE(AssembleImage(run.p));
        const std::uint32_t number = ReadU32(run.p.act.image, kImageActNumber);
        EXPECT_EQ(number, 41u + static_cast<std::uint32_t>(crash));
        EXPECT_GT(number, last);
        last = number;
        // The run ends here without its shutdown.
        EXPECT_EQ(ReadValue(dir.file("skravel.prm"), "Common", "Exec"), "1");
    }
}

// A lists file whose count announces more entries than it holds is repaired at
// exit: the keys above the loaded list are removed together with the shifted
// entries. A run that dies before its exit must not lose an entry.
TEST(Crash, LoadRepairSurvivesACrash) {
    TempDir dir;
    WriteFile(dir.file("skravel.prm"), kSettings);
    WriteFile(dir.file("skravel.l"), Suppliers(4, 3));  // pCount=4, keys 1, 2, 4
    {
        Office run;
        ASSERT_EQ(run.Start(dir.path()), StartResult::Run);
        ASSERT_EQ(Texts(run.p.shell.supplierList),
                  (std::vector<std::string>{"Supplier 1", "Supplier 2", "Supplier 4"}));
        // The run ends here without its shutdown.
    }
    Office again;
    ASSERT_EQ(again.Start(dir.path()), StartResult::Run);
    EXPECT_EQ(Texts(again.p.shell.supplierList), (std::vector<std::string>{"Supplier 1", "Supplier 2", "Supplier 4"}));
}

// A start answered "Отменить" at DOUBLERUN leaves both files byte for byte.
TEST(Crash, CancelledSecondStartWritesNothing) {
    TempDir dir;
    WriteFile(dir.file("skravel.prm"), Crlf("[Common]\nGCnt=0\nExec=1\nNmb=41\n"));
    WriteFile(dir.file("skravel.l"), Suppliers(5, 3));  // would be repaired by a start
    const std::string settings = ReadFile(dir.file("skravel.prm"));
    const std::string lists = ReadFile(dir.file("skravel.l"));
    Office run;
    run.ui.standing["DOUBLERUN"] = 1;
    EXPECT_EQ(run.Start(dir.path()), StartResult::Cancelled);
    EXPECT_EQ(run.ui.Count("DOUBLERUN"), 1);
    EXPECT_EQ(run.store.counters().writes + run.store.counters().deletes, 0u);
    EXPECT_EQ(ReadFile(dir.file("skravel.prm")), settings);
    EXPECT_EQ(ReadFile(dir.file("skravel.l")), lists);
}

// ---------------------------------------------------------------------------
// Act files from the fuzz corpora through the restore path

TEST(ActFileCorpus, EveryFileIsRestoredOrRefused) {
    const std::vector<std::string> corpora = {testutil::SourcePath("fuzz/corpus/fuzz_actfile"),
                                              testutil::SourcePath("tests/data/actfile")};
    TempDir dir;
    WriteFile(dir.file("skravel.prm"), kSettings);
    Office run;
    ASSERT_EQ(run.Start(dir.path()), StartResult::Run);
    int files = 0, restored = 0;
    for (const std::string& corpus : corpora) {
        if (!std::filesystem::is_directory(corpus)) continue;
        for (const auto& e : std::filesystem::recursive_directory_iterator(corpus)) {
            if (!e.is_regular_file()) continue;
            ++files;
            run.ui.shown.clear();
            run.chooser.path = e.path().string();
            std::memset(run.p.act.image.bytes, 0xCC, sizeof run.p.act.image.bytes);
            const ActImage before = run.p.act.image;
            const int result = RestoreActFile(run.p);
            const std::string bytes = ReadFile(e.path().string());
            if (result == 1) {
                ++restored;
                EXPECT_TRUE(run.ui.shown.empty()) << e.path();
                ASSERT_LE(bytes.size(), kActImageSize);
                EXPECT_EQ(std::memcmp(run.p.act.image.bytes, bytes.data(), bytes.size()), 0) << e.path();
                // Every text of the restored act ends inside the file.
                const std::uint32_t end = static_cast<std::uint32_t>(bytes.size()) - 4;
                EXPECT_EQ(ReadU32(run.p.act.image, kImageFreePos), end);
                // And it is drawn as the preview would draw it.
                RecordingDevice device;
                const ScreenPage& screen = run.p.render.screen;
                DrawAct(device, DecodeAct(run.p.act.image), ReadRecipient(run.p), 0, screen.layout, screen.fonts,
                        screen.previewWidth);
            } else {
                EXPECT_EQ(result, 0);
                EXPECT_EQ(run.ui.shown, std::vector<std::string>{"NORESTORE"}) << e.path();
                EXPECT_EQ(std::memcmp(run.p.act.image.bytes, before.bytes, sizeof before.bytes), 0) << e.path();
            }
        }
    }
    std::printf("act files: %d, restored %d, refused %d\n", files, restored, files - restored);
}

}  // namespace
