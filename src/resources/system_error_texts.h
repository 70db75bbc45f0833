#pragma once

#include <string>

// The text of a system error code, as the program shows it (UTF-8): Russian for the
// codes a file, folder or disk operation gives, the C library's text for the rest.
std::string SystemErrorText(int code);
