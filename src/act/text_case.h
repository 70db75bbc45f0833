#pragma once
// Letter case of Windows-1251 texts: Latin and Cyrillic letters (Ё/ё and the
// other Cyrillic letters of the code page included) fold to lower case.
#include <string_view>

unsigned char FoldCase1251(unsigned char c);
// Equal when every byte folds to the same byte.
bool EqualIgnoringCase1251(std::string_view a, std::string_view b);
