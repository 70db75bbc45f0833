#pragma once
// The act register: every act prepared, printed, filed or imported, kept as an
// append-only sequence of entries, each sealed by a hash over the one before.
//
// This is the narrow interface the program reaches the register through; the
// embedded implementation is in register/ (SQLite), a shared one could be a server.
// Texts that cross it are UTF-8: recipients, details, every text of a RegisterAct,
// a row's grade, a total's name, the search and LastError. Windows-1251 stays at
// the program's own boundaries (the INI files, the act image and its file, the
// dialogs and the printed sheet), and the caller converts there; the act image
// given to a record keeps its Windows-1251 texts, being the act file's format.
// Dates are calendar days as YYYYMMDD numbers.
// Calls come from one thread at a time (the user-interface thread, or while the
// register window exists its worker thread); none of them shows anything.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "program/act_state.h"

struct LocalDateTime;

enum class RegisterEntryKind : std::uint8_t {
    Prepared = 1,          // an act given its number by "Подготовить для печати"
    Printed = 2,           // a print of an act went to its queue and was completed
    PrintFailed = 3,       // a print of an act could not be started or sent
    PrintCancelled = 4,    // a print of an act was cancelled in the progress window
    SavedToFile = 5,       // an act saved to an act file
    RestoredFromFile = 6,  // an act restored from an act file
    Imported = 7,          // an act file taken into the register
    FirstWeighing = 8,     // a loaded truck weighed on arrival: it waits on the territory
    WeighingClosed = 9,    // a first weighing completed by its act or taken off the list
    SealMismatch = 10,     // the seal in the settings file did not agree with the register (detail: how)
    PrintSent = 11,        // a print of an act accepted by the print server (recorded when submitted)
    Annulled = 12,         // an act annulled ("Аннулировать акт"; detail: the reason typed)
    Replaces = 13,         // an act prepared by "Исправить" (detail: the entry of the annulled act it replaces)
    // A reprint of an act taken from the register (its recorded recipient, "ДУБЛИКАТ"
    // on each copy) accepted by the print server, recorded in place of PrintSent.
    Reprinted = 14,
};

// Calendar day as YYYYMMDD (20261222); 0 = none.
using RegisterDay = std::uint32_t;

struct RegisterRow {
    std::string grade;
    std::uint32_t gross = 0, tare = 0, contamination = 0;
    std::uint32_t net = 0;  // NetWeight of the three
};

// One act as the register keeps it: the entry that brought it in (prepared,
// restored or imported) with what followed it.
struct RegisterAct {
    std::int64_t entry = 0;  // the entry's sequence number, 1..count
    RegisterEntryKind kind = RegisterEntryKind::Prepared;
    std::uint32_t number = 0;
    RegisterDay day = 0;                      // the act's date
    std::string moment;                       // when the entry was written, local "YYYY-MM-DD HH:MM"
    std::string dateText;                     // the date-and-time text of the act
    std::string recipient;                    // as drawn on the act when it was recorded; may be empty
    std::string supplier, contract, vehicle;  // contract and vehicle may be empty
    std::vector<RegisterRow> rows;            // filled by Fetch and ForEach only
    std::uint64_t totalNet = 0;
    std::uint32_t printCount = 0;  // completed prints of this act
    std::string station;           // the station that recorded it, in a shared register; empty otherwise
    // The entry's detail: for an imported act its file, for a prepared one where its
    // weights came from (act/weight_sources.h; empty: typed by hand).
    std::string detail;
    // "Аннулировать акт": the act stays listed, out of the summaries, and is never
    // printed again as valid. When ("YYYY-MM-DD HH:MM") and why; both empty while in force.
    bool annulled = false;
    std::string annulledMoment, annulReason;
    // "Исправить": the number of the annulled act this one was prepared to replace (0: none).
    std::uint32_t replacesNumber = 0;
};

// The acts of a period (both days included) whose number, supplier, contract or
// vehicle contains `search` ignoring letter case (empty: all of them).
struct RegisterFilter {
    RegisterDay fromDay = 0, toDay = 99991231;
    std::string search;
    std::string station;  // a shared register's acts of this station only (empty: every station's)
};

struct RegisterTotal {
    std::string name;  // grade designation or supplier name
    std::uint64_t acts = 0;
    std::uint64_t net = 0;
};

struct RegisterSummary {
    std::uint64_t acts = 0;
    std::uint64_t net = 0;
    std::uint64_t typedActs = 0;  // acts with a weight typed by hand (not every weight from the scale)
    std::uint64_t annulledActs = 0;  // acts of the filter annulled: counted here only, in none of the totals
    std::vector<RegisterTotal> grades;     // in order of name
    std::vector<RegisterTotal> suppliers;  // in order of name
    std::vector<RegisterTotal> stations;   // a shared register's, in order of name; empty otherwise
};

// A truck weighed on arrival, waiting for its second (empty) weighing. Texts UTF-8.
struct RegisterWeighing {
    std::int64_t entry = 0;  // the FirstWeighing entry
    std::string moment;      // local "YYYY-MM-DD HH:MM"
    std::string vehicle, supplier, grade;
    std::uint32_t gross = 0;  // kg, from the scale
};

struct RegisterCheck {
    enum class Result : std::uint8_t {
        Intact,          // all `count` entries are as they were written
        Changed,         // entry `entry` differs from what was written
        Removed,         // the entry before `entry` (entry - 1) is missing
        Inserted,        // entry `entry` was not written by the program
        TailRemoved,     // entries after `entry` (the last one left) are missing
        Unreadable,      // the register could not be read
        Mismatch,        // entry `entry` records a seal that did not agree with the register (`detail`)
        SealBehind,      // the chain is whole, but the seal stops at entry `entry` of `count` (not written)
        RowsPlanted,     // table rows for entry `entry` that is no act entry (added from outside)
        DerivedChanged,  // data made from the entries (search text, day totals) differs: `detail` says which
        Damaged,         // SQLite's integrity check found damaged pages (`detail`: how many findings)
    };
    Result result = Result::Intact;
    std::int64_t entry = 0;
    std::int64_t count = 0;  // entries found
    std::string detail;      // what a Mismatch entry says (UTF-8)
};

class ActRegister {
public:
    virtual ~ActRegister() = default;

    // Recording: each returns true once the entry is durable, false when it could
    // not be written (nothing of it is kept then).
    // An act that enters the register: Prepared, RestoredFromFile or Imported.
    // `recipient` is what the act shows as its recipient (empty for an imported file).
    virtual bool RecordAct(RegisterEntryKind kind, const ActImage& image, const std::string& recipient,
                           const LocalDateTime& moment, const std::string& detail) = 0;
    // What happened to an act already shown: Printed, PrintFailed, PrintCancelled,
    // SavedToFile, Replaces. The act is found by its image; `detail` is the queue, the
    // error, the file's path, or the annulled act's entry (decimal) it replaces.
    virtual bool RecordEvent(RegisterEntryKind kind, const ActImage& image, const LocalDateTime& moment,
                             const std::string& detail) = 0;

    // Act `entry` annulled for `reason` (UTF-8, not empty): an entry of its own
    // (Annulled) that refers to it. False, with LastError saying why, when there is no
    // such act, it is annulled already, or the entry could not be written.
    virtual bool AnnulAct(std::int64_t entry, const std::string& reason, const LocalDateTime& moment) = 0;

    // The latest act of that number whose date lies in `year`, annulled ones too; false when there is none.
    virtual bool FindNumber(std::uint32_t number, int year, RegisterAct* found) = 0;
    // True when an act with exactly this image (bytes 0..freePos) is in the register.
    virtual bool ContainsImage(const ActImage& image) = 0;

    // The acts of the filter, newest first by the act's day and time of day (its date
    // text's), the later entry first among equals: `limit` of them from `offset` on,
    // without rows.
    virtual std::vector<RegisterAct> Query(const RegisterFilter& filter, std::uint32_t offset, std::uint32_t limit) = 0;
    virtual std::uint64_t Count(const RegisterFilter& filter) = 0;
    // One act with its rows and its image; false when there is no such act.
    virtual bool Fetch(std::int64_t entry, RegisterAct* act, ActImage* image) = 0;
    // Every act of the filter with its rows, oldest first (Query's order reversed);
    // stops when `each` returns false.
    // False when the register could not be read to the end.
    virtual bool ForEach(const RegisterFilter& filter, const std::function<bool(const RegisterAct&)>& each) = 0;
    virtual RegisterSummary Summarize(const RegisterFilter& filter) = 0;

    // Reads every entry and its seal; may take seconds on a large register.
    virtual RegisterCheck Verify() = 0;
    virtual std::int64_t EntryCount() = 0;

    // The number of the newest entry when it is an act prepared by a step that ended
    // before the number's own store was written after it (the register is one entry
    // ahead of the seal kept beside the number); 0 otherwise. The number's owner goes
    // past it at start-up, so that a number is never given twice.
    virtual std::uint32_t UnsealedPreparedNumber() = 0;

    // Whether several stations write this register (each act then names its station).
    virtual bool Shared() const { return false; }
    // Acts kept to be sent to a shared register's server later (made while it was out
    // of reach). Known without asking the register: may be called from any thread.
    virtual std::int64_t Waiting() { return 0; }
    // Two-pass weighing: a first weighing kept (false when this backend keeps none, or
    // it could not be written); one closed by its act or taken off with a reason; the
    // trucks still waiting, oldest first.
    virtual bool RecordFirstWeighing(const RegisterWeighing& /*w*/, const LocalDateTime& /*moment*/) { return false; }
    virtual bool CloseWeighing(std::int64_t /*entry*/, const std::string& /*reason*/, const LocalDateTime& /*moment*/) {
        return false;
    }
    virtual std::vector<RegisterWeighing> OnTerritory() { return {}; }
    // Work the register does between calls, away from the window's thread (a shared
    // register: its block of numbers refilled, the acts kept sent once the server is
    // back). Due says, without asking anyone, whether there is any (on any thread).
    virtual bool HousekeepingDue() { return false; }
    virtual void Housekeep() {}
    // Whether Housekeep returns at once, the work going on elsewhere.
    virtual bool HousekeepingInBackground() const { return false; }

    // The last failure of this register, as a text for the operator.
    virtual std::string LastError() const = 0;

    // How the seal in the settings file disagrees with the register (entries
    // removed, an older or missing file), as a text for the operator (UTF-8); empty
    // when they agree or no seal is kept. The next record writes it down first as an
    // entry of its own (SealMismatch), so that verify reports it from then on.
    virtual std::string SealProblem() { return {}; }
    // What the last record wrote besides its own entry (such a mismatch), for the
    // operator; empty when nothing. Cleared by the call.
    virtual std::string TakeNotice() { return {}; }
    // Makes whatever the backend derives from its entries (totals, search texts)
    // again from them; false when it could not or keeps nothing derived.
    virtual bool RebuildDerived() { return false; }
    // A quick check, when the register is opened, of what the backend derives from its
    // entries: where it differs from them it is made again (RebuildDerived). What
    // differed, for the operator (UTF-8); empty when nothing did.
    virtual std::string RepairDerived() { return {}; }
    // The control code of entry `entry`: the first 64 bits of its seal as four groups
    // of four hex digits ("1a2b-3c4d-5e6f-7a8b"), for paper to anchor the register;
    // empty when there is no such entry or no seal.
    virtual std::string ControlCodeOf(std::int64_t entry) {
        (void)entry;
        return {};
    }
    // The act entry that holds this image (the one its events refer to); 0 when none
    // or when the backend cannot tell.
    virtual std::int64_t ActEntryOf(const ActImage& image) {
        (void)image;
        return 0;
    }
};
