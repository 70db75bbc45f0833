#pragma once
// The drawing operations of the Device interface carried out with a QPainter, shared
// by the raster device and the printer device: fonts made from their descriptions,
// text placed by its top, and horizontal and vertical lines filled pixel by pixel as
// the rule in render/device.h says.
#include <QFont>
#include <QPainter>
#include <cstdint>
#include <string_view>
#include <utility>
#include <vector>

#include "render/device.h"

// The real font for a description: "Courier New", "Arial" and "Arial Narrow" resolve
// through fontconfig to the Liberation faces; a negative height is the em height in
// pixels of the device painted on. Never antialiased, fully hinted, no kerning.
QFont MakeFont(const FontDescription& font, QPaintDevice* device);

class PainterCanvas {
public:
    // The painter must be active on `device` whenever a drawing call is made.
    PainterCanvas(QPainter& painter, QPaintDevice* device);

    // Puts the painter into the canvas's drawing mode (after every QPainter::begin).
    void Prepare();

    void SetTextAlign(TextAlign align) { align_ = align; }
    const FontDescription* SelectFont(const FontDescription* font);
    std::int32_t TextHeight();
    void TextOut(std::int32_t x, std::int32_t y, std::string_view text);
    void SetTextStretch(std::int32_t percent) { stretch_ = ClampStretch(percent); }
    std::int32_t TextWidth(std::string_view text, std::int32_t stretch);
    PenId CreatePen(std::int32_t width) { return pens_.Create(width); }
    PenId SelectPen(PenId pen);
    void DeletePen(PenId pen) { pens_.Delete(pen); }
    void MoveTo(std::int32_t x, std::int32_t y) { position_ = {x, y}; }
    void LineTo(std::int32_t x, std::int32_t y);
    void PolylineTo(const DevicePoint* points, std::size_t count);
    void Rectangle(std::int32_t left, std::int32_t top, std::int32_t right, std::int32_t bottom);

private:
    const QFont& CurrentFont();
    // The current font condensed horizontally to `stretch` percent.
    QFont StretchedFont(std::int32_t stretch);
    void Line(DevicePoint from, DevicePoint to);

    QPainter& painter_;
    QPaintDevice* device_;
    TextAlign align_ = TextAlign::LeftTop;
    const FontDescription* font_ = nullptr;
    std::vector<std::pair<FontDescription, QFont>> fonts_;  // made once per description
    QFont initialFont_;
    PenTable pens_;
    PenId pen_ = 0;
    DevicePoint position_;
    std::int32_t stretch_ = 100;
};
