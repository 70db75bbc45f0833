#pragma once
// The raster device: the act drawn with QPainter on an 8-bit gray image, without
// antialiasing of lines or text, and read back as one bit per pixel.
#include <QImage>
#include <QPainter>
#include <cstdint>
#include <memory>

#include "qt/canvas_device_qt.h"
#include "qt/painter_canvas_qt.h"
#include "render/raster.h"

class RasterDeviceQt final : public CanvasDeviceQt<RasterDevice> {
public:
    RasterDeviceQt(std::uint32_t width, std::uint32_t height);
    ~RasterDeviceQt() override;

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
