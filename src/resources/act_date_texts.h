#pragma once
// Windows-1251 texts of the act's date line.

// Month names in the form used after a day number ("3 марта"), January first.
extern const char* const kMonthGenitive1251[12];
// " г. " — follows the year in the date text.
extern const char kYearSuffix1251[];
