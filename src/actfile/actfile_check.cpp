#include "actfile/actfile_check.h"

#include <cstring>

#include "act/act_image.h"

ActFileCheck CheckActFile(const unsigned char* data, std::size_t size) {
    if (size == 0 || size > kActFileMaxSize) return ActFileCheck::Size;
    // The file's bytes as an image (the rest zero), decoded once; every check below
    // reads the record.
    static_assert(kActFileMaxSize <= kActImageSize);
    ActImage image;
    std::memcpy(image.bytes, data, size);
    const ActRecord act = DecodeAct(image);
    if (size < 4 || act.freePos != size - 4) return ActFileCheck::FirstWord;
    const std::size_t trailer = size - 4;
    if (std::memcmp(data + trailer, kActFileTrailer, sizeof kActFileTrailer) != 0) return ActFileCheck::Trailer;

    // The header must lie before the trailer before rowCount can be read; with
    // at least one row the rows then end before it too.
    if (trailer < kImageRows) return ActFileCheck::Rows;
    const std::uint32_t rowCount = act.storedRowCount;
    if (rowCount < 1 || rowCount > 5 || kImageRows + kImageRowSize * rowCount > trailer) return ActFileCheck::Rows;

    if (act.date.ref == 0 || act.supplier.ref == 0) return ActFileCheck::References;
    for (const ActText* field : {&act.date, &act.supplier, &act.contract, &act.vehicle}) {
        if (field->ref >= trailer) return ActFileCheck::References;
    }
    for (std::uint32_t row = 0; row < rowCount; ++row) {
        if (act.rows[row].grade.ref >= trailer) return ActFileCheck::References;
    }

    for (std::uint32_t row = 0; row < rowCount; ++row) {
        if (act.rows[row].grade.ref == 0) return ActFileCheck::Grades;
    }
    return ActFileCheck::Ok;
}
