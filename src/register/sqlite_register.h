#pragma once
// The act register in an SQLite file (skravel.db beside skravel.prm): entries
// appended in one transaction each, WAL journal with synchronous=FULL, every entry
// sealed by SHA-256 over the previous seal and its own canonical bytes. The count
// and the last seal are also kept in the settings file, section [Register], so that
// a removed tail shows. A file that is not a register of ours is never written to.
#include <memory>
#include <string>

#include "program/act_register.h"
#include "register/open_register.h"
#include "register/register_seal.h"

struct RegisterEntry;
class SqliteDb;
struct SqliteRegisterImpl;

class SqliteRegister final : public ActRegister {
public:
    ~SqliteRegister() override;

    // Opens the register at dbPath, making a missing one as `create` says. Null with
    // *result and *error saying why; the file is then left exactly as
    // it was. A read-only register is opened (ReadOnly): it is read, records fail.
    static std::unique_ptr<SqliteRegister> Open(const std::string& dbPath, RegisterCreate create,
                                                const RegisterSealStore& seal, RegisterOpen* result,
                                                std::string* error);

    bool RecordAct(RegisterEntryKind kind, const ActImage& image, const std::string& recipient,
                   const LocalDateTime& moment, const std::string& detail) override;
    bool RecordEvent(RegisterEntryKind kind, const ActImage& image, const LocalDateTime& moment,
                     const std::string& detail) override;
    bool FindNumber(std::uint32_t number, int year, RegisterAct* found) override;
    bool ContainsImage(const ActImage& image) override;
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
    std::string LastError() const override { return error_; }
    std::string SealProblem() override;
    std::string TakeNotice() override;
    // Makes the data derived from the entries (search texts, day totals) again from
    // them, in one transaction; false when it could not.
    bool RebuildDerived() override;
    // Compares sums over the derived rows with the same sums made from the entries in
    // one pass (sqlite_derived.cpp): some 60 ms at 100,000 acts, see bench/README.md.
    std::string RepairDerived() override;
    std::string ControlCodeOf(std::int64_t entry) override;
    std::int64_t ActEntryOf(const ActImage& image) override;

    // Off: commits are not flushed to the disk (for generated registers and fuzzing;
    // the program never turns it off).
    void SetDurable(bool durable);

    // A search over a period of more acts than this runs in the acts' folded texts,
    // read into memory at the first such search (the default suits a million acts).
    void SetMemorySearchFrom(std::int64_t acts);

    // Milliseconds a write waits for another process's lock before it fails.
    static constexpr int kBusyTimeoutMs = 2000;

private:
    SqliteRegister() = default;
    // Makes the search texts again when the file holds them in an earlier form.
    void TakeUpSearchFold();
    // Makes the register a deferred creation left for the first entry.
    bool MakePending();
    // Appends and seals one entry; false with the reason in LastError.
    bool AppendEntry(RegisterEntry& e, bool listed);
    // Keeps the database's last message as the reason a read failed, for LastError.
    void ReadFailed();
    std::unique_ptr<SqliteRegisterImpl> impl_;
    std::string notice_;
    std::string error_;
};
