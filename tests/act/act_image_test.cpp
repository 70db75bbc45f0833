// The act image: byte layout, numbering, room, the date text, the net weight rule.
#include <gtest/gtest.h>
#include <QDate>
#include <QLocale>
#include <QTime>

#include <cstring>
#include <string>
#include <vector>

#include <QBuffer>
#include <QLabel>
#include <QTest>

#include "act/act.h"
#include "act/act_image.h"
#include "act_fixture.h"
#include "common/long_texts.h"
#include "cp1251.h"
#include "qt/dialog_qt.h"
#include "qt/printer_device_qt.h"
#include "qt/text_judge_qt.h"
#include "qt/ui_qt.h"
#include "render/geometry.h"
#include "render/text_fit.h"
#include "resources/ids.h"

namespace {

// One scale row of a test act. The grade is kept as UTF-8 and converted with W when it goes into a
// draft or an expected image, so its size() counts UTF-8 bytes, not stored bytes: "3А" is three
// bytes here and two in Windows-1251.
struct RowSpec {
    std::string grade;  // UTF-8
    std::uint32_t gross, tare, contamination;
};

// A draft in plain values, from which FillDraft makes the program's input and ExpectedImage the
// expected result. An empty contract or vehicle becomes offset 0 in the image, while an empty
// supplier makes the draft one that AssembleImage refuses. The specs hold at most five rows, the
// number that SameDraft compares.
struct DraftSpec {
    const char* name;
    std::string supplier, contract, vehicle;  // UTF-8; empty = none
    std::vector<RowSpec> rows;
};

// Fills the draft from a description; rows with the same grade text share one list entry.
void FillDraft(ActProgram& a, const DraftSpec& d) {
    Program& p = *a.p;
    // Clearing first releases the contract block of an earlier fill and empties the rows, so a
    // test can call FillDraft repeatedly on one program.
    ClearDraft(p);
    if (!d.supplier.empty()) p.act.draft.supplier = a.Add(p.shell.supplierList, W(d.supplier.c_str()));
    if (!d.vehicle.empty()) p.act.draft.vehicle = a.Add(p.shell.vehicleList, W(d.vehicle.c_str()));
    if (!d.contract.empty()) {
        const std::string c = W(d.contract.c_str());
        // Unlike the supplier, vehicle and grades, the contract is no list entry but a heap block
        // that the draft owns and ClearDraft releases. The block is zeroed and one byte longer
        // than the text, so the copy below needs no terminator of its own.
        p.act.draft.contract = static_cast<char*>(p.heap.AllocZeroed(c.size() + 1));
        std::memcpy(p.act.draft.contract, c.data(), c.size());
    }
    p.act.draft.rowCount = static_cast<std::uint32_t>(d.rows.size());
    for (std::size_t i = 0; i < d.rows.size(); ++i) {
        const std::string g = W(d.rows[i].grade.c_str());
        std::uint32_t found = 0;
        // Find compares the Windows-1251 bytes, so the search runs on the converted text. Reusing
        // the entry gives rows with equal grades the same pointer, which
        // DuplicateGradesGetOwnCopies depends on; the position it reports is not needed.
        const char* entry = Find(p.shell.gostList, g.c_str(), found);
        if (entry == nullptr) entry = a.Add(p.shell.gostList, g);
        p.act.draft.rows[i] = {entry, d.rows[i].gross, d.rows[i].tare, d.rows[i].contamination};
    }
}

// Writes v with the lowest byte first whatever the byte order of the machine: 10000 is 0x2710 and
// becomes 10 27 00 00. The caller sees to it that four bytes are left at `at`.
void Put32(std::vector<unsigned char>& b, std::size_t at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) b[at + i] = static_cast<unsigned char>(v >> (8 * i));
}

// The image as the layout rules describe it, built independently of the program.
std::vector<unsigned char> ExpectedImage(const DraftSpec& d, std::uint32_t number, const std::string& date) {
    // The vector has the full image size and starts as zeros, so a comparison with it also demands
    // zeros in all bytes after the last text.
    std::vector<unsigned char> b(kActImageSize, 0);
    const std::size_t rows = d.rows.size();
    // The text pool starts after seven 32-bit header fields and four 32-bit fields for each row:
    // at 44 for one row, at 108 for five.
    std::size_t pos = 28 + 16 * rows;
    // Copies t with its terminator to the next free place and returns the offset where it starts.
    // Each call moves pos, so the order of the calls below is itself part of the layout: date,
    // supplier, contract, vehicle, then the grades row by row.
    auto text = [&](const std::string& t) {
        const std::size_t at = pos;
        std::memcpy(b.data() + pos, t.c_str(), t.size() + 1);
        pos += t.size() + 1;
        return static_cast<std::uint32_t>(at);
    };
    Put32(b, 4, number);
    Put32(b, 8, text(date));
    Put32(b, 12, text(W(d.supplier.c_str())));
    // A missing contract or vehicle gets offset 0 and takes no byte of the pool, not even a
    // terminator. Offset 0 can't be a real text, as the header lies there.
    Put32(b, 16, d.contract.empty() ? 0 : text(W(d.contract.c_str())));
    Put32(b, 20, d.vehicle.empty() ? 0 : text(W(d.vehicle.c_str())));
    Put32(b, 24, static_cast<std::uint32_t>(rows));
    for (std::size_t r = 0; r < rows; ++r) {
        // Every row stores its own copy of the grade, even when an earlier row has the same text.
        Put32(b, 28 + 16 * r, text(W(d.rows[r].grade.c_str())));
        Put32(b, 32 + 16 * r, d.rows[r].gross);
        Put32(b, 36 + 16 * r, d.rows[r].tare);
        Put32(b, 40 + 16 * r, d.rows[r].contamination);
    }
    // The first field is the free position after the last text, so it can be filled in only when
    // all texts are placed.
    Put32(b, 0, static_cast<std::uint32_t>(pos));
    return b;
}

// Compares the text pointers, not the characters: a draft counts as unchanged only if it still
// refers to the very same entries and contract block. A draft rebuilt with equal texts elsewhere
// would differ.
bool SameDraft(const ActDraft& a, const ActDraft& b) {
    if (a.supplier != b.supplier || a.contract != b.contract || a.vehicle != b.vehicle || a.rowCount != b.rowCount)
        return false;
    // All five rows are compared whatever rowCount says, so values left behind in unused rows are
    // noticed too.
    for (int i = 0; i < 5; ++i) {
        const ActRow &x = a.rows[i], &y = b.rows[i];
        if (x.grade != y.grade || x.gross != y.gross || x.tare != y.tare || x.contamination != y.contamination)
            return false;
    }
    return true;
}

// Returns a copy, so a snapshot taken before a second AssembleImage is not touched by it.
std::vector<unsigned char> Bytes(const ActImage& image) { return {image.bytes, image.bytes + kActImageSize}; }

// The text for the fixture's clock, 2006-03-03 9:05. With its terminator it takes 23 bytes of the
// pool.
const std::string kDate = W("3 марта 2006 г. (9:05)");  // 22 bytes

// Texts that fill the pool to the last byte that leaves room for the file trailer.
// One row: 698 bytes = date 23 + supplier 256 + contract 256 + vehicle 151 + grade 12.
// Five rows: 634 bytes = date 23 + supplier 256 + contract 256 + vehicle 4 + grades 4 * 20 + 15.
std::string Ascii(std::size_t n, char c) { return std::string(n, c); }

// clang-format off
const std::vector<DraftSpec> kFitting = {
    {"one row, no contract, no vehicle", "ООО Ромашка", "", "", {{"3А", 10000, 2000, 5}}},
    {"five rows", "Вторчермет", "Дог. 17/2006", "А123ВС 77",
     {{"3А", 10000, 2000, 5}, {"5А", 1234, 0, 3}, {"12А", 15500, 15499, 80}, {"17А", 50, 10, 1},
      {"20А", 11, 10, 1}}},
    {"duplicate grades", "Лом", "", "К 555 ОЕ",
     {{"3А", 100, 0, 1}, {"5А", 200, 10, 2}, {"3А", 300, 20, 3}}},
    {"maximal texts, one row", Ascii(255, 's'), Ascii(255, 'c'), Ascii(150, 'v'), {{Ascii(11, 'g'), 1, 0, 1}}},
    {"maximal texts, five rows", Ascii(255, 's'), Ascii(255, 'c'), Ascii(3, 'v'),
     {{Ascii(19, 'a'), 1, 0, 1}, {Ascii(19, 'b'), 2, 0, 2}, {Ascii(19, 'c'), 3, 0, 3},
      {Ascii(19, 'd'), 4, 0, 4}, {Ascii(14, 'e'), 5, 0, 5}}},
};
// clang-format on

}  // namespace

// The bytes are spelled out by hand, which checks the layout without the help of ExpectedImage or
// W. The offsets follow from the sizes: the date starts at 28 + 16 = 44, the supplier at 44 + 23 =
// 67, the grade at 67 + 4 = 71, and the free position is 71 + 3 = 74. Contract and vehicle are 0.
TEST(AssembleImage, OneRowGolden) {
    RecordingUi ui;
    ActProgram a(&ui);
    a.p->shell.nextActNumber = 57;
    FillDraft(a, {"", "Лом", "", "", {{"3А", 10000, 2000, 5}}});
    ASSERT_TRUE(AssembleImage(*a.p));
    // clang-format off
    const unsigned char head[] = {
        74, 0, 0, 0,   57, 0, 0, 0,   44, 0, 0, 0,   67, 0, 0, 0,   0, 0, 0, 0,   0, 0, 0, 0,   1, 0, 0, 0,
        71, 0, 0, 0,   0x10, 0x27, 0, 0,   0xD0, 0x07, 0, 0,   5, 0, 0, 0,
        '3', ' ', 0xEC, 0xE0, 0xF0, 0xF2, 0xE0, ' ', '2', '0', '0', '6', ' ', 0xE3, '.', ' ',
        '(', '9', ':', '0', '5', ')', 0,
        0xCB, 0xEE, 0xEC, 0,
        '3', 0xC0, 0,
    };
    // clang-format on
    std::vector<unsigned char> expected(kActImageSize, 0);
    // head covers the 74 bytes in use; the rest of the expected image stays zero.
    std::memcpy(expected.data(), head, sizeof head);
    EXPECT_EQ(Bytes(a.p->act.image), expected);
    EXPECT_TRUE(ui.shown.empty());
}

TEST(AssembleImage, ImagesByteForByte) {
    for (const DraftSpec& d : kFitting) {
        SCOPED_TRACE(d.name);
        RecordingUi ui;
        ActProgram a(&ui);
        a.p->shell.nextActNumber = 1000;
        FillDraft(a, d);
        ASSERT_TRUE(AssembleImage(*a.p));
        EXPECT_EQ(Bytes(a.p->act.image), ExpectedImage(d, 1000, kDate));
        EXPECT_TRUE(ui.shown.empty());
        const ActImage& img = a.p->act.image;
        // The date is the first text of the pool, so its offset equals the size of the header and
        // rows.
        EXPECT_EQ(ReadU32(img, kImageDateText), 28 + 16 * d.rows.size());
        EXPECT_LE(ReadU32(img, kImageFreePos) + kImageTrailerSize, kActImageSize);
        // Picks the two maximal drafts. Both end at the same place by different sums: 44 + 698 =
        // 742 with one row and 108 + 634 = 742 with five.
        if (d.supplier.size() == 255) {
            EXPECT_EQ(ReadU32(img, kImageFreePos), 742u);  // just fits
        }
    }
}

TEST(AssembleImage, DuplicateGradesGetOwnCopies) {
    RecordingUi ui;
    ActProgram a(&ui);
    FillDraft(a, kFitting[2]);
    // Makes sure that the draft really shares one list entry between rows 0 and 2; otherwise
    // separate copies in the image would prove nothing.
    ASSERT_EQ(a.p->act.draft.rows[0].grade, a.p->act.draft.rows[2].grade);
    ASSERT_TRUE(AssembleImage(*a.p));
    const ActImage& img = a.p->act.image;
    const std::uint32_t first = ReadU32(img, ImageRowField(0, kRowGrade));
    const std::uint32_t third = ReadU32(img, ImageRowField(2, kRowGrade));
    // The offsets must differ while the texts at them are equal.
    EXPECT_NE(first, third);
    EXPECT_STREQ(reinterpret_cast<const char*>(img.bytes + first), reinterpret_cast<const char*>(img.bytes + third));
}

TEST(AssembleImage, RefusalsChangeNothing) {
    DraftSpec tooLongOne = kFitting[3];
    // One more byte in either maximal draft moves the end from 742 to 743, the smallest excess
    // that must be refused. One case grows a grade and the other the vehicle.
    tooLongOne.rows[0].grade += 'g';
    DraftSpec tooLongFive = kFitting[4];
    tooLongFive.vehicle += 'v';
    const struct {
        const char* name;
        DraftSpec draft;
        const char* notice;
    } cases[] = {
        {"no supplier", {"", "", "", "", {{"3А", 100, 0, 1}}}, "REFUSETAB"},
        {"no rows", {"", "Лом", "1", "2", {}}, "REFUSETAB"},
        {"one byte too many, one row", tooLongOne, "NOROOM"},
        {"one byte too many, five rows", tooLongFive, "NOROOM"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        RecordingUi ui;
        ActProgram a(&ui);
        a.p->shell.nextActNumber = 57;
        // A previous act stays as it was.
        FillDraft(a, kFitting[0]);
        // This act uses number 57 and leaves 58 as the next one, in memory and in the settings
        // file. Both are the values expected after the refusal.
        ASSERT_TRUE(AssembleImage(*a.p));
        const std::vector<unsigned char> before = Bytes(a.p->act.image);
        const std::string settings = a.Settings();
        FillDraft(a, c.draft);
        // Taken after FillDraft, as the refused draft itself must survive. The copy is shallow,
        // which suits SameDraft: it compares the same pointers.
        const ActDraft draft = a.p->act.draft;
        EXPECT_FALSE(AssembleImage(*a.p));
        EXPECT_EQ(ui.shown, std::vector<std::string>{c.notice});
        EXPECT_EQ(Bytes(a.p->act.image), before);
        // Still 58: a refused act uses up no number.
        EXPECT_EQ(a.p->shell.nextActNumber, 58u);
        EXPECT_EQ(a.Settings(), settings);
        EXPECT_TRUE(SameDraft(draft, a.p->act.draft));
    }
}

TEST(AssembleImage, ConsecutiveNumbersWrittenAtOnce) {
    RecordingUi ui;
    ActProgram a(&ui);
    a.p->shell.nextActNumber = 57;
    FillDraft(a, kFitting[1]);
    ASSERT_TRUE(AssembleImage(*a.p));
    EXPECT_EQ(ReadU32(a.p->act.image, kImageActNumber), 57u);
    // The file holds the next number to give out, one above the number in the image just made.
    EXPECT_NE(a.Settings().find("[Common]\r\nNmb=58\r\n"), std::string::npos) << a.Settings();
    // The clock moves between two acts from one draft, so the second image shows that the date is
    // taken at each assembly and not kept with the draft.
    a.clock.now = {2026, 12, 31, 23, 59};
    ASSERT_TRUE(AssembleImage(*a.p));
    EXPECT_EQ(ReadU32(a.p->act.image, kImageActNumber), 58u);
    EXPECT_EQ(a.p->shell.nextActNumber, 59u);
    EXPECT_NE(a.Settings().find("Nmb=59\r\n"), std::string::npos);
    // The draft is kept for the next act.
    EXPECT_EQ(a.p->act.draft.rowCount, 5u);
    EXPECT_EQ(Bytes(a.p->act.image), ExpectedImage(kFitting[1], 58, W("31 декабря 2026 г. (23:59)")));
    // The access layer addresses what it addressed before.
    EXPECT_EQ(a.p->ini.currentFile, a.p->shell.settingsPath);
    EXPECT_TRUE(ui.systemErrors.empty());
}

// Each act whose number cannot be kept is told so (the next start may give the number
// again); the system's text for the failure comes once per run.
TEST(AssembleImage, FailedNumberWriteIsToldAtEachAct) {
    RecordingUi ui;
    ActProgram a(&ui);
    // The settings file lies under a regular file: every write fails.
    testutil::WriteFile(a.dir.file("plain"), "x");
    // A path that goes through a regular file as if it were a directory can't be opened or
    // created, so the write fails whatever rights the test runs with.
    a.p->shell.settingsPath = a.dir.file("plain") + "/skravel.prm";
    a.p->shell.nextActNumber = 7;
    FillDraft(a, kFitting[0]);
    // A failed write of the number does not refuse the act: the image is made and the number in
    // memory moves on, from 7 to 9 over the two acts.
    ASSERT_TRUE(AssembleImage(*a.p));
    EXPECT_EQ(ui.Count("NMBNOTSAVED"), 1);
    ASSERT_TRUE(AssembleImage(*a.p));
    EXPECT_EQ(ui.Count("NMBNOTSAVED"), 2);
    EXPECT_EQ(a.p->shell.nextActNumber, 9u);
    // Two acts but one system error, in contrast to the notice counted above. The size is asserted
    // first because the next lines read element 0.
    ASSERT_EQ(ui.systemErrors.size(), 1u);
    EXPECT_NE(ui.systemErrors[0].first, 0);
    EXPECT_EQ(ui.systemErrors[0].second, W("Не удалось записать файл skravel.prm"));
    EXPECT_TRUE(a.p->shell.writeErrorShown);
}

TEST(ActDateText, RussianGenitiveWhateverTheLocale) {
    const QLocale ru(QLocale::Russian, QLocale::Russia);
    for (int month = 1; month <= 12; ++month) {
        // The factors keep every date and time valid while varying the digits: month 1 gives day 2
        // at 9:04, month 12 gives day 24 at 20:48. So one-digit and two-digit days and hours and
        // minutes with a leading zero all occur.
        const LocalDateTime t{2006, month, month * 2, month + 8, month * 4};
        // The expected month name comes from an explicitly Russian QLocale, whose MMMM after a day
        // gives the genitive, so the check does not depend on the locale of the machine.
        const QString expected = ru.toString(QDate(t.year, t.month, t.day), QStringLiteral("d MMMM yyyy")) +
                                 QStringLiteral(" г. (") +
                                 ru.toString(QTime(t.hour, t.minute), QStringLiteral("H:mm")) + QStringLiteral(")");
        EXPECT_EQ(ActDateText(t), FromUnicode(expected)) << month;
    }
    EXPECT_EQ(ActDateText({2006, 3, 3, 9, 5}), kDate);
    EXPECT_EQ(ActDateText({2000, 1, 1, 0, 0}), W("1 января 2000 г. (0:00)"));
    // The year is padded to four digits, while day and hour are not padded.
    EXPECT_EQ(ActDateText({999, 5, 31, 23, 59}), W("31 мая 0999 г. (23:59)"));
}

// The expected values follow n = gross - tare, less n * contamination / 100 rounded half up. For
// 10000, 2000, 5 that is 8000 - 400 = 7600; for 1234, 0, 3 the 37.02 becomes 37. The rows with 50,
// 149 and 49 mark the rounding edge: 0.5 takes off 1, 1.49 takes off 1 and 0.49 nothing.
TEST(NetWeight, Rule) {
    // The last four rows fix 32-bit arithmetic at every step, (n * contamination + 50) / 100
    // included. For 5, 10, 1 the n is 4294967291; adding 50 wraps to 45, the division gives 0 and
    // n comes back unchanged. Wider intermediate values would give other results here.
    const struct {
        std::uint32_t gross, tare, contamination, net;
    } cases[] = {
        {10000, 2000, 5, 7600},
        {1234, 0, 3, 1197},
        {50, 0, 1, 49},
        {149, 0, 1, 148},
        {49, 0, 1, 49},
        {15500, 0, 80, 3100},
        {15500, 15499, 80, 0},
        {0, 0, 0, 0},
        // Values from a file that no check has seen: unsigned wrap-around.
        {0, 1, 0, 4294967295u},
        {100, 200, 10, 4252017533u},
        {4294967295u, 0, 100, 4252017623u},
        {5, 10, 1, 4294967291u},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(NetWeight(c.gross, c.tare, c.contamination), c.net)
            << c.gross << " " << c.tare << " " << c.contamination;
    }
}

TEST(ClearDraft, EmptiesAndReleasesTheContract) {
    RecordingUi ui;
    ActProgram a(&ui);
    FillDraft(a, kFitting[1]);
    const std::size_t blocks = a.p->heap.BlocksInUse();
    ClearDraft(*a.p);
    // Exactly one block goes back, the contract's. The supplier, vehicle and grade texts belong to
    // the lists and stay there.
    EXPECT_EQ(a.p->heap.BlocksInUse(), blocks - 1);
    EXPECT_TRUE(SameDraft(ActDraft{}, a.p->act.draft));
}

namespace {

// The stretch a Windows-1251 text gets where the act prints it, with no printer
// chosen: on an A4 page at 600 dpi, in a labelled line's value or the grade cell.
std::int32_t PrintedStretch(const std::string& text, bool gradeCell) {
    // The device gets a memory buffer to write to, as only its text measures are wanted. The
    // buffer is declared before the device and therefore outlives it.
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    PrinterDeviceQt device(&buffer, 600, QMarginsF());
    PrinterPage page;
    ComputePrinterPage(page, 600, 600, device.HorzRes(), device.VertRes());
    // The font is selected before measuring, since the stretch depends on it: table font for the
    // grade cell, label font for a labelled line. The fonts come from the page computed above for
    // the same 600 dpi.
    device.SelectFont(&page.fonts.fonts[gradeCell ? kTableFont : kLabelFont]);
    const PageLayout& l = page.layout;
    // The result is a percentage of the natural width; below 100 the text is condensed to fit its
    // room.
    return FitStretch(device, text, gradeCell ? CellRoom(l.tableLeft, l.gradeRight) : ValueRoom(l));
}

// Act preparation with the Qt judge and the real notices; each notice is answered
// with its button 1 and the name of the field it shows is kept.
struct JudgedAct {
    // The order of the members matters: the program is built with a pointer to ui, so ui must
    // exist before it and be destroyed after it.
    QtUi ui;
    ActProgram a{&ui};
    TextJudgeQt judge;
    std::vector<std::string> notices;
    std::string field;  // UTF-8

    JudgedAct() {
        a.p->platform.textJudge = &judge;
        a.p->shell.nextActNumber = 57;
        // The hook runs for each dialog shown and answers it on the spot, so AssembleImage goes on
        // unattended. It captures this, so the object must stay where it was built.
        ui.onDialogShown = [this](QDialog& d, std::string_view name) {
            notices.emplace_back(name);
            // A dialog without such a label leaves field as it was, so field holds the name from
            // the last notice that had one.
            if (auto* label = qobject_cast<QLabel*>(FindControl(d, kTooLongField))) field = label->text().toStdString();
            QTest::mouseClick(FindControl(d, 1), Qt::LeftButton);
        };
    }
    // Replaces the whole settings file, so the current act number is written along with the
    // recipient; without it the later check for Nmb=58 would find nothing.
    void SetRecipient(const char* utf8) {
        testutil::WriteFile(a.p->shell.settingsPath, "[Common]\r\nNmb=" + std::to_string(a.p->shell.nextActNumber) +
                                                         "\r\nDst=" + W(utf8) + "\r\n");
    }
};

}  // namespace

// A text that would need condensing below half its width where the act prints it is
// refused, naming its field; the act, the number, the files and the draft stay.
TEST(AssembleImage, TooLongTextRefusedNamingTheField) {
    const std::string name = longtexts::kLegalName;
    const std::string grade = "Лом и отходы цветных металлов и их сплавов, стружка";
    const struct {
        const char* field;
        const char* dst;
        DraftSpec draft;
        // Labelled lines are printed with "-   " before the value and that prefix uses up room, so
        // it is measured too. The grade cell holds the bare text.
        std::string measured;  // the text as printed, UTF-8
        bool gradeCell;
    } cases[] = {
        {"Ломополучатель", longtexts::kLegalName, {"", "Лом", "", "", {{"3А", 100, 0, 1}}}, "-   " + name, false},
        {"Поставщик", "ООО Приемка", {"", name, "", "", {{"3А", 100, 0, 1}}}, "-   " + name, false},
        {"Номер договора на поставку", "ООО Приемка", {"", "Лом", name, "", {{"3А", 100, 0, 1}}}, "-   " + name, false},
        {"Гос. № автомашины", "ООО Приемка", {"", "Лом", "", name, {{"3А", 100, 0, 1}}}, "-   " + name, false},
        {"Наименование лома, строка 3",
         "ООО Приемка",
         {"", "Лом", "", "", {{"3А", 100, 0, 1}, {"5А", 100, 0, 1}, {grade, 100, 0, 1}}},
         grade,
         true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.field);
        // Guards the case itself: the text must measure below the limit in the place where it is
        // printed, or a refusal would have another cause.
        ASSERT_LT(PrintedStretch(W(c.measured.c_str()), c.gradeCell), kLegibleStretch);
        JudgedAct j;
        j.SetRecipient("ООО Приемка");
        FillDraft(j.a, kFitting[0]);
        ASSERT_TRUE(AssembleImage(*j.a.p));  // a previous act
        // Comes after the previous act, which needs a recipient that fits. It writes the file anew
        // with number 58, so the snapshots must be taken after this call.
        j.SetRecipient(c.dst);
        const std::vector<unsigned char> before = Bytes(j.a.p->act.image);
        const std::string settings = j.a.Settings();
        const std::string lists = testutil::ReadFile(j.a.p->shell.listsPath);
        FillDraft(j.a, c.draft);
        const ActDraft draft = j.a.p->act.draft;

        EXPECT_FALSE(AssembleImage(*j.a.p));
        EXPECT_EQ(j.notices, std::vector<std::string>{"TOOLONG"});
        // For a grade the name includes the row, counted from 1: rows[2] is reported as row 3.
        EXPECT_EQ(j.field, c.field);
        EXPECT_EQ(Bytes(j.a.p->act.image), before);
        EXPECT_EQ(j.a.p->shell.nextActNumber, 58u);
        EXPECT_EQ(j.a.Settings(), settings);
        EXPECT_NE(settings.find("Nmb=58\r\n"), std::string::npos) << settings;
        EXPECT_EQ(testutil::ReadFile(j.a.p->shell.listsPath), lists);
        EXPECT_TRUE(SameDraft(draft, j.a.p->act.draft));
    }
}

// A supplier, vehicle or grade typed for the act and refused as too long leaves its
// list again (the draft keeps its text), so no later save writes it; an entry its
// file already holds stays.
TEST(AssembleImage, RefusedTypedEntryLeavesItsList) {
    const std::string name = W(longtexts::kLegalName);
    const std::string grade = W("Лом и отходы цветных металлов и их сплавов, стружка");
    const struct {
        const char* field;
        DraftSpec draft;
    } cases[] = {
        {"Поставщик", {"", longtexts::kLegalName, "", "", {{"3А", 100, 0, 1}}}},
        {"Гос. № автомашины", {"", "Лом", "", longtexts::kLegalName, {{"3А", 100, 0, 1}}}},
        {"Наименование лома, строка 2",
         {"", "Лом", "", "", {{"3А", 100, 0, 1}, {"Лом и отходы цветных металлов и их сплавов, стружка", 100, 0, 1}}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.field);
        JudgedAct j;
        Program& p = *j.a.p;
        FillDraft(j.a, c.draft);
        EXPECT_FALSE(AssembleImage(p));
        EXPECT_EQ(j.field, c.field);
        // Looks for exactly equal bytes, so the texts passed in are already in Windows-1251.
        const auto holds = [](const StringList& l, const std::string& t) {
            std::uint32_t found = 0;
            return Find(l, t.c_str(), found) != nullptr;
        };
        // All three lists are checked in every case, though each case puts the long text into just
        // one of them.
        EXPECT_FALSE(holds(p.shell.supplierList, name));
        EXPECT_FALSE(holds(p.shell.vehicleList, name));
        EXPECT_FALSE(holds(p.shell.gostList, grade));
        EXPECT_TRUE(holds(p.shell.gostList, W("3А"))) << "the other typed entries stay";
        // The draft still shows the text for the operator to shorten.
        const bool inTable = std::string(c.field).find("строка") != std::string::npos;
        const char* kept = inTable ? p.act.draft.rows[1].grade
                           : c.draft.vehicle.empty() ? p.act.draft.supplier
                                                     : p.act.draft.vehicle;
        // Reading the text after its entry has left the list works because Remove takes out the
        // table entry alone and leaves the body in its block.
        EXPECT_EQ(std::string(kept), inTable ? grade : name);
        // A shorter text is accepted; the files never hold the refused one.
        FillDraft(j.a, {"", "Лом", "", "", {{"3А", 100, 0, 1}}});
        // Marks the lists as changed, since FillDraft fills them without the dialogs. The absence
        // of the refused text below means something only if the lists are due for saving.
        p.shell.stateFlags |= kSuppliersAdded | kVehiclesAdded | kGostChanged;
        ASSERT_TRUE(AssembleImage(p));
        EXPECT_EQ(j.a.Settings().find(grade), std::string::npos);
        EXPECT_EQ(testutil::ReadFile(p.shell.listsPath).find(name), std::string::npos);
    }
}

// The edge is half the width: the longest beginning of the legal name that can be
// printed at half its width or wider is accepted, one character more is refused.
TEST(AssembleImage, TextCondensedToHalfItsWidthIsStillAccepted) {
    // Cutting a QString shortens the name by whole characters; cutting the UTF-8 bytes could split
    // a Cyrillic letter, which takes two.
    const QString name = QString::fromUtf8(longtexts::kLegalName);
    // Shortens the full name one character at a time until its printed form, prefix included,
    // reaches the limit. What remains is the longest beginning that must be accepted.
    qsizetype length = name.size();
    while (length > 0 && PrintedStretch(W("-   ") + FromUnicode(name.left(length)), false) < kLegibleStretch) --length;
    // The full name must have been too long; this also ensures that length + 1 below is a real,
    // longer beginning.
    ASSERT_LT(length, name.size());
    // The accepted text must itself be condensed, so that the test meets the half-width limit and
    // not merely text that fits at its natural width.
    ASSERT_LT(PrintedStretch(W("-   ") + FromUnicode(name.left(length)), false), 100);  // condensed all the same
    for (const qsizetype n : {length, length + 1}) {
        SCOPED_TRACE(n);
        const std::string supplier = name.left(n).toStdString();
        JudgedAct j;
        FillDraft(j.a, {"", supplier, "", "", {{"3А", 100, 0, 1}}});
        const bool legible = n == length;
        EXPECT_EQ(AssembleImage(*j.a.p), legible);
        EXPECT_EQ(j.notices, legible ? std::vector<std::string>{} : std::vector<std::string>{"TOOLONG"});
        EXPECT_EQ(j.a.p->shell.nextActNumber, legible ? 58u : 57u);
        if (legible) {
            // The image keeps the supplier in full: condensing concerns the printing, not the
            // stored text.
            EXPECT_EQ(reinterpret_cast<const char*>(j.a.p->act.image.bytes + ReadU32(j.a.p->act.image, kImageSupplier)),
                      W(supplier.c_str()));
            EXPECT_NE(j.a.Settings().find("Nmb=58\r\n"), std::string::npos);
        } else {
            EXPECT_EQ(j.field, "Поставщик");
            // No recipient is set here, so no settings file exists beforehand, and a refused first
            // act must not create one.
            EXPECT_FALSE(testutil::FileExists(j.a.p->shell.settingsPath));
        }
    }
}
