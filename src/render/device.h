#pragma once
// The drawing device the act is drawn on: the operations of a Windows device
// context that the act drawing uses, and nothing else. Coordinates are device
// pixels, texts Windows-1251 bytes. The surface starts white; text is drawn black
// on a transparent background.
//
// Where lines fall (both pixel devices follow this rule; LineFootprint computes it):
// - A pen of width 0 or 1 covers one pixel across the line. Along the line it
//   covers the pixels from the start point toward the end point, the end point
//   itself excluded (so a move to (10, 5) and a line to (14, 5) paints x 10..13, and
//   a line back from (14, 5) to (10, 5) paints x 11..14). A line of length 0 paints
//   nothing.
// - A pen of width w >= 2 paints a square of w x w pixels whose top-left pixel is
//   (x - w/2, y - w/2) at every point of the line, both ends included. A 2-pixel pen
//   therefore straddles the coordinate toward the top and left: a line at y = 12 fills
//   rows 11 and 12, a line at x = 38 fills columns 37 and 38, and along the line it
//   covers from one pixel before its smaller end up to its larger end, whichever way
//   it is drawn (a line from (10, 12) to (20, 12) fills x 9..20); corners of a
//   polyline are closed.
// - Only horizontal and vertical lines have this exact rule; any other line is
//   drawn by the device's own line algorithm.
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "render/geometry.h"

struct DevicePoint {
    std::int32_t x = 0;
    std::int32_t y = 0;
};

enum class TextAlign : std::uint8_t {
    CentreTop,  // the reference point is the top middle of the text
    LeftTop,    // the reference point is the top left of the text
};

// A pen of the device; 0 is the pen the device starts with (solid black, width 0).
using PenId = std::int32_t;

class Device {
public:
    virtual ~Device() = default;

    virtual void SetTextAlign(TextAlign align) = 0;
    // Selects a font by its description (the description must stay alive while it is
    // selected). Returns the font it replaces; null is the device's initial font.
    virtual const FontDescription* SelectFont(const FontDescription* font) = 0;
    // Full character cell height of the selected font (ascent + descent; TEXTMETRIC
    // tmHeight).
    virtual std::int32_t TextHeight() = 0;
    // Draws Windows-1251 text at the reference point of the current alignment, with the
    // selected font condensed to the current stretch.
    virtual void TextOut(std::int32_t x, std::int32_t y, std::string_view text) = 0;
    // Horizontal stretch of the texts drawn from now on, in percent of the font's own
    // width (1..100; 100, the device's initial stretch, draws the font as it is). The
    // face and the height stay; only the widths of the characters shrink.
    virtual void SetTextStretch(std::int32_t percent) = 0;
    // Width in pixels that TextOut would give the Windows-1251 text with the selected
    // font condensed to `stretch` percent (the advance of the whole text). Measures
    // only: nothing is drawn and the device's own stretch stays.
    virtual std::int32_t TextWidth(std::string_view text, std::int32_t stretch) = 0;

    // A solid black pen of the given width (0: one pixel on any device).
    virtual PenId CreatePen(std::int32_t width) = 0;
    // Selects a pen; returns the one it replaces.
    virtual PenId SelectPen(PenId pen) = 0;
    virtual void DeletePen(PenId pen) = 0;

    virtual void MoveTo(std::int32_t x, std::int32_t y) = 0;
    // A line from the current position to (x, y), which becomes the current position.
    virtual void LineTo(std::int32_t x, std::int32_t y) = 0;
    // Lines through the points in turn, starting at the current position.
    virtual void PolylineTo(const DevicePoint* points, std::size_t count) = 0;
    // Fills the pixels left..right-1 x top..bottom-1 white and outlines them with the
    // selected pen, as the polyline (left, top) (right-1, top) (right-1, bottom-1)
    // (left, bottom-1) (left, top).
    virtual void Rectangle(std::int32_t left, std::int32_t top, std::int32_t right, std::int32_t bottom) = 0;
};

// Half-open pixel rectangle: x in [left, right), y in [top, bottom).
struct PixelRect {
    std::int32_t left = 0, top = 0, right = 0, bottom = 0;
};

// The pixels a horizontal or vertical line covers under the rule above. Returns false
// when it covers none or the line is neither horizontal nor vertical (*isAxis then
// tells which).
inline bool LineFootprint(DevicePoint from, DevicePoint to, std::int32_t penWidth, PixelRect& out,
                          bool* isAxis = nullptr) {
    const bool horizontal = from.y == to.y;
    const bool vertical = from.x == to.x;
    if (isAxis) *isAxis = horizontal || vertical;
    if (!horizontal && !vertical) return false;
    if (penWidth <= 1) {
        if (horizontal && vertical) return false;
        if (horizontal) {
            out.top = from.y;
            out.bottom = from.y + 1;
            out.left = to.x > from.x ? from.x : to.x + 1;
            out.right = to.x > from.x ? to.x : from.x + 1;
        } else {
            out.left = from.x;
            out.right = from.x + 1;
            out.top = to.y > from.y ? from.y : to.y + 1;
            out.bottom = to.y > from.y ? to.y : from.y + 1;
        }
        return true;
    }
    const std::int32_t half = penWidth / 2;
    const std::int32_t minX = from.x < to.x ? from.x : to.x;
    const std::int32_t maxX = from.x < to.x ? to.x : from.x;
    const std::int32_t minY = from.y < to.y ? from.y : to.y;
    const std::int32_t maxY = from.y < to.y ? to.y : from.y;
    out.left = minX - half;
    out.right = maxX - half + penWidth;
    out.top = minY - half;
    out.bottom = maxY - half + penWidth;
    return true;
}

// The stretch a device accepts: percentages outside 1..100 are held to the nearer end.
inline std::int32_t ClampStretch(std::int32_t percent) { return percent < 1 ? 1 : percent > 100 ? 100 : percent; }

// The pens of a device by id: id 0 is the initial pen of width 0.
class PenTable {
public:
    PenId Create(std::int32_t width) {
        widths_.push_back(width < 0 ? 0 : width);
        return static_cast<PenId>(widths_.size() - 1);
    }
    void Delete(PenId pen) {
        if (pen > 0 && static_cast<std::size_t>(pen) < widths_.size()) widths_[pen] = -1;
    }
    bool Exists(PenId pen) const {
        return pen >= 0 && static_cast<std::size_t>(pen) < widths_.size() && widths_[pen] >= 0;
    }
    std::int32_t Width(PenId pen) const { return Exists(pen) ? widths_[pen] : 0; }

private:
    std::vector<std::int32_t> widths_{0};
};
