#pragma once
// The printed page as the print command draws it: one portrait A4 page at the
// queue's resolution whose drawing surface is the queue's printable area, handed
// over as a PDF document when it is finished.
#include <cstdint>
#include <memory>
#include <string>

class Device;

constexpr std::uint32_t kA4Width = 21000;   // hundredths of a millimetre
constexpr std::uint32_t kA4Height = 29700;

struct PrintPageSetup {
    std::uint32_t dpiX = 300, dpiY = 300;  // LOGPIXELSX, LOGPIXELSY
    // Margins of the printable area on the A4 sheet, hundredths of a millimetre.
    std::uint32_t marginLeft = 0, marginTop = 0, marginRight = 0, marginBottom = 0;
    // The printable area in device pixels (HORZRES, VERTRES); see PrintableArea.
    std::int32_t width = 0, height = 0;
};

// Fills width and height from the resolution and the margins: the printable length
// of each axis times dpi / 2540, truncated (0 when the margins leave nothing).
void PrintableArea(PrintPageSetup& setup);

class PrintPage {
public:
    virtual ~PrintPage() = default;
    // The surface, with (0, 0) at the top left of the printable area.
    virtual Device& Surface() = 0;
    // Ends the page and the document; false when no document could be made.
    virtual bool Finish(std::string& pdf) = 0;
};

class PrintPageMaker {
public:
    virtual ~PrintPageMaker() = default;
    // Starts a document of one page; null when that cannot be done.
    virtual std::unique_ptr<PrintPage> Begin(const PrintPageSetup& setup) = 0;
};
