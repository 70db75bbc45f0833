#pragma once
// A small indicator simulator for the tests and benchmarks: the bytes each format
// family sends for a weight.
#include <cstdint>
#include <string>

enum class SimFormat {
    Text,           // "ST,GS,+0012340kg\r\n"
    Frame,          // STX, status bytes, 6 + 6 digits, CR
    FrameChecksum,  // the same with the checksum byte after CR
    Answer,         // "S S     12340 kg\r\n" (the answer to a request)
};

struct SimWeight {
    std::int64_t kg = 0;
    bool stable = true;
    bool overload = false;
    bool tonnes = false;  // the indicator shows tonnes with three decimals
    bool net = false;
    std::int64_t tareKg = 0;
};

std::string SimMessage(SimFormat format, const SimWeight& w);
