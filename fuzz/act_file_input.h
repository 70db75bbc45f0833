#pragma once
// The fuzzed bytes with the act file's own framing made right (the free-position word
// pointing at a trailer that is there), so that the checks past the framing are reached.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "actfile/actfile_check.h"

// Empty when the input cannot hold the framing or is longer than an act file.
inline std::vector<unsigned char> WithValidFraming(const std::uint8_t* data, std::size_t size) {
    if (size < 8 || size > kActFileMaxSize) return {};
    std::vector<unsigned char> fixed(data, data + size);
    const std::uint32_t freePos = static_cast<std::uint32_t>(size - 4);
    for (int i = 0; i < 4; ++i) fixed[i] = static_cast<unsigned char>(freePos >> (8 * i));
    std::memcpy(fixed.data() + freePos, kActFileTrailer, 4);
    return fixed;
}
