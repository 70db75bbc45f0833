#pragma once
// The one way the program opens its act register: the backend the settings file
// chooses. With [Register] Server= (a libpq connection string) it is the shared
// register on that PostgreSQL server, this station named by Station=, and the act
// numbers come from the server; without it the SQLite file skravel.db beside
// skravel.prm is the register and Nmb the number. The shell and the command line
// open the register only through this.
#include <cstdint>
#include <memory>
#include <string>

#include "program/act_numbers.h"
#include "program/act_register.h"

struct IniAccess;

enum class RegisterOpen : std::uint8_t {
    Opened,       // an existing register, writable
    Created,      // there was no file: a new, empty register
    ReadOnly,     // an existing register that cannot be written (records fail)
    Missing,      // there is no file and none was to be made
    Foreign,      // the file is not a register of this program (or of a later version)
    Damaged,      // the file is a damaged database
    Locked,       // another process holds the file locked
    Failed,       // the file could not be opened or made (see the error text)
    NotYet,       // there is no file yet: it is made with the first entry
    Unreachable,  // the shared register's server cannot be reached now: asked again at each call
};

enum class RegisterCreate : std::uint8_t {
    Never,         // only an existing register is opened
    Now,           // a missing one is made at once
    OnFirstEntry,  // a missing one is made when the first entry is recorded
};

// Where the register is: the start-up folder and the access to its settings file
// (skravel.prm), which chooses the backend and keeps the register's seal.
struct RegisterPlace {
    std::string folder;
    IniAccess* ini = nullptr;      // none: no seal is written or checked
    std::string server;            // a connection string in place of Server= (the command line's --server)
    class Clock* clock = nullptr;  // the year of a shared register's numbers (none: the system's)
    CallAway callAway;             // where a shared register's number is asked for (none: in place)
};

struct OpenedRegister {
    std::unique_ptr<ActRegister> reg;     // none when it could not be opened
    std::unique_ptr<ActNumbers> numbers;  // the register's own act numbers (a shared one's); none: Nmb
    RegisterOpen result = RegisterOpen::Failed;
    std::string error;  // why not, or why it is read-only, for the operator
};

// Opens the register of `place`, making a missing one as `create` says. A register
// that cannot be used is left exactly as it was.
OpenedRegister OpenRegister(const RegisterPlace& place, RegisterCreate create);
