#pragma once
// What the SQLite register's files share: its state and the opening of its database.
#include <cstdint>
#include <string>

#include "register/open_register.h"
#include "register/register_seal.h"
#include "register/search_cache.h"
#include "register/sqlite_db.h"
#include "register/text_utf8.h"
#include "resources/register_texts.h"

// Periods with more acts than this are searched in the folded texts held in memory
// (SQL reads some 250,000 acts a second; a year of a busy yard is about 33,000).
inline constexpr std::int64_t kScanLimit = 60000;

struct SqliteRegisterImpl {
    SqliteDb db;
    std::string path;
    RegisterSealStore seal;
    bool readOnly = false;
    bool pending = false;  // no file yet: it is made with the first entry
    bool durable = true;
    bool totals = false;  // the day totals are kept in the file
    std::int64_t memorySearchFrom = kScanLimit;
    SearchCache cache;
};

// ActMinuteOf (register_entry.h) over the column date_text, in SQLite's own functions
// only, so that any SQLite tool reads the register's order as the program does.
inline constexpr const char* kActMinuteSql =
    "(CASE WHEN date_text GLOB '*([0-9]:[0-5][0-9])' THEN substr(date_text, -5, 1) * 60 + substr(date_text, -3, 2) "
    "WHEN date_text GLOB '*([0-2][0-9]:[0-5][0-9])' THEN substr(date_text, -6, 2) * 60 + substr(date_text, -3, 2) "
    "ELSE -1 END)";

// A failure of the database engine for the operator: its code, never its English text.
inline std::string EngineCodeText(int code) { return FillText(kRegisterEngineCode, {std::to_string(code)}); }

// A register text with its one or two values filled in.
inline std::string RegisterText(const char* pattern, const std::string& a, const std::string& b = {}) {
    return FillText(pattern, {a, b});
}

// Opens (or, with `create`, makes) the database of m.path into m.db; the reason of
// a failure in *error (UTF-8).
RegisterOpen OpenDatabase(SqliteRegisterImpl& m, bool create, std::string* error);
