#pragma once
// Windows-1251 and Unicode, by table: the settings and lists hold Windows-1251 text,
// and files edited elsewhere may hold UTF-8 or UTF-16.
#include <cstddef>
#include <string>
#include <string_view>

// The character of a Windows-1251 byte; 0x98, which has none, stands for U+0098.
char32_t Cp1251ToUnicode(unsigned char c);
// The Windows-1251 byte of a character, or -1 when Windows-1251 cannot hold it.
int UnicodeToCp1251(char32_t u);

// The character of the UTF-8 sequence at text[i] and its length n; false when the
// bytes there are no valid sequence (overlong forms and surrogates included).
bool DecodeUtf8(std::string_view text, std::size_t i, char32_t& u, std::size_t& n);
// Appends the UTF-8 form of u.
void PutUtf8(char32_t u, std::string& out);

// When text is valid UTF-8 holding at least one multi-byte sequence, puts its
// Windows-1251 form in out (a character Windows-1251 cannot hold becomes '?', as
// the Windows conversion's default character) and returns true; any other text
// (plain ASCII, or Windows-1251 text, which is practically never valid UTF-8) is
// left alone and false returned.
bool Utf8ToCp1251(std::string_view text, std::string& out);

// Windows-1251 text as UTF-8.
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
