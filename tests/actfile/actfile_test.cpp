// Act files: the byte format (golden files), the restore checks, the save and
// restore commands with their dialogs, and the failures they must survive.
#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "act/act_image.h"
#include "actfile/actfile.h"
#include "actfile/actfile_check.h"
#include "actfile/file_chooser.h"
#include "actfile/file_io.h"
#include "common/fixed_clock.h"
#include "common/recording_ui.h"
#include "common/test_util.h"
#include "platform/clock.h"
#include "platform/profile.h"
#include "platform/ui.h"
#include "program/program.h"
#include "register/register_fixture.h"
#include "register/sqlite_register.h"
#include "resources/actfile_texts.h"
#include "resources/dialog_template.h"

namespace {

using testutil::ReadFile;
using testutil::TempDir;
using testutil::WriteFile;

// Answers each dialog with the next queued path; an empty queue cancels.
class ScriptedChooser final : public FileChooser {
public:
    bool ChooseSaveFile(FileDialogRecord& r) override { return Answer(r, true); }
    bool ChooseOpenFile(FileDialogRecord& r) override { return Answer(r, false); }
    std::vector<std::string> answers;
    std::vector<FileDialogRecord> seen;
    std::vector<bool> saves;

private:
    bool Answer(FileDialogRecord& r, bool save) {
        seen.push_back(r);
        saves.push_back(save);
        if (answers.empty()) return false;
        r.fileName = answers.front();
        r.displayName = "shown:" + answers.front();
        answers.erase(answers.begin());
        return true;
    }
};

struct Fixture {
    TempDir dir;
    Program p;
    RecordingUi ui;
    ScriptedChooser chooser;
    Fixture() {
        p.shell.startDir = dir.path();
        p.platform.ui = &ui;
        p.platform.fileChooser = &chooser;
    }
};

std::uint32_t Word(const std::string& b, std::size_t off) {
    const auto* u = reinterpret_cast<const unsigned char*>(b.data()) + off;
    return u[0] | u[1] << 8 | u[2] << 16 | static_cast<std::uint32_t>(u[3]) << 24;
}

void SetWord(std::string& b, std::size_t off, std::uint32_t v) {
    char bytes[4];
    for (int i = 0; i < 4; ++i) bytes[i] = static_cast<char>(v >> (8 * i));
    b.replace(off, 4, bytes, 4);
}

std::string Golden(const std::string& name) { return testutil::TestData("tests/data/actfile/" + name); }

ActFileCheck Check(const std::string& b) {
    return CheckActFile(reinterpret_cast<const unsigned char*>(b.data()), b.size());
}

std::string ImageBytes(const Program& p) {
    return std::string(reinterpret_cast<const char*>(p.act.image.bytes), kActImageSize);
}

// A recognisable image that a refused restore must leave in place.
void FillMarker(Program& p) {
    for (std::uint32_t i = 0; i < kActImageSize; ++i) p.act.image.bytes[i] = static_cast<unsigned char>(i * 7 + 1);
}

const char* const kGoldenFiles[] = {"one_row.bin", "five_rows.bin", "max_746.bin"};

}  // namespace

// The golden files follow the layout: the header, the rows, the pool in its order
// (date, supplier, contract and vehicle when present, one grade per row), each
// text right after the zero byte of the one before, then the trailer.
TEST(ActFileFormat, GoldenFilesHaveTheImageLayout) {
    const std::size_t sizes[] = {91, 189, 746};
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(kGoldenFiles[i]);
        const std::string b = Golden(kGoldenFiles[i]);
        ASSERT_EQ(b.size(), sizes[i]);
        EXPECT_EQ(Word(b, kImageFreePos), b.size() - 4);
        EXPECT_EQ(b.substr(b.size() - 4), std::string("_am\0", 4));
        const std::uint32_t rows = Word(b, kImageRowCount);
        std::uint32_t next = kImageRows + kImageRowSize * rows;
        auto expectText = [&](std::uint32_t ref) {
            EXPECT_EQ(ref, next);
            next = ref + static_cast<std::uint32_t>(std::strlen(b.c_str() + ref)) + 1;
        };
        expectText(Word(b, kImageDateText));
        expectText(Word(b, kImageSupplier));
        if (Word(b, kImageContract)) expectText(Word(b, kImageContract));
        if (Word(b, kImageVehicle)) expectText(Word(b, kImageVehicle));
        for (std::uint32_t r = 0; r < rows; ++r) expectText(Word(b, ImageRowField(r, kRowGrade)));
        EXPECT_EQ(next, Word(b, kImageFreePos));
        EXPECT_EQ(Check(b), ActFileCheck::Ok);
    }
}

TEST(ActFileFormat, OneRowWithoutContractAndVehicle) {
    const std::string b = Golden("one_row.bin");
    // 28 + 16 bytes of header and row, then date, supplier, grade, trailer.
    const std::string date = "3 \xEC\xE0\xF0\xF2\xE0 2006 \xE3. (9:05)";  // "3 марта 2006 г. (9:05)"
    const std::string supplier = "\xCE\xCE\xCE \"\xC2\xF2\xEE\xF0\xF7\xE5\xF0\xEC\xE5\xF2\"";  // "ООО "Вторчермет""
    const std::string grade = "3\xC0";                                                         // "3А"
    std::string expected(44, '\0');
    SetWord(expected, kImageFreePos, 87);
    SetWord(expected, kImageActNumber, 57);
    SetWord(expected, kImageDateText, 44);
    SetWord(expected, kImageSupplier, 44 + 23);
    SetWord(expected, kImageRowCount, 1);
    SetWord(expected, ImageRowField(0, kRowGrade), 44 + 23 + 17);
    SetWord(expected, ImageRowField(0, kRowGross), 10000);
    SetWord(expected, ImageRowField(0, kRowTare), 2000);
    SetWord(expected, ImageRowField(0, kRowContamination), 5);
    expected += date + '\0' + supplier + '\0' + grade + '\0' + std::string("_am\0", 4);
    EXPECT_EQ(b, expected);
}

// Restoring a golden file gives its bytes as the image; saving that image gives the
// same file again, and so on.
TEST(ActFileCommands, RestoreSaveRestoreSaveKeepsEveryByte) {
    for (const char* name : kGoldenFiles) {
        SCOPED_TRACE(name);
        Fixture f;
        const std::string golden = Golden(name);
        const std::string source = f.dir.file("source._am");
        WriteFile(source, golden);
        FillMarker(f.p);
        f.p.shell.nextActNumber = 77;
        f.chooser.answers = {source, f.dir.file("first._am"), f.dir.file("first._am"), f.dir.file("second._am")};

        ASSERT_EQ(RestoreActFile(f.p), 1);
        std::string image = ImageBytes(f.p);
        EXPECT_EQ(image.substr(0, golden.size()), golden);
        EXPECT_EQ(image.substr(golden.size()), std::string(kActImageSize - golden.size(), '\0'));
        EXPECT_EQ(ReadU32(f.p.act.image, kImageActNumber), Word(golden, kImageActNumber));
        EXPECT_EQ(f.p.shell.nextActNumber, 77u);

        SaveActFile(f.p);
        EXPECT_EQ(ReadFile(f.dir.file("first._am")), golden);
        ASSERT_EQ(RestoreActFile(f.p), 1);
        SaveActFile(f.p);
        EXPECT_EQ(ReadFile(f.dir.file("second._am")), golden);
        EXPECT_TRUE(f.ui.shown.empty());
        EXPECT_TRUE(f.ui.systemErrors.empty());
    }
}

// Acts prepared from a draft save as the golden files; a restored act keeps the
// number stored in its file, and the next prepared act still gets NextActNumber.
TEST(ActFileCommands, PreparedActsSaveAsTheGoldenFiles) {
    static const char supplier1[] = "\xCE\xCE\xCE \"\xC2\xF2\xEE\xF0\xF7\xE5\xF0\xEC\xE5\xF2\"";  // ООО "Вторчермет"
    static const char supplier5[] = "\xC7\xC0\xCE \xD3\xF0\xE0\xEB\xEC\xE5\xF2";         // ЗАО Уралмет
    static char contract[] = "17/2026-\xCB";                                             // 17/2026-Л
    static const char vehicle[] = "\xC0 123 \xC2\xD1 66";                                // А 123 ВС 66
    static const char g3[] = "3\xC0", g5[] = "5\xC0", g12[] = "12\xC0", g2[] = "2\xC0";  // 3А 5А 12А 2А

    Fixture f;
    FixedClock march({2006, 3, 3, 9, 5});
    f.p.platform.clock = &march;
    ActDraft& d = f.p.act.draft;
    d.supplier = supplier1;
    d.rowCount = 1;
    d.rows[0] = {g3, 10000, 2000, 5};
    f.p.shell.nextActNumber = 57;
    ASSERT_TRUE(AssembleImage(f.p));
    f.chooser.answers = {f.dir.file("akt57._am")};
    SaveActFile(f.p);
    EXPECT_EQ(f.chooser.seen.back().fileName, "akt57");
    EXPECT_EQ(ReadFile(f.dir.file("akt57._am")), Golden("one_row.bin"));

    FixedClock december({2026, 12, 28, 17, 45});
    f.p.platform.clock = &december;
    d.supplier = supplier5;
    d.contract = contract;
    d.vehicle = vehicle;
    d.rowCount = 5;
    d.rows[1] = {g5, 1234, 0, 3};
    d.rows[2] = {g3, 15500, 10, 80};
    d.rows[3] = {g12, 50, 0, 1};
    d.rows[4] = {g2, 149, 49, 1};
    f.p.shell.nextActNumber = 1234;
    ASSERT_TRUE(AssembleImage(f.p));
    d.contract = nullptr;  // not the draft's heap copy
    f.chooser.answers = {f.dir.file("akt1234._am"), f.dir.file("akt57._am")};
    SaveActFile(f.p);
    EXPECT_EQ(ReadFile(f.dir.file("akt1234._am")), Golden("five_rows.bin"));

    EXPECT_EQ(f.p.shell.nextActNumber, 1235u);
    ASSERT_EQ(RestoreActFile(f.p), 1);
    EXPECT_EQ(ReadU32(f.p.act.image, kImageActNumber), 57u);
    EXPECT_EQ(f.p.shell.nextActNumber, 1235u);
    ASSERT_TRUE(AssembleImage(f.p));
    EXPECT_EQ(ReadU32(f.p.act.image, kImageActNumber), 1235u);
    EXPECT_TRUE(f.ui.shown.empty());
}

// Saving writes the image up to freePos and the trailer over whatever the block
// held there, nothing beyond; the image's fields stay as they were.
TEST(ActFileCommands, SaveWritesImageAndTrailer) {
    Fixture f;
    const std::string golden = Golden("five_rows.bin");
    const std::size_t freePos = golden.size() - 4;
    std::memset(f.p.act.image.bytes, 0xAA, kActImageSize);
    std::memcpy(f.p.act.image.bytes, golden.data(), freePos);
    f.chooser.answers = {f.dir.file("akt1234._am")};
    SaveActFile(f.p);
    EXPECT_EQ(ReadFile(f.dir.file("akt1234._am")), golden);
    EXPECT_EQ(ImageBytes(f.p).substr(0, golden.size()), golden);
    EXPECT_EQ(f.p.act.image.bytes[golden.size()], 0xAA);
}

// Both dialogs get the same set-up; each time they open in the start-up folder,
// whichever folder the operator chose before, and the process never changes its
// current directory (the INI files are addressed by full paths anyway).
TEST(ActFileCommands, DialogRecords) {
    Fixture f;
    std::memcpy(f.p.act.image.bytes, Golden("max_746.bin").data(), 742);
    std::filesystem::create_directory(f.dir.file("other"));
    const std::string cwd = std::filesystem::current_path().string();
    f.chooser.answers = {f.dir.file("other/a._am"), f.dir.file("other/a._am")};
    SaveActFile(f.p);
    ASSERT_EQ(RestoreActFile(f.p), 1);
    SaveActFile(f.p);                   // cancelled
    EXPECT_EQ(RestoreActFile(f.p), 0);  // cancelled
    EXPECT_EQ(std::filesystem::current_path().string(), cwd);

    ASSERT_EQ(f.chooser.seen.size(), 4u);
    for (std::size_t i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        const FileDialogRecord& r = f.chooser.seen[i];
        const bool save = i % 2 == 0;
        EXPECT_EQ(f.chooser.saves[i], save);
        EXPECT_EQ(r.initialDir, f.dir.path());
        EXPECT_STREQ(r.filterName,
                     "\xC0\xEA\xF2\xFB \xEF\xF0\xE8\xE5\xEC\xE0/\xF1\xE4\xE0\xF7\xE8");  // "Акты приема/сдачи"
        EXPECT_STREQ(r.filterPattern, "*._am");
        EXPECT_STREQ(r.defaultExt, "_am");
        if (save) {
            // "Cохранение акта" with a Latin C.
            EXPECT_STREQ(r.title, "C\xEE\xF5\xF0\xE0\xED\xE5\xED\xE8\xE5 \xE0\xEA\xF2\xE0");
            EXPECT_EQ(r.title[0], 0x43);
            EXPECT_EQ(r.flags, 0x20806u);
            EXPECT_EQ(r.fileName, "akt4294967295");
        } else {
            EXPECT_STREQ(r.title, "\xC2\xEE\xF1\xF1\xF2\xE0\xED\xEE\xE2\xEB\xE5\xED\xE8\xE5 \xE0\xEA\xF2\xE0");
            EXPECT_EQ(r.flags, 0x21804u);
            EXPECT_EQ(r.fileName, "");
        }
    }
    EXPECT_TRUE(f.ui.shown.empty());
}

TEST(ActFileCommands, ProposedNameIsAktAndTheNumber) {
    Fixture f;
    std::memcpy(f.p.act.image.bytes, Golden("one_row.bin").data(), 87);
    SaveActFile(f.p);
    ASSERT_EQ(f.chooser.seen.size(), 1u);
    EXPECT_EQ(f.chooser.seen[0].fileName, "akt57");
}

TEST(ActFileCommands, CancelledDialogsDoNothing) {
    Fixture f;
    std::memcpy(f.p.act.image.bytes, Golden("one_row.bin").data(), 87);
    FillMarker(f.p);
    const std::string before = ImageBytes(f.p);
    SaveActFile(f.p);
    EXPECT_EQ(RestoreActFile(f.p), 0);
    EXPECT_EQ(ImageBytes(f.p), before);
    EXPECT_TRUE(f.ui.shown.empty());
    EXPECT_TRUE(f.ui.systemErrors.empty());
    EXPECT_TRUE(std::filesystem::is_empty(f.dir.path()));
}

namespace {

struct Damage {
    const char* what;
    std::string bytes;
    ActFileCheck expected;
};

std::vector<Damage> DamagedFiles() {
    const std::string one = Golden("one_row.bin");     // 91 bytes, trailer at 87
    const std::string five = Golden("five_rows.bin");  // 189 bytes, trailer at 185
    const std::string max = Golden("max_746.bin");
    auto with = [](std::string b, std::size_t off, std::uint32_t v) {
        SetWord(b, off, v);
        return b;
    };
    std::string longer = max.substr(0, 742) + 'x' + std::string("_am\0", 4);
    SetWord(longer, kImageFreePos, 743);
    std::string badTrailer = one;
    badTrailer.back() = '\x01';
    std::string capitalTrailer = one;
    capitalTrailer[89] = 'M';
    // The smallest file the checks let through: one row, every text inside the header.
    std::string smallest(48, '\0');
    SetWord(smallest, kImageFreePos, 44);
    SetWord(smallest, kImageDateText, 4);
    SetWord(smallest, kImageSupplier, 40);
    SetWord(smallest, kImageRowCount, 1);
    SetWord(smallest, ImageRowField(0, kRowGrade), 43);
    smallest.replace(44, 4, std::string("_am\0", 4));
    std::string tiny = with(std::string(8, '\0'), 0, 4);  // a trailer and no header
    tiny.replace(4, 4, std::string("_am\0", 4));
    std::string headerOnly = with(smallest.substr(0, 40) + std::string("_am\0", 4), 0, 40);  // rows reach the trailer

    // clang-format off
    return {
        {"empty",                        "",                                 ActFileCheck::Size},
        {"1 byte",                       std::string(1, '\x00'),             ActFileCheck::FirstWord},
        {"2 bytes",                      "_a",                               ActFileCheck::FirstWord},
        {"3 bytes",                      std::string("\xFF\x00\x00", 3),     ActFileCheck::FirstWord},
        {"747 bytes",                    longer,                             ActFileCheck::Size},
        {"first word size - 3",          with(one, 0, 88),                   ActFileCheck::FirstWord},
        {"first word size - 5",          with(one, 0, 86),                   ActFileCheck::FirstWord},
        {"first word 0",                 with(one, 0, 0),                    ActFileCheck::FirstWord},
        {"trailer _am + 1",              badTrailer,                         ActFileCheck::Trailer},
        {"trailer _aM",                  capitalTrailer,                     ActFileCheck::Trailer},
        {"no header before the trailer", tiny,                               ActFileCheck::Rows},
        {"header reaching the trailer",  headerOnly,                         ActFileCheck::Rows},
        {"rowCount 0",                   with(one, kImageRowCount, 0),       ActFileCheck::Rows},
        {"rowCount 6",                   with(max, kImageRowCount, 6),       ActFileCheck::Rows},
        {"rowCount 0xFFFFFFFF",          with(max, kImageRowCount, ~0u),     ActFileCheck::Rows},
        {"rows into the trailer",        with(one, kImageRowCount, 4),       ActFileCheck::Rows},
        {"dateText 0",                   with(five, kImageDateText, 0),      ActFileCheck::References},
        {"supplier 0",                   with(five, kImageSupplier, 0),      ActFileCheck::References},
        {"dateText at the trailer",      with(five, kImageDateText, 185),    ActFileCheck::References},
        {"supplier past the file",       with(five, kImageSupplier, 189),    ActFileCheck::References},
        {"contract at the trailer",      with(five, kImageContract, 185),    ActFileCheck::References},
        {"vehicle far past",             with(five, kImageVehicle, ~0u),     ActFileCheck::References},
        {"grade of row 5 at trailer",    with(five, ImageRowField(4, kRowGrade), 185), ActFileCheck::References},
        {"grade of row 1 0",             with(one, ImageRowField(0, kRowGrade), 0),    ActFileCheck::Grades},
        {"grade of row 3 0",             with(five, ImageRowField(2, kRowGrade), 0),   ActFileCheck::Grades},
        // A reference past the trailer is found before a missing grade.
        {"grade 0 and vehicle past",     with(with(five, ImageRowField(2, kRowGrade), 0), kImageVehicle, 300),
                                                                             ActFileCheck::References},
        // Files that pass.
        {"746 bytes",                    max,                                ActFileCheck::Ok},
        {"no contract nor vehicle",      one,                                ActFileCheck::Ok},
        {"texts inside the header",      smallest,                           ActFileCheck::Ok},
    };
    // clang-format on
}

}  // namespace

// Every check, in its order: the pure check names the first one that fails, and
// the restore command refuses each damaged file with NORESTORE and leaves the
// image as it was.
TEST(ActFileChecks, DamagedFilesAreRefused) {
    for (const Damage& d : DamagedFiles()) {
        SCOPED_TRACE(d.what);
        EXPECT_EQ(Check(d.bytes), d.expected);
        // Exactly the file's bytes, so that the sanitizer sees any read past them.
        std::vector<unsigned char> exact(d.bytes.begin(), d.bytes.end());
        EXPECT_EQ(CheckActFile(exact.data(), exact.size()), d.expected);

        Fixture f;
        WriteFile(f.dir.file("x._am"), d.bytes);
        f.chooser.answers = {f.dir.file("x._am")};
        FillMarker(f.p);
        const std::string before = ImageBytes(f.p);
        f.p.shell.nextActNumber = 9;
        if (d.expected == ActFileCheck::Ok) {
            EXPECT_EQ(RestoreActFile(f.p), 1);
            EXPECT_TRUE(f.ui.shown.empty());
            EXPECT_EQ(ImageBytes(f.p).substr(0, d.bytes.size()), d.bytes);
        } else {
            EXPECT_EQ(RestoreActFile(f.p), 0);
            EXPECT_EQ(f.ui.shown, std::vector<std::string>{"NORESTORE"});
            EXPECT_EQ(ImageBytes(f.p), before);
        }
        EXPECT_EQ(f.p.shell.nextActNumber, 9u);
    }
}

// Only regular files are opened: a FIFO (whose open would wait for a writer), a
// directory, a device and a missing file are refused; a huge file is refused by
// its size without being read. The alarm ends the test should anything block.
TEST(ActFileChecks, OnlySmallRegularFilesAreRead) {
    Fixture f;
    ASSERT_EQ(mkfifo(f.dir.file("fifo._am").c_str(), 0644), 0);
    std::filesystem::create_directory(f.dir.file("dir._am"));
    {
        const int fd = ::open(f.dir.file("huge._am").c_str(), O_WRONLY | O_CREAT, 0644);
        ASSERT_GE(fd, 0);
        ASSERT_EQ(::ftruncate(fd, off_t{5} << 30), 0);  // 5 GiB, sparse
        ::close(fd);
    }
    const std::string paths[] = {f.dir.file("fifo._am"),    f.dir.file("dir._am"), "/dev/zero", "/dev/null",
                                 f.dir.file("missing._am"), f.dir.file("huge._am")};
    const ReadResult expected[] = {ReadResult::NotRegular, ReadResult::NotRegular, ReadResult::NotRegular,
                                   ReadResult::NotRegular, ReadResult::NotRegular, ReadResult::TooLarge};
    alarm(20);
    for (int i = 0; i < 6; ++i) {
        SCOPED_TRACE(paths[i]);
        unsigned char buffer[kActFileMaxSize];
        std::size_t size = 99;
        EXPECT_EQ(ReadSmallFile(paths[i], buffer, sizeof buffer, &size), expected[i]);
        EXPECT_EQ(size, 0u);
        f.chooser.answers = {paths[i]};
        f.ui.shown.clear();
        EXPECT_EQ(RestoreActFile(f.p), 0);
        EXPECT_EQ(f.ui.shown, std::vector<std::string>{"NORESTORE"});
    }
    alarm(0);
}

// A symbolic link to an act file restores the file it names.
TEST(ActFileChecks, SymbolicLinkToAnActFile) {
    Fixture f;
    WriteFile(f.dir.file("real._am"), Golden("one_row.bin"));
    std::filesystem::create_symlink(f.dir.file("real._am"), f.dir.file("link._am"));
    f.chooser.answers = {f.dir.file("link._am")};
    EXPECT_EQ(RestoreActFile(f.p), 1);
}

namespace {

// Entries of a folder, to see that no temporary file is left behind.
using testutil::Entries;

// Limits the size of files this process writes, with SIGXFSZ ignored so that a
// write past the limit fails with EFBIG; both are restored at the end.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes) {
        getrlimit(RLIMIT_FSIZE, &old_);
        oldHandler_ = signal(SIGXFSZ, SIG_IGN);
        rlimit r = old_;
        r.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &r);
    }
    ~FileSizeLimit() {
        setrlimit(RLIMIT_FSIZE, &old_);
        signal(SIGXFSZ, oldHandler_);
    }

private:
    rlimit old_{};
    sighandler_t oldHandler_;
};

}  // namespace

// A save that cannot be completed shows the system's error text with the file's
// name, leaves an existing file of that name as it was and leaves no temporary
// file behind.
TEST(ActFileSave, FailuresAreReportedAndLoseNothing) {
    struct Case {
        const char* what;
        std::string target;  // relative to the folder
        int error;
    };
    const Case cases[] = {
        {"file size limit", "akt57._am", EFBIG},    {"path through a regular file", "plain/akt57._am", ENOTDIR},
        {"name of a folder", "folder", EISDIR},     {"missing folder", "nowhere/akt57._am", ENOENT},
        {"read-only file", "readonly._am", EACCES}, {"FIFO", "fifo._am", ENXIO},
        {"dangling link", "dangling._am", ENOENT},
    };
    const std::string old = "the act saved before";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Fixture f;
        std::memcpy(f.p.act.image.bytes, Golden("max_746.bin").data(), 742);
        WriteFile(f.dir.file("akt57._am"), old);
        WriteFile(f.dir.file("plain"), old);
        std::filesystem::create_directory(f.dir.file("folder"));
        WriteFile(f.dir.file("folder/inside"), old);
        WriteFile(f.dir.file("readonly._am"), old);
        ASSERT_EQ(::chmod(f.dir.file("readonly._am").c_str(), 0444), 0);
        ASSERT_EQ(::mkfifo(f.dir.file("fifo._am").c_str(), 0666), 0);
        ASSERT_EQ(::symlink("nowhere._am", f.dir.file("dangling._am").c_str()), 0);
        const std::vector<std::string> before = Entries(f.dir.path());
        const std::string path = f.dir.file(c.target);
        f.chooser.answers = {path};
        {
            std::optional<FileSizeLimit> limit;
            if (c.error == EFBIG) limit.emplace(100);
            SaveActFile(f.p);
        }
        EXPECT_EQ(f.ui.systemErrors, (std::vector<std::pair<int, std::string>>{{c.error, "shown:" + path}}));
        EXPECT_EQ(ReadFile(f.dir.file("akt57._am")), old);
        EXPECT_EQ(ReadFile(f.dir.file("plain")), old);
        EXPECT_EQ(ReadFile(f.dir.file("readonly._am")), old);
        EXPECT_TRUE(std::filesystem::is_fifo(f.dir.file("fifo._am")));
        EXPECT_TRUE(std::filesystem::is_symlink(f.dir.file("dangling._am")));
        EXPECT_EQ(Entries(f.dir.path()), before);
        EXPECT_EQ(Entries(f.dir.file("folder")), std::vector<std::string>{"inside"});
    }
}

// A save over an existing file replaces it whole and keeps its permission bits;
// a save through a symbolic link replaces the file it names and keeps the link.
TEST(ActFileSave, ReplacesExistingFileAndFollowsLinks) {
    Fixture f;
    const std::string golden = Golden("five_rows.bin");
    std::memcpy(f.p.act.image.bytes, golden.data(), golden.size() - 4);
    const std::string existing = f.dir.file("akt1234._am");
    const int fd = ::open(existing.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0600);
    ASSERT_GE(fd, 0);
    const std::string longOld(700, 'o');
    ASSERT_EQ(::write(fd, longOld.data(), longOld.size()), 700);
    ::close(fd);
    std::filesystem::create_symlink(existing, f.dir.file("link._am"));

    f.chooser.answers = {existing, f.dir.file("link._am")};
    SaveActFile(f.p);
    EXPECT_EQ(ReadFile(existing), golden);
    struct stat st;
    ASSERT_EQ(::stat(existing.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0600u);

    WriteFile(existing, longOld);
    SaveActFile(f.p);
    EXPECT_TRUE(std::filesystem::is_symlink(f.dir.file("link._am")));
    EXPECT_EQ(ReadFile(existing), golden);
    EXPECT_EQ(Entries(f.dir.path()), (std::vector<std::string>{"akt1234._am", "link._am"}));
    EXPECT_TRUE(f.ui.systemErrors.empty());
}

// The act save goes through the program's one save path: the profile store's fault
// hook reaches each of its stages (the operator is told, the old file stays), and
// the temporary of a killed act save goes at the next save in the folder, of either
// kind, as a killed settings save's temporary goes at the next act save.
TEST(ActFileSave, SharesTheSavePathOfTheSettings) {
    const std::string golden = Golden("one_row.bin");
    for (SaveStage stage : {SaveStage::kOpen, SaveStage::kWrite, SaveStage::kSync, SaveStage::kRename}) {
        SCOPED_TRACE(static_cast<int>(stage));
        Fixture f;
        ProfileStore store;
        store.SetFaultHook([stage](SaveStage s) { return s == stage ? EIO : 0; });
        f.p.ini.store = &store;
        std::memcpy(f.p.act.image.bytes, golden.data(), golden.size() - 4);
        const std::string path = f.dir.file("akt57._am");
        WriteFile(path, "old act");
        f.chooser.answers = {path};
        SaveActFile(f.p);
        EXPECT_EQ(f.ui.systemErrors, (std::vector<std::pair<int, std::string>>{{EIO, "shown:" + path}}));
        EXPECT_EQ(ReadFile(path), "old act");
        EXPECT_EQ(Entries(f.dir.path()), std::vector<std::string>{"akt57._am"});
    }

    Fixture f;
    std::memcpy(f.p.act.image.bytes, golden.data(), golden.size() - 4);
    const std::string settings = f.dir.file("skravel.prm");
    WriteFile(settings, "[Common]\r\nNmb=57\r\n");
    // Killed after the bytes are written, before the rename.
    auto killed = [&](const std::function<void(ProfileStore&)>& save) {
        const pid_t child = ::fork();
        if (child == 0) {
            ProfileStore store;
            store.SetFaultHook([](SaveStage s) {
                if (s == SaveStage::kRename) ::raise(SIGKILL);
                return 0;
            });
            save(store);
            _exit(0);
        }
        int status = 0;
        ::waitpid(child, &status, 0);
        EXPECT_TRUE(WIFSIGNALED(status));
    };
    killed([&](ProfileStore& store) {
        f.p.ini.store = &store;
        f.chooser.answers = {f.dir.file("akt57._am")};
        SaveActFile(f.p);
    });
    EXPECT_EQ(Entries(f.dir.path()).size(), 2u) << "the killed act save left its temporary";
    ProfileStore store;
    ASSERT_EQ(store.Write(settings, "Common", "Nmb", "58"), 0);
    EXPECT_EQ(Entries(f.dir.path()), std::vector<std::string>{"skravel.prm"});

    killed([&](ProfileStore& s) { s.Write(settings, "Common", "Nmb", "59"); });
    EXPECT_EQ(Entries(f.dir.path()).size(), 2u) << "the killed settings save left its temporary";
    f.p.ini.store = &store;
    f.chooser.answers = {f.dir.file("akt58._am")};
    SaveActFile(f.p);
    EXPECT_EQ(Entries(f.dir.path()), (std::vector<std::string>{"akt58._am", "skravel.prm"}));
    EXPECT_EQ(ReadFile(f.dir.file("akt58._am")), golden);
    EXPECT_TRUE(f.ui.systemErrors.empty());
}

// The notice's texts as the operator sees them.
TEST(ActFileResources, NoRestoreNotice) {
    const DialogTemplate* t = FindDialogTemplate("NORESTORE");
    ASSERT_NE(t, nullptr);
    EXPECT_STREQ(t->caption, "    Восстановление отменяется");
    EXPECT_STREQ(t->font, "Courier New Cyr");
    EXPECT_EQ(t->pointSize, 10);
    EXPECT_EQ(t->cx, 180);
    EXPECT_EQ(t->cy, 76);
    EXPECT_EQ(t->style, kDlgCentered | kDlgModalFrame | kDlgNoSysMenu);
    ASSERT_EQ(t->controls.size(), 2u);
    const ControlTemplate& text = t->controls[0];
    EXPECT_EQ(text.kind, ControlKind::CenterText);
    EXPECT_EQ((std::vector<int>{text.x, text.y, text.cx, text.cy}), (std::vector<int>{10, 10, 160, 28}));
    EXPECT_STREQ(text.text,
                 "Восстановление документа из данного файла невозможно, так как он имеет недопустимую длину или "
                 "неверный формат.");
    const ControlTemplate& button = t->controls[1];
    EXPECT_EQ(button.id, 1);
    EXPECT_EQ((std::vector<int>{button.x, button.y, button.cx, button.cy}), (std::vector<int>{50, 48, 80, 14}));
    EXPECT_STREQ(button.text, "Принято к сведению");
}

// A restored act enters the register once; a save and a second restore of it are
// its events; a save that failed is not recorded.
TEST(ActFileCommands, RestoresAndSavesAreRecordedInTheRegister) {
    Fixture f;
    std::unique_ptr<SqliteRegister> reg =
        SqliteRegister::Open(f.dir.file("skravel.db"), RegisterCreate::Now, RegisterSealStore{}, nullptr, nullptr);
    ASSERT_NE(reg, nullptr);
    f.p.platform.actRegister = reg.get();
    const std::string source = f.dir.file("source._am"), saved = f.dir.file("saved._am");
    WriteFile(source, Golden("five_rows.bin"));
    f.chooser.answers = {source, saved, saved, source + "/x._am"};
    ASSERT_EQ(RestoreActFile(f.p), 1);
    SaveActFile(f.p);
    ASSERT_EQ(RestoreActFile(f.p), 1);
    SaveActFile(f.p);  // through a regular file: fails
    EXPECT_EQ(f.ui.systemErrors.size(), 1u);
    EXPECT_TRUE(f.ui.shown.empty());
    reg.reset();

    std::vector<std::string> seen;
    for (const auto& columns :
         regtest::RawDb(f.dir.file("skravel.db"))
             .Rows("SELECT kind, act, number, detail, search IS NOT NULL FROM entries ORDER BY seq")) {
        std::string row;
        for (const std::string& c : columns) row += c + "|";
        seen.push_back(row);
    }
    const std::string number = std::to_string(Word(Golden("five_rows.bin"), kImageActNumber));
    EXPECT_EQ(seen, (std::vector<std::string>{"6|1|" + number + "|shown:" + source + "|1|",
                                              "5|1|" + number + "|shown:" + saved + "|0|",
                                              "6|1|" + number + "|shown:" + saved + "|0|"}));
}
