#include "qt/codepage_qt.h"

#include <QList>
#include <array>

namespace {

// Byte -> code point for 0x80..0xFF. 0x98 is unassigned in Windows-1251; it maps to
// U+0098 both ways so that every byte survives a round trip.
constexpr std::array<char16_t, 128> kHigh = {
    0x0402, 0x0403, 0x201A, 0x0453, 0x201E, 0x2026, 0x2020, 0x2021,
    0x20AC, 0x2030, 0x0409, 0x2039, 0x040A, 0x040C, 0x040B, 0x040F,
    0x0452, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x0098, 0x2122, 0x0459, 0x203A, 0x045A, 0x045C, 0x045B, 0x045F,
    0x00A0, 0x040E, 0x045E, 0x0408, 0x00A4, 0x0490, 0x00A6, 0x00A7,
    0x0401, 0x00A9, 0x0404, 0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x0407,
    0x00B0, 0x00B1, 0x0406, 0x0456, 0x0491, 0x00B5, 0x00B6, 0x00B7,
    0x0451, 0x2116, 0x0454, 0x00BB, 0x0458, 0x0405, 0x0455, 0x0457,
};

int ByteOf(char32_t cp) {
    if (cp < 0x80) return static_cast<int>(cp);
    if (cp >= 0x0410 && cp <= 0x044F) return static_cast<int>(cp - 0x0410 + 0xC0);
    for (std::size_t i = 0; i < kHigh.size(); ++i) {
        if (kHigh[i] == cp) return static_cast<int>(0x80 + i);
    }
    return -1;
}

}  // namespace

QString ToUnicode(std::string_view cp1251) {
    QString out;
    out.reserve(static_cast<qsizetype>(cp1251.size()));
    for (char c : cp1251) {
        auto b = static_cast<unsigned char>(c);
        if (b < 0x80) out.append(QChar(static_cast<char16_t>(b)));
        else if (b >= 0xC0) out.append(QChar(static_cast<char16_t>(0x0410 + (b - 0xC0))));
        else out.append(QChar(kHigh[b - 0x80]));
    }
    return out;
}

std::string FromUnicode(const QString& text, bool* lossless) {
    std::string out;
    out.reserve(static_cast<std::size_t>(text.size()));
    bool all = true;
    for (char32_t cp : text.toUcs4()) {
        int b = ByteOf(cp);
        if (b < 0) { all = false; b = '?'; }
        out.push_back(static_cast<char>(b));
    }
    if (lossless) *lossless = all;
    return out;
}

bool IsRepresentable(char32_t codePoint) {
    return ByteOf(codePoint) >= 0;
}

QString KeepRepresentable(const QString& text) {
    QString out;
    out.reserve(text.size());
    for (char32_t cp : text.toUcs4()) {
        if (IsRepresentable(cp)) out.append(QString::fromUcs4(&cp, 1));
    }
    return out;
}
