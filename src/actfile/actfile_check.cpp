/*
 * Decides whether raw file bytes can serve as an act image, stopping at the first failed check.
 * The order matters: size, first word, trailer and row count prove the bounds that the later reads
 * of rows and references rely on. WordAt checks no bounds itself, so a new read must come after
 * the check that covers it.
 */
#include "actfile/actfile_check.h"

#include <cstring>

#include "act/act_image.h"

namespace {

std::uint32_t WordAt(const unsigned char* data, std::size_t offset) {
    const unsigned char* b = data + offset;
    // Built byte by byte, so neither alignment nor host byte order matters: E6 02 00 00 gives 742,
    // the first word of a 746-byte file.
    return static_cast<std::uint32_t>(b[0]) | static_cast<std::uint32_t>(b[1]) << 8 |
           static_cast<std::uint32_t>(b[2]) << 16 | static_cast<std::uint32_t>(b[3]) << 24;
}

}  // namespace

ActFileCheck CheckActFile(const unsigned char* data, std::size_t size) {
    if (size == 0 || size > kActFileMaxSize) return ActFileCheck::Size;
    if (size < 4 || WordAt(data, kImageFreePos) != size - 4) return ActFileCheck::FirstWord;
    const std::size_t trailer = size - 4;
    if (std::memcmp(data + trailer, kActFileTrailer, sizeof kActFileTrailer) != 0) return ActFileCheck::Trailer;

    // The header must lie before the trailer before rowCount can be read; with
    // at least one row the rows then end before it too.
    if (trailer < kImageRows) return ActFileCheck::Rows;
    const std::uint32_t rowCount = WordAt(data, kImageRowCount);
    if (rowCount < 1 || rowCount > 5 || kImageRows + kImageRowSize * rowCount > trailer) return ActFileCheck::Rows;

    if (WordAt(data, kImageDateText) == 0 || WordAt(data, kImageSupplier) == 0) return ActFileCheck::References;
    // A text that starts before the trailer ends at the trailer's zero byte at the latest.
    // Contract and vehicle may be 0.
    for (std::uint32_t field : {kImageDateText, kImageSupplier, kImageContract, kImageVehicle}) {
        if (WordAt(data, field) >= trailer) return ActFileCheck::References;
    }
    for (std::uint32_t row = 0; row < rowCount; ++row) {
        if (WordAt(data, ImageRowField(row, kRowGrade)) >= trailer) return ActFileCheck::References;
    }

    for (std::uint32_t row = 0; row < rowCount; ++row) {
        if (WordAt(data, ImageRowField(row, kRowGrade)) == 0) return ActFileCheck::Grades;
    }
    return ActFileCheck::Ok;
}
