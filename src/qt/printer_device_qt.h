#pragma once
// The printer device: the act drawn with QPainter on one page of a PDF document of
// a given resolution, portrait A4, whose painting area is the printer's printable
// area. Coordinates are printer pixels from the top left of the printable area.
#include <QIODevice>
#include <QMarginsF>
#include <QPainter>
#include <QPdfWriter>
#include <QString>
#include <cstdint>
#include <memory>

#include "qt/canvas_device_qt.h"
#include "qt/painter_canvas_qt.h"
#include "render/device.h"

class PrinterDeviceQt final : public CanvasDeviceQt<Device> {
public:
    // Writes the document to `output` (kept open by the caller, written when the page
    // is finished) or to the file at `path`. `marginsMm`: the unprintable margins of the
    // sheet in millimetres (left, top, right, bottom).
    // With a title, the document is PDF/A-1b with that title.
    PrinterDeviceQt(QIODevice* output, std::uint32_t dpi, const QMarginsF& marginsMm, const QString& title = {});
    PrinterDeviceQt(const QString& path, std::uint32_t dpi, const QMarginsF& marginsMm);
    ~PrinterDeviceQt() override;
    PrinterDeviceQt(const PrinterDeviceQt&) = delete;
    PrinterDeviceQt& operator=(const PrinterDeviceQt&) = delete;

    // Whether the page could be begun (false: nothing is drawn and Finish fails).
    bool IsOpen() const { return painter_.isActive(); }
    std::uint32_t DpiX() const { return dpi_; }
    std::uint32_t DpiY() const { return dpi_; }
    // Printable width and height in pixels (HORZRES, VERTRES).
    std::int32_t HorzRes() const;
    std::int32_t VertRes() const;
    // Ends the page and starts another; false when the document is not open.
    bool NewPage();
    // Ends the page and the document; true when it was written. Later calls do nothing.
    bool Finish();

    // Nothing is drawn on a page that could not be begun.
    void TextOut(std::int32_t x, std::int32_t y, std::string_view text) override;
    void LineTo(std::int32_t x, std::int32_t y) override;
    void PolylineTo(const DevicePoint* points, std::size_t count) override;
    void Rectangle(std::int32_t left, std::int32_t top, std::int32_t right, std::int32_t bottom) override;

private:
    void Begin(const QMarginsF& marginsMm, const QString& title);

    std::uint32_t dpi_;
    std::unique_ptr<QPdfWriter> writer_;
    QPainter painter_;
    PainterCanvas canvas_;
    bool finished_ = false;
};
