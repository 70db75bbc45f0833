/*
 * Keeps an act register in a vector, where entry number n sits in slot n - 1. Each recording
 * method builds an entry and ends in Append, which ties its hash to the previous entry's hash and
 * then writes the seal. Listed entries are acts; unlisted ones refer to an act through their act
 * field, and prints, annulment and replacement are worked out from them whenever an act is read.
 * Queries, counts, walks and summaries take their acts from Matching, so they share one filter and
 * one order.
 */
#include "common/memory_register.h"

#include <algorithm>
#include <cstdlib>
#include <map>
#include <tuple>

#include "act/act_image.h"
#include "act/weight_sources.h"
#include "platform/clock.h"
#include "register/entry_chain.h"
#include "register/text_utf8.h"

// A non-empty failWrites_ makes the write fail with that text before anything changes. On success
// the caller's entry is updated too: it receives its number and, when listed, its own number as
// act.
bool MemoryRegister::Append(RegisterEntry& e, bool listed) {
    if (!failWrites_.empty()) {
        error_ = failWrites_;
        return false;
    }
    // An empty register counts as last number 0 with a default hash, so the first entry becomes
    // number 1.
    const std::int64_t last = entries_.empty() ? 0 : entries_.back().entry.seq;
    const EntryHash lastHash = entries_.empty() ? EntryHash{} : entries_.back().hash;
    // This runs before the new entry is stored, so the lookup can give hashes of earlier entries
    // only. It answers false for a number outside 1 to the current size.
    CatchUpSeal(seal_, last, lastHash, [&](std::int64_t seq, EntryHash* hash) {
        if (seq < 1 || seq > static_cast<std::int64_t>(entries_.size())) return false;
        *hash = entries_[static_cast<std::size_t>(seq - 1)].hash;
        return true;
    });
    // Number and act must be set before SealOf takes the entry, so that the hash belongs to
    // exactly what is stored.
    e.seq = last + 1;
    if (listed) e.act = e.seq;
    Stored s;
    s.hash = SealOf(lastHash, e);
    s.entry = e;
    s.listed = listed;
    entries_.push_back(std::move(s));
    WriteSeal(seal_, e.seq, entries_.back().hash);
    return true;
}

// Searches from the newest entry back and compares act numbers first, which spares expanding most
// images. The result 0 means not found, as numbering starts at 1.
std::int64_t MemoryRegister::FindImage(const ActImage& image) const {
    const std::uint32_t number = ReadU32(image, kImageActNumber);
    for (auto it = entries_.rbegin(); it != entries_.rend(); ++it) {
        if (it->listed && it->entry.number == number && SameAct(image, ExpandImage(it->entry.image)))
            return it->entry.seq;
    }
    return 0;
}

// Restoring an act that is already listed adds only an unlisted entry pointing to it, so the act
// does not appear twice. The other act kinds get a listed entry even if the same image is already
// there.
bool MemoryRegister::RecordAct(RegisterEntryKind kind, const ActImage& image, const std::string& recipient,
                               const LocalDateTime& moment, const std::string& detail) {
    if (!IsActKind(kind)) return false;
    RegisterEntry e = RecordEntry(kind, image, moment, detail);
    if (kind == RegisterEntryKind::RestoredFromFile) {
        if (const std::int64_t known = FindImage(image); known != 0) {
            e.act = known;
            return Append(e, false);
        }
    }
    EntryFromImage(image, e);
    e.recipient = recipient;
    return Append(e, true);
}

// Takes just the kinds RecordAct refuses. An image that matches no listed act still gets its event
// recorded, with act 0.
bool MemoryRegister::RecordEvent(RegisterEntryKind kind, const ActImage& image, const LocalDateTime& moment,
                                 const std::string& detail) {
    if (IsActKind(kind)) return false;
    RegisterEntry e = RecordEntry(kind, image, moment, detail);
    e.act = FindImage(image);
    return Append(e, false);
}

RegisterAct MemoryRegister::ActOf(const Stored& s, bool withRows) const {
    const RegisterEntry& e = s.entry;
    RegisterAct a;
    a.entry = e.seq;
    a.kind = e.kind;
    a.number = e.number;
    a.day = e.day;
    a.moment = e.moment;
    a.dateText = e.dateText;
    a.recipient = e.recipient;
    a.supplier = e.supplier;
    a.contract = e.contract;
    a.vehicle = e.vehicle;
    a.totalNet = e.totalNet;
    a.detail = e.detail;
    for (const Stored& other : entries_) {
        if (other.listed || other.entry.act != e.seq) continue;
        if (other.entry.kind == RegisterEntryKind::Printed) ++a.printCount;
        // The first annulment in recording order supplies the moment and reason; later ones change
        // nothing.
        if (other.entry.kind == RegisterEntryKind::Annulled && !a.annulled) {
            a.annulled = true;
            a.annulledMoment = other.entry.moment;
            a.annulReason = other.entry.detail;
        }
        // The detail holds the replaced act's entry number, not its act number: "3" looks in slot
        // 2 and takes the act number found there. Text without a leading number reads as 0 and
        // fails the range check.
        if (other.entry.kind == RegisterEntryKind::Replaces && a.replacesNumber == 0) {
            const std::int64_t replaced = std::atoll(other.entry.detail.c_str());
            if (replaced >= 1 && replaced <= static_cast<std::int64_t>(entries_.size()) &&
                entries_[static_cast<std::size_t>(replaced - 1)].listed)
                a.replacesNumber = entries_[static_cast<std::size_t>(replaced - 1)].entry.number;
        }
    }
    if (withRows) {
        for (RegisterRow r : e.rows) {
            r.grade = r.grade;
            a.rows.push_back(std::move(r));
        }
    }
    return a;
}

// The pointers lead into entries_ and last only until the next Append, which may move the vector's
// storage. Both day limits are inclusive.
std::vector<const MemoryRegister::Stored*> MemoryRegister::Matching(const RegisterFilter& filter) const {
    const std::string folded = FoldedFromUtf8(filter.search);
    std::vector<const Stored*> out;
    for (const Stored& s : entries_) {
        if (!s.listed || s.entry.day < filter.fromDay || s.entry.day > filter.toDay) continue;
        if (!folded.empty() && SearchText(s.entry).find(folded) == std::string::npos) continue;
        out.push_back(&s);
    }
    // Acts of the same day and minute fall back to their entry number, so the order is fully
    // determined.
    const auto key = [](const Stored* s) {
        return std::make_tuple(s->entry.day, ActMinuteOf(s->entry.dateText), s->entry.seq);
    };
    std::stable_sort(out.begin(), out.end(), [&](const Stored* a, const Stored* b) { return key(a) < key(b); });
    return out;
}

// The year becomes a range of days, 2006 giving 20060101 to 20061231, and the newest match wins.
// An annulled act is found as well, with its flag set.
bool MemoryRegister::FindNumber(std::uint32_t number, int year, RegisterAct* found) {
    const auto from = static_cast<RegisterDay>(year * 10000 + 101), to = static_cast<RegisterDay>(year * 10000 + 1231);
    for (auto it = entries_.rbegin(); it != entries_.rend(); ++it) {
        const RegisterEntry& e = it->entry;
        if (!it->listed || e.number != number || e.day < from || e.day > to) continue;
        if (found) *found = ActOf(*it, false);
        return true;
    }
    return false;
}

bool MemoryRegister::ContainsImage(const ActImage& image) { return FindImage(image) != 0; }

std::string MemoryRegister::ControlCodeOf(std::int64_t entry) {
    if (entry < 1 || entry > static_cast<std::int64_t>(entries_.size())) return {};
    return ControlCode(entries_[static_cast<std::size_t>(entry - 1)].hash);
}

// The act is fetched with its present state, so AnnulRefusal can judge an earlier annulment.
// Annulling appends an entry and leaves the act's own entry as it was.
bool MemoryRegister::AnnulAct(std::int64_t entry, const std::string& reason, const LocalDateTime& moment) {
    RegisterAct act;
    const bool found = Fetch(entry, &act, nullptr);
    if (const std::string refused = AnnulRefusal(found, act); !refused.empty()) {
        error_ = refused;
        return false;
    }
    RegisterEntry e = AnnulmentEntry(act, reason, moment);
    return Append(e, false);
}

std::vector<RegisterAct> MemoryRegister::Query(const RegisterFilter& filter, std::uint32_t offset,
                                               std::uint32_t limit) {
    const std::vector<const Stored*> acts = Matching(filter);
    std::vector<RegisterAct> out;
    // Matching sorts oldest first, so counting back from the end gives the newest first: with 5
    // matches, offset 1 and limit 2 return slots 3 and 2.
    for (std::size_t k = offset; k < acts.size() && out.size() < limit; ++k)
        out.push_back(ActOf(*acts[acts.size() - 1 - k], false));
    return out;
}

std::uint64_t MemoryRegister::Count(const RegisterFilter& filter) { return Matching(filter).size(); }

// Either output may be null. An unlisted entry is refused like an unknown number, and a refusal
// leaves both outputs untouched.
bool MemoryRegister::Fetch(std::int64_t entry, RegisterAct* act, ActImage* image) {
    if (entry < 1 || entry > static_cast<std::int64_t>(entries_.size())) return false;
    const Stored& s = entries_[static_cast<std::size_t>(entry - 1)];
    if (!s.listed) return false;
    if (act) *act = ActOf(s, true);
    if (image) *image = ExpandImage(s.entry.image);
    return true;
}

// Goes oldest first, with rows. A false from the callback ends the walk early but still counts as
// success. The callback must not append to this register, as the walk holds pointers into
// entries_.
bool MemoryRegister::ForEach(const RegisterFilter& filter, const std::function<bool(const RegisterAct&)>& each) {
    for (const Stored* s : Matching(filter)) {
        if (!each(ActOf(*s, true))) break;
    }
    return true;
}

RegisterSummary MemoryRegister::Summarize(const RegisterFilter& filter) {
    RegisterSummary out;
    std::map<std::string, RegisterTotal> grades, suppliers;
    for (const Stored* s : Matching(filter)) {
        const RegisterEntry& e = s->entry;
        // Annulled acts are counted apart and add nothing to the weights, grades or suppliers.
        if (ActOf(*s, false).annulled) {
            ++out.annulledActs;
            continue;
        }
        ++out.acts;
        out.net += e.totalNet;
        // An act escapes this count only if it was prepared here and its detail passes
        // AllFromScale; an act restored from a file is therefore counted.
        if (!(e.kind == RegisterEntryKind::Prepared && AllFromScale(e.detail))) ++out.typedActs;
        RegisterTotal& supplier = suppliers[e.supplier];
        ++supplier.acts;
        supplier.net += e.totalNet;
        // Each grade once per act, with the net of all its rows.
        std::vector<std::string> seen;
        // Two rows of one grade with nets 100 and 50 add 150 to its net but only 1 to its acts.
        for (const RegisterRow& r : e.rows) {
            RegisterTotal& grade = grades[r.grade];
            grade.net += r.net;
            if (std::find(seen.begin(), seen.end(), r.grade) == seen.end()) {
                seen.push_back(r.grade);
                ++grade.acts;
            }
        }
    }
    // In order of the kept (UTF-8) names, as the file's register sorts them.
    for (auto& [name, total] : grades) out.grades.push_back({name, total.acts, total.net});
    for (auto& [name, total] : suppliers) out.suppliers.push_back({name, total.acts, total.net});
    return out;
}

// Hands the entries to CheckChain one at a time in stored order, each with its kept hash, then
// End.
RegisterCheck MemoryRegister::Verify() {
    std::size_t next = 0;
    return CheckChain(
        [&](RegisterEntry& e, EntryHash& stored) {
            if (next == entries_.size()) return WalkStep::End;
            e = entries_[next].entry;
            stored = entries_[next].hash;
            ++next;
            return WalkStep::Entry;
        },
        ReadSeal(seal_));
}

// Gives a number only when the last entry is a prepared act exactly one past the seal: a seal
// count of 4 fits entry 5, not entry 6. Without a seal the count is 0, so only a lone first entry
// fits.
std::uint32_t MemoryRegister::UnsealedPreparedNumber() {
    if (!seal_.ini || entries_.empty()) return 0;
    const ChainSeal seal = ReadSeal(seal_);
    const RegisterEntry& last = entries_.back().entry;
    if (last.seq != (seal.present ? seal.count : 0) + 1 || last.kind != RegisterEntryKind::Prepared) return 0;
    return last.number;
}

bool MemoryRegister::RecordFirstWeighing(const RegisterWeighing& w, const LocalDateTime& moment) {
    RegisterEntry e = WeighingEntry(w, moment);
    return Append(e, false);
}

bool MemoryRegister::CloseWeighing(std::int64_t entry, const std::string& reason, const LocalDateTime& moment) {
    RegisterEntry e = ClosingEntry(entry, reason, moment);
    return Append(e, false);
}

// A weighing is open until some closing entry carries its number in act; repeated closings make no
// difference. The result keeps recording order.
std::vector<RegisterWeighing> MemoryRegister::OnTerritory() {
    std::vector<RegisterWeighing> out;
    for (const Stored& w : entries_) {
        if (w.entry.kind != RegisterEntryKind::FirstWeighing) continue;
        bool closed = false;
        for (const Stored& c : entries_) {
            closed = closed || (c.entry.kind == RegisterEntryKind::WeighingClosed && c.entry.act == w.entry.seq);
        }
        if (!closed) {
            out.push_back({w.entry.seq, w.entry.moment, w.entry.vehicle, w.entry.supplier, w.entry.detail,
                           static_cast<std::uint32_t>(w.entry.totalNet)});
        }
    }
    return out;
}
