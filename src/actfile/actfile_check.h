#pragma once
// The checks a file must pass before its bytes become the act image.
//
// File layout (little-endian, 1..746 bytes): the act image from offset 0 to
// freePos - 1, then the trailer "_am\0" at freePos, so the first word equals
// the size - 4. See act/act_image.h for the image fields.
#include <cstddef>
#include <cstdint>

constexpr std::size_t kActFileMaxSize = 746;
constexpr unsigned char kActFileTrailer[4] = {0x5F, 0x61, 0x6D, 0x00};  // "_am" and its zero byte

// The first check an act file fails, in the order they are made.
enum class ActFileCheck {
    Ok,
    Size,        // empty, or more than kActFileMaxSize bytes
    FirstWord,   // no whole first word, or it is not the size - 4
    Trailer,     // the last four bytes are not the trailer
    Rows,        // rowCount not 1..5, or the rows run into the trailer
    References,  // dateText or supplier 0, or a reference at or past the trailer
    Grades,      // a row without a grade reference
};

// Checks size bytes at data. Reads nothing outside them, whatever they hold;
// when the result is Ok, every reference lies inside the file and every text
// is ended by a zero byte inside it.
ActFileCheck CheckActFile(const unsigned char* data, std::size_t size);
