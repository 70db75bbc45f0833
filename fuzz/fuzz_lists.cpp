// LoadList / SaveList over a fuzzed lists file: the supplier and vehicle lists are
// loaded as at start-up, a few entries are added, and the file is saved in each of
// the three modes (each time from the original file) and read back. Checked:
// the loaded list never holds more than its count announces (a damaged count: the
// keys present from key 1 on), a mismatch removes the
// keys above the stored count, every key the mode must write reads back as the read
// rule gives it, the keys the mode must not touch keep their values, the count key
// holds the list's count, and the work done is bounded by the file, not by the
// count it announces. A file the store does not hold loads the same lists, block for
// block, read in pieces.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz_check.h"
#include "ini_rule.h"
#include "platform/cp1251.h"
#include "platform/heap.h"
#include "platform/profile.h"
#include "storage/ini_access.h"
#include "storage/string_list.h"

namespace {

const std::string& ListsPath() {
    static const std::string path = ScratchDir() + "/skravel.l";
    return path;
}

void WriteWhole(const std::string& path, std::string_view bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// What reading back a list entry written as `s` gives: as any value, but a text in
// UTF-8 (by the strict rule) is read as Windows-1251.
std::string EntryReadRule(std::string_view s) {
    s = Trim(s);
    std::string converted;
    if (TypedUtf8ToCp1251(s, converted)) s = converted;
    return ReadTrimmed(s);
}

struct ListKind {
    const char* section;
    const char* countKey;
};
constexpr ListKind kLists[] = {{"Postav", "pCount"}, {"Autosp", "aCount"}};

// Every numeric key of a section with the value it reads.
std::map<std::uint32_t, std::string> Snapshot(IniAccess& ini, const char* section) {
    std::map<std::uint32_t, std::string> out;
    ini.store->BeginBatch();  // one look at the disk for all the reads
    for (std::uint32_t k : ini.store->NumericKeys(ini.currentFile, section, 1, UINT32_MAX)) {
        ReadKey(ini, FormatDecimal(ini, k), section);
        out[k] = ini.TextBuffer;
    }
    ini.store->EndBatch();
    return out;
}

// How many keys 1, 2, ... follow each other from key 1 (keys ascending).
std::uint32_t LeadingRun(const std::vector<std::uint32_t>& keys) {
    std::uint32_t n = 0;
    while (n < keys.size() && keys[n] == n + 1) ++n;
    return n;
}

std::string ReadValue(IniAccess& ini, const char* section, std::uint32_t k) {
    ReadKey(ini, FormatDecimal(ini, k), section);
    return ini.TextBuffer;
}

void RunMode(std::string_view file, SaveMode mode, std::string_view extra) {
    const std::string& path = ListsPath();
    WriteWhole(path, file);
    const std::uint64_t lines = static_cast<std::uint64_t>(std::count(file.begin(), file.end(), '\n')) + 1;

    Heap heap;
    ProfileStore store;
    store.SetDurable(false);
    IniAccess ini;
    ini.store = &store;
    ini.currentFile = path;

    StringList lists[2];
    std::uint32_t announced[2] = {};
    for (int i = 0; i < 2; ++i) {
        const ListKind& kind = kLists[i];
        const bool hasCount = ReadKey(ini, kind.countKey, "Common") != 0;
        const std::uint32_t count = hasCount ? ParseDecimal(ini.TextBuffer) : 0;
        // A damaged count (missing, not a number, zero) announces the keys present from 1 on.
        announced[i] = count != 0 ? count : LeadingRun(store.NumericKeys(path, kind.section, 1, UINT32_MAX));
        const std::vector<std::uint32_t> presentBefore =
            announced[i] ? store.NumericKeys(path, kind.section, 1, announced[i]) : std::vector<std::uint32_t>();
        store.ResetCounters();
        ini.currentSection = kind.section;
        const bool mismatch = LoadList(ini, heap, lists[i], kind.countKey);
        Check(ini.currentSection == kind.section);
        // The reads are bounded by the keys present, never by the announced count.
        Check(store.counters().reads <= lines + 2);
        Check(store.counters().deletes <= lines);
        const StringList& l = lists[i];
        Check(l.count <= announced[i]);
        Check(mismatch == (announced[i] != 0 && (l.count != announced[i] || count == 0)));
        for (std::uint32_t k = 0; k < l.count; ++k) {
            const std::size_t n = std::strlen(l.At(k));
            Check(n > 0 && n <= 255);
        }
        // A mismatch removes each key above the stored count once (a duplicate key
        // may then show through: only the first of duplicates is ever seen or removed).
        std::uint64_t above = 0;
        for (std::uint32_t k : presentBefore) above += k > l.count;
        Check(store.counters().deletes == (mismatch ? above : 0));
    }

    // Entries typed during the run.
    const char* typed[] = {"\xCE\xCE\xCE \"\xD0\xEE\xE3\xE0 \xE8 \xEA\xEE\xEF\xFB\xF2\xE0\"", "A 123 BC", "  padded  "};
    std::string fuzzed;
    for (char c : extra)
        if (c != '\r' && c != '\n' && c != '\0') fuzzed += c;
    for (auto& l : lists) {
        for (const char* t : typed) Check(Append(heap, l, t) != nullptr);
        if (!fuzzed.empty()) Check(Append(heap, l, fuzzed.c_str()) != nullptr);
    }

    std::map<std::uint32_t, std::string> before[2];
    std::uint32_t old[2];
    for (int i = 0; i < 2; ++i) {
        before[i] = Snapshot(ini, kLists[i].section);
        ReadKey(ini, kLists[i].countKey, "Common");
        old[i] = ParseDecimal(ini.TextBuffer);
        // A damaged count: the keys present from 1 on are the old count, never written over.
        if (old[i] == 0) old[i] = LeadingRun(store.NumericKeys(path, kLists[i].section, 1, UINT32_MAX));
    }
    for (int i = 0; i < 2; ++i) {
        ini.currentSection = kLists[i].section;
        store.ResetCounters();
        const int saved = SaveList(ini, lists[i], kLists[i].countKey, mode);
        if (saved != 0) std::fprintf(stderr, "SaveList: %s\n", std::strerror(saved));
        Check(saved == 0);
        Check(ini.currentSection == kLists[i].section);
        Check(store.counters().writes + store.counters().deletes <= lists[i].count + lines + 2);
    }

    // Read back through a fresh store, from the disk.
    ProfileStore again;
    again.SetDurable(false);
    IniAccess back;
    back.store = &again;
    back.currentFile = path;
    again.BeginBatch();
    for (int i = 0; i < 2; ++i) {
        const ListKind& kind = kLists[i];
        const StringList& l = lists[i];
        ReadKey(back, kind.countKey, "Common");
        Check(ParseDecimal(back.TextBuffer) == l.count);
        const std::uint64_t count = l.count;
        const std::uint64_t o = old[i];
        for (const auto& [k, value] : before[i]) {
            const bool written = (mode == kRewrite && k <= count) || (mode == kAppendNew && k > o && k <= count) ||
                                 (mode == kRepair && k <= std::min(o, count));
            const bool removed = mode == kRepair && k > count && k <= o;
            if (!written && !removed) Check(ReadValue(back, kind.section, k) == value);
        }
        std::uint64_t from = 1, to = 0;
        if (mode == kRewrite) to = count;
        if (mode == kAppendNew) from = o + 1, to = count;
        if (mode == kRepair) to = std::min(o, count);
        for (std::uint64_t k = from; k <= to; ++k) {
            const std::uint32_t key = static_cast<std::uint32_t>(k);
            Check(ReadValue(back, kind.section, key) == EntryReadRule(l.At(key - 1)));
        }
        // A rewritten list loads back whole, apart from texts that read as empty.
        if (mode == kRewrite) {
            Heap h2;
            StringList reloaded;
            back.currentSection = kind.section;
            LoadList(back, h2, reloaded, kind.countKey);
            std::uint32_t expected = 0;
            for (std::uint32_t k = 0; k < l.count; ++k)
                if (!EntryReadRule(l.At(k)).empty()) Check(EntryReadRule(l.At(k)) == reloaded.At(expected++));
            Check(reloaded.count == expected);
        }
    }
    Check(again.EndBatch() == 0);
}

// Both lists loaded from a file the store does not hold (read in pieces, straight into
// the lists) are those loaded from the held file, block for block, with the same
// mismatch, stale keys and count text; each byte of the file read at most once.
void ScanMatchesHeld(std::string_view file) {
    const std::string& path = ListsPath();
    WriteWhole(path, file);
    struct Loaded {
        Heap heap;
        StringList list[2];
        StaleKeys stale[2];
        bool mismatch[2] = {};
        std::string count[2];
    } loaded[2];
    for (int way = 0; way < 2; ++way) {
        ProfileStore store;
        store.SetDurable(false);
        char probe[1];
        if (way == 0) store.Read(path, "Common", "none", probe, 1);  // held
        IniAccess ini;
        ini.store = &store;
        ini.currentFile = path;
        Loaded& l = loaded[way];
        for (int i = 0; i < 2; ++i) {
            ini.currentSection = kLists[i].section;
            l.mismatch[i] = LoadList(ini, l.heap, l.list[i], kLists[i].countKey, &l.stale[i]);
            l.count[i] = ini.TextBuffer;
        }
        if (way == 1 && file.substr(0, 2) != "\xFF\xFE" && file.substr(0, 2) != "\xFE\xFF")
            Check(store.counters().scannedBytes <= 2 * file.size());
    }
    for (int i = 0; i < 2; ++i) {
        const StringList &a = loaded[0].list[i], &b = loaded[1].list[i];
        Check(loaded[0].mismatch[i] == loaded[1].mismatch[i] && loaded[0].count[i] == loaded[1].count[i]);
        Check(loaded[0].stale[i].from == loaded[1].stale[i].from && loaded[0].stale[i].to == loaded[1].stale[i].to);
        Check(a.count == b.count && a.capacity == b.capacity && a.top - a.block == b.top - b.block);
        Check(a.capacity == 0 || std::memcmp(a.block, b.block, a.capacity) == 0);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size > 1 << 20) return 0;
    const std::string_view all(reinterpret_cast<const char*>(data), size);
    // The last line (up to 40 bytes) also serves as a typed entry.
    const std::size_t nl = all.rfind('\n');
    std::string_view extra = nl == std::string_view::npos ? std::string_view() : all.substr(nl + 1);
    extra = extra.substr(0, 40);
    ScanMatchesHeld(all);
    for (SaveMode mode : {kRepair, kAppendNew, kRewrite}) RunMode(all, mode, extra);
    return 0;
}
