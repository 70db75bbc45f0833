#include "register/text_utf8.h"

#include "platform/cp1251.h"

std::string FoldedUtf8(std::string_view cp1251) {
    std::string folded(cp1251);
    for (char& ch : folded) ch = static_cast<char>(FoldCase1251(static_cast<unsigned char>(ch)));
    return Utf8From1251(folded);
}

std::string FoldedFromUtf8(std::string_view utf8) { return FoldedUtf8(Cp1251FromUtf8(utf8)); }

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
