#include "register/pg_numbers.h"

#include "platform/clock.h"
#include "register/pg_register.h"

int PgNumbers::Year() const {
    if (clock_) return clock_->Now().year;
    SystemClock system;
    return system.Now().year;
}

std::uint32_t PgNumbers::Peek() const { return reg_.NextNumber(Year()); }

bool PgNumbers::Set(std::uint32_t number) { return number != 0 && reg_.SetNextNumber(Year(), number); }

ActNumbers::Taken PgNumbers::Take(const std::function<bool(std::uint32_t number)>& record) {
    Taken taken;
    std::uint32_t number = 0;
    if (!reg_.BeginNumbered(Year(), &number)) {
        taken.given = false;
        return taken;
    }
    // The act is recorded in the number's transaction; a record that fails gives the number back.
    const bool recorded = record(number);
    if (!reg_.EndNumbered(recorded)) {
        taken.given = false;
        return taken;
    }
    taken.number = number;
    return taken;
}
