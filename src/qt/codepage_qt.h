#pragma once
// Windows-1251 <-> Unicode. The only place where the program's texts become QString
// and back.
#include <QString>
#include <string>
#include <string_view>

QString ToUnicode(std::string_view cp1251);
// Each character Windows-1251 cannot hold becomes '?'; *lossless tells whether any did.
std::string FromUnicode(const QString& text, bool* lossless = nullptr);
// Whether the character (a whole code point; surrogates count as not held) has a
// Windows-1251 byte.
bool IsRepresentable(char32_t codePoint);
// The text without the characters Windows-1251 cannot hold.
QString KeepRepresentable(const QString& text);
