#pragma once
// A clock that stands still: the date and time the test sets, and a tick counter
// that moves only when the test moves it or, with a step, by that much at every reading.
#include <cstdint>

#include "platform/clock.h"

namespace testutil {
inline LocalDateTime At(int year, int month, int day, int hour = 9, int minute = 5) {
    return LocalDateTime{year, month, day, hour, minute};
}
}  // namespace testutil

class FixedClock final : public Clock {
public:
    FixedClock() = default;
    explicit FixedClock(LocalDateTime t, std::uint32_t tickStep = 0) : now(t), step(tickStep) {}

    LocalDateTime now{2006, 3, 3, 9, 5};
    std::uint32_t ms = 0;    // the tick counter
    std::uint32_t step = 0;  // added to the counter before each reading

    std::uint32_t TickMs() override { return ms += step; }
    LocalDateTime Now() override { return now; }
};
