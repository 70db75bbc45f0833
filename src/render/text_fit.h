#pragma once
// Long texts on the act: a text wider than the room it has is never cut, but drawn
// with its face condensed horizontally just enough to fit. Below half its width a
// text is no longer legible; the act preparation refuses such an act.
#include <cstdint>
#include <string_view>

#include "program/page_types.h"
#include "render/device.h"

// The least stretch (percent) at which a text is still legible.
constexpr std::int32_t kLegibleStretch = 50;

// The stretch at which the text, in the selected font, fits `room` pixels: 100 when
// it fits as it is, otherwise the largest percent (down to 1) at which it fits.
std::int32_t FitStretch(Device& device, std::string_view text, std::int32_t room);

// Draws the text at (x, y) condensed to `stretch` (100: as it is), leaving the
// device's stretch at 100 again.
void TextOutStretched(Device& device, std::int32_t x, std::int32_t y, std::string_view text, std::int32_t stretch);

// The room of a table cell whose column lines lie at `left` and `right`: the pixels
// between the two 2-pixel lines, less one pixel of air on either side.
std::int32_t CellRoom(std::int32_t left, std::int32_t right);
// The room of a labelled line's value text ("-   " and the value): from its left edge
// to the act's right edge, tableRight.
std::int32_t ValueRoom(const PageLayout& layout);
