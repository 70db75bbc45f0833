/*
 * Spreads text lines over pages by index: a line's page and row follow from its position divided
 * by the lines per page. Margins, row step and page capacity are settled once, before the first
 * line is drawn. The font selected on entry is put back on both return paths.
 */
#include "render/draw_lines.h"

#include "render/geometry.h"
#include "render/text_fit.h"

namespace {

FontDescription CourierOf(std::uint32_t points, std::uint32_t dpi, std::int32_t weight) {
    FontDescription f;
    f.face = "Courier New";
    f.height = FontHeight(points, dpi);
    f.weight = weight;
    f.pitchAndFamily = 0x31;
    return f;
}

}  // namespace

std::uint32_t DrawTextPages(Device& dev, const std::vector<std::string>& lines, const TextPageSetup& setup,
                            const std::function<bool()>& newPage,
                            const std::function<std::string(std::uint32_t)>& sheetLabel) {
    const FontDescription plain = CourierOf(setup.points, setup.dpi, 400);
    const FontDescription bold = CourierOf(setup.points, setup.dpi, 700);
    const auto margin = static_cast<std::int32_t>(setup.marginHmm / DeviceUnit(setup.dpi));
    const std::int32_t left = margin, right = setup.width - margin;
    const std::int32_t top = margin, bottom = setup.height - margin;
    const FontDescription* previous = dev.SelectFont(&plain);
    dev.SetTextAlign(TextAlign::LeftTop);
    // Measured while the plain font is selected; a text height of 40 gives a step of 50.
    const std::int32_t step = dev.TextHeight() + dev.TextHeight() / 4;
    // Lines per page, the foot line kept free.
    const std::int32_t room = step > 0 ? (bottom - top) / step - 2 : 0;
    if (room <= 0 || right <= left) {
        dev.SelectFont(previous);
        return 0;
    }
    const auto perPage = static_cast<std::size_t>(room);
    const std::uint32_t pages = lines.empty() ? 1 : static_cast<std::uint32_t>((lines.size() + perPage - 1) / perPage);

    std::uint32_t page = 1;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (i > 0 && i % perPage == 0) {
            // The pages already begun still count in the result, so a stop after page 2 returns 2.
            if (!newPage()) break;
            ++page;
        }
        dev.SelectFont(i == 0 ? &bold : &plain);
        const std::string& text = lines[i];
        TextOutStretched(dev, left, top + static_cast<std::int32_t>(i % perPage) * step, text,
                         FitStretch(dev, text, right - left));
        const bool lastOnPage = (i + 1) % perPage == 0 || i + 1 == lines.size();
        if (lastOnPage && pages > 1) {
            dev.SelectFont(&plain);
            // With 60 steps between the margins, room is 58: text takes rows 0 to 57, row 58 stays
            // blank and the label takes row 59.
            dev.TextOut(left, top + (room + 1) * step, sheetLabel(page));
        }
    }
    dev.SelectFont(previous);
    return page;
}
