// Reading an act image: its texts, its net weights and the decoded record. Plain
// code on the image alone, shared with the act-file check.
#include "act/act_image.h"

bool ImageText(const ActImage& image, std::uint32_t ref, std::string_view& text) {
    // Reference 0 stands for no text; from kActImageSize on, even the first byte would lie outside
    // the block.
    if (ref == 0 || ref >= kActImageSize) return false;
    const char* begin = reinterpret_cast<const char*>(image.bytes) + ref;
    // The loop tests the bound before it reads the byte, so an unterminated text ends with the
    // block.
    std::size_t len = 0;
    while (ref + len < kActImageSize && begin[len] != '\0') ++len;
    text = std::string_view(begin, len);
    return true;
}

std::string_view TextOrEmpty(const ActImage& image, std::uint32_t ref) {
    std::string_view text;
    return ImageText(image, ref, text) ? text : std::string_view();
}

namespace {

// `field` is the offset where the reference is stored, not the reference itself.
ActText TextAt(const ActImage& image, std::uint32_t field) {
    ActText t;
    t.ref = ReadU32(image, field);
    t.present = ImageText(image, t.ref, t.text);
    return t;
}

}  // namespace

ActRecord DecodeAct(const ActImage& image) {
    ActRecord a;
    a.freePos = ReadU32(image, kImageFreePos);
    a.number = ReadU32(image, kImageActNumber);
    a.date = TextAt(image, kImageDateText);
    a.supplier = TextAt(image, kImageSupplier);
    a.contract = TextAt(image, kImageContract);
    a.vehicle = TextAt(image, kImageVehicle);
    // The raw count is kept beside the capped one: a stored 9 gives storedRowCount 9 and rowCount
    // 5.
    a.storedRowCount = ReadU32(image, kImageRowCount);
    a.rowCount = ImageRowCount(image);
    for (std::uint32_t r = 0; r < a.rowCount; ++r) {
        ActRecordRow& row = a.rows[r];
        row.grade = TextAt(image, ImageRowField(r, kRowGrade));
        row.gross = ReadU32(image, ImageRowField(r, kRowGross));
        row.tare = ReadU32(image, ImageRowField(r, kRowTare));
        row.contamination = ReadU32(image, ImageRowField(r, kRowContamination));
        row.net = NetWeight(row.gross, row.tare, row.contamination);
        a.totalNet += row.net;
    }
    return a;
}

std::uint32_t NetWeight(std::uint32_t gross, std::uint32_t tare, std::uint32_t contamination) {
    // Adding 50 rounds the deduction to the nearest kilogram: gross 12550, tare 4200 and 7 % give
    // d = 8350, (58450 + 50) / 100 = 585 and net 7765. A tare above the gross wraps round to a
    // large d.
    const std::uint32_t d = gross - tare;
    const std::uint32_t deduction = (d * contamination + 50u) / 100u;
    return d - deduction;
}
