#pragma once
#include <cstdint>
struct Program;

// Screen geometry, preview size and screen fonts from the screen's dots per inch.
void ComputeScreenPage(Program& p, std::uint32_t dpiX, std::uint32_t dpiY);
// Draws the act image into the preview bitmap and enables the commands that need an act.
void BuildPreview(Program& p);
// Takes the shown act off the screen; does nothing when none is shown.
void DiscardPreview(Program& p);

// Where the preview goes in a client area of clientW x clientH pixels: in each
// direction on its own, centred at its own size when the client is larger, squeezed
// to the client from 0 otherwise.
struct PreviewPlacement {
    std::int32_t x = 0, y = 0, width = 0, height = 0;
};
inline PreviewPlacement PlacePreview(std::int32_t clientW, std::int32_t clientH, std::uint32_t previewW,
                                     std::uint32_t previewH) {
    const auto axis = [](std::int32_t client, std::uint32_t preview, std::int32_t& pos, std::int32_t& size) {
        if (client > 0 && static_cast<std::uint32_t>(client) > preview) {
            pos = static_cast<std::int32_t>((static_cast<std::uint32_t>(client) - preview) / 2);
            size = static_cast<std::int32_t>(preview);
        } else {
            pos = 0;
            size = client > 0 ? client : 0;
        }
    };
    PreviewPlacement place;
    axis(clientW, previewW, place.x, place.width);
    axis(clientH, previewH, place.y, place.height);
    return place;
}
