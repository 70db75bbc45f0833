#pragma once
#include <cstdint>
struct Program;

// Screen geometry, preview size and screen fonts from the screen's dots per inch.
void ComputeScreenPage(Program& p, std::uint32_t dpiX, std::uint32_t dpiY);
// Draws the act image into the preview bitmap and enables the commands that need an act.
void BuildPreview(Program& p);
// Takes the shown act off the screen; does nothing when none is shown.
void DiscardPreview(Program& p);
