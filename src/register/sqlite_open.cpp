// Opening the SQLite register's file: what the file is, its schema, and the
// register made at once or with its first entry.
#include "register/sqlite_register.h"

#include <sqlite3.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>

#include "register/sqlite_register_impl.h"
#include "resources/register_texts.h"
#include "resources/system_error_texts.h"

namespace {

// "SKRG" in the database header: this program's register.
constexpr std::int64_t kApplicationId = 0x534B5247;
// The form of the search texts the file holds (register_meta), made again when it differs.
constexpr const char* kSearchFold = "2";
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
CREATE INDEX annulments ON entries(act) WHERE kind = 12;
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

bool HasTotals(SqliteDb& db) {
    Statement q(db,
                "SELECT count(*) FROM sqlite_schema WHERE type = 'table' AND "
                "name IN ('day_totals', 'day_grades', 'day_suppliers')");
    return q.Step() == SQLITE_ROW && q.Int(0) == 3;
}

}  // namespace

RegisterOpen OpenDatabase(SqliteRegisterImpl& m, bool create, std::string* error) {
    const std::string& dbPath = m.path;
    auto fail = [&](RegisterOpen why, const std::string& text) {
        m.db.Close();
        *error = text;
        return why;
    };

    struct stat st;
    const bool exists = ::stat(dbPath.c_str(), &st) == 0;
    if (!exists && !create) return fail(RegisterOpen::Missing, RegisterText(kRegisterMissing, dbPath));
    bool fresh = !exists;
    if (exists) {
        if (!S_ISREG(st.st_mode)) return fail(RegisterOpen::Foreign, RegisterText(kRegisterForeign, dbPath));
        switch (ReadHeader(dbPath)) {
        case Header::Empty: fresh = true; break;  // left by a creation that never wrote: holds nothing
        case Header::Sqlite: break;
        case Header::NotSqlite: return fail(RegisterOpen::Foreign, RegisterText(kRegisterForeign, dbPath));
        case Header::Truncated: return fail(RegisterOpen::Damaged, RegisterText(kRegisterDamaged, dbPath));
        case Header::Unreadable:
            return fail(RegisterOpen::Failed, RegisterText(kRegisterOpenFailed, dbPath, SystemErrorText(errno)));
        }
        if (fresh && !create) return fail(RegisterOpen::Missing, RegisterText(kRegisterMissing, dbPath));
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
        return fail(RegisterOpen::Failed, RegisterText(kRegisterOpenFailed, dbPath, EngineCodeText(rc)));
    }
    sqlite3_busy_timeout(db.Handle(), SqliteRegister::kBusyTimeoutMs);
    db.Exec("PRAGMA trusted_schema=OFF");

    auto classify = [&](int code) {
        const int primary = code & 0xFF;
        if (primary == SQLITE_BUSY || primary == SQLITE_LOCKED)
            return fail(RegisterOpen::Locked, RegisterText(kRegisterLocked, dbPath));
        if (primary == SQLITE_NOTADB) return fail(RegisterOpen::Foreign, RegisterText(kRegisterForeign, dbPath));
        if (primary == SQLITE_CORRUPT) return fail(RegisterOpen::Damaged, RegisterText(kRegisterDamaged, dbPath));
        if (primary == SQLITE_READONLY || primary == SQLITE_CANTOPEN || primary == SQLITE_PERM)
            return fail(RegisterOpen::ReadOnly, RegisterText(kRegisterReadOnly, dbPath));
        return fail(RegisterOpen::Failed, RegisterText(kRegisterOpenFailed, dbPath, EngineCodeText(code)));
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
        if (m.readOnly) return fail(RegisterOpen::ReadOnly, RegisterText(kRegisterReadOnly, dbPath));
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
        return fail(RegisterOpen::Foreign, RegisterText(kRegisterForeign, dbPath));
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
        *error = RegisterText(kRegisterReadOnly, dbPath);
    }
    db.Exec("PRAGMA synchronous=FULL");
    // The annulments' index, for a register made before acts could be annulled.
    if (!m.readOnly) {
        Statement q(db, "SELECT count(*) FROM sqlite_schema WHERE type = 'index' AND name = 'annulments'");
        if (q.Step() == SQLITE_ROW && q.Int(0) == 0) db.Exec("CREATE INDEX annulments ON entries(act) WHERE kind = 12");
    }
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
    *error = text;
    if (*result != RegisterOpen::Opened && *result != RegisterOpen::Created && *result != RegisterOpen::ReadOnly)
        return nullptr;
    reg->error_ = *error;
    if (*result != RegisterOpen::ReadOnly) error->clear();
    reg->TakeUpSearchFold();
    return reg;
}

// The search texts of a register written before the search read ё as е and Latin
// look-alikes as Cyrillic letters are made again once, and the register marked.
void SqliteRegister::TakeUpSearchFold() {
    SqliteRegisterImpl& m = *impl_;
    if (m.readOnly || m.pending) return;
    {
        Statement q(m.db, "SELECT value FROM register_meta WHERE key = 'search_fold'");
        if (q.Ok() && q.Step() == SQLITE_ROW && q.Text(0) == kSearchFold) return;
    }
    if (m.db.Exec(
            "CREATE TABLE IF NOT EXISTS register_meta(key TEXT PRIMARY KEY, value TEXT NOT NULL) WITHOUT ROWID") !=
            SQLITE_OK ||
        !RebuildDerived())
        return;
    Statement mark(m.db, "INSERT OR REPLACE INTO register_meta(key, value) VALUES('search_fold', ?1)");
    mark.Bind(1, std::string(kSearchFold));
    mark.Step();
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
        error_ = text;
        m.db.Close();
        return false;
    }
    m.pending = false;
    if (!m.durable) m.db.Exec("PRAGMA synchronous=OFF");
    TakeUpSearchFold();
    return true;
}
