// The screen preview: the 1-bit bitmap of a fixed act at 96 dpi against its golden
// image and its layout, the menu states, and the placement in the client area.
#include <gtest/gtest.h>

#include <QAction>
#include <QImage>
#include <QPainter>
#include <QWidget>
#include <cstdlib>

#include "act_fixture.h"
#include "common/long_texts.h"
#include "program/program.h"
#include "qt/preview_qt.h"
#include "qt/raster_device_qt.h"
#include "qt/ui_qt.h"
#include "render/mono_squeeze.h"
#include "render/preview.h"
#include "render/text_fit.h"
#include "resources/ids.h"

namespace {

using namespace renderfixture;

class PreviewTest : public testing::Test {
protected:
    void SetUp() override {
        p.ini.store = &settings.store;
        p.ini.currentFile = settings.ini.currentFile;
        p.shell.settingsPath = settings.ini.currentFile;
        p.platform.raster = &factory;
        p.platform.ui = &ui;
        for (int i = 0; i < 3; ++i) {
            actions[i].setEnabled(false);
            ui.RegisterCommand(kCmdSave + i, &actions[i]);
        }
        ComputeScreenPage(p, 96, 96);
        p.act.image = *FiveRowAct();
    }
    void TearDown() override { DiscardPreview(p); }

    QImage Bitmap() const {
        const MonoBitmap& b = p.render.preview;
        return MonoImageFromBits(b.bits, b.width, b.height, b.stride);
    }
    void AddPrinter() { Append(p.heap, p.shell.printerList, "Office"); }

    Settings settings;
    Program p;
    RasterFactoryQt factory;
    QtUi ui;
    QAction actions[3];  // commands 102, 103, 104
};

bool Black(const QImage& mono, int x, int y) { return mono.pixelIndex(x, y) == 1; }

void WriteActual(const QImage& image, const std::string& name) {
    const std::string out = testutil::BinaryPath("tests/actual_" + name);
    image.save(QString::fromStdString(out));
    ADD_FAILURE() << "actual image written to " << out;
}

TEST_F(PreviewTest, GoldenImageAt96Dpi) {
    BuildPreview(p);
    ASSERT_NE(p.render.preview.bits, nullptr);
    EXPECT_EQ(p.render.preview.width, 557u);
    EXPECT_EQ(p.render.preview.height, 454u);
    const QImage actual = Bitmap();
    const QString golden = QString::fromStdString(testutil::SourcePath("tests/data/render/preview_96dpi.png"));
    if (std::getenv("SKRAVEL_UPDATE_GOLDEN")) actual.save(golden);
    const QImage expected = QImage(golden).convertToFormat(QImage::Format_Mono);
    ASSERT_FALSE(expected.isNull()) << "missing golden image";
    ASSERT_EQ(expected.size(), actual.size());
    int differing = 0;
    for (int y = 0; y < actual.height(); ++y)
        for (int x = 0; x < actual.width(); ++x)
            if ((qGray(expected.pixel(x, y)) < 128) != Black(actual, x, y)) ++differing;
    if (differing) {
        WriteActual(actual, "preview_96dpi.png");
        FAIL() << differing << " pixels differ from the golden image";
    }
}

TEST_F(PreviewTest, BorderGridAndCellsAt96Dpi) {
    BuildPreview(p);
    const QImage img = Bitmap();
    bool ok = true;
    const auto expectBlack = [&](int x, int y, bool black) {
        if (Black(img, x, y) != black) {
            ADD_FAILURE() << "pixel " << x << "," << y << " should be " << (black ? "black" : "white");
            ok = false;
        }
    };
    // One-pixel border on the outermost rows and columns.
    for (int x = 0; x < 557; ++x) {
        expectBlack(x, 0, true);
        expectBlack(x, 453, true);
    }
    for (int y = 0; y < 454; ++y) {
        expectBlack(0, y, true);
        expectBlack(556, y, true);
    }
    for (int x = 1; x < 556; ++x) {
        expectBlack(x, 1, false);
        expectBlack(x, 452, false);
    }
    // The frame: 2-pixel lines at x 38 and 519, y 200 and 376 (columns 37..38 and
    // 518..519, rows 199..200 and 375..376), closed at the corners, nothing outside it.
    for (int y = 199; y <= 376; ++y)
        for (int x : {37, 38, 518, 519}) expectBlack(x, y, true);
    for (int x = 37; x <= 519; ++x)
        for (int y : {199, 200, 375, 376, 241, 242}) expectBlack(x, y, true);
    for (int y = 197; y <= 378; ++y) {
        expectBlack(36, y, false);
        expectBlack(520, y, false);
    }
    for (int x = 36; x <= 520; ++x) {
        expectBlack(x, 198, false);
        expectBlack(x, 377, false);
    }
    // Column lines: grade | gross | tare | contamination | net.
    for (int y = 199; y <= 376; ++y) {
        for (int x : {191, 192, 379, 380, 445, 446}) expectBlack(x, y, true);
    }
    for (int y = 220; y <= 376; ++y) {
        expectBlack(287, y, true);
        expectBlack(288, y, true);
    }
    for (int x = 191; x <= 380; ++x) {
        expectBlack(x, 220, true);
        expectBlack(x, 221, true);
    }
    // Thin inner row lines from tableLeft up to tableRight (excluded; the frame is there).
    const int rowLines[4] = {268, 294, 320, 346};
    for (int y : rowLines)
        for (int x = 37; x <= 519; ++x) expectBlack(x, y, true);
    // Texts inside their cells: every cell of the five rows has ink, and no text touches
    // the rows right beside a row line.
    const int bands[6] = {242, 268, 294, 320, 346, 375};
    const int lefts[5] = {38, 192, 288, 380, 446};    // last column of the line on the left
    const int rights[5] = {191, 287, 379, 445, 518};  // first column of the line on the right
    for (int r = 0; r < 5; ++r) {
        for (int c = 0; c < 5; ++c) {
            int ink = 0;
            for (int y = bands[r] + 1; y < bands[r + 1]; ++y)
                for (int x = lefts[c] + 1; x < rights[c]; ++x) ink += Black(img, x, y);
            if (ink == 0) {
                ADD_FAILURE() << "empty cell row " << r + 1 << " col " << c + 1;
                ok = false;
            }
            for (int x = lefts[c] + 1; x < rights[c]; ++x) {
                expectBlack(x, bands[r] + 1, false);
                expectBlack(x, bands[r + 1] - 1, false);
            }
        }
    }
    // Header texts sit inside the header, between its lines.
    for (int x = 39; x < 518; ++x) {
        const bool onColumnLine = (x >= 191 && x <= 192) || (x >= 379 && x <= 380) || (x >= 445 && x <= 446);
        if (onColumnLine) continue;
        expectBlack(x, 201, false);
        if (x != 287 && x != 288) expectBlack(x, 240, false);
    }
    if (!ok) WriteActual(img, "preview_96dpi_layout.png");
}

// A supplier's legal name wider than the value's room is shown whole, condensed into
// the room: the supplier's line of the preview is, pixel for pixel, the whole text
// drawn at the stretch that fits, and no ink passes the act's right edge.
TEST_F(PreviewTest, LongSupplierNameShownWholeInsideTheAct) {
    p.act.image = *MakeImage(7, "d", longtexts::kLegalName, nullptr, nullptr, {{"3А", 100, 0, 1}});
    BuildPreview(p);
    const QImage img = Bitmap();
    const ScreenPage& screen = p.render.screen;
    const PageLayout& l = screen.layout;

    const std::string text = FromUnicode(QStringLiteral("-   ") + QString::fromUtf8(longtexts::kLegalName));
    RasterDeviceQt reference(screen.previewWidth, screen.previewHeight);
    reference.SetTextAlign(TextAlign::LeftTop);
    reference.SelectFont(&screen.fonts.fonts[kLabelFont]);
    const std::int32_t height = reference.TextHeight();
    ASSERT_GT(reference.TextWidth(text, 100), ValueRoom(l));  // it would not fit as it is
    const std::int32_t stretch = FitStretch(reference, text, ValueRoom(l));
    EXPECT_LT(stretch, 100);
    reference.SetTextStretch(stretch);
    reference.TextOut(l.valueLeft, l.supplierTop, text);
    const QImage whole = reference.Image();

    int differing = 0, rightmost = -1;
    for (int y = l.supplierTop; y < l.supplierTop + height; ++y) {
        for (int x = l.valueLeft; x + 1 < img.width(); ++x) {
            const bool black = Black(img, x, y);
            if (black != (qGray(whole.pixel(x, y)) < 128)) ++differing;
            if (black && x > rightmost) rightmost = x;
        }
    }
    EXPECT_EQ(differing, 0);
    EXPECT_LT(rightmost, l.tableRight);
    // The ink ends where the measured width says, within the last character.
    EXPECT_GT(rightmost, l.valueLeft + reference.TextWidth(text, stretch) - height);
    if (differing != 0) WriteActual(img, "preview_long_name.png");
}

TEST_F(PreviewTest, CommandsFollowThePreview) {
    struct Case {
        bool saveRestore, printer;
        bool enabled[3];  // 102, 103, 104 while shown
    };
    const Case cases[] = {{false, false, {false, false, false}},
                          {true, false, {true, false, false}},
                          {false, true, {false, true, true}},
                          {true, true, {true, true, true}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "SaveRestore " << c.saveRestore << " printer " << c.printer);
        if (c.saveRestore) p.shell.optionFlags |= kSaveRestore;
        else p.shell.optionFlags &= static_cast<std::uint8_t>(~kSaveRestore);
        if (c.printer && p.shell.printerList.count == 0) AddPrinter();
        BuildPreview(p);
        EXPECT_TRUE(p.shell.stateFlags & kActShown);
        for (int i = 0; i < 3; ++i) EXPECT_EQ(actions[i].isEnabled(), c.enabled[i]) << 102 + i;
        DiscardPreview(p);
        EXPECT_FALSE(p.shell.stateFlags & kActShown);
        EXPECT_EQ(p.render.preview.bits, nullptr);
        for (int i = 0; i < 3; ++i) EXPECT_FALSE(actions[i].isEnabled()) << 102 + i;
    }
    // With SaveRestore clear, discarding leaves 102 alone (it is gray already).
    p.shell.optionFlags &= static_cast<std::uint8_t>(~kSaveRestore);
    BuildPreview(p);
    actions[0].setEnabled(true);
    DiscardPreview(p);
    EXPECT_TRUE(actions[0].isEnabled());
    // Discarding with nothing shown does nothing.
    actions[1].setEnabled(true);
    const std::size_t blocks = p.heap.BlocksInUse();
    DiscardPreview(p);
    EXPECT_TRUE(actions[1].isEnabled());
    EXPECT_EQ(p.heap.BlocksInUse(), blocks);
}

TEST_F(PreviewTest, BitmapComesFromTheHeapAndGoesBack) {
    const std::size_t before = p.heap.BlocksInUse();
    BuildPreview(p);
    EXPECT_EQ(p.heap.BlocksInUse(), before + 1);
    EXPECT_EQ(p.render.preview.stride, 72u);  // 557 bits padded to 32-bit words
    BuildPreview(p);                          // a second build without a discard keeps one bitmap
    EXPECT_EQ(p.heap.BlocksInUse(), before + 1);
    DiscardPreview(p);
    EXPECT_EQ(p.heap.BlocksInUse(), before);
    // A heap that cannot supply the bitmap: the act still counts as shown, nothing is painted.
    p.heap.SetLimit(p.heap.BytesInUse() + 100);
    BuildPreview(p);
    EXPECT_TRUE(p.shell.stateFlags & kActShown);
    EXPECT_EQ(p.render.preview.bits, nullptr);
    QImage target(600, 500, QImage::Format_RGB32);
    QPainter painter(&target);
    EXPECT_FALSE(PaintPreview(p, painter, 600, 500));
}

TEST(PlacePreview, Table) {
    struct Case {
        std::int32_t clientW, clientH;
        PreviewPlacement expected;
    };
    const Case cases[] = {
        {557, 454, {0, 0, 557, 454}},  // equal: 1:1 at (0, 0)
        {558, 454, {0, 0, 557, 454}},  // one wider: 1:1 at x 0, one gray column right
        {559, 455, {1, 0, 557, 454}},
        {400, 600, {0, 73, 400, 454}},  // narrower, taller: squeezed across, centred down
        {800, 300, {121, 0, 557, 300}},
        {300, 200, {0, 0, 300, 200}},     // smaller in both: squeezed in both
        {800, 600, {121, 73, 557, 454}},  // larger in both: centred
        {0, -5, {0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.clientW << "x" << c.clientH);
        const PreviewPlacement got = PlacePreview(c.clientW, c.clientH, 557, 454);
        EXPECT_EQ(got.x, c.expected.x);
        EXPECT_EQ(got.y, c.expected.y);
        EXPECT_EQ(got.width, c.expected.width);
        EXPECT_EQ(got.height, c.expected.height);
    }
}

// Paints as the main window does: dark gray first, then the preview.
QImage PaintClient(Program& p, int w, int h, qreal ratio) {
    QImage target(static_cast<int>(w * ratio), static_cast<int>(h * ratio), QImage::Format_RGB32);
    target.setDevicePixelRatio(ratio);
    QPainter painter(&target);
    painter.fillRect(QRect(0, 0, w, h), Qt::darkGray);
    PaintPreview(p, painter, w, h);
    painter.end();
    return target;
}

TEST_F(PreviewTest, PaintPlacesTheBitmapInDevicePixels) {
    EXPECT_FALSE(PaintClient(p, 600, 500, 1).isNull());
    {
        QImage target(10, 10, QImage::Format_RGB32);
        QPainter painter(&target);
        EXPECT_FALSE(PaintPreview(p, painter, 10, 10));  // nothing shown
    }
    BuildPreview(p);
    const QImage bitmap = Bitmap();
    struct Case {
        int w, h;
        qreal ratio;
        int x, y;  // where the bitmap lands, device pixels
    };
    const Case cases[] = {{557, 454, 1, 0, 0}, {558, 454, 1, 0, 0}, {700, 600, 1, 71, 73}, {350, 300, 2, 71, 73}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.w << "x" << c.h << " ratio " << c.ratio);
        const QImage out = PaintClient(p, c.w, c.h, c.ratio);
        int differing = 0;
        for (int y = 0; y < 454; ++y)
            for (int x = 0; x < 557; ++x) {
                const bool black = qGray(out.pixel(c.x + x, c.y + y)) < 64;
                const bool white = qGray(out.pixel(c.x + x, c.y + y)) > 250;
                if (black != Black(bitmap, x, y) || black == white) ++differing;
            }
        EXPECT_EQ(differing, 0);
        // Dark gray around it.
        const QRgb gray = QColor(Qt::darkGray).rgb();
        if (c.x > 0) {
            EXPECT_EQ(out.pixel(c.x - 1, c.y + 10), gray);
        }
        if (out.width() > c.x + 557) {
            EXPECT_EQ(out.pixel(c.x + 557, c.y + 10), gray);
        }
        if (c.y > 0) {
            EXPECT_EQ(out.pixel(c.x + 10, c.y - 1), gray);
        }
    }
    // Squeezed: narrower and taller keeps the full height, centred vertically.
    const QImage squeezed = PaintClient(p, 400, 600, 1);
    EXPECT_EQ(squeezed.pixel(200, 72), QColor(Qt::darkGray).rgb());
    EXPECT_EQ(qGray(squeezed.pixel(200, 73)), 0);        // top border row
    EXPECT_EQ(qGray(squeezed.pixel(200, 73 + 453)), 0);  // bottom border row
    EXPECT_EQ(squeezed.pixel(200, 73 + 454), QColor(Qt::darkGray).rgb());
    EXPECT_EQ(qGray(squeezed.pixel(0, 300)), 0);
    EXPECT_EQ(qGray(squeezed.pixel(399, 300)), 0);
    // The squeeze keeps every black pixel's mark: the thin row lines and the column
    // lines of the table are all still there.
    const auto blackRows = [&](int x) {
        int n = 0;
        for (int y = 73; y < 73 + 454; ++y) n += qGray(squeezed.pixel(x, y)) == 0;
        return n;
    };
    for (int line : {268, 294, 320, 346}) {
        EXPECT_EQ(qGray(squeezed.pixel(100, 73 + line)), 0) << line;
    }
    int columnsWithFrame = 0;
    for (int x = 0; x < 400; ++x) columnsWithFrame += blackRows(x) > 170;  // full-height lines
    EXPECT_GE(columnsWithFrame, 2 + 5);                                    // border and the frame/column lines
    // Smaller in both directions: the border stays on all four sides.
    const QImage small = PaintClient(p, 300, 200, 1);
    for (int x = 0; x < 300; ++x) {
        EXPECT_EQ(qGray(small.pixel(x, 0)), 0);
        EXPECT_EQ(qGray(small.pixel(x, 199)), 0);
    }
}

}  // namespace

namespace {

TEST(SqueezeMono, KeepsThinBlackLines) {
    // 20 x 6 white with a one-pixel column at x 7 and a one-pixel row at y 4.
    const std::uint32_t stride = MonoStride(20);
    std::vector<unsigned char> bits(stride * 6, 0);
    const auto set = [&](std::uint32_t x, std::uint32_t y) {
        bits[y * stride + x / 8] |= static_cast<unsigned char>(0x80u >> (x % 8));
    };
    for (std::uint32_t y = 0; y < 6; ++y) set(7, y);
    for (std::uint32_t x = 0; x < 20; ++x) set(x, 4);
    MonoBitmap src{bits.data(), 20, 6, stride};
    struct Case {
        std::uint32_t w, h, lineX, lineY;
    };
    const Case cases[] = {{20, 6, 7, 4}, {3, 6, 1, 4}, {19, 6, 7, 4}, {20, 2, 7, 1}, {7, 3, 2, 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.w << "x" << c.h);
        const std::uint32_t ds = MonoStride(c.w);
        std::vector<unsigned char> out(ds * c.h, 0xFF);
        SqueezeMono(src, c.w, c.h, out.data(), ds);
        MonoBitmap dst{out.data(), c.w, c.h, ds};
        for (std::uint32_t y = 0; y < c.h; ++y)
            for (std::uint32_t x = 0; x < c.w; ++x)
                EXPECT_EQ(MonoPixel(dst, x, y), x == c.lineX || y == c.lineY) << x << "," << y;
    }
    // Everything into one pixel: black, since something was black.
    unsigned char one[4] = {};
    SqueezeMono(src, 1, 1, one, 4);
    EXPECT_EQ(one[0], 0x80);
}

}  // namespace
