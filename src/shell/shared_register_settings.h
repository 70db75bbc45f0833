#pragma once
// The settings of the shared register in skravel.prm, section [Register]: Server (a
// libpq connection string) and Station (this weighbridge's name), as the dialog
// "Общий журнал" reads, checks, tests and writes them. Texts in UTF-8; the settings
// file keeps them in Windows-1251.
#include <string>

struct Program;

struct SharedRegisterSettings {
    std::string server;   // empty: no shared register
    std::string station;  // "Весы 1"
    int blockSize = 10;   // numbers the station holds for work without the server (1..1000)
};

SharedRegisterSettings ReadSharedRegisterSettings(Program& p);

// Why these settings cannot be kept (UTF-8), empty when they can: a connection string
// libpq cannot read, a password in it, a server without a station's name, a text the
// settings file cannot hold.
std::string CheckSharedRegisterSettings(const SharedRegisterSettings& s);

// Writes both keys (after the check); false when they were not kept, the operator
// told of a failed write, or *error set to the check's reason.
bool WriteSharedRegisterSettings(Program& p, const SharedRegisterSettings& s, std::string* error);

// Connects to the server as the station and reads the register's size: true with the
// text to show, or false with the reason (UTF-8). Bounded to a few seconds.
bool TestSharedRegister(const SharedRegisterSettings& s, std::string* text);
