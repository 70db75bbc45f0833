#pragma once
// An act register held in memory, for tests: the same entries, seals and answers
// as the register on a file (the contract in tests/common/register_contract.h),
// with the seal in the settings file as every backend keeps it. Its entries can be
// damaged directly, to show what Verify finds.
#include <cstdint>
#include <string>
#include <vector>

#include "program/act_register.h"
#include "register/register_entry.h"
#include "register/register_seal.h"

class MemoryRegister final : public ActRegister {
public:
    explicit MemoryRegister(RegisterSealStore seal = {}) : seal_(std::move(seal)) {}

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
    std::int64_t EntryCount() override { return static_cast<std::int64_t>(entries_.size()); }
    bool RecordFirstWeighing(const RegisterWeighing& w, const LocalDateTime& moment) override;
    bool CloseWeighing(std::int64_t entry, const std::string& reason, const LocalDateTime& moment) override;
    std::vector<RegisterWeighing> OnTerritory() override;
    std::uint32_t UnsealedPreparedNumber() override;
    std::string ControlCodeOf(std::int64_t entry) override;
    std::int64_t ActEntryOf(const ActImage& image) override { return FindImage(image); }
    std::string LastError() const override { return error_; }

    // One entry as kept: its fields, the seal stored with it, and whether
    // it is an act (listed) or an event.
    struct Stored {
        RegisterEntry entry;
        EntryHash hash{};
        bool listed = false;
    };
    // The entries in order, to look at or to damage.
    std::vector<Stored>& entries() { return entries_; }
    // The next record fails (with this reason) when set: a register that cannot write.
    void FailWrites(std::string reason) { failWrites_ = std::move(reason); }

private:
    bool Append(RegisterEntry& e, bool listed);
    std::int64_t FindImage(const ActImage& image) const;
    RegisterAct ActOf(const Stored& s, bool withRows) const;
    // The act entries of the filter in order of (day, time, seq).
    std::vector<const Stored*> Matching(const RegisterFilter& filter) const;

    RegisterSealStore seal_;
    std::vector<Stored> entries_;
    std::string error_, failWrites_;
};
