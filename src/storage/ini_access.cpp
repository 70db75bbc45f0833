#include "storage/ini_access.h"

#include <algorithm>
#include <vector>

#include "platform/ini_text.h"
#include "platform/profile.h"
#include "resources/ini_names.h"
#include "resources/settings.h"

IniBatch::IniBatch(ProfileStore* store) : store_(store) {
    if (store_) store_->BeginBatch();
}

int IniBatch::End() {
    if (!store_) return 0;
    const int e = store_->EndBatch();
    store_ = nullptr;
    return e;
}

namespace {

constexpr std::uint32_t kReadBufferSize = 256;

using Batch = IniBatch;

}  // namespace

namespace {

// Removes, from the highest down, the keys of `present` (ascending) that are >= from.
int RemoveKeys(IniAccess& ini, const std::vector<std::uint32_t>& present, std::uint32_t from) {
    int firstError = 0;
    for (auto it = present.rbegin(); it != present.rend() && *it >= from; ++it) {
        const int e = WriteKey(ini, FormatDecimal(ini, *it), nullptr);
        if (e && !firstError) firstError = e;
    }
    return firstError;
}

}  // namespace

std::uint32_t ReadKey(IniAccess& ini, const char* key, const char* section) {
    if (section) ini.currentSection = section;
    ini.TextBuffer[0] = '\0';
    if (!ini.store) return 0;
    return ini.store->Read(ini.currentFile, ini.currentSection, key, ini.TextBuffer, kReadBufferSize);
}

std::string ReadValue(IniAccess& ini, const char* key, const char* section) {
    std::uint32_t length = ReadKey(ini, key, section);
    if (length >= sizeof ini.TextBuffer) length = sizeof ini.TextBuffer - 1;
    return std::string(ini.TextBuffer, length);
}

int WriteKey(IniAccess& ini, const char* key, const char* value, const char* section) {
    if (section) ini.currentSection = section;
    if (!ini.store) return ini.lastError = 0;
    ini.lastError = value ? ini.store->Write(ini.currentFile, ini.currentSection, key, value)
                          : ini.store->Delete(ini.currentFile, ini.currentSection, key);
    return ini.lastError;
}

namespace {

// The keys 1..last of the current section that exist, ascending, each with the value
// a read of it gives (the first of duplicate names): one pass over the section. Keys
// and values apart, each reserved for `expected` entries (untouched room costs no
// memory), so that a list's load makes no copies while they grow.
struct Numbered {
    std::vector<std::uint32_t> keys;
    std::vector<std::string_view> values;
    std::size_t size() const { return keys.size(); }
    void resize(std::size_t n) {
        keys.resize(n);
        values.resize(n);
    }
};

Numbered NumberedEntries(IniAccess& ini, std::uint32_t last, std::uint32_t expected = 0) {
    Numbered out;
    if (!ini.store) return out;
    constexpr std::uint32_t kMostReserved = 1u << 24;
    out.keys.reserve(std::min(expected, kMostReserved));
    out.values.reserve(std::min(expected, kMostReserved));
    bool ordered = true;
    ini.store->WalkSection(ini.currentFile, ini.currentSection, kReadBufferSize,
                           [&](std::string_view name, std::string_view value) {
                               std::uint32_t k;
                               if (!CanonicalDecimal(name, k) || k > last) return;
                               if (!out.keys.empty() && k <= out.keys.back()) ordered = false;
                               out.keys.push_back(k);
                               out.values.push_back(value);
                           });
    if (!ordered) {
        std::vector<std::uint32_t> order(out.size());
        for (std::uint32_t i = 0; i < order.size(); ++i) order[i] = i;
        std::stable_sort(order.begin(), order.end(),
                         [&](std::uint32_t a, std::uint32_t b) { return out.keys[a] < out.keys[b]; });
        Numbered sorted;
        for (const std::uint32_t i : order) {
            if (!sorted.keys.empty() && sorted.keys.back() == out.keys[i]) continue;
            sorted.keys.push_back(out.keys[i]);
            sorted.values.push_back(out.values[i]);
        }
        return sorted;
    }
    return out;
}

// How many keys 1, 2, ... follow each other from key 1 (keys ascending).
std::uint32_t LeadingRun(const Numbered& entries) {
    std::uint32_t n = 0;
    while (n < entries.size() && entries.keys[n] == n + 1) ++n;
    return n;
}

// The old count of a list for its save: the count key's number or, when that is
// damaged (missing, not a number, zero), the keys present from 1 on, so that a save
// never writes over an entry the file holds.
std::uint32_t OldCount(IniAccess& ini) {
    const std::uint32_t old = ParseDecimal(ini.TextBuffer);
    return old != 0 ? old : LeadingRun(NumberedEntries(ini, UINT32_MAX));
}

}  // namespace

namespace {

// A list's section as a scan of its file gives it: the numbered keys in file order
// (kept as runs of keys that follow each other), those with an empty text, and the
// other texts. Keys that do not ascend are left to the load over the held file,
// which sorts them.
struct ScannedList {
    std::vector<std::pair<std::uint32_t, std::uint32_t>> runs;  // first key, how many
    std::vector<std::uint32_t> empty;                           // keys with an empty text
    TextPile texts;
    bool ascending = true;
    bool room = true;

    void Add(std::string_view name, std::string_view value) {
        std::uint32_t k;
        if (!ascending || !room || !CanonicalDecimal(name, k)) return;
        if (!runs.empty()) {
            auto& [first, n] = runs.back();
            const std::uint32_t last = first + n - 1;
            if (k <= last) {
                ascending = false;
                return;
            }
            if (k == last + 1) ++n;
            else runs.emplace_back(k, 1);
        } else {
            runs.emplace_back(k, 1);
        }
        if (value.empty()) empty.push_back(k);
        else room = texts.Add(value);
    }
    // How many keys 1, 2, ... follow each other from key 1.
    std::uint32_t LeadingRun() const { return !runs.empty() && runs[0].first == 1 ? runs[0].second : 0; }
    // The keys up to `last`, ascending.
    std::vector<std::uint32_t> KeysUpTo(std::uint32_t last) const {
        std::vector<std::uint32_t> out;
        for (const auto& [first, n] : runs) {
            for (std::uint64_t k = first; k < std::uint64_t{first} + n && k <= last; ++k)
                out.push_back(static_cast<std::uint32_t>(k));
        }
        return out;
    }
    // How many texts belong to keys up to `last`.
    std::uint32_t TextsUpTo(std::uint32_t last) const {
        std::uint64_t keys = 0;
        for (const auto& [first, n] : runs) {
            if (first > last) break;
            keys += std::min<std::uint64_t>(n, std::uint64_t{last} - first + 1);
        }
        const auto blank =
            static_cast<std::uint64_t>(std::upper_bound(empty.begin(), empty.end(), last) - empty.begin());
        return static_cast<std::uint32_t>(keys - blank);
    }
};

// The end of a list's load once its entries are in: the mismatch, and the keys above
// the stored strings left for the save or removed at once.
bool LoadEnd(IniAccess& ini, Batch& batch, const StringList& list, std::uint32_t n, bool damaged, StaleKeys* stale,
             const std::vector<std::uint32_t>& keys) {
    if (list.count == n && !damaged) return false;
    if (list.count == n) return true;  // only the count key to repair, at the save
    if (stale) {
        *stale = StaleKeys{list.count + 1, n};
        return true;
    }
    // Removes, from the highest down, the keys above the stored strings.
    ini.lastError = RemoveKeys(ini, keys, list.count + 1);
    const int e = batch.End();
    if (!ini.lastError) ini.lastError = e;
    return true;
}

}  // namespace

bool LoadList(IniAccess& ini, Heap& heap, StringList& list, const char* countKey, StaleKeys* stale) {
    Batch batch(ini.store);
    const std::string section = ini.currentSection;
    // A file the profile layer does not hold is read in pieces straight into the
    // list, by the same rules: its text is never held whole, nor the entries twice.
    if (ini.store) {
        ScannedList scanned;
        ini.TextBuffer[0] = '\0';
        const ProfileStore::Scanned done = ini.store->Scan(
            ini.currentFile, kSecCommon, countKey, ini.TextBuffer, kReadBufferSize, section, kReadBufferSize,
            [&](std::string_view name, std::string_view value) { scanned.Add(name, value); });
        if (done == ProfileStore::Scanned::kFailed) {
            ini.TextBuffer[0] = '\0';
            return false;  // read as an empty file
        }
        if (done == ProfileStore::Scanned::kRead && scanned.ascending && scanned.room) {
            std::uint32_t n = ParseDecimal(ini.TextBuffer);
            const bool damaged = n == 0;
            if (damaged) {
                n = scanned.LeadingRun();
                if (n == 0) return false;
            }
            AppendAll(heap, list, scanned.texts, scanned.TextsUpTo(n));
            return LoadEnd(ini, batch, list, n, damaged, stale,
                           list.count == n || stale ? std::vector<std::uint32_t>() : scanned.KeysUpTo(n));
        }
    }
    ReadKey(ini, countKey, kSecCommon);
    ini.currentSection = section;
    // A damaged count (missing, not a number, zero) while numbered keys are present
    // takes the keys that follow each other from key 1; the list's save then repairs
    // the count.
    std::uint32_t n = ParseDecimal(ini.TextBuffer);
    const bool damaged = n == 0;
    Numbered present = NumberedEntries(ini, damaged ? UINT32_MAX : n, n);
    if (damaged) {
        n = LeadingRun(present);
        present.resize(n);
        if (n == 0) return false;
    }

    // The values without the empty ones, in place: the texts the list takes.
    std::vector<std::string_view> texts = std::move(present.values);
    texts.erase(std::remove_if(texts.begin(), texts.end(), [](std::string_view t) { return t.empty(); }), texts.end());
    // Nobody holds a reference into the list while it is filled, so only its last
    // block is ever taken.
    AppendAll(heap, list, texts);
    texts = {};
    return LoadEnd(ini, batch, list, n, damaged, stale, present.keys);
}

int SaveList(IniAccess& ini, const StringList& list, const char* countKey, SaveMode mode, const StaleKeys* stale) {
    Batch batch(ini.store);
    int firstError = 0;
    if (stale && stale->from != 0 && stale->from <= stale->to && ini.store)
        firstError = RemoveKeys(
            ini, ini.store->NumericKeys(ini.currentFile, ini.currentSection, stale->from, stale->to), stale->from);
    auto write = [&](std::uint32_t k, const char* value) {
        const int e = WriteKey(ini, FormatDecimal(ini, k), value);
        if (e && !firstError) firstError = e;
    };
    const std::string section = ini.currentSection;
    ReadKey(ini, countKey, kSecCommon);
    ini.currentSection = section;
    const std::uint32_t old = OldCount(ini);
    const int e = WriteKey(ini, countKey, FormatDecimal(ini, list.count), kSecCommon);
    if (e && !firstError) firstError = e;
    ini.currentSection = section;

    const std::uint64_t count = list.count;
    // The leading keys that already hold their entries are not written again (a
    // list grown by a few entries, or saved as it was loaded).
    auto unchanged = [&](std::uint64_t upTo) -> std::uint64_t {
        if (!ini.store || upTo == 0) return 0;
        return ini.store->UnchangedKeys(ini.currentFile, ini.currentSection, static_cast<std::uint32_t>(upTo),
                                        [&](std::uint32_t k) { return std::string_view(list.At(k - 1)); });
    };
    switch (mode) {
    case kAppendNew:
        for (std::uint64_t k = std::uint64_t{old} + 1; k <= count; ++k) {
            write(static_cast<std::uint32_t>(k), list.At(static_cast<std::uint32_t>(k - 1)));
        }
        break;
    case kRewrite:
        for (std::uint64_t k = unchanged(count) + 1; k <= count; ++k) {
            write(static_cast<std::uint32_t>(k), list.At(static_cast<std::uint32_t>(k - 1)));
        }
        break;
    case kRepair: {
        const std::uint64_t written = std::min<std::uint64_t>(old, count);
        for (std::uint64_t k = unchanged(written) + 1; k <= written; ++k) {
            write(static_cast<std::uint32_t>(k), list.At(static_cast<std::uint32_t>(k - 1)));
        }
        // Keys count+1..old are removed; only those that exist can be.
        if (old > count && ini.store) {
            for (std::uint32_t k : ini.store->NumericKeys(ini.currentFile, ini.currentSection,
                                                          static_cast<std::uint32_t>(count + 1), old)) {
                write(k, nullptr);
            }
        }
        break;
    }
    }
    const int committed = batch.End();
    if (!firstError) firstError = committed;
    ini.lastError = firstError;
    return firstError;
}

std::uint32_t ReadSetting(IniAccess& ini, const Setting& setting) { return ReadKey(ini, setting.key, setting.section); }

int WriteSetting(IniAccess& ini, const Setting& setting, const char* value) {
    return WriteKey(ini, setting.key, value, setting.section);
}

std::string ReadSettingText(IniAccess& ini, const Setting& setting) {
    return ReadValue(ini, setting.key, setting.section);
}

bool ReadSettingNumber(IniAccess& ini, const Setting& setting, std::uint32_t& value) {
    if (ReadSetting(ini, setting) == 0) return false;
    const std::uint32_t read = ParseDecimal(ini.TextBuffer);
    if (!Accepts(setting, read)) return false;
    value = read;
    return true;
}

std::uint32_t ParseDecimal(const char* text) {
    std::uint32_t value = 0;
    for (const char* p = text; *p >= '0' && *p <= '9'; ++p) {
        value = value * 10u + static_cast<std::uint32_t>(*p - '0');
    }
    return value;
}

const char* FormatDecimal(IniAccess& ini, std::uint32_t value) {
    char* p = ini.NumberBuffer + sizeof ini.NumberBuffer - 1;
    *p = '\0';
    do {
        *--p = static_cast<char>('0' + value % 10);
        value /= 10;
    } while (value != 0);
    return p;
}
