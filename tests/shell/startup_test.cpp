// Start-up and shutdown, each case in a fresh directory, the files compared byte for byte.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <QAction>
#include <QWindow>

#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "common/core_run.h"
#include "common/recording_ui.h"
#include "harness.h"
#include "resources/ids.h"
#include "shell/startup.h"
#include "storage/string_list.h"

using shelltest::Harness;
using testutil::ReadFile;
using testutil::TempDir;
using testutil::WriteFile;

namespace {

using Keys = std::initializer_list<std::pair<const char*, const char*>>;

// A settings file: section Common with these keys in this order, then the grade list.
std::string Settings(Keys common) {
    // The keys keep the order given here, because the tests compare whole files and a rewritten
    // value stays in its place. Settings({{"GCnt", "1"}, {"Exec", "0"}}) gives the lines
    // "[Common]", "GCnt=1", "Exec=0", "[GOST]" and "1=3A", each ending in CR LF. The list holds
    // one grade, so a GCnt of more than 1 would itself be repaired and change the bytes.
    std::string s = "[Common]\r\n";
    for (const auto& [key, value] : common) s += std::string(key) + "=" + value + "\r\n";
    return s + "[GOST]\r\n1=3A\r\n";
}

// Written as Windows-1251 bytes, since the settings file is compared byte for byte and the source
// text itself is UTF-8. A first start stores it under Dst.
const char kDst[] = "\xCE\xCE\xCE \"\xD2\xE0\xEB\xFC\xE2\xE8\xF0\xE0\"";  // ООО "Тальвира"
// Both counts agree with the entries present, so a run that adds no name has nothing to repair or
// save and leaves these bytes alone.
const char kLists[] = "[Common]\r\npCount=1\r\naCount=1\r\n[Postav]\r\n1=P\r\n[Autosp]\r\n1=A\r\n";
// What a run leaves when it found no lists file: a supplier count of 0 and no aCount key at all.
const char kNewLists[] = "[Common]\r\npCount=0\r\n";

enum Question { kNone, kContinue, kCancel };

// An empty string or a null pointer means "missing" on the way in and "unchanged" on the way out.
// A case with lists null must therefore give listsAfter, because the fallback would otherwise
// compare the file with a null pointer.
struct StartCase {
    const char* name;
    std::string prm;         // empty: no settings file
    const char* lists;       // null: no lists file
    Question question;       // DOUBLERUN: not shown, or its answer
    std::string prmAfter;    // empty: byte for byte as before
    const char* listsAfter;  // null: byte for byte as before
    std::uint32_t number;    // NextActNumber after start-up
    // The bit 0x80 marks a Mode that has to be written at exit. It is set when the key is missing
    // or out of range, as 128 is, and does not reach the file: 0x80 is stored as Mode=0.
    std::uint8_t options;    // OptionFlags after start-up
};

}  // namespace

// Runs start-up and an immediate F10 for each row, then checks the dialogs, both files and the
// resulting state. Nmb is read up to the first non-digit, so "12x" gives 12 and "x12" gives 0, and
// the key is rewritten to match. Exec asks its question for "1" and "01" but not for "000", an
// empty value or a missing key. A key that was missing is appended at the end of its section,
// while one that is there is rewritten in place.
TEST(StartUpShutDown, Scenarios) {
    const std::string firstStart =
        std::string("[Common]\r\nGCnt=0\r\nExec=0\r\nDst=") + kDst + "\r\nNmb=1\r\nMode=0\r\n";
    // clang-format off
    const StartCase cases[] = {
        {"first start", "", nullptr, kNone, firstStart, kNewLists, 1, 0x80},
        {"lists file missing",
         Settings({{"GCnt", "1"}, {"Exec", "0"}, {"Dst", "X"}, {"Nmb", "7"}, {"Mode", "0"}}), nullptr, kNone,
         "", kNewLists, 7, 0},
        {"Exec 1, continue",
         Settings({{"GCnt", "1"}, {"Exec", "1"}, {"Nmb", "7"}, {"Mode", "0"}}), kLists, kContinue,
         Settings({{"GCnt", "1"}, {"Exec", "0"}, {"Nmb", "7"}, {"Mode", "0"}}), nullptr, 7, 0},
        {"Exec 1, cancel",
         Settings({{"GCnt", "1"}, {"Exec", "1"}, {"Nmb", "7"}, {"Mode", "0"}}), kLists, kCancel,
         "", nullptr, 1, 0x80},
        {"Exec 01",
         Settings({{"GCnt", "1"}, {"Exec", "01"}, {"Nmb", "7"}, {"Mode", "0"}}), kLists, kContinue,
         Settings({{"GCnt", "1"}, {"Exec", "0"}, {"Nmb", "7"}, {"Mode", "0"}}), nullptr, 7, 0},
        {"Exec 01, cancel",
         Settings({{"GCnt", "1"}, {"Exec", "01"}, {"Nmb", "7"}, {"Mode", "0"}}), kLists, kCancel,
         "", nullptr, 1, 0x80},
        {"Exec 000",
         Settings({{"GCnt", "1"}, {"Exec", "000"}, {"Nmb", "7"}, {"Mode", "0"}}), kLists, kNone,
         Settings({{"GCnt", "1"}, {"Exec", "0"}, {"Nmb", "7"}, {"Mode", "0"}}), nullptr, 7, 0},
        {"Exec empty",
         Settings({{"GCnt", "1"}, {"Exec", ""}, {"Nmb", "7"}, {"Mode", "0"}}), kLists, kNone,
         Settings({{"GCnt", "1"}, {"Exec", "0"}, {"Nmb", "7"}, {"Mode", "0"}}), nullptr, 7, 0},
        {"Exec missing",
         Settings({{"GCnt", "1"}, {"Nmb", "7"}, {"Mode", "0"}}), kLists, kNone,
         Settings({{"GCnt", "1"}, {"Nmb", "7"}, {"Mode", "0"}, {"Exec", "0"}}), nullptr, 7, 0},
        {"Mode 5",
         Settings({{"GCnt", "1"}, {"Exec", "0"}, {"Nmb", "7"}, {"Mode", "5"}}), kLists, kNone,
         "", nullptr, 7, 5},
        {"Mode 127",
         Settings({{"GCnt", "1"}, {"Exec", "0"}, {"Nmb", "7"}, {"Mode", "127"}}), kLists, kNone,
         "", nullptr, 7, 127},
        {"Mode 128",
         Settings({{"GCnt", "1"}, {"Exec", "0"}, {"Nmb", "7"}, {"Mode", "128"}}), kLists, kNone,
         Settings({{"GCnt", "1"}, {"Exec", "0"}, {"Nmb", "7"}, {"Mode", "0"}}), nullptr, 7, 0x80},
        {"Mode letters",
         Settings({{"GCnt", "1"}, {"Exec", "0"}, {"Nmb", "7"}, {"Mode", "abc"}}), kLists, kNone,
         "", nullptr, 7, 0},
        {"Mode missing",
         Settings({{"GCnt", "1"}, {"Exec", "0"}, {"Nmb", "7"}}), kLists, kNone,
         Settings({{"GCnt", "1"}, {"Exec", "0"}, {"Nmb", "7"}, {"Mode", "0"}}), nullptr, 7, 0x80},
        {"Nmb missing",
         Settings({{"GCnt", "1"}, {"Exec", "0"}, {"Mode", "0"}}), kLists, kNone,
         Settings({{"GCnt", "1"}, {"Exec", "0"}, {"Mode", "0"}, {"Nmb", "1"}}), nullptr, 1, 0},
        {"Nmb x12",
         Settings({{"GCnt", "1"}, {"Exec", "0"}, {"Nmb", "x12"}, {"Mode", "0"}}), kLists, kNone,
         Settings({{"GCnt", "1"}, {"Exec", "0"}, {"Nmb", "0"}, {"Mode", "0"}}), nullptr, 0, 0},
        {"Nmb 12x",
         Settings({{"GCnt", "1"}, {"Exec", "0"}, {"Nmb", "12x"}, {"Mode", "0"}}), kLists, kNone,
         Settings({{"GCnt", "1"}, {"Exec", "0"}, {"Nmb", "12"}, {"Mode", "0"}}), nullptr, 12, 0},
        {"GCnt above the grades present",
         "[Common]\r\nGCnt=3\r\nExec=0\r\nNmb=7\r\nMode=0\r\n[GOST]\r\n1=3A\r\n3=5A\r\n", kLists, kNone,
         "[Common]\r\nGCnt=2\r\nExec=0\r\nNmb=7\r\nMode=0\r\n[GOST]\r\n1=3A\r\n2=5A\r\n", nullptr, 7, 0},
        // A damaged count with grades present: the grades are kept, the count repaired.
        {"GCnt not a number, grades present",
         "[Common]\r\nGCnt=abc\r\nExec=0\r\nNmb=7\r\nMode=0\r\n[GOST]\r\n1=3\xC0\r\n2=5A\r\n", kLists, kNone,
         "[Common]\r\nGCnt=2\r\nExec=0\r\nNmb=7\r\nMode=0\r\n[GOST]\r\n1=3\xC0\r\n2=5A\r\n", nullptr, 7, 0},
    };
    // clang-format on
    for (const StartCase& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        if (!c.prm.empty()) WriteFile(dir.file("skravel.prm"), c.prm);
        if (c.lists) WriteFile(dir.file("skravel.l"), c.lists);
        Harness h;
        h.answer = [&c](QDialog& d, std::string_view name) {
            if (name != "DOUBLERUN") return false;
            // A row with kNone clicks 1 as well: an unexpected question then lets the run finish,
            // and the count below reports it.
            shelltest::Click(d, c.question == kCancel ? 2 : 1);
            return true;
        };
        // Taken while the window is open, because the exit puts Exec back to 0 and wipes out the
        // marker that is to be checked.
        std::string prmWhileRunning;
        // The lambda runs with the main window up, and F10 ends the run. After a cancelled start
        // it is not reached, so prmWhileRunning stays empty and is checked only for the other
        // rows.
        const int code = h.Run(dir.path(), [&](MainWindow& w) {
            prmWhileRunning = ReadFile(dir.file("skravel.prm"));
            shelltest::PressF10(w);
        });
        EXPECT_EQ(code, 0);
        EXPECT_EQ(h.Count("DOUBLERUN"), c.question == kNone ? 0 : 1);
        EXPECT_EQ(h.windowShown, c.question != kCancel);
        // After a cancel the file still says Exec=1, so the next start asks again.
        EXPECT_EQ(ReadFile(dir.file("skravel.prm")), c.prmAfter.empty() ? c.prm : c.prmAfter);
        EXPECT_EQ(ReadFile(dir.file("skravel.l")), c.listsAfter ? c.listsAfter : c.lists);
        EXPECT_EQ(h.p.shell.nextActNumber, c.number);
        EXPECT_EQ(h.p.shell.optionFlags, c.options);
        if (c.question != kCancel) {
            EXPECT_NE(prmWhileRunning.find("Exec=1\r\n"), std::string::npos) << prmWhileRunning;
            // The input dialog opens by itself exactly with AutoPrepare.
            EXPECT_EQ(h.Count("INPUTBOX"), (c.options & 0x81) == 0x01 ? 1 : 0);
        }
    }
}

TEST(StartUpShutDown, ListsAndGradesLoaded) {
    TempDir dir;
    WriteFile(dir.file("skravel.prm"), "[Common]\r\nGCnt=2\r\nExec=0\r\n[GOST]\r\n1=3A\r\n2=5A\r\n");
    WriteFile(dir.file("skravel.l"),
              "[Common]\r\npCount=2\r\naCount=1\r\n[Postav]\r\n1=P1\r\n2=P2\r\n[Autosp]\r\n1=A1\r\n");
    Harness h;
    h.Run(dir.path(), [&](MainWindow& w) {
        EXPECT_EQ(h.p.shell.gostList.count, 2u);
        EXPECT_EQ(h.p.shell.supplierList.count, 2u);
        EXPECT_EQ(h.p.shell.vehicleList.count, 1u);
        // At counts from 0 and the file's keys from 1, so index 1 is the entry with key 2.
        EXPECT_STREQ(h.p.shell.supplierList.At(1), "P2");
        // Loading entries does not set the flags that mark names as added, so the shutdown sees no
        // change to save.
        EXPECT_EQ(h.p.shell.stateFlags, 0);
        // The lists come from skravel.l, yet the settings file must be the current one again
        // afterwards.
        EXPECT_EQ(h.p.ini.currentFile, dir.file("skravel.prm"));
        shelltest::PressF10(w);
    });
    // The lists did not change, so the lists file is not written.
    EXPECT_EQ(ReadFile(dir.file("skravel.l")),
              "[Common]\r\npCount=2\r\naCount=1\r\n[Postav]\r\n1=P1\r\n2=P2\r\n[Autosp]\r\n1=A1\r\n");
}

// Names typed during the run, with and without the options that keep them out of the
// lists file, with and without a list that needs repair.
TEST(StartUpShutDown, TypedListEntries) {
    // Mode 16 keeps new suppliers out of the file and 32 new vehicles. The "vehicles saved" row
    // uses 16 to show that the supplier option does not hold back the vehicles. In "suppliers
    // saved, repair" P and Q are loaded from keys 1 and 3 and renumbered 1 and 2, then N and M
    // become 3 and 4 and pCount is 4.
    struct Case {
        const char* name;
        const char* mode;
        const char* lists;
        bool vehicles;  // the names go to the vehicle list, else to the suppliers
        std::vector<const char*> added;
        const char* listsAfter;
    };
    // clang-format off
    const Case cases[] = {
        {"suppliers kept", "16", "[Common]\r\npCount=1\r\n[Postav]\r\n1=P\r\n", false, {"N"},
         "[Common]\r\npCount=1\r\n[Postav]\r\n1=P\r\n"},
        {"suppliers saved", "0", "[Common]\r\npCount=1\r\n[Postav]\r\n1=P\r\n", false, {"N"},
         "[Common]\r\npCount=2\r\n[Postav]\r\n1=P\r\n2=N\r\n"},
        // pCount 3 with key 2 missing: the load repairs the section at once (key 3 goes);
        // with the option only the repair is written (keys up to the old count).
        {"suppliers kept, repair", "16", "[Common]\r\npCount=3\r\n[Postav]\r\n1=P\r\n3=Q\r\n", false, {"N", "M"},
         "[Common]\r\npCount=4\r\n[Postav]\r\n1=P\r\n2=Q\r\n3=N\r\n"},
        {"suppliers saved, repair", "0", "[Common]\r\npCount=3\r\n[Postav]\r\n1=P\r\n3=Q\r\n", false, {"N", "M"},
         "[Common]\r\npCount=4\r\n[Postav]\r\n1=P\r\n2=Q\r\n3=N\r\n4=M\r\n"},
        {"vehicles kept", "32", "[Common]\r\npCount=0\r\naCount=1\r\n[Autosp]\r\n1=A\r\n", true, {"B"},
         "[Common]\r\npCount=0\r\naCount=1\r\n[Autosp]\r\n1=A\r\n"},
        {"vehicles saved", "16", "[Common]\r\npCount=0\r\naCount=1\r\n[Autosp]\r\n1=A\r\n", true, {"B"},
         "[Common]\r\npCount=0\r\naCount=2\r\n[Autosp]\r\n1=A\r\n2=B\r\n"},
        {"vehicles repair only", "32", "[Common]\r\naCount=2\r\n[Autosp]\r\n1=A\r\n", true, {},
         "[Common]\r\naCount=1\r\n[Autosp]\r\n1=A\r\n"},
        // A damaged count never lets the new names write over the names present.
        {"suppliers saved, count -1", "0", "[Common]\r\npCount=-1\r\n[Postav]\r\n1=\xCE\xCE\xCE \xCB\xEE\xEC\r\n",
         false, {"N"}, "[Common]\r\npCount=2\r\n[Postav]\r\n1=\xCE\xCE\xCE \xCB\xEE\xEC\r\n2=N\r\n"},
        {"vehicles saved, count missing", "16", "[Common]\r\npCount=0\r\n[Autosp]\r\n1=A\r\n2=B\r\n", true, {"C"},
         "[Common]\r\npCount=0\r\naCount=3\r\n[Autosp]\r\n1=A\r\n2=B\r\n3=C\r\n"},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        // These keys are complete and valid, so the run has to give back the same bytes: Exec goes
        // to 1 and back to 0, and a change in the lists does not touch this file.
        const std::string prm = Settings({{"GCnt", "1"}, {"Exec", "0"}, {"Nmb", "7"}, {"Mode", c.mode}});
        WriteFile(dir.file("skravel.prm"), prm);
        WriteFile(dir.file("skravel.l"), c.lists);
        Harness h;
        h.Run(dir.path(), [&](MainWindow& w) {
            // As the input dialog adds a typed name.
            for (const char* name : c.added) {
                StringList& list = c.vehicles ? h.p.shell.vehicleList : h.p.shell.supplierList;
                ASSERT_NE(Append(h.p.heap, list, name), nullptr);
                // Append is given the heap and the list but not the shell state, so the flag that
                // marks the list as changed is set beside it.
                h.p.shell.stateFlags |= c.vehicles ? kVehiclesAdded : kSuppliersAdded;
            }
            shelltest::PressF10(w);
        });
        EXPECT_EQ(ReadFile(dir.file("skravel.l")), c.listsAfter);
        EXPECT_EQ(ReadFile(dir.file("skravel.prm")), prm);
    }
}

// The close box, F10 and the menu's exit end the run by the same shutdown.
TEST(StartUpShutDown, CloseBoxMenuAndF10WriteTheSame) {
    // Nmb is missing, so it is appended last, while Exec and Mode are rewritten where they stand.
    // Mode 128 is out of range and counts as no options set.
    const std::string before = Settings({{"GCnt", "1"}, {"Exec", "1"}, {"Mode", "128"}});
    const std::string after = Settings({{"GCnt", "1"}, {"Exec", "0"}, {"Mode", "58"}, {"Nmb", "57"}});
    const std::function<void(MainWindow&)> ends[] = {
        [](MainWindow& w) { shelltest::PressF10(w); },
        [](MainWindow& w) { w.windowHandle()->close(); },
        [](MainWindow& w) { w.Action(kCmdExit)->trigger(); },
    };
    int n = 0;
    for (const auto& end : ends) {
        SCOPED_TRACE(n++);
        TempDir dir;
        WriteFile(dir.file("skravel.prm"), before);
        WriteFile(dir.file("skravel.l"), kLists);
        Harness h;
        h.Run(dir.path(), [&](MainWindow& w) {
            h.p.shell.nextActNumber = 57;
            // Since the flags start without options, each trigger switches its option on and the
            // values add up.
            w.Action(kCmdAutoClear)->trigger();         // Mode 2 ...
            w.Action(kCmdNoSaveSuppliers)->trigger();   // ... + 16
            w.Action(kCmdNoSaveVehicles)->trigger();    // ... + 32 = 50, then ...
            w.Action(kCmdRemindUnfinished)->trigger();  // ... + 8 = 58
            end(w);
        });
        EXPECT_EQ(h.Count("DOUBLERUN"), 1);
        EXPECT_EQ(ReadFile(dir.file("skravel.prm")), after);
        EXPECT_EQ(ReadFile(dir.file("skravel.l")), kLists);
    }
}

// A termination request that came before the running marker ends the start-up there,
// writing nothing; on a first start the run goes on, so the new file is complete.
TEST(StartUpShutDown, TerminationBeforeTheMarker) {
    for (bool first : {false, true}) {
        SCOPED_TRACE(first);
        TempDir dir;
        const std::string prm = Settings({{"GCnt", "1"}, {"Exec", "0"}, {"Nmb", "7"}, {"Mode", "0"}});
        if (!first) {
            WriteFile(dir.file("skravel.prm"), prm);
            WriteFile(dir.file("skravel.l"), kLists);
        }
        Harness h;
        h.p.shell.terminationPending = [] { return true; };
        // StartUp is called directly, without a window, so the test sees its result and decides
        // itself whether a shutdown follows.
        const StartResult r = StartUp(h.p, dir.path(), 96, 96);
        EXPECT_EQ(r, first ? StartResult::Run : StartResult::Cancelled);
        if (first) {
            EXPECT_TRUE(h.p.shell.running);
            // A start that returned Run is matched by a ShutDown, which leaves Exec at 0. A
            // cancelled one is not, and its files stay as they were.
            ShutDown(h.p);
            EXPECT_EQ(ReadFile(dir.file("skravel.prm")),
                      std::string("[Common]\r\nGCnt=0\r\nExec=0\r\nDst=") + kDst + "\r\nNmb=1\r\nMode=0\r\n");
            EXPECT_EQ(ReadFile(dir.file("skravel.l")), kNewLists);
        } else {
            EXPECT_FALSE(h.p.shell.running);
            EXPECT_EQ(ReadFile(dir.file("skravel.prm")), prm);
            EXPECT_EQ(ReadFile(dir.file("skravel.l")), kLists);
        }
    }
}

// The start-up directory may be longer than 256 bytes and need not be Windows-1251.
TEST(StartUpShutDown, LongNativeDirectory) {
    TempDir dir;
    std::string path = dir.path();
    for (int i = 0; i < 6; ++i) {
        // Each level adds 48 bytes in UTF-8: 21 Cyrillic letters of two bytes, four hyphens, the
        // slash and the digit. Six levels make 288, more than 256 whatever the temporary directory
        // is called.
        path += "/каталог-с-длинным-именем-" + std::to_string(i);
        ASSERT_EQ(::mkdir(path.c_str(), 0755), 0);
    }
    ASSERT_GT(path.size(), 256u);
    Harness h;
    h.Run(path, [](MainWindow& w) { shelltest::PressF10(w); });
    // The whole path must be kept, neither cut at 256 bytes nor changed by a conversion to
    // Windows-1251.
    EXPECT_EQ(h.p.shell.settingsPath, path + "/skravel.prm");
    EXPECT_EQ(ReadFile(path + "/skravel.l"), kNewLists);
    EXPECT_NE(ReadFile(path + "/skravel.prm").find("Mode=0\r\n"), std::string::npos);
}

namespace {

// Copies the texts into strings, so that lists of different runs are compared by content and
// order, not by their pointers.
std::vector<std::string> Texts(const StringList& list) {
    std::vector<std::string> out;
    for (std::uint32_t i = 0; i < list.count; ++i) out.emplace_back(list.At(i));
    return out;
}

}  // namespace

// The lists a start-up leaves until the main window is shown are loaded later exactly
// as the start-up would have loaded them, and a shutdown that comes first loads them
// too: the same lists, state, stale keys and files.
TEST(StartUpShutDown, DeferredListsAreTheListsTheStartUpLoads) {
    // In the second row pCount is 4 and key 3 is missing, which leaves keys to clean up after the
    // load, while GCnt and aCount are not usable as numbers of entries.
    const struct {
        const char* name;
        std::string prm;
        const char* lists;  // null: no lists file
    } cases[] = {
        {"counts as stored", "[Common]\r\nGCnt=2\r\nExec=0\r\n[GOST]\r\n1=3A\r\n2=5A\r\n",
         "[Common]\r\npCount=2\r\naCount=1\r\n[Postav]\r\n1=P1\r\n2=P2\r\n[Autosp]\r\n1=A1\r\n"},
        {"a key missing, a damaged count", "[Common]\r\nGCnt=abc\r\nExec=0\r\n[GOST]\r\n1=3A\r\n2=5A\r\n",
         "[Common]\r\npCount=4\r\naCount=-1\r\n[Postav]\r\n1=P1\r\n2=P2\r\n4=P4\r\n[Autosp]\r\n1=A1\r\n"},
        {"no lists file", "[Common]\r\nGCnt=1\r\nExec=0\r\n[GOST]\r\n1=3A\r\n", nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // One directory for each way of loading: during the start-up, later by
        // FinishDeferredStart, and by the shutdown alone.
        TempDir now, later, shutdown;
        for (const TempDir* d : {&now, &later, &shutdown}) {
            WriteFile(d->file("skravel.prm"), c.prm);
            if (c.lists) WriteFile(d->file("skravel.l"), c.lists);
        }
        CoreRun a, b, s;
        ASSERT_EQ(a.Start(now.path()), StartResult::Run);
        ASSERT_EQ(b.Start(later.path(), /*deferLists=*/true), StartResult::Run);
        ASSERT_EQ(s.Start(shutdown.path(), /*deferLists=*/true), StartResult::Run);
        EXPECT_EQ(b.p.shell.gostList.count + b.p.shell.supplierList.count + b.p.shell.vehicleList.count, 0u);
        EXPECT_EQ(ReadFile(later.file("skravel.prm")), ReadFile(now.file("skravel.prm")));
        EXPECT_EQ(ReadFile(later.file("skravel.l")), ReadFile(now.file("skravel.l")));
        // A section name that is in neither file, to show that the deferred load puts back the
        // section its caller had selected.
        b.p.ini.currentSection = "Elsewhere";
        b.p.ini.store->ResetCounters();
        FinishDeferredStart(b.p);
        // Each list read in one pass over its file, in pieces; neither file held whole.
        EXPECT_EQ(b.p.ini.store->counters().loads, 0u);
        EXPECT_EQ(b.p.ini.store->counters().sectionWalks, c.lists ? 3u : 1u);
        // The settings file is scanned once for the grades and the lists file twice, once for each
        // of its sections. The settings size comes from the disk, because the start-up has changed
        // that file since the test wrote it.
        EXPECT_EQ(b.p.ini.store->counters().scannedBytes,
                  ReadFile(later.file("skravel.prm")).size() + (c.lists ? 2 * std::string(c.lists).size() : 0));
        EXPECT_EQ(b.p.ini.currentFile, later.file("skravel.prm"));
        EXPECT_EQ(b.p.ini.currentSection, "Elsewhere");
        EXPECT_EQ(Texts(b.p.shell.gostList), Texts(a.p.shell.gostList));
        EXPECT_EQ(Texts(b.p.shell.supplierList), Texts(a.p.shell.supplierList));
        EXPECT_EQ(Texts(b.p.shell.vehicleList), Texts(a.p.shell.vehicleList));
        EXPECT_EQ(b.p.shell.stateFlags, a.p.shell.stateFlags);
        EXPECT_EQ(b.p.shell.supplierStale.from, a.p.shell.supplierStale.from);
        EXPECT_EQ(b.p.shell.supplierStale.to, a.p.shell.supplierStale.to);
        // A second call must neither load again nor append the entries twice.
        FinishDeferredStart(b.p);  // once only
        EXPECT_EQ(Texts(b.p.shell.gostList), Texts(a.p.shell.gostList));

        ShutDown(a.p);
        // This run never called FinishDeferredStart, so its lists are loaded inside ShutDown.
        ShutDown(s.p);
        EXPECT_EQ(Texts(s.p.shell.supplierList), Texts(a.p.shell.supplierList));
        EXPECT_EQ(ReadFile(shutdown.file("skravel.prm")), ReadFile(now.file("skravel.prm")));
        EXPECT_EQ(ReadFile(shutdown.file("skravel.l")), ReadFile(now.file("skravel.l")));
        EXPECT_TRUE(a.ui.systemErrors.empty());
    }
}
