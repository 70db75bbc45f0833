#include "storage/ini_access.h"

#include <algorithm>
#include <vector>

#include "platform/profile.h"
#include "resources/ini_names.h"

namespace {

constexpr std::uint32_t kReadBufferSize = 256;

// Keeps the whole operation in one batch of the profile layer: one check of the
// file on disk, one replacement at the end.
class Batch {
public:
    explicit Batch(ProfileStore* store) : store_(store) {
        if (store_) store_->BeginBatch();
    }
    ~Batch() { End(); }
    Batch(const Batch&) = delete;
    Batch& operator=(const Batch&) = delete;
    int End() {
        if (!store_) return 0;
        const int e = store_->EndBatch();
        store_ = nullptr;
        return e;
    }

private:
    ProfileStore* store_;
};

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

int WriteKey(IniAccess& ini, const char* key, const char* value, const char* section) {
    if (section) ini.currentSection = section;
    if (!ini.store) return ini.lastError = 0;
    ini.lastError = value ? ini.store->Write(ini.currentFile, ini.currentSection, key, value)
                          : ini.store->Delete(ini.currentFile, ini.currentSection, key);
    return ini.lastError;
}

bool LoadList(IniAccess& ini, Heap& heap, StringList& list, const char* countKey, StaleKeys* stale) {
    Batch batch(ini.store);
    const std::string section = ini.currentSection;
    const bool empty = ReadKey(ini, countKey, kSecCommon) == 0;
    ini.currentSection = section;
    if (empty) return false;
    const std::uint32_t n = ParseDecimal(ini.TextBuffer);
    if (n == 0) return false;

    // Only keys 1..n that exist can be read or removed; the rest would read empty.
    std::vector<std::uint32_t> present;
    if (ini.store) present = ini.store->NumericKeys(ini.currentFile, ini.currentSection, 1, n);
    std::vector<std::string> texts;
    texts.reserve(present.size());
    for (std::uint32_t k : present) {
        if (ReadKey(ini, FormatDecimal(ini, k)) != 0) texts.emplace_back(ini.TextBuffer);
    }
    // Nobody holds a reference into the list while it is filled, so only its last
    // block is ever taken.
    AppendAll(heap, list, texts);
    if (list.count == n) return false;
    if (stale) {
        *stale = StaleKeys{list.count + 1, n};
        return true;
    }
    ini.lastError = RemoveKeys(ini, present, list.count + 1);
    const int e = batch.End();
    if (!ini.lastError) ini.lastError = e;
    return true;
}

int SaveList(IniAccess& ini, const StringList& list, const char* countKey, SaveMode mode,
             const StaleKeys* stale) {
    Batch batch(ini.store);
    int firstError = 0;
    if (stale && stale->from != 0 && stale->from <= stale->to && ini.store)
        firstError = RemoveKeys(ini, ini.store->NumericKeys(ini.currentFile, ini.currentSection, stale->from, stale->to),
                                stale->from);
    auto write = [&](std::uint32_t k, const char* value) {
        const int e = WriteKey(ini, FormatDecimal(ini, k), value);
        if (e && !firstError) firstError = e;
    };
    const std::string section = ini.currentSection;
    ReadKey(ini, countKey, kSecCommon);
    const std::uint32_t old = ParseDecimal(ini.TextBuffer);
    const int e = WriteKey(ini, countKey, FormatDecimal(ini, list.count));
    if (e && !firstError) firstError = e;
    ini.currentSection = section;

    const std::uint64_t count = list.count;
    switch (mode) {
    case kAppendNew:
        for (std::uint64_t k = std::uint64_t{old} + 1; k <= count; ++k) {
            write(static_cast<std::uint32_t>(k), list.At(static_cast<std::uint32_t>(k - 1)));
        }
        break;
    case kRewrite:
        for (std::uint64_t k = 1; k <= count; ++k) {
            write(static_cast<std::uint32_t>(k), list.At(static_cast<std::uint32_t>(k - 1)));
        }
        break;
    case kRepair: {
        const std::uint64_t written = std::min<std::uint64_t>(old, count);
        for (std::uint64_t k = 1; k <= written; ++k) {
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
