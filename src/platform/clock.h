#pragma once
// Time as the program sees it; tests put a clock of their own in its place.
#include <cstdint>

struct LocalDateTime {
    int year = 2000, month = 1, day = 1;  // month 1..12
    int hour = 0, minute = 0;
};

class Clock {
public:
    virtual ~Clock() = default;
    // Monotonic milliseconds; callers subtract readings modulo 2^32.
    virtual std::uint32_t TickMs() = 0;
    virtual LocalDateTime Now() = 0;
};

// The real clock: steady_clock for ticks, the local time zone for dates.
class SystemClock final : public Clock {
public:
    std::uint32_t TickMs() override;
    LocalDateTime Now() override;
};
