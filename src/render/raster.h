#pragma once
// Off-screen images drawn through the Device interface and read back as one bit per
// pixel; the platform supplies them through a RasterFactory.
#include <cstdint>
#include <memory>

#include "render/device.h"

class RasterDevice : public Device {
public:
    virtual std::uint32_t Width() const = 0;
    virtual std::uint32_t Height() const = 0;
    // Writes the image as rows of `stride` bytes, the leftmost pixel of a row in the
    // most significant bit of its first byte, 1 for black (any pixel darker than
    // mid-gray), 0 for white; padding bits are 0.
    virtual void CopyMonoBits(unsigned char* bits, std::uint32_t stride) = 0;
};

class RasterFactory {
public:
    virtual ~RasterFactory() = default;
    // A white image of width x height pixels.
    virtual std::unique_ptr<RasterDevice> CreateRaster(std::uint32_t width, std::uint32_t height) = 0;
};
