/*
 * Turns register texts into the folded form that searches compare, and fills "%s" patterns.
 * Folding works byte by byte in Windows-1251 through one 256-entry table made at compile time, so
 * UTF-8 input is converted to that code page first and the result goes back to UTF-8.
 */
#include "register/text_utf8.h"

#include <array>

#include "platform/cp1251.h"

namespace {

// After the case fold: ё read as е, and the Latin letters that look like Cyrillic
// ones read as those (a plate typed with Latin letters is found by its Cyrillic form).
constexpr std::array<unsigned char, 256> MakeSearchFold() {
    std::array<unsigned char, 256> t{};
    for (int i = 0; i < 256; ++i) t[i] = cp1251_detail::kFold[static_cast<std::size_t>(i)];
    constexpr unsigned char alike[][2] = {{'a', 0xE0}, {'b', 0xE2}, {'c', 0xF1}, {'e', 0xE5}, {'h', 0xED},
                                          {'k', 0xEA}, {'m', 0xEC}, {'o', 0xEE}, {'p', 0xF0}, {'t', 0xF2},
                                          {'x', 0xF5}, {'y', 0xF3}, {0xB8, 0xE5}};
    // No replacement byte in the list is also a source byte, so at most one pair applies to an
    // entry and the order of the pairs doesn't matter.
    for (int i = 0; i < 256; ++i) {
        for (const auto& pair : alike)
            if (t[i] == pair[0]) t[i] = pair[1];
    }
    return t;
}
constexpr std::array<unsigned char, 256> kSearchFold = MakeSearchFold();

}  // namespace

std::string FoldedUtf8(std::string_view cp1251) {
    std::string folded(cp1251);
    for (char& ch : folded) ch = static_cast<char>(kSearchFold[static_cast<unsigned char>(ch)]);
    return Utf8From1251(folded);
}

std::string FoldedFromUtf8(std::string_view utf8) { return FoldedUtf8(Cp1251FromUtf8(utf8)); }

// The text must not lie in `scratch`, which is cleared before the text is read.
void AppendFoldedFromUtf8(std::string_view utf8, std::string& out, std::string& scratch) {
    scratch.clear();
    AppendCp1251FromUtf8(utf8, scratch);
    for (char& ch : scratch) ch = static_cast<char>(kSearchFold[static_cast<unsigned char>(ch)]);
    AppendUtf8From1251(scratch, out);
}

// A "%s" without a value left vanishes, and surplus values are ignored, so a one-value pattern may
// be given two. Inserted values are not scanned again.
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
