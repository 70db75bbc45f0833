// Page geometry and font heights as exact integer tables.
#include <gtest/gtest.h>

#include <cstring>

#include "render/geometry.h"

namespace {

// Fixed expected numbers pin how a resolution turns into pixel positions, preview sizes and font
// heights. A resolution first becomes a unit, 2540 divided by the dpi and rounded down, and the
// layout values are fixed lengths divided by that unit. The screen cases check these results
// directly, while the printer cases check the same layout moved sideways to centre it on the
// sheet. The tables read layout values by index, so a separate test ties named fields to literal
// numbers at 96 dpi.
struct ScreenCase {
    std::uint32_t dpiX, dpiY;
    std::uint32_t unitX, unitY;
    std::uint32_t previewWidth, previewHeight;
    std::int32_t fontHeights[kFontCount];  // title, date, labels, table, signatures
    // Eight x values come first, then the y values, with the row height last. In the 600x300 case
    // the first eight follow unit 4 and the rest follow unit 8.
    std::int32_t layout[kLayoutValues];
};

// clang-format off
const ScreenCase kScreenCases[] = {
    {96, 96, 26, 26, 557, 454, {-16, -13, -15, -13, -12},
     {38, 192, 288, 380, 446, 519, 261, 307,
      46, 65, 103, 123, 142, 161, 403, 200, 221, 242, 376, 26}},
    {120, 120, 21, 21, 691, 562, {-20, -17, -18, -17, -15},
     {47, 238, 357, 471, 552, 642, 323, 380,
      57, 80, 128, 152, 176, 200, 500, 247, 273, 300, 466, 33}},
    {300, 300, 8, 8, 1813, 1476, {-50, -42, -46, -42, -38},
     {125, 625, 937, 1237, 1450, 1687, 850, 1000,
      150, 212, 337, 400, 462, 525, 1312, 650, 718, 787, 1225, 87}},
    {600, 600, 4, 4, 3625, 2950, {-100, -83, -92, -83, -75},
     {250, 1250, 1875, 2475, 2900, 3375, 1700, 2000,
      300, 425, 675, 800, 925, 1050, 2625, 1300, 1437, 1575, 2450, 175}},
    // Different resolutions across and down: the fonts follow the vertical one.
    {600, 300, 4, 8, 3625, 1476, {-50, -42, -46, -42, -38},
     {250, 1250, 1875, 2475, 2900, 3375, 1700, 2000,
      150, 212, 337, 400, 462, 525, 1312, 650, 718, 787, 1225, 87}},
    // Above 2540 dpi the unit would be 0: a unit of 1 is used.
    {3000, 3000, 1, 1, 14501, 11800, {-500, -417, -458, -417, -375},
     {1000, 5000, 7500, 9900, 11600, 13500, 6800, 8000,
      1200, 1700, 2700, 3200, 3700, 4200, 10500, 5200, 5750, 6300, 9800, 700}},
};
// clang-format on

TEST(Geometry, ScreenPageTable) {
    for (const ScreenCase& c : kScreenCases) {
        SCOPED_TRACE(testing::Message() << c.dpiX << "x" << c.dpiY << " dpi");
        // At 96 dpi 2540 / 96 is 26.46, which gives 26. The right table edge then lands at 13500 /
        // 26 = 519.
        EXPECT_EQ(DeviceUnit(c.dpiX), c.unitX);
        EXPECT_EQ(DeviceUnit(c.dpiY), c.unitY);
        ScreenPage page;
        ComputeScreenGeometry(page, c.dpiX, c.dpiY);
        EXPECT_EQ(page.previewWidth, c.previewWidth);
        EXPECT_EQ(page.previewHeight, c.previewHeight);
        // The width is made odd and the height even by adding a pixel where needed: at 120 dpi
        // 14500 / 21 = 690 becomes 691, and 11800 / 21 = 561 becomes 562.
        EXPECT_EQ(page.previewWidth % 2, 1u);
        EXPECT_EQ(page.previewHeight % 2, 0u);
        for (int i = 0; i < kLayoutValues; ++i)
            EXPECT_EQ(LayoutValue(page.layout, i), c.layout[i]) << "layout value " << i;
        for (int f = 0; f < kFontCount; ++f) EXPECT_EQ(page.fonts.fonts[f].height, c.fontHeights[f]) << "font " << f;
    }
}

// A field moved to another place in the layout would shift the indices the tables rely on; these
// checks by name show which field holds which number.
TEST(Geometry, NamedFieldsFollowTheTableOrder) {
    PageLayout l;
    BuildPageLayout(l, 26, 26);
    EXPECT_EQ(l.tableLeft, 38);
    EXPECT_EQ(l.handedLeft, 307);
    EXPECT_EQ(l.titleTop, 46);
    EXPECT_EQ(l.signTop, 403);
    EXPECT_EQ(l.tableTop, 200);
    EXPECT_EQ(l.headerMiddle, 221);
    EXPECT_EQ(l.headerBottom, 242);
    EXPECT_EQ(l.tableBottom, 376);
    EXPECT_EQ(l.rowHeight, 26);
    // The inner row lines at 96 dpi; the fifth row is 30 pixels high.
    const std::int32_t lines[4] = {268, 294, 320, 346};
    for (int k = 1; k <= 4; ++k) EXPECT_EQ(l.headerBottom + k * l.rowHeight, lines[k - 1]);
    // The bottom edge is divided on its own, 9800 / 26 = 376, so the rounding losses gather in the
    // last row: 242 + 4 * 26 = 346 leaves 30 pixels instead of 26.
    EXPECT_EQ(l.tableBottom - lines[3], 30);
}

TEST(Geometry, UnitGuards) {
    // 2540 is the highest resolution that reaches 1 by division; from 2541 on the quotient is 0
    // and is raised to 1.
    EXPECT_EQ(DeviceUnit(2540), 1u);
    EXPECT_EQ(DeviceUnit(2541), 1u);
    EXPECT_EQ(DeviceUnit(100000), 1u);
    // Zero dpi gives the same unit as 1 dpi, so there is no division by zero.
    EXPECT_EQ(DeviceUnit(0), 2540u);
    PageLayout l;
    BuildPageLayout(l, 0, 0);  // treated as unit 1
    EXPECT_EQ(l.tableRight, 13500);
    EXPECT_EQ(l.tableBottom, 9800);
}

TEST(Geometry, FontDescriptions) {
    FontSet set;
    BuildFontSet(96, set);
    struct Expected {
        const char* face;
        std::int32_t weight;
        std::uint8_t pitch;
    };
    // The rows keep the font order of the screen table: title, date, labels, table, signatures.
    const Expected expected[kFontCount] = {{"Courier New", 700, 0x31},
                                           {"Courier New", 700, 0x31},
                                           {"Arial", 700, 0x22},
                                           {"Arial Narrow", 400, 0x22},
                                           {"Arial", 400, 0x22}};
    for (int f = 0; f < kFontCount; ++f) {
        SCOPED_TRACE(f);
        const FontDescription& d = set.fonts[f];
        EXPECT_STREQ(d.face, expected[f].face);
        EXPECT_EQ(d.weight, expected[f].weight);
        EXPECT_EQ(d.pitchAndFamily, expected[f].pitch);
        EXPECT_EQ(d.charSet, 204);
        EXPECT_EQ(d.width, 0);
        EXPECT_EQ(d.escapement, 0);
        EXPECT_EQ(d.orientation, 0);
        EXPECT_EQ(d.italic, 0);
        EXPECT_EQ(d.underline, 0);
        EXPECT_EQ(d.strikeOut, 0);
        EXPECT_EQ(d.outPrecision, 3);
        EXPECT_EQ(d.clipPrecision, 2);
        EXPECT_EQ(d.quality, 0);
    }
    // Halves round up: 10 pt at 108 dpi is exactly 15 px, 10 pt at 90 dpi 12.5 -> 13.
    EXPECT_EQ(FontHeight(10, 108), -15);
    // The height is the negated points * dpi / 72, rounded on its size, so 12.5 becomes -13 and
    // not -12.
    EXPECT_EQ(FontHeight(10, 90), -13);
    EXPECT_EQ(FontHeight(9, 600), -75);
}

struct PrinterCase {
    std::uint32_t dpiX, dpiY;
    std::int32_t horzRes, vertRes;
    // The shift is half of the page width less the act's width, rounded down even when negative.
    // The act's width here is the plain quotient, not the preview's odd one: at 300 dpi (2380 -
    // 1812) / 2 = 284, where 1813 would give 283.
    std::int32_t shift, tableLeft, tableRight, handedLeft;
    // The cut line lies at the act's plain height, 11800 / 8 = 1475 at 300 dpi, without the
    // preview's rounding to even. It does not depend on the page height, as the case with a 0 by 0
    // page shows.
    std::uint32_t cutLineY, secondCopyTop;
};

// clang-format off
const PrinterCase kPrinterCases[] = {
    {600, 600, 4760, 6814, 567, 817, 3942, 2567, 2950, 2951},
    {600, 600, 3625, 6814, 0, 250, 3375, 2000, 2950, 2951},
    {600, 600, 3624, 6814, -1, 249, 3374, 1999, 2950, 2951},   // -0.5 rounds to -1
    {600, 600, 3000, 6814, -313, -63, 3062, 1687, 2950, 2951}, // narrower than the act
    {600, 600, 0, 0, -1813, -1563, 1562, 187, 2950, 2951},
    {300, 300, 2380, 3407, 284, 409, 1971, 1284, 1475, 1476},
    {600, 300, 4760, 3407, 567, 817, 3942, 2567, 1475, 1476},
    {96, 96, 794, 1123, 118, 156, 637, 425, 453, 454},
    {3000, 3000, 23000, 33000, 4250, 5250, 17750, 12250, 11800, 11801},
};
// clang-format on

TEST(Geometry, PrinterPageTable) {
    for (const PrinterCase& c : kPrinterCases) {
        SCOPED_TRACE(testing::Message() << c.dpiX << "x" << c.dpiY << " width " << c.horzRes);
        PrinterPage page;
        ComputePrinterPage(page, c.dpiX, c.dpiY, c.horzRes, c.vertRes);
        EXPECT_EQ(page.pageWidth, c.horzRes);
        EXPECT_EQ(page.pageHeight, c.vertRes);
        EXPECT_EQ(page.shift, c.shift);
        EXPECT_EQ(page.layout.tableLeft, c.tableLeft);
        EXPECT_EQ(page.layout.tableRight, c.tableRight);
        EXPECT_EQ(page.layout.handedLeft, c.handedLeft);
        EXPECT_EQ(page.firstCopyTop, 0u);
        EXPECT_EQ(page.cutLineY, c.cutLineY);
        EXPECT_EQ(page.secondCopyTop, c.secondCopyTop);
        // Every x value is shifted, no y value and not the row height.
        PageLayout plain;
        BuildPageLayout(plain, DeviceUnit(c.dpiX), DeviceUnit(c.dpiY));
        for (int i = 0; i < kLayoutValues; ++i) {
            // Indices below kLayoutXValues are x positions and take the shift. Adding it to the
            // row height, the last index, would change the table's shape instead of moving it.
            const std::int32_t expected = LayoutValue(plain, i) + (i < kLayoutXValues ? c.shift : 0);
            EXPECT_EQ(LayoutValue(page.layout, i), expected) << "layout value " << i;
        }
        FontSet fonts;
        BuildFontSet(c.dpiY, fonts);
        for (int f = 0; f < kFontCount; ++f) EXPECT_EQ(page.fonts.fonts[f].height, fonts.fonts[f].height);
    }
}

TEST(Geometry, PrinterFontsAt600Dpi) {
    PrinterPage page;
    ComputePrinterPage(page, 600, 600, 4760, 6814);
    // These equal the 600 dpi row of the screen table, for example 11 * 600 / 72 = 91.67, which
    // gives 92.
    const std::int32_t heights[kFontCount] = {-100, -83, -92, -83, -75};
    for (int f = 0; f < kFontCount; ++f) EXPECT_EQ(page.fonts.fonts[f].height, heights[f]);
}

}  // namespace
