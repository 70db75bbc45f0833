#pragma once
// Windows-1251 <-> UTF-8 where a text crosses from the core's Windows-1251 (the
// INI files, the act image, the dialogs, the printed sheet) to UTF-8 (the register,
// the command line, the CSV) and back.
#include <string>
#include <string_view>

std::string Utf8From1251(std::string_view cp1251);
// A character Windows-1251 cannot hold, or a malformed sequence, becomes '?'.
std::string Cp1251FromUtf8(std::string_view utf8);
// The same, appended to `out` (no allocation once `out` has grown to the size).
void AppendUtf8From1251(std::string_view cp1251, std::string& out);
void AppendCp1251FromUtf8(std::string_view utf8, std::string& out);
