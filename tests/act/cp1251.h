#pragma once
// Test texts are written in UTF-8; the program keeps Windows-1251.
#include <QString>
#include <string>

#include "qt/codepage_qt.h"

inline std::string W(const char* utf8) { return FromUnicode(QString::fromUtf8(utf8)); }
