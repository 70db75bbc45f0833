#pragma once
// Fixed acts for the rendering tests: images laid out byte for byte, and a settings
// file with a recipient name in a temporary directory.
#include <QString>
#include <memory>
#include <string>
#include <vector>

#include "act/act_image.h"
#include "common/test_util.h"
#include "platform/profile.h"
#include "qt/codepage_qt.h"
#include "storage/ini_access.h"

namespace renderfixture {

struct Row {
    const char* grade;  // UTF-8
    std::uint32_t gross, tare, contamination;
};

// An act image as the act preparation lays it out; texts given in UTF-8.
inline std::unique_ptr<ActImage> MakeImage(std::uint32_t number, const char* date, const char* supplier,
                                           const char* contract, const char* vehicle, const std::vector<Row>& rows) {
    auto image = std::make_unique<ActImage>();
    const auto count = static_cast<std::uint32_t>(rows.size());
    std::uint32_t pos = kImageRows + kImageRowSize * count;
    const auto put = [&](const char* utf8) -> std::uint32_t {
        const std::string bytes = FromUnicode(QString::fromUtf8(utf8));
        const std::uint32_t at = pos;
        for (char c : bytes) image->bytes[pos++] = static_cast<unsigned char>(c);
        image->bytes[pos++] = 0;
        return at;
    };
    WriteU32(*image, kImageActNumber, number);
    WriteU32(*image, kImageRowCount, count);
    WriteU32(*image, kImageDateText, put(date));
    WriteU32(*image, kImageSupplier, put(supplier));
    if (contract) WriteU32(*image, kImageContract, put(contract));
    if (vehicle) WriteU32(*image, kImageVehicle, put(vehicle));
    for (std::uint32_t r = 0; r < count; ++r) {
        WriteU32(*image, ImageRowField(r, kRowGrade), put(rows[r].grade));
        WriteU32(*image, ImageRowField(r, kRowGross), rows[r].gross);
        WriteU32(*image, ImageRowField(r, kRowTare), rows[r].tare);
        WriteU32(*image, ImageRowField(r, kRowContamination), rows[r].contamination);
    }
    WriteU32(*image, kImageFreePos, pos);
    return image;
}

inline std::unique_ptr<ActImage> FiveRowAct() {
    return MakeImage(
        1234, "3 марта 2006 г. (9:05)", "ООО \"Вторчермет\"", "17/2006-П", "А 123 ВС 77",
        {{"3А", 10000, 2000, 5}, {"5А", 1234, 0, 3}, {"12А", 15500, 15499, 80}, {"16А", 50, 0, 1}, {"2А", 149, 0, 1}});
}

inline std::unique_ptr<ActImage> OneRowAct() {
    return MakeImage(7, "31 декабря 2026 г. (23:59)", "ИП Петров", nullptr, nullptr, {{"3А", 4870, 1320, 2}});
}

// A settings file holding Dst in section Common, addressed by the access layer.
class Settings {
public:
    explicit Settings(const char* dstUtf8 = "ООО \"Тальвира\"") {
        ini.store = &store;
        ini.currentFile = dir.file("skravel.prm");
        SetDst(dstUtf8);
    }
    void SetDst(const char* dstUtf8) {
        std::string text = "[Common]\r\nNmb=5\r\n";
        if (dstUtf8) text += "Dst=" + FromUnicode(QString::fromUtf8(dstUtf8)) + "\r\n";
        testutil::WriteFile(ini.currentFile, text);
    }

    testutil::TempDir dir;
    ProfileStore store;
    IniAccess ini;
};

// Device texts in UTF-8 for golden files.
inline std::string Utf8(std::string_view cp1251) { return ToUnicode(cp1251).toStdString(); }

}  // namespace renderfixture
