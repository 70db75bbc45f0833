#include "register/sqlite_register.h"

#include <sqlite3.h>
#include <sys/stat.h>

#include <string.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <thread>
#include <utility>
#include <vector>

#include "act/act_image.h"
#include "platform/clock.h"
#include "platform/profile.h"
#include "register/register_entry.h"
#include "register/sqlite_db.h"
#include "register/text_utf8.h"
#include "resources/ini_names.h"
#include "resources/register_texts.h"
#include "resources/system_error_texts.h"
#include "storage/ini_access.h"

namespace {

// "SKRG" in the database header: this program's register.
constexpr std::int64_t kApplicationId = 0x534B5247;
constexpr std::int64_t kSchemaVersion = 1;

const char kSchema[] = R"sql(
CREATE TABLE entries(
  seq INTEGER PRIMARY KEY,
  kind INTEGER NOT NULL,
  moment TEXT NOT NULL,
  act INTEGER NOT NULL,
  number INTEGER NOT NULL,
  day INTEGER NOT NULL,
  date_text TEXT NOT NULL,
  recipient TEXT NOT NULL,
  supplier TEXT NOT NULL,
  contract TEXT NOT NULL,
  vehicle TEXT NOT NULL,
  total_net INTEGER NOT NULL,
  detail TEXT NOT NULL,
  image BLOB NOT NULL,
  search TEXT,
  hash BLOB NOT NULL);
CREATE TABLE act_rows(
  entry INTEGER NOT NULL,
  pos INTEGER NOT NULL,
  grade TEXT NOT NULL,
  gross INTEGER NOT NULL,
  tare INTEGER NOT NULL,
  contamination INTEGER NOT NULL,
  net INTEGER NOT NULL,
  PRIMARY KEY(entry, pos)) WITHOUT ROWID;
CREATE INDEX acts_by_day ON entries(day, seq, search) WHERE search IS NOT NULL;
CREATE INDEX acts_by_number ON entries(number, day) WHERE search IS NOT NULL;
CREATE INDEX events_by_act ON entries(act, kind) WHERE search IS NULL;
CREATE TRIGGER entries_append_only_u BEFORE UPDATE ON entries
  BEGIN SELECT RAISE(ABORT, 'the act register is append-only'); END;
CREATE TRIGGER entries_append_only_d BEFORE DELETE ON entries
  BEGIN SELECT RAISE(ABORT, 'the act register is append-only'); END;
CREATE TRIGGER rows_append_only_u BEFORE UPDATE ON act_rows
  BEGIN SELECT RAISE(ABORT, 'the act register is append-only'); END;
CREATE TRIGGER rows_append_only_d BEFORE DELETE ON act_rows
  BEGIN SELECT RAISE(ABORT, 'the act register is append-only'); END;
)sql";

// Totals per day of the acts, derived from the entries in the same transaction (not
// sealed: the check covers the entries, from which these can always be made again).
// They answer the count of a period and a summary without reading every act.
const char kTotalsSchema[] = R"sql(
CREATE TABLE IF NOT EXISTS day_totals(
  day INTEGER PRIMARY KEY,
  acts INTEGER NOT NULL,
  net INTEGER NOT NULL);
CREATE TABLE IF NOT EXISTS day_grades(
  day INTEGER NOT NULL,
  grade TEXT NOT NULL,
  acts INTEGER NOT NULL,
  net INTEGER NOT NULL,
  PRIMARY KEY(day, grade)) WITHOUT ROWID;
CREATE TABLE IF NOT EXISTS day_suppliers(
  day INTEGER NOT NULL,
  supplier TEXT NOT NULL,
  acts INTEGER NOT NULL,
  net INTEGER NOT NULL,
  PRIMARY KEY(day, supplier)) WITHOUT ROWID;
)sql";

// The totals made from the entries, for a register written before they were kept.
const char kTotalsFill[] = R"sql(
INSERT INTO day_totals SELECT day, count(*), sum(total_net) FROM entries WHERE search IS NOT NULL GROUP BY day;
INSERT INTO day_grades SELECT e.day, r.grade, count(DISTINCT r.entry), sum(r.net)
  FROM entries e JOIN act_rows r ON r.entry = e.seq WHERE e.search IS NOT NULL GROUP BY e.day, r.grade;
INSERT INTO day_suppliers SELECT day, supplier, count(*), sum(total_net) FROM entries WHERE search IS NOT NULL
  GROUP BY day, supplier;
)sql";

// Periods with more acts than this are searched in the folded texts held in memory
// (SQL reads some 250,000 acts a second; a year of a busy yard is about 33,000).
constexpr std::int64_t kScanLimit = 60000;

std::string Format(const char* pattern, const std::string& a, const std::string& b = {}) {
    return FillText(pattern, {a, b});
}

// Why a write failed, in the operator's words where SQLite's code says enough.
std::string WriteFailure(const std::string& path, int code) {
    switch (code & 0xFF) {
    case SQLITE_READONLY: return Format(kRegisterReadOnly, path);
    case SQLITE_BUSY:
    case SQLITE_LOCKED: return Format(kRegisterLocked, path);
    case SQLITE_FULL: return Format(kRegisterWriteFailed, path, kRegisterDiskFull);
    case SQLITE_CORRUPT:
    case SQLITE_NOTADB: return Format(kRegisterDamaged, path);
    default: return Format(kRegisterWriteFailed, path, sqlite3_errstr(code));
    }
}

bool IsActKind(RegisterEntryKind kind) {
    return kind == RegisterEntryKind::Prepared || kind == RegisterEntryKind::RestoredFromFile ||
           kind == RegisterEntryKind::Imported;
}

// The folded text the search runs over: number, supplier, contract, vehicle.
std::string SearchText(const RegisterEntry& e) {
    std::string s = std::to_string(e.number);
    for (const std::string* t : {&e.supplier, &e.contract, &e.vehicle}) {
        s += '\x1F';
        s += FoldedUtf8(Cp1251FromUtf8(*t));
    }
    return s;
}

// The first 100 bytes of the file: "SQLite format 3" and the page count agreeing
// with the file's size, or why not.
enum class Header { Empty, Sqlite, NotSqlite, Truncated, Unreadable };

Header ReadHeader(const std::string& path) {
    struct stat st;
    if (::stat(path.c_str(), &st) != 0) return Header::Unreadable;
    if (st.st_size == 0) return Header::Empty;
    std::ifstream in(path, std::ios::binary);
    unsigned char h[100] = {};
    if (!in.read(reinterpret_cast<char*>(h), sizeof h))
        return st.st_size < 100 ? Header::NotSqlite : Header::Unreadable;
    if (std::memcmp(h, "SQLite format 3", 16) != 0) return Header::NotSqlite;
    const auto be32 = [&](int at) {
        return static_cast<std::uint32_t>(h[at]) << 24 | static_cast<std::uint32_t>(h[at + 1]) << 16 |
               static_cast<std::uint32_t>(h[at + 2]) << 8 | h[at + 3];
    };
    std::uint64_t pageSize = static_cast<std::uint64_t>(h[16]) << 8 | h[17];
    if (pageSize == 1) pageSize = 65536;
    const std::uint32_t pages = be32(28);
    // The page count is valid when the change counter and "version valid for" agree.
    if (pages != 0 && be32(24) == be32(92) &&
        static_cast<std::uint64_t>(st.st_size) < pageSize * static_cast<std::uint64_t>(pages)) {
        return Header::Truncated;
    }
    return Header::Sqlite;
}

// A file: URI of the path that opens it immutable (read as it stands, no locks).
std::string ImmutableUri(const std::string& path) {
    std::string uri = "file:";
    for (const char c : path) {
        if (c == '%' || c == '?' || c == '#') {
            char buffer[4];
            std::snprintf(buffer, sizeof buffer, "%%%02X", static_cast<unsigned char>(c));
            uri += buffer;
        } else {
            uri += c;
        }
    }
    return uri + "?immutable=1";
}

// The folded search texts of every act in order of (day, seq), held in memory once a
// search runs over a long period: a substring search of a million acts is then one
// pass over some 50 MB, where SQL would take a quarter of a second per keystroke.
// It follows the file: entries added since (by this or another process) are read in
// at the next search.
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

    const std::vector<std::uint32_t>& Find(std::size_t lo, std::size_t hi, const std::string& needle) {
        if (found.lastSeq != lastSeq || found.lo != lo || found.hi != hi || found.needle != needle) {
            found.acts.clear();
            // Long ranges in parts on up to four threads, joined in order.
            const std::size_t parts =
                hi - lo < 200000 ? 1 : std::min<std::size_t>(4, std::max(1u, std::thread::hardware_concurrency()));
            std::vector<std::vector<std::uint32_t>> partial(parts);
            const auto run = [&](std::size_t k) {
                const std::size_t from = lo + (hi - lo) * k / parts, to = lo + (hi - lo) * (k + 1) / parts;
                Matches(from, to, needle, [&](std::size_t i) { partial[k].push_back(static_cast<std::uint32_t>(i)); });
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

    // Reads the acts after lastSeq; false when the file could not be read.
    bool Refresh(SqliteDb& db) {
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
            if (seq > last) continue;
            // An act dated before the newest held (an old file imported) goes in its place.
            if (!days.empty() && (day < days.back() || (day == days.back() && seq < seqs.back()))) ordered = false;
            days.push_back(day);
            seqs.push_back(seq);
            text += s.Text(2);
            text += '\x1E';
            starts.push_back(text.size());
        }
        if (rc != SQLITE_DONE) {
            Clear();
            return false;
        }
        if (!ordered) {
            Clear();
            return Refresh(db);
        }
        built = true;
        lastSeq = last;
        return true;
    }

    // The acts of [from, to] as indexes [lo, hi).
    std::pair<std::size_t, std::size_t> Range(RegisterDay from, RegisterDay to) const {
        const auto lo = std::lower_bound(days.begin(), days.end(), from);
        const auto hi = std::upper_bound(lo, days.end(), to);
        return {static_cast<std::size_t>(lo - days.begin()), static_cast<std::size_t>(hi - days.begin())};
    }

    // Calls each(i) for every act i in [lo, hi) whose text holds `needle`, in order.
    template <typename Each>
    void Matches(std::size_t lo, std::size_t hi, const std::string& needle, Each&& each) const {
        const char* base = text.data();
        std::size_t p = starts[lo];
        const std::size_t end = starts[hi];
        std::size_t i = lo;
        while (p < end) {
            const void* hit = memmem(base + p, end - p, needle.data(), needle.size());
            if (!hit) return;
            const std::size_t at = static_cast<std::size_t>(static_cast<const char*>(hit) - base);
            // The act holding the hit: mostly the one at hand or the next few.
            int steps = 0;
            while (starts[i + 1] <= at && ++steps < 8) ++i;
            if (starts[i + 1] <= at) {
                i = static_cast<std::size_t>(std::upper_bound(starts.begin() + static_cast<std::ptrdiff_t>(i),
                                                              starts.begin() + static_cast<std::ptrdiff_t>(hi) + 1,
                                                              at) -
                                             starts.begin()) -
                    1;
            }
            each(i);
            ++i;
            p = starts[i];
        }
    }
};

}  // namespace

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

SqliteRegister::~SqliteRegister() = default;

namespace {

bool HasTotals(SqliteDb& db) {
    Statement q(db,
                "SELECT count(*) FROM sqlite_schema WHERE type = 'table' AND "
                "name IN ('day_totals', 'day_grades', 'day_suppliers')");
    return q.Step() == SQLITE_ROW && q.Int(0) == 3;
}

// Opens (or, with `create`, makes) the database of m.path into m.db; the reason of
// a failure in *error (UTF-8).
RegisterOpen OpenDatabase(SqliteRegisterImpl& m, bool create, std::string* error) {
    const std::string& dbPath = m.path;
    auto fail = [&](RegisterOpen why, const std::string& text) {
        m.db.Close();
        *error = text;
        return why;
    };

    struct stat st;
    const bool exists = ::stat(dbPath.c_str(), &st) == 0;
    if (!exists && !create) return fail(RegisterOpen::Missing, Format(kRegisterMissing, dbPath));
    bool fresh = !exists;
    if (exists) {
        if (!S_ISREG(st.st_mode)) return fail(RegisterOpen::Foreign, Format(kRegisterForeign, dbPath));
        switch (ReadHeader(dbPath)) {
        case Header::Empty: fresh = true; break;  // left by a creation that never wrote: holds nothing
        case Header::Sqlite: break;
        case Header::NotSqlite: return fail(RegisterOpen::Foreign, Format(kRegisterForeign, dbPath));
        case Header::Truncated: return fail(RegisterOpen::Damaged, Format(kRegisterDamaged, dbPath));
        case Header::Unreadable:
            return fail(RegisterOpen::Failed, Format(kRegisterOpenFailed, dbPath, SystemErrorText(errno)));
        }
        if (fresh && !create) return fail(RegisterOpen::Missing, Format(kRegisterMissing, dbPath));
    }

    SqliteDb& db = m.db;
    m.readOnly = false;
    int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX;
    if (fresh) flags |= SQLITE_OPEN_CREATE;
    int rc = db.Open(dbPath, flags);
    // A file the process may not write is opened for reading alone, so that SQLite
    // reads its WAL without a writable shared-memory file.
    if (!fresh && (rc != SQLITE_OK || sqlite3_db_readonly(db.Handle(), "main") == 1)) {
        rc = db.Open(dbPath, SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX);
        m.readOnly = rc == SQLITE_OK;
        // In a folder it may not write either, SQLite cannot make the WAL's shared
        // memory file; with no WAL left over, the file is read as it stands.
        struct stat wal;
        const auto probe = [&] {
            Statement q(db, "PRAGMA application_id");
            return q.Ok() ? q.Step() : q.PrepareCode();
        };
        int probed = SQLITE_OK;
        if (m.readOnly && (::stat((dbPath + "-wal").c_str(), &wal) != 0 || wal.st_size == 0) &&
            ((probed = probe() & 0xFF) == SQLITE_CANTOPEN || probed == SQLITE_READONLY)) {
            rc = db.Open(ImmutableUri(dbPath), SQLITE_OPEN_READONLY | SQLITE_OPEN_URI | SQLITE_OPEN_NOMUTEX);
            m.readOnly = rc == SQLITE_OK;
        }
    }
    if (rc != SQLITE_OK) {
        return fail(RegisterOpen::Failed, Format(kRegisterOpenFailed, dbPath, sqlite3_errstr(rc)));
    }
    sqlite3_busy_timeout(db.Handle(), SqliteRegister::kBusyTimeoutMs);
    db.Exec("PRAGMA trusted_schema=OFF");

    auto classify = [&](int code) {
        const int primary = code & 0xFF;
        if (primary == SQLITE_BUSY || primary == SQLITE_LOCKED)
            return fail(RegisterOpen::Locked, Format(kRegisterLocked, dbPath));
        if (primary == SQLITE_NOTADB) return fail(RegisterOpen::Foreign, Format(kRegisterForeign, dbPath));
        if (primary == SQLITE_CORRUPT) return fail(RegisterOpen::Damaged, Format(kRegisterDamaged, dbPath));
        if (primary == SQLITE_READONLY || primary == SQLITE_CANTOPEN || primary == SQLITE_PERM)
            return fail(RegisterOpen::ReadOnly, Format(kRegisterReadOnly, dbPath));
        return fail(RegisterOpen::Failed, Format(kRegisterOpenFailed, dbPath, sqlite3_errstr(code)));
    };

    // What the file is: ours (application id, version, the entries table) or not.
    std::int64_t appId = 0, version = 0, tables = 0, entriesTable = 0;
    {
        Statement q(db, "PRAGMA application_id");
        rc = q.Ok() ? q.Step() : q.PrepareCode();
        if (rc != SQLITE_ROW) return classify(rc);
        appId = q.Int(0);
    }
    {
        Statement q(db, "PRAGMA user_version");
        if (q.Step() == SQLITE_ROW) version = q.Int(0);
    }
    {
        Statement q(db, "SELECT count(*), coalesce(sum(name = 'entries'), 0) FROM sqlite_schema");
        rc = q.Ok() ? q.Step() : q.PrepareCode();
        if (rc != SQLITE_ROW) return classify(rc);
        tables = q.Int(0);
        entriesTable = q.Int(1);
    }

    RegisterOpen result = RegisterOpen::Opened;
    if (appId == 0 && version == 0 && tables == 0) {
        // An empty database: made now, in one transaction, or not at all.
        if (m.readOnly) return fail(RegisterOpen::ReadOnly, Format(kRegisterReadOnly, dbPath));
        rc = db.Exec("PRAGMA journal_mode=WAL");
        if (rc != SQLITE_OK) return classify(db.ExtendedCode());
        Transaction t(db);
        if (t.BeginCode() != SQLITE_OK) return classify(t.BeginCode());
        const std::string setup = std::string(kSchema) + kTotalsSchema +
                                  "PRAGMA application_id=" + std::to_string(kApplicationId) +
                                  "; PRAGMA user_version=" + std::to_string(kSchemaVersion) + ";";
        rc = db.Exec(setup.c_str());
        if (rc != SQLITE_OK) return classify(db.ExtendedCode());
        rc = t.Commit();
        if (rc != SQLITE_OK) return classify(rc);
        result = RegisterOpen::Created;
    } else if (appId != kApplicationId || version > kSchemaVersion || version < 1 || entriesTable != 1) {
        return fail(RegisterOpen::Foreign, Format(kRegisterForeign, dbPath));
    } else if (!m.readOnly) {
        // WAL is kept in the file's header; this only confirms it.
        Statement q(db, "PRAGMA journal_mode=WAL");
        rc = q.Ok() ? q.Step() : q.PrepareCode();
        if (rc != SQLITE_ROW) {
            if ((rc & 0xFF) != SQLITE_READONLY) return classify(rc);
            m.readOnly = true;
        }
    }
    if (m.readOnly) {
        result = RegisterOpen::ReadOnly;
        *error = Format(kRegisterReadOnly, dbPath);
    }
    db.Exec("PRAGMA synchronous=FULL");
    m.totals = HasTotals(db);
    if (!m.totals && !m.readOnly) {
        // A register from before the day totals: they are made once, in one transaction.
        Transaction t(db);
        if (t.BeginCode() == SQLITE_OK && db.Exec(kTotalsSchema) == SQLITE_OK && db.Exec(kTotalsFill) == SQLITE_OK &&
            t.Commit() == SQLITE_OK) {
            m.totals = true;
        }
    }
    return result;
}

}  // namespace

std::unique_ptr<SqliteRegister> SqliteRegister::Open(const std::string& dbPath, RegisterCreate create,
                                                     const RegisterSealStore& seal, RegisterOpen* result,
                                                     std::string* error) {
    RegisterOpen dummy;
    std::string dummyError;
    if (!result) result = &dummy;
    if (!error) error = &dummyError;
    std::unique_ptr<SqliteRegister> reg(new SqliteRegister());
    reg->impl_ = std::make_unique<SqliteRegisterImpl>();
    SqliteRegisterImpl& m = *reg->impl_;
    m.path = dbPath;
    m.seal = seal;
    if (create == RegisterCreate::OnFirstEntry) {
        struct stat st;
        if (::stat(dbPath.c_str(), &st) != 0 || (S_ISREG(st.st_mode) && st.st_size == 0)) {
            m.pending = true;
            *result = RegisterOpen::NotYet;
            error->clear();
            return reg;
        }
    }
    std::string text;
    *result = OpenDatabase(m, create == RegisterCreate::Now, &text);
    *error = Cp1251FromUtf8(text);
    if (*result != RegisterOpen::Opened && *result != RegisterOpen::Created && *result != RegisterOpen::ReadOnly)
        return nullptr;
    reg->error_ = *error;
    if (*result != RegisterOpen::ReadOnly) error->clear();
    return reg;
}

void SqliteRegister::SetMemorySearchFrom(std::int64_t acts) { impl_->memorySearchFrom = acts; }

void SqliteRegister::SetDurable(bool durable) {
    SqliteRegisterImpl& m = *impl_;
    m.durable = durable;
    if (m.db.IsOpen()) m.db.Exec(durable ? "PRAGMA synchronous=FULL" : "PRAGMA synchronous=OFF");
}

bool SqliteRegister::MakePending() {
    SqliteRegisterImpl& m = *impl_;
    if (!m.pending) return true;
    std::string text;
    const RegisterOpen r = OpenDatabase(m, true, &text);
    if (r != RegisterOpen::Opened && r != RegisterOpen::Created) {
        error_ = Cp1251FromUtf8(text);
        m.db.Close();
        return false;
    }
    m.pending = false;
    if (!m.durable) m.db.Exec("PRAGMA synchronous=OFF");
    return true;
}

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

// The act entry holding this image, 0 when none.
std::int64_t FindImage(SqliteDb& db, const ActImage& image) {
    Statement s(db, "SELECT seq, image FROM entries WHERE search IS NOT NULL AND number = ?1 ORDER BY seq DESC");
    s.Bind(1, static_cast<std::int64_t>(ReadU32(image, kImageActNumber)));
    while (s.Step() == SQLITE_ROW) {
        if (SameAct(image, ExpandImage(s.Blob(1)))) return s.Int(0);
    }
    return 0;
}

bool ParseHex(const std::string& text, EntryHash& out) {
    if (text.size() != 64) return false;
    for (std::size_t i = 0; i < 32; ++i) {
        unsigned v = 0;
        for (int k = 0; k < 2; ++k) {
            const char c = text[2 * i + static_cast<std::size_t>(k)];
            unsigned d;
            if (c >= '0' && c <= '9') {
                d = static_cast<unsigned>(c - '0');
            } else if (c >= 'a' && c <= 'f') {
                d = static_cast<unsigned>(c - 'a' + 10);
            } else {
                return false;
            }
            v = v * 16 + d;
        }
        out[i] = static_cast<unsigned char>(v);
    }
    return true;
}

// The seal in the settings file: count C and the hash of entry C; false when there is none.
bool ReadSeal(const RegisterSealStore& seal, std::int64_t* count, EntryHash* hash) {
    if (!seal.ini) return false;
    IniAccess& ini = *seal.ini;
    const IniFileScope address(ini, seal.settingsPath);
    bool have = ReadKey(ini, kKeyRegHash, kSecRegister) != 0 && ParseHex(ini.TextBuffer, *hash);
    if (have) have = ReadKey(ini, kKeyRegCount, kSecRegister) != 0;
    if (have) *count = ParseDecimal(ini.TextBuffer);
    return have;
}

// Count and hash in one replacement of the settings file: they always agree.
void WriteSeal(const RegisterSealStore& seal, std::int64_t count, const EntryHash& hash) {
    if (!seal.ini) return;
    IniAccess& ini = *seal.ini;
    const int lastError = ini.lastError;
    {
        const IniFileScope address(ini, seal.settingsPath);
        if (ini.store) ini.store->BeginBatch();
        WriteKey(ini, kKeyRegHash, HexOf(hash).c_str(), kSecRegister);
        WriteKey(ini, kKeyRegCount, std::to_string(count).c_str(), kSecRegister);
        if (ini.store) ini.store->EndBatch();
    }
    ini.lastError = lastError;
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

// A run that ended between an entry and its seal left the seal one entry behind;
// it is brought up to that entry before the next one, so that the register is never
// more than one entry ahead of its seal, however many runs end that way.
void CatchUpSeal(SqliteDb& db, const RegisterSealStore& seal) {
    std::int64_t count = 0, last = 0;
    EntryHash hash{}, lastHash{}, behind{};
    if (!ReadSeal(seal, &count, &hash) || !LastSeal(db, &last, &lastHash) || count != last - 1) return;
    // Written as one, or as hash then count by an earlier version.
    if (hash == lastHash || (StoredHash(db, count, &behind) && hash == behind) || (count == 0 && hash == EntryHash{}))
        WriteSeal(seal, last, lastHash);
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
    RegisterEntry e;
    e.kind = kind;
    e.moment = MomentText(moment);
    e.number = ReadU32(image, kImageActNumber);
    e.day = kind == RegisterEntryKind::Prepared
                ? DayOf(moment)
                : DayFromDateText(std::string(TextOrEmpty(image, ReadU32(image, kImageDateText))));
    if (e.day == 0) e.day = DayOf(moment);
    e.detail = Utf8From1251(detail);
    if (kind == RegisterEntryKind::RestoredFromFile) {
        // A restored act already kept is an event of that act, not a new one: the
        // event refers to its act, and the act's fields are not repeated.
        if (const std::int64_t known = FindImage(m.db, image); known != 0) {
            e.act = known;
            return AppendEntry(e, false);
        }
    }
    EntryFromImage(image, e);
    e.recipient = Utf8From1251(recipient);
    return AppendEntry(e, true);
}

void SqliteRegister::ReadFailed() {
    error_ = Cp1251FromUtf8(Format(kRegisterReadFailed, impl_->path, impl_->db.Message()));
}

bool SqliteRegister::AppendEntry(RegisterEntry& e, bool listed) {
    SqliteRegisterImpl& m = *impl_;
    std::int64_t count = 0;
    EntryHash seal;
    if (!MakePending()) return false;
    if (!m.readOnly) CatchUpSeal(m.db, m.seal);
    const int rc = m.readOnly ? SQLITE_READONLY : Append(m.db, e, listed, m.totals, &count, &seal);
    if (rc != SQLITE_OK) {
        error_ = Cp1251FromUtf8(WriteFailure(m.path, rc));
        return false;
    }
    WriteSeal(m.seal, count, seal);
    return true;
}

bool SqliteRegister::RecordEvent(RegisterEntryKind kind, const ActImage& image, const LocalDateTime& moment,
                                 const std::string& detail) {
    if (IsActKind(kind)) return false;
    SqliteRegisterImpl& m = *impl_;
    RegisterEntry e;
    e.kind = kind;
    e.moment = MomentText(moment);
    e.act = FindImage(m.db, image);
    e.number = ReadU32(image, kImageActNumber);
    e.day = DayOf(moment);
    e.detail = Utf8From1251(detail);
    return AppendEntry(e, false);
}

namespace {

constexpr const char* kActColumns =
    "e.seq, e.kind, e.number, e.day, e.moment, e.date_text, e.recipient, e.supplier, e.contract, e.vehicle, "
    "e.total_net, (SELECT count(*) FROM entries p WHERE p.search IS NULL AND p.act = e.seq AND p.kind = 2)";

void ReadAct(const Statement& s, RegisterAct& a) {
    a.entry = s.Int(0);
    a.kind = static_cast<RegisterEntryKind>(s.Int(1));
    a.number = static_cast<std::uint32_t>(s.Int(2));
    a.day = static_cast<RegisterDay>(s.Int(3));
    a.moment = s.Text(4);
    a.dateText = Cp1251FromUtf8(s.Text(5));
    a.recipient = Cp1251FromUtf8(s.Text(6));
    a.supplier = Cp1251FromUtf8(s.Text(7));
    a.contract = Cp1251FromUtf8(s.Text(8));
    a.vehicle = Cp1251FromUtf8(s.Text(9));
    a.totalNet = static_cast<std::uint64_t>(s.Int(10));
    a.printCount = static_cast<std::uint32_t>(s.Int(11));
}

// The filter as SQL over entries e: parameters ?1 from, ?2 to, ?3 the folded text.
struct FilterSql {
    std::string where;
    std::string folded;
};

FilterSql MakeFilter(const RegisterFilter& f) {
    FilterSql out;
    out.folded = FoldedUtf8(f.search);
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

std::vector<RegisterAct> SqliteRegister::Query(const RegisterFilter& filter, std::uint32_t offset,
                                               std::uint32_t limit) {
    SqliteRegisterImpl& m = *impl_;
    const FilterSql f = MakeFilter(filter);
    std::vector<RegisterAct> out;
    if (SearchCache* cache = CacheFor(m, filter, f)) {
        // Newest first: from the end of the period's acts found.
        const auto [lo, hi] = cache->Range(filter.fromDay, filter.toDay);
        const std::vector<std::uint32_t>& found = cache->Find(lo, hi, f.folded);
        std::vector<std::int64_t> seqs;
        for (std::size_t k = offset; k < found.size() && seqs.size() < limit; ++k)
            seqs.push_back(cache->seqs[found[found.size() - 1 - k]]);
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
                            " ORDER BY e.day DESC, e.seq DESC LIMIT ?5 OFFSET ?6";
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
        row.grade = Cp1251FromUtf8(r.Text(0));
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
    if (image) *image = ExpandImage(s.Blob(12));
    return true;
}

bool SqliteRegister::ForEach(const RegisterFilter& filter, const std::function<bool(const RegisterAct&)>& each) {
    SqliteRegisterImpl& m = *impl_;
    const FilterSql f = MakeFilter(filter);
    const std::string sql =
        std::string("SELECT ") + kActColumns + " FROM entries e WHERE " + f.where + " ORDER BY e.day, e.seq";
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
                list->push_back({Cp1251FromUtf8(s.Text(0)), static_cast<std::uint64_t>(s.Int(1)),
                                 static_cast<std::uint64_t>(s.Int(2))});
            }
        }
        return out;
    }
    {
        const std::string sql =
            "SELECT r.grade, count(DISTINCT r.entry), sum(r.net) FROM entries e "
            "JOIN act_rows r ON r.entry = e.seq WHERE " +
            f.where + " GROUP BY r.grade ORDER BY r.grade";
        Statement s(m.db, sql.c_str());
        BindFilter(s, filter, f);
        while (s.Step() == SQLITE_ROW) {
            out.grades.push_back({Cp1251FromUtf8(s.Text(0)), static_cast<std::uint64_t>(s.Int(1)),
                                  static_cast<std::uint64_t>(s.Int(2))});
        }
    }
    {
        const std::string sql = "SELECT e.supplier, count(*), sum(e.total_net) FROM entries e WHERE " + f.where +
                                " GROUP BY e.supplier ORDER BY e.supplier";
        Statement s(m.db, sql.c_str());
        BindFilter(s, filter, f);
        while (s.Step() == SQLITE_ROW) {
            out.suppliers.push_back({Cp1251FromUtf8(s.Text(0)), static_cast<std::uint64_t>(s.Int(1)),
                                     static_cast<std::uint64_t>(s.Int(2))});
        }
    }
    // Every act has exactly one supplier: the totals are the sums of its groups, with
    // no further pass over the period's texts.
    for (const RegisterTotal& t : out.suppliers) {
        out.acts += t.acts;
        out.net += t.net;
    }
    return out;
}

std::uint32_t SqliteRegister::UnsealedPreparedNumber() {
    SqliteRegisterImpl& m = *impl_;
    if (m.pending || !m.db.IsOpen() || !m.seal.ini) return 0;
    // No seal yet: the first entry's step did not finish.
    std::int64_t count = 0;
    EntryHash hash{};
    if (!ReadSeal(m.seal, &count, &hash)) count = 0;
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

// Reads entries in order of seq with their rows.
class EntryReader {
public:
    explicit EntryReader(SqliteDb& db)
        : entries_(db,
                   "SELECT seq, kind, moment, act, number, day, date_text, recipient, supplier, contract, vehicle, "
                   "total_net, detail, image, hash, search IS NOT NULL FROM entries ORDER BY seq"),
          rows_(db, "SELECT entry, grade, gross, tare, contamination, net FROM act_rows ORDER BY entry, pos") {
        rowState_ = rows_.Step();
    }

    // SQLITE_ROW with the next entry, SQLITE_DONE at the end, or an error.
    int Next(RegisterEntry& e, EntryHash& hash) {
        const int rc = entries_.Step();
        if (rc != SQLITE_ROW) return rc;
        e.seq = entries_.Int(0);
        e.kind = static_cast<RegisterEntryKind>(entries_.Int(1));
        e.moment = entries_.Text(2);
        e.act = entries_.Int(3);
        e.number = static_cast<std::uint32_t>(entries_.Int(4));
        e.day = static_cast<RegisterDay>(entries_.Int(5));
        e.dateText = entries_.Text(6);
        e.recipient = entries_.Text(7);
        e.supplier = entries_.Text(8);
        e.contract = entries_.Text(9);
        e.vehicle = entries_.Text(10);
        e.totalNet = static_cast<std::uint64_t>(entries_.Int(11));
        e.detail = entries_.Text(12);
        e.image = entries_.Blob(13);
        const std::string h = entries_.Blob(14);
        hash.fill(0);
        if (h.size() == hash.size()) std::memcpy(hash.data(), h.data(), h.size());
        e.rows.clear();
        // Rows of entries that hold none (or that were removed) are passed over.
        while (rowState_ == SQLITE_ROW && rows_.Int(0) < e.seq) rowState_ = rows_.Step();
        while (rowState_ == SQLITE_ROW && rows_.Int(0) == e.seq) {
            RegisterRow row;
            row.grade = rows_.Text(1);
            row.gross = static_cast<std::uint32_t>(rows_.Int(2));
            row.tare = static_cast<std::uint32_t>(rows_.Int(3));
            row.contamination = static_cast<std::uint32_t>(rows_.Int(4));
            row.net = static_cast<std::uint32_t>(rows_.Int(5));
            e.rows.push_back(std::move(row));
            rowState_ = rows_.Step();
        }
        if (rowState_ != SQLITE_ROW && rowState_ != SQLITE_DONE) return rowState_;
        return SQLITE_ROW;
    }

private:
    Statement entries_;
    Statement rows_;
    int rowState_;
};

}  // namespace

RegisterCheck SqliteRegister::Verify() {
    SqliteRegisterImpl& m = *impl_;
    RegisterCheck out;
    // The seal in the settings file, read first: count C and hash H of entry C.
    std::int64_t sealCount = -1;
    EntryHash sealHash{};
    if (!ReadSeal(m.seal, &sealCount, &sealHash)) sealCount = -1;
    bool sealAtCount = false, sealAtNext = false;

    // One read transaction: the entries do not move while they are checked.
    m.db.Exec("BEGIN");
    struct EndRead {
        SqliteDb& db;
        ~EndRead() { db.Exec("COMMIT"); }
    } endRead{m.db};

    EntryReader reader(m.db);
    RegisterEntry e, next;
    EntryHash stored, nextStored;
    EntryHash previous{};
    std::int64_t expected = 1;
    int rc = reader.Next(e, stored);
    while (rc == SQLITE_ROW) {
        bool failed = false;
        if (e.seq != expected) {
            out.result = e.seq > expected ? RegisterCheck::Result::Removed : RegisterCheck::Result::Inserted;
            out.entry = expected;
            failed = true;
        } else if (SealOf(previous, e) != stored) {
            failed = true;
            out.entry = expected;
            out.result = RegisterCheck::Result::Changed;
            // The entry after it tells more: sealed over this one's seal, this one is
            // as written but renumbered after a removal; sealed as if this one were
            // not there, this one was inserted.
            const int nrc = reader.Next(next, nextStored);
            const auto renumbered = [](RegisterEntry x, std::int64_t seq) {
                if (x.act == x.seq) x.act = seq;
                x.seq = seq;
                return x;
            };
            if (nrc == SQLITE_ROW && SealOf(stored, renumbered(next, next.seq + 1)) == nextStored) {
                out.result = RegisterCheck::Result::Removed;
            } else if (nrc == SQLITE_ROW && SealOf(previous, renumbered(next, next.seq - 1)) == nextStored) {
                out.result = RegisterCheck::Result::Inserted;
            } else if (nrc == SQLITE_DONE && sealCount >= 0 && expected > sealCount) {
                // A last entry the settings file's seal does not know was added from outside.
                out.result = RegisterCheck::Result::Inserted;
            }
        }
        if (failed) {
            out.count = expected - 1;
            return out;
        }
        if (expected == sealCount) sealAtCount = stored == sealHash;
        if (expected == sealCount + 1) sealAtNext = stored == sealHash;
        previous = stored;
        ++expected;
        rc = reader.Next(e, stored);
    }
    out.count = expected - 1;
    if (rc != SQLITE_DONE) {
        out.result = RegisterCheck::Result::Unreadable;
        out.entry = expected;
        ReadFailed();
        return out;
    }

    // H is the seal of entry C (or of C + 1 when a run ended between the two writes);
    // at most one entry more than C may follow, written by a run that ended before
    // it updated the seal.
    if (sealCount >= 0) {
        const std::int64_t n = out.count;
        if (n < sealCount) {
            out.result = RegisterCheck::Result::TailRemoved;
            out.entry = n;
        } else if (sealCount > 0 && !sealAtCount && !sealAtNext) {
            out.result = RegisterCheck::Result::Changed;
            out.entry = sealCount;
        } else if (n > sealCount + 1) {
            out.result = RegisterCheck::Result::Inserted;
            out.entry = sealCount + 2;
        }
    }
    return out;
}
