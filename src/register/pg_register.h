#pragma once
// The act register on a PostgreSQL server shared by several stations (schema in
// register/pg_schema.h). Every station appends to one hash chain: an entry is sealed
// like an entry of the embedded register, with the name of the station that wrote it
// after its canonical bytes. A prepared act takes its number from the year's counter
// row and is recorded in the same transaction, so two stations never give one number
// twice and a failed record gives its number back. Every call is bounded in time
// (register/pg_conn.h); a lost connection is made again at the next call.
#include <atomic>
#include <chrono>
#include <memory>
#include <mutex>
#include <string>

#include "program/act_register.h"
#include "register/entry_chain.h"
#include "register/pg_conn.h"
#include "register/register_seal.h"

struct RegisterEntry;
class SqliteRegister;
enum class RegisterCreate : std::uint8_t;

class PgRegister final : public ActRegister {
public:
    ~PgRegister() override;

    // Connects as a station (`station` is its name) and checks that the database holds
    // a shared register of this version. Null with *failure and *error (the operator's
    // text) saying why; with keepUnreachable, a server out of reach just now still
    // gives the register (with *failure set), which connects at a later call.
    // `seal` keeps this station's witness: the seq and hash of the latest entry it
    // wrote, which Verify finds again on the server or reports.
    static std::unique_ptr<PgRegister> Open(const std::string& conninfo, const std::string& station,
                                            const RegisterSealStore& seal, PgError* failure, std::string* error,
                                            bool keepUnreachable = false);

    bool RecordAct(RegisterEntryKind kind, const ActImage& image, const std::string& recipient,
                   const LocalDateTime& moment, const std::string& detail) override;
    bool RecordEvent(RegisterEntryKind kind, const ActImage& image, const LocalDateTime& moment,
                     const std::string& detail) override;
    bool FindNumber(std::uint32_t number, int year, RegisterAct* found) override;
    bool ContainsImage(const ActImage& image) override;
    std::int64_t ActEntryOf(const ActImage& image) override;
    bool AnnulAct(std::int64_t entry, const std::string& reason, const LocalDateTime& moment) override;
    std::vector<RegisterAct> Query(const RegisterFilter& filter, std::uint32_t offset, std::uint32_t limit) override;
    std::uint64_t Count(const RegisterFilter& filter) override;
    bool Fetch(std::int64_t entry, RegisterAct* act, ActImage* image) override;
    bool ForEach(const RegisterFilter& filter, const std::function<bool(const RegisterAct&)>& each) override;
    RegisterSummary Summarize(const RegisterFilter& filter) override;
    RegisterCheck Verify() override;
    std::int64_t EntryCount() override;
    std::uint32_t UnsealedPreparedNumber() override;
    bool RecordFirstWeighing(const RegisterWeighing& w, const LocalDateTime& moment) override;
    bool CloseWeighing(std::int64_t entry, const std::string& reason, const LocalDateTime& moment) override;
    std::vector<RegisterWeighing> OnTerritory() override;
    bool Shared() const override { return true; }
    std::string LastError() const override {
        const std::lock_guard<std::recursive_mutex> lock(mutex_);
        return error_;
    }

    // One act's number and its record in one transaction: BeginNumbered takes the
    // year's next number and holds the chain; the next RecordAct is made in that
    // transaction; EndNumbered commits both (true) or gives the number back (false).
    bool BeginNumbered(int year, std::uint32_t* number);
    bool EndNumbered(bool commit);

    // Work while the server is out of reach: this station keeps a block of numbers
    // reserved for it on the server ([Register] Block in the settings file, `blockSize`
    // numbers, a new range reserved once half is used), and acts numbered from it are
    // kept in the station's own SQLite register at dbPath, sent to the server in their
    // order, each once, as soon as it answers again ([Register] Sent: the last sent).
    void KeepOfflineIn(const std::string& dbPath, int blockSize);
    // Whether the last failure was the server's absence (not a refusal).
    bool OutOfReach() const;
    // The next number of this station's block for `year`; false when none is left.
    bool NextBlockNumber(int year, std::uint32_t* number);
    // The number NextBlockNumber gave was used.
    void UseBlockNumber();
    // A station closed: the numbers left in its block are recorded on the server as
    // unused (each with `reason`) and the block is dropped; how many, -1 when the
    // server could not record them (the block is then kept).
    int GiveUpBlock(const std::string& reason);
    // After a number from the server: the block reserved or refilled when it has to be.
    void KeepBlockFilled(int year);
    // The same at the next housekeeping (or before the next number, whichever comes first).
    void KeepBlockFilledLater(int year) { refillYear_ = year; }
    bool HousekeepingDue() override { return refillYear_.load() != 0 || waiting_.load() > 0; }
    void Housekeep() override;
    // While on: acts are kept in the station's own register, not sent.
    void SetOffline(bool on) { offline_ = on; }
    // Acts kept that the server does not have yet.
    std::int64_t Waiting() override { return waiting_.load(); }

    // "Подготовить для печати" on the server: the next number of the moment's year is
    // taken, written into *image, and the prepared act recorded, in one transaction.
    // False with nothing taken and nothing recorded.
    bool PrepareAct(ActImage* image, const std::string& recipient, const LocalDateTime& moment,
                    const std::string& detail);
    // The number the next act of `year` gets; 0 when it could not be read.
    std::uint32_t NextNumber(int year);
    // NEWNUMBER for every station: the next act of `year` gets `next`, recorded with this station's name.
    bool SetNextNumber(int year, std::uint32_t next);

    PgError LastFailure() const {
        const std::lock_guard<std::recursive_mutex> lock(mutex_);
        return failure_;
    }
    const std::string& Station() const { return station_; }

private:
    PgRegister() = default;
    // A connection, made again when it was lost (not more often than every few seconds).
    bool Ensure();
    bool CheckVersion();
    bool Failed();
    bool ReadFailed();
    // The open transaction rolled back, with the reason kept.
    bool RolledBack();
    void CatchUp();
    // Appends and seals one entry (in the number's transaction when one is open);
    // sentId names an act kept offline, so that the server takes it once.
    bool Append(RegisterEntry& e, bool listed, const std::string& sentId = {});
    bool OpenKept(RegisterCreate create);
    bool SendKept();
    // The act entry holding this image: 0 none, -1 the server could not be read.
    std::int64_t FindImage(const ActImage& image);

    // Every call holds this: the window's worker thread and the number's owner on the
    // user-interface thread may both ask (a number's transaction spans three calls).
    mutable std::recursive_mutex mutex_;
    PgConn conn_;
    std::string conninfo_, station_;
    RegisterSealStore seal_;
    bool numbered_ = false;
    bool offline_ = false, sending_ = false;
    std::string keptPath_;
    int blockSize_ = 10;
    std::unique_ptr<SqliteRegister> kept_;
    std::atomic<std::int64_t> waiting_{0};  // acts kept and not yet sent
    std::atomic<int> refillYear_{0};        // the year whose block is to be refilled, 0 none
    void CountWaiting();
    std::int64_t pendingSeq_ = 0;
    EntryHash pendingHash_{};
    std::string error_;
    PgError failure_;
    std::chrono::steady_clock::time_point lastAttempt_{};
};
