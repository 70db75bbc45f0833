#pragma once
// The act number: the one owner of the number the next prepared act gets.
//
// Every reader and writer of the number goes through this interface: start-up reads
// it, "Подготовить для печати" takes it, NEWNUMBER sets it, and the register's
// question REGNUMBER asks about the number it would give. The program's own
// implementation keeps it as Nmb in skravel.prm (program/settings_numbers.h); a
// register on a database server may give numbers from a counter row instead.
#include <cstdint>
#include <functional>

// Runs `call` away from the caller's thread and returns once it has run, the windows
// living on meanwhile (the user-interface layer gives one; none: called in place).
using CallAway = std::function<void(const std::function<void()>& call)>;

class ActNumbers {
public:
    virtual ~ActNumbers() = default;

    // The number the next prepared act gets.
    virtual std::uint32_t Peek() const = 0;

    // The next act gets `number` (NEWNUMBER). 0 is not an act number: refused, false.
    // Kept in memory; it reaches the settings file with the next act or at the exit.
    virtual bool Set(std::uint32_t number) = 0;

    // Gives one act its number, in one step: `record` is called with the number
    // (it writes it into the act and records the act, for instance in the register
    // and with the lists it grew) and returns whether the register took the act;
    // the number is used up either way (an act the register cannot take still goes
    // on). A backend on a database runs `record` and the number's update in one
    // transaction; the settings file's one writes what `record` changed in
    // skravel.prm together with the number, in one replacement, after `record`
    // has committed the register.
    struct Taken {
        std::uint32_t number = 0;  // the number the act got
        int saveError = 0;         // errno: the used-up number was not made durable
        // False: no number could be given (a shared register out of reach, or its
        // record refused); nothing was used up and the act is not prepared.
        bool given = true;
    };
    virtual Taken Take(const std::function<bool(std::uint32_t number)>& record) = 0;
};
