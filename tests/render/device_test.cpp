// The line rule, the recording device and the two pixel devices' obedience to it.
#include <gtest/gtest.h>

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <cstdlib>

#include "act_fixture.h"

#include "qt/printer_device_qt.h"
#include "qt/raster_device_qt.h"
#include "render/device.h"
#include "render/draw_act.h"
#include "render/recording_device.h"

namespace {

// Checks which pixels a line covers, first by LineFootprint alone and then on the devices that
// paint. A table of lines fixes the rule, and a single scene drawn through the Device interface is
// read back pixel by pixel to show that the raster device keeps it, in its image as well as in its
// one-bit copy. The recording device is compared by its text log, and the printer device by its
// page size and the PDF bytes it leaves after Finish. The remaining tests check text height, font
// faces and a whole sheet with two copies of an act.
struct FootprintCase {
    DevicePoint from, to;
    std::int32_t width;
    bool covers;
    PixelRect rect;
};

// clang-format off
const FootprintCase kFootprints[] = {
    {{10, 5}, {14, 5}, 0, true, {10, 5, 14, 6}},    // end point excluded
    {{14, 5}, {10, 5}, 0, true, {11, 5, 15, 6}},    // drawn backwards: 11..14
    {{38, 5}, {38, 20}, 1, true, {38, 5, 39, 20}},
    {{38, 20}, {38, 5}, 0, true, {38, 6, 39, 21}},
    {{7, 7}, {7, 7}, 0, false, {}},                 // length 0 paints nothing
    {{38, 5}, {38, 20}, 2, true, {37, 4, 39, 21}},  // 2x2 square swept, both ends
    {{38, 20}, {38, 5}, 2, true, {37, 4, 39, 21}},  // the same backwards
    {{10, 12}, {20, 12}, 2, true, {9, 11, 21, 13}},
    {{7, 7}, {7, 7}, 2, true, {6, 6, 8, 8}},
    {{10, 12}, {20, 12}, 3, true, {9, 11, 22, 14}},
    {{0, 0}, {5, 5}, 0, false, {}},                 // diagonal: no exact rule
};
// clang-format on

TEST(LineRule, Footprints) {
    // A thin line leaves out its end point, so reversing it moves the footprint by one pixel: 10
    // to 14 covers columns 10..13, 14 to 10 covers 11..14. Width 2 covers the centre and the pixel
    // before it at both ends, so 10 to 20 gives 9..20 in either direction. Right and bottom in the
    // rectangles are exclusive.
    for (const FootprintCase& c : kFootprints) {
        SCOPED_TRACE(testing::Message() << c.from.x << "," << c.from.y << " -> " << c.to.x << "," << c.to.y << " width "
                                        << c.width);
        PixelRect r;
        ASSERT_EQ(LineFootprint(c.from, c.to, c.width, r), c.covers);
        // Without a footprint the rectangle has no meaning, so it is not compared.
        if (!c.covers) continue;
        EXPECT_EQ(r.left, c.rect.left);
        EXPECT_EQ(r.top, c.rect.top);
        EXPECT_EQ(r.right, c.rect.right);
        EXPECT_EQ(r.bottom, c.rect.bottom);
    }
}

TEST(RecordingDevice, RecordsEveryCallAsText) {
    RecordingDevice dev;
    FontDescription font;
    font.face = "Arial Narrow";
    font.height = -13;
    font.pitchAndFamily = 0x22;
    dev.SetTextAlign(TextAlign::CentreTop);
    // SelectFont returns the font that was selected before; null stands for the initial one.
    EXPECT_EQ(dev.SelectFont(&font), nullptr);
    EXPECT_EQ(dev.TextHeight(), 15);
    // The log writes the quote and the non-ASCII byte as \x escapes, which keeps each call on one
    // line of plain text.
    dev.TextOut(3, 4, "a\xC0\"");
    const PenId pen = dev.CreatePen(2);
    EXPECT_EQ(dev.SelectPen(pen), 0);
    dev.MoveTo(1, 2);
    dev.LineTo(3, 2);
    const DevicePoint pts[2] = {{5, 6}, {7, 8}};
    dev.PolylineTo(pts, 2);
    dev.Rectangle(0, 0, 9, 10);
    // The initial pen goes back in before the created one is deleted, so the device never holds a
    // deleted pen.
    EXPECT_EQ(dev.SelectPen(0), pen);
    dev.DeletePen(pen);
    // The same address comes back, so a FontDescription must outlive its selection.
    EXPECT_EQ(dev.SelectFont(nullptr), &font);
    dev.SetTextAlign(TextAlign::LeftTop);
    EXPECT_EQ(dev.ToText(),
              "SetTextAlign centre|top\n"
              "SelectFont \"Arial Narrow\" h-13 w400 pf0x22 cs204 (was initial)\n"
              "TextHeight -> 15\n"
              "TextOut 3,4 \"a\\xC0\\x22\"\n"
              "CreatePen width 2 -> pen1\n"
              "SelectPen pen1 (was pen0)\n"
              "MoveTo 1,2\n"
              "LineTo 3,2\n"
              "PolylineTo 5,6 7,8\n"
              "Rectangle 0,0 9,10\n"
              "SelectPen pen0 (was pen1)\n"
              "DeletePen pen1\n"
              "SelectFont initial (was \"Arial Narrow\" h-13 w400 pf0x22 cs204)\n"
              "SetTextAlign left|top\n");
}

// Draws the same lines on a device: thin and wide, forwards and backwards, a closed
// polyline frame and a rectangle.
struct LineScene {
    PixelRect expected[8];
    int count = 0;
};

void DrawLines(Device& dev) {
    dev.Rectangle(0, 0, 60, 40);  // border on rows 0 and 39, columns 0 and 59
    dev.MoveTo(10, 5);
    dev.LineTo(14, 5);  // thin: 10..13
    dev.MoveTo(30, 8);
    dev.LineTo(20, 8);  // thin backwards: 21..30
    const PenId wide = dev.CreatePen(2);
    const PenId kept = dev.SelectPen(wide);
    dev.MoveTo(10, 15);
    const DevicePoint frame[4] = {{40, 15}, {40, 30}, {10, 30}, {10, 15}};
    // The polyline starts at the current position 10,15 and its last point returns there, which
    // closes the frame.
    dev.PolylineTo(frame, 4);
    dev.SelectPen(kept);
    dev.DeletePen(wide);
}

bool Black(const QImage& gray, int x, int y) { return qGray(gray.pixel(x, y)) < 128; }

// Checks the scene pixel for pixel against the rule.
void CheckScene(const QImage& img, std::int32_t ox, std::int32_t oy) {
    for (int y = 0; y < 40; ++y) {
        for (int x = 0; x < 60; ++x) {
            bool expect = x == 0 || x == 59 || y == 0 || y == 39;
            if (y == 5 && x >= 10 && x <= 13) expect = true;
            if (y == 8 && x >= 21 && x <= 30) expect = true;
            // The 2-px frame: columns 9..10 and 39..40, rows 14..15 and 29..30, closed.
            const bool inOuter = x >= 9 && x <= 40 && y >= 14 && y <= 30;
            // The hole inside the wide frame. The pen at x 10 covers columns 9..10 and at x 40
            // columns 39..40, which leaves 11..38; rows 16..28 follow the same way from y 15 and
            // 30.
            const bool inInner = x >= 11 && x <= 38 && y >= 16 && y <= 28;
            if (inOuter && !inInner) expect = true;
            // A wrong pixel ends only this function, not the test that called it; the caller goes
            // on with its next step.
            ASSERT_EQ(Black(img, ox + x, oy + y), expect) << "pixel " << x << "," << y;
        }
    }
}

TEST(RasterDevice, LinesFollowTheRule) {
    RasterDeviceQt dev(60, 40);
    DrawLines(dev);
    const QImage img = dev.Image();
    CheckScene(img, 0, 0);
    // The one-bit copy holds the same pixels.
    const std::uint32_t stride = 12;
    // 60 pixels take 8 bytes, so bytes 8..11 of each 12-byte row are padding. Filling with 0xFF
    // first shows whether CopyMonoBits really writes them, since an untouched byte would fail the
    // zero check below.
    std::vector<unsigned char> bits(stride * 40, 0xFF);
    dev.CopyMonoBits(bits.data(), stride);
    const QImage mono = MonoImageFromBits(bits.data(), 60, 40, stride);
    CheckScene(mono.convertToFormat(QImage::Format_RGB32), 0, 0);
    for (std::uint32_t y = 0; y < 40; ++y)
        for (std::uint32_t b = 8; b < stride; ++b) EXPECT_EQ(bits[y * stride + b], 0);
}

TEST(RasterDevice, TextIsOneBitAndTopAligned) {
    FontSet set;
    BuildFontSet(96, set);
    RasterDeviceQt dev(200, 60);
    dev.SetTextAlign(TextAlign::LeftTop);
    dev.SelectFont(&set.fonts[kTableFont]);
    EXPECT_EQ(dev.TextHeight(), 15);                // Liberation Sans Narrow 13 px: ascent 12 + descent 3
    dev.TextOut(10, 20, "\xC2\xE5\xF1, \xEA\xE3");  // "Вес, кг"
    dev.SetTextAlign(TextAlign::CentreTop);
    dev.TextOut(150, 20, "\xC2\xE5\xF1");
    const QImage img = dev.Image();
    // Start values that any black pixel replaces. If nothing is drawn, left stays 1000 and the
    // upper limit on it fails, so a blank image cannot pass.
    int top = 1000, bottom = -1, left = 1000;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x) {
            const int v = qGray(img.pixel(x, y));
            ASSERT_TRUE(v == 0 || v == 255) << "antialiased pixel " << x << "," << y;
            // The limits are taken from the left-aligned text only; the word centred on x 150
            // takes part just in the check for pure black and white.
            if (v == 0 && x < 100) {
                top = std::min(top, y);
                bottom = std::max(bottom, y);
                left = std::min(left, x);
            }
        }
    EXPECT_GE(top, 20);
    // The text cell is 15 pixels high and starts at y 20, so ink may reach row 34 at most.
    EXPECT_LT(bottom, 20 + 15);
    EXPECT_GE(left, 10);
    EXPECT_LE(left, 12);
}

TEST(RasterDevice, FontsResolveToLiberationFaces) {
    FontSet set;
    BuildFontSet(96, set);
    QImage probe(1, 1, QImage::Format_Grayscale8);
    // Both arrays follow the font indexes of the FontSet, so a change of order there must be
    // repeated here.
    const char* families[kFontCount] = {"Liberation Mono", "Liberation Mono", "Liberation Sans",
                                        "Liberation Sans Narrow", "Liberation Sans"};
    const int heights[kFontCount] = {18, 15, 17, 15, 14};  // measured cell heights
    for (int f = 0; f < kFontCount; ++f) {
        const QFont font = MakeFont(set.fonts[f], &probe);
        // QFontInfo reports the face Qt actually resolved, not the one requested, so a missing
        // Liberation font shows up here.
        EXPECT_EQ(QFontInfo(font).family().toStdString(), families[f]) << f;
        // The height in a FontDescription is negative and gives the pixel size of the type, while
        // TextHeight also counts ascent and descent: the table font has -13 but a cell of 15.
        EXPECT_EQ(font.pixelSize(), -set.fonts[f].height) << f;
        RasterDeviceQt dev(4, 4);
        dev.SelectFont(&set.fonts[f]);
        EXPECT_EQ(dev.TextHeight(), heights[f]) << f;
    }
}

TEST(PrinterDevice, PageGeometryAndLines) {
    QBuffer out;
    out.open(QIODevice::WriteOnly);
    PrinterDeviceQt dev(&out, 600, QMarginsF(5, 5, 5, 5));
    ASSERT_TRUE(dev.IsOpen());
    // A4 is 210 x 297 mm; 200 x 287 mm printable at 600 dpi.
    EXPECT_NEAR(dev.HorzRes(), 4724, 5);
    // 287 / 25.4 * 600 is 6779.5, and the width 200 / 25.4 * 600 is 4724.4; the tolerance leaves
    // room for rounding the margins.
    EXPECT_NEAR(dev.VertRes(), 6780, 5);
    FontSet set;
    BuildFontSet(600, set);
    dev.SelectFont(&set.fonts[kTitleFont]);
    EXPECT_EQ(dev.TextHeight(), 113);  // Liberation Mono bold 100 px
    dev.Rectangle(0, 0, dev.HorzRes(), dev.VertRes());
    dev.MoveTo(100, 100);
    dev.LineTo(1000, 100);
    dev.TextOut(100, 200, "\xC0\xCA\xD2");
    EXPECT_TRUE(dev.Finish());
    // Finish succeeds once; a repeated call reports false. The buffer is read only afterwards,
    // when the PDF is complete.
    EXPECT_FALSE(dev.Finish());
    const QByteArray pdf = out.data();
    EXPECT_TRUE(pdf.startsWith("%PDF-"));
    EXPECT_TRUE(pdf.contains("LiberationMono"));
}

}  // namespace

namespace {

// A whole printed sheet as the print job draws it: two copies and the cut line between
// them, on portrait A4 at 600 dpi. SKRAVEL_KEEP_PAGE=path keeps the PDF for a look.
TEST(PrinterDevice, TwoCopiesAndCutLineOnOnePage) {
    QBuffer out;
    out.open(QIODevice::WriteOnly);
    // 4.23 mm is about 100 pixels at 600 dpi, which leaves a printable width of about 4760.
    PrinterDeviceQt dev(&out, 600, QMarginsF(4.23, 4.23, 4.23, 4.23));
    ASSERT_TRUE(dev.IsOpen());
    PrinterPage page;
    ComputePrinterPage(page, dev.DpiX(), dev.DpiY(), dev.HorzRes(), dev.VertRes());
    EXPECT_GT(page.shift, 0);
    // More rows lie below the cut line than above it: above are cutLineY rows, the line takes one,
    // and the rest must exceed cutLineY.
    EXPECT_GT(page.pageHeight, static_cast<std::int32_t>(2 * page.cutLineY + 1));
    renderfixture::Settings settings;
    const auto image = renderfixture::FiveRowAct();
    dev.Rectangle(0, 0, page.pageWidth, page.pageHeight);
    DrawAct(dev, DecodeAct(*image), settings.Recipient(), page.firstCopyTop, page.layout, page.fonts,
            static_cast<std::uint32_t>(page.pageWidth));
    const PenId thin = dev.CreatePen(0);
    const PenId kept = dev.SelectPen(thin);
    dev.MoveTo(page.layout.tableLeft, static_cast<std::int32_t>(page.cutLineY));
    dev.LineTo(page.layout.tableRight, static_cast<std::int32_t>(page.cutLineY));
    dev.SelectPen(kept);
    dev.DeletePen(thin);
    // The second copy differs from the first only in its top offset; layout, fonts and width stay
    // the same.
    DrawAct(dev, DecodeAct(*image), settings.Recipient(), page.secondCopyTop, page.layout, page.fonts,
            static_cast<std::uint32_t>(page.pageWidth));
    ASSERT_TRUE(dev.Finish());
    const QByteArray pdf = out.data();
    EXPECT_TRUE(pdf.startsWith("%PDF-"));
    // "/Type /Page" also matches the start of "/Type /Pages", so the page tree nodes are
    // subtracted: two matches less one node make one page.
    EXPECT_EQ(pdf.count("/Type /Page") - pdf.count("/Type /Pages"), 1);
    if (const char* keep = std::getenv("SKRAVEL_KEEP_PAGE")) {
        QFile f(QString::fromLocal8Bit(keep));
        // A path that cannot be opened leaves no file and does not fail the test.
        if (f.open(QIODevice::WriteOnly)) f.write(pdf);
    }
}

}  // namespace

namespace {

TEST(PrinterDevice, WritesToAFilePath) {
    testutil::TempDir dir;
    const std::string path = dir.file("page.pdf");
    {
        // The device has its own block so that it is destroyed before the file is read back.
        PrinterDeviceQt dev(QString::fromStdString(path), 300, QMarginsF(0, 0, 0, 0));
        ASSERT_TRUE(dev.IsOpen());
        EXPECT_NEAR(dev.HorzRes(), 2480, 3);  // 210 mm at 300 dpi
        dev.MoveTo(10, 10);
        dev.LineTo(100, 10);
        EXPECT_TRUE(dev.Finish());
    }
    EXPECT_EQ(testutil::ReadFile(path).substr(0, 5), "%PDF-");
}

}  // namespace
