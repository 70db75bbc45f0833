#pragma once
// The register's search over long periods, in the acts' folded texts held in memory.
#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "program/act_register.h"

class SqliteDb;

// ActMinuteOf (register_entry.h) over the column date_text, in SQLite's own functions
// only, so that any SQLite tool reads the register's order as the program does.
inline constexpr const char* kActMinuteSql =
    "(CASE WHEN date_text GLOB '*([0-9]:[0-5][0-9])' THEN substr(date_text, -5, 1) * 60 + substr(date_text, -3, 2) "
    "WHEN date_text GLOB '*([0-2][0-9]:[0-5][0-9])' THEN substr(date_text, -6, 2) * 60 + substr(date_text, -3, 2) "
    "ELSE -1 END)";

// The folded search texts of every act in the list's order, (day, time, seq), held in memory once a
// search runs over a long period: a substring search of a million acts is then one
// pass over some 50 MB, where SQL would take a quarter of a second per keystroke.
// It follows the file: entries added since (by this or another process) are read in
// at the next search.
struct SearchCache {
    bool built = false;
    std::int64_t lastSeq = 0;       // every entry up to this one is in
    std::vector<RegisterDay> days;  // per act, in order
    std::vector<std::int16_t> minutes;  // the act's time of day (kActMinuteSql)
    std::vector<std::int64_t> seqs;
    std::vector<std::size_t> starts;  // of each act's text in `text`; one more at the end
    std::string text;                 // each act's folded text followed by '\x1E'

    // The acts found by the last search, so that the count and the rows on screen of
    // one keystroke take one pass.
    struct Found {
        std::string needle;
        std::size_t lo = 0, hi = 0;
        std::int64_t lastSeq = -1;
        std::vector<std::uint32_t> acts;  // indexes, in order
    };
    Found found;

    void Clear() { *this = SearchCache{}; }

    // The acts in [lo, hi) whose text holds `needle`, as indexes in order.
    const std::vector<std::uint32_t>& Find(std::size_t lo, std::size_t hi, const std::string& needle);
    // Reads the acts after lastSeq; false when the file could not be read.
    bool Refresh(SqliteDb& db);
    // The acts of [from, to] as indexes [lo, hi).
    std::pair<std::size_t, std::size_t> Range(RegisterDay from, RegisterDay to) const;
};
