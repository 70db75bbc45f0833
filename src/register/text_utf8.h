#pragma once
// The register's texts: the folded form its search runs over, and the texts made
// from patterns.
#include <string>
#include <string_view>

#include "platform/cp1251_utf8.h"

// The folded form the register searches: Latin and Cyrillic letters in lower case
// (those of Windows-1251), ё as е, and the Latin letters that look like Cyrillic ones
// (A B C E H K M O P T X Y, either case) as those; UTF-8; from a Windows-1251 text and
// from a UTF-8 one.
std::string FoldedUtf8(std::string_view cp1251);
std::string FoldedFromUtf8(std::string_view utf8);
// FoldedFromUtf8 appended to `out`, through `scratch` (both reused without allocating).
void AppendFoldedFromUtf8(std::string_view utf8, std::string& out, std::string& scratch);

#include <initializer_list>
// The pattern with each "%s" replaced by the next value, in turn.
std::string FillText(const char* pattern, std::initializer_list<std::string> values);
