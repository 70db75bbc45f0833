#pragma once
// The Device calls carried out on a PainterCanvas, written once for the raster device
// and the printer device. Base is Device or one of its kinds.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "qt/painter_canvas_qt.h"
#include "render/device.h"

template <typename Base>
class CanvasDeviceQt : public Base {
public:
    void SetTextAlign(TextAlign align) override { drawn_.SetTextAlign(align); }
    const FontDescription* SelectFont(const FontDescription* font) override { return drawn_.SelectFont(font); }
    std::int32_t TextHeight() override { return drawn_.TextHeight(); }
    void TextOut(std::int32_t x, std::int32_t y, std::string_view text) override { drawn_.TextOut(x, y, text); }
    void SetTextStretch(std::int32_t percent) override { drawn_.SetTextStretch(percent); }
    std::int32_t TextWidth(std::string_view text, std::int32_t stretch) override {
        return drawn_.TextWidth(text, stretch);
    }
    PenId CreatePen(std::int32_t width) override { return drawn_.CreatePen(width); }
    PenId SelectPen(PenId pen) override { return drawn_.SelectPen(pen); }
    void DeletePen(PenId pen) override { drawn_.DeletePen(pen); }
    void MoveTo(std::int32_t x, std::int32_t y) override { drawn_.MoveTo(x, y); }
    void LineTo(std::int32_t x, std::int32_t y) override { drawn_.LineTo(x, y); }
    void PolylineTo(const DevicePoint* points, std::size_t count) override { drawn_.PolylineTo(points, count); }
    void Rectangle(std::int32_t left, std::int32_t top, std::int32_t right, std::int32_t bottom) override {
        drawn_.Rectangle(left, top, right, bottom);
    }

protected:
    // canvas: the derived device's own, bound here and used only once it is made.
    explicit CanvasDeviceQt(PainterCanvas& canvas) : drawn_(canvas) {}

private:
    PainterCanvas& drawn_;
};
