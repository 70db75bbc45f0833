/*
 * Brings a PostgreSQL database up to the schema this program knows and settles what the station
 * role may do there. ServerInit drives the work inside a single transaction: it takes a lock,
 * reads the recorded version through PgSchemaVersion, runs the scripts still lacking, creates the
 * role if it is absent, then applies the grants. The order matters, because the grants name
 * objects that the scripts create and a role that has to exist by then. A failure at any step
 * rolls everything back, so a half-migrated schema is not left behind. PgSchemaVersion also works
 * alone on a connected database and changes nothing.
 */
#include "register/pg_schema.h"

#include "register/pg_conn.h"
#include "register/text_utf8.h"
#include "resources/server_texts.h"

namespace {

// Version 1. Every later version adds a step after it; a database is brought from
// its version to the latest one step after another.
const char kVersion1[] = R"sql(
CREATE SCHEMA skravel;
CREATE TABLE skravel.schema_version(
  version integer PRIMARY KEY,
  applied timestamptz NOT NULL DEFAULT now());
CREATE TABLE skravel.entries(
  seq bigint PRIMARY KEY CHECK (seq > 0),
  kind smallint NOT NULL,
  moment text NOT NULL,
  act bigint NOT NULL,
  number bigint NOT NULL,
  day integer NOT NULL,
  date_text text NOT NULL,
  recipient text NOT NULL,
  supplier text NOT NULL,
  contract text NOT NULL,
  vehicle text NOT NULL,
  total_net bigint NOT NULL,
  detail text NOT NULL,
  image bytea NOT NULL,
  search text,
  station text NOT NULL,
  sent_id text UNIQUE,
  hash bytea NOT NULL CHECK (length(hash) = 32));
CREATE INDEX entries_acts_by_day ON skravel.entries(day, seq) WHERE search IS NOT NULL;
CREATE INDEX entries_acts_by_number ON skravel.entries(number, day) WHERE search IS NOT NULL;
CREATE INDEX entries_events_by_act ON skravel.entries(act, kind) WHERE search IS NULL;
CREATE TABLE skravel.act_rows(
  entry bigint NOT NULL REFERENCES skravel.entries(seq),
  pos integer NOT NULL,
  grade text NOT NULL,
  gross bigint NOT NULL,
  tare bigint NOT NULL,
  contamination bigint NOT NULL,
  net bigint NOT NULL,
  PRIMARY KEY(entry, pos));
CREATE TABLE skravel.number_counters(
  year integer PRIMARY KEY,
  next bigint NOT NULL CHECK (next > 0));
CREATE TABLE skravel.number_blocks(
  id bigint GENERATED ALWAYS AS IDENTITY PRIMARY KEY,
  station text NOT NULL,
  year integer NOT NULL,
  first bigint NOT NULL,
  last bigint NOT NULL CHECK (last >= first),
  taken timestamptz NOT NULL DEFAULT now());
CREATE TABLE skravel.unused_numbers(
  year integer NOT NULL,
  number bigint NOT NULL,
  station text NOT NULL,
  reason text NOT NULL,
  recorded timestamptz NOT NULL DEFAULT now(),
  PRIMARY KEY(year, number));
CREATE TABLE skravel.number_changes(
  id bigint GENERATED ALWAYS AS IDENTITY PRIMARY KEY,
  year integer NOT NULL,
  next bigint NOT NULL,
  station text NOT NULL,
  changed timestamptz NOT NULL DEFAULT now());

-- An entry follows the last one: appends are serialised by the chain's lock.
CREATE FUNCTION skravel.entry_follows() RETURNS trigger LANGUAGE plpgsql
SET search_path = pg_catalog, pg_temp AS $$
BEGIN
  PERFORM pg_advisory_xact_lock(1397445191);
  IF NEW.seq <> coalesce((SELECT max(seq) FROM skravel.entries), 0) + 1 THEN
    RAISE EXCEPTION 'an entry must follow the last one' USING ERRCODE = 'SKR01';
  END IF;
  RETURN NEW;
END $$;
CREATE TRIGGER entries_follow BEFORE INSERT ON skravel.entries
  FOR EACH ROW EXECUTE FUNCTION skravel.entry_follows();

-- Rows come only with their act's entry, in the transaction that adds it.
CREATE FUNCTION skravel.row_with_entry() RETURNS trigger LANGUAGE plpgsql
SET search_path = pg_catalog, pg_temp AS $$
BEGIN
  IF NOT EXISTS (SELECT 1 FROM skravel.entries e WHERE e.seq = NEW.entry AND e.search IS NOT NULL
                 AND e.xmin::text = (pg_current_xact_id()::text::numeric % 4294967296)::text) THEN
    RAISE EXCEPTION 'rows are added only with their entry' USING ERRCODE = 'SKR02';
  END IF;
  RETURN NEW;
END $$;
CREATE TRIGGER act_rows_with_entry BEFORE INSERT ON skravel.act_rows
  FOR EACH ROW EXECUTE FUNCTION skravel.row_with_entry();

-- The next number of the year, used up by the transaction that takes it (a rollback gives it back).
CREATE FUNCTION skravel.take_number(p_year integer) RETURNS bigint LANGUAGE plpgsql SECURITY DEFINER
SET search_path = pg_catalog, pg_temp AS $$
DECLARE n bigint;
BEGIN
  INSERT INTO skravel.number_counters(year, next) VALUES (p_year, 1) ON CONFLICT (year) DO NOTHING;
  UPDATE skravel.number_counters SET next = next + 1 WHERE year = p_year RETURNING next - 1 INTO n;
  RETURN n;
END $$;

-- The next number for every station (NEWNUMBER), recorded.
CREATE FUNCTION skravel.set_next_number(p_year integer, p_next bigint, p_station text) RETURNS void
LANGUAGE plpgsql SECURITY DEFINER SET search_path = pg_catalog, pg_temp AS $$
BEGIN
  IF p_next < 1 OR p_next > 4294967295 THEN
    RAISE EXCEPTION 'not an act number' USING ERRCODE = '22003';
  END IF;
  INSERT INTO skravel.number_counters(year, next) VALUES (p_year, p_next)
    ON CONFLICT (year) DO UPDATE SET next = EXCLUDED.next;
  INSERT INTO skravel.number_changes(year, next, station) VALUES (p_year, p_next, p_station);
END $$;

-- A block of numbers reserved for a station; returns the first.
CREATE FUNCTION skravel.reserve_block(p_year integer, p_station text, p_size integer) RETURNS bigint
LANGUAGE plpgsql SECURITY DEFINER SET search_path = pg_catalog, pg_temp AS $$
DECLARE f bigint;
BEGIN
  IF p_size < 1 OR p_size > 1000 THEN
    RAISE EXCEPTION 'a block holds 1 to 1000 numbers' USING ERRCODE = '22003';
  END IF;
  INSERT INTO skravel.number_counters(year, next) VALUES (p_year, 1) ON CONFLICT (year) DO NOTHING;
  UPDATE skravel.number_counters SET next = next + p_size WHERE year = p_year RETURNING next - p_size INTO f;
  INSERT INTO skravel.number_blocks(station, year, first, last) VALUES (p_station, p_year, f, f + p_size - 1);
  RETURN f;
END $$;

-- A number of the station's block that no act will have, with the reason.
CREATE FUNCTION skravel.record_unused(p_year integer, p_number bigint, p_station text, p_reason text)
RETURNS void LANGUAGE plpgsql SECURITY DEFINER SET search_path = pg_catalog, pg_temp AS $$
BEGIN
  IF NOT EXISTS (SELECT 1 FROM skravel.number_blocks b WHERE b.station = p_station AND b.year = p_year
                 AND p_number BETWEEN b.first AND b.last) THEN
    RAISE EXCEPTION 'the number is not in a block of this station' USING ERRCODE = 'SKR03';
  END IF;
  IF EXISTS (SELECT 1 FROM skravel.entries e WHERE e.search IS NOT NULL AND e.number = p_number
             AND e.day BETWEEN p_year * 10000 + 101 AND p_year * 10000 + 1231) THEN
    RAISE EXCEPTION 'the number belongs to an act' USING ERRCODE = 'SKR04';
  END IF;
  INSERT INTO skravel.unused_numbers(year, number, station, reason) VALUES (p_year, p_number, p_station, p_reason)
    ON CONFLICT (year, number) DO NOTHING;
END $$;
)sql";

// The script at index v - 1 leads from version v - 1 to v. Editing a script has no effect on a
// database that already passed it, since ServerInit starts after the recorded version; a schema
// change therefore needs a new element at the end.
const char* const kSteps[] = {kVersion1};
// Raising kPgSchemaVersion without adding its script, or the reverse, stops the build; otherwise
// the loop in ServerInit could index past the array.
static_assert(sizeof kSteps / sizeof kSteps[0] == kPgSchemaVersion);

// The station role's rights, granted anew at every run (granting a right held is no change).
std::string Grants(const std::string& role, const std::string& database) {
    // Both arguments are pasted into the text, so they must arrive already quoted. SELECT also
    // serves the two insert triggers, which read entries with the inserting role's rights.
    // PostgreSQL lets PUBLIC execute new functions, hence the REVOKE before the four named grants;
    // trigger functions need no EXECUTE to fire. "ALL TABLES" covers just the tables present at
    // that moment, so this runs after the scripts. A new function for stations must be added to
    // the list, and dropping a right from this text does not take it from a role that already
    // holds it.
    return "GRANT CONNECT ON DATABASE " + database + " TO " + role +
           ";"
           "GRANT USAGE ON SCHEMA skravel TO " +
           role +
           ";"
           "GRANT SELECT ON ALL TABLES IN SCHEMA skravel TO " +
           role +
           ";"
           "GRANT INSERT ON skravel.entries, skravel.act_rows TO " +
           role +
           ";"
           "REVOKE ALL ON ALL FUNCTIONS IN SCHEMA skravel FROM PUBLIC;"
           "GRANT EXECUTE ON FUNCTION skravel.take_number(integer), "
           "skravel.set_next_number(integer, bigint, text), skravel.reserve_block(integer, text, integer), "
           "skravel.record_unused(integer, bigint, text, text) TO " +
           role + ";";
}

// What the role's rights look like, to tell whether the grants changed anything.
const char kRightsSql[] =
    "SELECT coalesce(string_agg(c.relname || ':' || coalesce(c.relacl::text, ''), ',' ORDER BY c.relname), '') || "
    "'|' || coalesce((SELECT string_agg(p.proname || ':' || coalesce(p.proacl::text, ''), ',' ORDER BY p.proname) "
    "FROM pg_proc p WHERE p.pronamespace = 'skravel'::regnamespace), '') || "
    "'|' || coalesce((SELECT nspacl::text FROM pg_namespace WHERE nspname = 'skravel'), '') || "
    "'|' || coalesce((SELECT datacl::text FROM pg_database WHERE datname = current_database()), '') "
    "FROM pg_class c WHERE c.relnamespace = 'skravel'::regnamespace";

}  // namespace

bool ValidRoleName(const std::string& name) {
    // PostgreSQL cuts identifiers longer than 63 bytes, so a longer name would create a role other
    // than the one asked for. The empty test comes first because name[0] is read after it.
    if (name.empty() || name.size() > 63 || (name[0] >= '0' && name[0] <= '9')) return false;
    for (const char c : name) {
        // Explicit ranges keep the result independent of the locale and turn down every byte of a
        // non-ASCII UTF-8 letter: "st_2" passes, "st-2" does not.
        if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_')) return false;
    }
    return true;
}

int PgSchemaVersion(PgConn& conn) {
    PgRows rows;
    // to_regclass gives NULL for a missing table instead of an error. Selecting from the missing
    // table directly would fail, and inside ServerInit's transaction that would make the server
    // refuse all further statements.
    if (!conn.Exec("SELECT to_regclass('skravel.schema_version') IS NOT NULL", {}, &rows) || rows.Count() != 1)
        return -1;
    if (rows.Text(0, 0) != "t") return 0;
    // max over an empty table is NULL, which coalesce turns into 0.
    if (!conn.Exec("SELECT coalesce(max(version), 0) FROM skravel.schema_version", {}, &rows) || rows.Count() != 1)
        return -1;
    return static_cast<int>(rows.Int(0, 0));
}

bool ServerInit(PgConn& admin, const std::string& role, ServerInitResult* result, std::string* error) {
    ServerInitResult r;
    // The reason is copied before ROLLBACK runs, so that statement's own outcome cannot replace
    // it. On a lost connection nothing is sent, as the server ends the transaction itself.
    const auto failed = [&] {
        *error = PgFailureText(admin.Error());
        if (admin.Connected()) admin.Exec("ROLLBACK");
        return false;
    };
    if (!ValidRoleName(role)) {
        *error = FillText(kSharedInitBadRole, {role});
        return false;
    }
    // Schema changes may take longer than an ordinary statement; still bounded.
    constexpr int kInitMs = 60000;
    // The advisory lock makes simultaneous runs take turns until commit or rollback; its key is
    // one above kPgChainLock, so it is not the lock appends take. The server's limit of 55000 ms
    // is below the 60000 given to ExecScript, so the server gives up first. SET LOCAL ends with
    // the transaction and leaves the session's settings alone.
    if (!admin.ExecScript("BEGIN; SET LOCAL statement_timeout = " + std::to_string(kInitMs - 5000) +
                              "; SET LOCAL lock_timeout = 10000; SELECT pg_advisory_xact_lock(1397445192)",
                          kInitMs))
        return failed();
    PgRows rows;
    // quote_ident returns the database name ready for the GRANT text, where a parameter cannot
    // stand.
    if (!admin.Exec("SELECT current_user = $1, EXISTS (SELECT 1 FROM pg_roles WHERE rolname = $1), "
                    "quote_ident(current_database())",
                    {role}, &rows) ||
        rows.Count() != 1)
        return failed();
    // The schema's creator owns its objects and keeps an owner's rights whatever Grants lists, so
    // the administrator's own role cannot serve as the station role. No statement has failed here,
    // which is why the text is set directly and not through failed().
    if (rows.Text(0, 0) == "t") {
        admin.Exec("ROLLBACK");
        *error = FillText(kSharedInitBadRole, {role});
        return false;
    }
    const bool roleExists = rows.Text(0, 1) == "t";
    const std::string database = rows.Text(0, 2);
    // Read after the lock is held, so a run that waited for another one sees the version that one
    // committed.
    r.fromVersion = PgSchemaVersion(admin);
    if (r.fromVersion < 0) return failed();
    // A database migrated by a newer program is left as it is, grants included.
    if (r.fromVersion > kPgSchemaVersion) {
        admin.Exec("ROLLBACK");
        *error = kSharedLaterVersion;
        return false;
    }
    // From version 0 this runs kSteps[0] and records 1; at the latest version the body is skipped.
    // Each version row commits together with its script's changes.
    for (int v = r.fromVersion + 1; v <= kPgSchemaVersion; ++v) {
        if (!admin.ExecScript(kSteps[v - 1], kInitMs) ||
            !admin.Exec("INSERT INTO skravel.schema_version(version) VALUES ($1)", {std::to_string(v)}))
            return failed();
    }
    r.toVersion = kPgSchemaVersion;
    // Without quotes PostgreSQL folds capitals to lower case, and "Station" would become a role
    // that the pg_roles test above does not find.
    const std::string quoted = admin.QuoteIdentifier(role);
    if (!roleExists) {
        // Roles belong to the whole server, so one may exist before this database has a register.
        // CREATE ROLE obeys the transaction and disappears on rollback.
        if (!admin.ExecScript("CREATE ROLE " + quoted + " LOGIN", kInitMs)) return failed();
        r.roleMade = true;
    }
    std::string before, after;
    // An aggregate without GROUP BY always yields one row, so the row count needs no test. The
    // text is copied out because rows is filled again after the grants.
    if (!admin.Exec(kRightsSql, {}, &rows)) return failed();
    before = rows.Text(0, 0);
    if (!admin.ExecScript(Grants(quoted, database), kInitMs)) return failed();
    if (!admin.Exec(kRightsSql, {}, &rows)) return failed();
    after = rows.Text(0, 0);
    if (!admin.ExecScript("COMMIT", kInitMs)) return failed();
    // A first run gives 0 != 1, so true; a repeat with the role and rights in place gives false.
    // If a grant had been withdrawn by hand, before and after differ and the repair counts as a
    // change.
    r.changed = r.fromVersion != r.toVersion || r.roleMade || before != after;
    // Written only after COMMIT succeeded, so on failure the caller's result stays untouched; it
    // may be null, whereas error may not.
    if (result) *result = r;
    return true;
}
