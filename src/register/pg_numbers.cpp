#include "register/pg_numbers.h"

#include "platform/clock.h"
#include "register/pg_register.h"

int PgNumbers::Year() const {
    if (clock_) return clock_->Now().year;
    SystemClock system;
    return system.Now().year;
}

void PgNumbers::Away(const std::function<void()>& call) const {
    if (away_) away_(call);
    else call();
}

std::uint32_t PgNumbers::Peek() const {
    const int year = Year();
    std::uint32_t next = 0;
    Away([&] {
        next = reg_.NextNumber(year);
        std::uint32_t kept = 0;
        if (next == 0 && reg_.OutOfReach() && reg_.NextBlockNumber(year, &kept)) next = kept;
    });
    return next;
}

bool PgNumbers::Set(std::uint32_t number) {
    if (number == 0) return false;
    const int year = Year();
    bool set = false;
    Away([&] { set = reg_.SetNextNumber(year, number); });
    return set;
}

ActNumbers::Taken PgNumbers::Take(const std::function<bool(std::uint32_t number)>& record) {
    Taken taken;
    const int year = Year();
    std::uint32_t number = 0;
    bool begun = false, outOfReach = false;
    Away([&] {
        begun = reg_.BeginNumbered(year, &number);
        // The server out of reach (or not answering in time): a number of this station's block.
        outOfReach = !begun && reg_.OutOfReach() && reg_.NextBlockNumber(year, &number);
    });
    if (begun) {
        // The act is recorded in the number's transaction; a record that fails gives the number back.
        const bool recorded = record(number);
        bool ended = false;
        Away([&] { ended = reg_.EndNumbered(recorded); });
        if (!ended) {
            taken.given = false;
            return taken;
        }
        reg_.KeepBlockFilledLater(year);
        taken.number = number;
        return taken;
    }
    if (!outOfReach) {
        taken.given = false;
        return taken;
    }
    // The act kept here, sent when the server answers again.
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
