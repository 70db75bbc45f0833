#pragma once
// The act image's fields: a little-endian block of at most kActImageSize bytes
// (program/act_state.h) whose references are 32-bit offsets from its first byte,
// 0 = none.
//
//   0  freePos     offset just past the last text of the pool
//   4  actNumber
//   8  dateText    reference to the date-and-time text
//  12  supplier    reference
//  16  contract    reference or 0
//  20  vehicle     reference or 0
//  24  rowCount    1..5
//  28  rows        rowCount rows of 16 bytes: grade reference, gross, tare, contamination
//  28 + 16 * rowCount  the pool: texts, each followed by its zero byte
#include <cstdint>
#include <string>
#include <string_view>

#include "program/act_state.h"

struct Program;
struct LocalDateTime;

constexpr std::uint32_t kImageFreePos = 0;
constexpr std::uint32_t kImageActNumber = 4;
constexpr std::uint32_t kImageDateText = 8;
constexpr std::uint32_t kImageSupplier = 12;
constexpr std::uint32_t kImageContract = 16;
constexpr std::uint32_t kImageVehicle = 20;
constexpr std::uint32_t kImageRowCount = 24;
constexpr std::uint32_t kImageRows = 28;
constexpr std::uint32_t kImageRowSize = 16;
// Offsets inside one row.
constexpr std::uint32_t kRowGrade = 0;
constexpr std::uint32_t kRowGross = 4;
constexpr std::uint32_t kRowTare = 8;
constexpr std::uint32_t kRowContamination = 12;
// The act file's trailer is written at freePos, so freePos + 4 never exceeds the block.
constexpr std::uint32_t kImageTrailerSize = 4;

// Little-endian 32-bit value at offset (offset + 4 <= kActImageSize).
inline std::uint32_t ReadU32(const ActImage& image, std::uint32_t offset) {
    const unsigned char* b = image.bytes + offset;
    return static_cast<std::uint32_t>(b[0]) | static_cast<std::uint32_t>(b[1]) << 8 |
           static_cast<std::uint32_t>(b[2]) << 16 | static_cast<std::uint32_t>(b[3]) << 24;
}

inline void WriteU32(ActImage& image, std::uint32_t offset, std::uint32_t value) {
    unsigned char* b = image.bytes + offset;
    b[0] = static_cast<unsigned char>(value);
    b[1] = static_cast<unsigned char>(value >> 8);
    b[2] = static_cast<unsigned char>(value >> 16);
    b[3] = static_cast<unsigned char>(value >> 24);
}

// The most rows an act has.
constexpr std::uint32_t kImageMaxRows = 5;

// Offset of field `field` (kRowGrade...) of row `row` (0-based).
constexpr std::uint32_t ImageRowField(std::uint32_t row, std::uint32_t field) {
    return kImageRows + kImageRowSize * row + field;
}

// The rows the image holds: its rowCount, at most kImageMaxRows.
inline std::uint32_t ImageRowCount(const ActImage& image) {
    const std::uint32_t count = ReadU32(image, kImageRowCount);
    return count > kImageMaxRows ? kImageMaxRows : count;
}

// The text a reference of the image points at, up to its zero byte or the end of the
// block. False for reference 0 and for a reference outside the block.
bool ImageText(const ActImage& image, std::uint32_t ref, std::string_view& text);
// The same, empty for a missing reference.
std::string_view TextOrEmpty(const ActImage& image, std::uint32_t ref);

// One text field of an act: its reference as stored and the text it points at.
struct ActText {
    std::uint32_t ref = 0;
    bool present = false;   // ImageText found it: ref != 0 and inside the block
    std::string_view text;  // empty when not present
};

struct ActRecordRow {
    ActText grade;
    std::uint32_t gross = 0, tare = 0, contamination = 0;
    std::uint32_t net = 0;  // NetWeight of the three
};

// An act image decoded once, for everything that reads an act: the drawing, the
// register, the act-file check and the register window. The texts are views into
// the image (Windows-1251), valid while the image lives. The image itself stays the
// act-file format.
struct ActRecord {
    std::uint32_t freePos = 0;
    std::uint32_t number = 0;
    ActText date, supplier, contract, vehicle;
    std::uint32_t storedRowCount = 0;  // rowCount as stored, unchecked
    std::uint32_t rowCount = 0;        // the rows decoded: storedRowCount, at most kImageMaxRows
    ActRecordRow rows[kImageMaxRows];
    std::uint64_t totalNet = 0;  // the rows' net weights added up
};
ActRecord DecodeAct(const ActImage& image);

// Net weight of a row: d = gross - tare; net = d - (d * contamination + 50) / 100,
// all unsigned 32-bit with wrap-around.
std::uint32_t NetWeight(std::uint32_t gross, std::uint32_t tare, std::uint32_t contamination);

// The act's date and time as one Windows-1251 text, "3 марта 2006 г. (9:05)": the
// pictures "d MMMM yyyy' г. '" and "'('H':'mm')'" with Russian month names in the
// genitive whatever the environment's locale.
std::string ActDateText(const LocalDateTime& t);

// The recipient the act shows: Dst of the settings file, as the drawing reads it.
std::string ReadRecipient(Program& p);

// Turns the draft into the act image: refuses (REFUSETAB) a draft without supplier
// or rows, (NOROOM) one whose texts do not fit the block and (TOOLONG, naming the
// field) one with a text the platform's TextJudge finds too long to print legibly
// even condensed; otherwise stamps the clock's date and time, copies every text
// into the pool and gives the act its number with its register entry in one step
// (GiveNumberAndRecord), which replaces the image whole. On failure nothing has
// changed, except that a supplier, vehicle or grade refused by TOOLONG is taken
// out of its list again when it was typed in this run and is not yet in its file:
// it never reaches the file.
bool AssembleImage(Program& p);

// Whether the recipient can be printed legibly on the chosen printer's page (the
// rule of AssembleImage); when not, TOOLONG names it and false is returned.
bool RecipientPrintable(Program& p, const std::string& recipient);
