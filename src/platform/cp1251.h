#pragma once
// Windows-1251 and Unicode, by table: the settings and lists hold Windows-1251 text,
// and files edited elsewhere may hold UTF-8 or UTF-16.
#include <array>
#include <cstddef>
#include <string>
#include <string_view>

// The character of a Windows-1251 byte; 0x98, which has none, stands for U+0098.
char32_t Cp1251ToUnicode(unsigned char c);
// The Windows-1251 byte of a character, or -1 when Windows-1251 cannot hold it.
int UnicodeToCp1251(char32_t u);
// Windows-1251 text as UTF-16, by table: one unit per byte (every character of the
// code page is a single unit), text.size() units written to out.
void Cp1251ToUtf16(std::string_view text, char16_t* out);

namespace cp1251_detail {
constexpr std::array<unsigned char, 256> MakeFold() {
    std::array<unsigned char, 256> t{};
    for (int i = 0; i < 256; ++i) t[i] = static_cast<unsigned char>(i);
    for (int i = 'A'; i <= 'Z'; ++i) t[i] = static_cast<unsigned char>(i + 32);
    for (int i = 0xC0; i <= 0xDF; ++i) t[i] = static_cast<unsigned char>(i + 32);  // А..Я
    // Ђ Ѓ Љ Њ Ќ Ћ Џ Ў Ј Ґ Ё Є Ї І Ѕ
    constexpr unsigned char pairs[][2] = {{0x80, 0x90}, {0x81, 0x83}, {0x8A, 0x9A}, {0x8C, 0x9C}, {0x8D, 0x9D},
                                          {0x8E, 0x9E}, {0x8F, 0x9F}, {0xA1, 0xA2}, {0xA3, 0xBC}, {0xA5, 0xB4},
                                          {0xA8, 0xB8}, {0xAA, 0xBA}, {0xAF, 0xBF}, {0xB2, 0xB3}, {0xBD, 0xBE}};
    for (const auto& p : pairs) t[p[0]] = p[1];
    return t;
}
inline constexpr std::array<unsigned char, 256> kFold = MakeFold();
}  // namespace cp1251_detail

// Letter case of Windows-1251 texts: Latin and Cyrillic capitals (Ё and the other
// Cyrillic letters of the code page included) fold to small letters.
inline unsigned char FoldCase1251(unsigned char c) { return cp1251_detail::kFold[c]; }
// Equal when every byte folds to the same byte.
bool EqualIgnoringCase1251(std::string_view a, std::string_view b);

// The character of the UTF-8 sequence at text[i] and its length n; false when the
// bytes there are no valid sequence (overlong forms and surrogates included).
bool DecodeUtf8(std::string_view text, std::size_t i, char32_t& u, std::size_t& n);
// Appends the UTF-8 form of u.
void PutUtf8(char32_t u, std::string& out);

// When text is valid UTF-8 holding at least one multi-byte sequence, puts its
// Windows-1251 form in out (a character Windows-1251 cannot hold becomes '?', as
// the Windows conversion's default character) and returns true; any other text
// (plain ASCII, invalid UTF-8) is left alone and false returned. For a file known
// to be UTF-8 (it begins with a byte-order mark) and for texts given in UTF-8.
bool Utf8ToCp1251(std::string_view text, std::string& out);
// A value of a Windows-1251 file that someone typed in a UTF-8 editor: taken as
// UTF-8 only where the Windows-1251 reading cannot be meant. Much Windows-1251 text
// is valid UTF-8 (the capitals В..Я are lead bytes, and №, «, », Ё, the dash and
// the no-break space continuation bytes: "Д№12", "Р№5"), so the text must be valid
// UTF-8, every character must be one Windows-1251 holds, and it must hold two
// Cyrillic letters (А..я, Ё, ё) in a row, each a two-byte sequence, as any typed
// Cyrillic word has. In Windows-1251 those four bytes read as "Р" or "С" followed by
// punctuation or a rare letter, twice in a row, in a text with no Cyrillic letter
// but Р, С, В, Т and в: no name, code or plate an office writes. Then its
// Windows-1251 form is put in out and true returned; otherwise false (read as is).
bool TypedUtf8ToCp1251(std::string_view text, std::string& out);
// Windows-1251 text in UTF-8; 0x98 becomes U+0098, so that it comes back.
std::string Cp1251ToUtf8(std::string_view text);

enum class Utf16Order { kLittle, kBig };
// A UTF-16 file is held as Windows-1251 text in which a character Windows-1251 has
// not (and U+0098, the stand-in of the byte 0x98) is written as the byte 0x98 and
// the four upper-case hex digits of its UTF-16 unit, one such escape per unit, so
// that every unit, a surrogate half without its partner included, is written back
// as it was.
constexpr char kUnitEscape = '\x98';
// UTF-16 code units (no byte-order mark) as held text; a last odd byte, half a
// unit, is dropped.
std::string Utf16ToHeld(std::string_view bytes, Utf16Order order);
// Held text as UTF-16 code units, without a byte-order mark; a 0x98 byte that does
// not start an escape is U+0098.
std::string HeldToUtf16(std::string_view text, Utf16Order order);
// Windows-1251 text as held text: each 0x98 byte escaped.
std::string ToHeld(std::string_view text);
// Held text as Windows-1251, as the Windows functions convert for a program of the
// code page: each escape becomes '?'. False, out untouched, when there is none.
bool HeldToCp1251(std::string_view text, std::string& out);
