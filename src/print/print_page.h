#pragma once
// The printed page as the print command draws it: one portrait A4 page at the
// queue's resolution whose drawing surface is the queue's printable area, handed
// over as a PDF document when it is finished.
#include <cstdint>
#include <memory>
#include <string>

class Device;

struct PrintPageSetup {
    std::uint32_t dpi = 300;  // LOGPIXELSX and LOGPIXELSY
    // Margins of the printable area on the A4 sheet, hundredths of a millimetre.
    std::uint32_t marginLeft = 0, marginTop = 0, marginRight = 0, marginBottom = 0;
    // A document to be kept (saved as PDF) has a title (UTF-8) and is written as
    // PDF/A-1b, as archives expect; empty for a print.
    std::string title;
};

class PrintPage {
public:
    virtual ~PrintPage() = default;
    // The surface, with (0, 0) at the top left of the printable area.
    virtual Device& Surface() = 0;
    virtual std::uint32_t Dpi() = 0;     // LOGPIXELSX, LOGPIXELSY
    virtual std::int32_t HorzRes() = 0;  // printable width in pixels
    virtual std::int32_t VertRes() = 0;  // printable height in pixels
    // Ends the page and begins another of the same size; false when it cannot.
    virtual bool NewPage() = 0;
    // Ends the page and the document; false when no document could be made.
    virtual bool Finish(std::string& pdf) = 0;
};

class PrintPageMaker {
public:
    virtual ~PrintPageMaker() = default;
    // Starts a document at its first page; null when that cannot be done.
    virtual std::unique_ptr<PrintPage> Begin(const PrintPageSetup& setup) = 0;
};
