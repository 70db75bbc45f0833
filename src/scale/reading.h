#pragma once
// One weight read from a scale indicator, and the families of formats indicators send.
#include <cstdint>
#include <string_view>

// The format families. Auto: recognised from the bytes.
enum class ScaleProtocol : std::uint8_t {
    Auto,
    Text,     // continuous lines "ST,GS,+0012340kg": status, mode, signed weight and unit
    Frame,    // continuous STX..CR frames: three status bytes, 6 weight and 6 tare digits, optional checksum
    Request,  // the program asks ("SI"), the indicator answers "S S     12340 kg" or "S D ..."
};

// The settings file's names: "auto", "text", "frame", "request".
std::string_view ProtocolName(ScaleProtocol protocol);
// False (protocol unchanged) for an unknown name; letter case is ignored.
bool ParseProtocol(std::string_view name, ScaleProtocol& protocol);

struct ScaleReading {
    bool valid = false;     // false: nothing read yet
    std::int64_t kg = 0;    // the weight in whole kilograms (negative below zero)
    std::int64_t tareKg = 0;
    bool stable = false;    // not moving
    bool overload = false;  // over (or under) the indicator's range: the weight means nothing
    bool net = false;       // the indicator shows the net weight
    std::int64_t timeMs = 0;  // steady-clock milliseconds when the reading's last byte arrived
};

// What F9 and the reading line make of a reading at a given time.
enum class ScaleVerdict : std::uint8_t {
    NoLink,    // no connection, or nothing read
    Stale,     // the last reading is older than kScaleFreshMs
    Overload,
    Moving,
    Negative,  // below zero
    Stable,    // a weight that may enter an act
};

// A reading older than this is not taken (ms).
constexpr std::int64_t kScaleFreshMs = 1000;

ScaleVerdict Judge(const ScaleReading& reading, bool connected, std::int64_t nowMs);
