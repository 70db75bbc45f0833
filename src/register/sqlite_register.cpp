// The SQLite register: records, queries and the check of its chain.
#include "register/sqlite_register.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <iterator>
#include <string_view>
#include <thread>
#include <unordered_map>
#include <utility>
#include <vector>

#include "act/act_image.h"
#include "act/weight_sources.h"
#include "platform/clock.h"
#include "register/entry_chain.h"
#include "register/register_entry.h"
#include "register/sqlite_db.h"
#include "register/sqlite_register_impl.h"
#include "register/text_utf8.h"
#include "resources/register_texts.h"
#include "resources/scale_texts.h"
#include "resources/system_error_texts.h"

namespace {

// Why a write failed, in the operator's words where SQLite's code says enough.
std::string WriteFailure(const std::string& path, int code) {
    switch (code & 0xFF) {
    case SQLITE_READONLY: return RegisterText(kRegisterReadOnly, path);
    case SQLITE_BUSY:
    case SQLITE_LOCKED: return RegisterText(kRegisterLocked, path);
    case SQLITE_FULL: return RegisterText(kRegisterWriteFailed, path, kRegisterDiskFull);
    case SQLITE_CORRUPT:
    case SQLITE_NOTADB: return RegisterText(kRegisterDamaged, path);
    // Only rows put into the file from outside collide with a new entry's.
    case SQLITE_CONSTRAINT: return RegisterText(kRegisterWriteFailed, path, kRegisterPlantedRows);
    default: return RegisterText(kRegisterWriteFailed, path, EngineCodeText(code));
    }
}

// The day totals as the act entries give them (an act is an entry of itself).
constexpr const char* kTotalsFromEntries[3][2] = {
    {"SELECT day, count(*), sum(total_net) FROM entries WHERE act = seq GROUP BY day",
     "SELECT day, acts, net FROM day_totals"},
    {"SELECT e.day, r.grade, count(DISTINCT r.entry), sum(r.net) FROM entries e JOIN act_rows r ON r.entry = e.seq "
     "WHERE e.act = e.seq GROUP BY e.day, r.grade",
     "SELECT day, grade, acts, net FROM day_grades"},
    {"SELECT day, supplier, count(*), sum(total_net) FROM entries WHERE act = seq GROUP BY day, supplier",
     "SELECT day, supplier, acts, net FROM day_suppliers"},
};

}  // namespace

SqliteRegister::~SqliteRegister() = default;

namespace {

// The last entry's number and seal (zeros before the first entry).
bool LastSeal(SqliteDb& db, std::int64_t* seq, EntryHash* hash) {
    Statement s(db, "SELECT seq, hash FROM entries ORDER BY seq DESC LIMIT 1");
    const int rc = s.Step();
    hash->fill(0);
    *seq = 0;
    if (rc == SQLITE_DONE) return true;
    if (rc != SQLITE_ROW) return false;
    *seq = s.Int(0);
    const std::string h = s.Blob(1);
    if (h.size() == hash->size()) std::memcpy(hash->data(), h.data(), h.size());
    return true;
}

// The hash stored with entry seq; false when there is no such entry.
bool StoredHash(SqliteDb& db, std::int64_t seq, EntryHash* hash) {
    Statement s(db, "SELECT hash FROM entries WHERE seq = ?1");
    s.Bind(1, seq);
    if (s.Step() != SQLITE_ROW) return false;
    const std::string h = s.Blob(0);
    if (h.size() != hash->size()) return false;
    std::memcpy(hash->data(), h.data(), h.size());
    return true;
}

// The act entry holding this image, 0 when none.
std::int64_t FindImage(SqliteDb& db, const ActImage& image) {
    Statement s(db, "SELECT seq, image FROM entries WHERE search IS NOT NULL AND number = ?1 ORDER BY seq DESC");
    s.Bind(1, static_cast<std::int64_t>(DecodeAct(image).number));
    while (s.Step() == SQLITE_ROW) {
        if (SameAct(image, ExpandImage(s.Blob(1)))) return s.Int(0);
    }
    return 0;
}

// The act's share of its day's totals; SQLITE_DONE when added.
int AddToTotals(SqliteDb& db, const RegisterEntry& e) {
    const auto day = static_cast<std::int64_t>(e.day);
    const auto net = static_cast<std::int64_t>(e.totalNet);
    {
        Statement s(db,
                    "INSERT INTO day_totals(day, acts, net) VALUES(?1, 1, ?2) "
                    "ON CONFLICT(day) DO UPDATE SET acts = acts + 1, net = net + excluded.net");
        s.Bind(1, day).Bind(2, net);
        const int rc = s.Step();
        if (rc != SQLITE_DONE) return rc;
    }
    {
        Statement s(db,
                    "INSERT INTO day_suppliers(day, supplier, acts, net) VALUES(?1, ?2, 1, ?3) "
                    "ON CONFLICT(day, supplier) DO UPDATE SET acts = acts + 1, net = net + excluded.net");
        s.Bind(1, day).Bind(2, e.supplier).Bind(3, net);
        const int rc = s.Step();
        if (rc != SQLITE_DONE) return rc;
    }
    // Each grade once per act, with the net of all its rows.
    std::vector<std::pair<std::string, std::int64_t>> grades;
    for (const RegisterRow& r : e.rows) {
        auto it = std::find_if(grades.begin(), grades.end(), [&](const auto& g) { return g.first == r.grade; });
        if (it == grades.end()) {
            grades.emplace_back(r.grade, static_cast<std::int64_t>(r.net));
        } else {
            it->second += static_cast<std::int64_t>(r.net);
        }
    }
    Statement s(db,
                "INSERT INTO day_grades(day, grade, acts, net) VALUES(?1, ?2, 1, ?3) "
                "ON CONFLICT(day, grade) DO UPDATE SET acts = acts + 1, net = net + excluded.net");
    for (const auto& [grade, gradeNet] : grades) {
        s.Reset();
        s.Bind(1, day).Bind(2, grade).Bind(3, gradeNet);
        const int rc = s.Step();
        if (rc != SQLITE_DONE) return rc;
    }
    return SQLITE_DONE;
}

// Appends the entry (its seq, act and seal filled here) in one transaction.
int Append(SqliteDb& db, RegisterEntry& e, bool listed, bool totals, std::int64_t* count, EntryHash* seal) {
    Transaction t(db);
    if (t.BeginCode() != SQLITE_OK) return t.BeginCode();
    EntryHash previous;
    std::int64_t last = 0;
    if (!LastSeal(db, &last, &previous)) return db.ExtendedCode();
    e.seq = last + 1;
    if (listed) e.act = e.seq;
    const EntryHash hash = SealOf(previous, e);
    const std::string search = listed ? SearchText(e) : std::string();
    {
        Statement s(db,
                    "INSERT INTO entries(seq, kind, moment, act, number, day, date_text, recipient, supplier, "
                    "contract, vehicle, total_net, detail, image, search, hash) "
                    "VALUES(?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12, ?13, ?14, ?15, ?16)");
        s.Bind(1, e.seq).Bind(2, static_cast<std::int64_t>(e.kind)).Bind(3, e.moment).Bind(4, e.act);
        s.Bind(5, static_cast<std::int64_t>(e.number)).Bind(6, static_cast<std::int64_t>(e.day));
        s.Bind(7, e.dateText).Bind(8, e.recipient).Bind(9, e.supplier).Bind(10, e.contract).Bind(11, e.vehicle);
        s.Bind(12, static_cast<std::int64_t>(e.totalNet)).Bind(13, e.detail);
        s.BindBlob(14, e.image.data(), e.image.size());
        if (listed) {
            s.Bind(15, search);
        } else {
            s.BindNull(15);
        }
        s.BindBlob(16, hash.data(), hash.size());
        const int rc = s.Step();
        if (rc != SQLITE_DONE) return rc;
    }
    if (listed) {
        Statement r(db,
                    "INSERT INTO act_rows(entry, pos, grade, gross, tare, contamination, net) "
                    "VALUES(?1, ?2, ?3, ?4, ?5, ?6, ?7)");
        for (std::size_t i = 0; i < e.rows.size(); ++i) {
            const RegisterRow& row = e.rows[i];
            r.Reset();
            r.Bind(1, e.seq).Bind(2, static_cast<std::int64_t>(i + 1)).Bind(3, row.grade);
            r.Bind(4, static_cast<std::int64_t>(row.gross)).Bind(5, static_cast<std::int64_t>(row.tare));
            r.Bind(6, static_cast<std::int64_t>(row.contamination)).Bind(7, static_cast<std::int64_t>(row.net));
            const int rc = r.Step();
            if (rc != SQLITE_DONE) return rc;
        }
        if (totals) {
            const int rc = AddToTotals(db, e);
            if (rc != SQLITE_DONE) return rc;
        }
    }
    const int rc = t.Commit();
    if (rc != SQLITE_OK) return rc;
    *count = e.seq;
    *seal = hash;
    return SQLITE_OK;
}

}  // namespace

bool SqliteRegister::RecordAct(RegisterEntryKind kind, const ActImage& image, const std::string& recipient,
                               const LocalDateTime& moment, const std::string& detail) {
    if (!IsActKind(kind)) return false;
    SqliteRegisterImpl& m = *impl_;
    RegisterEntry e = RecordEntry(kind, image, moment, detail);
    if (kind == RegisterEntryKind::RestoredFromFile) {
        // A restored act already kept is an event of that act, not a new one: the
        // event refers to its act, and the act's fields are not repeated.
        if (const std::int64_t known = FindImage(m.db, image); known != 0) {
            e.act = known;
            return AppendEntry(e, false);
        }
    }
    EntryFromImage(image, e);
    e.recipient = recipient;
    return AppendEntry(e, true);
}

void SqliteRegister::ReadFailed() {
    error_ = RegisterText(kRegisterReadFailed, impl_->path, EngineCodeText(impl_->db.ExtendedCode()));
}

std::string SqliteRegister::SealProblem() {
    SqliteRegisterImpl& m = *impl_;
    if (!m.seal.ini) return {};
    std::int64_t last = 0;
    EntryHash lastHash{};
    if (!m.pending && !LastSeal(m.db, &last, &lastHash)) return {};
    const ChainSeal seal = ReadSeal(m.seal);
    const std::string found = std::to_string(last), foundCode = last > 0 ? ControlCode(lastHash) : "-";
    // No seal yet is the seal of none: the first entry may be ahead of it (a run that
    // ended before its settings file was written).
    if (!seal.present) return last <= 1 ? std::string() : RegisterText(kRegisterNoSeal, found, foundCode);
    if (seal.count == last && (last == 0 || seal.hash == lastHash)) return {};
    // Behind but on the chain: seals that could not be written (entries kept).
    EntryHash behind{};
    if (seal.count < last &&
        (seal.count == 0 ? seal.hash == EntryHash{} : StoredHash(m.db, seal.count, &behind) && behind == seal.hash))
        return {};
    if (seal.count == last - 1 && seal.hash == lastHash) return {};  // written hash first by an earlier version
    const std::string sealed = std::to_string(seal.count), sealedCode = ControlCode(seal.hash);
    const char* how = m.pending || last == 0 ? kRegisterSealNoFile
                      : last < seal.count    ? kRegisterSealFewer
                                             : kRegisterSealOther;
    return FillText(kRegisterSealMismatch, {sealed, sealedCode, found, foundCode}) + ' ' + how;
}

bool SqliteRegister::RebuildDerived() {
    SqliteRegisterImpl& m = *impl_;
    if (m.readOnly || m.pending) return false;
    Transaction t(m.db);
    if (t.BeginCode() != SQLITE_OK) return false;
    // The search texts: each act entry's own, none for the others. The guard against
    // updates is lifted for this transaction only.
    std::vector<std::pair<std::int64_t, std::string>> texts;
    {
        Statement s(m.db, "SELECT seq, number, supplier, contract, vehicle FROM entries WHERE act = seq");
        while (s.Step() == SQLITE_ROW) {
            RegisterEntry e;
            e.seq = s.Int(0);
            e.number = static_cast<std::uint32_t>(s.Int(1));
            e.supplier = s.Text(2);
            e.contract = s.Text(3);
            e.vehicle = s.Text(4);
            texts.emplace_back(e.seq, SearchText(e));
        }
    }
    if (m.db.Exec("DROP TRIGGER IF EXISTS entries_append_only_u") != SQLITE_OK) return false;
    if (m.db.Exec("UPDATE entries SET search = NULL WHERE act != seq AND search IS NOT NULL") != SQLITE_OK)
        return false;
    {
        Statement u(m.db, "UPDATE entries SET search = ?2 WHERE seq = ?1 AND search IS NOT ?2");
        for (const auto& [seq, text] : texts) {
            u.Reset();
            u.Bind(1, seq).Bind(2, text);
            if (u.Step() != SQLITE_DONE) return false;
        }
    }
    if (m.db.Exec("CREATE TRIGGER entries_append_only_u BEFORE UPDATE ON entries "
                  "BEGIN SELECT RAISE(ABORT, 'the act register is append-only'); END") != SQLITE_OK)
        return false;
    if (m.totals) {
        if (m.db.Exec("DELETE FROM day_totals; DELETE FROM day_grades; DELETE FROM day_suppliers") != SQLITE_OK)
            return false;
        for (const auto& [made, kept] : kTotalsFromEntries) {
            const std::string table = std::string(kept).substr(std::string(kept).rfind(' ') + 1);
            if (m.db.Exec(("INSERT INTO " + table + " " + made).c_str()) != SQLITE_OK) return false;
        }
    }
    if (t.Commit() != SQLITE_OK) return false;
    m.cache.Clear();
    return true;
}

std::string SqliteRegister::ControlCodeOf(std::int64_t entry) {
    EntryHash hash{};
    if (impl_->pending || !StoredHash(impl_->db, entry, &hash)) return {};
    return ControlCode(hash);
}

std::string SqliteRegister::TakeNotice() { return std::exchange(notice_, std::string()); }

bool SqliteRegister::AppendEntry(RegisterEntry& e, bool listed) {
    SqliteRegisterImpl& m = *impl_;
    std::int64_t count = 0;
    EntryHash seal;
    // Whatever the seal says against the file is found before the file is written:
    // it becomes an entry of its own ahead of this one.
    const std::string problem = m.readOnly ? std::string() : SealProblem();
    if (!MakePending()) return false;
    if (!m.readOnly) {
        std::int64_t last = 0;
        EntryHash lastHash{};
        if (LastSeal(m.db, &last, &lastHash)) {
            if (problem.empty()) {
                CatchUpSeal(m.seal, last, lastHash,
                            [&](std::int64_t seq, EntryHash* hash) { return StoredHash(m.db, seq, hash); });
                // A seal left behind by writes that failed is brought up to the file.
                const ChainSeal kept = ReadSeal(m.seal);
                if (m.seal.ini && kept.count != last) WriteSeal(m.seal, last, lastHash);
            } else {
                RegisterEntry mismatch;
                mismatch.kind = RegisterEntryKind::SealMismatch;
                mismatch.moment = e.moment;
                mismatch.day = e.day;
                mismatch.detail = problem;
                const int mrc = Append(m.db, mismatch, false, m.totals, &count, &seal);
                if (mrc != SQLITE_OK) {
                    error_ = WriteFailure(m.path, mrc);
                    return false;
                }
                WriteSeal(m.seal, count, seal);
                notice_ = problem;
                // What was made from entries that are gone (or not these) is made again.
                RebuildDerived();
            }
        }
    }
    const int rc = m.readOnly ? SQLITE_READONLY : Append(m.db, e, listed, m.totals, &count, &seal);
    if (rc != SQLITE_OK) {
        error_ = WriteFailure(m.path, rc);
        return false;
    }
    // The entry is kept; a seal that could not follow it is told at this act.
    if (const int failed = WriteSeal(m.seal, count, seal); failed != 0) {
        const std::string told = RegisterText(kRegisterSealNotWritten, m.seal.settingsPath, SystemErrorText(failed));
        notice_ = notice_.empty() ? told : notice_ + ' ' + told;
    }
    return true;
}

bool SqliteRegister::RecordEvent(RegisterEntryKind kind, const ActImage& image, const LocalDateTime& moment,
                                 const std::string& detail) {
    if (IsActKind(kind)) return false;
    SqliteRegisterImpl& m = *impl_;
    RegisterEntry e = RecordEntry(kind, image, moment, detail);
    e.act = FindImage(m.db, image);
    return AppendEntry(e, false);
}

namespace {

constexpr const char* kActColumns =
    "e.seq, e.kind, e.number, e.day, e.moment, e.date_text, e.recipient, e.supplier, e.contract, e.vehicle, "
    "e.total_net, (SELECT count(*) FROM entries p WHERE p.search IS NULL AND p.act = e.seq AND p.kind = 2), e.detail, "
    // The annulment (its moment and reason) and the annulled act this one replaces.
    "(SELECT n.moment || char(31) || n.detail FROM entries n WHERE n.search IS NULL AND n.act = e.seq AND n.kind = 12 "
    "ORDER BY n.seq LIMIT 1), "
    "(SELECT o.number FROM entries r JOIN entries o ON o.seq = CAST(r.detail AS INTEGER) WHERE r.search IS NULL "
    "AND r.act = e.seq AND r.kind = 13 AND o.search IS NOT NULL ORDER BY r.seq LIMIT 1)";
constexpr int kActColumnCount = 15;
// Acts of entries e that are not annulled.
constexpr const char* kInForceSql =
    " AND NOT EXISTS (SELECT 1 FROM entries n WHERE n.search IS NULL AND n.act = e.seq AND n.kind = 12)";

void ReadAct(const Statement& s, RegisterAct& a) {
    a.entry = s.Int(0);
    a.kind = static_cast<RegisterEntryKind>(s.Int(1));
    a.number = static_cast<std::uint32_t>(s.Int(2));
    a.day = static_cast<RegisterDay>(s.Int(3));
    a.moment = s.Text(4);
    a.dateText = s.Text(5);
    a.recipient = s.Text(6);
    a.supplier = s.Text(7);
    a.contract = s.Text(8);
    a.vehicle = s.Text(9);
    a.totalNet = static_cast<std::uint64_t>(s.Int(10));
    a.printCount = static_cast<std::uint32_t>(s.Int(11));
    a.detail = s.Text(12);
    ReadAnnulment(s.Text(13), a);
    a.replacesNumber = static_cast<std::uint32_t>(s.Int(14));
}

// The filter as SQL over entries e: parameters ?1 from, ?2 to, ?3 the folded text.
struct FilterSql {
    std::string where;
    std::string folded;
};

FilterSql MakeFilter(const RegisterFilter& f) {
    FilterSql out;
    out.folded = FoldedFromUtf8(f.search);
    out.where = "e.search IS NOT NULL AND e.day BETWEEN ?1 AND ?2";
    if (!out.folded.empty()) out.where += " AND instr(e.search, ?3) > 0";
    return out;
}

// The number of acts dated in the filter's period, whatever the search.
std::int64_t PeriodActs(SqliteRegisterImpl& m, const RegisterFilter& f) {
    Statement s(m.db, m.totals ? "SELECT coalesce(sum(acts), 0) FROM day_totals WHERE day BETWEEN ?1 AND ?2"
                               : "SELECT count(*) FROM entries WHERE search IS NOT NULL AND day BETWEEN ?1 AND ?2");
    s.Bind(1, static_cast<std::int64_t>(f.fromDay)).Bind(2, static_cast<std::int64_t>(f.toDay));
    return s.Step() == SQLITE_ROW ? s.Int(0) : -1;
}

// The held texts, when a search over this period is better made in them.
SearchCache* CacheFor(SqliteRegisterImpl& m, const RegisterFilter& f, const FilterSql& sql) {
    if (sql.folded.empty() || PeriodActs(m, f) <= m.memorySearchFrom) return nullptr;
    return m.cache.Refresh(m.db) ? &m.cache : nullptr;
}

void BindFilter(Statement& s, const RegisterFilter& f, const FilterSql& sql) {
    s.Bind(1, static_cast<std::int64_t>(f.fromDay)).Bind(2, static_cast<std::int64_t>(f.toDay));
    if (!sql.folded.empty()) s.Bind(3, sql.folded);
}

}  // namespace

bool SqliteRegister::FindNumber(std::uint32_t number, int year, RegisterAct* found) {
    SqliteRegisterImpl& m = *impl_;
    const std::string sql = std::string("SELECT ") + kActColumns +
                            " FROM entries e WHERE e.search IS NOT NULL AND e.number = ?1 AND e.day BETWEEN ?2 AND ?3"
                            " ORDER BY e.seq DESC LIMIT 1";
    Statement s(m.db, sql.c_str());
    s.Bind(1, static_cast<std::int64_t>(number));
    s.Bind(2, static_cast<std::int64_t>(year) * 10000 + 101).Bind(3, static_cast<std::int64_t>(year) * 10000 + 1231);
    if (s.Step() != SQLITE_ROW) return false;
    if (found) ReadAct(s, *found);
    return true;
}

bool SqliteRegister::ContainsImage(const ActImage& image) { return FindImage(impl_->db, image) != 0; }

std::int64_t SqliteRegister::ActEntryOf(const ActImage& image) { return impl_->pending ? 0 : FindImage(impl_->db, image); }

bool SqliteRegister::AnnulAct(std::int64_t entry, const std::string& reason, const LocalDateTime& moment) {
    RegisterAct act;
    const bool found = !impl_->pending && Fetch(entry, &act, nullptr);
    if (const std::string refused = AnnulRefusal(found, act); !refused.empty()) {
        error_ = refused;
        return false;
    }
    RegisterEntry e = AnnulmentEntry(act, reason, moment);
    return AppendEntry(e, false);
}

std::vector<RegisterAct> SqliteRegister::Query(const RegisterFilter& filter, std::uint32_t offset,
                                               std::uint32_t limit) {
    SqliteRegisterImpl& m = *impl_;
    const FilterSql f = MakeFilter(filter);
    std::vector<RegisterAct> out;
    if (SearchCache* cache = CacheFor(m, filter, f)) {
        // Newest first: from the end of the period's acts found, day by day; the acts
        // of a day on the page in order of their time, read from their rows.
        const auto [lo, hi] = cache->Range(filter.fromDay, filter.toDay);
        const std::vector<std::uint32_t>& found = cache->Find(lo, hi, f.folded);
        std::vector<std::int64_t> seqs;
        const std::string minuteSql = std::string("SELECT ") + kActMinuteSql + " FROM entries WHERE seq = ?1";
        Statement minuteOf(m.db, minuteSql.c_str());
        std::vector<std::pair<std::int64_t, std::int64_t>> day;  // (minute, seq)
        std::size_t skip = offset;
        for (std::size_t end = found.size(); end > 0 && seqs.size() < limit;) {
            std::size_t begin = end - 1;
            while (begin > 0 && cache->days[found[begin - 1]] == cache->days[found[end - 1]]) --begin;
            if (skip >= end - begin) {
                skip -= end - begin;
                end = begin;
                continue;
            }
            day.clear();
            for (std::size_t k = begin; k < end; ++k) {
                const std::int64_t seq = cache->seqs[found[k]];
                minuteOf.Reset();
                minuteOf.Bind(1, seq);
                day.emplace_back(minuteOf.Step() == SQLITE_ROW ? minuteOf.Int(0) : -1, seq);
            }
            std::sort(day.rbegin(), day.rend());
            for (std::size_t k = skip; k < day.size() && seqs.size() < limit; ++k) seqs.push_back(day[k].second);
            skip = 0;
            end = begin;
        }
        const std::string sql = std::string("SELECT ") + kActColumns + " FROM entries e WHERE e.seq = ?1";
        Statement s(m.db, sql.c_str());
        for (const std::int64_t seq : seqs) {
            s.Reset();
            s.Bind(1, seq);
            if (s.Step() != SQLITE_ROW) {
                ReadFailed();
                break;
            }
            out.emplace_back();
            ReadAct(s, out.back());
        }
        return out;
    }
    RegisterFilter window = filter;
    std::int64_t skip = offset;
    if (f.folded.empty() && m.totals && offset > 1000) {
        // Far down the list: the day totals tell on which day the screen begins, so
        // that only that day's acts before it are passed over.
        Statement d(m.db, "SELECT day, acts FROM day_totals WHERE day BETWEEN ?1 AND ?2 ORDER BY day DESC");
        d.Bind(1, static_cast<std::int64_t>(filter.fromDay)).Bind(2, static_cast<std::int64_t>(filter.toDay));
        std::int64_t before = 0;
        while (d.Step() == SQLITE_ROW) {
            if (before + d.Int(1) > skip) {
                window.toDay = static_cast<RegisterDay>(d.Int(0));
                skip -= before;
                break;
            }
            before += d.Int(1);
        }
    }
    const std::string sql = std::string("SELECT ") + kActColumns + " FROM entries e WHERE " + f.where +
                            " ORDER BY e.day DESC, " + kActMinuteSql + " DESC, e.seq DESC LIMIT ?5 OFFSET ?6";
    Statement s(m.db, sql.c_str());
    BindFilter(s, window, f);
    s.Bind(5, static_cast<std::int64_t>(limit)).Bind(6, skip);
    int rc;
    while ((rc = s.Step()) == SQLITE_ROW) {
        out.emplace_back();
        ReadAct(s, out.back());
    }
    if (rc != SQLITE_DONE) ReadFailed();
    return out;
}

std::uint64_t SqliteRegister::Count(const RegisterFilter& filter) {
    SqliteRegisterImpl& m = *impl_;
    const FilterSql f = MakeFilter(filter);
    if (f.folded.empty() && m.totals) {
        const std::int64_t n = PeriodActs(m, filter);
        if (n >= 0) return static_cast<std::uint64_t>(n);
    }
    if (SearchCache* cache = CacheFor(m, filter, f)) {
        const auto [lo, hi] = cache->Range(filter.fromDay, filter.toDay);
        return cache->Find(lo, hi, f.folded).size();
    }
    const std::string sql = "SELECT count(*) FROM entries e WHERE " + f.where;
    Statement s(m.db, sql.c_str());
    BindFilter(s, filter, f);
    if (s.Step() != SQLITE_ROW) {
        ReadFailed();
        return 0;
    }
    return static_cast<std::uint64_t>(s.Int(0));
}

namespace {

constexpr const char* kRowsSql =
    "SELECT grade, gross, tare, contamination, net FROM act_rows WHERE entry = ?1 ORDER BY pos";

// The rows of the entry bound to r (a statement of kRowsSql), in their order.
void ReadRows(Statement& r, std::vector<RegisterRow>& rows) {
    rows.clear();
    while (r.Step() == SQLITE_ROW) {
        RegisterRow row;
        row.grade = r.Text(0);
        row.gross = static_cast<std::uint32_t>(r.Int(1));
        row.tare = static_cast<std::uint32_t>(r.Int(2));
        row.contamination = static_cast<std::uint32_t>(r.Int(3));
        row.net = static_cast<std::uint32_t>(r.Int(4));
        rows.push_back(std::move(row));
    }
}

void ReadRows(SqliteDb& db, std::int64_t entry, std::vector<RegisterRow>& rows) {
    Statement r(db, kRowsSql);
    r.Bind(1, entry);
    ReadRows(r, rows);
}

}  // namespace

bool SqliteRegister::Fetch(std::int64_t entry, RegisterAct* act, ActImage* image) {
    SqliteRegisterImpl& m = *impl_;
    const std::string sql =
        std::string("SELECT ") + kActColumns + ", e.image FROM entries e WHERE e.search IS NOT NULL AND e.seq = ?1";
    Statement s(m.db, sql.c_str());
    s.Bind(1, entry);
    if (s.Step() != SQLITE_ROW) return false;
    if (act) {
        ReadAct(s, *act);
        ReadRows(m.db, entry, act->rows);
    }
    if (image) *image = ExpandImage(s.Blob(kActColumnCount));
    return true;
}

bool SqliteRegister::ForEach(const RegisterFilter& filter, const std::function<bool(const RegisterAct&)>& each) {
    SqliteRegisterImpl& m = *impl_;
    const FilterSql f = MakeFilter(filter);
    const std::string sql = std::string("SELECT ") + kActColumns + " FROM entries e WHERE " + f.where +
                            " ORDER BY e.day, " + kActMinuteSql + ", e.seq";
    Statement s(m.db, sql.c_str());
    BindFilter(s, filter, f);
    Statement r(m.db, kRowsSql);
    int rc;
    RegisterAct a;
    while ((rc = s.Step()) == SQLITE_ROW) {
        ReadAct(s, a);
        r.Reset();
        r.Bind(1, a.entry);
        ReadRows(r, a.rows);
        if (!each(a)) return true;
    }
    if (rc != SQLITE_DONE) {
        ReadFailed();
        return false;
    }
    return true;
}

RegisterSummary SqliteRegister::Summarize(const RegisterFilter& filter) {
    SqliteRegisterImpl& m = *impl_;
    RegisterSummary out;
    const FilterSql f = MakeFilter(filter);
    std::uint64_t fromScale = 0;
    {
        // Acts whose weights did not all come from the scale: all but the prepared
        // ones whose detail names the scale for every weight (what AllFromScale reads).
        const std::string sql = "SELECT e.kind, e.detail FROM entries e WHERE " + f.where + kInForceSql +
                                " AND e.kind = 1 AND instr(e.detail, ?4) = 1";
        Statement s(m.db, sql.c_str());
        BindFilter(s, filter, f);
        s.Bind(4, std::string_view(kWeightSourcesPrefix));
        while (s.Step() == SQLITE_ROW) fromScale += AllFromScale(s.Text(1)) ? 1 : 0;
    }
    const auto finish = [&] { out.typedActs = out.acts - std::min(fromScale, out.acts); };
    // Annulled acts are counted on their own and kept out of every total; the day
    // totals hold every listed act, so that a whole period's are taken off them.
    std::vector<RegisterAct> annulled;
    {
        // From the annulments (few, and indexed) to their acts.
        const std::string sql =
            "SELECT DISTINCT e.seq, e.supplier, e.total_net FROM entries n JOIN entries e ON e.seq = n.act "
            "WHERE n.kind = 12 AND n.search IS NULL AND " + f.where;
        Statement s(m.db, sql.c_str());
        BindFilter(s, filter, f);
        while (s.Step() == SQLITE_ROW) {
            annulled.emplace_back();
            annulled.back().entry = s.Int(0);
            annulled.back().supplier = s.Text(1);
            annulled.back().totalNet = static_cast<std::uint64_t>(s.Int(2));
        }
        out.annulledActs = annulled.size();
    }
    if (f.folded.empty() && m.totals) {
        // A whole period: from the day totals.
        const auto bind = [&](Statement& s) {
            s.Bind(1, static_cast<std::int64_t>(filter.fromDay)).Bind(2, static_cast<std::int64_t>(filter.toDay));
        };
        Statement t(m.db,
                    "SELECT coalesce(sum(acts), 0), coalesce(sum(net), 0) FROM day_totals WHERE day BETWEEN ?1 AND ?2");
        bind(t);
        if (t.Step() == SQLITE_ROW) {
            out.acts = static_cast<std::uint64_t>(t.Int(0));
            out.net = static_cast<std::uint64_t>(t.Int(1));
        }
        for (auto [table, list] : {std::pair{"day_grades", &out.grades}, std::pair{"day_suppliers", &out.suppliers}}) {
            const std::string column = list == &out.grades ? "grade" : "supplier";
            const std::string sql = "SELECT " + column + ", sum(acts), sum(net) FROM " + table +
                                    " WHERE day BETWEEN ?1 AND ?2 GROUP BY " + column + " ORDER BY " + column;
            Statement s(m.db, sql.c_str());
            bind(s);
            while (s.Step() == SQLITE_ROW) {
                list->push_back(
                    {s.Text(0), static_cast<std::uint64_t>(s.Int(1)), static_cast<std::uint64_t>(s.Int(2))});
            }
        }
        for (RegisterAct& a : annulled) ReadRows(m.db, a.entry, a.rows);
        TakeOutOfTotals(out, annulled);
        finish();
        return out;
    }
    {
        const std::string sql =
            "SELECT r.grade, count(DISTINCT r.entry), sum(r.net) FROM entries e "
            "JOIN act_rows r ON r.entry = e.seq WHERE " +
            f.where + kInForceSql + " GROUP BY r.grade ORDER BY r.grade";
        Statement s(m.db, sql.c_str());
        BindFilter(s, filter, f);
        while (s.Step() == SQLITE_ROW) {
            out.grades.push_back(
                {s.Text(0), static_cast<std::uint64_t>(s.Int(1)), static_cast<std::uint64_t>(s.Int(2))});
        }
    }
    {
        const std::string sql = "SELECT e.supplier, count(*), sum(e.total_net) FROM entries e WHERE " + f.where +
                                kInForceSql + " GROUP BY e.supplier ORDER BY e.supplier";
        Statement s(m.db, sql.c_str());
        BindFilter(s, filter, f);
        while (s.Step() == SQLITE_ROW) {
            out.suppliers.push_back(
                {s.Text(0), static_cast<std::uint64_t>(s.Int(1)), static_cast<std::uint64_t>(s.Int(2))});
        }
    }
    // Every act has exactly one supplier: the totals are the sums of its groups, with
    // no further pass over the period's texts.
    for (const RegisterTotal& t : out.suppliers) {
        out.acts += t.acts;
        out.net += t.net;
    }
    finish();
    return out;
}

// A weighing is an entry of its own, not listed with the acts: vehicle, supplier,
// the grade in detail and the gross as total_net. Its closing refers to it as act.
bool SqliteRegister::RecordFirstWeighing(const RegisterWeighing& w, const LocalDateTime& moment) {
    RegisterEntry e = WeighingEntry(w, moment);
    return AppendEntry(e, false);
}

bool SqliteRegister::CloseWeighing(std::int64_t entry, const std::string& reason, const LocalDateTime& moment) {
    RegisterEntry e = ClosingEntry(entry, reason, moment);
    return AppendEntry(e, false);
}

std::vector<RegisterWeighing> SqliteRegister::OnTerritory() {
    std::vector<RegisterWeighing> out;
    SqliteRegisterImpl& m = *impl_;
    if (!m.db.IsOpen()) return out;
    Statement s(m.db,
                "SELECT w.seq, w.moment, w.vehicle, w.supplier, w.detail, w.total_net FROM entries w "
                "WHERE w.kind = 8 AND w.search IS NULL AND NOT EXISTS (SELECT 1 FROM entries c "
                "WHERE c.search IS NULL AND c.act = w.seq AND c.kind = 9) ORDER BY w.seq");
    while (s.Step() == SQLITE_ROW) {
        out.push_back({s.Int(0), s.Text(1), s.Text(2), s.Text(3), s.Text(4), static_cast<std::uint32_t>(s.Int(5))});
    }
    return out;
}

std::uint32_t SqliteRegister::UnsealedPreparedNumber() {
    SqliteRegisterImpl& m = *impl_;
    if (m.pending || !m.db.IsOpen() || !m.seal.ini) return 0;
    // No seal yet: the first entry's step did not finish.
    const ChainSeal seal = ReadSeal(m.seal);
    const std::int64_t count = seal.present ? seal.count : 0;
    Statement s(m.db, "SELECT seq, kind, number FROM entries ORDER BY seq DESC LIMIT 1");
    if (s.Step() != SQLITE_ROW || s.Int(0) != count + 1 ||
        s.Int(1) != static_cast<std::int64_t>(RegisterEntryKind::Prepared))
        return 0;
    return static_cast<std::uint32_t>(s.Int(2));
}

std::int64_t SqliteRegister::EntryCount() {
    Statement s(impl_->db, "SELECT count(*) FROM entries");
    return s.Step() == SQLITE_ROW ? s.Int(0) : 0;
}

namespace {

// A column of entries made from the entry's own fields (not sealed), checked entry by
// entry in the walk: `make` gives the value the entry gives, false for none (NULL).
struct DerivedColumn {
    const char* column;
    bool (*make)(const RegisterEntry& e, std::string& out, std::string& scratch);
    const char* detail;  // what verify names when it differs
};

constexpr DerivedColumn kDerivedColumns[] = {
    // The folded texts the list searches: an act entry's own, none for an event.
    {"search",
     [](const RegisterEntry& e, std::string& out, std::string& scratch) {
         if (e.act != e.seq) return false;
         SearchTextInto(e, out, scratch);
         return true;
     },
     kRegisterDerivedSearch},
};
constexpr int kDerivedColumnCount = static_cast<int>(std::size(kDerivedColumns));

// The entries' columns the walk reads, in the order of its statement's result columns.
enum EntryColumn : int {
    kSeq,
    kKind,
    kMoment,
    kAct,
    kNumber,
    kDay,
    kDateText,
    kRecipient,
    kSupplier,
    kContract,
    kVehicle,
    kTotalNet,
    kDetail,
    kImage,
    kHash,
    kFirstDerived
};

std::string EntriesSql(bool derived) {
    // The derived columns are made from the entry's fields; its image and seal are
    // not read for them.
    std::string sql =
        "SELECT seq, kind, moment, act, number, day, date_text, recipient, supplier, contract, vehicle, "
        "total_net, detail";
    sql += derived ? ", x'', x''" : ", image, hash";
    if (derived)
        for (const DerivedColumn& c : kDerivedColumns) sql += std::string(", ") + c.column;
    return sql + " FROM entries ORDER BY seq";
}

// Reads entries in order of seq with their rows into the same entry each time (its
// texts keep their room: no allocation per entry once they have grown), and notes on
// the way the first row that belongs to no act entry and the first entry whose
// derived columns are not the ones it gives.
class EntryReader {
public:
    // With `derived`, the derived columns are read and checked too.
    EntryReader(SqliteDb& db, bool derived)
        : entries_(db, EntriesSql(derived).c_str()),
          derived_(derived),
          rows_(db, "SELECT entry, grade, gross, tare, contamination, net FROM act_rows ORDER BY entry, pos") {
        rowState_ = rows_.Step();
    }

    WalkStep Next(RegisterEntry& e, EntryHash& hash) {
        const int rc = entries_.Step();
        if (rc != SQLITE_ROW) {
            if (rc != SQLITE_DONE) return WalkStep::Failed;
            // Rows after the last entry belong to none.
            if (rowState_ == SQLITE_ROW) NotePlanted(rows_.Int(0));
            return WalkStep::End;
        }
        const Statement& s = entries_;
        e.seq = s.Int(kSeq);
        e.kind = static_cast<RegisterEntryKind>(s.Int(kKind));
        e.moment.assign(s.TextView(kMoment));
        e.act = s.Int(kAct);
        e.number = static_cast<std::uint32_t>(s.Int(kNumber));
        e.day = static_cast<RegisterDay>(s.Int(kDay));
        e.dateText.assign(s.TextView(kDateText));
        e.recipient.assign(s.TextView(kRecipient));
        e.supplier.assign(s.TextView(kSupplier));
        e.contract.assign(s.TextView(kContract));
        e.vehicle.assign(s.TextView(kVehicle));
        e.totalNet = static_cast<std::uint64_t>(s.Int(kTotalNet));
        e.detail.assign(s.TextView(kDetail));
        e.image.assign(s.BlobView(kImage));
        const std::string_view h = s.BlobView(kHash);
        hash.fill(0);
        if (h.size() == hash.size()) std::memcpy(hash.data(), h.data(), h.size());
        // Rows of entries that do not exist are passed over, noted as planted.
        std::size_t n = 0;
        while (rowState_ == SQLITE_ROW && rows_.Int(0) < e.seq) {
            NotePlanted(rows_.Int(0));
            rowState_ = rows_.Step();
        }
        while (rowState_ == SQLITE_ROW && rows_.Int(0) == e.seq) {
            if (n == e.rows.size()) e.rows.emplace_back();
            RegisterRow& row = e.rows[n++];
            row.grade.assign(rows_.TextView(1));
            row.gross = static_cast<std::uint32_t>(rows_.Int(2));
            row.tare = static_cast<std::uint32_t>(rows_.Int(3));
            row.contamination = static_cast<std::uint32_t>(rows_.Int(4));
            row.net = static_cast<std::uint32_t>(rows_.Int(5));
            rowState_ = rows_.Step();
        }
        e.rows.resize(n);
        if (rowState_ != SQLITE_ROW && rowState_ != SQLITE_DONE) return WalkStep::Failed;
        // A row of an event is in that event's seal; noted here all the same.
        if (n > 0 && e.act != e.seq) NotePlanted(e.seq);
        if (derived_ && derivedChanged_ == 0) CheckDerived(e);
        return WalkStep::Entry;
    }

    // The first entry number whose rows belong to no act entry; whether there is one.
    bool Planted(std::int64_t* entry) const {
        *entry = planted_;
        return hasPlanted_;
    }
    // The first entry whose derived column differs, 0 when none, and which column.
    std::int64_t DerivedChanged(const char** detail) const {
        *detail = derivedDetail_;
        return derivedChanged_;
    }

private:
    void NotePlanted(std::int64_t entry) {
        if (hasPlanted_) return;
        hasPlanted_ = true;
        planted_ = entry;
    }

    void CheckDerived(const RegisterEntry& e) {
        for (int k = 0; k < kDerivedColumnCount; ++k) {
            const DerivedColumn& c = kDerivedColumns[k];
            const bool stored = entries_.Type(kFirstDerived + k) != SQLITE_NULL;
            const bool made = c.make(e, made_, scratch_);
            if (stored != made || (made && entries_.TextView(kFirstDerived + k) != made_)) {
                derivedChanged_ = e.seq;
                derivedDetail_ = c.detail;
                return;
            }
        }
    }

    Statement entries_;
    bool derived_;
    Statement rows_;
    int rowState_;
    bool hasPlanted_ = false;
    std::int64_t planted_ = 0;
    std::int64_t derivedChanged_ = 0;
    const char* derivedDetail_ = nullptr;
    std::string made_, scratch_;
};

// The day totals (day_totals, day_grades, day_suppliers) made again from the act
// entries as they are walked. Each table is a list of lines (day, key, acts, net) put
// in the order of its primary key at the end, and compared with the stored table read
// in that order. Grades and suppliers are numbered as first met, so that a day's
// lines are gathered by number; the order of their texts is taken once at the end.
class DayTotalsMade {
public:
    enum Table : int { kTotals, kGrades, kSuppliers, kTables };

    // An entry of the walk: an act entry adds to its day.
    void Add(const RegisterEntry& e) {
        if (e.act != e.seq) return;
        if (e.day != day_ || !open_) Flush();
        open_ = true;
        day_ = e.day;
        const auto net = static_cast<std::int64_t>(e.totalNet);
        ++dayActs_;
        dayNet_ += net;
        AddTo(suppliers_, e.supplier, e.seq, net);
        for (const RegisterRow& r : e.rows) AddTo(grades_, r.grade, e.seq, static_cast<std::int64_t>(r.net));
    }

    // After the walk: each table's lines in key order.
    void Finish() {
        Flush();
        Order(lines_[kTotals], nullptr);
        Order(lines_[kGrades], &grades_);
        Order(lines_[kSuppliers], &suppliers_);
    }

    // The first day whose stored lines differ from the made ones in this table; 0 when none.
    RegisterDay FirstDifference(SqliteDb& db, Table table) const {
        static constexpr const char* kStored[kTables] = {
            "SELECT day, '', acts, net FROM day_totals ORDER BY day",
            "SELECT day, grade, acts, net FROM day_grades ORDER BY day, grade COLLATE BINARY",
            "SELECT day, supplier, acts, net FROM day_suppliers ORDER BY day, supplier COLLATE BINARY",
        };
        const Keys* keys = table == kGrades ? &grades_ : table == kSuppliers ? &suppliers_ : nullptr;
        Statement s(db, kStored[table]);
        const std::vector<Line>& made = lines_[table];
        std::size_t i = 0;
        int rc;
        while ((rc = s.Step()) == SQLITE_ROW) {
            if (i == made.size()) return s.Type(0) == SQLITE_INTEGER ? static_cast<RegisterDay>(s.Int(0)) : kUnreadDay;
            const Line& m = made[i];
            if (s.Type(0) != SQLITE_INTEGER || s.Type(1) != SQLITE_TEXT || s.Type(2) != SQLITE_INTEGER ||
                s.Type(3) != SQLITE_INTEGER)
                return m.day;
            const auto day = static_cast<RegisterDay>(s.Int(0));
            const std::string_view key = s.TextView(1), madeKey = keys ? std::string_view(keys->texts[m.key]) : "";
            // Where the keys part, the smaller one is in one table only.
            if (day != m.day || key != madeKey) return std::min(day, m.day);
            if (s.Int(2) != m.acts || s.Int(3) != m.net) return m.day;
            ++i;
        }
        if (i < made.size()) return made[i].day;
        return rc == SQLITE_DONE ? 0 : kUnreadDay;
    }

private:
    // A stored line that is not of the table's form, or a table that could not be
    // read to its end, differs from the entries.
    static constexpr RegisterDay kUnreadDay = 99991231;

    struct Line {
        RegisterDay day;
        std::uint32_t key;  // the grade's or supplier's number (0 in day_totals)
        std::int64_t acts, net;
    };
    // The texts of one kind of key by number, and the current day's sums by number.
    struct Keys {
        std::unordered_map<std::string, std::uint32_t> numbers;
        std::vector<std::string> texts;
        struct Sum {
            std::int64_t acts = 0, net = 0, lastEntry = 0;
        };
        std::vector<Sum> day;
        std::vector<std::uint32_t> touched;  // numbers with a sum on the current day
    };

    static void AddTo(Keys& k, const std::string& text, std::int64_t entry, std::int64_t net) {
        auto it = k.numbers.find(text);
        if (it == k.numbers.end()) {
            it = k.numbers.emplace(text, static_cast<std::uint32_t>(k.texts.size())).first;
            k.texts.push_back(text);
            k.day.emplace_back();
        }
        Keys::Sum& sum = k.day[it->second];
        if (sum.acts == 0) k.touched.push_back(it->second);
        // An act counts once in its grade, however many rows it has of it.
        if (sum.acts == 0 || sum.lastEntry != entry) ++sum.acts;
        sum.lastEntry = entry;
        sum.net = static_cast<std::int64_t>(static_cast<std::uint64_t>(sum.net) + static_cast<std::uint64_t>(net));
    }

    // The day's sums into the tables' lines.
    void Flush() {
        if (!open_) return;
        open_ = false;
        lines_[kTotals].push_back({day_, 0, dayActs_, dayNet_});
        for (auto [keys, table] : {std::pair{&grades_, kGrades}, std::pair{&suppliers_, kSuppliers}}) {
            for (const std::uint32_t k : keys->touched) {
                lines_[table].push_back({day_, k, keys->day[k].acts, keys->day[k].net});
                keys->day[k] = {};
            }
            keys->touched.clear();
        }
        dayActs_ = dayNet_ = 0;
    }

    // Lines in order of (day, key text), those of one day and key (a day met again
    // later in the walk: an act imported for an earlier day) summed into one.
    static void Order(std::vector<Line>& lines, const Keys* keys) {
        std::vector<std::uint32_t> rank;
        if (keys) {
            std::vector<std::uint32_t> byText(keys->texts.size());
            for (std::uint32_t k = 0; k < byText.size(); ++k) byText[k] = k;
            std::sort(byText.begin(), byText.end(),
                      [&](std::uint32_t a, std::uint32_t b) { return keys->texts[a] < keys->texts[b]; });
            rank.resize(byText.size());
            for (std::uint32_t r = 0; r < byText.size(); ++r) rank[byText[r]] = r;
        }
        const auto order = [&](const Line& l) {
            return static_cast<std::uint64_t>(l.day) << 32 | (keys ? rank[l.key] : 0u);
        };
        std::sort(lines.begin(), lines.end(), [&](const Line& a, const Line& b) { return order(a) < order(b); });
        std::size_t kept = 0;
        for (std::size_t i = 0; i < lines.size(); ++i) {
            if (kept > 0 && order(lines[kept - 1]) == order(lines[i])) {
                lines[kept - 1].acts += lines[i].acts;
                lines[kept - 1].net += lines[i].net;
            } else {
                lines[kept++] = lines[i];
            }
        }
        lines.resize(kept);
    }

    std::vector<Line> lines_[kTables];
    Keys grades_, suppliers_;
    // The day being walked.
    bool open_ = false;
    RegisterDay day_ = 0;
    std::int64_t dayActs_ = 0, dayNet_ = 0;
};

// A read transaction, unless the connection is in one already (then it is that one).
class ReadTransaction {
public:
    explicit ReadTransaction(SqliteDb& db) : db_(db) {
        began_ = db.IsOpen() && sqlite3_get_autocommit(db.Handle()) != 0 && db.Exec("BEGIN") == SQLITE_OK;
    }
    ~ReadTransaction() {
        if (began_) db_.Exec("COMMIT");
    }
    ReadTransaction(const ReadTransaction&) = delete;
    ReadTransaction& operator=(const ReadTransaction&) = delete;

private:
    SqliteDb& db_;
    bool began_ = false;
};

// A part of verify that reads the file on its own: it runs on a connection and a
// thread of its own beside the walk over the chain, and on the register's own
// connection, once asked, when it could not be run or finished that way. `run`
// returns false when it could not read to its end.
template <typename Findings>
class SideCheck {
public:
    using Run = bool (*)(SqliteDb& db, bool totals, Findings* out);

    SideCheck(SqliteDb& db, bool totals, Run run) : db_(db), totals_(totals), run_(run) {
        if (!db.IsOpen() || own_.Open(db.Name(), db.Flags() & ~SQLITE_OPEN_CREATE) != SQLITE_OK) {
            own_.Close();
            return;
        }
        sqlite3_busy_timeout(own_.Handle(), SqliteRegister::kBusyTimeoutMs);
        own_.Exec("PRAGMA trusted_schema=OFF");
        // Asked to stop, its statements end at their next thousand steps, whenever
        // they began.
        sqlite3_progress_handler(
            own_.Handle(), 1000, [](void* stop) { return static_cast<std::atomic<bool>*>(stop)->load() ? 1 : 0; },
            &stop_);
        thread_ = std::thread([this] { done_ = run_(own_, totals_, &found_); });
    }
    ~SideCheck() { Stop(); }
    SideCheck(const SideCheck&) = delete;
    SideCheck& operator=(const SideCheck&) = delete;

    // Ends it unfinished (its answer is not needed).
    void Stop() {
        if (!thread_.joinable()) return;
        stop_ = true;
        thread_.join();
    }

    // The findings; `redo` tells whether those of the own connection must be made
    // again on the register's (they were of another state of the file). *ran is
    // false when they could not be made at all.
    template <typename Redo>
    Findings Get(Redo redo, bool* ran) {
        if (thread_.joinable()) thread_.join();
        *ran = true;
        if (done_ && !redo(found_)) return found_;
        Findings again;
        *ran = run_(db_, totals_, &again);
        return again;
    }

private:
    SqliteDb& db_;
    bool totals_;
    Run run_;
    SqliteDb own_;
    std::thread thread_;
    std::atomic<bool> stop_{false};
    bool done_ = false;
    Findings found_{};
};

// SQLite's check of the file's structure, every page and index (PRAGMA
// integrity_check): the number of its findings (0: the file is sound).
bool CheckPages(SqliteDb& db, bool, std::int64_t* problems) {
    *problems = 0;
    Statement s(db, "PRAGMA integrity_check(100)");
    if (!s.Ok()) return false;
    int rc;
    while ((rc = s.Step()) == SQLITE_ROW) *problems += s.TextView(0) != "ok";
    return rc == SQLITE_DONE;
}

// What is made from the entries, made again from them and compared: the first entry
// whose derived column differs (0: none) and which, and the first day whose stored
// totals differ (0: none); `entries` the entries walked.
struct DerivedFindings {
    std::int64_t entries = 0;
    std::int64_t entry = 0;
    const char* column = nullptr;
    RegisterDay totalsDay = 0;
};

bool CheckDerived(SqliteDb& db, bool totals, DerivedFindings* out) {
    *out = {};
    ReadTransaction read(db);
    EntryReader reader(db, true);
    DayTotalsMade made;
    RegisterEntry e;
    EntryHash stored;
    WalkStep step;
    while ((step = reader.Next(e, stored)) == WalkStep::Entry) {
        ++out->entries;
        if (totals) made.Add(e);
    }
    if (step != WalkStep::End) return false;
    out->entry = reader.DerivedChanged(&out->column);
    if (totals) {
        made.Finish();
        for (int t = 0; t < DayTotalsMade::kTables; ++t) {
            const RegisterDay day = made.FirstDifference(db, static_cast<DayTotalsMade::Table>(t));
            if (day != 0 && (out->totalsDay == 0 || day < out->totalsDay)) out->totalsDay = day;
        }
    }
    return true;
}

// The whole file is read by verify, its pages in the order of its trees: the system
// is asked to read it ahead in the order of the file, in long reads, when its cache
// does not hold it yet. The system takes the request a few megabytes at a time.
void ReadAhead(const std::string& path) {
    constexpr off_t kStep = off_t{4} << 20;
    for (const std::string& name : {path, path + "-wal"}) {
        const int fd = ::open(name.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0) continue;
        struct stat st;
        if (::fstat(fd, &st) == 0)
            for (off_t at = 0; at < st.st_size; at += kStep) ::posix_fadvise(fd, at, kStep, POSIX_FADV_WILLNEED);
        ::close(fd);
    }
}

}  // namespace

RegisterCheck SqliteRegister::Verify() {
    SqliteRegisterImpl& m = *impl_;
    // The seal in the settings file, read first: count C and hash H of entry C.
    const ChainSeal seal = ReadSeal(m.seal);
    std::thread ahead;
    if (m.db.IsOpen()) ahead = std::thread(ReadAhead, m.path);
    struct Join {
        std::thread& t;
        ~Join() {
            if (t.joinable()) t.join();
        }
    } joinAhead{ahead};
    // The file's pages and what is made from the entries are checked beside the walk
    // over the chain, each on a connection of its own.
    SideCheck<std::int64_t> pages(m.db, m.totals, CheckPages);
    SideCheck<DerivedFindings> derivedData(m.db, m.totals, CheckDerived);
    // One read transaction: the entries do not move while they are checked.
    ReadTransaction read(m.db);
    EntryReader reader(m.db, false);
    RegisterCheck out = CheckChain([&](RegisterEntry& e, EntryHash& stored) { return reader.Next(e, stored); }, seal);
    if (out.result == RegisterCheck::Result::Unreadable) {
        pages.Stop();
        derivedData.Stop();
        ReadFailed();
        return out;
    }
    // The entries are whole: what is made from them must be what they give, and the
    // file's pages must be sound (SQLite's own check of its structure).
    if (out.result != RegisterCheck::Result::Intact && out.result != RegisterCheck::Result::SealBehind) return out;
    bool ran = false;
    const std::int64_t problems = pages.Get([](std::int64_t) { return false; }, &ran);
    if (problems != 0 || !ran) {
        out.result = RegisterCheck::Result::Damaged;
        out.entry = 0;
        out.detail = std::to_string(problems);
        return out;
    }
    const auto derived = [&](RegisterCheck::Result why, std::int64_t entry, const std::string& detail) {
        out.result = why;
        out.entry = entry;
        out.detail = detail;
    };
    // Rows that belong to no act entry (a row for an event is in that event's seal).
    if (std::int64_t planted = 0; reader.Planted(&planted)) {
        derived(RegisterCheck::Result::RowsPlanted, planted, {});
        return out;
    }
    // Made from the entries the chain walked: again on this connection when an entry
    // was added in between.
    const DerivedFindings d = derivedData.Get([&](const DerivedFindings& f) { return f.entries != out.count; }, &ran);
    if (!ran) {
        ReadFailed();
        out.result = RegisterCheck::Result::Unreadable;
        return out;
    }
    if (d.entry != 0) {
        derived(RegisterCheck::Result::DerivedChanged, d.entry, d.column);
    } else if (d.totalsDay != 0) {
        derived(RegisterCheck::Result::DerivedChanged, 0, FillText(kRegisterDerivedTotals, {DayText(d.totalsDay)}));
    }
    return out;
}
