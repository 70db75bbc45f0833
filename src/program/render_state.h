#pragma once
// Page geometries, font sets and the preview (owned by the rendering code).
#include <cstdint>

#include "program/page_types.h"

// A one-bit bitmap: rows of `stride` bytes, the leftmost pixel in the most
// significant bit, 1 = black. The bits are a block of the program's heap.
struct MonoBitmap {
    unsigned char* bits = nullptr;
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::uint32_t stride = 0;
};

struct RenderState {
    ScreenPage screen;    // computed once at start-up
    PrinterPage printer;  // valid while DeviceReady is set
    MonoBitmap preview;   // exists exactly while ActShown is set
};
