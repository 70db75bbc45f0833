#pragma once
// The shared register's schema on PostgreSQL (schema "skravel"), its versions, and
// the role the stations log in as.
//
// Tables: entries (one hash chain for every station, each entry naming its station;
// appends serialised by an advisory lock and checked to follow the last entry),
// act_rows (added only with their entry), number_counters (one row per year: the
// next act number, never a SEQUENCE, so a rolled-back act leaves no gap),
// number_blocks (numbers reserved for a station to use while the server cannot be
// reached), unused_numbers (reserved and never used, with the reason), and
// number_changes (every setting of the next number). The station role may read
// every table and insert entries and rows; numbers are taken, reserved, set and
// given up only through functions that run with the owner's rights and a fixed
// search_path. It has no UPDATE, DELETE or TRUNCATE anywhere.
#include <cstdint>
#include <string>

class PgConn;

inline constexpr int kPgSchemaVersion = 1;
inline constexpr char kPgDefaultStationRole[] = "skravel_station";
// The advisory lock that serialises appends to the chain ("SKRG").
inline constexpr std::int64_t kPgChainLock = 0x534B5247;

struct ServerInitResult {
    int fromVersion = 0;  // 0: there was no shared register
    int toVersion = 0;
    bool roleMade = false;
    bool changed = false;  // false: everything was already in place
};

// A role name server-init accepts: ASCII letters, digits and '_', not beginning with a
// digit, at most 63 characters.
bool ValidRoleName(const std::string& name);

// Creates or migrates the schema and the station role `role`, and grants it its
// rights, in one transaction over an administrator's connection. Run again, it
// changes nothing. False with the reason (UTF-8) in *error.
bool ServerInit(PgConn& admin, const std::string& role, ServerInitResult* result, std::string* error);

// The shared register's version in the connected database: 0 when there is none,
// -1 when it could not be read (the connection's Error() says why).
int PgSchemaVersion(PgConn& conn);
