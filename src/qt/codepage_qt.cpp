#include "qt/codepage_qt.h"

#include <QList>

#include "platform/cp1251.h"

// One table for the whole program (platform/cp1251.h); 0x98, unassigned in
// Windows-1251, maps to U+0098 both ways so that every byte survives a round trip.

QString ToUnicode(std::string_view cp1251) {
    QString out(static_cast<qsizetype>(cp1251.size()), Qt::Uninitialized);
    Cp1251ToUtf16(cp1251, reinterpret_cast<char16_t*>(out.data()));
    return out;
}

std::string FromUnicode(const QString& text, bool* lossless) {
    std::string out;
    out.reserve(static_cast<std::size_t>(text.size()));
    bool all = true;
    for (char32_t cp : text.toUcs4()) {
        int b = UnicodeToCp1251(cp);
        if (b < 0) {
            all = false;
            b = '?';
        }
        out.push_back(static_cast<char>(b));
    }
    if (lossless) *lossless = all;
    return out;
}

bool IsRepresentable(char32_t codePoint) { return UnicodeToCp1251(codePoint) >= 0; }

QString KeepRepresentable(const QString& text) {
    QString out;
    out.reserve(text.size());
    for (char32_t cp : text.toUcs4()) {
        if (IsRepresentable(cp)) out.append(QString::fromUcs4(&cp, 1));
    }
    return out;
}
