#pragma once
// Windows-1251 and Unicode, by table: the settings and lists hold Windows-1251 text,
// and files edited elsewhere may hold UTF-8 or UTF-16.
#include <string>
#include <string_view>

// The character of a Windows-1251 byte; 0x98, which has none, stands for U+0098.
char32_t Cp1251ToUnicode(unsigned char c);
// The Windows-1251 byte of a character, or -1 when Windows-1251 cannot hold it.
int UnicodeToCp1251(char32_t u);

// When text is valid UTF-8 holding at least one multi-byte sequence, puts its
// Windows-1251 form in out (a character Windows-1251 cannot hold becomes '?', as
// the Windows conversion's default character) and returns true; any other text
// (plain ASCII, or Windows-1251 text, which is practically never valid UTF-8) is
// left alone and false returned.
bool Utf8ToCp1251(std::string_view text, std::string& out);

// Windows-1251 text as UTF-8.
std::string Cp1251ToUtf8(std::string_view text);

enum class Utf16Order { kLittle, kBig };
// UTF-16 code units (no byte-order mark) as UTF-8. A surrogate half without its
// partner is kept in the three-byte form UTF-8 does not allow (so that it is written
// back as it was); a last odd byte, half a unit, is dropped.
std::string Utf16ToUtf8(std::string_view bytes, Utf16Order order);
// UTF-8 text (surrogate halves allowed, see Utf16ToUtf8) as UTF-16 code units,
// without a byte-order mark; a run of bytes 0x80..0xFF that is no UTF-8 is taken as
// Windows-1251.
std::string MixedToUtf16(std::string_view text, Utf16Order order);
