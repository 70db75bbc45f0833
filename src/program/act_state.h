#pragma once
// The act being edited, the row editor's buffer and the act image.
#include <cstdint>

struct ActRow {
    const char* grade = nullptr;  // entry of GostList, or none
    std::uint32_t gross = 0, tare = 0, contamination = 0;
};

struct ActDraft {
    const char* supplier = nullptr;  // entry of SupplierList, or none
    char* contract = nullptr;        // the draft's own heap copy, or none
    const char* vehicle = nullptr;   // entry of VehicleList, or none
    std::uint32_t rowCount = 0;      // 0..5
    ActRow rows[5];
};

struct CurrentRow {
    std::uint32_t rowNumber = 1;  // 1..5, at most rowCount + 1
    const char* grade = nullptr;
    std::uint32_t gross = 0, tare = 0, contamination = 0;
};

// Little-endian block of at most 746 bytes; references are 32-bit offsets from its start.
constexpr std::uint32_t kActImageSize = 746;
struct ActImage {
    unsigned char bytes[kActImageSize] = {};
};

struct ActState {
    ActDraft draft;
    CurrentRow row;
    std::uint8_t rowChanged = 0;
    ActImage image;
};
