/*
 * Draws the act's monochrome bitmap in device pixels, so that at full size one bitmap pixel meets
 * one screen pixel. The placement is worked out first, the bits are squeezed only if the target
 * size differs from the bitmap's, and the painter's own scaling is cancelled for the drawing.
 */
#include "qt/preview_qt.h"

#include <QPaintDevice>
#include <cmath>
#include <vector>

#include "program/program.h"
#include "qt/raster_device_qt.h"
#include "render/mono_squeeze.h"
#include "render/preview.h"

bool PaintPreview(Program& p, QPainter& painter, int clientW, int clientH) {
    if (!(p.shell.stateFlags & kActShown)) return false;
    const MonoBitmap& bitmap = p.render.preview;
    if (!bitmap.bits) return false;

    const qreal ratio = painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
    // At ratio 1.5 a client width of 801 gives 1201.5, rounded to 1202 device pixels.
    const auto deviceW = static_cast<std::int32_t>(std::lround(clientW * ratio));
    const auto deviceH = static_cast<std::int32_t>(std::lround(clientH * ratio));
    const PreviewPlacement place = PlacePreview(deviceW, deviceH, bitmap.width, bitmap.height);

    // 1:1 where the client is large enough, squeezed keeping black pixels where not.
    QImage image;
    // No room to draw, but an act is shown, so the answer is still true.
    if (place.width <= 0 || place.height <= 0) return true;
    const auto w = static_cast<std::uint32_t>(place.width);
    const auto h = static_cast<std::uint32_t>(place.height);
    if (w == bitmap.width && h == bitmap.height) {
        image = MonoImageFromBits(bitmap.bits, bitmap.width, bitmap.height, bitmap.stride);
    } else {
        const std::uint32_t stride = MonoStride(w);
        std::vector<unsigned char> bits(static_cast<std::size_t>(stride) * h);
        SqueezeMono(bitmap, w, h, bits.data(), stride);
        image = MonoImageFromBits(bits.data(), w, h, stride);
    }
    painter.save();
    painter.resetTransform();
    // Resetting the transform leaves the device pixel ratio in force; this undoes it, as 0.5 does
    // at ratio 2.
    painter.scale(1.0 / ratio, 1.0 / ratio);
    painter.drawImage(QPoint(place.x, place.y), image);
    painter.restore();
    return true;
}
