// The quick check of the SQLite register's derived data (search texts, day totals)
// when it is opened, and their repair.
//
// Each derived table is compared with the entries by sums, not row by row: the acts
// and the net weight, and the same weighted by a 64-bit hash of each row's key (day
// and name), summed modulo 2^64. The entries give the same sums in one pass in order
// of seq, without grouping, so the check reads each table once; an edited count, a
// net, a made-up or renamed name changes them. A row of no act at all (acts of 0) is
// caught by itself. The search texts are compared exactly. Verify compares every row.
#include <sqlite3.h>

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "register/register_entry.h"
#include "register/sqlite_register.h"
#include "register/sqlite_register_impl.h"

namespace {

// The sums of one derived table, or of what the entries say it should hold.
struct Sums {
    std::uint64_t acts = 0, net = 0, hashedActs = 0, hashedNet = 0;
    bool empty = false;  // a row that counts no act
    void Add(std::uint64_t key, std::uint64_t rowActs, std::uint64_t rowNet) {
        acts += rowActs;
        net += rowNet;
        hashedActs += key * rowActs;
        hashedNet += key * rowNet;
        if (rowActs == 0) empty = true;
    }
    bool operator==(const Sums&) const = default;
};

// A hash of the day and the name, the same on both sides of the comparison (made in
// this run only, never stored), mixed by splitmix64's finalizer.
std::uint64_t KeyOf(std::int64_t day, std::string_view name) {
    std::uint64_t h = std::hash<std::string_view>{}(name) ^ (static_cast<std::uint64_t>(day) * 0x9E3779B97F4A7C15ULL);
    h ^= h >> 30;
    h *= 0xBF58476D1CE4E5B9ULL;
    h ^= h >> 27;
    h *= 0x94D049BB133111EBULL;
    return h ^ (h >> 31);
}

// The sums of a derived table's rows (day, [name,] acts, net); false when unreadable.
bool TableSums(SqliteDb& db, const char* sql, bool named, Sums& out) {
    Statement s(db, sql);
    int rc;
    while ((rc = s.Step()) == SQLITE_ROW) {
        const int at = named ? 2 : 1;
        const std::int64_t acts = s.Int(at);
        out.Add(KeyOf(s.Int(0), named ? s.TextView(1) : std::string_view()),
                acts < 0 ? 0 : static_cast<std::uint64_t>(acts), static_cast<std::uint64_t>(s.Int(at + 1)));
    }
    return rc == SQLITE_DONE;
}

}  // namespace

std::string SqliteRegister::RepairDerived() {
    SqliteRegisterImpl& m = *impl_;
    if (m.pending || !m.db.IsOpen()) return {};
    // One read transaction: the entries and the tables do not move while compared.
    if (m.db.Exec("BEGIN") != SQLITE_OK) return {};
    bool searchDiffers = false;
    Sums days, grades, suppliers;
    std::vector<std::pair<std::int64_t, RegisterDay>> actDays;  // (seq, day) of each act entry, in order
    bool read = true;
    {
        Statement s(m.db,
                    "SELECT seq, act, day, number, supplier, contract, vehicle, total_net, search IS NULL, "
                    "coalesce(search, '') FROM entries ORDER BY seq");
        int rc;
        RegisterEntry e;
        while ((rc = s.Step()) == SQLITE_ROW) {
            e.seq = s.Int(0);
            const bool act = s.Int(1) == e.seq;
            const bool noSearch = s.Int(8) != 0;
            if (!act) {
                searchDiffers = searchDiffers || !noSearch;
                continue;
            }
            e.day = static_cast<RegisterDay>(s.Int(2));
            e.number = static_cast<std::uint32_t>(s.Int(3));
            e.supplier = s.Text(4);
            e.contract = s.Text(5);
            e.vehicle = s.Text(6);
            const auto net = static_cast<std::uint64_t>(s.Int(7));
            actDays.emplace_back(e.seq, e.day);
            searchDiffers = searchDiffers || noSearch || s.Text(9) != SearchText(e);
            days.Add(KeyOf(e.day, {}), 1, net);
            suppliers.Add(KeyOf(e.day, e.supplier), 1, net);
        }
        read = rc == SQLITE_DONE;
    }
    if (read && m.totals) {
        // Each grade once per act, with the net of all its rows (as the totals count them).
        Statement r(m.db, "SELECT entry, grade, net FROM act_rows ORDER BY entry, pos");
        std::vector<std::pair<std::string, std::uint64_t>> act;
        std::size_t current = actDays.size();  // the act whose rows are read
        const auto flush = [&] {
            for (const auto& [grade, net] : act) grades.Add(KeyOf(actDays[current].second, grade), 1, net);
            act.clear();
        };
        std::size_t next = 0;  // both in order of entry: merged
        int rc;
        while ((rc = r.Step()) == SQLITE_ROW) {
            const std::int64_t entry = r.Int(0);
            while (next < actDays.size() && actDays[next].first < entry) ++next;
            // Rows of no act entry are not counted (verify names them).
            if (next == actDays.size() || actDays[next].first != entry) continue;
            if (next != current) {
                if (current != actDays.size()) flush();
                current = next;
            }
            const std::string_view grade = r.TextView(1);
            const auto net = static_cast<std::uint64_t>(r.Int(2));
            bool found = false;
            for (auto& g : act) {
                if (g.first == grade) {
                    g.second += net;
                    found = true;
                }
            }
            if (!found) act.emplace_back(grade, net);
        }
        if (current != actDays.size()) flush();
        read = rc == SQLITE_DONE;
    }
    bool totalsDiffer = false;
    if (read && m.totals) {
        Sums keptDays, keptGrades, keptSuppliers;
        read = TableSums(m.db, "SELECT day, acts, net FROM day_totals", false, keptDays) &&
               TableSums(m.db, "SELECT day, grade, acts, net FROM day_grades", true, keptGrades) &&
               TableSums(m.db, "SELECT day, supplier, acts, net FROM day_suppliers", true, keptSuppliers);
        totalsDiffer = !(keptDays == days && keptGrades == grades && keptSuppliers == suppliers);
    }
    m.db.Exec("COMMIT");
    if (!read || (!searchDiffers && !totalsDiffer)) return {};
    const char* what = kRegisterDerivedWhat[searchDiffers && totalsDiffer ? 2 : totalsDiffer ? 1 : 0];
    return FillText(RebuildDerived() ? kRegisterDerivedRepaired : kRegisterDerivedNotRepaired, {what});
}
