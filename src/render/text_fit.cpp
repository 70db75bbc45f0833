#include "render/text_fit.h"

std::int32_t FitStretch(Device& device, std::string_view text, std::int32_t room) {
    const std::int32_t full = device.TextWidth(text, 100);
    if (full <= room) return 100;
    if (room <= 0) return 1;
    // The proportional guess, then exact by measuring: a device's widths need not
    // shrink in proportion (each character's width is rounded on its own).
    std::int32_t s = ClampStretch(static_cast<std::int32_t>(static_cast<std::int64_t>(room) * 100 / full));
    if (s > 99) s = 99;
    while (s > 1 && device.TextWidth(text, s) > room) --s;
    while (s < 99 && device.TextWidth(text, s + 1) <= room) ++s;
    return s;
}

void TextOutStretched(Device& device, std::int32_t x, std::int32_t y, std::string_view text, std::int32_t stretch) {
    if (stretch >= 100) {
        device.TextOut(x, y, text);
        return;
    }
    device.SetTextStretch(stretch);
    device.TextOut(x, y, text);
    device.SetTextStretch(100);
}

std::int32_t CellRoom(std::int32_t left, std::int32_t right) {
    // A 2-pixel line at x covers x - 1 and x: the cell's own pixels are left + 1 ..
    // right - 2.
    const std::int64_t room = static_cast<std::int64_t>(right) - left - 4;
    return room < 1 ? 1 : static_cast<std::int32_t>(room);
}

std::int32_t ValueRoom(const PageLayout& layout) {
    const std::int64_t room = static_cast<std::int64_t>(layout.tableRight) - layout.valueLeft;
    return room < 1 ? 1 : static_cast<std::int32_t>(room);
}
