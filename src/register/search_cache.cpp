/*
 * Finds the acts holding a piece of text by scanning one long string of their search texts and
 * mapping each hit back to its act through the start offsets. Refresh must have succeeded before
 * Find is used: it fills the parallel arrays and the closing offset that the scan reads. Range
 * turns days into the indexes Find takes, and Find keeps its last answer until the search or the
 * last entry read changes.
 */
#include "register/search_cache.h"

#include <sqlite3.h>
#include <string.h>

#include <algorithm>
#include <thread>

#include "register/sqlite_db.h"

namespace {

// Calls each(i) for every act i in [lo, hi) whose text holds `needle`, in order.
template <typename Each>
void Matches(const SearchCache& c, std::size_t lo, std::size_t hi, const std::string& needle, Each&& each) {
    const char* base = c.text.data();
    std::size_t p = c.starts[lo];
    const std::size_t end = c.starts[hi];
    std::size_t i = lo;
    while (p < end) {
        const void* hit = memmem(base + p, end - p, needle.data(), needle.size());
        if (!hit) return;
        const std::size_t at = static_cast<std::size_t>(static_cast<const char*>(hit) - base);
        // The act holding the hit: mostly the one at hand or the next few.
        int steps = 0;
        while (c.starts[i + 1] <= at && ++steps < 8) ++i;
        // After seven steps a binary search takes over: the first start past the hit, less one.
        // Starts 0, 5, 9, 14 and a hit at 10 would give 3 - 1, act 2.
        if (c.starts[i + 1] <= at) {
            i = static_cast<std::size_t>(std::upper_bound(c.starts.begin() + static_cast<std::ptrdiff_t>(i),
                                                          c.starts.begin() + static_cast<std::ptrdiff_t>(hi) + 1, at) -
                                         c.starts.begin()) -
                1;
        }
        each(i);
        // The rest of this act is skipped, so an act with several hits is given once.
        ++i;
        p = c.starts[i];
    }
}

}  // namespace

const std::vector<std::uint32_t>& SearchCache::Find(std::size_t lo, std::size_t hi, const std::string& needle) {
    if (found.lastSeq != lastSeq || found.lo != lo || found.hi != hi || found.needle != needle) {
        found.acts.clear();
        // Long ranges in parts on up to four threads, joined in order.
        const std::size_t parts =
            hi - lo < 200000 ? 1 : std::min<std::size_t>(4, std::max(1u, std::thread::hardware_concurrency()));
        std::vector<std::vector<std::uint32_t>> partial(parts);
        const auto run = [&](std::size_t k) {
            // Neighbouring parts share a bound, so no act is missed or taken twice: 200000 acts
            // from index 0 in 4 parts split at 50000, 100000 and 150000. Each thread fills its own
            // list, so no lock is needed.
            const std::size_t from = lo + (hi - lo) * k / parts, to = lo + (hi - lo) * (k + 1) / parts;
            Matches(*this, from, to, needle,
                    [&](std::size_t i) { partial[k].push_back(static_cast<std::uint32_t>(i)); });
        };
        std::vector<std::thread> threads;
        for (std::size_t k = 1; k < parts; ++k) threads.emplace_back(run, k);
        run(0);
        for (std::thread& t : threads) t.join();
        for (const auto& p : partial) found.acts.insert(found.acts.end(), p.begin(), p.end());
        found.needle = needle;
        found.lo = lo;
        found.hi = hi;
        found.lastSeq = lastSeq;
    }
    return found.acts;
}

bool SearchCache::Refresh(SqliteDb& db) {
    std::int64_t last = 0;
    {
        Statement s(db, "SELECT coalesce(max(seq), 0) FROM entries");
        if (s.Step() != SQLITE_ROW) return false;
        last = s.Int(0);
    }
    if (built && last == lastSeq) return true;
    // At first every act in the order of the day index; later the ones added since.
    Statement s(db, built ? "SELECT day, seq, search FROM entries WHERE seq > ?1 AND seq <= ?2 "
                            "AND search IS NOT NULL ORDER BY day, seq"
                          : "SELECT day, seq, search FROM entries WHERE search IS NOT NULL ORDER BY day, seq");
    if (built) s.Bind(1, lastSeq).Bind(2, last);
    if (starts.empty()) starts.push_back(0);
    bool ordered = true;
    int rc;
    while ((rc = s.Step()) == SQLITE_ROW) {
        const RegisterDay day = static_cast<RegisterDay>(s.Int(0));
        const std::int64_t seq = s.Int(1);
        // The first read has no upper bound in its SQL, and an entry may be added after the
        // maximum was taken; it is left for the next refresh.
        if (seq > last) continue;
        // An act dated before the newest held (an old file imported) goes in its place.
        if (!days.empty() && (day < days.back() || (day == days.back() && seq < seqs.back()))) ordered = false;
        days.push_back(day);
        seqs.push_back(seq);
        text += s.Text(2);
        text += '\x1E';
        starts.push_back(text.size());
    }
    // lastSeq has not moved, so acts already appended would be read in twice by the next refresh;
    // everything is dropped instead.
    if (rc != SQLITE_DONE) {
        Clear();
        return false;
    }
    // New acts are only appended, so one that belongs earlier needs a full read. That read is
    // sorted by day and seq, so it does not come back here.
    if (!ordered) {
        Clear();
        return Refresh(db);
    }
    built = true;
    lastSeq = last;
    return true;
}

// Days 3, 3, 5, 8 asked from 3 to 5 give [0, 3). The upper bound is sought from lo onward, so a
// period whose start is after its end comes out empty.
std::pair<std::size_t, std::size_t> SearchCache::Range(RegisterDay from, RegisterDay to) const {
    const auto lo = std::lower_bound(days.begin(), days.end(), from);
    const auto hi = std::upper_bound(lo, days.end(), to);
    return {static_cast<std::size_t>(lo - days.begin()), static_cast<std::size_t>(hi - days.begin())};
}
