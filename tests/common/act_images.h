#pragma once
// Act images laid out byte for byte as the act preparation lays them out, their
// texts given in UTF-8 and held in Windows-1251.
#include <cstdint>
#include <string>
#include <vector>

#include "act/act_image.h"
#include "platform/cp1251.h"

namespace testutil {

struct ActRow {
    const char* grade;  // UTF-8
    std::uint32_t gross, tare, contamination;
};

// contract and vehicle may be null: the field is left 0.
inline ActImage MakeActImage(std::uint32_t number, const char* date, const char* supplier, const char* contract,
                             const char* vehicle, const std::vector<ActRow>& rows) {
    ActImage image{};
    const auto count = static_cast<std::uint32_t>(rows.size());
    std::uint32_t pos = kImageRows + kImageRowSize * count;
    const auto put = [&](const char* utf8) {
        std::string bytes;
        if (!Utf8ToCp1251(utf8, bytes)) bytes = utf8;  // plain ASCII
        const std::uint32_t at = pos;
        for (const char c : bytes) image.bytes[pos++] = static_cast<unsigned char>(c);
        image.bytes[pos++] = 0;
        return at;
    };
    WriteU32(image, kImageActNumber, number);
    WriteU32(image, kImageRowCount, count);
    WriteU32(image, kImageDateText, put(date));
    WriteU32(image, kImageSupplier, put(supplier));
    if (contract) WriteU32(image, kImageContract, put(contract));
    if (vehicle) WriteU32(image, kImageVehicle, put(vehicle));
    for (std::uint32_t r = 0; r < count; ++r) {
        WriteU32(image, ImageRowField(r, kRowGrade), put(rows[r].grade));
        WriteU32(image, ImageRowField(r, kRowGross), rows[r].gross);
        WriteU32(image, ImageRowField(r, kRowTare), rows[r].tare);
        WriteU32(image, ImageRowField(r, kRowContamination), rows[r].contamination);
    }
    WriteU32(image, kImageFreePos, pos);
    return image;
}

// The five-row act of the golden files.
inline ActImage FiveRowAct(std::uint32_t number = 1234, const char* date = "3 марта 2006 г. (9:05)") {
    return MakeActImage(
        number, date, "ООО \"Вторчермет\"", "17/2006-П", "А 123 ВС 77",
        {{"3А", 10000, 2000, 5}, {"5А", 1234, 0, 3}, {"12А", 15500, 15499, 80}, {"16А", 50, 0, 1}, {"2А", 149, 0, 1}});
}

}  // namespace testutil
