#pragma once
// The act number of a shared register: the year's counter row on the server, the
// same sequence for every station. Taking a number and recording the act are one
// transaction; when the server cannot give a number, none is given and the act is
// not prepared (Taken::given false), so that two stations never share a number.
// Every call of the server is made through `away` (off the window's thread, each
// bounded in time); `record` runs on the caller's thread.
#include <cstdint>
#include <functional>
#include <utility>

#include "program/act_numbers.h"

class Clock;
class PgRegister;

class PgNumbers final : public ActNumbers {
public:
    // clock: the year whose sequence is used (none: the system's clock).
    PgNumbers(PgRegister& reg, Clock* clock, CallAway away = {}) : reg_(reg), clock_(clock), away_(std::move(away)) {}

    std::uint32_t Peek() const override;
    // NEWNUMBER: the next act of every station gets `number`; recorded on the server.
    bool Set(std::uint32_t number) override;
    Taken Take(const std::function<bool(std::uint32_t number)>& record) override;

private:
    int Year() const;
    void Away(const std::function<void()>& call) const;
    PgRegister& reg_;
    Clock* clock_;
    CallAway away_;
};
