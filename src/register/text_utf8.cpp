#include "register/text_utf8.h"

#include <cstdint>

#include "act/text_case.h"
#include "platform/cp1251.h"

namespace {

// The register keeps 0x98, which holds no character in Windows-1251, as U+FFFD, so
// that no control character reaches the database; every other byte as the code page
// table has it.
constexpr char32_t kNoCharacter = 0xFFFD;

char32_t CodePointOf(unsigned char b) { return b == 0x98 ? kNoCharacter : Cp1251ToUnicode(b); }

void AppendUtf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

char ByteFor(char32_t c) {
    const int b = c == 0x98 ? -1 : UnicodeToCp1251(c);  // U+0098 stands for no character here
    return b < 0 ? '?' : static_cast<char>(b);
}

}  // namespace

std::string Utf8From1251(std::string_view cp1251) {
    std::string out;
    out.reserve(cp1251.size() * 2);
    for (const char ch : cp1251) {
        const auto b = static_cast<unsigned char>(ch);
        AppendUtf8(out, CodePointOf(b));
    }
    return out;
}

std::string Cp1251FromUtf8(std::string_view utf8) {
    std::string out;
    out.reserve(utf8.size());
    std::size_t i = 0;
    while (i < utf8.size()) {
        const auto b = static_cast<unsigned char>(utf8[i]);
        int extra = 0;
        char32_t c = 0;
        if (b < 0x80) {
            c = b;
        } else if ((b & 0xE0) == 0xC0) {
            c = b & 0x1F;
            extra = 1;
        } else if ((b & 0xF0) == 0xE0) {
            c = b & 0x0F;
            extra = 2;
        } else if ((b & 0xF8) == 0xF0) {
            c = b & 0x07;
            extra = 3;
        } else {
            out += '?';
            ++i;
            continue;
        }
        bool ok = true;
        for (int k = 1; k <= extra; ++k) {
            const std::size_t at = i + static_cast<std::size_t>(k);
            if (at >= utf8.size() || (static_cast<unsigned char>(utf8[at]) & 0xC0) != 0x80) {
                ok = false;
                break;
            }
            c = (c << 6) | (static_cast<unsigned char>(utf8[at]) & 0x3F);
        }
        if (!ok) {
            out += '?';
            ++i;
            continue;
        }
        out += ByteFor(c);
        i += static_cast<std::size_t>(extra) + 1;
    }
    return out;
}

std::string FoldedUtf8(std::string_view cp1251) {
    std::string folded(cp1251);
    for (char& ch : folded) ch = static_cast<char>(FoldCase1251(static_cast<unsigned char>(ch)));
    return Utf8From1251(folded);
}

std::string FillText(const char* pattern, std::initializer_list<std::string> values) {
    std::string out;
    auto next = values.begin();
    for (const char* c = pattern; *c; ++c) {
        if (c[0] == '%' && c[1] == 's') {
            if (next != values.end()) out += *next++;
            ++c;
        } else {
            out += *c;
        }
    }
    return out;
}
