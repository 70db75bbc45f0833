#pragma once
// Lines of plain text set on A4 pages one under the other (the register's summary):
// Courier New, the first line in bold, a line too wide for the page condensed to fit.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "render/device.h"

struct TextPageSetup {
    std::uint32_t dpi = 300;  // of the device, both axes
    std::int32_t width = 0;   // the drawing surface in pixels
    std::int32_t height = 0;
    std::uint32_t marginHmm = 1000;  // kept free inside the surface, hundredths of a mm
    std::uint32_t points = 10;       // the font size
};

// Draws the lines (Windows-1251) from the top of the surface; when a page is full,
// `newPage` ends it and begins the next (false stops the drawing). Every page but a
// lone one ends with `sheetLabel(n)` at its foot. Returns the number of pages, or 0
// when a page could not be begun.
std::uint32_t DrawTextPages(Device& dev, const std::vector<std::string>& lines, const TextPageSetup& setup,
                            const std::function<bool()>& newPage,
                            const std::function<std::string(std::uint32_t)>& sheetLabel);
