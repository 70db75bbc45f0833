// The office's files on real folders: entries typed in an act written when the act
// is prepared, the list editor's rewrites, the first start in one replacement,
// files named the Windows way, one run per folder, a start folder that is gone.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "act/act_image.h"
#include "common/core_run.h"
#include "common/test_util.h"
#include "platform/cp1251.h"
#include "platform/profile.h"
#include "platform/run_lock.h"
#include "program/program.h"
#include "recording_ui.h"
#include "register/register_cli.h"
#include "register/text_utf8.h"
#include "render/draw_act.h"
#include "render/recording_device.h"
#include "resources/ini_names.h"
#include "shell/office_dialogs.h"
#include "shell/startup.h"
#include "storage/string_list.h"

namespace {

using testutil::ReadFile;
using testutil::TempDir;
using testutil::WriteFile;

struct OfficeRun : CoreRun {
    // A one-row act with texts typed in the input dialog: each one not yet in its list
    // is appended and marks the list, as the dialog does.
    void Type(const char* supplier, const char* vehicle, const char* grade) {
        auto take = [&](StringList& list, const char* text, std::uint8_t bit) {
            std::uint32_t found = 0;
            if (const char* s = Find(list, text, found)) return s;
            p.shell.stateFlags |= bit;
            return Append(p.heap, list, text);
        };
        p.act.draft.supplier = take(p.shell.supplierList, supplier, kSuppliersAdded);
        p.act.draft.vehicle = take(p.shell.vehicleList, vehicle, kVehiclesAdded);
        p.act.draft.rowCount = 1;
        p.act.draft.rows[0] = ActRow{take(p.shell.gostList, grade, kGostChanged), 1000, 200, 5};
    }
};

const char kSettings[] = "[Common]\r\nGCnt=1\r\nExec=0\r\nNmb=7\r\nMode=0\r\n[GOST]\r\n1=3A\r\n";
const char kLists[] = "[Common]\r\npCount=2\r\naCount=1\r\n[Postav]\r\n1=P1\r\n2=P2\r\n[Autosp]\r\n1=A1\r\n";

}  // namespace

// What is typed in an act is in the files as soon as the act is prepared (a crash
// then loses nothing); the options keep typed suppliers or vehicles out; a list that
// also needed repair is written whole, as the exit would.
TEST(EarlyListSave, EntriesOfAPreparedActAreInTheFiles) {
    struct Case {
        const char* name;
        const char* lists;
        std::uint8_t mode;
        const char* listsAfter;
        const char* settingsAfter;
    } const cases[] = {
        {"new supplier, vehicle and grade", kLists, 0,
         "[Common]\r\npCount=3\r\naCount=2\r\n[Postav]\r\n1=P1\r\n2=P2\r\n3=New\r\n[Autosp]\r\n1=A1\r\n2=B7\r\n",
         "[Common]\r\nGCnt=2\r\nExec=1\r\nNmb=8\r\nMode=0\r\n[GOST]\r\n1=3A\r\n2=5A\r\n"},
        {"NoSaveSuppliers", kLists, kNoSaveSuppliers,
         "[Common]\r\npCount=2\r\naCount=2\r\n[Postav]\r\n1=P1\r\n2=P2\r\n[Autosp]\r\n1=A1\r\n2=B7\r\n",
         "[Common]\r\nGCnt=2\r\nExec=1\r\nNmb=8\r\nMode=16\r\n[GOST]\r\n1=3A\r\n2=5A\r\n"},
        {"NoSaveSuppliers and NoSaveVehicles", kLists, kNoSaveSuppliers | kNoSaveVehicles, kLists,
         "[Common]\r\nGCnt=2\r\nExec=1\r\nNmb=8\r\nMode=48\r\n[GOST]\r\n1=3A\r\n2=5A\r\n"},
        {"supplier list that needed repair",
         "[Common]\r\npCount=3\r\naCount=1\r\n[Postav]\r\n1=P1\r\n3=P3\r\n[Autosp]\r\n1=A1\r\n", 0,
         "[Common]\r\npCount=3\r\naCount=2\r\n[Postav]\r\n1=P1\r\n2=P3\r\n3=New\r\n[Autosp]\r\n1=A1\r\n2=B7\r\n",
         "[Common]\r\nGCnt=2\r\nExec=1\r\nNmb=8\r\nMode=0\r\n[GOST]\r\n1=3A\r\n2=5A\r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        std::string settings = kSettings;
        settings.replace(settings.find("Mode=0"), 6, "Mode=" + std::to_string(c.mode));
        WriteFile(dir.file("skravel.prm"), settings);
        WriteFile(dir.file("skravel.l"), c.lists);
        OfficeRun run;
        ASSERT_EQ(run.Start(dir.path()), StartResult::Run);
        run.Type("New", "B7", "5A");
        ASSERT_TRUE(AssembleImage(run.p));
        EXPECT_EQ(ReadFile(dir.file("skravel.l")), c.listsAfter);
        EXPECT_EQ(ReadFile(dir.file("skravel.prm")), c.settingsAfter);
        EXPECT_TRUE(run.ui.systemErrors.empty());
        // A second act with the same texts writes nothing more.
        run.store.ResetCounters();
        ASSERT_TRUE(AssembleImage(run.p));
        EXPECT_EQ(run.store.counters().commits, 1u) << "Nmb alone";
        // The exit writes the lists as before the early save (nothing new for them).
        ShutDown(run.p);
        EXPECT_EQ(ReadFile(dir.file("skravel.l")), c.listsAfter);
    }
}

// The list editor's change: the whole list rewritten with renumbered keys and its
// count, keys above the new end removed, in one replacement; the draft keeps the text
// it refers to; a text already in the list (letter case aside) is refused; a file
// that cannot be written changes nothing.
TEST(ListEditing, RewritesTheFileAndKeepsTheDraftsText) {
    TempDir dir;
    WriteFile(dir.file("skravel.prm"), kSettings);
    WriteFile(dir.file("skravel.l"),
              "[Common]\r\npCount=3\r\naCount=1\r\n[Postav]\r\n1=P1\r\n2=Typo\r\n3=P3\r\n[Autosp]\r\n1=A1\r\n");
    OfficeRun run;
    ASSERT_EQ(run.Start(dir.path()), StartResult::Run);
    StringList& suppliers = run.p.shell.supplierList;
    run.p.act.draft.supplier = suppliers.At(1);

    run.store.ResetCounters();
    EXPECT_EQ(ChangeListEntry(run.p, ListKind::kSuppliers, 1, "  Fixed  "), ListChange::kDone);
    EXPECT_EQ(run.store.counters().commits, 1u);
    EXPECT_EQ(ReadFile(dir.file("skravel.l")),
              "[Common]\r\npCount=3\r\naCount=1\r\n[Postav]\r\n1=P1\r\n2=Fixed\r\n3=P3\r\n[Autosp]\r\n1=A1\r\n");
    EXPECT_STREQ(run.p.act.draft.supplier, "Typo");
    EXPECT_STREQ(suppliers.At(1), "Fixed");

    EXPECT_EQ(ChangeListEntry(run.p, ListKind::kSuppliers, 1, "p3"), ListChange::kDuplicate);
    EXPECT_EQ(ChangeListEntry(run.p, ListKind::kSuppliers, 1, "Fixed"), ListChange::kUnchanged);
    EXPECT_EQ(ChangeListEntry(run.p, ListKind::kSuppliers, 1, "  "), ListChange::kEmpty);
    EXPECT_EQ(ChangeListEntry(run.p, ListKind::kSuppliers, 1, "FIXED"), ListChange::kDone) << "its own case";

    EXPECT_EQ(DeleteListEntry(run.p, ListKind::kSuppliers, 0), ListChange::kDone);
    EXPECT_EQ(ReadFile(dir.file("skravel.l")),
              "[Common]\r\npCount=2\r\naCount=1\r\n[Postav]\r\n1=FIXED\r\n2=P3\r\n[Autosp]\r\n1=A1\r\n");
    EXPECT_EQ(suppliers.count, 2u);
    EXPECT_STREQ(run.p.act.draft.supplier, "Typo");

    // Grades live in the settings file.
    EXPECT_EQ(ChangeListEntry(run.p, ListKind::kGrades, 0, "3\xC0"), ListChange::kDone);
    EXPECT_NE(ReadFile(dir.file("skravel.prm")).find("[GOST]\r\n1=3\xC0\r\n"), std::string::npos);

    // A lists file that cannot be replaced: told, nothing changed.
    const std::string before = ReadFile(dir.file("skravel.l"));
    run.store.SetFaultHook([](ProfileStore::WriteStage s) { return s == ProfileStore::WriteStage::kRename ? EIO : 0; });
    EXPECT_EQ(DeleteListEntry(run.p, ListKind::kSuppliers, 0), ListChange::kFailed);
    EXPECT_EQ(ChangeListEntry(run.p, ListKind::kSuppliers, 0, "Other"), ListChange::kFailed);
    run.store.SetFaultHook(nullptr);
    EXPECT_EQ(ReadFile(dir.file("skravel.l")), before);
    EXPECT_EQ(suppliers.count, 2u);
    EXPECT_STREQ(suppliers.At(0), "FIXED");
    ASSERT_EQ(run.ui.systemErrors.size(), 2u) << "each failed edit is told";
    EXPECT_EQ(run.ui.systemErrors[0].first, EIO);
    ShutDown(run.p);
    EXPECT_EQ(ReadFile(dir.file("skravel.l")), before);
}

// A first start writes GCnt, Exec and Dst in one replacement that creates the file.
TEST(FirstStart, WholeSettingsFileInOneReplacement) {
    TempDir dir;
    OfficeRun run;
    ASSERT_EQ(run.Start(dir.path()), StartResult::Run);
    EXPECT_EQ(run.store.counters().commits, 2u) << "the settings file and the lists file, once each";
    EXPECT_EQ(ReadFile(dir.file("skravel.prm")),
              "[Common]\r\nGCnt=0\r\nExec=1\r\nDst=\xCE\xCE\xCE \"\xD2\xE0\xEB\xFC\xE2\xE8\xF0\xE0\"\r\n");
    EXPECT_EQ(ReadFile(dir.file("skravel.l")), "[Common]\r\npCount=0\r\n");
}

// Files copied from Windows with other letter cases are used and keep their names.
TEST(WindowsNames, FilesInAnyLetterCaseAreUsed) {
    struct Case {
        const char* settings;
        const char* lists;
    } const cases[] = {{"SKRAVEL.PRM", "SKRAVEL.L"}, {"Skravel.prm", "Skravel.L"}, {"skravel.PRM", "skravel.l"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.settings);
        TempDir dir;
        WriteFile(dir.file(c.settings), kSettings);
        WriteFile(dir.file(c.lists), kLists);
        OfficeRun run;
        ASSERT_EQ(run.Start(dir.path()), StartResult::Run);
        EXPECT_EQ(run.p.shell.nextActNumber, 7u);
        EXPECT_EQ(run.p.shell.supplierList.count, 2u);
        EXPECT_EQ(run.p.shell.gostList.count, 1u);
        ShutDown(run.p);
        std::vector<std::string> expected = {c.settings, c.lists, "skravel.lck"};
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(testutil::Entries(dir.path()), expected);
        EXPECT_EQ(ReadFile(dir.file(c.settings)), kSettings);
    }
    // The lower-case name wins when both are there.
    TempDir dir;
    WriteFile(dir.file("skravel.prm"), kSettings);
    WriteFile(dir.file("SKRAVEL.PRM"), "[Common]\r\nNmb=99\r\n");
    OfficeRun run;
    ASSERT_EQ(run.Start(dir.path()), StartResult::Run);
    EXPECT_EQ(run.p.shell.nextActNumber, 7u);
}

// While one run holds the folder, a second start is told and writes nothing; after
// the first run ended, a start runs.
TEST(RunLock, SecondRunInTheFolderEndsAtOnce) {
    TempDir dir;
    WriteFile(dir.file("skravel.prm"), kSettings);
    WriteFile(dir.file("skravel.l"), kLists);
    OfficeRun first;
    ASSERT_EQ(first.Start(dir.path()), StartResult::Run);
    const std::string settings = ReadFile(dir.file("skravel.prm"));
    {
        OfficeRun second;
        EXPECT_EQ(second.Start(dir.path()), StartResult::Cancelled);
        EXPECT_EQ(second.ui.shown, std::vector<std::string>{"ALREADYRUN"});
    }
    EXPECT_EQ(ReadFile(dir.file("skravel.prm")), settings);
    EXPECT_EQ(ReadFile(dir.file("skravel.l")), kLists);
    ShutDown(first.p);
    OfficeRun third;
    EXPECT_EQ(third.Start(dir.path()), StartResult::Run);
    EXPECT_TRUE(third.ui.shown.empty()) << "no marker left, no question";
}

// The lock is held until the running marker is cleared: at every stage of every
// write of the shutdown, Exec=0 included, a second handle's attempt finds it taken.
TEST(RunLock, HeldWhileTheShutdownWritesTheMarker) {
    TempDir dir;
    WriteFile(dir.file("skravel.prm"), kSettings);
    WriteFile(dir.file("skravel.l"), kLists);
    OfficeRun run;
    ASSERT_EQ(run.Start(dir.path()), StartResult::Run);
    ASSERT_NE(ReadFile(dir.file("skravel.prm")).find("Exec=1\r\n"), std::string::npos);
    std::vector<RunLock::State> attempts;
    bool markerCleared = false;
    run.store.SetFaultHook([&](SaveStage) {
        RunLock other;
        attempts.push_back(other.Take(dir.file(kLockFileName)));
        markerCleared = markerCleared || ReadFile(dir.file("skravel.prm")).find("Exec=0\r\n") != std::string::npos;
        return 0;
    });
    ShutDown(run.p);
    EXPECT_TRUE(markerCleared) << "the hook saw the marker written";
    EXPECT_EQ(attempts, std::vector<RunLock::State>(attempts.size(), RunLock::State::kBusy));
    RunLock after;
    EXPECT_EQ(after.Take(dir.file(kLockFileName)), RunLock::State::kHeld);
}

// With NoSaveSuppliers on, the suppliers typed in this run stay out of the file also
// when the list editor rewrites it; editing or deleting such an entry writes nothing.
TEST(ListEditing, EntriesKeptOutByTheOptionStayOut) {
    TempDir dir;
    std::string settings = kSettings;
    settings.replace(settings.find("Mode=0"), 6, "Mode=16");
    WriteFile(dir.file("skravel.prm"), settings);
    WriteFile(dir.file("skravel.l"), kLists);
    OfficeRun run;
    ASSERT_EQ(run.Start(dir.path()), StartResult::Run);
    run.Type("Typed", "A1", "3A");
    ASSERT_TRUE(AssembleImage(run.p));
    ASSERT_EQ(ReadFile(dir.file("skravel.l")), kLists);
    StringList& suppliers = run.p.shell.supplierList;
    ASSERT_EQ(suppliers.count, 3u);

    run.store.ResetCounters();
    EXPECT_EQ(ChangeListEntry(run.p, ListKind::kSuppliers, 2, "Typed2"), ListChange::kDone);
    EXPECT_EQ(DeleteListEntry(run.p, ListKind::kSuppliers, 2), ListChange::kDone);
    EXPECT_EQ(run.store.counters().commits, 0u) << "the typed entry is not in the file";
    EXPECT_EQ(suppliers.count, 2u);

    run.Type("Typed", "A1", "3A");
    EXPECT_EQ(ChangeListEntry(run.p, ListKind::kSuppliers, 0, "Q1"), ListChange::kDone);
    const char* const afterEdit =
        "[Common]\r\npCount=2\r\naCount=1\r\n[Postav]\r\n1=Q1\r\n2=P2\r\n[Autosp]\r\n1=A1\r\n";
    EXPECT_EQ(ReadFile(dir.file("skravel.l")), afterEdit);
    EXPECT_EQ(DeleteListEntry(run.p, ListKind::kSuppliers, 1), ListChange::kDone);
    const char* const afterDelete = "[Common]\r\npCount=1\r\naCount=1\r\n[Postav]\r\n1=Q1\r\n[Autosp]\r\n1=A1\r\n";
    EXPECT_EQ(ReadFile(dir.file("skravel.l")), afterDelete);
    ASSERT_EQ(suppliers.count, 2u);
    EXPECT_STREQ(suppliers.At(1), "Typed");
    ShutDown(run.p);
    EXPECT_EQ(ReadFile(dir.file("skravel.l")), afterDelete);
}

namespace {

// Codes an office keeps in Windows-1251 that are also valid UTF-8 (capitals В..Я
// are UTF-8 lead bytes, №, «, », Ё, the dash and the no-break space continuation
// bytes), each read as the Windows functions read it: its bytes.
const std::vector<std::string> kOfficeCodes = {
    "\xC4\xB9"
    "12",  // Д№12
    "\xD2\xB9"
    "5",  // Т№5
    "\xC6\xB9"
    "1",         // Ж№1
    "\xC2\xA8",  // ВЁ
    "\xD0\xB9"
    "5",  // Р№5
    "OOO \xC4\xB9"
    "1",  // OOO Д№1
    "\xCA\xA0"
    "123",                                           // К, no-break space, 123
    "\xAB\xC2\xD7\xCC\xBB",                          // «ВЧМ»
    "\xCB\xEE\xEC 3\xC0 \x97 \xF1\xF2\xE0\xEB\xFC",  // Лом 3А — сталь
};

std::string Numbered(const std::vector<std::string>& texts, std::size_t from = 0) {
    std::string out;
    for (std::size_t i = from; i < texts.size(); ++i) out += std::to_string(i - from + 1) + "=" + texts[i] + "\r\n";
    return out;
}

std::vector<std::string> Texts(const StringList& l) {
    std::vector<std::string> out;
    for (std::uint32_t i = 0; i < l.count; ++i) out.emplace_back(l.At(i));
    return out;
}

}  // namespace

// The office's codes read as their bytes, go onto the act and into the register and
// its CSV as the same text, and every writer (the prepared act's list save, the list
// editor, the repair of a damaged count, the exit) writes them back unchanged.
TEST(OfficeCodes, ReadShownStoredAndWrittenBackUnchanged) {
    const std::vector<std::string>& codes = kOfficeCodes;
    const std::vector<std::string> old(codes.begin(), codes.end() - 1);  // the last one is typed
    TempDir dir;
    // The grade list holds all but the last code; the supplier list's count is
    // damaged (one key missing), so the load repairs it.
    WriteFile(dir.file("skravel.prm"), "[Common]\r\nGCnt=" + std::to_string(old.size()) +
                                           "\r\nExec=0\r\nNmb=7\r\nMode=0\r\n[GOST]\r\n" + Numbered(old));
    WriteFile(dir.file("skravel.l"), "[Common]\r\npCount=" + std::to_string(old.size() + 1) +
                                         "\r\naCount=" + std::to_string(old.size()) + "\r\n[Postav]\r\n" +
                                         Numbered(old) + "[Autosp]\r\n" + Numbered(old));
    {
        OfficeRun run;
        run.p.shell.useRegister = true;
        ASSERT_EQ(run.Start(dir.path()), StartResult::Run);
        EXPECT_EQ(Texts(run.p.shell.gostList), old);
        EXPECT_EQ(Texts(run.p.shell.supplierList), old);
        EXPECT_EQ(Texts(run.p.shell.vehicleList), old);

        // An act with the last code typed in all three fields.
        run.Type(codes.back().c_str(), codes.back().c_str(), codes.back().c_str());
        ASSERT_TRUE(AssembleImage(run.p));
        const std::string lists = "[Common]\r\npCount=" + std::to_string(codes.size()) +
                                  "\r\naCount=" + std::to_string(codes.size()) + "\r\n[Postav]\r\n" + Numbered(codes) +
                                  "[Autosp]\r\n" + Numbered(codes);
        EXPECT_EQ(ReadFile(dir.file("skravel.l")), lists);
        const std::string settings = "[Common]\r\nGCnt=" + std::to_string(codes.size()) +
                                     "\r\nExec=1\r\nNmb=8\r\nMode=0\r\n[GOST]\r\n" + Numbered(codes) + "[Register]";
        EXPECT_EQ(ReadFile(dir.file("skravel.prm")).substr(0, settings.size()), settings);

        // Drawn on the act as the same bytes.
        RecordingDevice dev;
        DrawAct(dev, DecodeAct(run.p.act.image), ReadRecipient(run.p), 0, run.p.render.screen.layout,
                run.p.render.screen.fonts, run.p.render.screen.previewWidth);
        std::vector<std::string> drawn;
        for (const RecordedCall& c : dev.Calls())
            if (c.op == RecordedCall::Op::TextOut && c.text.find(codes.back()) != std::string::npos)
                drawn.push_back(c.text);
        EXPECT_EQ(drawn.size(), 3u) << "supplier, vehicle and grade";

        // The list editor: a change and a delete leave the other entries' bytes.
        ASSERT_EQ(ChangeListEntry(run.p, ListKind::kSuppliers, 0, codes[0] + "0"), ListChange::kDone);
        ASSERT_EQ(DeleteListEntry(run.p, ListKind::kVehicles, 0), ListChange::kDone);
        std::vector<std::string> suppliers = codes;
        suppliers[0] += "0";
        const std::string edited = "[Common]\r\npCount=" + std::to_string(codes.size()) +
                                   "\r\naCount=" + std::to_string(codes.size() - 1) + "\r\n[Postav]\r\n" +
                                   Numbered(suppliers) + "[Autosp]\r\n" + Numbered(codes, 1);
        EXPECT_EQ(ReadFile(dir.file("skravel.l")), edited);
        // Typing a code already in the list adds no copy.
        run.Type(codes[1].c_str(), codes[1].c_str(), codes[1].c_str());
        EXPECT_EQ(run.p.shell.gostList.count, codes.size());
        ShutDown(run.p);
        EXPECT_EQ(ReadFile(dir.file("skravel.l")), edited);
        EXPECT_TRUE(run.ui.systemErrors.empty());
    }
    // The register and its CSV hold the same text, in UTF-8.
    std::ostringstream out, err;
    ASSERT_EQ(RunRegisterCommand({"export", "--from", "2006-01-01", "--to", "2006-12-31"}, dir.path(), out, err), 0)
        << err.str();
    EXPECT_NE(out.str().find(";" + Utf8From1251(codes.back()) + ";;" + Utf8From1251(codes.back()) + ";" +
                             Utf8From1251(codes.back()) + ";"),
              std::string::npos)
        << out.str();
    // A run that reads the files again sees the same lists.
    OfficeRun again;
    ASSERT_EQ(again.Start(dir.path()), StartResult::Run);
    EXPECT_EQ(Texts(again.p.shell.gostList), codes);
}

// Every list the program writes reads back equal: random Windows-1251 texts of the
// letters and the punctuation 0x80..0xBF, through the list editor, the exit and a
// new run. A text that holds a UTF-8 Cyrillic word is left out: that is what the
// reading takes for typed UTF-8, and no random text of this length comes near
// it but about one in 400,000.
TEST(OfficeCodes, EveryWrittenListReadsBackEqual) {
    std::mt19937 rng(20270101);
    std::uniform_int_distribution<int> length(1, 8), byte(0x80, 0xFF);
    for (int round = 0; round < 40; ++round) {
        SCOPED_TRACE(round);
        std::vector<std::string> texts;
        while (texts.size() < 25) {
            std::string t;
            for (int n = length(rng); n > 0; --n) {
                const int b = byte(rng);
                t += static_cast<char>(b == 0x98 ? 0x97 : b);  // 0x98 holds no character
            }
            std::string converted;
            if (TypedUtf8ToCp1251(t, converted)) continue;
            bool known = false;
            for (const std::string& k : texts) known = known || EqualIgnoringCase1251(k, t);
            if (!known) texts.push_back(t);
        }
        TempDir dir;
        WriteFile(dir.file("skravel.prm"), kSettings);
        WriteFile(dir.file("skravel.l"), kLists);
        {
            OfficeRun run;
            ASSERT_EQ(run.Start(dir.path()), StartResult::Run);
            for (const std::string& t : texts) run.Type(t.c_str(), t.c_str(), t.c_str());
            ASSERT_TRUE(AssembleImage(run.p));
            ASSERT_EQ(ChangeListEntry(run.p, ListKind::kSuppliers, 0, "Q" + texts[0]), ListChange::kDone);
            ShutDown(run.p);
        }
        OfficeRun again;
        ASSERT_EQ(again.Start(dir.path()), StartResult::Run);
        std::vector<std::string> suppliers = {"Q" + texts[0], "P2"}, vehicles = {"A1"}, grades = {"3A"};
        suppliers.insert(suppliers.end(), texts.begin(), texts.end());
        vehicles.insert(vehicles.end(), texts.begin(), texts.end());
        grades.insert(grades.end(), texts.begin(), texts.end());
        EXPECT_EQ(Texts(again.p.shell.supplierList), suppliers);
        EXPECT_EQ(Texts(again.p.shell.vehicleList), vehicles);
        EXPECT_EQ(Texts(again.p.shell.gostList), grades);
    }
}

// A pair of files that begin with a UTF-8 byte-order mark stays UTF-8: after an act
// with a new grade, supplier and vehicle, every line of both is valid UTF-8 and
// reads as typed.
TEST(OfficeCodes, Utf8FilesStayUtf8) {
    TempDir dir;
    WriteFile(dir.file("skravel.prm"),
              "\xEF\xBB\xBF[Common]\r\nGCnt=1\r\nExec=0\r\nNmb=7\r\nMode=0\r\n"
              "Dst=\xD0\x9E\xD0\x9E\xD0\x9E \xC2\xAB\xD0\x9B\xD0\xBE\xD0\xBC\xC2\xBB\r\n"
              "[GOST]\r\n1=3\xD0\x90\r\n");
    WriteFile(dir.file("skravel.l"),
              "\xEF\xBB\xBF[Common]\r\npCount=1\r\naCount=0\r\n[Postav]\r\n1=\xD0\x9F\xD0\x90\r\n");
    const std::string grade = "5\xC0", supplier = "\xCE\xCE\xCE \xAB\xC2\xD7\xCC\xBB", vehicle = "\xC0 123 \xC2\xD1";
    {
        OfficeRun run;
        ASSERT_EQ(run.Start(dir.path()), StartResult::Run);
        EXPECT_EQ(Texts(run.p.shell.gostList), std::vector<std::string>{"3\xC0"});
        EXPECT_EQ(Texts(run.p.shell.supplierList), std::vector<std::string>{"\xCF\xC0"});
        run.Type(supplier.c_str(), vehicle.c_str(), grade.c_str());
        ASSERT_TRUE(AssembleImage(run.p));
        ShutDown(run.p);
    }
    for (const char* name : {"skravel.prm", "skravel.l"}) {
        const std::string bytes = ReadFile(dir.file(name));
        ASSERT_EQ(bytes.substr(0, 3), "\xEF\xBB\xBF") << name;
        std::istringstream lines(bytes.substr(3));
        for (std::string line; std::getline(lines, line);) {
            std::string ignored;
            const bool ascii =
                std::all_of(line.begin(), line.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
            EXPECT_TRUE(ascii || Utf8ToCp1251(line, ignored)) << name << ": " << line;
        }
    }
    EXPECT_NE(ReadFile(dir.file("skravel.prm")).find("\r\n2=5\xD0\x90\r\n"), std::string::npos);
    EXPECT_NE(ReadFile(dir.file("skravel.l")).find("\r\n2=" + Utf8From1251(supplier) + "\r\n"), std::string::npos);
    EXPECT_NE(ReadFile(dir.file("skravel.l")).find("\r\n1=" + Utf8From1251(vehicle) + "\r\n"), std::string::npos);
    OfficeRun again;
    ASSERT_EQ(again.Start(dir.path()), StartResult::Run);
    EXPECT_EQ(Texts(again.p.shell.gostList), (std::vector<std::string>{"3\xC0", grade}));
    EXPECT_EQ(Texts(again.p.shell.supplierList), (std::vector<std::string>{"\xCF\xC0", supplier}));
    EXPECT_EQ(Texts(again.p.shell.vehicleList), std::vector<std::string>{vehicle});
}
