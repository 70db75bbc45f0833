#pragma once
// What the INI fuzz targets' models share, kept apart from src/ so that the reader
// is checked against them: the small tables of section and key names the operations
// address (case, blanks and the empty name included), the blanks around names and
// values, and what a stored value reads back as.
#include <algorithm>
#include <cstddef>
#include <iterator>
#include <string>
#include <string_view>

inline const char* const kSections[] = {"S", "s", " S ", "Common", "Postav", "\xCF\xEE\xF1\xF2", "\xEF\xEE\xF1\xD2",
                                        ""};
inline const char* const kKeys[] = {"k", "K", " k ", "1", "2", "Dst", "", "a"};
inline constexpr std::size_t kSectionCount = std::size(kSections);
inline constexpr std::size_t kKeyCount = std::size(kKeys);

// The bytes dropped around a name or a value.
inline bool Blank(unsigned char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f' || c == 0x1a; }

inline std::string_view Trim(std::string_view s) {
    while (!s.empty() && Blank(static_cast<unsigned char>(s.front()))) s.remove_prefix(1);
    while (!s.empty() && Blank(static_cast<unsigned char>(s.back()))) s.remove_suffix(1);
    return s;
}

// What a value already without its blanks reads back as with a 256-byte buffer:
// a matching pair of quotes removed, cut to 255 characters.
inline std::string ReadTrimmed(std::string_view s) {
    bool quoted = false;
    if (s.size() >= 2 && (s[0] == '"' || s[0] == '\'') && s.back() == s[0]) {
        quoted = true;
        s.remove_prefix(1);
    }
    std::size_t n = std::min<std::size_t>(s.size(), 255);
    if (quoted && 256 >= s.size() && n > 0) --n;
    return std::string(s.substr(0, n));
}

// What reading back a value written as `s` gives with a 256-byte buffer.
inline std::string ReadRule(std::string_view s) { return ReadTrimmed(Trim(s)); }
