// The act drawing's complete call sequence on the recording device.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>

#include "act_fixture.h"
#include "common/long_texts.h"
#include "render/draw_act.h"
#include "render/recording_device.h"
#include "render/text_fit.h"
#include "resources/act_texts.h"

namespace {

using namespace renderfixture;

std::string Record(IniAccess& ini, const ActImage& image, std::uint32_t offset, const PageLayout& layout,
                   const FontSet& fonts, std::uint32_t width, RecordingDevice* keep = nullptr) {
    RecordingDevice local;
    RecordingDevice& dev = keep ? *keep : local;
    DrawAct(dev, DecodeAct(image), ReadValue(ini, kKeyDst, kSecCommon), offset, layout, fonts, width);
    return dev.ToText(Utf8);
}

// Compares with a golden file of tests/data/render; on a difference the actual text
// is written beside the test output. SKRAVEL_UPDATE_GOLDEN=1 rewrites the golden file.
void ExpectGolden(const std::string& actual, const std::string& name) {
    const std::string golden = testutil::SourcePath("tests/data/render/" + name);
    // The golden file is written before it is read, so an updating run compares the text with
    // itself and passes. The variable only has to exist; its value is not looked at.
    if (std::getenv("SKRAVEL_UPDATE_GOLDEN")) testutil::WriteFile(golden, actual);
    const std::string expected = testutil::ReadFile(golden);
    if (actual != expected) {
        const std::string out = testutil::BinaryPath("tests/actual_" + name);
        testutil::WriteFile(out, actual);
        // The failure is not fatal, so the rest of the test still runs.
        ADD_FAILURE() << name << " differs from the golden file; actual written to " << out;
    }
}

// GoogleTest builds a new fixture for each test, so a recipient changed with SetDst in one test
// does not reach the next.
class DrawActTest : public testing::Test {
protected:
    void SetUp() override { ComputeScreenGeometry(screen, 96, 96); }
    ScreenPage screen;
    Settings settings;
};

TEST_F(DrawActTest, FiveRowActMatchesGoldenSequence) {
    const auto image = FiveRowAct();
    ExpectGolden(Record(settings.ini, *image, 0, screen.layout, screen.fonts, screen.previewWidth),
                 "draw_act_5rows_96dpi.txt");
}

TEST_F(DrawActTest, OneRowActWithoutContractAndVehicleMatchesGoldenSequence) {
    const auto image = OneRowAct();
    ExpectGolden(Record(settings.ini, *image, 0, screen.layout, screen.fonts, screen.previewWidth),
                 "draw_act_1row_96dpi.txt");
}

TEST_F(DrawActTest, SecondCopyIsTheFirstShiftedDownOnly) {
    PrinterPage page;
    // 4760 by 6814 pixels at 600 dpi is about A4 less margins of 4.23 mm. Half of that width is
    // the title position 2380 checked at the end.
    ComputePrinterPage(page, 600, 600, 4760, 6814);
    const auto image = FiveRowAct();
    RecordingDevice first, second;
    Record(settings.ini, *image, page.firstCopyTop, page.layout, page.fonts, static_cast<std::uint32_t>(page.pageWidth),
           &first);
    Record(settings.ini, *image, page.secondCopyTop, page.layout, page.fonts,
           static_cast<std::uint32_t>(page.pageWidth), &second);
    ASSERT_EQ(first.Calls().size(), second.Calls().size());
    // Keeps the comparison from passing on two empty or nearly empty recordings.
    ASSERT_GT(first.Calls().size(), 60u);
    // The second copy's whole offset serves as the distance between the copies, so the check
    // counts on firstCopyTop being 0.
    const auto dy = static_cast<std::int32_t>(page.secondCopyTop);
    for (std::size_t i = 0; i < first.Calls().size(); ++i) {
        const RecordedCall& a = first.Calls()[i];
        const RecordedCall& b = second.Calls()[i];
        SCOPED_TRACE(i);
        EXPECT_EQ(a.op, b.op);
        EXPECT_EQ(a.value, b.value);
        EXPECT_EQ(a.result, b.result);
        EXPECT_EQ(a.text, b.text);
        // The selections replaced must agree too: the first drawing may not leave behind a font or
        // pen that the second would find.
        EXPECT_EQ(a.previous, b.previous);
        ASSERT_EQ(a.points.size(), b.points.size());
        for (std::size_t k = 0; k < a.points.size(); ++k) {
            EXPECT_EQ(b.points[k].x, a.points[k].x);
            EXPECT_EQ(b.points[k].y, a.points[k].y + dy);
        }
    }
    // The title is centred on the printable width, the table shifted by the centring.
    EXPECT_EQ(first.Calls()[2].points[0].x, 2380);
}

// The texts drawn, in order, as UTF-8.
std::vector<std::string> Texts(const RecordingDevice& dev) {
    // Tests address this list by position: 0 title, 1 date, 2..9 table header, then from 10 five
    // texts per row (grade and four numbers), eight label texts and two signatures. One row gives
    // 25 texts with the labels at 15..22; five rows give 45.
    std::vector<std::string> out;
    for (const RecordedCall& c : dev.Calls())
        if (c.op == RecordedCall::Op::TextOut) out.push_back(Utf8(c.text));
    return out;
}

TEST_F(DrawActTest, RowsFillTableRowsByCount) {
    // 1..4 rows leave table row 1 empty; 5 rows start in it.
    for (std::uint32_t count = 1; count <= 5; ++count) {
        SCOPED_TRACE(count);
        std::vector<Row> rows(count, Row{"3А", 100, 10, 1});
        const auto image = MakeImage(1, "d", "s", nullptr, nullptr, rows);
        RecordingDevice dev;
        DrawAct(dev, DecodeAct(*image), settings.Recipient(), 0, screen.layout, screen.fonts, screen.previewWidth);
        std::vector<std::int32_t> ys;
        for (const RecordedCall& c : dev.Calls())
            if (c.op == RecordedCall::Op::TextOut && Utf8(c.text) == "3А") ys.push_back(c.points[0].y);
        ASSERT_EQ(ys.size(), count);
        // Recording text height of Arial Narrow 13 px is 15: rowOffset (26 - 15 + 1) / 2 = 6.
        const std::int32_t first = count == 5 ? 242 + 6 : 242 + 26 + 6;
        for (std::uint32_t r = 0; r < count; ++r) EXPECT_EQ(ys[r], first + 26 * static_cast<std::int32_t>(r));
    }
}

TEST_F(DrawActTest, RowCountOutsideOneToFiveDrawsAtMostFiveRowsInsideTheImage) {
    const std::uint32_t counts[] = {0, 6, 7, 0xFFFFFFFFu};
    const std::size_t drawn[] = {0, 5, 5, 5};
    for (std::size_t i = 0; i < 4; ++i) {
        SCOPED_TRACE(counts[i]);
        auto image = FiveRowAct();
        WriteU32(*image, kImageRowCount, counts[i]);
        // References past the block and a text running to the block's end.
        WriteU32(*image, ImageRowField(0, kRowGrade), 5000);
        WriteU32(*image, ImageRowField(1, kRowGrade), kActImageSize - 3);
        image->bytes[kActImageSize - 3] = 'A';
        image->bytes[kActImageSize - 2] = 'B';
        image->bytes[kActImageSize - 1] = 'C';
        WriteU32(*image, kImageVehicle, 0xFFFFFFF0u);
        RecordingDevice dev;
        DrawAct(dev, DecodeAct(*image), settings.Recipient(), 0, screen.layout, screen.fonts, screen.previewWidth);
        // Title, date, 8 header texts, 5 per row, 8 label texts, 2 signatures.
        EXPECT_EQ(Texts(dev).size(), 2 + 8 + 5 * drawn[i] + 8 + 2);
        if (drawn[i] == 5) {
            const auto t = Texts(dev);
            EXPECT_EQ(t[10], "");     // grade reference outside the block
            EXPECT_EQ(t[15], "ABC");  // cut at the block's end
        }
        EXPECT_EQ(Texts(dev).back(), "Сдал ___________________________");
        const auto t = Texts(dev);
        EXPECT_EQ(t[t.size() - 3], "-");  // vehicle reference outside: no value
    }
}

TEST_F(DrawActTest, LabelledLinesAndRecipient) {
    const auto image = OneRowAct();
    RecordingDevice dev;
    DrawAct(dev, DecodeAct(*image), settings.Recipient(), 0, screen.layout, screen.fonts, screen.previewWidth);
    auto t = Texts(dev);
    ASSERT_EQ(t.size(), 25u);
    EXPECT_EQ(t[0], "ПРИЕМО-СДАТОЧНЫЙ АКТ № 7");
    EXPECT_EQ(t[1], "от 31 декабря 2026 г. (23:59)");
    EXPECT_EQ(t[15], "Ломополучатель");
    EXPECT_EQ(t[16], "-   ООО \"Тальвира\"");
    EXPECT_EQ(t[18], "-   ИП Петров");
    EXPECT_EQ(t[19], "Номер договора на поставку");
    EXPECT_EQ(t[20], "-");
    EXPECT_EQ(t[21], "Гос. № автомашины");
    EXPECT_EQ(t[22], "-");
    EXPECT_EQ(t[23], "Получил ___________________________");

    // Dst is read anew at every drawing; a missing key gives an empty recipient.
    settings.SetDst("АО \"Металлург\" — филиал №2");
    dev.Clear();
    DrawAct(dev, DecodeAct(*image), settings.Recipient(), 0, screen.layout, screen.fonts, screen.previewWidth);
    EXPECT_EQ(Texts(dev)[16], "-   АО \"Металлург\" — филиал №2");
    settings.SetDst(nullptr);
    dev.Clear();
    DrawAct(dev, DecodeAct(*image), settings.Recipient(), 0, screen.layout, screen.fonts, screen.previewWidth);
    EXPECT_EQ(Texts(dev)[16], "-   ");
}

TEST_F(DrawActTest, NumbersAsPlainDecimals) {
    auto image = MakeImage(0, "d", "s", "", "v", {{"g", 0, 0, 0}});
    RecordingDevice dev;
    DrawAct(dev, DecodeAct(*image), settings.Recipient(), 0, screen.layout, screen.fonts, screen.previewWidth);
    auto t = Texts(dev);
    EXPECT_EQ(t[0], "ПРИЕМО-СДАТОЧНЫЙ АКТ № 0");
    EXPECT_EQ(t[10], "g");
    for (int k = 11; k <= 14; ++k) EXPECT_EQ(t[k], "0");
    EXPECT_EQ(t[20], "-   ");  // a present but empty contract
    WriteU32(*image, kImageActNumber, 4294967295u);
    dev.Clear();
    DrawAct(dev, DecodeAct(*image), settings.Recipient(), 0, screen.layout, screen.fonts, screen.previewWidth);
    EXPECT_EQ(Texts(dev)[0], "ПРИЕМО-СДАТОЧНЫЙ АКТ № 4294967295");
}

TEST_F(DrawActTest, NarrowPrinterLayoutStaysSigned) {
    PrinterPage page;
    ComputePrinterPage(page, 600, 600, 3000, 6814);
    const auto image = OneRowAct();
    RecordingDevice dev;
    DrawAct(dev, DecodeAct(*image), settings.Recipient(), 0, page.layout, page.fonts, 3000);
    bool sawLeft = false;
    for (const RecordedCall& c : dev.Calls())
        if (c.op == RecordedCall::Op::MoveTo && c.points[0].x == -63) sawLeft = true;
    EXPECT_TRUE(sawLeft);
    for (const RecordedCall& c : dev.Calls()) {
        if (c.op == RecordedCall::Op::TextOut && Utf8(c.text) == "Ломополучатель") {
            EXPECT_EQ(c.points[0].x, -63);
        }
    }
}

// The two pages an act is drawn on: the screen preview at 96 dpi and an A4 printer
// page at 600 dpi.
struct Page {
    // Layout and fonts are held by value because BothPages fills them from local page objects that
    // are gone when it returns.
    const char* name;
    PageLayout layout;
    FontSet fonts;
    std::uint32_t width;
};

std::vector<Page> BothPages() {
    ScreenPage screen;
    ComputeScreenGeometry(screen, 96, 96);
    PrinterPage printer;
    ComputePrinterPage(printer, 600, 600, 4760, 6814);
    return {{"screen 96 dpi", screen.layout, screen.fonts, screen.previewWidth},
            {"printer 600 dpi", printer.layout, printer.fonts, static_cast<std::uint32_t>(printer.pageWidth)}};
}

// Also counts a call that sets the normal 100, so a drawing without stretch must not contain the
// call at all.
bool HasStretch(const RecordingDevice& dev) {
    for (const RecordedCall& c : dev.Calls())
        if (c.op == RecordedCall::Op::SetTextStretch) return true;
    return false;
}

TEST_F(DrawActTest, FittingTextsAreDrawnWithoutStretch) {
    for (const Page& page : BothPages()) {
        SCOPED_TRACE(page.name);
        for (const auto& image : {FiveRowAct(), OneRowAct()}) {
            RecordingDevice dev;
            DrawAct(dev, DecodeAct(*image), settings.Recipient(), 0, page.layout, page.fonts, page.width);
            EXPECT_FALSE(HasStretch(dev)) << dev.ToText(Utf8);
        }
    }
}

// A text wider than its room is drawn whole, condensed to the largest stretch at which
// it fits, and only that: every other call is the one a short text gets.
TEST_F(DrawActTest, LongTextsAreCondensedJustEnoughAndDrawnWhole) {
    const std::string name = longtexts::kLegalName;
    const std::string grade = "Лом и отходы цветных металлов 3А";
    struct Case {
        const char* field;
        const char* dst;       // the recipient, UTF-8
        std::string supplier;  // UTF-8
        std::string grade;     // of row 2, UTF-8
        std::string drawn;     // the text expected whole, UTF-8
        bool cell;             // a table cell rather than a labelled line
    };
    const Case cases[] = {
        {"supplier", "ООО \"Тальвира\"", name, "5А", "-   " + name, false},
        {"recipient", longtexts::kLegalName, "ИП Петров", "5А", "-   " + name, false},
        {"grade", "ООО \"Тальвира\"", "ИП Петров", grade, grade, true},
    };
    for (const Page& page : BothPages()) {
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << page.name << ", " << c.field);
            const std::vector<Row> rows = {{"3А", 100, 10, 1}, {c.grade.c_str(), 200, 20, 2}};
            const std::vector<Row> shortRows = {{"3А", 100, 10, 1}, {"5А", 200, 20, 2}};
            settings.SetDst(c.dst);
            const auto image = MakeImage(7, "d", c.supplier.c_str(), "1", "2", rows);
            RecordingDevice dev;
            DrawAct(dev, DecodeAct(*image), settings.Recipient(), 0, page.layout, page.fonts, page.width);
            settings.SetDst("ООО \"Тальвира\"");
            const auto shortImage = MakeImage(7, "d", "ИП Петров", "1", "2", shortRows);
            RecordingDevice plain;
            DrawAct(plain, DecodeAct(*shortImage), settings.Recipient(), 0, page.layout, page.fonts, page.width);
            ASSERT_FALSE(HasStretch(plain));

            const std::vector<RecordedCall>& calls = dev.Calls();
            ASSERT_EQ(calls.size(), plain.Calls().size() + 2);
            std::size_t at = 0;
            while (at < calls.size() && calls[at].op != RecordedCall::Op::SetTextStretch) ++at;
            ASSERT_LT(at + 2, calls.size());
            const std::int32_t stretch = calls[at].value;
            EXPECT_GT(stretch, 1);
            EXPECT_LT(stretch, 100);
            ASSERT_EQ(calls[at + 1].op, RecordedCall::Op::TextOut);
            EXPECT_EQ(Utf8(calls[at + 1].text), c.drawn);
            ASSERT_EQ(calls[at + 2].op, RecordedCall::Op::SetTextStretch);
            EXPECT_EQ(calls[at + 2].value, 100);

            // Just enough: it fits at this stretch, not at the next.
            const std::int32_t room =
                c.cell ? CellRoom(page.layout.tableLeft, page.layout.gradeRight) : ValueRoom(page.layout);
            RecordingDevice measure;
            measure.SelectFont(&page.fonts.fonts[c.cell ? kTableFont : kLabelFont]);
            EXPECT_LE(measure.TextWidth(calls[at + 1].text, stretch), room);
            EXPECT_GT(measure.TextWidth(calls[at + 1].text, stretch + 1), room);

            // Apart from the stretch, the drawing is the one a fitting text gets.
            for (std::size_t i = 0, j = 0; i < calls.size(); ++i) {
                if (i == at || i == at + 2) continue;
                const RecordedCall& a = calls[i];
                const RecordedCall& b = plain.Calls()[j++];
                SCOPED_TRACE(i);
                EXPECT_EQ(a.op, b.op);
                EXPECT_EQ(a.value, b.value);
                ASSERT_EQ(a.points.size(), b.points.size());
                for (std::size_t k = 0; k < a.points.size(); ++k) {
                    EXPECT_EQ(a.points[k].x, b.points[k].x);
                    EXPECT_EQ(a.points[k].y, b.points[k].y);
                }
                if (i != at + 1) {
                    EXPECT_EQ(a.text, b.text);
                }
            }
        }
    }
}

// The edge of the room: a text exactly as wide as its room is drawn as it is, one
// pixel more is condensed (measured here as 50 pixels for a 'w', one for any other
// byte).
TEST_F(DrawActTest, TextAsWideAsItsRoomIsNotCondensed) {
    for (const Page& page : BothPages()) {
        const std::int32_t valueRoom = ValueRoom(page.layout);
        const std::int32_t cellRoom = CellRoom(page.layout.tableLeft, page.layout.gradeRight);
        for (std::int32_t extra : {0, 1}) {
            SCOPED_TRACE(testing::Message() << page.name << ", " << extra << " pixel(s) over");
            // "-   " and the supplier fill the value's room; the grade fills its cell.
            const auto filling = [extra](std::int32_t room) {
                return std::string(static_cast<std::size_t>(room / 50), 'w') +
                       std::string(static_cast<std::size_t>(room % 50 + extra), 's');
            };
            const std::string supplier = filling(valueRoom - 4);
            const std::string grade = filling(cellRoom);
            const auto image = MakeImage(7, "d", supplier.c_str(), nullptr, nullptr, {{grade.c_str(), 1, 0, 1}});
            RecordingDevice dev;
            dev.textWidthOf = [](const FontDescription*, std::string_view t) {
                std::int32_t width = 0;
                for (char ch : t) width += ch == 'w' ? 50 : 1;
                return width;
            };
            DrawAct(dev, DecodeAct(*image), settings.Recipient(), 0, page.layout, page.fonts, page.width);
            std::vector<std::pair<std::string, std::int32_t>> stretched;  // text, stretch
            const auto& calls = dev.Calls();
            for (std::size_t i = 0; i + 1 < calls.size(); ++i)
                if (calls[i].op == RecordedCall::Op::SetTextStretch && calls[i].value != 100)
                    stretched.emplace_back(calls[i + 1].text, calls[i].value);
            if (extra == 0) {
                EXPECT_TRUE(stretched.empty());
            } else {
                // (room + 1) * 99 / 100 rounded down is within the room.
                const std::vector<std::pair<std::string, std::int32_t>> expected = {{grade, 99},
                                                                                    {"-   " + supplier, 99}};
                EXPECT_EQ(stretched, expected);
            }
        }
    }
}

}  // namespace

// A copy's marks add their own calls and nothing else: "ДУБЛИКАТ" right of the centred
// title on its line, the anchor line in smaller type at the left of the table, below
// the signature lines and above the cut line; without marks the drawing is the plain one.
TEST_F(DrawActTest, MarksAddTheDuplicateBesideTheTitleAndTheAnchorUnderTheCopy) {
    PrinterPage page;
    ComputePrinterPage(page, 600, 600, 4760, 6814);
    const auto image = FiveRowAct();
    const auto width = static_cast<std::uint32_t>(page.pageWidth);
    const std::string anchor = FromUnicode(QStringLiteral("Запись журнала № 12, код 1a2b-3c4d-5e6f-7a8b"));
    for (const std::uint32_t offset : {page.firstCopyTop, page.secondCopyTop}) {
        SCOPED_TRACE(offset);
        RecordingDevice plain, unmarked, marked;
        const ActRecord act = DecodeAct(*image);
        DrawAct(plain, act, settings.Recipient(), offset, page.layout, page.fonts, width);
        DrawAct(unmarked, act, settings.Recipient(), offset, page.layout, page.fonts, width, CopyMarks{});
        DrawAct(marked, act, settings.Recipient(), offset, page.layout, page.fonts, width, CopyMarks{true, anchor});
        EXPECT_EQ(unmarked.ToText(Utf8), plain.ToText(Utf8));
        const std::vector<RecordedCall>& p = plain.Calls();
        const std::vector<RecordedCall>& m = marked.Calls();
        ASSERT_EQ(m.size(), p.size() + 5);
        // After the title: left-aligned "ДУБЛИКАТ", then centred again.
        ASSERT_EQ(p[2].op, RecordedCall::Op::TextOut);
        EXPECT_EQ(m[3].op, RecordedCall::Op::SetTextAlign);
        ASSERT_EQ(m[4].op, RecordedCall::Op::TextOut);
        EXPECT_EQ(Utf8(m[4].text), "ДУБЛИКАТ");
        EXPECT_EQ(m[4].points[0].y, p[2].points[0].y);
        RecordingDevice measure;
        measure.SelectFont(&page.fonts.fonts[kTitleFont]);
        EXPECT_GT(m[4].points[0].x, p[2].points[0].x + (measure.TextWidth(p[2].text, 100) + 1) / 2);
        EXPECT_LT(m[4].points[0].x + measure.TextWidth(kActDuplicate, 100), page.layout.tableRight);
        EXPECT_EQ(m[5].op, RecordedCall::Op::SetTextAlign);
        EXPECT_EQ(m[5].value, p[0].value);
        // Before the font is selected back: the anchor in a smaller font.
        const std::size_t n = m.size();
        ASSERT_EQ(m[n - 3].op, RecordedCall::Op::SelectFont);
        const std::int32_t small = page.fonts.fonts[kSignFont].height * 7 / 9;
        std::string height = " h";
        height.append(std::to_string(small)).append(" ");
        EXPECT_NE(m[n - 3].text.find(height), std::string::npos) << m[n - 3].text;
        ASSERT_EQ(m[n - 2].op, RecordedCall::Op::TextOut);
        EXPECT_EQ(m[n - 2].text, anchor);
        const std::int32_t y = m[n - 2].points[0].y, signTop = page.layout.signTop + static_cast<std::int32_t>(offset);
        EXPECT_EQ(m[n - 2].points[0].x, page.layout.tableLeft);
        EXPECT_GT(y, signTop - page.fonts.fonts[kSignFont].height);  // under the signature lines
        EXPECT_LT(y - small, static_cast<std::int32_t>(offset + page.cutLineY));
        // Everything else as without marks.
        std::vector<RecordedCall> rest(m.begin(), m.begin() + 3);
        rest.insert(rest.end(), m.begin() + 6, m.end() - 3);
        rest.push_back(m.back());
        ASSERT_EQ(rest.size(), p.size());
        for (std::size_t i = 0; i < p.size(); ++i) {
            EXPECT_EQ(rest[i].op, p[i].op) << i;
            EXPECT_EQ(rest[i].text, p[i].text) << i;
        }
    }
}
