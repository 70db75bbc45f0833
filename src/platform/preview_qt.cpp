/*
 * Draws the program's preview bitmap, placed and scaled in device pixels, into a client area given
 * in logical units; it paints nothing and returns false while the shown flag is off or there are
 * no bits.
 */
#include "platform/preview_qt.h"

#include <QPaintDevice>
#include <cmath>

#include "platform/raster_device_qt.h"
#include "render/preview.h"
#include "shell/program.h"

bool PaintPreview(Program& p, QPainter& painter, int clientW, int clientH) {
    if (!(p.shell.stateFlags & kActShown)) return false;
    const MonoBitmap& bitmap = p.render.preview;
    if (!bitmap.bits) return false;

    const qreal ratio = painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
    const auto deviceW = static_cast<std::int32_t>(std::lround(clientW * ratio));
    const auto deviceH = static_cast<std::int32_t>(std::lround(clientH * ratio));
    const PreviewPlacement place = PlacePreview(deviceW, deviceH, bitmap.width, bitmap.height);

    const QImage image = MonoImageFromBits(bitmap.bits, bitmap.width, bitmap.height, bitmap.stride);
    painter.save();
    // From here one unit is one device pixel: at a ratio of 1.5, a client width of 200 was placed
    // as 300.
    painter.resetTransform();
    painter.scale(1.0 / ratio, 1.0 / ratio);
    painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
    painter.drawImage(QRect(place.x, place.y, place.width, place.height), image,
                      QRect(0, 0, static_cast<int>(bitmap.width), static_cast<int>(bitmap.height)));
    painter.restore();
    return true;
}
