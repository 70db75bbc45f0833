#pragma once
// Page geometries, font sets and the preview (owned by the rendering code).
#include <cstdint>

struct RenderState {
    // Filled by the rendering code: ScreenPage, PrinterPage, the preview bitmap.
};
