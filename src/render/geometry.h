#pragma once
// Page geometry and fonts of the act: its design in hundredths of a millimetre
// turned into device pixels, and the descriptions of the five fonts it is drawn with.
// Integer arithmetic only.
#include <cstdint>

#include "program/page_types.h"

// Hundredths of a millimetre per device pixel: 2540 / dpi, truncated. A device of
// more than 2540 dpi (whose quotient is 0) and a device reporting 0 dpi get a unit
// of 1 and 2540 respectively, so that nothing divides by zero.
std::uint32_t DeviceUnit(std::uint32_t dpi);

// The values of a layout by their place (0..19), for tables and loops.
std::int32_t& LayoutValue(PageLayout& layout, int index);
std::int32_t LayoutValue(const PageLayout& layout, int index);

// Fills the twenty values in their order, each nominal value divided by the unit
// of its axis on its own.
void BuildPageLayout(PageLayout& layout, std::uint32_t unitX, std::uint32_t unitY);

// Character height for a size in points: -((points * dpi + 36) / 72).
std::int32_t FontHeight(std::uint32_t points, std::uint32_t dpi);

// Describes the five fonts for a device of the given vertical dpi.
void BuildFontSet(std::uint32_t dpi, FontSet& set);

// Fills the screen geometry from the screen's dots per inch.
void ComputeScreenGeometry(ScreenPage& page, std::uint32_t dpiX, std::uint32_t dpiY);

// Fills the printer geometry from the printer's dots per inch and its printable
// width and height (HORZRES, VERTRES) in pixels.
void ComputePrinterPage(PrinterPage& page, std::uint32_t dpiX, std::uint32_t dpiY, std::int32_t horzRes,
                        std::int32_t vertRes);

// The lowest resolution a printed sheet is drawn at when the queue's own is halved.
inline constexpr std::uint32_t kLowestSheetDpi = 75;

// Whether both copies and the cut line lie within the page's printable height. A
// device unit rounded down from 2540 / dpi (1 at 1271 to 2540 dpi) can make the act
// taller than half a sheet; such a sheet is drawn at the resolution halved.
bool BothCopiesFit(const PrinterPage& page);
