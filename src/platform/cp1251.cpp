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

}  // namespace

char32_t Cp1251ToUnicode(unsigned char c) {
    if (c < 0x80) return c;
    if (c >= 0xC0) return 0x0410 + (c - 0xC0);
    return kHigh[c - 0x80];
}

int UnicodeToCp1251(char32_t u) {
    if (u < 0x80) return static_cast<int>(u);
    if (u >= 0x0410 && u <= 0x044F) return static_cast<int>(u - 0x0410 + 0xC0);
    for (int i = 0; i < 64; ++i) {
        if (kHigh[i] == u) return 0x80 + i;
    }
    return -1;
}

namespace {

// The character of the UTF-8 sequence at text[i], its length in n; false when the
// bytes there are no valid sequence (overlong forms, and surrogates unless allowed).
bool DecodeUtf8(std::string_view text, std::size_t i, char32_t& u, std::size_t& n, bool surrogates = false) {
    const auto c = static_cast<unsigned char>(text[i]);
    char32_t min = 0;
    if (c < 0x80) {
        u = c, n = 1;
        return true;
    }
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
    return u >= min && u <= 0x10FFFF && (surrogates || u < 0xD800 || u > 0xDFFF);
}

}  // namespace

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
    out.clear();
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); i += n) {
        DecodeUtf8(text, i, u, n);
        const int b = UnicodeToCp1251(u);
        out += b < 0 ? '?' : static_cast<char>(b);
    }
    return true;
}

namespace {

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

void PutUtf16(char32_t u, Utf16Order order, std::string& out) {
    auto unit = [&](char32_t w) {
        const char lo = static_cast<char>(w & 0xFF), hi = static_cast<char>(w >> 8);
        if (order == Utf16Order::kLittle) {
            out += lo;
            out += hi;
        } else {
            out += hi;
            out += lo;
        }
    };
    if (u < 0x10000) {
        unit(u);
    } else {
        unit(0xD800 + ((u - 0x10000) >> 10));
        unit(0xDC00 + ((u - 0x10000) & 0x3FF));
    }
}

}  // namespace

std::string Cp1251ToUtf8(std::string_view text) {
    std::string out;
    out.reserve(text.size() * 2);
    for (char c : text) PutUtf8(Cp1251ToUnicode(static_cast<unsigned char>(c)), out);
    return out;
}

std::string Utf16ToUtf8(std::string_view bytes, Utf16Order order) {
    std::string out;
    out.reserve(bytes.size());
    const std::size_t units = bytes.size() / 2;
    auto unit = [&](std::size_t i) {
        const auto a = static_cast<unsigned char>(bytes[2 * i]), b = static_cast<unsigned char>(bytes[2 * i + 1]);
        return static_cast<char32_t>(order == Utf16Order::kLittle ? a | b << 8 : b | a << 8);
    };
    for (std::size_t i = 0; i < units; ++i) {
        char32_t u = unit(i);
        if (u >= 0xD800 && u <= 0xDBFF && i + 1 < units) {
            const char32_t low = unit(i + 1);
            if (low >= 0xDC00 && low <= 0xDFFF) {
                u = 0x10000 + ((u - 0xD800) << 10) + (low - 0xDC00);
                ++i;
            }
        }
        PutUtf8(u, out);
    }
    return out;
}

std::string MixedToUtf16(std::string_view text, Utf16Order order) {
    std::string out;
    out.reserve(text.size() * 2);
    for (std::size_t i = 0; i < text.size();) {
        std::size_t end = i;
        while (end < text.size() && static_cast<unsigned char>(text[end]) >= 0x80) ++end;
        if (end == i) {
            PutUtf16(static_cast<unsigned char>(text[i++]), order, out);
            continue;
        }
        const std::string_view run = text.substr(i, end - i);
        char32_t u = 0;
        std::size_t n = 0;
        bool utf8 = true;
        for (std::size_t k = 0; utf8 && k < run.size(); k += n) utf8 = DecodeUtf8(run, k, u, n, true);
        for (std::size_t k = 0; k < run.size(); k += n) {
            if (utf8) {
                DecodeUtf8(run, k, u, n, true);
            } else {
                u = Cp1251ToUnicode(static_cast<unsigned char>(run[k]));
                n = 1;
            }
            PutUtf16(u, order, out);
        }
        i = end;
    }
    return out;
}
