#include "platform/cp1251_utf8.h"

#include "platform/cp1251.h"

namespace {

// The register keeps 0x98, which holds no character in Windows-1251, as U+FFFD, so
// that no control character reaches the database; every other byte as the code page
// table has it.
constexpr char32_t kNoCharacter = 0xFFFD;

char32_t CodePointOf(unsigned char b) { return b == 0x98 ? kNoCharacter : Cp1251ToUnicode(b); }

char ByteFor(char32_t c) {
    const int b = c == 0x98 ? -1 : UnicodeToCp1251(c);  // U+0098 stands for no character here
    return b < 0 ? '?' : static_cast<char>(b);
}

}  // namespace

std::string Utf8From1251(std::string_view cp1251) {
    std::string out;
    out.reserve(cp1251.size() * 2);
    AppendUtf8From1251(cp1251, out);
    return out;
}

void AppendUtf8From1251(std::string_view cp1251, std::string& out) {
    for (const char ch : cp1251) {
        const auto b = static_cast<unsigned char>(ch);
        PutUtf8(CodePointOf(b), out);
    }
}

std::string Cp1251FromUtf8(std::string_view utf8) {
    std::string out;
    out.reserve(utf8.size());
    AppendCp1251FromUtf8(utf8, out);
    return out;
}

void AppendCp1251FromUtf8(std::string_view utf8, std::string& out) {
    char32_t c = 0;
    std::size_t n = 0;
    for (std::size_t i = 0; i < utf8.size(); i += n) {
        if (DecodeUtf8(utf8, i, c, n)) {
            out += ByteFor(c);
        } else {
            out += '?';  // one for each byte that starts no valid sequence
            n = 1;
        }
    }
}
