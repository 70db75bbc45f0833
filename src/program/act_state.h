#pragma once
// The act being edited, the row editor's buffer and the act image.
#include <cstdint>
#include <string>

// Where a row's weights came from (ActRow::weightSources bits); neither bit: typed.
enum WeightSource : std::uint8_t {
    kGrossFromScale = 0x01,
    kTareFromScale = 0x02,
    kTareStored = 0x04,  // the vehicle's tare kept from its last act
};

struct ActRow {
    const char* grade = nullptr;  // entry of GostList, or none
    std::uint32_t gross = 0, tare = 0, contamination = 0;
    std::uint8_t weightSources = 0;  // WeightSource bits; not part of the act image
};

struct ActDraft {
    const char* supplier = nullptr;  // entry of SupplierList, or none
    char* contract = nullptr;        // the draft's own heap copy, or none
    const char* vehicle = nullptr;   // entry of VehicleList, or none
    std::uint32_t rowCount = 0;      // 0..5
    ActRow rows[5];
};

// No weight of the row editor came from the scale.
constexpr std::uint32_t kNoScaleWeight = 0xFFFFFFFFu;

struct CurrentRow {
    std::uint32_t rowNumber = 1;  // 1..5, at most rowCount + 1
    const char* grade = nullptr;
    std::uint32_t gross = 0, tare = 0, contamination = 0;
    // The weights F9 put into the fields: a field still holding its value came from
    // the scale; kNoScaleWeight: typed.
    std::uint32_t scaleGross = kNoScaleWeight, scaleTare = kNoScaleWeight;
    // The vehicle's stored tare, when the key put it into the tare field.
    std::uint32_t storedTare = kNoScaleWeight;
};

// Little-endian block of at most 746 bytes; references are 32-bit offsets from its start.
constexpr std::uint32_t kActImageSize = 746;
struct ActImage {
    unsigned char bytes[kActImageSize] = {};
};

// The act taken from the register to be printed again: its entry (0: none), the
// image it was taken as, and the recipient recorded with it (UTF-8). It is printed
// so while the current image is that one.
struct ActReprint {
    std::int64_t entry = 0;
    ActImage image;
    std::string recipient;
};

struct ActState {
    ActDraft draft;
    CurrentRow row;
    std::uint8_t rowChanged = 0;
    ActImage image;
    ActReprint reprint;
    // The register's annulled act the draft was taken from by "Исправить" (its entry;
    // 0: none): the act prepared from it is recorded as replacing that one.
    std::int64_t replaces = 0;
};
