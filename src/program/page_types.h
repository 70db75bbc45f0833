#pragma once
// The act's page geometry and font descriptions as plain records: the state the
// rendering and printing code keep in the program. The arithmetic that fills them is
// in render/geometry.
#include <cstdint>

// Twenty device coordinates: eight x positions, eleven y positions (to which the
// drawing adds the copy's vertical offset) and one height. Held as signed 32-bit
// values, so that a printer layout shifted left of the printable area stays negative
// instead of wrapping.
struct PageLayout {
    std::int32_t tableLeft = 0;     // x: table frame left; labels; "Получил"; cut line start
    std::int32_t gradeRight = 0;    // x: grade | gross; header middle line start
    std::int32_t grossRight = 0;    // x: gross | tare
    std::int32_t tareRight = 0;     // x: tare | contamination; header middle line end
    std::int32_t contamRight = 0;   // x: contamination | net
    std::int32_t tableRight = 0;    // x: table frame right; cut line end
    std::int32_t valueLeft = 0;     // x: "-   " value of the labelled lines
    std::int32_t handedLeft = 0;    // x: "Сдал" signature line
    std::int32_t titleTop = 0;      // y: title line
    std::int32_t dateTop = 0;       // y: date line
    std::int32_t recipientTop = 0;  // y: "Ломополучатель"
    std::int32_t supplierTop = 0;   // y: "Поставщик"
    std::int32_t contractTop = 0;   // y: "Номер договора на поставку"
    std::int32_t vehicleTop = 0;    // y: "Гос. № автомашины"
    std::int32_t signTop = 0;       // y: signature lines
    std::int32_t tableTop = 0;      // y: table frame top, header top
    std::int32_t headerMiddle = 0;  // y: header middle line
    std::int32_t headerBottom = 0;  // y: line under the header, first table row
    std::int32_t tableBottom = 0;   // y: table frame bottom
    std::int32_t rowHeight = 0;     // height of one table row (no offset added)
};

constexpr int kLayoutValues = 20;
constexpr int kLayoutXValues = 8;   // tableLeft .. handedLeft
constexpr int kLayoutYValues = 11;  // titleTop .. tableBottom

// A logical font as the device creates it (the LOGFONT fields that matter).
struct FontDescription {
    const char* face = "";    // "Courier New", "Arial", "Arial Narrow"
    std::int32_t height = 0;  // negative: character (em) height in pixels
    std::int32_t width = 0;
    std::int32_t escapement = 0;
    std::int32_t orientation = 0;
    std::int32_t weight = 400;  // 400 normal, 700 bold
    std::uint8_t italic = 0;
    std::uint8_t underline = 0;
    std::uint8_t strikeOut = 0;
    std::uint8_t charSet = 204;       // Cyrillic
    std::uint8_t outPrecision = 3;    // stroke precision
    std::uint8_t clipPrecision = 2;   // stroke precision
    std::uint8_t quality = 0;         // default quality
    std::uint8_t pitchAndFamily = 0;  // 0x31 fixed/modern, 0x22 variable/swiss
};

enum FontSlot : int {
    kTitleFont = 0,
    kDateFont = 1,
    kLabelFont = 2,
    kTableFont = 3,
    kSignFont = 4,
};
constexpr int kFontCount = 5;

struct FontSet {
    FontDescription fonts[kFontCount];
};

// Screen geometry, made once per run.
struct ScreenPage {
    std::uint32_t previewWidth = 0;   // always odd
    std::uint32_t previewHeight = 0;  // always even
    FontSet fonts;
    PageLayout layout;  // not shifted: the act starts at the left edge
};

// Printer geometry of the chosen printer.
struct PrinterPage {
    std::int32_t pageWidth = 0;       // printable width in pixels; the centring width
    std::int32_t pageHeight = 0;      // printable height in pixels
    std::int32_t shift = 0;           // horizontal centring added to the x values
    std::uint32_t firstCopyTop = 0;   // always 0
    std::uint32_t cutLineY = 0;       // the act height in printer pixels
    std::uint32_t secondCopyTop = 0;  // cutLineY + 1
    FontSet fonts;
    PageLayout layout;  // x values already shifted
};
