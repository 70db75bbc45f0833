#pragma once
// Fixed acts for the rendering tests: images laid out byte for byte, and a settings
// file with a recipient name in a temporary directory.
#include <QString>
#include <memory>
#include <string>
#include <vector>

#include "act/act_image.h"
#include "common/act_images.h"
#include "common/test_util.h"
#include "platform/profile.h"
#include "qt/codepage_qt.h"
#include "resources/ini_names.h"
#include "storage/ini_access.h"

namespace renderfixture {

using Row = testutil::ActRow;

// An act image (tests/common) on the heap.
inline std::unique_ptr<ActImage> MakeImage(std::uint32_t number, const char* date, const char* supplier,
                                           const char* contract, const char* vehicle, const std::vector<Row>& rows) {
    return std::make_unique<ActImage>(testutil::MakeActImage(number, date, supplier, contract, vehicle, rows));
}

inline std::unique_ptr<ActImage> FiveRowAct() { return std::make_unique<ActImage>(testutil::FiveRowAct()); }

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
    // Dst as a caller reads it just before drawing.
    std::string Recipient() { return ReadValue(ini, kKeyDst, kSecCommon); }

    testutil::TempDir dir;
    ProfileStore store;
    IniAccess ini;
};

// Device texts in UTF-8 for golden files.
inline std::string Utf8(std::string_view cp1251) { return ToUnicode(cp1251).toStdString(); }

}  // namespace renderfixture
