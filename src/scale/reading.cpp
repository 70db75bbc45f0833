/*
 * Links each protocol to its settings name through one table that serves both directions, and
 * reduces a reading, the link state and the clock to a single verdict.
 */
#include "scale/reading.h"

#include <array>
#include <cctype>

namespace {

struct ProtocolNameEntry {
    ScaleProtocol protocol;
    std::string_view name;
};

constexpr std::array<ProtocolNameEntry, 4> kProtocolNames{{
    {ScaleProtocol::Auto, "auto"},
    {ScaleProtocol::Text, "text"},
    {ScaleProtocol::Frame, "frame"},
    {ScaleProtocol::Request, "request"},
}};

bool SameLetters(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    }
    return true;
}

}  // namespace

std::string_view ProtocolName(ScaleProtocol protocol) {
    for (const ProtocolNameEntry& e : kProtocolNames) {
        if (e.protocol == protocol) return e.name;
    }
    return "auto";
}

bool ParseProtocol(std::string_view name, ScaleProtocol& protocol) {
    for (const ProtocolNameEntry& e : kProtocolNames) {
        if (SameLetters(e.name, name)) {
            protocol = e.protocol;
            return true;
        }
    }
    return false;
}

// The first failing test decides, so a lost link hides every other trouble and an old reading is
// never reported as moving or negative. With a limit of 1000 ms, a reading taken at 5000 still
// counts at 6000 and is stale at 6001.
ScaleVerdict Judge(const ScaleReading& reading, bool connected, std::int64_t nowMs) {
    if (!connected || !reading.valid) return ScaleVerdict::NoLink;
    if (nowMs - reading.timeMs > kScaleFreshMs) return ScaleVerdict::Stale;
    if (reading.overload) return ScaleVerdict::Overload;
    if (!reading.stable) return ScaleVerdict::Moving;
    if (reading.kg < 0) return ScaleVerdict::Negative;
    return ScaleVerdict::Stable;
}
