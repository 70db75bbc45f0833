/*
 * Checks the numbered-key lists and single values that the program keeps in a profile file. The
 * tests write a small file, load a list from it with LoadList, change the list in memory, save it
 * with SaveList, and compare the whole file byte for byte, so a stray write anywhere shows. Both
 * calls take their section from the IniAccess state and the count from a separate key in [Common].
 * Counters in the ProfileStore show how much was read, written and committed. A randomized test
 * compares the two ways of reading a file, and the last test covers the settings table.
 */
#include "storage/ini_access.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "common/test_util.h"
#include "platform/cp1251.h"
#include "platform/heap.h"
#include "platform/profile.h"
#include "resources/settings.h"

namespace {

using testutil::ReadFile;
using testutil::WriteFile;

// Digits are read up to the first other character, and neither a sign nor a leading blank is
// skipped, so "-5" and " 5" both give 0. Too large a number wraps modulo 2^32 instead of failing:
// 4294967297 gives 1, and 99999999999 less 23 times 4294967296 gives 1215752191.
TEST(Decimal, Parse) {
    // clang-format off
    const struct { const char* text; std::uint32_t value; } cases[] = {
        {"", 0}, {"0", 0}, {"7", 7}, {"007", 7}, {"2x", 2}, {"x12", 0}, {" 5", 0}, {"-5", 0}, {"+5", 0},
        {"4294967295", 4294967295u}, {"4294967296", 0}, {"4294967297", 1}, {"99999999999", 1215752191u},
        {"12 34", 12},
    };
    // clang-format on
    for (const auto& c : cases) EXPECT_EQ(ParseDecimal(c.text), c.value) << c.text;
}

TEST(Decimal, Format) {
    IniAccess ini;
    // clang-format off
    const struct { std::uint32_t value; const char* text; } cases[] = {
        {0, "0"}, {1, "1"}, {10, "10"}, {127, "127"}, {1000000, "1000000"}, {4294967295u, "4294967295"},
    };
    // clang-format on
    for (const auto& c : cases) {
        // The result points into ini.NumberBuffer, not at the buffer's start but where the digits
        // begin: "127" starts three bytes before the last one. It is compared before the next
        // call, which uses the same buffer.
        const char* text = FormatDecimal(ini, c.value);
        EXPECT_STREQ(text, c.text);
        EXPECT_EQ(text + std::strlen(text), ini.NumberBuffer + sizeof ini.NumberBuffer - 1)
            << "the terminator stays at the buffer end";
    }
}

// Each test gets its own directory, store, heap and list, so no state passes from one test to
// another. The file does not exist until a test writes it.
class IniAccessTest : public ::testing::Test {
protected:
    void SetUp() override {
        path = dir.file("skravel.l");
        // The store is only pointed to; the fixture keeps it alive for as long as ini is used.
        ini.store = &store;
        ini.currentFile = path;
    }
    // The lists file with the given count line (or none) and Postav keys.
    void Lists(const char* countLine, const std::string& postav) {
        // A null countLine leaves pCount out entirely, which differs from an empty "pCount=". The
        // postav text must end with its own line end, because [Autosp] follows it directly. aCount
        // and [Autosp] are neighbours that no list operation on Postav may touch.
        std::string text = "[Common]\r\n";
        if (countLine) text += std::string(countLine) + "\r\n";
        text += "aCount=1\r\n[Postav]\r\n" + postav + "[Autosp]\r\n1=A 123\r\n";
        WriteFile(path, text);
    }
    // Returns true when the load reports that count and keys disagree. No StaleKeys is passed, so
    // keys to be removed are removed during the load itself. The list is not emptied here; a test
    // that loads again must reset it first.
    bool Load() {
        // LoadList reads the entries from the current section but the count from [Common], so the
        // section has to be set before and must be back in place afterwards.
        ini.currentSection = "Postav";
        store.ResetCounters();
        const bool mismatch = LoadList(ini, heap, list, "pCount");
        EXPECT_EQ(ini.currentSection, "Postav");
        return mismatch;
    }
    // Returns 0 or the error number. The counters restart here, so what a test reads from them
    // afterwards belongs to this save alone.
    int Save(SaveMode mode) {
        ini.currentSection = "Postav";
        store.ResetCounters();
        const int r = SaveList(ini, list, "pCount", mode);
        EXPECT_EQ(ini.currentSection, "Postav");
        return r;
    }
    // Copies the strings out, so the result stays usable after the list is replaced or grows.
    std::vector<std::string> Texts() const {
        std::vector<std::string> out;
        for (std::uint32_t i = 0; i < list.count; ++i) out.push_back(list.At(i));
        return out;
    }
    // Adds to the list in memory only, behind what is already there; the file changes with the
    // next save.
    void Fill(std::initializer_list<const char*> texts) {
        for (const char* t : texts) Append(heap, list, t);
    }

    testutil::TempDir dir;
    std::string path;
    ProfileStore store;
    IniAccess ini;
    // Declared before the list, whose block comes from this heap, so that the list is destroyed
    // first.
    Heap heap;
    StringList list;
};

TEST_F(IniAccessTest, ReadAndWriteKeys) {
    WriteFile(path, "[Common]\r\nDst=  \"x\"  \r\n");
    // The blanks around the value and one pair of quotes are dropped, and the result is the length
    // of what is left: 1 for x.
    EXPECT_EQ(ReadKey(ini, "Dst", "Common"), 1u);
    EXPECT_STREQ(ini.TextBuffer, "x");
    EXPECT_EQ(ini.currentSection, "Common");
    // Without a section argument the read uses the section of the call before, here Common. A
    // missing key gives length 0 and also empties the text buffer, so no old value stays behind.
    EXPECT_EQ(ReadKey(ini, "Nope"), 0u);
    EXPECT_STREQ(ini.TextBuffer, "");
    WriteFile(path + ".long", "[S]\nv=" + std::string(300, 'z') + "\n");
    ini.currentFile = path + ".long";
    // A value of 300 bytes is cut to 255, and the returned length is the length kept, not the
    // length in the file.
    EXPECT_EQ(ReadKey(ini, "v", "S"), 255u);
    EXPECT_EQ(std::string(ini.TextBuffer), std::string(255, 'z'));
    ini.currentFile = path;

    EXPECT_EQ(WriteKey(ini, "Nmb", "12", "Common"), 0);
    // A null value deletes the key. The section is again the one left by the call before.
    EXPECT_EQ(WriteKey(ini, "Dst", nullptr), 0);
    EXPECT_EQ(ReadFile(path), "[Common]\r\nNmb=12\r\n");
    // The path treats a regular file as a directory, which makes the write fail with ENOTDIR; the
    // code is both returned and kept in lastError.
    ini.currentFile = path + "/below-a-file";
    EXPECT_EQ(WriteKey(ini, "Nmb", "1"), ENOTDIR);
    EXPECT_EQ(ini.lastError, ENOTDIR);
}

TEST_F(IniAccessTest, LoadsWhatTheCountAnnounces) {
    Lists("pCount=3", "1=One\r\n2=  Two  \r\n3=Three\r\n");
    const std::string before = ReadFile(path);
    EXPECT_FALSE(Load());
    EXPECT_EQ(Texts(), (std::vector<std::string>{"One", "Two", "Three"}));
    EXPECT_EQ(ReadFile(path), before) << "nothing written at load";
    EXPECT_EQ(store.counters().commits, 0u);
    EXPECT_EQ(store.counters().reads, 1u) << "the count key";
    EXPECT_EQ(store.counters().sectionWalks, 1u) << "the entries in one pass over the section";
    EXPECT_EQ(store.counters().keyListings, 0u);
    EXPECT_EQ(store.counters().scannedBytes, before.size()) << "the file read once, in pieces";
    EXPECT_EQ(store.counters().loads, 0u) << "and never held whole";
}

// None of these counts gives a number above 0, and no section holds a key written exactly "1":
// "0", "01" and "A" do not qualify, and "2" has nothing before it. The run from key 1 is therefore
// empty, which agrees with a count of 0, so there is no mismatch and nothing to repair.
TEST_F(IniAccessTest, DamagedCountWithoutNumberedKeysLoadsNothing) {
    const char* const countLines[] = {nullptr, "pCount=", "pCount=0", "pCount=x3", "pCount=\"\"", "pCount=-1"};
    const char* const sections[] = {"", "0=zero\r\n01=one\r\nA=a\r\n2=two\r\n"};
    for (const char* countLine : countLines) {
        for (const char* postav : sections) {
            SCOPED_TRACE(std::string(countLine ? countLine : "missing") + " / " + postav);
            Lists(countLine, postav);
            const std::string before = ReadFile(path);
            list = StringList{};
            EXPECT_FALSE(Load());
            EXPECT_EQ(list.count, 0u);
            EXPECT_EQ(store.counters().reads, 1u);
            EXPECT_LE(store.counters().sectionWalks, 1u);
            EXPECT_EQ(store.counters().keyListings, 0u);
            EXPECT_EQ(store.counters().commits, 0u);
            EXPECT_EQ(ReadFile(path), before);
        }
    }
}

// A count key that is damaged while numbered keys are present: the keys that follow
// each other from key 1 are the list, the load reports a mismatch (so the list is
// saved), and no save of any mode writes over an entry the file holds.
TEST_F(IniAccessTest, DamagedCountKeepsTheEntriesPresent) {
    const char* const countLines[] = {nullptr, "pCount=", "pCount=0", "pCount=-1", "pCount=abc", "pCount=\"\""};
    const std::string lom = "\xCE\xCE\xCE \xCB\xEE\xEC";  // "ООО Лом" in Windows-1251
    // The repair after the load alone, and the saves after an entry was typed
    // (the shell saves a mismatched list that grew with Rewrite; AppendNew too
    // must not write over key 1).
    const struct {
        SaveMode mode;
        bool typed;
    } saves[] = {{kRepair, false}, {kAppendNew, true}, {kRewrite, true}};
    for (const char* countLine : countLines) {
        for (const auto& save : saves) {
            SCOPED_TRACE(std::string(countLine ? countLine : "missing") + " mode " + std::to_string(int(save.mode)));
            Lists(countLine, "1=" + lom + "\r\n2=Two\r\n");
            const std::string before = ReadFile(path);
            list = StringList{};
            EXPECT_TRUE(Load());
            EXPECT_EQ(Texts(), (std::vector<std::string>{lom, "Two"}));
            EXPECT_EQ(ReadFile(path), before) << "nothing written at load";
            std::vector<std::string> texts = Texts();
            // The typed entry becomes the third, so the save has to put it at key 3 and leave keys
            // 1 and 2 alone.
            if (save.typed) {
                Fill({"Typed"});
                texts.push_back("Typed");
            }
            EXPECT_EQ(Save(save.mode), 0);
            const std::string count = "pCount=" + std::to_string(texts.size()) + "\r\n";
            // An existing count line is changed where it stands, before aCount. A missing one is
            // added at the end of [Common], after aCount, so the two expected texts differ in
            // order.
            EXPECT_EQ(ReadFile(path), "[Common]\r\n" + (countLine ? count + "aCount=1\r\n" : "aCount=1\r\n" + count) +
                                          "[Postav]\r\n1=" + lom + "\r\n2=Two\r\n" + (save.typed ? "3=Typed\r\n" : "") +
                                          "[Autosp]\r\n1=A 123\r\n");
            list = StringList{};
            // Loading once more shows that the saved count and keys now agree, so the repair does
            // not repeat at every start.
            EXPECT_FALSE(Load()) << "repaired";
            EXPECT_EQ(Texts(), texts);
        }
    }
}

TEST_F(IniAccessTest, DamagedCountTakesTheKeysFromOneUpToTheFirstGap) {
    // clang-format off
    const struct { const char* postav; std::vector<std::string> texts; const char* repaired; } cases[] = {
        // Keys after a gap are above the list, as keys above a count are.
        {"1=a\r\n2=b\r\n4=d\r\n", {"a", "b"}, "pCount=2\r\naCount=1\r\n[Postav]\r\n1=a\r\n2=b\r\n4=d\r\n"},
        // Out of order and repeated: the first of a name, in key order.
        {"2=b\r\n1=a\r\n2=x\r\n3=c\r\n", {"a", "b", "c"},
         "pCount=3\r\naCount=1\r\n[Postav]\r\n2=b\r\n1=a\r\n2=x\r\n3=c\r\n"},
        // An empty key closes up like one a count announces.
        {"1=a\r\n2=\r\n3=c\r\n", {"a", "c"}, "pCount=2\r\naCount=1\r\n[Postav]\r\n1=a\r\n2=c\r\n"},
    };
    // clang-format on
    for (const auto& c : cases) {
        SCOPED_TRACE(c.postav);
        Lists("pCount=x", c.postav);
        list = StringList{};
        // Collects the keys to remove instead of having the load remove them. The same object must
        // then be given to the save, or those keys stay: in the third case the list closes up to
        // two entries, and key 3 goes only with the save.
        StaleKeys stale;
        ini.currentSection = "Postav";
        EXPECT_TRUE(LoadList(ini, heap, list, "pCount", &stale));
        EXPECT_EQ(Texts(), c.texts);
        EXPECT_EQ(SaveList(ini, list, "pCount", kRepair, &stale), 0);
        EXPECT_EQ(ReadFile(path), std::string("[Common]\r\n") + c.repaired + "[Autosp]\r\n1=A 123\r\n");
    }
}

// The count "2x" is read as 2. Key 3 lies above it, is not loaded, and does not count as a
// mismatch.
TEST_F(IniAccessTest, CountWithTrailingTextLoadsItsNumber) {
    Lists("pCount=2x", "1=One\r\n2=Two\r\n3=Three\r\n");
    EXPECT_FALSE(Load());
    EXPECT_EQ(Texts(), (std::vector<std::string>{"One", "Two"}));
}

TEST_F(IniAccessTest, MissingKeyIsRepairedAtLoadAndExit) {
    Lists("pCount=4", "1=One\r\n2=Two\r\n4=Four\r\n");
    // Key 3 is missing, so Four moves up to third place and key 4 is no longer needed. The load
    // removes it and leaves the count at 4; until the save, Four is in the list only.
    EXPECT_TRUE(Load());
    EXPECT_EQ(Texts(), (std::vector<std::string>{"One", "Two", "Four"}));
    EXPECT_EQ(ReadFile(path),
              "[Common]\r\npCount=4\r\naCount=1\r\n[Postav]\r\n1=One\r\n2=Two\r\n"
              "[Autosp]\r\n1=A 123\r\n")
        << "key 4 removed at once, count kept";
    EXPECT_EQ(store.counters().commits, 1u);
    // Now Four is written at key 3 and the count drops to 3, in a single commit.
    EXPECT_EQ(Save(kRepair), 0);
    EXPECT_EQ(ReadFile(path),
              "[Common]\r\npCount=3\r\naCount=1\r\n[Postav]\r\n1=One\r\n2=Two\r\n3=Four\r\n"
              "[Autosp]\r\n1=A 123\r\n");
    EXPECT_EQ(store.counters().commits, 1u);
    list = StringList{};
    EXPECT_FALSE(Load());
    EXPECT_EQ(Texts(), (std::vector<std::string>{"One", "Two", "Four"}));
}

TEST_F(IniAccessTest, StaleKeysWaitForTheSaveAndGiveTheSameFile) {
    // The keys above the loaded list are removed with the list's save, so a crash
    // between the load and the save leaves the file as it was; the saved file is the
    // one an immediate removal gives, in every mode.
    const char* before = "1=One\r\n2=Two\r\n4=Four\r\n6=Six\r\n";
    for (SaveMode mode : {kRepair, kAppendNew, kRewrite}) {
        for (bool typed : {false, true}) {
            // The first half makes the reference: the load without StaleKeys removes the keys at
            // once, and the file after the save is what the deferred way has to match.
            Lists("pCount=6", before);
            list = StringList{};
            ASSERT_TRUE(Load());
            if (typed) Fill({"Typed"});
            ASSERT_EQ(Save(mode), 0);
            const std::string immediate = ReadFile(path);

            Lists("pCount=6", before);
            const std::string original = ReadFile(path);
            list = StringList{};
            StaleKeys stale;
            ini.currentSection = "Postav";
            ASSERT_TRUE(LoadList(ini, heap, list, "pCount", &stale));
            // Keys 1, 2, 4 and 6 give four entries under a count of 6, so keys 5 and 6 are left
            // over.
            EXPECT_EQ(stale.from, 5u);
            EXPECT_EQ(stale.to, 6u);
            EXPECT_EQ(ReadFile(path), original) << "nothing written at load";
            // A typed entry is the fifth, so its key lies inside the range 5 to 6 that is waiting
            // for removal. The removal must not undo what the save does with that key.
            if (typed) Fill({"Typed"});
            store.ResetCounters();
            ASSERT_EQ(SaveList(ini, list, "pCount", mode, &stale), 0);
            // The removals and the save's own writes share one commit, so the file never shows one
            // without the other.
            EXPECT_EQ(store.counters().commits, 1u);
            EXPECT_EQ(ReadFile(path), immediate) << "mode " << int(mode) << " typed " << typed;
        }
    }
}

TEST_F(IniAccessTest, HugeCountTouchesOnlyTheKeysPresent) {
    // "0007" is not the plain form of a number, and 4294967296 does not fit in 32 bits, so both
    // lines are passed over and survive every step. " 12 " does count as key 12, but its value is
    // empty and gives no entry.
    Lists("pCount=4294967295", "1=a\r\n3=c\r\n0007=zero\r\n7=g\r\n 12 =\r\n4294967295=last\r\n4294967296=over\r\n");
    EXPECT_TRUE(Load());
    EXPECT_EQ(Texts(), (std::vector<std::string>{"a", "c", "g", "last"}));
    // A reference to the live counters: Save resets them, so the same name shows the save's own
    // numbers further down.
    const auto& c = store.counters();
    EXPECT_EQ(c.reads, 1u) << "the count key";
    EXPECT_EQ(c.sectionWalks, 1u) << "keys 1, 3, 7, 12, 4294967295 in one pass over the section";
    EXPECT_EQ(c.keyListings, 0u);
    // Four entries remain, so the keys from 5 up to the count go. Only those present are deleted;
    // stepping through all four billion numbers would never finish in useful time.
    EXPECT_EQ(c.deletes, 3u) << "keys 4294967295, 12 and 7";
    EXPECT_EQ(c.commits, 1u);
    EXPECT_EQ(ReadFile(path),
              "[Common]\r\npCount=4294967295\r\naCount=1\r\n[Postav]\r\n1=a\r\n3=c\r\n"
              "0007=zero\r\n4294967296=over\r\n[Autosp]\r\n1=A 123\r\n");

    // The entries are now numbered without gaps: 2=c, 3=g and 4=last. Key 3 is changed in place,
    // while keys 2 and 4 are new and go behind the section's last line.
    EXPECT_EQ(Save(kRepair), 0);
    EXPECT_EQ(c.writes, 1u + 3u) << "the count key and keys 2 to 4 (key 1 holds its entry)";
    EXPECT_EQ(c.deletes, 0u) << "no key above 4 is left";
    EXPECT_EQ(c.commits, 1u);
    EXPECT_EQ(ReadFile(path),
              "[Common]\r\npCount=4\r\naCount=1\r\n[Postav]\r\n1=a\r\n3=g\r\n"
              "0007=zero\r\n4294967296=over\r\n2=c\r\n4=last\r\n[Autosp]\r\n1=A 123\r\n");
}

TEST_F(IniAccessTest, RepairRemovesKeysAboveTheCount) {
    Lists("pCount=4294967295", "1=a\r\n2=b\r\n5=e\r\n9=\r\n");
    // The list is filled without a load, so the save has to find out from the file itself which
    // keys lie above its single entry: 2, 5 and the empty 9.
    Fill({"x"});
    EXPECT_EQ(Save(kRepair), 0);
    EXPECT_EQ(store.counters().deletes, 3u);
    EXPECT_EQ(ReadFile(path), "[Common]\r\npCount=1\r\naCount=1\r\n[Postav]\r\n1=x\r\n[Autosp]\r\n1=A 123\r\n");
}

TEST_F(IniAccessTest, RepairWithMoreStringsThanTheOldCount) {
    Lists("pCount=2", "1=a\r\n2=b\r\n");
    // Repair writes no key above the old count of 2, so only A and B reach the file, while the
    // count takes the list's size of 4.
    Fill({"A", "B", "C", "D"});
    EXPECT_EQ(Save(kRepair), 0);
    EXPECT_EQ(ReadFile(path), "[Common]\r\npCount=4\r\naCount=1\r\n[Postav]\r\n1=A\r\n2=B\r\n[Autosp]\r\n1=A 123\r\n")
        << "strings above the old count are not written";
    list = StringList{};
    // The count announces 4, but keys 3 and 4 are absent, which the load reports as a mismatch.
    EXPECT_TRUE(Load());
    EXPECT_EQ(Texts(), (std::vector<std::string>{"A", "B"}));
}

TEST_F(IniAccessTest, AppendNewWritesOnlyTheNewKeys) {
    // The uneven blanks, the bare LF and the blank line are there on purpose: if the old part were
    // written out again in a uniform way, the comparison would fail.
    const std::string postav = "1=One\r\n2 = Two\r\n3=Three\n\r\n4=Four\r\n5=Five\r\n";
    Lists("pCount=5", postav);
    EXPECT_FALSE(Load());
    Fill({"Six", "Seven"});
    EXPECT_EQ(Save(kAppendNew), 0);
    EXPECT_EQ(ReadFile(path), "[Common]\r\npCount=7\r\naCount=1\r\n[Postav]\r\n" + postav.substr(0, postav.size()) +
                                  "6=Six\r\n7=Seven\r\n[Autosp]\r\n1=A 123\r\n");
    // The count, key 6 and key 7.
    EXPECT_EQ(store.counters().writes, 3u);
}

TEST_F(IniAccessTest, AppendNewWithAHigherCountWritesOnlyTheCount) {
    Lists("pCount=9", "1=a\r\n");
    // Appending starts above the old count. That is 9 and the list has only 7 entries, so no key
    // is written, and key 1 keeps its "a" although the list begins with "1".
    Fill({"1", "2", "3", "4", "5", "6", "7"});
    EXPECT_EQ(Save(kAppendNew), 0);
    EXPECT_EQ(ReadFile(path), "[Common]\r\npCount=7\r\naCount=1\r\n[Postav]\r\n1=a\r\n[Autosp]\r\n1=A 123\r\n");
}

TEST_F(IniAccessTest, AppendNewAfterACountThatIsNotANumber) {
    // The keys present from 1 on are the old count: nothing the file holds is written over.
    Lists("pCount=abc", "1=old\r\n");
    // Key 1 is the only one present, so the old count is taken as 1. Only "new", the second entry,
    // lies above it; "a" is not written.
    Fill({"a", "new"});
    EXPECT_EQ(Save(kAppendNew), 0);
    EXPECT_EQ(ReadFile(path),
              "[Common]\r\npCount=2\r\naCount=1\r\n[Postav]\r\n1=old\r\n2=new\r\n[Autosp]\r\n1=A 123\r\n");
}

TEST_F(IniAccessTest, RewriteLeavesKeysAboveTheCount) {
    Lists("pCount=5", "1=a\r\n2=b\r\n3=c\r\n4=d\r\n5=e\r\n");
    // Rewrite stores keys 1 to 3 and lowers the count to 3. Unlike Repair, it leaves keys 4 and 5
    // in the file, where they lie above the count and are not loaded.
    Fill({"x", "b", "z"});
    EXPECT_EQ(Save(kRewrite), 0);
    EXPECT_EQ(
        ReadFile(path),
        "[Common]\r\npCount=3\r\naCount=1\r\n[Postav]\r\n1=x\r\n2=b\r\n3=z\r\n4=d\r\n5=e\r\n[Autosp]\r\n1=A 123\r\n");
}

// A save leaves out the writes of keys that already hold their entries, and the file
// comes out byte for byte as writing every key in turn makes it: values with blanks,
// a NUL byte, names with blanks or leading zeros, keys out of order or repeated,
// comments between them, a repeated section, a UTF-8 file, on the bytes and on the
// table of lines.
TEST_F(IniAccessTest, SaveLeavesOutUnchangedKeysWithTheBytesOfEveryWrite) {
    const std::string nul("1=a\0x\r\n2=b\r\n", 11);
    // clang-format off
    const struct { const char* name; std::string postav; std::vector<const char*> entries; std::uint64_t writes; bool bom = false; } cases[] = {
        {"grown by one",         "1=a\r\n2=b\r\n",                      {"a", "b", "c"}, 2},
        {"as loaded",            "1=a\r\n2=b\r\n",                      {"a", "b"}, 1},
        {"an entry changed",     "1=a\r\n2=b\r\n3=c\r\n",               {"a", "x", "c"}, 3},
        {"blanks in values",     "1=a\r\n2= b \t\r\n",                  {"a", "b", "c"}, 2},
        {"a value with blanks",  "1=a\r\n2=b\r\n",                      {"a", " b", "c"}, 3},
        {"a NUL byte",           nul,                                   {"a", "b"}, 3},
        {"blanks in a name",     " 1 =a\r\n2=b\r\n",                    {"a", "b", "c"}, 2},
        {"leading zero",         "01=a\r\n1=a\r\n2=b\r\n",              {"a", "b"}, 3},
        {"out of order",         "2=b\r\n1=a\r\n",                      {"a", "b"}, 3},
        {"a repeated key",       "1=a\r\n1=z\r\n2=b\r\n",               {"a", "b"}, 2},
        {"comments, blank line", ";c\r\n1=a\r\n\r\nx\r\n2=b\r\n",       {"a", "b", "c"}, 2},
        {"a repeated section",   "1=a\r\n[Postav]\r\n2=b\r\n",          {"a", "b", "c"}, 3},
        {"a line end missing",   "1=a\r\n2=b",                          {"a", "b", "c"}, 2},
        {"a UTF-8 file",         "1=\xD0\xA1\r\n2=b\r\n",              {"\xD1", "b", "c"}, 2, true},
        {"UTF-8 in a Windows-1251 file", "1=\xD0\xA1\r\n2=b\r\n",      {"\xD1", "b"}, 3},
    };
    // clang-format on
    for (const bool table : {false, true}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (table ? ", table" : ", bytes"));
            const std::string text = std::string(c.bom ? "\xEF\xBB\xBF" : "") + "[Common]\r\npCount=" +
                                     std::to_string(c.entries.size()) + "\r\n[Postav]\r\n" + c.postav;
            const std::vector<std::string> entries(c.entries.begin(), c.entries.end());
            // Every key written in turn, as a save did it.
            const std::string every = dir.file("every.l");
            WriteFile(every, text);
            // A store of its own, so that nothing held for the reference file can affect the save
            // under test.
            ProfileStore reference;
            IniAccess one;
            one.store = &reference;
            one.currentFile = every;
            // The result is not used. The call makes the store keep its table of lines before the
            // writes begin, so the same cases run on the table as well as on the bytes; 1 to 9
            // covers every key in them.
            if (table) reference.NumericKeys(every, "Postav", 1, 9);
            reference.BeginBatch();
            WriteKey(one, "pCount", std::to_string(entries.size()).c_str(), "Common");
            // Writing the count left Common as the current section, and the numbered keys belong
            // in Postav.
            one.currentSection = "Postav";
            for (std::size_t k = 1; k <= entries.size(); ++k)
                WriteKey(one, std::to_string(k).c_str(), entries[k - 1].c_str());
            ASSERT_EQ(reference.EndBatch(), 0);
            list = StringList{};
            for (const std::string& e : entries) Append(heap, list, e.c_str());
            // The stored count equals the number of entries and no numbered key lies above it, so
            // Repair has nothing to remove and both modes must give the same file.
            for (const SaveMode mode : {kRewrite, kRepair}) {
                // Drops what the store still holds from the previous pass, so that each mode
                // starts from the text written next.
                store.Forget();
                WriteFile(path, text);
                if (table) store.NumericKeys(path, "Postav", 1, 9);
                EXPECT_EQ(Save(mode), 0);
                EXPECT_EQ(ReadFile(path), ReadFile(every)) << mode;
                // The number includes the count key, which is written even when unchanged. Keys
                // are left out only up to the first one not found in place; from there on all are
                // written. With "b" changed to "x" in a, b, c, that makes pCount, key 2 and key 3:
                // three writes, although key 3 already holds c.
                EXPECT_EQ(store.counters().writes, c.writes) << mode;
            }
        }
    }
}

TEST_F(IniAccessTest, SaveIntoAMissingFile) {
    Fill({"a", "b"});
    // Both sections are created, [Common] first because the count is written before the entries.
    EXPECT_EQ(Save(kRewrite), 0);
    EXPECT_EQ(ReadFile(path), "[Common]\r\npCount=2\r\n[Postav]\r\n1=a\r\n2=b\r\n");
}

TEST_F(IniAccessTest, SaveReportsAFailedWriteAndKeepsTheFile) {
    Lists("pCount=1", "1=a\r\n");
    const std::string before = ReadFile(path);
    Fill({"a", "b"});
    // A non-zero result from the hook makes that stage fail with this error; 0 lets it go on.
    // Failing at the rename means the new content never takes the place of the old file.
    store.SetFaultHook([](ProfileStore::WriteStage s) { return s == ProfileStore::WriteStage::kRename ? EIO : 0; });
    EXPECT_EQ(Save(kRewrite), EIO);
    EXPECT_EQ(ini.lastError, EIO);
    EXPECT_EQ(ReadFile(path), before);
    store.SetFaultHook(nullptr);
    // The list in memory is untouched by the failure, so the same save can simply be repeated.
    EXPECT_EQ(Save(kRewrite), 0);
    EXPECT_NE(ReadFile(path), before);
}

TEST_F(IniAccessTest, ShortHeapGivesAShorterListAndAMismatch) {
    std::string postav;
    for (int i = 1; i <= 50; ++i) postav += std::to_string(i) + "=" + std::string(40, 'n') + "\r\n";
    Lists("pCount=50", postav);
    // Fifty texts of 40 letters are 2000 bytes, more than the limit allows. The load has to stop
    // early, keep what fitted and report the mismatch, not fail altogether.
    heap.SetLimit(1200);
    EXPECT_TRUE(Load());
    EXPECT_GT(list.count, 0u);
    EXPECT_LT(list.count, 50u);
    EXPECT_EQ(heap.BlocksInUse(), 1u) << "outgrown blocks went back to the heap";
}

TEST_F(IniAccessTest, ThousandsOfEntriesTakeOneCommitAndOneParse) {
    for (std::uint32_t i = 0; i < 5000; ++i) Append(heap, list, ("Supplier " + std::to_string(i)).c_str(), true);
    EXPECT_EQ(Save(kRewrite), 0);
    EXPECT_EQ(store.counters().commits, 1u);
    EXPECT_LE(store.counters().loads, 1u);
    list = StringList{};
    // Without this the load could use what the save left in the store, and the counters below
    // would say nothing about reading from the file.
    store.Forget();
    EXPECT_FALSE(Load());
    EXPECT_EQ(list.count, 5000u);
    EXPECT_STREQ(list.At(4999), "Supplier 4999");
    // One pass over the file in pieces: every byte read once, the text never held whole.
    EXPECT_EQ(store.counters().loads, 0u);
    EXPECT_EQ(store.counters().scannedBytes, ReadFile(path).size());
}

// A list loaded from a file the profile layer does not hold (read in pieces, straight
// into the list) is the list loaded from the held file, block for block: over many
// generated files, hostile ones among them (repeated sections and keys, names in
// other letter case or with blanks, a missing, damaged or too large count, keys out
// of order or not canonical, empty and quoted values, NUL bytes, comments, lines
// without "=", every line end and none at the end, lines longer than a piece, a CR
// and its LF in different pieces, UTF-8 with or without its mark, UTF-16).
TEST(ListScan, LoadsWhatTheHeldFileLoads) {
    // The seed is fixed, so a failing round can be found again by its number.
    std::mt19937 rng(20270101);
    auto pick = [&](std::uint32_t n) { return static_cast<std::uint32_t>(rng() % n); };
    using namespace std::string_view_literals;
    // The sv suffix keeps the full length of texts that contain a NUL byte; plain C strings would
    // end there.
    const std::string_view headers[] = {"[Common]"sv,           "[Postav]"sv, "[Autosp]"sv, "[postav]"sv,
                                        " [ AUTOSP ] "sv,       "[Other]"sv,  "[Common"sv,  "[Post\0av]"sv,
                                        "[\xCF\xEE\xF1\xF2]"sv, ";[Postav]"sv};
    const std::string_view texts[] = {""sv,
                                      "A 123 BC"sv,
                                      "  spaced  "sv,
                                      "\"quoted\""sv,
                                      "'half"sv,
                                      "x\0after NUL"sv,
                                      "\xCE\xCE\xCE \"\xD0\xEE\xE3\xE0\""sv,
                                      "\xD0\x9E\xD0\x9E\xD0\x9E"sv,
                                      "a=b"sv,
                                      "\"\""sv};
    const char* const eols[] = {"\r\n", "\n", "\r", "\r\r\n", "\n\r"};
    // Makes one line. Only the default case, four draws in twelve, moves next on; the others reuse
    // its number or one close to it, which gives repeated and misplaced keys.
    auto line = [&](std::uint32_t& next) -> std::string {
        switch (pick(12)) {
        case 0: return std::string(headers[pick(std::size(headers))]);
        case 1:
            // Two times in three the count is near the number of keys so far, otherwise it is 0 or
            // 4000000000, the latter still within 32 bits.
            return (pick(2) ? "pCount" : " PCOUNT ") + std::string("=") +
                   std::to_string(pick(3) ? next + pick(3) : pick(2) * 4000000000u);
        case 2: return "aCount=" + std::string(pick(4) ? std::to_string(pick(40)) : "x");
        case 3: return "; " + std::to_string(next) + "=comment";
        case 4: return std::to_string(next) + " no equals";
        case 5:
            return std::string(pick(2) ? "0" : " ") + std::to_string(next) + " =" +
                   std::string(texts[pick(std::size(texts))]);
        case 6: return std::to_string(pick(next + 2)) + "=" + std::string(texts[pick(std::size(texts))]);
        case 7: return std::to_string(next) + "=" + std::string(pick(30) ? 300 : 70000, 'v');
        default: {
            const std::string name = std::to_string(next++);
            // The key number at the end of the value tells entries with the same text apart, so a
            // swapped or repeated entry shows in the comparison.
            return name + "=" + std::string(texts[pick(std::size(texts))]) + name;
        }
        }
    };
    testutil::TempDir dir;
    const std::string held = dir.file("held.l"), scanned = dir.file("scanned.l");
    for (int round = 0; round < 2500; ++round) {
        std::string file;
        // Every fiftieth round makes a large file of 9000 lines; the others stay below 40 and may
        // be empty.
        const std::uint32_t lines = round % 50 == 0 ? 9000 : pick(40);
        std::uint32_t next = 1;
        // Mostly the program's own form: the counts, then the lists.
        if (pick(4) != 0)
            file = "[Common]\r\npCount=" + std::to_string(lines / 2 + pick(3)) + "\r\naCount=4\r\n[Postav]\r\n";
        for (std::uint32_t i = 0; i < lines; ++i) {
            // In about half of the files the second list starts midway, and its keys count from 1
            // again.
            if (i == lines / 2 && pick(2)) file += "[Autosp]\r\n", next = 1;
            // CR LF ends about 68 lines in 100: six in ten directly, and one in five of the rest.
            file += line(next) + std::string(eols[pick(10) < 6 ? 0 : pick(std::size(eols))]);
        }
        if (pick(4) == 0) file += line(next);  // no line end at the end
        if (round % 7 == 0) file = "\xEF\xBB\xBF" + file;
        if (round % 23 == 0) file = "\xFF\xFE" + HeldToUtf16(file, Utf16Order::kLittle);
        // The remainders by 3 and by 5 run independently, so within 15 rounds every kind of start
        // meets both ways of removing keys.
        const bool withStale = round % 3 != 0;
        const int start = round % 5;  // 1: a list with a text of its own; 2: a heap with little room
        SCOPED_TRACE(::testing::Message() << "round " << round);

        // What one way of reading leaves behind. The outer index is the way, 0 held and 1 scanned;
        // the inner one is the list, 0 Postav and 1 Autosp.
        struct Result {
            StringList list[2];
            StaleKeys stale[2];
            bool mismatch[2];
            std::string buffer[2];
            std::string after;
        } result[2];
        for (int way = 0; way < 2; ++way) {
            const std::string& path = way == 0 ? held : scanned;
            WriteFile(path, file);
            ProfileStore store;
            store.SetDurable(false);
            char probe[1];
            // The key does not exist and the result is ignored; the read only brings the file into
            // the store. The other way starts with a store that has seen nothing.
            if (way == 0) store.Read(path, "Common", "none", probe, 1);  // the file held
            IniAccess ini;
            ini.store = &store;
            ini.currentFile = path;
            Heap heap(start == 2 ? 4096 : SIZE_MAX);
            Result& r = result[way];
            const char* const sections[] = {"Postav", "Autosp"};
            const char* const counts[] = {"pCount", "aCount"};
            for (int i = 0; i < 2; ++i) {
                if (start == 1) Append(heap, r.list[i], "own");
                ini.currentSection = sections[i];
                store.ResetCounters();
                r.mismatch[i] = LoadList(ini, heap, r.list[i], counts[i], withStale ? &r.stale[i] : nullptr);
                r.buffer[i] = ini.TextBuffer;
                EXPECT_EQ(ini.currentSection, sections[i]);
                // UTF-16 files, known by their first byte FF, are left out of this bound. For an
                // empty file, file[0] is the NUL that std::string guarantees at its end.
                if (way == 1 && file[0] != '\xFF') {
                    EXPECT_LE(store.counters().scannedBytes, file.size()) << "each byte read at most once";
                }
                // The lists live as long as this heap: their bytes are kept.
                StringList& l = r.list[i];
                // The heap ends with this pass of the loop, while the comparison comes after both.
                // The block is therefore copied, and the list owns the copy until the delete[]
                // below.
                char* copy = new char[l.capacity];
                if (l.block) std::memcpy(copy, l.block, l.capacity);
                // The offset is taken from the old block, so top has to be moved before block is
                // replaced.
                l.top = copy + (l.top - l.block);
                l.block = copy;
            }
            r.after = ReadFile(path);
        }
        for (int i = 0; i < 2; ++i) {
            const StringList &a = result[0].list[i], &b = result[1].list[i];
            EXPECT_EQ(result[0].mismatch[i], result[1].mismatch[i]);
            EXPECT_EQ(result[0].buffer[i], result[1].buffer[i]);
            EXPECT_EQ(result[0].stale[i].from, result[1].stale[i].from);
            EXPECT_EQ(result[0].stale[i].to, result[1].stale[i].to);
            ASSERT_EQ(a.count, b.count);
            ASSERT_EQ(a.capacity, b.capacity);
            EXPECT_EQ(a.top - a.block, b.top - b.block);
            // Compares the full capacity, not just the texts, so both ways must also have grown
            // the block in the same steps.
            EXPECT_EQ(std::string_view(a.block, a.capacity), std::string_view(b.block, b.capacity));
            delete[] a.block;
            delete[] b.block;
        }
        // In rounds without StaleKeys the load itself may remove keys, so the files have to agree
        // as well.
        EXPECT_EQ(result[0].after, result[1].after);
    }
}

}  // namespace

// The settings table: each key is described once, and a number is taken only when
// its setting accepts it (Mode above 127 is refused, any Nmb is taken); a refused or
// missing value leaves the caller's start value.
TEST_F(IniAccessTest, SettingsAreDescribedOnceAndReadWithinTheirRange) {
    for (const Setting* a : kSettingTable) {
        int same = 0;
        for (const Setting* b : kSettingTable) {
            same += std::strcmp(a->file, b->file) == 0 && std::strcmp(a->section, b->section) == 0 &&
                    std::strcmp(a->key, b->key) == 0;
        }
        // Each setting is also compared with itself, so 1 means that no other row has the same
        // file, section and key.
        EXPECT_EQ(same, 1) << a->key;
        EXPECT_TRUE(a->writtenBy && *a->writtenBy) << a->key;
    }
    struct Case {
        const Setting* setting;
        const char* stored;  // null: missing
        bool taken;
        std::uint32_t value;
    };
    const Case cases[] = {
        {&kSetMode, "127", true, 127},
        {&kSetMode, "128", false, 99},
        {&kSetMode, "4x", true, 4},
        {&kSetMode, nullptr, false, 99},
        {&kSetNmb, "4294967295", true, 4294967295u},
        {&kSetNmb, "0", true, 0},
        {&kSetNmb, "", false, 99},
        {&kSetTime, "600000", true, 600000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.setting->key) + "=" + (c.stored ? c.stored : "(missing)"));
        WriteFile(path, std::string("[") + c.setting->section + "]\r\n" +
                            (c.stored ? std::string(c.setting->key) + "=" + c.stored + "\r\n" : std::string()));
        // 99 is a start value that no stored text in the table gives, so finding it afterwards
        // proves that the read left the variable alone. A stored "0" is taken and gives 0, which
        // keeps it distinct from a missing key.
        std::uint32_t value = 99;
        EXPECT_EQ(ReadSettingNumber(ini, *c.setting, value), c.taken);
        EXPECT_EQ(value, c.value);
        // The setting's section becomes the current one even when the value is refused or missing.
        EXPECT_EQ(ini.currentSection, c.setting->section);
    }
    EXPECT_EQ(WriteSetting(ini, kSetDst, "x"), 0);
    EXPECT_EQ(ReadSettingText(ini, kSetDst), "x");
}
