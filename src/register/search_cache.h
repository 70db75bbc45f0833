#pragma once
// The register's search over long periods, in the acts' folded texts held in memory.
#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "program/act_register.h"

class SqliteDb;

// The folded search texts of every act in order of (day, seq), held in memory once a
// search runs over a long period: a substring search of a million acts is then one
// pass over some 50 MB, where SQL would take a quarter of a second per keystroke.
// It follows the file: entries added since (by this or another process) are read in
// at the next search. Read from the day index alone (the act's time of day is in its
// row), the acts of a day are put in the list's order by the query of a page.
struct SearchCache {
    bool built = false;
    std::int64_t lastSeq = 0;       // every entry up to this one is in
    std::vector<RegisterDay> days;  // per act, in order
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
