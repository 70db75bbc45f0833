// The INI text model over fuzzed bytes, in memory only (no file).
//
// Input: byte 0 holds the number of edits (low 3 bits); then 4 bytes per edit (kind,
// section, key, value, each an index into the small tables of ini_rule.h and below);
// the rest is the text. Loaded, the text serializes to its own bytes. After each edit:
//   - a text loaded from the serialization finds what the edited one finds, and
//     serializes to the same bytes;
//   - every (section, key) the edit does not address finds as before;
//   - a key set finds its value (without its blanks), and a walk over its section
//     meets the key with that value first;
//   - a key or section removed no longer finds what it found (a later duplicate may).
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz_check.h"
#include "ini_rule.h"
#include "platform/ini_text.h"

namespace {

const std::string kValues[] = {
    "v",  "",  "  padded  ", "\"q\"", "'x'", std::string(300, 'L'), "a=b", "\xCE\xCE\xCE \"\xD2\"", "\xD0\x90\xD0\x9E",
    "\"", " ", "[x]",        ";c"};
constexpr std::size_t kValueCount = sizeof kValues / sizeof kValues[0];

// What each (section, key) of the tables finds; "\x01" for nothing.
std::vector<std::string> Take(const IniText& t) {
    std::vector<std::string> out;
    for (const char* section : kSections) {
        for (const char* key : kKeys) {
            std::string_view v;
            out.emplace_back(t.Find(section, key, v) ? std::string(v) : std::string("\x01"));
        }
    }
    return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const std::size_t edits = data[0] & 7;
    std::size_t opBytes = std::min(size - 1, edits * 4);
    const std::uint8_t* op = data + 1;
    const std::string bytes(reinterpret_cast<const char*>(data) + 1 + opBytes, size - 1 - opBytes);

    IniText text;
    text.Load(bytes);
    Check(text.Serialize() == bytes);
    // The same edits on a text split into lines from the start (a listing splits it):
    // the first lookups and writes of `text` work on its bytes, and must agree.
    IniText split;
    split.Load(bytes);
    split.NumericKeys("", 1, 1);
    for (; opBytes >= 4; opBytes -= 4, op += 4) {
        const unsigned kind = op[0] % 3;
        const std::size_t si = op[1] % kSectionCount, ki = op[2] % kKeyCount;
        const char* section = kSections[si];
        const char* key = kKeys[ki];
        const std::string& value = kValues[op[3] % kValueCount];
        const std::vector<std::string> before = Take(text);
        bool changed = false, splitChanged = false;
        if (kind == 0) {
            if (!IniText::StorableKey(key)) continue;
            changed = text.Set(section, key, value);
            splitChanged = split.Set(section, key, value);
        } else if (kind == 1) {
            changed = text.Remove(section, key);
            splitChanged = split.Remove(section, key);
        } else {
            changed = text.RemoveSection(section);
            splitChanged = split.RemoveSection(section);
        }
        const std::vector<std::string> after = Take(text);
        const std::string out = text.Serialize();
        Check(changed == splitChanged);
        Check(split.Serialize() == out);
        Check(Take(split) == after);
        IniText again;
        again.Load(out);
        Check(Take(again) == after);
        Check(again.Serialize() == out);
        if (!changed) Check(after == before);
        for (std::size_t s = 0; s < kSectionCount; ++s) {
            for (std::size_t k = 0; k < kKeyCount; ++k) {
                const bool sameSection = IniText::NamesEqual(kSections[s], section);
                const bool addressed = kind == 2 ? sameSection : sameSection && IniText::NamesEqual(kKeys[k], key);
                const std::size_t at = s * kKeyCount + k;
                if (!addressed) Check(after[at] == before[at]);
                if (addressed && kind == 0) Check(after[at] == Trim(value));
            }
        }
        if (kind == 0) {
            IniText::KeyWalk walk = text.Walk(section);
            std::string_view name, found;
            bool met = false;
            while (!met && walk.Next(name, found)) met = IniText::NamesEqual(name, key);
            Check(met && found == Trim(value));
        }
    }
    return 0;
}
