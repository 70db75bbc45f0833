#pragma once
// The raster device: the act drawn with QPainter on an 8-bit gray image, without
// antialiasing of lines or text, and read back as one bit per pixel.
#include <QImage>
#include <QPainter>
#include <cstdint>
#include <memory>

#include "qt/painter_canvas_qt.h"
#include "render/raster.h"

class RasterDeviceQt final : public RasterDevice {
public:
    RasterDeviceQt(std::uint32_t width, std::uint32_t height);
    ~RasterDeviceQt() override;

    void SetTextAlign(TextAlign align) override { canvas_.SetTextAlign(align); }
    const FontDescription* SelectFont(const FontDescription* font) override { return canvas_.SelectFont(font); }
    std::int32_t TextHeight() override { return canvas_.TextHeight(); }
    void TextOut(std::int32_t x, std::int32_t y, std::string_view text) override { canvas_.TextOut(x, y, text); }
    void SetTextStretch(std::int32_t percent) override { canvas_.SetTextStretch(percent); }
    std::int32_t TextWidth(std::string_view text, std::int32_t stretch) override {
        return canvas_.TextWidth(text, stretch);
    }
    PenId CreatePen(std::int32_t width) override { return canvas_.CreatePen(width); }
    PenId SelectPen(PenId pen) override { return canvas_.SelectPen(pen); }
    void DeletePen(PenId pen) override { canvas_.DeletePen(pen); }
    void MoveTo(std::int32_t x, std::int32_t y) override { canvas_.MoveTo(x, y); }
    void LineTo(std::int32_t x, std::int32_t y) override { canvas_.LineTo(x, y); }
    void PolylineTo(const DevicePoint* points, std::size_t count) override { canvas_.PolylineTo(points, count); }
    void Rectangle(std::int32_t left, std::int32_t top, std::int32_t right, std::int32_t bottom) override {
        canvas_.Rectangle(left, top, right, bottom);
    }

    std::uint32_t Width() const override { return width_; }
    std::uint32_t Height() const override { return height_; }
    void CopyMonoBits(unsigned char* bits, std::uint32_t stride) override;

    // The drawing so far (8-bit gray, 0 black, 255 white).
    QImage Image();

private:
    void Flush();

    std::uint32_t width_, height_;
    QImage image_;
    QPainter painter_;
    PainterCanvas canvas_;
};

class RasterFactoryQt final : public RasterFactory {
public:
    std::unique_ptr<RasterDevice> CreateRaster(std::uint32_t width, std::uint32_t height) override;
};

// A one-bit image (colour 0 white, 1 black) copied from bits as RasterDevice writes them.
QImage MonoImageFromBits(const unsigned char* bits, std::uint32_t width, std::uint32_t height, std::uint32_t stride);
