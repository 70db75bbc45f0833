#pragma once
// Shrinking a one-bit bitmap the way a monochrome stretch copy does by default
// (BLACKONWHITE): a destination pixel is black when any of the source pixels it
// replaces is black, so thin black lines survive the squeeze.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "program/render_state.h"

// Rows of a one-bit bitmap padded to 32 bits.
inline std::uint32_t MonoStride(std::uint32_t width) { return (width + 31) / 32 * 4; }

inline bool MonoPixel(const MonoBitmap& b, std::uint32_t x, std::uint32_t y) {
    return (b.bits[static_cast<std::size_t>(y) * b.stride + x / 8] >> (7 - x % 8)) & 1;
}

// Writes src shrunk to dstW x dstH (each at most the source's size, at least 1) into
// dst, rows of dstStride bytes, in the same bit order.
inline void SqueezeMono(const MonoBitmap& src, std::uint32_t dstW, std::uint32_t dstH, unsigned char* dst,
                        std::uint32_t dstStride) {
    for (std::uint32_t y = 0; y < dstH; ++y) {
        unsigned char* row = dst + static_cast<std::size_t>(y) * dstStride;
        std::memset(row, 0, dstStride);
        const std::uint32_t y0 = static_cast<std::uint32_t>(std::uint64_t{y} * src.height / dstH);
        std::uint32_t y1 = static_cast<std::uint32_t>(std::uint64_t{y + 1} * src.height / dstH);
        if (y1 <= y0) y1 = y0 + 1;
        for (std::uint32_t x = 0; x < dstW; ++x) {
            const std::uint32_t x0 = static_cast<std::uint32_t>(std::uint64_t{x} * src.width / dstW);
            std::uint32_t x1 = static_cast<std::uint32_t>(std::uint64_t{x + 1} * src.width / dstW);
            if (x1 <= x0) x1 = x0 + 1;
            bool black = false;
            for (std::uint32_t sy = y0; sy < y1 && sy < src.height && !black; ++sy)
                for (std::uint32_t sx = x0; sx < x1 && sx < src.width && !black; ++sx) black = MonoPixel(src, sx, sy);
            if (black) row[x / 8] |= static_cast<unsigned char>(0x80u >> (x % 8));
        }
    }
}
