// The INI profile reader and writer over fuzzed file bytes.
//
// Input: byte 0 holds the number of operations (low 3 bits) and whether the file
// exists (bit 7 clear); then 4 bytes per operation (kind, section, key, value, each
// an index into the small tables of ini_rule.h and below); the rest is the file.
// Each operation runs on the file through one store; after it:
//   - the store's view equals that of a fresh store reading the disk;
//   - every (section, key) the operation does not address reads as before;
//   - a written key reads back as the read rule gives its value;
//   - a read, a refused write and an injected write failure leave the file's bytes.
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz_check.h"
#include "ini_rule.h"
#include "platform/profile.h"

namespace {

const std::string kValues[] = {
    "v",  "",      "  padded  ", "\"q\"", "'x'", std::string(300, 'L'), "a=b", "\xCE\xCE\xCE \"\xD2\"", "bad\nvalue",
    "\"", "\"abc", " ",          "B\rC",  "x\r"};
constexpr std::size_t kValueCount = sizeof kValues / sizeof kValues[0];

// Name identity as the name tables need it: trimmed, ASCII and the Cyrillic
// letters used here folded to small letters.
std::string Name(std::string_view s) {
    std::string out(Trim(s));
    for (char& c : out) {
        const auto u = static_cast<unsigned char>(c);
        if ((u >= 'A' && u <= 'Z') || (u >= 0xC0 && u <= 0xDF)) c = static_cast<char>(u + 32);
    }
    return out;
}

const std::string& FilePath() {
    static const std::string path = ScratchDir() + "/f.ini";
    return path;
}

std::string Bytes(const std::string& path, bool& exists) {
    std::ifstream in(path, std::ios::binary);
    exists = static_cast<bool>(in);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

using Snapshot = std::vector<std::string>;  // [section * kKeyCount + key]

Snapshot Take(ProfileStore& store, const std::string& path) {
    Snapshot out;
    char buffer[256];
    store.BeginBatch();
    for (const char* section : kSections) {
        for (const char* key : kKeys) {
            const std::uint32_t n = store.Read(path, section, key, buffer, sizeof buffer);
            Check(n < sizeof buffer && buffer[n] == '\0');
            out.emplace_back(buffer, n);
        }
    }
    Check(store.EndBatch() == 0);
    return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const std::string& path = FilePath();
    const std::size_t ops = data[0] & 7;
    const bool noFile = (data[0] & 0x80) != 0;
    std::size_t opBytes = std::min(size - 1, ops * 4);
    const std::uint8_t* op = data + 1;
    const std::string_view file(reinterpret_cast<const char*>(data) + 1 + opBytes, size - 1 - opBytes);

    ::unlink(path.c_str());
    if (!noFile) {
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(file.data(), static_cast<std::streamsize>(file.size()));
    }

    ProfileStore store;
    store.SetDurable(false);
    for (; opBytes >= 4; opBytes -= 4, op += 4) {
        const unsigned kind = op[0] & 3;
        const bool inject = (op[0] & 0x10) != 0;
        const auto stage = static_cast<ProfileStore::WriteStage>((op[0] >> 5) & 3);
        const std::size_t si = op[1] % kSectionCount, ki = op[2] % kKeyCount;
        const std::string& value = kValues[op[3] % kValueCount];

        bool existed = false;
        const std::string bytesBefore = Bytes(path, existed);
        const Snapshot before = Take(store, path);
        store.SetFaultHook(
            inject ? ProfileStore::FaultHook([stage](ProfileStore::WriteStage s) { return s == stage ? EIO : 0; })
                   : ProfileStore::FaultHook());
        int r = 0;
        if (kind == 0) {
            char buffer[300];
            const std::uint32_t n = store.Read(path, kSections[si], kKeys[ki], buffer, 1 + op[3] % 299);
            Check(n <= op[3] % 299u && buffer[n] == '\0');
        } else if (kind == 1) {
            r = store.Write(path, kSections[si], kKeys[ki], value);
        } else if (kind == 2) {
            r = store.Delete(path, kSections[si], kKeys[ki]);
        } else {
            r = store.DeleteSection(path, kSections[si]);
        }
        store.SetFaultHook(nullptr);
        Check(r == 0 || r == EINVAL || (inject && r == EIO));

        bool exists = false;
        const std::string bytesAfter = Bytes(path, exists);
        const Snapshot after = Take(store, path);
        ProfileStore fresh;
        Check(Take(fresh, path) == after);
        if (kind == 0 || r != 0) {
            Check(exists == existed && bytesAfter == bytesBefore);
            Check(after == before);
            continue;
        }
        for (std::size_t s = 0; s < kSectionCount; ++s) {
            for (std::size_t k = 0; k < kKeyCount; ++k) {
                const bool sameSection = Name(kSections[s]) == Name(kSections[si]);
                const bool addressed = kind == 3 ? sameSection : sameSection && Name(kKeys[k]) == Name(kKeys[ki]);
                const std::size_t at = s * kKeyCount + k;
                if (!addressed) Check(after[at] == before[at]);
                if (addressed && kind == 1) Check(after[at] == ReadRule(value));
            }
        }
        // A file is only ever created by a write.
        if (!existed) Check(!exists || kind == 1);
    }
    return 0;
}
