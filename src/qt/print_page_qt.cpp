/*
 * Collects a PDF document in memory. Begin builds a page object that joins a byte array, a buffer
 * open on it and a printer device writing into that buffer, and returns null unless both have
 * opened. The caller draws on Surface, may start further pages, and takes the bytes with Finish.
 */
#include "qt/print_page_qt.h"

#include <QBuffer>
#include <QByteArray>

#include "qt/printer_device_qt.h"

namespace {

class PrintPageQt final : public PrintPage {
public:
    // Margins arrive in hundredths of a millimetre: 500 becomes 5.0 mm.
    explicit PrintPageQt(const PrintPageSetup& s)
        : buffer_(&bytes_),
          open_(buffer_.open(QIODevice::WriteOnly)),
          device_(&buffer_, s.dpi,
                  QMarginsF(s.marginLeft / 100.0, s.marginTop / 100.0, s.marginRight / 100.0, s.marginBottom / 100.0),
                  QString::fromStdString(s.title)) {}

    bool IsOpen() const { return open_ && device_.IsOpen(); }

    Device& Surface() override { return device_; }
    std::uint32_t Dpi() override { return device_.DpiY(); }
    std::int32_t HorzRes() override { return device_.HorzRes(); }
    std::int32_t VertRes() override { return device_.VertRes(); }

    bool NewPage() override { return device_.NewPage(); }

    // The device has to end the document first; until then the bytes are not a complete PDF.
    bool Finish(std::string& pdf) override {
        if (!device_.Finish()) return false;
        buffer_.close();
        pdf.assign(bytes_.constData(), static_cast<std::size_t>(bytes_.size()));
        return !pdf.empty();
    }

private:
    // The order matters: the device writes into the buffer and the buffer into the bytes, so they
    // are destroyed in reverse.
    QByteArray bytes_;
    QBuffer buffer_;
    bool open_;
    PrinterDeviceQt device_;
};

}  // namespace

std::unique_ptr<PrintPage> PrintPageMakerQt::Begin(const PrintPageSetup& setup) {
    auto page = std::make_unique<PrintPageQt>(setup);
    if (!page->IsOpen()) return nullptr;
    return page;
}
