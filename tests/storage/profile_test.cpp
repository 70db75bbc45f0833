/*
 * Runs ProfileStore against real files in temporary directories and compares the bytes on disk,
 * the returned error codes and the values read back. A typical test writes a file, edits it
 * through one store, then reads it with a second, new store, so that the answer has to come from
 * disk and not from text the first store holds. Edits return 0 or an errno value, while reads of
 * missing or unreadable files give an empty string. Counters show whether a call parsed or
 * replaced the file, which the bytes alone cannot show. The WriteFailure tests share one prepared
 * file and a check that it survived.
 */
#include "platform/profile.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "common/test_util.h"

namespace {

using testutil::ReadFile;
using testutil::TempDir;
using testutil::WriteFile;

// Passes a size of 256, so a value longer than 255 characters comes back cut. The length check
// ties the return value to the terminator: the count must leave out the final NUL, and no NUL may
// stand inside the returned text. Since it is an EXPECT, a mismatch fails the test but the string
// is still returned.
std::string Get(ProfileStore& store, const std::string& path, const std::string& section, const std::string& key) {
    char buffer[270];
    const std::uint32_t n = store.Read(path, section, key, buffer, 256);
    EXPECT_EQ(n, std::strlen(buffer));
    return std::string(buffer, n);
}

// Counts directory entries without descending. Tests use it to spot leftovers: a folder that held
// one file must still hold exactly one after an edit, successful or not.
std::size_t FilesIn(const std::string& dir) {
    std::size_t n = 0;
    for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(dir)) ++n;
    return n;
}

// One operation on a file, and the file's bytes afterwards: every line the
// operation does not touch keeps its bytes.
struct EditCase {
    const char* name;
    std::string before;
    char op;  // w write, d delete, s delete section
    const char* section;
    const char* key;
    // Null for both kinds of delete, and key is null too when a whole section goes. Only a 'w'
    // case may turn value into a std::string, which must not be built from null.
    const char* value;
    std::string after;
};

// The table fixes the line-end rules: a replaced line keeps its own end, but a new line gets CRLF
// even in an LF file, so "[A]\nx=1" plus n=v becomes "[A]\nx=1\r\nn=v\r\n". A new key goes after
// the last key of the first matching section, ahead of blank lines and comments. With duplicates,
// the first section or key is the one edited. Cases with NUL bytes pass an explicit length (17),
// because a plain literal would end at the first NUL.
TEST(ProfileStore, EditsKeepUntouchedLines) {
    // clang-format off
    const EditCase cases[] = {
        {"replace keeps LF lines", "[S]\na = 1\n\n; note\nb=2\n", 'w', "S", "b", "3",
         "[S]\na = 1\n\n; note\nb=3\n"},
        {"replace keeps the line end of the line", "[S]\nk=1\r\nz=2\n", 'w', "s", "K", "9",
         "[S]\nk=9\r\nz=2\n"},
        {"replaced line loses its blanks, keeps its key spelling", "[S]\n  Key  =  1  \n", 'w', "S", "key", "2",
         "[S]\nKey=2\n"},
        {"new key after the last key, before blank lines and comments", "[A]\nx=1\n\n; about B\n[B]\ny=2\n",
         'w', "A", "n", "v", "[A]\nx=1\nn=v\r\n\n; about B\n[B]\ny=2\n"},
        {"new key right after a header without keys", "[A]\n\n[B]\n", 'w', "A", "n", "v",
         "[A]\nn=v\r\n\n[B]\n"},
        {"new key after a last line without line end", "[A]\nx=1", 'w', "A", "n", "v", "[A]\nx=1\r\nn=v\r\n"},
        {"new section after a last line without line end", "; only a comment", 'w', "New", "k", "v",
         "; only a comment\r\n[New]\r\nk=v\r\n"},
        {"bytes before the first section stay", std::string("\0\0junk=1\n[S]\nk=1\n", 17), 'w', "S", "k", "2",
         std::string("\0\0junk=1\n[S]\nk=2\n", 17)},
        {"delete keeps the rest", "\n[S]\r\na=1\nb = 2\n\nc=3", 'd', "S", "b", nullptr, "\n[S]\r\na=1\n\nc=3"},
        {"delete the last key of a section", "[S]\nk=1\n;c\n", 'd', "S", "k", nullptr,
         "[S]\n;c\n"},
        {"delete a section with its filler lines", "[A]\na=1\n\n;x\n[B]\nb=2\n[C]\n", 's', "b", nullptr, nullptr,
         "[A]\na=1\n\n;x\n[C]\n"},
        {"delete only the first of duplicate keys", "[S]\nk=1\nk=2\n", 'd', "S", "k", nullptr, "[S]\nk=2\n"},
        {"writes go to the first of duplicate sections", "[S]\na=1\n[T]\n[s]\nb=2\n", 'w', "S", "b", "3",
         "[S]\na=1\nb=3\r\n[T]\n[s]\nb=2\n"},
        {"BOM stays", "\xEF\xBB\xBF[S]\nk=1\n", 'w', "S", "k", "2", "\xEF\xBB\xBF[S]\nk=2\n"},
        {"Cyrillic section names ignore letter case", "[\xCF\xEE\xF1\xF2]\nk=1\n", 'w', "\xEF\xEE\xF1\xD2", "k",
         "2", "[\xCF\xEE\xF1\xF2]\nk=2\n"},
        {"a line without = is not a key", "[S]\nname\n", 'w', "S", "name", "v", "[S]\nname=v\r\nname\n"},
        {"value written as given", "", 'w', "S", "k", "  \"a = b\" ;c ", "[S]\r\nk=  \"a = b\" ;c \r\n"},
    };
    // clang-format on
    for (const EditCase& c : cases) {
        // A new directory for each case keeps the file count at the end of the loop meaningful.
        TempDir dir;
        const std::string path = dir.file("f.ini");
        WriteFile(path, c.before);
        ProfileStore store;
        int r = 0;
        if (c.op == 'w') r = store.Write(path, c.section, c.key, c.value);
        if (c.op == 'd') r = store.Delete(path, c.section, c.key);
        if (c.op == 's') r = store.DeleteSection(path, c.section);
        EXPECT_EQ(r, 0) << c.name;
        EXPECT_EQ(ReadFile(path), c.after) << c.name;
        // Reads back through a store that has not seen the edit, so the value must be found by
        // parsing the new file.
        if (c.op == 'w') {
            ProfileStore fresh;
            std::string v = c.value;
            // Blanks around a value are written but not returned. For the last case the first
            // non-blank is at 2 and the last at 11, so substr(2, 10) expects "a = b" with its
            // quotes, followed by " ;c". A table value made of blanks alone would make substr
            // throw.
            EXPECT_EQ(
                Get(fresh, path, c.section, c.key),
                std::string(v.substr(v.find_first_not_of(' '), v.find_last_not_of(' ') - v.find_first_not_of(' ') + 1)))
                << c.name;
        }
        EXPECT_EQ(FilesIn(dir.path()), 1u) << c.name << ": no temporary file left";
    }
}

TEST(ProfileStore, NothingIsWrittenWhenNothingChanges) {
    TempDir dir;
    const std::string path = dir.file("f.ini");
    // The blanks around '=' and after v matter: the write below must compare the trimmed value,
    // find it equal and leave this line's spacing alone.
    const std::string before = "[S]\nk = v \n[T]\n";
    WriteFile(path, before);
    struct stat st0;
    ASSERT_EQ(::stat(path.c_str(), &st0), 0);
    ProfileStore store;
    // Section and key differ from the file in letter case only, so this addresses the existing
    // line with the value it already has.
    EXPECT_EQ(store.Write(path, "s", "K", "v"), 0);
    EXPECT_EQ(store.Delete(path, "S", "missing"), 0);
    EXPECT_EQ(store.Delete(path, "Missing", "k"), 0);
    EXPECT_EQ(store.DeleteSection(path, "Missing"), 0);
    // Four successful calls and no commit: returning 0 does not mean that the file was replaced.
    EXPECT_EQ(store.counters().commits, 0u);
    EXPECT_EQ(ReadFile(path), before);
    struct stat st1;
    ASSERT_EQ(::stat(path.c_str(), &st1), 0);
    // Equal bytes could also come from a rewrite with the same content. An unchanged inode shows
    // that no new file was renamed over the old one.
    EXPECT_EQ(st0.st_ino, st1.st_ino);

    // Deleting from a file that does not exist succeeds as a change of nothing, and must not
    // create an empty file.
    const std::string missing = dir.file("none.ini");
    EXPECT_EQ(store.Delete(missing, "S", "k"), 0);
    EXPECT_EQ(store.DeleteSection(missing, "S"), 0);
    EXPECT_EQ(Get(store, missing, "S", "k"), "");
    EXPECT_FALSE(testutil::FileExists(missing));
}

TEST(ProfileStore, SeesChangesMadeOnDisk) {
    TempDir dir;
    const std::string path = dir.file("f.ini");
    WriteFile(path, "[Common]\nDst=one\n");
    ProfileStore store;
    EXPECT_EQ(Get(store, path, "Common", "Dst"), "one");
    WriteFile(path, "[Common]\nDst=two\n");  // same size, same file, same moment
    EXPECT_EQ(Get(store, path, "Common", "Dst"), "two");
    // So in a file of several pieces (64 KB), changed near its end only.
    const std::string longPath = dir.file("long.ini");
    // Key names come from the text's length after 'k' is added: the first is k5, the next k10. The
    // length grows, so names do not repeat, and the text reaches past three pieces of 65536 bytes
    // before Z is added.
    std::string text = "[L]\n";
    while (text.size() < 200000) {
        text += 'k';
        text += std::to_string(text.size());
        text += "=v\n";
    }
    // The three versions have equal length and differ in one byte just before the final newline,
    // so neither the size nor the first pieces can reveal the change.
    for (const char* value : {"a", "b", "c"}) {
        std::string withZ = text;
        withZ += "Z=";
        withZ += value;
        withZ += '\n';
        WriteFile(longPath, withZ);
        EXPECT_EQ(Get(store, longPath, "L", "Z"), value);
    }
    // Once the file is gone, the text held from earlier reads must not be served any more.
    std::filesystem::remove(path);
    EXPECT_EQ(Get(store, path, "Common", "Dst"), "");
    WriteFile(path, "[Common]\nDst=three\nX=1\n");
    // The store last saw this path as missing. The write has to take in the new file first, or Dst
    // and X would be lost.
    EXPECT_EQ(store.Write(path, "Common", "Y", "2"), 0);
    EXPECT_EQ(ReadFile(path), "[Common]\nDst=three\nX=1\nY=2\r\n");

    // Its own writes are not parsed again; a change right after one is still seen.
    store.ResetCounters();
    EXPECT_EQ(Get(store, path, "Common", "Y"), "2");
    EXPECT_EQ(store.Write(path, "Common", "Y", "3"), 0);
    EXPECT_EQ(Get(store, path, "Common", "Y"), "3");
    EXPECT_EQ(store.counters().loads, 0u);
    // Same length as what the store wrote itself, with 3 changed to 4. Exactly one load is
    // expected, for this foreign change.
    WriteFile(path, "[Common]\nDst=three\nX=1\nY=4\r\n");
    EXPECT_EQ(Get(store, path, "Common", "Y"), "4");
    EXPECT_EQ(store.counters().loads, 1u);
    // A new timestamp alone (touch) is not a change.
    const timespec times[2] = {{1000000000, 0}, {1000000000, 0}};
    // Sets access and modification times to a fixed moment without touching the bytes, so the load
    // count has to stay at 1.
    ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
    EXPECT_EQ(Get(store, path, "Common", "Y"), "4");
    EXPECT_EQ(store.counters().loads, 1u);
    // The same once the held text is split into lines (a listing splits it).
    EXPECT_TRUE(store.NumericKeys(path, "Common", 1, 9).empty());
    WriteFile(path, "[Common]\nDst=three\nX=1\nY=5\r\n");
    EXPECT_EQ(Get(store, path, "Common", "Y"), "5");
    EXPECT_EQ(store.counters().loads, 2u);
    // Listing again puts the newly loaded text into its split form before the second timestamp
    // change. The result is empty because Dst, X and Y are not numbers.
    EXPECT_TRUE(store.NumericKeys(path, "Common", 1, 9).empty());
    const timespec later[2] = {{1000000100, 0}, {1000000100, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), later, 0), 0);
    EXPECT_EQ(Get(store, path, "Common", "Y"), "5");
    EXPECT_EQ(store.counters().loads, 2u);
}

// Between BeginBatch and EndBatch edits gather in memory and reads see them, while the disk stays
// as it was. EndBatch performs the one commit and is where a disk error would be reported.
TEST(ProfileStore, BatchWritesOnce) {
    TempDir dir;
    const std::string path = dir.file("f.ini");
    ProfileStore store;
    store.BeginBatch();
    for (int i = 1; i <= 500; ++i) {
        std::string value = "v";
        value += std::to_string(i);
        EXPECT_EQ(store.Write(path, "S", std::to_string(i), value), 0);
    }
    EXPECT_EQ(store.Delete(path, "S", "250"), 0);
    EXPECT_FALSE(testutil::FileExists(path)) << "nothing on disk before the batch ends";
    EXPECT_EQ(Get(store, path, "S", "251"), "v251");
    EXPECT_EQ(store.EndBatch(), 0);
    EXPECT_EQ(store.counters().commits, 1u);
    // The file did not exist at the start and the store knows its own edits, so nothing had to be
    // parsed, even for the read inside the batch.
    EXPECT_EQ(store.counters().loads, 0u);
    // Counts calls, not commits. The delete of key 250 is not included.
    EXPECT_EQ(store.counters().writes, 500u);
    ProfileStore fresh;
    EXPECT_EQ(Get(fresh, path, "S", "500"), "v500");
    EXPECT_EQ(Get(fresh, path, "S", "250"), "");
    // Both bounds are inclusive and the section name ignores case. Key 250 was deleted inside the
    // batch, so four of the five numbers remain.
    const std::vector<std::uint32_t> keys = fresh.NumericKeys(path, "s", 248, 252);
    EXPECT_EQ(keys, (std::vector<std::uint32_t>{248, 249, 251, 252}));
}

TEST(ProfileStore, NumericKeysAreCanonicalDecimals) {
    TempDir dir;
    const std::string path = dir.file("f.ini");
    WriteFile(path, "[P]\n1=a\n01=b\n 2 =c\n3\n;4=x\n4294967295=d\n4294967296=e\n+5=f\n6=\n6=g\n[Q]\n7=h\n");
    ProfileStore store;
    // The upper bound itself is included, so a loop over the range must not rely on a counter
    // passing UINT32_MAX.
    EXPECT_EQ(store.NumericKeys(path, "P", 1, UINT32_MAX), (std::vector<std::uint32_t>{1, 2, 6, 4294967295u}));
    EXPECT_EQ(store.NumericKeys(path, "P", 2, 6), (std::vector<std::uint32_t>{2, 6}));
    EXPECT_TRUE(store.NumericKeys(path, "None", 1, 10).empty());
}

TEST(ProfileStore, KeepsPermissionsAndSymlinks) {
    TempDir dir;
    const std::string path = dir.file("f.ini");
    WriteFile(path, "[S]\nk=1\n");
    // An unusual mode, so that a replacement file created with default permissions would show up
    // in the check below.
    ASSERT_EQ(::chmod(path.c_str(), 0640), 0);
    const std::string link = dir.file("link.ini");
    ASSERT_EQ(::symlink(path.c_str(), link.c_str()), 0);
    ProfileStore store;
    // Writes through the link. Renaming a new file onto the link's own name would turn the link
    // into a regular file and leave the target with the old value.
    EXPECT_EQ(store.Write(link, "S", "k", "2"), 0);
    struct stat st;
    // lstat examines the link itself; the stat below follows it to the file.
    ASSERT_EQ(::lstat(link.c_str(), &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode));
    ASSERT_EQ(::stat(path.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0640u);
    EXPECT_EQ(ReadFile(path), "[S]\nk=2\n");
}

// Each text would read back as something else: a line end would start a new line, a key a=b would
// split at its first '=', and ;k or a blank followed by [k would look like a comment or a header.
// The refusal comes before anything is created, so the file must still be missing at the end.
TEST(ProfileStore, RejectsTextsThatCannotBeStored) {
    TempDir dir;
    const std::string path = dir.file("f.ini");
    ProfileStore store;
    // clang-format off
    const struct { const char* section; std::string key; std::string value; } cases[] = {
        {"S", "k", "a\nb"}, {"S", "k", "a\r\nb"}, {"S", "k", std::string("a\0b", 3)}, {"S\n[T]", "k", "v"},
        {"S", "a=b", "v"}, {"S", ";k", "v"}, {"S", " [k", "v"}, {"S", "k\n", "v"},
    };
    // clang-format on
    for (const auto& c : cases) EXPECT_EQ(store.Write(path, c.section, c.key, c.value), EINVAL) << c.key;
    EXPECT_FALSE(testutil::FileExists(path));
}

// A lone CR ends a line as the Windows functions read it (a CR-only file is lines,
// not one line); lines an edit does not touch keep their CR.
TEST(ProfileStore, LoneCarriageReturnEndsALine) {
    TempDir dir;
    // clang-format off
    const struct { const char* file; const char* section; const char* key; const char* value; const char* after; } cases[] = {
        {"[Common]\rNmb=7\rExec=0\r",   "Common", "Nmb", "7", "[Common]\rNmb=8\rExec=0\r"},
        {"[S]\r\nk=B\rC=2\r\nz=1\r\n", "S",      "C",   "2", "[S]\r\nk=B\rC=8\r\nz=1\r\n"},
        {"[S]\nk=B\rz=1",              "S",      "k",   "B", "[S]\nk=8\rz=1"},
        {"[S]\r\r\nk=1\r\r",           "S",      "k",   "1", "[S]\r\r\nk=8\r\r"},
    };
    // clang-format on
    for (const auto& c : cases) {
        // The same name is reused for each case; WriteFile resets its content, and a new store
        // starts without the previous case's text.
        const std::string path = dir.file("f.ini");
        WriteFile(path, c.file);
        ProfileStore store;
        EXPECT_EQ(Get(store, path, c.section, c.key), c.value) << c.file;
        // The new value has the same length as the old one, so the expected text differs in one
        // character and any altered CR or LF stands out.
        EXPECT_EQ(store.Write(path, c.section, c.key, "8"), 0);
        EXPECT_EQ(ReadFile(path), c.after);
        // A CR in a name or value is refused like LF, and the file stays.
        EXPECT_EQ(store.Write(path, c.section, "n", "D\rE"), EINVAL);
        EXPECT_EQ(store.Write(path, c.section, "n\r", "v"), EINVAL);
        EXPECT_EQ(store.Write(path, "S\r[T]", "n", "v"), EINVAL);
        // None of the three refused writes may leave a trace, neither a part of the text nor a new
        // section.
        EXPECT_EQ(ReadFile(path), c.after);
        ProfileStore fresh;
        EXPECT_EQ(Get(fresh, path, c.section, c.key), "8") << c.file;
    }
}

// Windows-1251 text (ASCII, Cyrillic letters and the numero sign) as UTF-16 code
// units in either order, without a byte-order mark.
std::string Utf16(const std::string& cp1251, bool big) {
    std::string out;
    for (char c : cp1251) {
        // Where char is signed, bytes from 0x80 up are negative; without the cast they would pass
        // the b < 0x80 test as ASCII.
        const auto b = static_cast<unsigned char>(c);
        // The Cyrillic letters from 0xC0 lie in the same order from U+0410, so 0xCE becomes 0x410
        // + 0x0E = 0x41E. Bytes outside the supported set become the replacement character U+FFFD.
        const unsigned u = b < 0x80 ? b : b >= 0xC0 ? 0x410 + (b - 0xC0) : b == 0xB9 ? 0x2116 : 0xFFFD;
        // The low byte goes first: 0x41E is stored as 1E 04. Each input byte adds two output
        // bytes, so the swap below meets complete pairs.
        out += static_cast<char>(u & 0xFF);
        out += static_cast<char>(u >> 8);
    }
    if (big) {
        for (std::size_t i = 0; i + 1 < out.size(); i += 2) std::swap(out[i], out[i + 1]);
    }
    return out;
}

// A file in UTF-16 with a byte-order mark (Notepad's "Unicode"), in either byte
// order: its values read as Windows-1251, and it is written back in UTF-16 with its
// mark; untouched lines keep every character, one Windows-1251 has not included.
TEST(ProfileStore, Utf16FileReadAndWrittenInUtf16) {
    TempDir dir;
    const std::string path = dir.file("skravel.prm");
    const std::string han("\x2D\x4E", 2);  // a character Windows-1251 has not
    for (bool big : {false, true}) {
        SCOPED_TRACE(big ? "big-endian" : "little-endian");
        auto u16 = [&](const std::string& s) { return Utf16(s, big); };
        // Takes the raw little-endian bytes of a single code unit and swaps them for the other
        // order. It covers the character that u16 cannot produce from a Windows-1251 byte.
        auto unit = [&](const std::string& le) { return big ? std::string{le[1], le[0]} : le; };
        const std::string mark = big ? "\xFE\xFF" : "\xFF\xFE";
        // The han character sits inside the Dst value, whose line the first two writes do not
        // touch, so any trip of the whole file through Windows-1251 would damage it.
        const std::string file = mark + u16("[Common]\r\nNmb=41\r\nDst=\xC0\xCE \xB9") + unit(han) + u16("7\r\n");
        WriteFile(path, file);
        ProfileStore store;
        EXPECT_EQ(Get(store, path, "Common", "Nmb"), "41");
        // The character without a Windows-1251 form reads as '?', one byte for one code unit. The
        // file itself keeps the original.
        EXPECT_EQ(Get(store, path, "Common", "Dst"), "\xC0\xCE \xB9?7");
        ASSERT_EQ(store.Write(path, "Common", "Nmb", "42"), 0);
        ASSERT_EQ(store.Write(path, "Postav", "1", "\xCE\xCE\xCE \xCB\xEE\xEC"), 0);
        const std::string written = mark + u16("[Common]\r\nNmb=42\r\nDst=\xC0\xCE \xB9") + unit(han) +
                                    u16("7\r\n[Postav]\r\n1=\xCE\xCE\xCE \xCB\xEE\xEC\r\n");
        EXPECT_EQ(ReadFile(path), written);
        // Writing the value already present must also leave the converted file as it is, byte for
        // byte.
        EXPECT_EQ(store.Write(path, "Common", "Nmb", "42"), 0);
        EXPECT_EQ(ReadFile(path), written);
        ProfileStore fresh;
        EXPECT_EQ(Get(fresh, path, "Common", "Nmb"), "42");
        EXPECT_EQ(Get(fresh, path, "postav", "1"), "\xCE\xCE\xCE \xCB\xEE\xEC");
        EXPECT_EQ(fresh.NumericKeys(path, "Postav", 1, 10), std::vector<std::uint32_t>{1});
        ASSERT_EQ(fresh.Delete(path, "Common", "Dst"), 0);
        EXPECT_EQ(ReadFile(path), mark + u16("[Common]\r\nNmb=42\r\n[Postav]\r\n1=\xCE\xCE\xCE \xCB\xEE\xEC\r\n"));
        // Cyrillic names match without regard to case there too.
        ASSERT_EQ(fresh.Write(path, "\xCF\xEE\xF1\xF2", "\xCA\xEB", "v"), 0);
        ProfileStore third;
        EXPECT_EQ(Get(third, path, "\xEF\xEE\xF1\xD2", "\xEA\xCB"), "v");
    }
    // A UTF-8 byte-order mark keeps working: skipped on reading, kept on writing.
    WriteFile(path, "\xEF\xBB\xBF[Common]\r\nNmb=5\r\n");
    ProfileStore store;
    EXPECT_EQ(Get(store, path, "Common", "Nmb"), "5");
    ASSERT_EQ(store.Write(path, "Common", "Nmb", "6"), 0);
    EXPECT_EQ(ReadFile(path), "\xEF\xBB\xBF[Common]\r\nNmb=6\r\n");
}

// A value edited in UTF-8 (by a Linux editor) reads as its Windows-1251 form, in a
// read and in a walk over a list's section; its line stays as it is on disk until
// that key is written. Windows-1251 and plain values are read as they stand.
TEST(ProfileStore, Utf8ValuesReadAsWindows1251) {
    TempDir dir;
    const std::string path = dir.file("skravel.l");
    const std::string utf8Name = "\xD0\x90\xD0\x9E \xC2\xAB\xD0\x9B\xD0\xBE\xD0\xBC\xC2\xBB";  // АО «Лом»
    const std::string cp1251Name = "\xC0\xCE \xAB\xCB\xEE\xEC\xBB";
    // Entry 3 holds the UTF-8 text in quotes: they are dropped on reading, and the text inside
    // must still be recognised and converted.
    const std::string file = "[Common]\r\nDst=" + utf8Name + "\r\npCount=3\r\n[Postav]\r\n1=" + utf8Name +
                             "\r\n2=\xCE\xCE\xCE\r\n3=\"" + utf8Name + "\"\r\n";
    WriteFile(path, file);
    ProfileStore store;
    // clang-format off
    const struct { const char* section; const char* key; std::string value; } reads[] = {
        {"Common", "Dst", cp1251Name}, {"Postav", "1", cp1251Name}, {"Postav", "2", "\xCE\xCE\xCE"},
        {"Postav", "3", cp1251Name}, {"Common", "pCount", "3"},
    };
    // clang-format on
    for (const auto& r : reads) EXPECT_EQ(Get(store, path, r.section, r.key), r.value) << r.key;
    std::vector<std::string> walked;
    // Each view is copied into a string inside the callback, so the check afterwards does not
    // depend on how long the view stays valid.
    store.WalkSection(path, "Postav", 256, [&](std::string_view, std::string_view v) { walked.emplace_back(v); });
    EXPECT_EQ(walked, (std::vector<std::string>{cp1251Name, "\xCE\xCE\xCE", cp1251Name}));
    // Another key written: the UTF-8 lines stay.
    ASSERT_EQ(store.Write(path, "Common", "pCount", "4"), 0);
    EXPECT_EQ(ReadFile(path), "[Common]\r\nDst=" + utf8Name + "\r\npCount=4\r\n[Postav]\r\n1=" + utf8Name +
                                  "\r\n2=\xCE\xCE\xCE\r\n3=\"" + utf8Name + "\"\r\n");
    // That key written: its line is Windows-1251 from then on.
    ASSERT_EQ(store.Write(path, "Common", "Dst", cp1251Name), 0);
    // Checks the one line that changed. The other UTF-8 lines were compared in full after the
    // previous write.
    EXPECT_NE(ReadFile(path).find("Dst=" + cp1251Name + "\r\n"), std::string::npos);
    ProfileStore fresh;
    EXPECT_EQ(Get(fresh, path, "Common", "Dst"), cp1251Name);
}

// Failing writes leave the old file whole, report the system's error code and
// leave no temporary file behind.
class WriteFailure : public ::testing::Test {
protected:
    // Runs before each test on a new fixture object, so every WriteFailure test starts with its
    // own directory and the same file.
    void SetUp() override {
        path = dir.file("f.ini");
        WriteFile(path, before);
    }
    // Checks the disk first, then the store: after a failed write the store must answer with the
    // old value, not with the edit it was holding. The count of 1 requires that the test put
    // nothing else into the directory.
    void ExpectOldFileIntact(ProfileStore& store) {
        EXPECT_EQ(ReadFile(path), before);
        EXPECT_EQ(FilesIn(dir.path()), 1u);
        EXPECT_EQ(Get(store, path, "S", "k"), "old") << "the store forgets the change it could not write";
    }
    TempDir dir;
    std::string path;
    const std::string before = "[S]\nk=old\nother=1\n";
};

TEST_F(WriteFailure, InjectedAtEveryStage) {
    using Stage = ProfileStore::WriteStage;
    // The hook's return value stands in for the system's result at that stage: 0 lets the write go
    // on, an errno value makes it fail there.
    for (Stage stage : {Stage::kOpen, Stage::kWrite, Stage::kSync, Stage::kRename}) {
        ProfileStore store;
        store.SetFaultHook([stage](Stage s) { return s == stage ? ENOSPC : 0; });
        EXPECT_EQ(store.Write(path, "S", "k", "new"), ENOSPC);
        ExpectOldFileIntact(store);
        // The same store is used again after its failure. In a batch the write itself returns 0,
        // since it only changes memory, and ENOSPC appears at EndBatch.
        store.BeginBatch();
        EXPECT_EQ(store.Write(path, "S", "k", "new"), 0);
        EXPECT_EQ(store.EndBatch(), ENOSPC);
        ExpectOldFileIntact(store);
    }
}

TEST_F(WriteFailure, FailsOnTheNthWrite) {
    ProfileStore store;
    int commitsSeen = 0;
    store.SetFaultHook([&](ProfileStore::WriteStage s) {
        // The count rises only at the kWrite stage, as && skips the increment for the others. Each
        // write here is its own commit, so the third one fails.
        if (s == ProfileStore::WriteStage::kWrite && ++commitsSeen == 3) return EIO;
        return 0;
    });
    EXPECT_EQ(store.Write(path, "S", "a", "1"), 0);
    EXPECT_EQ(store.Write(path, "S", "b", "2"), 0);
    EXPECT_EQ(store.Write(path, "S", "c", "3"), EIO);
    // The first two keys were committed before the failure and must stay; the third must be
    // absent.
    EXPECT_EQ(ReadFile(path), "[S]\nk=old\nother=1\na=1\r\nb=2\r\n");
}

// A path component that is a regular file gives ENOTDIR, and a missing parent directory gives
// ENOENT. The store does not create directories on the way.
TEST_F(WriteFailure, PathThroughARegularFile) {
    ProfileStore store;
    const std::string bad = path + "/skravel.prm";
    EXPECT_EQ(store.Write(bad, "S", "k", "v"), ENOTDIR);
    EXPECT_EQ(Get(store, bad, "S", "k"), "");
    EXPECT_EQ(ReadFile(path), before);
    EXPECT_EQ(store.Write(dir.file("no/such/dir.ini"), "S", "k", "v"), ENOENT);
}

TEST_F(WriteFailure, FileSizeLimit) {
    const std::string big(64 * 1024, 'x');
    // The size limit applies to a whole process and a lowered hard limit cannot normally be raised
    // again, so it is set in a child that then exits.
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // Exceeding the limit raises SIGXFSZ, which ends the process by default. When it is
        // ignored, the write call fails with EFBIG instead.
        signal(SIGXFSZ, SIG_IGN);
        rlimit lim{4096, 4096};
        setrlimit(RLIMIT_FSIZE, &lim);
        ProfileStore store;
        const int r = store.Write(path, "S", "k", big);
        // _exit skips destructors and exit handlers inherited through fork, so the child does not
        // run the cleanup of the fixture's directory, which the parent still uses. The comparison
        // travels back as exit status 0 or 1.
        _exit(r == EFBIG ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "the write reports EFBIG";
    ProfileStore store;
    ExpectOldFileIntact(store);
}

// A read gives the same empty string for an unreadable path as for a missing one, but a write has
// to tell them apart. Treating a failed read as an empty file would replace what is there.
TEST_F(WriteFailure, UnreadableFileIsNeverReplaced) {
    std::filesystem::remove(path);
    std::filesystem::create_directory(path);
    ProfileStore store;
    EXPECT_EQ(Get(store, path, "S", "k"), "");
    EXPECT_EQ(store.Write(path, "S", "k", "v"), EISDIR);
    EXPECT_TRUE(std::filesystem::is_directory(path));

    const std::string fifo = dir.file("fifo.ini");  // would block a plain open and read
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    // No process has the other end open, so a blocking open would hang the test here rather than
    // fail it.
    EXPECT_EQ(Get(store, fifo, "S", "k"), "");
    EXPECT_EQ(store.Write(fifo, "S", "k", "v"), ENXIO);
    struct stat st;
    ASSERT_EQ(::stat(fifo.c_str(), &st), 0);
    EXPECT_TRUE(S_ISFIFO(st.st_mode));
}

// Hostile files: the reader takes any bytes, and a write-back keeps every other byte.
TEST(ProfileStore, HostileFiles) {
    // clang-format off
    const struct { const char* name; std::string bytes; } cases[] = {
        {"NUL bytes", std::string("[S]\0\nk=a\0b\n\0\0\0[T]\nz=\0\n", 22)},
        {"no line ends", "[S] k=1 [T] z=2"},
        {"CR only", "[S]\rk=1\r[T]\rz=2\r"},
        {"LF only", "[S]\nk=1\n[T]\nz=2\n"},
        {"BOM only", "\xEF\xBB\xBF"},
        {"megabyte line", "[S]\nk=" + std::string(3 << 20, 'v') + "\n" + std::string(1 << 20, '[') + "\n"},
        {"megabyte of line ends", std::string(1 << 20, '\n')},
        {"unclosed header", "[S\nk=1\n[T"},
        {"only equals", std::string(100000, '=')},
        {"200,000 keys", [] {
             std::string s = "[S]\n";
             for (int i = 0; i < 200000; ++i) s.append("k").append(std::to_string(i)).append("=v\n");
             return s;
         }()},
        {"200,000 section headers", [] {
             std::string s;
             // The remainder yields 1000 different names, each occurring 200 times, so this also
             // exercises heavily duplicated sections.
             for (int i = 0; i < 200000; ++i) s.append("[S").append(std::to_string(i % 1000)).append("]\n");
             return s;
         }()},
    };
    // clang-format on
    for (const auto& c : cases) {
        TempDir dir;
        const std::string path = dir.file("f.ini");
        WriteFile(path, c.bytes);
        ProfileStore store;
        // The results are ignored because the cases differ; the call must return, and Get still
        // checks the length against the terminator, also for the value with a NUL inside.
        Get(store, path, "S", "k");
        Get(store, path, "T", "z");
        ASSERT_EQ(store.Write(path, "New", "key", "value"), 0) << c.name;
        const std::string after = ReadFile(path);
        ASSERT_GE(after.size(), c.bytes.size()) << c.name;
        // Only a line end may have been added to the last line, then the new section.
        EXPECT_EQ(after.compare(0, c.bytes.size(), c.bytes), 0) << c.name;
        // The new section takes 7 bytes for "[New]\r\n" and 11 for "key=value\r\n", hence 18. No
        // case contains a section New, so it must be appended at the end.
        EXPECT_EQ(after.substr(after.size() - 18), "[New]\r\nkey=value\r\n") << c.name;
        ProfileStore fresh;
        EXPECT_EQ(Get(fresh, path, "New", "key"), "value") << c.name;
        EXPECT_EQ(fresh.Delete(path, "New", "key"), 0);
        EXPECT_EQ(fresh.DeleteSection(path, "New"), 0);
    }
}

TEST(ProfileStore, HundredMegabyteFile) {
    TempDir dir;
    const std::string path = dir.file("big.ini");
    std::string bytes = "[Common]\r\nDst=first\r\n";
    bytes.append(40 << 20, '\0');
    bytes += "\r\n[Junk]\r\n";
    std::string lines;
    for (int i = 0; i < 100000; ++i) {
        lines += 'k';
        lines += std::to_string(i);
        lines += '=';
        lines.append(90, 'x');
        lines += '\n';
    }
    bytes += lines;
    // Pads with one long comment line. The 20 bytes left free exceed the 15 of the ending below,
    // so the total stays 5 bytes under 100 MiB.
    bytes.append((100 << 20) - bytes.size() - 20, ';');
    bytes += "\n[Tail]\nlast=1\n";
    WriteFile(path, bytes);
    ProfileStore store;
    store.SetDurable(false);
    EXPECT_EQ(Get(store, path, "Common", "Dst"), "first");
    EXPECT_EQ(Get(store, path, "Junk", "k99999"), std::string(90, 'x'));
    EXPECT_EQ(Get(store, path, "Tail", "last"), "1");
    ASSERT_EQ(store.Write(path, "Common", "Dst", "second"), 0);
    const std::string after = ReadFile(path);
    // "second" is one byte longer than "first", and nothing else may change in size.
    ASSERT_EQ(after.size(), bytes.size() + 1);
    EXPECT_EQ(after.compare(0, 14, "[Common]\r\nDst="), 0);
    // The value starts at offset 14, after 10 bytes of header line and 4 of "Dst=". It ends at 19
    // in the old text and at 20 in the new one, and from there both must be identical.
    EXPECT_EQ(after.compare(20, std::string::npos, bytes, 19, std::string::npos), 0);
}

TEST(ProfileStore, Counters) {
    TempDir dir;
    const std::string path = dir.file("f.ini");
    ProfileStore store;
    char buf[8];
    store.Read(path, "S", "k", buf, sizeof buf);
    store.Write(path, "S", "k", "v");
    store.Delete(path, "S", "k");
    store.DeleteSection(path, "S");
    store.NumericKeys(path, "S", 1, 2);
    const auto& c = store.counters();
    EXPECT_EQ(c.reads, 1u);
    EXPECT_EQ(c.writes, 1u);
    EXPECT_EQ(c.deletes, 1u);
    EXPECT_EQ(c.sectionDeletes, 1u);
    EXPECT_EQ(c.keyListings, 1u);
    // The write, the delete and the section delete each change the file. Deleting k leaves the
    // header [S] behind, so DeleteSection still has something to remove.
    EXPECT_EQ(c.commits, 3u);
    store.ResetCounters();
    EXPECT_EQ(store.counters().reads, 0u);
}

TEST(ProfileStore, ReadCutsToTheBuffer) {
    TempDir dir;
    const std::string path = dir.file("f.ini");
    WriteFile(path, "[S]\nv=12345\nq=\"ab\"\n");
    ProfileStore store;
    char buf[16];
    // A known filler makes it visible whether the call with size 0 writes even a terminator.
    std::memset(buf, 'x', sizeof buf);
    EXPECT_EQ(store.Read(path, "S", "v", buf, 0), 0u);
    EXPECT_EQ(buf[0], 'x') << "a buffer of size 0 is not touched";
    // clang-format off
    const struct { const char* key; std::uint32_t size; const char* value; } cases[] = {
        {"v", 1, ""}, {"v", 3, "12"}, {"v", 6, "12345"}, {"v", 16, "12345"},
        {"q", 1, ""}, {"q", 2, "a"}, {"q", 3, "a"}, {"q", 4, "ab"},
    };
    // clang-format on
    for (const auto& c : cases) {
        // The result is the number of characters stored, not the full length of the value: size 3
        // leaves room for "12" and the NUL, so 2 is returned. A quoted value may come back shorter
        // than the buffer would allow, as q with size 3 gives "a".
        EXPECT_EQ(store.Read(path, "S", c.key, buf, c.size), std::strlen(c.value));
        EXPECT_STREQ(buf, c.value) << c.key << " " << c.size;
    }
}

}  // namespace

TEST(ProfileStore, TemporariesOfDeadRunsAreRemovedAtTheFirstReplacement) {
    testutil::TempDir dir;
    const std::string path = dir.file("skravel.l");
    // A pid that cannot be running (above the kernel's limit), one that is (ours is
    // skipped as a rule, so take the parent's), and names that only look alike. A
    // leftover of another file of the folder goes too: every save clears the folder.
    const std::string dead = dir.file(".skravel.l.999999999.0.tmp");
    const std::string deadOther = dir.file(".skravel.prm.999999999.0.tmp");
    // Has the same form as the leftovers, a dot, the file's name, a pid, a number and .tmp, but
    // its pid belongs to a running process that may still need the file.
    const std::string alive = dir.file(".skravel.l." + std::to_string(::getppid()) + ".0.tmp");
    // The first has letters where the pid belongs, and the second lacks the leading dot. Clearing
    // must match the whole pattern, or it would delete files that are not the store's.
    const std::string others[] = {dir.file(".skravel.l.x.0.tmp"), dir.file("skravel.l.999999999.0.tmp")};
    for (const std::string& f : {dead, deadOther, alive}) testutil::WriteFile(f, "half");
    for (const std::string& f : others) testutil::WriteFile(f, "other");
    ProfileStore store;
    // The target does not exist yet, so the clearing has to happen on a first save too, not just
    // when an older file is replaced.
    ASSERT_EQ(store.Write(path, "Common", "pCount", "0"), 0);
    EXPECT_FALSE(testutil::FileExists(dead));
    EXPECT_FALSE(testutil::FileExists(deadOther));
    EXPECT_TRUE(testutil::FileExists(alive));
    for (const std::string& f : others) EXPECT_TRUE(testutil::FileExists(f)) << f;
}
