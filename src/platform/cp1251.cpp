/*
 * Converts text between Windows-1251, UTF-8, UTF-16 and the held form, going through Unicode
 * characters one at a time. ToUnicode and UnicodeToCp1251 undo each other for all 256 bytes, which
 * the round trips depend on. The two readers of UTF-8 first check the whole text and then convert
 * it in a second pass, so a refused text leaves the output as it was. The held form rests on
 * EscapeAt and PutEscape agreeing on one five-byte escape.
 */
#include "platform/cp1251.h"

#include <array>
#include <cstdint>

namespace {

// clang-format off
constexpr char16_t kHigh[128] = {
    0x0402, 0x0403, 0x201A, 0x0453, 0x201E, 0x2026, 0x2020, 0x2021,
    0x20AC, 0x2030, 0x0409, 0x2039, 0x040A, 0x040C, 0x040B, 0x040F,
    0x0452, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x0098, 0x2122, 0x0459, 0x203A, 0x045A, 0x045C, 0x045B, 0x045F,
    0x00A0, 0x040E, 0x045E, 0x0408, 0x00A4, 0x0490, 0x00A6, 0x00A7,
    0x0401, 0x00A9, 0x0404, 0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x0407,
    0x00B0, 0x00B1, 0x0406, 0x0456, 0x0491, 0x00B5, 0x00B6, 0x00B7,
    0x0451, 0x2116, 0x0454, 0x00BB, 0x0458, 0x0405, 0x0455, 0x0457,
};
// clang-format on

constexpr char32_t ToUnicode(unsigned char c) {
    if (c < 0x80) return c;
    // The top 64 bytes follow Unicode order from А to я: 0xE0 gives 0x0410 + 0x20 = 0x0430, а. The
    // table is needed just for 0x80..0xBF.
    if (c >= 0xC0) return 0x0410 + (c - 0xC0);
    return kHigh[c - 0x80];
}

constexpr std::array<char16_t, 256> MakeUtf16() {
    std::array<char16_t, 256> t{};
    for (int c = 0; c < 256; ++c) t[c] = static_cast<char16_t>(ToUnicode(static_cast<unsigned char>(c)));
    return t;
}
// Filled at compile time, so Cp1251ToUtf16 does one lookup per byte with no branches.
constexpr std::array<char16_t, 256> kUtf16 = MakeUtf16();

}  // namespace

char32_t Cp1251ToUnicode(unsigned char c) { return ToUnicode(c); }

void Cp1251ToUtf16(std::string_view text, char16_t* out) {
    for (const char c : text) *out++ = kUtf16[static_cast<unsigned char>(c)];
}

int UnicodeToCp1251(char32_t u) {
    if (u < 0x80) return static_cast<int>(u);
    if (u >= 0x0410 && u <= 0x044F) return static_cast<int>(u - 0x0410 + 0xC0);
    for (int i = 0; i < 64; ++i) {
        if (kHigh[i] == u) return 0x80 + i;
    }
    return -1;
}

// i must be below text.size(). On false, u and n may hold partial values and must not be used to
// step on.
bool DecodeUtf8(std::string_view text, std::size_t i, char32_t& u, std::size_t& n) {
    const auto c = static_cast<unsigned char>(text[i]);
    char32_t min = 0;
    if (c < 0x80) {
        u = c, n = 1;
        return true;
    }
    // 0xC0 and 0xC1 could begin nothing but overlong forms, so they fall through to false, as do
    // stray continuation bytes 0x80..0xBF.
    if (c >= 0xC2 && c <= 0xDF) {
        n = 2, u = c & 0x1F, min = 0x80;
    } else if (c >= 0xE0 && c <= 0xEF) {
        n = 3, u = c & 0x0F, min = 0x800;
    } else if (c >= 0xF0 && c <= 0xF4) {
        n = 4, u = c & 0x07, min = 0x10000;
    } else {
        return false;
    }
    if (i + n > text.size()) return false;
    for (std::size_t k = 1; k < n; ++k) {
        const auto d = static_cast<unsigned char>(text[i + k]);
        if ((d & 0xC0) != 0x80) return false;
        u = (u << 6) | (d & 0x3F);
    }
    // min catches the overlong forms the lead byte lets through: E0 80 80 decodes to 0, below
    // 0x800. ED A0 80 gives the surrogate 0xD800, and F4 90 80 80 gives 0x110000, past the last
    // character.
    return u >= min && u <= 0x10FFFF && (u < 0xD800 || u > 0xDFFF);
}

bool Utf8ToCp1251(std::string_view text, std::string& out) {
    // Checked whole first: most texts are ASCII or Windows-1251 and are left alone.
    bool multiByte = false;
    char32_t u = 0;
    std::size_t n = 0;
    for (std::size_t i = 0; i < text.size(); i += n) {
        if (static_cast<unsigned char>(text[i]) < 0x80) {
            n = 1;
            continue;
        }
        if (!DecodeUtf8(text, i, u, n)) return false;
        multiByte = true;
    }
    if (!multiByte) return false;
    // out is emptied while text is still to be read, so text must not be a view of out.
    out.clear();
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); i += n) {
        // The result can be ignored because the first pass has decoded these same sequences.
        DecodeUtf8(text, i, u, n);
        const int b = UnicodeToCp1251(u);
        out += b < 0 ? '?' : static_cast<char>(b);
    }
    return true;
}

namespace {

bool IsCyrillicLetter(char32_t u) { return (u >= 0x0410 && u <= 0x044F) || u == 0x0401 || u == 0x0451; }

}  // namespace

bool TypedUtf8ToCp1251(std::string_view text, std::string& out) {
    bool word = false;       // two two-byte Cyrillic letters in a row seen
    bool lastLetter = false;  // the previous character was one
    char32_t u = 0;
    std::size_t n = 0;
    for (std::size_t i = 0; i < text.size(); i += n) {
        // One character without a Windows-1251 byte refuses the whole text, where Utf8ToCp1251
        // would write '?'.
        if (!DecodeUtf8(text, i, u, n) || UnicodeToCp1251(u) < 0) return false;
        const bool letter = n == 2 && IsCyrillicLetter(u);
        // The letters must be adjacent: D0 9F D1 80 (П, р) sets word, while a space or digit
        // between them resets lastLetter.
        word = word || (letter && lastLetter);
        lastLetter = letter;
    }
    if (!word) return false;
    out.clear();
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); i += n) {
        DecodeUtf8(text, i, u, n);
        out += static_cast<char>(UnicodeToCp1251(u));
    }
    return true;
}

std::string Cp1251ToUtf8(std::string_view text) {
    std::string out;
    out.reserve(text.size() * 2);
    for (const char c : text) PutUtf8(Cp1251ToUnicode(static_cast<unsigned char>(c)), out);
    return out;
}

// Shifts bind tighter than |: U+0416 gives 0xC0 | 0x10 = D0, then 0x80 | 0x16 = 96. u is not
// checked, so a surrogate would be written as three bytes.
void PutUtf8(char32_t u, std::string& out) {
    if (u < 0x80) {
        out += static_cast<char>(u);
    } else if (u < 0x800) {
        out += static_cast<char>(0xC0 | u >> 6);
        out += static_cast<char>(0x80 | (u & 0x3F));
    } else if (u < 0x10000) {
        out += static_cast<char>(0xE0 | u >> 12);
        out += static_cast<char>(0x80 | (u >> 6 & 0x3F));
        out += static_cast<char>(0x80 | (u & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | u >> 18);
        out += static_cast<char>(0x80 | (u >> 12 & 0x3F));
        out += static_cast<char>(0x80 | (u >> 6 & 0x3F));
        out += static_cast<char>(0x80 | (u & 0x3F));
    }
}

namespace {

void PutUnit(char32_t unit, Utf16Order order, std::string& out) {
    const char lo = static_cast<char>(unit & 0xFF), hi = static_cast<char>(unit >> 8 & 0xFF);
    if (order == Utf16Order::kLittle) {
        out += lo;
        out += hi;
    } else {
        out += hi;
        out += lo;
    }
}

constexpr char kHex[] = "0123456789ABCDEF";

// Lower-case digits are refused, matching what PutEscape writes.
int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// The unit of the escape at text[i], or -1 when none starts there.
long EscapeAt(std::string_view text, std::size_t i) {
    // An escape takes five bytes, the mark and four digits, so one cut short by the end of the
    // text is none.
    if (text[i] != kUnitEscape || i + 5 > text.size()) return -1;
    long unit = 0;
    for (std::size_t k = 1; k <= 4; ++k) {
        const int d = HexDigit(text[i + k]);
        if (d < 0) return -1;
        unit = unit << 4 | d;
    }
    return unit;
}

void PutEscape(char32_t unit, std::string& out) {
    out += kUnitEscape;
    // Highest digit first: the unit 0x4E2D becomes the mark followed by "4E2D".
    for (int shift = 12; shift >= 0; shift -= 4) out += kHex[unit >> shift & 0xF];
}

}  // namespace

std::string Utf16ToHeld(std::string_view bytes, Utf16Order order) {
    std::string out;
    out.reserve(bytes.size() / 2);
    for (std::size_t i = 0; i + 1 < bytes.size(); i += 2) {
        const auto a = static_cast<unsigned char>(bytes[i]), b = static_cast<unsigned char>(bytes[i + 1]);
        const auto unit = static_cast<char32_t>(order == Utf16Order::kLittle ? a | b << 8 : b | a << 8);
        // U+0098 would map to the mark byte itself, and four hex digits after it would then read
        // back as an escape, so it is written as one.
        const int c = unit == 0x98 ? -1 : UnicodeToCp1251(unit);  // a surrogate half never maps
        if (c < 0) PutEscape(unit, out);
        else out += static_cast<char>(c);
    }
    return out;
}

std::string HeldToUtf16(std::string_view text, Utf16Order order) {
    std::string out;
    out.reserve(text.size() * 2);
    for (std::size_t i = 0; i < text.size(); ++i) {
        const long unit = EscapeAt(text, i);
        if (unit >= 0) {
            PutUnit(static_cast<char32_t>(unit), order, out);
            // With the loop's own step this passes all five bytes of the escape.
            i += 4;
        } else {
            PutUnit(Cp1251ToUnicode(static_cast<unsigned char>(text[i])), order, out);
        }
    }
    return out;
}

std::string ToHeld(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        // The mark becomes the mark and "0098", which HeldToUtf16 turns back into U+0098.
        if (c == kUnitEscape) PutEscape(0x98, out);
        else out += c;
    }
    return out;
}

bool HeldToCp1251(std::string_view text, std::string& out) {
    if (text.find(kUnitEscape) == std::string_view::npos) return false;
    // Built aside and moved at the end, so text may be a view of out.
    std::string held;
    held.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        const long unit = EscapeAt(text, i);
        if (unit < 0) {
            held += text[i];
            continue;
        }
        // The escape of 0x98 gives its byte back, undoing ToHeld; any other becomes '?'.
        held += unit == 0x98 ? kUnitEscape : '?';
        i += 4;
        // A surrogate pair is one character: one '?'.
        if (unit >= 0xD800 && unit <= 0xDBFF && i + 1 < text.size()) {
            // i now stands on the last digit, so a partner would start at i + 1. D83D followed by
            // DE00 gives one '?', and a half without its partner gives one of its own.
            const long low = EscapeAt(text, i + 1);
            if (low >= 0xDC00 && low <= 0xDFFF) i += 5;
        }
    }
    out = std::move(held);
    return true;
}

bool EqualIgnoringCase1251(std::string_view a, std::string_view b) {
    // Folding maps one byte to one byte, so texts of different length cannot be equal.
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (FoldCase1251(static_cast<unsigned char>(a[i])) != FoldCase1251(static_cast<unsigned char>(b[i])))
            return false;
    }
    return true;
}
