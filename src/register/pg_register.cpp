/*
 * Keeps the register that several stations share in the PostgreSQL tables skravel.entries and
 * skravel.act_rows, where the hash of an entry is computed from the entry before it. Writes end in
 * Append, which adds one entry under an advisory lock and then stores that entry's seq and hash as
 * this station's seal in the settings file. BeginNumbered opens a transaction that Append joins
 * and EndNumbered closes, so a number and its act are kept or dropped together. Ensure brings a
 * lost connection back before server work. While the server is out of reach, numbers come from a
 * block reserved earlier and acts go to a local SQLite register, from which SendKept appends them
 * later. Calls may come from several threads and share one connection, hence the recursive mutex.
 */
#include "register/pg_register.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>
#include <utility>

#include "act/act_image.h"
#include "act/weight_sources.h"
#include "platform/clock.h"
#include "register/entry_chain.h"
#include "register/pg_schema.h"
#include "register/register_entry.h"
#include "register/sqlite_register.h"
#include "register/text_utf8.h"
#include "resources/ini_names.h"
#include "resources/scale_texts.h"
#include "resources/server_texts.h"
#include "storage/ini_access.h"

namespace {

constexpr auto kReconnectPause = std::chrono::seconds(3);
// Acts and entries read per statement when a whole period or the whole chain is read.
constexpr int kBatch = 2000;

std::string Num(std::int64_t v) { return std::to_string(v); }

// Bytes of any other length give the zero hash, so a damaged column never runs past the array and
// fails the comparison with a computed hash.
EntryHash HashOf(const std::string& bytes) {
    EntryHash h{};
    if (bytes.size() == h.size()) std::memcpy(h.data(), bytes.data(), h.size());
    return h;
}

// ReadAct reads these columns by position, so a change here must be made there and in
// kActColumnCount too. An entry that is an act has a search text, and an event has none and points
// at its act through the act column. The CASE lets only texts of 1 to 18 digits reach the bigint
// cast; 18 digits always fit, and any other detail gives NULL instead of failing the whole query.
constexpr const char* kActColumns =
    "e.seq, e.kind, e.number, e.day, e.moment, e.date_text, e.recipient, e.supplier, e.contract, e.vehicle, "
    "e.total_net, (SELECT count(*) FROM skravel.entries p WHERE p.search IS NULL AND p.act = e.seq AND p.kind = 2), "
    "e.station, e.detail, "
    // The annulment (its moment and reason) and the annulled act this one replaces.
    "(SELECT n.moment || chr(31) || n.detail FROM skravel.entries n WHERE n.search IS NULL AND n.act = e.seq "
    "AND n.kind = 12 ORDER BY n.seq LIMIT 1), "
    "(SELECT o.number FROM skravel.entries r JOIN skravel.entries o ON o.seq = CASE WHEN r.detail ~ '^[0-9]{1,18}$' "
    "THEN r.detail::bigint END WHERE r.search IS NULL AND r.act = e.seq AND r.kind = 13 AND o.search IS NOT NULL "
    "ORDER BY r.seq LIMIT 1)";
// Also the index of the first column a query adds after kActColumns: the image in Fetch, the
// minute in ForEach.
constexpr int kActColumnCount = 16;
// Acts of entries e that are not annulled.
constexpr const char* kInForceSql =
    " AND NOT EXISTS (SELECT 1 FROM skravel.entries n WHERE n.search IS NULL AND n.act = e.seq AND n.kind = 12)";

// ActMinuteOf (register_entry.h) of the act's date text, in the list's order by
// (day, time, seq).
constexpr const char* kActMinute =
    "(CASE WHEN e.date_text ~ '\\([0-9]:[0-5][0-9]\\)$' "
    "THEN substr(right(e.date_text, 5), 1, 1)::int * 60 + substr(right(e.date_text, 3), 1, 2)::int "
    "WHEN e.date_text ~ '\\([0-2][0-9]:[0-5][0-9]\\)$' "
    "THEN substr(right(e.date_text, 6), 1, 2)::int * 60 + substr(right(e.date_text, 3), 1, 2)::int ELSE -1 END)";

// The indexes follow the order of kActColumns. Column 14 is the annulment's moment and reason
// joined by character 31, which ReadAnnulment takes apart.
void ReadAct(const PgRows& r, int i, RegisterAct& a) {
    a.entry = r.Int(i, 0);
    a.kind = static_cast<RegisterEntryKind>(r.Int(i, 1));
    a.number = static_cast<std::uint32_t>(r.Int(i, 2));
    a.day = static_cast<RegisterDay>(r.Int(i, 3));
    a.moment = r.Text(i, 4);
    a.dateText = r.Text(i, 5);
    a.recipient = r.Text(i, 6);
    a.supplier = r.Text(i, 7);
    a.contract = r.Text(i, 8);
    a.vehicle = r.Text(i, 9);
    a.totalNet = static_cast<std::uint64_t>(r.Int(i, 10));
    a.printCount = static_cast<std::uint32_t>(r.Int(i, 11));
    a.station = r.Text(i, 12);
    a.detail = r.Text(i, 13);
    ReadAnnulment(r.Text(i, 14), a);
    a.replacesNumber = static_cast<std::uint32_t>(r.Int(i, 15));
    // ForEach reads one act after another into the same object, so the rows of the act before must
    // not stay in it. The callers that want rows add them afterwards.
    a.rows.clear();
}

// The filter as SQL over entries e: $1 from, $2 to, $3 the folded text when there is one.
struct FilterSql {
    std::string where;
    std::vector<PgParam> params;
};

// Builds the condition and its parameters together so that the $ numbers match the positions. The
// station takes the next free one: $3 without a search text, $4 with one. Callers that add
// parameters of their own must start after params.size().
FilterSql MakeFilter(const RegisterFilter& f) {
    FilterSql out;
    const std::string folded = FoldedFromUtf8(f.search);
    out.where = "e.search IS NOT NULL AND e.day BETWEEN $1 AND $2";
    out.params = {Num(f.fromDay), Num(f.toDay)};
    if (!folded.empty()) {
        // strpos looks for the text as it stands, so a % or _ typed by the user is not a wildcard
        // as it would be in LIKE. Both sides must be folded the same way for the match to ignore
        // what folding removes.
        out.where += " AND strpos(e.search, $3) > 0";
        out.params.push_back(folded);
    }
    if (!f.station.empty()) {
        out.params.push_back(f.station);
        out.where += " AND e.station = $" + Num(static_cast<std::int64_t>(out.params.size()));
    }
    return out;
}

// "{1,2,3}": a bigint[] parameter.
std::string ArrayParam(const std::vector<std::int64_t>& values) {
    std::string s = "{";
    for (std::size_t i = 0; i < values.size(); ++i) {
        if (i) s += ',';
        s += Num(values[i]);
    }
    return s + '}';
}

}  // namespace

PgRegister::~PgRegister() = default;

// Returns a register that is connected and of a usable schema version, or null with the reason.
// With keepUnreachable, a server that cannot be reached or is busy still gives a register, not
// connected, whose later calls connect through Ensure. A missing or later schema gives null in
// either case, because waiting would not change it.
std::unique_ptr<PgRegister> PgRegister::Open(const std::string& conninfo, const std::string& station,
                                             const RegisterSealStore& seal, PgError* failure, std::string* error,
                                             bool keepUnreachable) {
    std::unique_ptr<PgRegister> reg(new PgRegister());
    reg->conninfo_ = conninfo;
    reg->station_ = station;
    reg->seal_ = seal;
    PgError dummy;
    if (!failure) failure = &dummy;
    const auto fail = [&](const PgError& why) -> std::unique_ptr<PgRegister> {
        *failure = why;
        if (error) *error = PgFailureText(why);
        // A server out of reach now is asked again at the next call.
        const bool later = why.kind == PgFailure::NoServer || why.kind == PgFailure::NotAnswering ||
                           why.kind == PgFailure::Lost || why.kind == PgFailure::Busy;
        if (keepUnreachable && later) {
            // The reason stays in the object, so OutOfReach can answer and Ensure keeps its pause
            // before the first call has been made.
            reg->failure_ = why;
            reg->error_ = PgFailureText(why);
            reg->conn_.Close();
            return std::move(reg);
        }
        return nullptr;
    };
    // Set before connecting, so the pause in Ensure counts from this attempt when it fails.
    reg->lastAttempt_ = std::chrono::steady_clock::now();
    if (!reg->conn_.Connect(conninfo)) return fail(reg->conn_.Error());
    if (!reg->CheckVersion()) return fail(reg->failure_);
    *failure = {};
    if (error) error->clear();
    return reg;
}

// A negative version means it could not be read, 0 that there is no schema. Versions from 1 to
// kPgSchemaVersion are accepted; a greater one is refused. The connection is closed on a refusal,
// so that Ensure does not take it for a usable one at the next call.
bool PgRegister::CheckVersion() {
    const int version = PgSchemaVersion(conn_);
    if (version < 0) return Failed();
    failure_ = {};
    if (version == 0) failure_.kind = PgFailure::NoSchema;
    if (version > kPgSchemaVersion) failure_.kind = PgFailure::LaterVersion;
    if (failure_.kind == PgFailure::None) return true;
    error_ = PgFailureText(failure_);
    conn_.Close();
    return false;
}

// Gives a working connection or false. After a failure, calls within three seconds of the start of
// the last attempt return at once and leave failure_ as it was: an attempt at 0 s that failed
// makes a call at 2 s return false without waiting, and one at 3 s connect again. Since failure_
// is kept, OutOfReach goes on answering true during the pause.
bool PgRegister::Ensure() {
    if (conn_.Connected()) return true;
    const auto now = std::chrono::steady_clock::now();
    // A server that just failed is not asked again at once: each call would wait for it.
    if (now - lastAttempt_ < kReconnectPause && failure_.kind != PgFailure::None) return false;
    lastAttempt_ = now;
    if (!conn_.Connect(conninfo_)) return Failed();
    if (!CheckVersion()) return false;
    // Back on the server: the acts kept meanwhile go first.
    SendKept();
    return true;
}

bool PgRegister::Failed() {
    failure_ = conn_.Error();
    error_ = PgFailureText(failure_);
    return false;
}

// Ends the read-only transaction that ForEach or Verify opened. A number's transaction is not
// theirs to end, so it is left for EndNumbered.
bool PgRegister::ReadFailed() {
    if (conn_.Connected() && !numbered_) conn_.Exec("ROLLBACK");
    return Failed();
}

// The common way out of a failed write. The reason is copied before ROLLBACK, so that nothing the
// rollback leaves in the connection can replace it. numbered_ is cleared as well: the number has
// gone with the transaction, and a later EndNumbered returns false without committing.
bool PgRegister::RolledBack() {
    const PgError why = conn_.Error();
    if (conn_.Connected()) conn_.Exec("ROLLBACK");
    numbered_ = false;
    failure_ = why;
    error_ = PgFailureText(why);
    return false;
}

// The witness: the seal in the settings file holds this station's latest entry
// (count = its seq). A run that ended between the entry and its seal left it one of
// this station's entries behind; it is brought up before the next one.
void PgRegister::CatchUp() {
    const ChainSeal seal = ReadSeal(seal_);
    if (!seal_.ini || !conn_.Connected()) return;
    PgRows rows;
    // Up to two of this station's entries after the seal are asked for, just to tell one from
    // several. One is what an interrupted run can leave; with two or more the seal is not moved,
    // and Verify can report them.
    if (!conn_.Exec("SELECT seq, hash, (SELECT hash FROM skravel.entries WHERE seq = $2) FROM skravel.entries "
                    "WHERE station = $1 AND seq > $2 ORDER BY seq LIMIT 2",
                    {station_, Num(seal.present ? seal.count : 0)}, &rows) ||
        rows.Count() != 1)
        return;
    // The seal moves forward only from a point the server confirms: there is no seal yet, it is an
    // empty one, or the server's entry with the sealed seq has the sealed hash. Otherwise moving
    // it would cover up a chain changed behind it.
    const bool sealHolds = !seal.present || (seal.count == 0 && seal.hash == EntryHash{}) ||
                           (!rows.Null(0, 2) && HashOf(rows.Bytes(0, 2)) == seal.hash);
    if (sealHolds) WriteSeal(seal_, rows.Int(0, 0), HashOf(rows.Bytes(0, 1)));
}

// Opens the transaction that joins a number to its act, and leaves it open on success. Each
// success must be followed by EndNumbered, also when recording failed. The chain's lock is held
// from here until then, so other stations that append or take a number wait; keep the work in
// between short.
bool PgRegister::BeginNumbered(int year, std::uint32_t* number) {
    const std::lock_guard<std::recursive_mutex> lock(mutex_);
    if (numbered_ || !Ensure()) return false;
    // Done before BEGIN, because a block reserved inside the number's transaction would be undone
    // by its rollback while the settings file already listed its numbers. The exchange takes the
    // request once, even if another thread sets a new one meanwhile.
    if (const int refill = refillYear_.exchange(0); refill != 0) KeepBlockFilled(refill);
    CatchUp();
    PgRows rows;
    // The lock comes before the number, so numbers and entries of all stations are committed one
    // act at a time. It is a transaction lock: COMMIT, ROLLBACK or a lost session releases it.
    if (!conn_.ExecScript("BEGIN; SELECT pg_advisory_xact_lock(" + Num(kPgChainLock) +
                              "); SELECT skravel.take_number(" + Num(year) + ")",
                          PgConn::kCallMs, &rows) ||
        rows.Count() != 1)
        return RolledBack();
    numbered_ = true;
    pendingSeq_ = 0;
    *number = static_cast<std::uint32_t>(rows.Int(0, 0));
    return true;
}

// Returns true only for a number that was committed, so a requested rollback gives false too.
// PgNumbers::Take relies on this to report that no number was given.
bool PgRegister::EndNumbered(bool commit) {
    const std::lock_guard<std::recursive_mutex> lock(mutex_);
    if (!numbered_) return false;
    numbered_ = false;
    if (!commit) {
        if (conn_.Connected()) conn_.Exec("ROLLBACK");
        return false;
    }
    if (!conn_.Exec("COMMIT")) return RolledBack();
    // The seal is written only after COMMIT; written earlier, it would name an entry that a failed
    // commit never stored. If the run ends between the two, CatchUp brings the seal forward next
    // time. pendingSeq_ is 0 when nothing was appended in the transaction.
    if (pendingSeq_ != 0) WriteSeal(seal_, pendingSeq_, pendingHash_);
    failure_ = {};
    return true;
}

// Adds e at the end of the chain, filling in its seq, station and, for a listed act, its act
// reference. Within a number's transaction it neither connects nor commits: a new connection would
// not hold that transaction. On failure the transaction is rolled back, the number's included. A
// non-empty sentId marks an act sent from the local register.
bool PgRegister::Append(RegisterEntry& e, bool listed, const std::string& sentId) {
    const bool own = !numbered_;
    if (own) {
        if (!Ensure()) return false;
        CatchUp();
    }
    // The transaction and the chain's lock (unless a number's transaction holds them), and the last entry.
    PgRows head;
    const std::string last =
        "SELECT (SELECT seq FROM skravel.entries ORDER BY seq DESC LIMIT 1), "
        "(SELECT hash FROM skravel.entries ORDER BY seq DESC LIMIT 1)";
    // The lock is a statement of its own before the head is read. At the default isolation level
    // each statement sees what was committed before it began, so the head read after the wait
    // includes the entry of the station that held the lock before. Without the lock two stations
    // could build on the same head.
    if (!conn_.ExecScript(own ? "BEGIN; SELECT pg_advisory_xact_lock(" + Num(kPgChainLock) + "); " + last : last,
                          PgConn::kCallMs, &head) ||
        head.Count() != 1)
        return RolledBack();
    const EntryHash previous = head.Null(0, 0) ? EntryHash{} : HashOf(head.Bytes(0, 1));
    e.seq = head.Int(0, 0) + 1;
    // An act refers to itself, so events find it by the same column in which they store its seq.
    if (listed) e.act = e.seq;
    e.station = station_;
    // Computed once seq, act and station are set, since Verify recomputes it from the stored
    // columns. A field changed after this line, or stored in a form that reads back differently,
    // would make Verify report the entry as changed.
    const EntryHash hash = SealOf(previous, e);
    const std::string hashBytes(reinterpret_cast<const char*>(hash.data()), hash.size());
    std::vector<PgParam> p = {Num(e.seq),
                              Num(static_cast<int>(e.kind)),
                              e.moment,
                              Num(e.act),
                              Num(e.number),
                              Num(e.day),
                              e.dateText,
                              e.recipient,
                              e.supplier,
                              e.contract,
                              e.vehicle,
                              Num(static_cast<std::int64_t>(e.totalNet)),
                              e.detail,
                              PgConn::ByteaParam(e.image),
                              listed ? PgParam(SearchText(e)) : PgParam(),
                              station_,
                              PgConn::ByteaParam(hashBytes),
                              sentId.empty() ? PgParam() : PgParam(sentId)};
    if (!conn_.Exec("INSERT INTO skravel.entries(seq, kind, moment, act, number, day, date_text, recipient, "
                    "supplier, contract, vehicle, total_net, detail, image, search, station, hash, sent_id) "
                    "VALUES($1, $2, $3, $4, $5, $6, $7, $8, $9, $10, $11, $12, $13, $14, $15, $16, $17, $18)",
                    p))
        return RolledBack();
    if (listed && !e.rows.empty()) {
        std::string sql = "INSERT INTO skravel.act_rows(entry, pos, grade, gross, tare, contamination, net) VALUES";
        std::vector<PgParam> rp;
        for (std::size_t i = 0; i < e.rows.size(); ++i) {
            const RegisterRow& r = e.rows[i];
            // The number of parameters already added. For the second row it is 7, so that row uses
            // $8 to $14. One statement stores all the rows, with pos counted from 1.
            const std::size_t b = rp.size();
            sql += (i ? ", (" : " (") + std::string("$") + Num(static_cast<std::int64_t>(b + 1));
            for (std::size_t k = 2; k <= 7; ++k) sql += ", $" + Num(static_cast<std::int64_t>(b + k));
            sql += ')';
            rp.insert(rp.end(), {Num(e.seq), Num(static_cast<std::int64_t>(i + 1)), r.grade, Num(r.gross), Num(r.tare),
                                 Num(r.contamination), Num(r.net)});
        }
        if (!conn_.Exec(sql, rp)) return RolledBack();
    }
    // The seal of an act with a number has to wait for EndNumbered, so its seq and hash are only
    // remembered here.
    if (!own) {
        // Committed with the number.
        pendingSeq_ = e.seq;
        pendingHash_ = hash;
        return true;
    }
    if (!conn_.Exec("COMMIT")) return RolledBack();
    WriteSeal(seal_, e.seq, hash);
    failure_ = {};
    return true;
}

// Returns the seq of the act this image belongs to, 0 when there is none and -1 when the read
// failed; callers must not take -1 for absence. The number alone does not decide, since each year
// has its own sequence: if number 17 was used in two years, both images are read, the newer first,
// and SameAct picks the matching one.
std::int64_t PgRegister::FindImage(const ActImage& image) {
    PgRows rows;
    if (!conn_.Exec("SELECT seq, image FROM skravel.entries WHERE search IS NOT NULL AND number = $1 "
                    "ORDER BY seq DESC",
                    {Num(ReadU32(image, kImageActNumber))}, &rows)) {
        Failed();
        return -1;
    }
    for (int i = 0; i < rows.Count(); ++i) {
        if (SameAct(image, ExpandImage(rows.Bytes(i, 1)))) return rows.Int(i, 0);
    }
    return 0;
}

bool PgRegister::RecordAct(RegisterEntryKind kind, const ActImage& image, const std::string& recipient,
                           const LocalDateTime& moment, const std::string& detail) {
    const std::lock_guard<std::recursive_mutex> lock(mutex_);
    if (!IsActKind(kind)) return false;
    // An act numbered from the station's block while the server is out of reach is kept here.
    if (offline_) {
        // The local file is created at the first act that needs it. No server call is made on this
        // path, so an act can be kept while the connection is down; waiting_ then makes Housekeep
        // send it.
        if (OpenKept(RegisterCreate::Now) && kept_->RecordAct(kind, image, recipient, moment, detail)) {
            ++waiting_;
            return true;
        }
        error_ = kept_ ? kept_->LastError() : error_;
        return false;
    }
    RegisterEntry e = RecordEntry(kind, image, moment, detail);
    // Looks for the act first, so restoring the same file twice does not list it twice: the first
    // time it becomes an act, after that an event pointing at that act. A failed lookup stops
    // here, because treating it as not found could add a duplicate.
    if (kind == RegisterEntryKind::RestoredFromFile) {
        // A restored act already kept is an event of that act.
        if (!numbered_ && !Ensure()) return false;
        const std::int64_t known = FindImage(image);
        if (known < 0) return false;
        if (known > 0) {
            e.act = known;
            return Append(e, false);
        }
    }
    EntryFromImage(image, e);
    e.recipient = recipient;
    return Append(e, true);
}

// Takes a number, records the act with it and commits, all in one call. The number goes into a
// copy, so the caller's image is unchanged unless the commit succeeded. No rollback is needed when
// recording fails, because Append has already done it.
bool PgRegister::PrepareAct(ActImage* image, const std::string& recipient, const LocalDateTime& moment,
                            const std::string& detail) {
    const std::lock_guard<std::recursive_mutex> lock(mutex_);
    std::uint32_t number = 0;
    if (!BeginNumbered(moment.year, &number)) return false;
    ActImage taken = *image;
    WriteU32(taken, kImageActNumber, number);
    if (!RecordAct(RegisterEntryKind::Prepared, taken, recipient, moment, detail)) return false;
    if (!EndNumbered(true)) return false;
    *image = taken;
    return true;
}

// Only looks at the counter; another station may take this number before the caller does. A year
// without a counter row starts at 1, which leaves 0 free to mean that the server could not be
// asked. PgNumbers::Peek then turns to the block.
std::uint32_t PgRegister::NextNumber(int year) {
    const std::lock_guard<std::recursive_mutex> lock(mutex_);
    if (!Ensure()) return 0;
    PgRows rows;
    if (!conn_.Exec("SELECT coalesce((SELECT next FROM skravel.number_counters WHERE year = $1), 1)", {Num(year)},
                    &rows) ||
        rows.Count() != 1) {
        Failed();
        return 0;
    }
    return static_cast<std::uint32_t>(rows.Int(0, 0));
}

bool PgRegister::SetNextNumber(int year, std::uint32_t next) {
    const std::lock_guard<std::recursive_mutex> lock(mutex_);
    if (!Ensure()) return false;
    if (!conn_.Exec("SELECT skravel.set_next_number($1, $2, $3)", {Num(year), Num(next), station_})) return Failed();
    return true;
}

// Adds an event to the chain. When no act matches the image, known is 0 and the event is still
// recorded, referring to no act; only a failed lookup refuses it.
bool PgRegister::RecordEvent(RegisterEntryKind kind, const ActImage& image, const LocalDateTime& moment,
                             const std::string& detail) {
    const std::lock_guard<std::recursive_mutex> lock(mutex_);
    if (IsActKind(kind)) return false;
    if (!Ensure()) return false;
    RegisterEntry e = RecordEntry(kind, image, moment, detail);
    e.day = DayOf(moment);
    const std::int64_t known = FindImage(image);
    if (known < 0) return false;
    e.act = known;
    return Append(e, false);
}

// A weighing is an entry of its own, not listed with the acts (as in the file's register).
bool PgRegister::RecordFirstWeighing(const RegisterWeighing& w, const LocalDateTime& moment) {
    const std::lock_guard<std::recursive_mutex> lock(mutex_);
    if (!Ensure()) return false;
    RegisterEntry e = WeighingEntry(w, moment);
    return Append(e, false);
}

bool PgRegister::CloseWeighing(std::int64_t entry, const std::string& reason, const LocalDateTime& moment) {
    const std::lock_guard<std::recursive_mutex> lock(mutex_);
    if (!Ensure()) return false;
    RegisterEntry e = ClosingEntry(entry, reason, moment);
    return Append(e, false);
}

// A weighing is never altered when it is closed. An entry of kind 8 is returned until an entry of
// kind 9 carries its seq in act, so a kind 9 entry with act 40 takes weighing 40 off the list. An
// empty result may also mean that the server could not be read.
std::vector<RegisterWeighing> PgRegister::OnTerritory() {
    const std::lock_guard<std::recursive_mutex> lock(mutex_);
    std::vector<RegisterWeighing> out;
    if (!Ensure()) return out;
    PgRows rows;
    if (!conn_.Exec("SELECT w.seq, w.moment, w.vehicle, w.supplier, w.detail, w.total_net FROM skravel.entries w "
                    "WHERE w.kind = 8 AND w.search IS NULL AND NOT EXISTS (SELECT 1 FROM skravel.entries c "
                    "WHERE c.search IS NULL AND c.act = w.seq AND c.kind = 9) ORDER BY w.seq",
                    {}, &rows)) {
        Failed();
        return out;
    }
    for (int i = 0; i < rows.Count(); ++i) {
        out.push_back({rows.Int(i, 0), rows.Text(i, 1), rows.Text(i, 2), rows.Text(i, 3), rows.Text(i, 4),
                       static_cast<std::uint32_t>(rows.Int(i, 5))});
    }
    return out;
}

// Finds an act whose entry was committed although the run ended before its seal was written. It
// must be asked before anything is appended or a number taken, since CatchUp can move the seal
// over that entry, after which the answer is 0. Two or more later entries give 0 as well.
std::uint32_t PgRegister::UnsealedPreparedNumber() {
    const std::lock_guard<std::recursive_mutex> lock(mutex_);
    // This station's latest entry, when it is a prepared act the seal does not hold yet.
    const ChainSeal seal = ReadSeal(seal_);
    if (!seal.present || !Ensure()) return 0;
    PgRows rows;
    if (!conn_.Exec("SELECT kind, number FROM skravel.entries WHERE station = $1 AND seq > $2 ORDER BY seq LIMIT 2",
                    {station_, Num(seal.count)}, &rows) ||
        rows.Count() != 1)
        return 0;
    return rows.Int(0, 0) == static_cast<int>(RegisterEntryKind::Prepared) ? static_cast<std::uint32_t>(rows.Int(0, 1))
                                                                           : 0;
}

bool PgRegister::FindNumber(std::uint32_t number, int year, RegisterAct* found) {
    const std::lock_guard<std::recursive_mutex> lock(mutex_);
    if (!Ensure()) return false;
    PgRows rows;
    // Days are stored as year, month and day in one number: for 2024 the range is 20240101 to
    // 20241231. The year is needed because numbers repeat between years; of several matches within
    // it the latest entry is returned.
    if (!conn_.Exec(std::string("SELECT ") + kActColumns +
                        " FROM skravel.entries e WHERE e.search IS NOT NULL AND e.number = $1 AND e.day BETWEEN $2 "
                        "AND $3 ORDER BY e.seq DESC LIMIT 1",
                    {Num(number), Num(year * 10000 + 101), Num(year * 10000 + 1231)}, &rows))
        return Failed();
    if (rows.Count() == 0) return false;
    if (found) ReadAct(rows, 0, *found);
    return true;
}

bool PgRegister::ContainsImage(const ActImage& image) {
    const std::lock_guard<std::recursive_mutex> lock(mutex_);
    return Ensure() && FindImage(image) > 0;
}

// A failed lookup (-1) is turned into 0 here, so the caller cannot tell it from an act that is not
// in the register.
std::int64_t PgRegister::ActEntryOf(const ActImage& image) {
    const std::lock_guard<std::recursive_mutex> lock(mutex_);
    return Ensure() ? std::max<std::int64_t>(FindImage(image), 0) : 0;
}

bool PgRegister::AnnulAct(std::int64_t entry, const std::string& reason, const LocalDateTime& moment) {
    const std::lock_guard<std::recursive_mutex> lock(mutex_);
    if (!Ensure()) return false;
    RegisterAct act;
    // Cleared after Ensure, so that a text found in error_ below can only come from this Fetch.
    // Fetch leaves error_ alone when the act simply is not there.
    error_.clear();
    const bool found = Fetch(entry, &act, nullptr);
    if (const std::string refused = AnnulRefusal(found, act); !refused.empty()) {
        // A read that failed keeps its own reason.
        if (error_.empty()) error_ = refused;
        return false;
    }
    // The act's own entry stays as it is, because changing it would break the chain. Its annulment
    // is a further entry, which the queries look up through the act column.
    RegisterEntry e = AnnulmentEntry(act, reason, moment);
    return Append(e, false);
}

std::vector<RegisterAct> PgRegister::Query(const RegisterFilter& filter, std::uint32_t offset, std::uint32_t limit) {
    const std::lock_guard<std::recursive_mutex> lock(mutex_);
    std::vector<RegisterAct> out;
    if (!Ensure()) return out;
    FilterSql f = MakeFilter(filter);
    // The filter uses $1 to $n. With both a search text and a station n is 4, so the limit is $5
    // and the offset $6.
    const std::size_t n = f.params.size();
    f.params.push_back(Num(limit));
    f.params.push_back(Num(offset));
    PgRows rows;
    if (!conn_.Exec(std::string("SELECT ") + kActColumns + " FROM skravel.entries e WHERE " + f.where +
                        " ORDER BY e.day DESC, " + kActMinute + " DESC, e.seq DESC LIMIT $" +
                        Num(static_cast<std::int64_t>(n + 1)) + " OFFSET $" + Num(static_cast<std::int64_t>(n + 2)),
                    f.params, &rows)) {
        Failed();
        return out;
    }
    out.resize(static_cast<std::size_t>(rows.Count()));
    for (int i = 0; i < rows.Count(); ++i) ReadAct(rows, i, out[static_cast<std::size_t>(i)]);
    return out;
}

std::uint64_t PgRegister::Count(const RegisterFilter& filter) {
    const std::lock_guard<std::recursive_mutex> lock(mutex_);
    if (!Ensure()) return 0;
    const FilterSql f = MakeFilter(filter);
    PgRows rows;
    if (!conn_.Exec("SELECT count(*) FROM skravel.entries e WHERE " + f.where, f.params, &rows) || rows.Count() != 1) {
        Failed();
        return 0;
    }
    return static_cast<std::uint64_t>(rows.Int(0, 0));
}

namespace {

constexpr const char* kRowsOf =
    "SELECT entry, grade, gross, tare, contamination, net FROM skravel.act_rows WHERE entry = ANY($1::bigint[]) "
    "ORDER BY entry, pos";

RegisterRow ReadRow(const PgRows& r, int i) {
    RegisterRow row;
    row.grade = r.Text(i, 1);
    row.gross = static_cast<std::uint32_t>(r.Int(i, 2));
    row.tare = static_cast<std::uint32_t>(r.Int(i, 3));
    row.contamination = static_cast<std::uint32_t>(r.Int(i, 4));
    row.net = static_cast<std::uint32_t>(r.Int(i, 5));
    return row;
}

}  // namespace

// Reads one act by its seq; the seq of an event or a weighing gives false, as these have no search
// text. Either output may be null, and the weighing rows are read only when act is wanted. False
// without a new error text means not found, which AnnulAct depends on.
bool PgRegister::Fetch(std::int64_t entry, RegisterAct* act, ActImage* image) {
    const std::lock_guard<std::recursive_mutex> lock(mutex_);
    if (!Ensure()) return false;
    PgRows rows;
    if (!conn_.Exec(std::string("SELECT ") + kActColumns +
                        ", e.image FROM skravel.entries e WHERE e.search IS NOT NULL AND e.seq = $1",
                    {Num(entry)}, &rows))
        return Failed();
    if (rows.Count() != 1) return false;
    if (act) {
        ReadAct(rows, 0, *act);
        PgRows r;
        if (!conn_.Exec(kRowsOf, {ArrayParam({entry})}, &r)) return Failed();
        for (int i = 0; i < r.Count(); ++i) act->rows.push_back(ReadRow(r, i));
    }
    if (image) *image = ExpandImage(rows.Bytes(0, kActColumnCount));
    return true;
}

// Hands over the acts that match, oldest first, with their rows. The callback runs under the mutex
// and usually inside a read-only transaction, so it must not write to this register. False means
// that reading failed, possibly after some acts were already handed over; a callback that stops
// early still gives true.
bool PgRegister::ForEach(const RegisterFilter& filter, const std::function<bool(const RegisterAct&)>& each) {
    const std::lock_guard<std::recursive_mutex> lock(mutex_);
    if (!Ensure()) return false;
    // In batches after the last (day, time, seq) read, in one snapshot: every statement
    // stays short. Within a number's transaction (read from another thread meanwhile) in that one.
    const bool own = !numbered_;
    if (own && !conn_.Exec("BEGIN ISOLATION LEVEL REPEATABLE READ READ ONLY")) return ReadFailed();
    FilterSql f = MakeFilter(filter);
    const std::size_t n = f.params.size();
    // Each batch continues after the key of the last act read instead of using OFFSET, so late
    // batches need not skip all the earlier ones. The ORDER BY must have the same three parts as
    // the comparison, or acts would be missed or repeated.
    const std::string sql = std::string("SELECT ") + kActColumns + ", " + kActMinute +
                            " FROM skravel.entries e WHERE " + f.where + " AND (e.day, " + kActMinute +
                            ", e.seq) > ($" + Num(static_cast<std::int64_t>(n + 1)) + ", $" +
                            Num(static_cast<std::int64_t>(n + 2)) + ", $" + Num(static_cast<std::int64_t>(n + 3)) +
                            ") ORDER BY e.day, " + kActMinute + ", e.seq LIMIT " + Num(kBatch);
    // A starting key below every act: real days are greater than 0, and the minute is at least -1,
    // the value for a date text without a time.
    f.params.push_back("0");
    f.params.push_back("-2");
    f.params.push_back("0");
    for (;;) {
        PgRows acts, rows;
        if (!conn_.Exec(sql, f.params, &acts)) return ReadFailed();
        if (acts.Count() == 0) break;
        std::vector<std::int64_t> seqs;
        for (int i = 0; i < acts.Count(); ++i) seqs.push_back(acts.Int(i, 0));
        if (!conn_.Exec(kRowsOf, {ArrayParam(seqs)}, &rows)) return ReadFailed();
        // The acts are in order of day, their rows in order of entry.
        std::map<std::int64_t, std::vector<RegisterRow>> rowsOf;
        for (int r = 0; r < rows.Count(); ++r) rowsOf[rows.Int(r, 0)].push_back(ReadRow(rows, r));
        RegisterAct a;
        for (int i = 0; i < acts.Count(); ++i) {
            ReadAct(acts, i, a);
            if (const auto it = rowsOf.find(a.entry); it != rowsOf.end()) a.rows = std::move(it->second);
            if (!each(a)) {
                if (own) conn_.Exec("COMMIT");
                return true;
            }
        }
        // The last act of the batch becomes the new lower bound; its minute is the extra column
        // after kActColumns.
        f.params[n] = Num(acts.Int(acts.Count() - 1, 3));
        f.params[n + 1] = Num(acts.Int(acts.Count() - 1, kActColumnCount));
        f.params[n + 2] = Num(acts.Int(acts.Count() - 1, 0));
        // A short batch is the last one, which saves a query: 4500 acts are read as 2000, 2000 and
        // 500. Exactly 4000 acts need a third, empty read.
        if (acts.Count() < kBatch) break;
    }
    if (own && !conn_.Exec("COMMIT")) return ReadFailed();
    return true;
}

// Builds the totals from several queries over the same filter. If one of them fails, an empty
// summary is returned instead of a partly filled one.
RegisterSummary PgRegister::Summarize(const RegisterFilter& filter) {
    const std::lock_guard<std::recursive_mutex> lock(mutex_);
    RegisterSummary out;
    if (!Ensure()) return out;
    FilterSql f = MakeFilter(filter);
    PgRows a;
    // kInForceSql begins with AND, so TRUE gives it a left side and NOT turns it round: this
    // counts the acts that do have an annulment.
    if (!conn_.Exec("SELECT count(*) FROM skravel.entries e WHERE " + f.where + " AND NOT (TRUE" + kInForceSql + ")",
                    f.params, &a) ||
        a.Count() != 1) {
        Failed();
        return RegisterSummary{};
    }
    out.annulledActs = static_cast<std::uint64_t>(a.Int(0, 0));
    // Annulled acts are in none of the totals.
    f.where += kInForceSql;
    PgRows g, s, t;
    // Names in byte order, as the embedded register sorts them.
    if (!conn_.Exec("SELECT e.station, count(*), sum(e.total_net) FROM skravel.entries e WHERE " + f.where +
                        " GROUP BY e.station ORDER BY e.station COLLATE \"C\"",
                    f.params, &t) ||
        !conn_.Exec("SELECT r.grade, count(DISTINCT r.entry), sum(r.net) FROM skravel.entries e "
                    "JOIN skravel.act_rows r ON r.entry = e.seq WHERE " +
                        f.where + " GROUP BY r.grade ORDER BY r.grade COLLATE \"C\"",
                    f.params, &g) ||
        !conn_.Exec("SELECT e.supplier, count(*), sum(e.total_net) FROM skravel.entries e WHERE " + f.where +
                        " GROUP BY e.supplier ORDER BY e.supplier COLLATE \"C\"",
                    f.params, &s)) {
        Failed();
        return RegisterSummary{};
    }
    for (int i = 0; i < g.Count(); ++i)
        out.grades.push_back(
            {g.Text(i, 0), static_cast<std::uint64_t>(g.Int(i, 1)), static_cast<std::uint64_t>(g.Int(i, 2))});
    for (int i = 0; i < t.Count(); ++i)
        out.stations.push_back(
            {t.Text(i, 0), static_cast<std::uint64_t>(t.Int(i, 1)), static_cast<std::uint64_t>(t.Int(i, 2))});
    for (int i = 0; i < s.Count(); ++i) {
        // The totals are added up here because each act has exactly one supplier. The grade lines
        // would not do: an act with two grades is counted in both of them.
        out.suppliers.push_back(
            {s.Text(i, 0), static_cast<std::uint64_t>(s.Int(i, 1)), static_cast<std::uint64_t>(s.Int(i, 2))});
        out.acts += out.suppliers.back().acts;
        out.net += out.suppliers.back().net;
    }
    // Acts with a weight typed by hand: all but the prepared ones whose detail names the
    // scale for every weight.
    std::vector<PgParam> params = f.params;
    params.push_back(std::string(kWeightSourcesPrefix));
    PgRows d;
    if (!conn_.Exec("SELECT e.detail FROM skravel.entries e WHERE " + f.where +
                        " AND e.kind = 1 AND strpos(e.detail, $" + Num(static_cast<std::int64_t>(params.size())) +
                        ") = 1",
                    params, &d)) {
        Failed();
        return RegisterSummary{};
    }
    std::uint64_t fromScale = 0;
    for (int i = 0; i < d.Count(); ++i) fromScale += AllFromScale(d.Text(i, 0)) ? 1 : 0;
    // With 10 acts, 7 of them weighed wholly by the scale, 3 are typed. The minimum keeps the
    // unsigned subtraction from wrapping round if an act was committed between the queries.
    out.typedActs = out.acts - std::min(fromScale, out.acts);
    return out;
}

// Counts events and weighings along with the acts, so it is not the same as Count over all days. A
// failed read also gives 0.
std::int64_t PgRegister::EntryCount() {
    const std::lock_guard<std::recursive_mutex> lock(mutex_);
    if (!Ensure()) return 0;
    PgRows rows;
    if (!conn_.Exec("SELECT count(*) FROM skravel.entries", {}, &rows) || rows.Count() != 1) {
        Failed();
        return 0;
    }
    return rows.Int(0, 0);
}

// Recomputes the chain from the first entry and then compares it with this station's seal. The
// chain shows a change that left the later hashes as they were; the seal shows a chain rewritten
// or cut as a whole. The walk uses one snapshot, so entries added meanwhile do not disturb it. The
// first fault ends it, with count giving the entries that were in order before it.
RegisterCheck PgRegister::Verify() {
    const std::lock_guard<std::recursive_mutex> lock(mutex_);
    using R = RegisterCheck::Result;
    RegisterCheck out;
    const auto unreadable = [&](std::int64_t at) {
        ReadFailed();
        out.result = R::Unreadable;
        out.entry = at;
        out.count = at - 1;
        return out;
    };
    // This station's witness: the seal of the latest entry it wrote.
    const ChainSeal seal = ReadSeal(seal_);
    if (!Ensure()) return unreadable(1);
    const bool own = !numbered_;
    if (own && !conn_.Exec("BEGIN ISOLATION LEVEL REPEATABLE READ READ ONLY")) return unreadable(1);
    const std::string entriesSql =
        "SELECT seq, kind, moment, act, number, day, date_text, recipient, supplier, contract, vehicle, total_net, "
        "detail, image, station, hash FROM skravel.entries WHERE seq > $1 ORDER BY seq LIMIT " +
        Num(kBatch);
    const char* rowsSql =
        "SELECT entry, grade, gross, tare, contamination, net FROM skravel.act_rows WHERE entry > $1 AND entry <= $2 "
        "ORDER BY entry, pos";
    EntryHash previous{};
    std::int64_t expected = 1, last = 0;
    bool sealAtCount = false, sealAtNext = false;
    std::int64_t ownAfter = 0, secondOwn = 0;  // this station's entries after its seal
    const auto broken = [&](R result, std::int64_t entry) {
        out.result = result;
        out.entry = entry;
        out.count = expected - 1;
        if (own) conn_.Exec("COMMIT");
        return out;
    };
    for (;;) {
        PgRows entries, rows;
        if (!conn_.Exec(entriesSql, {Num(last)}, &entries)) return unreadable(expected);
        const int count = entries.Count();
        if (count == 0) break;
        if (!conn_.Exec(rowsSql, {Num(last), Num(entries.Int(count - 1, 0))}, &rows)) return unreadable(expected);
        // Entries and rows are both sorted by entry, so one index moves through the rows once for
        // the whole batch. Rows whose entry does not exist are stepped over.
        int r = 0;
        for (int i = 0; i < count; ++i) {
            RegisterEntry e;
            e.seq = entries.Int(i, 0);
            e.kind = static_cast<RegisterEntryKind>(entries.Int(i, 1));
            e.moment = entries.Text(i, 2);
            e.act = entries.Int(i, 3);
            e.number = static_cast<std::uint32_t>(entries.Int(i, 4));
            e.day = static_cast<RegisterDay>(entries.Int(i, 5));
            e.dateText = entries.Text(i, 6);
            e.recipient = entries.Text(i, 7);
            e.supplier = entries.Text(i, 8);
            e.contract = entries.Text(i, 9);
            e.vehicle = entries.Text(i, 10);
            e.totalNet = static_cast<std::uint64_t>(entries.Int(i, 11));
            e.detail = entries.Text(i, 12);
            e.image = entries.Bytes(i, 13);
            while (r < rows.Count() && rows.Int(r, 0) < e.seq) ++r;
            while (r < rows.Count() && rows.Int(r, 0) == e.seq) e.rows.push_back(ReadRow(rows, r++));
            e.station = entries.Text(i, 14);
            const std::string& station = e.station;
            const EntryHash stored = HashOf(entries.Bytes(i, 15));
            const bool ownLater = seal.present && station == station_ && e.seq > seal.count;
            // Seqs run from 1 without gaps, so 1, 2, 4 is reported as Removed at entry 3 with a
            // count of 2.
            if (e.seq != expected) return broken(e.seq > expected ? R::Removed : R::Inserted, expected);
            // An entry in this station's name that its seal does not know was not written by it.
            if (SealOf(previous, e) != stored) return broken(ownLater ? R::Inserted : R::Changed, expected);
            // Only noted here: whether the seal fits is decided after the walk, when it is known
            // how far the chain reaches.
            if (seal.present && e.seq == seal.count) sealAtCount = stored == seal.hash;
            if (ownLater) {
                // The hash of the next one: written before its count by an earlier version.
                if (++ownAfter == 1) sealAtNext = stored == seal.hash;
                if (ownAfter == 2) secondOwn = e.seq;
            }
            previous = stored;
            ++expected;
        }
        last = entries.Int(count - 1, 0);
        if (count < kBatch) break;
    }
    if (own) conn_.Exec("COMMIT");
    out.count = expected - 1;
    if (seal.present) {
        // The server still holds the head this station saw: a history rewritten
        // after it (or cut short) is found here, whatever the chain says.
        if (out.count < seal.count) {
            // Because seqs have no gaps, the count is also the last seq. A seal at 50 with only 48
            // entries left gives TailRemoved at entry 48.
            out.result = R::TailRemoved;
            out.entry = out.count;
        } else if (seal.count > 0 && !sealAtCount && !sealAtNext) {
            out.result = R::Changed;
            out.entry = seal.count;
        } else if (ownAfter > 1) {
            // At most one entry of this station follows its seal: one a run wrote before it ended.
            out.result = R::Inserted;
            out.entry = secondOwn;
        }
    }
    return out;
}

namespace {

// [Register] Block: "YEAR NEXT LAST [FIRST LAST]", the numbers of this station's block
// still to be used in YEAR (a second range reserved when the first was half used).
struct Block {
    std::int64_t year = 0, next = 0, last = -1, first2 = 0, last2 = -1;
    // Ranges include both ends, and a last number one below the first means empty, so a default
    // block has 0 left. Next 13, last 25 and a second range 51 to 75 leave 13 + 25 = 38.
    std::int64_t Left() const { return (last - next + 1) + (last2 - first2 + 1); }
};

Block ReadBlock(const RegisterSealStore& store) {
    Block b;
    if (!store.ini) return b;
    const IniFileScope address(*store.ini, store.settingsPath);
    const std::string text = ReadValue(*store.ini, kKeyRegBlock, kSecRegister);
    long long v[5] = {0, 0, -1, 0, -1};
    const int n = std::sscanf(text.c_str(), "%lld %lld %lld %lld %lld", &v[0], &v[1], &v[2], &v[3], &v[4]);
    // Only three or five numbers make a block. Any other text gives an empty one, so no number is
    // handed out from a half-read range.
    if (n != 3 && n != 5) return b;
    b.year = v[0];
    b.next = v[1];
    b.last = v[2];
    if (n == 5) {
        b.first2 = v[3];
        b.last2 = v[4];
    }
    // With next 26, last 25 and a second range 51 to 75, the block becomes 51 to 75 with the
    // second range free again. Without a second range it stays empty but keeps its year.
    if (b.next > b.last) {  // the first range used up: the second takes its place
        b.next = b.first2;
        b.last = b.last2;
        b.first2 = 0;
        b.last2 = -1;
    }
    return b;
}

// A second range is written only when it holds numbers, which gives the three or five numbers
// ReadBlock accepts. When no number is left, null is passed in place of a text.
void WriteBlock(const RegisterSealStore& store, const Block& b) {
    if (!store.ini) return;
    std::string text = std::to_string(b.year) + ' ' + std::to_string(b.next) + ' ' + std::to_string(b.last);
    if (b.last2 >= b.first2) text += ' ' + std::to_string(b.first2) + ' ' + std::to_string(b.last2);
    const IniFileScope address(*store.ini, store.settingsPath);
    WriteKey(*store.ini, kKeyRegBlock, b.Left() > 0 ? text.c_str() : nullptr, kSecRegister);
}

// Each number left in the block recorded on the server as unused; false at the first failure.
bool RecordUnused(PgConn& conn, const std::string& station, const Block& b, const std::string& reason) {
    bool ok = true;
    for (const auto& [first, last] : {std::pair(b.next, b.last), std::pair(b.first2, b.last2)})
        for (std::int64_t n = first; n <= last && ok; ++n)
            ok = conn.Exec("SELECT skravel.record_unused($1, $2, $3, $4)", {Num(b.year), Num(n), station, reason});
    return ok;
}

// The seq, in the local register, of the last entry already dealt with by SendKept; entries after
// it are still to be sent. A value that is not a number reads as 0.
std::int64_t ReadSent(const RegisterSealStore& store) {
    if (!store.ini) return 0;
    const IniFileScope address(*store.ini, store.settingsPath);
    return std::atoll(ReadValue(*store.ini, kKeyRegSent, kSecRegister).c_str());
}

}  // namespace

// Turns on work without the server: until a path is given here, no block is reserved or used and
// no act is kept locally. The block size is held between 1 and 1000.
void PgRegister::KeepOfflineIn(const std::string& dbPath, int blockSize) {
    const std::lock_guard<std::recursive_mutex> lock(mutex_);
    keptPath_ = dbPath;
    blockSize_ = blockSize < 1 ? 1 : blockSize > 1000 ? 1000 : blockSize;
    if (!seal_.ini) return;
    // What the station's own register held before it joined the shared one stays its own:
    // only acts kept from now on are sent.
    const IniFileScope address(*seal_.ini, seal_.settingsPath);
    // Only the first time, when no mark exists yet. If the station's own register already has 120
    // entries, the mark becomes 120 and sending starts at 121. Setting it again later would skip
    // acts that are still waiting.
    if (ReadKey(*seal_.ini, kKeyRegSent, kSecRegister) == 0) {
        const std::int64_t before = OpenKept(RegisterCreate::Never) ? kept_->EntryCount() : 0;
        WriteKey(*seal_.ini, kKeyRegSent, Num(before).c_str(), kSecRegister);
    }
    if (conn_.Connected()) SendKept();
    CountWaiting();
}

// Opens the local register once and keeps it open. With RegisterCreate::Never a missing file is an
// ordinary answer, so error_ is not touched.
bool PgRegister::OpenKept(RegisterCreate create) {
    if (kept_) return true;
    if (keptPath_.empty()) return false;
    RegisterOpen result = RegisterOpen::Failed;
    std::string error;
    // An empty seal store is passed, since the one in seal_ holds the head of the shared chain and
    // not of this file.
    kept_ = SqliteRegister::Open(keptPath_, create, RegisterSealStore{}, &result, &error);
    if (!kept_ && create != RegisterCreate::Never) error_ = error;
    return kept_ != nullptr;
}

// Speaks of the last failure noted, so it is meant to be asked right after a call that failed. A
// busy server does not count: it is there, and block numbers are only for when it cannot be
// reached.
bool PgRegister::OutOfReach() const {
    const std::lock_guard<std::recursive_mutex> lock(mutex_);
    return failure_.kind == PgFailure::NoServer || failure_.kind == PgFailure::NotAnswering ||
           failure_.kind == PgFailure::Lost;
}

// Shows the next number of the block without using it up. UseBlockNumber follows once the act is
// recorded, so a failed record leaves the number for the next act. A block of another year gives
// nothing, because its numbers belong to that year's sequence.
bool PgRegister::NextBlockNumber(int year, std::uint32_t* number) {
    const std::lock_guard<std::recursive_mutex> lock(mutex_);
    if (keptPath_.empty() || !seal_.ini) return false;
    const Block b = ReadBlock(seal_);
    if (b.year != year || b.next > b.last) return false;
    *number = static_cast<std::uint32_t>(b.next);
    return true;
}

// Moving past the end of the first range is fine: the written text then has next above last, and
// ReadBlock puts the second range in its place.
void PgRegister::UseBlockNumber() {
    const std::lock_guard<std::recursive_mutex> lock(mutex_);
    Block b = ReadBlock(seal_);
    ++b.next;
    WriteBlock(seal_, b);
}

// Returns how many numbers were given up, 0 when there were none and -1 on failure. It is refused
// while a number's transaction is open, as the records would be undone with it.
int PgRegister::GiveUpBlock(const std::string& reason) {
    const std::lock_guard<std::recursive_mutex> lock(mutex_);
    if (!seal_.ini || numbered_ || !Ensure()) return -1;
    Block b = ReadBlock(seal_);
    const std::int64_t left = b.Left();
    if (left <= 0) return 0;
    // The block is cleared only after all its numbers are recorded as unused; until then the
    // settings file still lists them.
    if (!RecordUnused(conn_, station_, b, reason)) {
        Failed();
        return -1;
    }
    b = Block{};
    WriteBlock(seal_, b);
    return static_cast<int>(left);
}

// Reserves numbers ahead while the server answers, so that the station has some when it does not.
// With a block size of 50 nothing happens while 26 or more are left; at 25 a second range is
// reserved, and no third while the second is waiting.
void PgRegister::KeepBlockFilled(int year) {
    const std::lock_guard<std::recursive_mutex> lock(mutex_);
    if (keptPath_.empty() || !seal_.ini || !conn_.Connected()) return;
    Block b = ReadBlock(seal_);
    if (b.year != year && b.Left() > 0) {
        // A block of a year gone by: its numbers are given up, each recorded as unused.
        RecordUnused(conn_, station_, b, "блок номеров прошлого года");
        b = Block{};
    }
    // Refilled when half of it is used, while a second range is not reserved yet.
    if (b.year == year && (b.Left() * 2 > blockSize_ || b.last2 >= b.first2)) return;
    PgRows rows;
    if (!conn_.Exec("SELECT skravel.reserve_block($1, $2, $3)", {Num(year), station_, Num(blockSize_)}, &rows) ||
        rows.Count() != 1)
        return;
    // The server gives the first number of the range: 101 with a size of 50 means 101 to 150.
    const std::int64_t first = rows.Int(0, 0), last = first + blockSize_ - 1;
    // An empty block is replaced. Otherwise the new range waits as the second, so the numbers left
    // in the first are used before it.
    if (b.year != year || b.next > b.last) {
        b = Block{year, first, last, 0, -1};
    } else {
        b.first2 = first;
        b.last2 = last;
    }
    WriteBlock(seal_, b);
}

// Regular upkeep between calls. It does nothing while a number's transaction is open, because both
// the refill and the sent acts would become part of it.
void PgRegister::Housekeep() {
    const std::lock_guard<std::recursive_mutex> lock(mutex_);
    if (numbered_ || !HousekeepingDue()) return;
    // Connecting again sends the acts kept meanwhile.
    if (!Ensure()) return;
    if (const int refill = refillYear_.exchange(0); refill != 0) KeepBlockFilled(refill);
    // Ensure sends only when it has just connected. Acts that an earlier send left behind on a
    // connection still in use are tried again here.
    if (waiting_.load() > 0) SendKept();
}

// Sets the count afresh from the local register and the mark. A mark beyond the last entry counts
// as nothing waiting.
void PgRegister::CountWaiting() {
    const std::int64_t left = OpenKept(RegisterCreate::Never) ? kept_->EntryCount() - ReadSent(seal_) : 0;
    waiting_ = left > 0 ? left : 0;
}

// Appends the locally kept acts to the shared chain, where they get new seqs but keep their
// number, moment and day. It stops at the first failure, so the order is kept and the next call
// goes on from the mark. True also means that there was nothing to send.
bool PgRegister::SendKept() {
    // Append may reconnect through Ensure, which calls SendKept again; sending_ stops that inner
    // call from sending the same acts a second time.
    if (sending_ || !OpenKept(RegisterCreate::Never)) return true;
    sending_ = true;
    const std::int64_t count = kept_->EntryCount();
    bool ok = true;
    // In the order they were kept, each once: a send the server already has (its
    // sent_id known) is not sent again.
    for (std::int64_t seq = ReadSent(seal_) + 1; seq <= count && ok; ++seq) {
        RegisterAct act;
        ActImage image;
        if (kept_->Fetch(seq, &act, &image)) {
            RegisterEntry e;
            e.kind = act.kind;
            e.moment = act.moment;
            e.day = act.day;
            EntryFromImage(image, e);
            e.recipient = act.recipient;
            // The station name and the local seq identify the act, as in "A/121" for a station
            // named A. 23505 is PostgreSQL's code for a unique violation: the act arrived earlier,
            // but the run ended before its mark was written, so it counts as sent.
            ok = Append(e, true, station_ + "/" + Num(seq)) || failure_.sqlState == "23505";
        }
        if (ok && seal_.ini) {
            const IniFileScope address(*seal_.ini, seal_.settingsPath);
            // Written after each act and not once at the end, so an interrupted send resumes close
            // to where it stopped. An entry that Fetch does not return as an act is passed over,
            // and the mark moves past it too.
            WriteKey(*seal_.ini, kKeyRegSent, Num(seq).c_str(), kSecRegister);
        }
    }
    sending_ = false;
    CountWaiting();
    return ok;
}
