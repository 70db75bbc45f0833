#pragma once
// Windows-1251 <-> UTF-8 for the register's texts (the database keeps UTF-8).
#include <string>
#include <string_view>

std::string Utf8From1251(std::string_view cp1251);
// A character Windows-1251 cannot hold, or a malformed sequence, becomes '?'.
std::string Cp1251FromUtf8(std::string_view utf8);
// The folded form the register searches: Latin and Cyrillic letters in lower case, UTF-8.
std::string FoldedUtf8(std::string_view cp1251);

#include <initializer_list>
// The pattern with each "%s" replaced by the next value, in turn.
std::string FillText(const char* pattern, std::initializer_list<std::string> values);
