/*
 * Draws on A4 pages of a PDF through a painter open on a QPdfWriter. Both constructors end in
 * Begin, which sets up the writer and then starts the painter; if that start fails, the object
 * still exists and its drawing calls paint nothing. Finish, or the destructor in its place, ends
 * the painter and so completes the document.
 */
#include "qt/printer_device_qt.h"

#include <QPageLayout>
#include <QPageSize>

// A dpi of 0 is raised to 1, so the writer is not given a zero resolution.
PrinterDeviceQt::PrinterDeviceQt(QIODevice* output, std::uint32_t dpi, const QMarginsF& marginsMm, const QString& title)
    : CanvasDeviceQt(canvas_),
      dpi_(dpi == 0 ? 1 : dpi),
      writer_(std::make_unique<QPdfWriter>(output)),
      canvas_(painter_, writer_.get()) {
    Begin(marginsMm, title);
}

PrinterDeviceQt::PrinterDeviceQt(const QString& path, std::uint32_t dpi, const QMarginsF& marginsMm)
    : CanvasDeviceQt(canvas_),
      dpi_(dpi == 0 ? 1 : dpi),
      writer_(std::make_unique<QPdfWriter>(path)),
      canvas_(painter_, writer_.get()) {
    Begin(marginsMm, {});
}

PrinterDeviceQt::~PrinterDeviceQt() { Finish(); }

void PrinterDeviceQt::Begin(const QMarginsF& marginsMm, const QString& title) {
    writer_->setCreator(QStringLiteral("skravel"));
    if (!title.isEmpty()) {
        // Fonts embedded, no transparency, XMP metadata with the title.
        writer_->setPdfVersion(QPagedPaintDevice::PdfVersion_A1b);
        writer_->setTitle(title);
    }
    // Resolution and layout come before the painter begins: a layout changed under an active
    // painter would apply only from the next page.
    writer_->setResolution(static_cast<int>(dpi_));
    writer_->setPageLayout(
        QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, marginsMm, QPageLayout::Millimeter));
    if (painter_.begin(writer_.get())) canvas_.Prepare();
}

std::int32_t PrinterDeviceQt::HorzRes() const { return writer_->width(); }
std::int32_t PrinterDeviceQt::VertRes() const { return writer_->height(); }

bool PrinterDeviceQt::NewPage() {
    if (finished_ || !painter_.isActive()) return false;
    return writer_->newPage();
}

bool PrinterDeviceQt::Finish() {
    if (finished_) return false;
    // Set before the painter is checked, so the destructor's call after an explicit Finish returns
    // at once.
    finished_ = true;
    if (!painter_.isActive()) return false;
    return painter_.end();
}

void PrinterDeviceQt::TextOut(std::int32_t x, std::int32_t y, std::string_view text) {
    if (painter_.isActive()) CanvasDeviceQt::TextOut(x, y, text);
}

// Without an active painter the current position still moves to the end point, as it would after a
// drawn line.
void PrinterDeviceQt::LineTo(std::int32_t x, std::int32_t y) {
    if (painter_.isActive()) CanvasDeviceQt::LineTo(x, y);
    else canvas_.MoveTo(x, y);
}

void PrinterDeviceQt::PolylineTo(const DevicePoint* points, std::size_t count) {
    if (painter_.isActive()) CanvasDeviceQt::PolylineTo(points, count);
    else if (count) canvas_.MoveTo(points[count - 1].x, points[count - 1].y);
}

void PrinterDeviceQt::Rectangle(std::int32_t left, std::int32_t top, std::int32_t right, std::int32_t bottom) {
    if (painter_.isActive()) CanvasDeviceQt::Rectangle(left, top, right, bottom);
}
