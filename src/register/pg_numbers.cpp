#include "register/pg_numbers.h"

#include "platform/clock.h"
#include "register/pg_register.h"

int PgNumbers::Year() const {
    if (clock_) return clock_->Now().year;
    SystemClock system;
    return system.Now().year;
}

std::uint32_t PgNumbers::Peek() const {
    const int year = Year();
    const std::uint32_t next = reg_.NextNumber(year);
    std::uint32_t kept = 0;
    if (next == 0 && reg_.OutOfReach() && reg_.NextBlockNumber(year, &kept)) return kept;
    return next;
}

bool PgNumbers::Set(std::uint32_t number) { return number != 0 && reg_.SetNextNumber(Year(), number); }

ActNumbers::Taken PgNumbers::Take(const std::function<bool(std::uint32_t number)>& record) {
    Taken taken;
    const int year = Year();
    std::uint32_t number = 0;
    if (reg_.BeginNumbered(year, &number)) {
        // The act is recorded in the number's transaction; a record that fails gives the number back.
        const bool recorded = record(number);
        if (!reg_.EndNumbered(recorded)) {
            taken.given = false;
            return taken;
        }
        reg_.KeepBlockFilled(year);
        taken.number = number;
        return taken;
    }
    // The server out of reach: a number of this station's block, the act kept here.
    if (!reg_.OutOfReach() || !reg_.NextBlockNumber(year, &number)) {
        taken.given = false;
        return taken;
    }
    reg_.SetOffline(true);
    const bool recorded = record(number);
    reg_.SetOffline(false);
    if (!recorded) {
        taken.given = false;
        return taken;
    }
    reg_.UseBlockNumber();
    taken.number = number;
    return taken;
}
