/*
 * Turns the act's design sizes into pixels by dividing each one by a whole-number unit for its
 * axis, and sizes the fonts from the vertical dpi. The screen and printer functions share these
 * helpers; the screen adds a preview size, the printer adds centring and the place of the second
 * copy. BothCopiesFit reads what ComputePrinterPage has filled in, so it comes after it.
 */
#include "render/geometry.h"

namespace {

// The act's design, in hundredths of a millimetre.
constexpr std::uint32_t kActWidth = 14500;
constexpr std::uint32_t kActHeight = 11800;

// clang-format off
constexpr std::uint32_t kNominal[kLayoutValues] = {
    1000, 5000, 7500, 9900, 11600, 13500, 6800, 8000,                // x
    1200, 1700, 2700, 3200, 3700, 4200, 10500, 5200, 5750, 6300, 9800, // y
    700,                                                             // rowHeight
};
// Tied to kNominal by position: a value moved in one table must move in the other. The x fields
// stand first because the loops below tell the axes apart by index alone.
constexpr std::int32_t PageLayout::* kFields[kLayoutValues] = {
    &PageLayout::tableLeft,    &PageLayout::gradeRight,  &PageLayout::grossRight,
    &PageLayout::tareRight,    &PageLayout::contamRight, &PageLayout::tableRight,
    &PageLayout::valueLeft,    &PageLayout::handedLeft,  &PageLayout::titleTop,
    &PageLayout::dateTop,      &PageLayout::recipientTop, &PageLayout::supplierTop,
    &PageLayout::contractTop,  &PageLayout::vehicleTop,  &PageLayout::signTop,
    &PageLayout::tableTop,     &PageLayout::headerMiddle, &PageLayout::headerBottom,
    &PageLayout::tableBottom,  &PageLayout::rowHeight,
};
// clang-format on

// (a - b) / 2 rounded toward minus infinity.
std::int32_t HalfDifferenceFloor(std::int32_t a, std::int32_t b) {
    const std::int64_t d = static_cast<std::int64_t>(a) - b;
    // Plain division would round a negative difference toward zero; here -3 gives -2, not -1.
    return static_cast<std::int32_t>(d >= 0 ? d / 2 : -((-d + 1) / 2));
}

}  // namespace

std::uint32_t DeviceUnit(std::uint32_t dpi) {
    if (dpi == 0) return 2540;
    // At 300 dpi the unit is 8, not 8.47, so the act comes out slightly larger than its design:
    // 14500 / 8 = 1812 pixels wide instead of about 1712.
    const std::uint32_t unit = 2540 / dpi;
    return unit == 0 ? 1 : unit;
}

std::int32_t& LayoutValue(PageLayout& layout, int index) { return layout.*kFields[index]; }
std::int32_t LayoutValue(const PageLayout& layout, int index) { return layout.*kFields[index]; }

void BuildPageLayout(PageLayout& layout, std::uint32_t unitX, std::uint32_t unitY) {
    if (unitX == 0) unitX = 1;
    if (unitY == 0) unitY = 1;
    for (int i = 0; i < kLayoutValues; ++i) {
        const std::uint32_t unit = i < kLayoutXValues ? unitX : unitY;
        layout.*kFields[i] = static_cast<std::int32_t>(kNominal[i] / unit);
    }
}

std::int32_t FontHeight(std::uint32_t points, std::uint32_t dpi) {
    // Adding 36 rounds to the nearest pixel: 12 points at 300 dpi give 3636 / 72 = 50, returned as
    // -50. In Windows font descriptions a negative height means the character height without
    // internal leading.
    const std::uint64_t h = (static_cast<std::uint64_t>(points) * dpi + 36) / 72;
    return -static_cast<std::int32_t>(h);
}

void BuildFontSet(std::uint32_t dpi, FontSet& set) {
    // One description filled once and changed between the fonts, in this order:
    // title and date, labels, signatures, table.
    FontDescription d;
    d.face = "Courier New";
    d.weight = 700;
    d.pitchAndFamily = 0x31;
    d.height = FontHeight(12, dpi);
    set.fonts[kTitleFont] = d;
    d.height = FontHeight(10, dpi);
    set.fonts[kDateFont] = d;
    d.pitchAndFamily = 0x22;
    d.face = "Arial";
    d.height = FontHeight(11, dpi);
    set.fonts[kLabelFont] = d;
    // Stays in force for the table font too, since d carries over whatever is not reassigned.
    d.weight = 400;
    d.height = FontHeight(9, dpi);
    set.fonts[kSignFont] = d;
    d.face = "Arial Narrow";
    d.height = FontHeight(10, dpi);
    set.fonts[kTableFont] = d;
}

void ComputeScreenGeometry(ScreenPage& page, std::uint32_t dpiX, std::uint32_t dpiY) {
    const std::uint32_t unitY = DeviceUnit(dpiY);
    const std::uint32_t unitX = DeviceUnit(dpiX);
    page.previewWidth = kActWidth / unitX;
    // The width is made odd and the height even: at 96 dpi the unit is 26, so 557 x 453 becomes
    // 557 x 454.
    if (page.previewWidth % 2 == 0) page.previewWidth += 1;
    page.previewHeight = kActHeight / unitY;
    if (page.previewHeight % 2 != 0) page.previewHeight += 1;
    BuildFontSet(dpiY, page.fonts);
    BuildPageLayout(page.layout, unitX, unitY);
}

void ComputePrinterPage(PrinterPage& page, std::uint32_t dpiX, std::uint32_t dpiY, std::int32_t horzRes,
                        std::int32_t vertRes) {
    const std::uint32_t unitY = DeviceUnit(dpiY);
    const std::uint32_t unitX = DeviceUnit(dpiX);
    const auto actWidth = static_cast<std::int32_t>(kActWidth / unitX);
    const auto actHeight = static_cast<std::uint32_t>(kActHeight / unitY);
    BuildFontSet(dpiY, page.fonts);
    BuildPageLayout(page.layout, unitX, unitY);
    page.pageWidth = horzRes;
    // Negative when the page is narrower than the act, which then overhangs on both sides. The
    // shift is added to a layout just rebuilt, so repeated calls do not accumulate it.
    page.shift = HalfDifferenceFloor(page.pageWidth, actWidth);
    for (int i = 0; i < kLayoutXValues; ++i) page.layout.*kFields[i] += page.shift;
    page.pageHeight = vertRes;
    page.cutLineY = actHeight;
    page.secondCopyTop = actHeight + 1;
    page.firstCopyTop = 0;
}

bool BothCopiesFit(const PrinterPage& page) {
    // At 300 dpi an act is 1475 pixels high and the second copy starts at 1476, so the page needs
    // 2951 pixels. A negative height is refused before the cast could make it huge.
    const std::uint64_t bottom = std::uint64_t{page.secondCopyTop} + page.cutLineY;
    return page.pageHeight >= 0 && bottom <= static_cast<std::uint64_t>(page.pageHeight);
}
