/*
 * Keeps a painter active on a white image between drawing calls. Both ways of reading the image go
 * through Flush first, so that what was drawn is in the pixels. MonoImageFromBits goes the other
 * way and makes a QImage of packed bits.
 */
#include "qt/raster_device_qt.h"

#include <cstring>

RasterDeviceQt::RasterDeviceQt(std::uint32_t width, std::uint32_t height)
    : CanvasDeviceQt(canvas_),
      width_(width),
      height_(height),
      image_(static_cast<int>(width), static_cast<int>(height), QImage::Format_Grayscale8),
      canvas_(painter_, &image_) {
    image_.fill(255);
    painter_.begin(&image_);
    canvas_.Prepare();
}

RasterDeviceQt::~RasterDeviceQt() {
    if (painter_.isActive()) painter_.end();
}

void RasterDeviceQt::Flush() {
    // Ending the painter completes its drawing. A painter begun anew has default settings, so the
    // canvas is prepared again.
    if (painter_.isActive()) painter_.end();
    painter_.begin(&image_);
    canvas_.Prepare();
}

QImage RasterDeviceQt::Image() {
    Flush();
    // A deep copy, because the painter is active on image_ again and later drawing would change
    // it.
    return image_.copy();
}

void RasterDeviceQt::CopyMonoBits(unsigned char* bits, std::uint32_t stride) {
    Flush();
    for (std::uint32_t y = 0; y < height_; ++y) {
        unsigned char* row = bits + static_cast<std::size_t>(y) * stride;
        std::memset(row, 0, stride);
        const uchar* src = image_.constScanLine(static_cast<int>(y));
        // Gray 127 becomes black, 128 stays white. The leftmost pixel is the high bit: x = 10 sets
        // 0x80 >> 2 = 0x20 in byte 1.
        for (std::uint32_t x = 0; x < width_; ++x)
            if (src[x] < 128) row[x / 8] |= static_cast<unsigned char>(0x80u >> (x % 8));
    }
}

std::unique_ptr<RasterDevice> RasterFactoryQt::CreateRaster(std::uint32_t width, std::uint32_t height) {
    return std::make_unique<RasterDeviceQt>(width, height);
}

QImage MonoImageFromBits(const unsigned char* bits, std::uint32_t width, std::uint32_t height, std::uint32_t stride) {
    QImage image(static_cast<int>(width), static_cast<int>(height), QImage::Format_Mono);
    image.setColorCount(2);
    image.setColor(0, qRgb(255, 255, 255));
    image.setColor(1, qRgb(0, 0, 0));
    // A width of 10 takes 2 bytes. Rows are copied singly because stride and QImage's own line
    // length may differ.
    const std::size_t rowBytes = (width + 7) / 8;
    for (std::uint32_t y = 0; y < height; ++y)
        std::memcpy(image.scanLine(static_cast<int>(y)), bits + static_cast<std::size_t>(y) * stride, rowBytes);
    return image;
}
