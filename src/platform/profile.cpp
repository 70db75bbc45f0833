#include "platform/profile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <memory>
#include <optional>

#include "platform/cp1251.h"
#include "platform/ini_text.h"

namespace {

// A file whose timestamp lies this close to the moment it was read may have been
// changed again within the same timestamp tick; it is read again before use.
constexpr std::int64_t kRacyNs = 2'000'000'000;
// Larger files are not read (and therefore never rewritten).
constexpr std::size_t kMaxFileBytes = std::size_t{1} << 30;
constexpr std::size_t kChunk = std::size_t{1} << 20;

std::int64_t NowNs() {
    timespec ts{};
    clock_gettime(CLOCK_REALTIME, &ts);
    return static_cast<std::int64_t>(ts.tv_sec) * 1'000'000'000 + ts.tv_nsec;
}

struct StatSig {
    dev_t dev = 0;
    ino_t ino = 0;
    off_t size = 0;
    std::int64_t mtime = 0;
    std::int64_t ctime = 0;
    bool operator==(const StatSig&) const = default;
};

StatSig SigOf(const struct stat& st) {
    StatSig s;
    s.dev = st.st_dev;
    s.ino = st.st_ino;
    s.size = st.st_size;
    s.mtime = static_cast<std::int64_t>(st.st_mtim.tv_sec) * 1'000'000'000 + st.st_mtim.tv_nsec;
    s.ctime = static_cast<std::int64_t>(st.st_ctim.tv_sec) * 1'000'000'000 + st.st_ctim.tv_nsec;
    return s;
}

// A hash of a file's bytes, to tell a file changed within one timestamp tick from one
// only touched: four lanes of 8-byte words, so that a file of megabytes (the settings
// file with a long grade list, read back after each of its replacements) takes a
// fraction of a millisecond. Not a defence against a crafted file, which only makes
// the store keep the text it has until the next change of size or timestamp.
std::size_t ContentHash(std::string_view bytes) {
    constexpr std::uint64_t kMul = 0x9E3779B97F4A7C15ull;
    std::uint64_t lane[4] = {kMul ^ bytes.size(), 0x243F6A8885A308D3ull, 0x13198A2E03707344ull,
                             0xA4093822299F31D0ull};
    const char* p = bytes.data();
    std::size_t n = bytes.size();
    auto mix = [](std::uint64_t h, std::uint64_t w) {
        h = (h ^ w) * 0xFF51AFD7ED558CCDull;
        return h ^ (h >> 29);
    };
    for (; n >= 32; p += 32, n -= 32) {
        for (int i = 0; i < 4; ++i) {
            std::uint64_t w;
            std::memcpy(&w, p + 8 * i, 8);
            lane[i] = mix(lane[i], w);
        }
    }
    std::uint64_t tail[4] = {0, 0, 0, 0};
    std::memcpy(tail, p, n);
    std::uint64_t h = kMul;
    for (int i = 0; i < 4; ++i) h = mix(h, mix(lane[i], tail[i]));
    h = mix(h, bytes.size());
    return static_cast<std::size_t>(h);
}

// A value of a file in Windows-1251 or in UTF-8 with its mark as a program of
// Windows-1251 reads it (see File::Converted).
bool ConvertedValue(bool utf8, std::string_view value, std::string& out) {
    return utf8 ? Utf8ToCp1251(value, out) : TypedUtf8ToCp1251(value, out);
}

}  // namespace

struct ProfileStore::File {
    bool loaded = false;  // the fields below describe the file as last seen
    bool exists = false;
    int loadError = 0;   // the file exists but could not be read: never rewritten
    bool dirty = false;  // changed in memory within a batch
    StatSig sig;
    std::int64_t verifiedAt = 0;
    std::uint64_t generation = 0;
    std::size_t contentSize = 0;  // the bytes on disk as last read or written
    std::size_t contentHash = 0;
    // Without the hash, the text not yet split into lines is those bytes (as read or
    // written), and the hash is taken only when a comparison needs it.
    bool hashKnown = false;
    // Whether these bytes are the ones last read or written.
    bool Same(std::string_view bytes) {
        if (bytes.size() != contentSize) return false;
        if (!hashKnown) {
            bool whole = false;
            const std::string_view held = text.Bytes(whole);
            if (whole) return bytes == held;
            contentHash = ContentHash(text.Serialize());
            hashKnown = true;
        }
        return ContentHash(bytes) == contentHash;
    }
    // A file in UTF-16 with a byte-order mark is held as Windows-1251 text with
    // escapes for the characters Windows-1251 has not (platform/cp1251.h), and is
    // written back in UTF-16 with its mark: untouched lines lose no character.
    std::optional<Utf16Order> utf16;  // none: the file's own bytes
    // A file that begins with a UTF-8 byte-order mark is held as its UTF-8 bytes;
    // what is written into it goes in as UTF-8 too, so that it stays one encoding.
    bool utf8 = false;
    // A Windows-1251 name as the text holds it (names are matched by their
    // Windows-1251 bytes, letter case aside, in every form of file).
    std::string_view Held(std::string_view given, std::string& buffer) const {
        if (!utf16 || given.find(kUnitEscape) == std::string_view::npos) return given;
        buffer = ToHeld(given);
        return buffer;
    }
    // A Windows-1251 value as the text holds it: in UTF-8 in a UTF-8 file.
    std::string_view HeldValue(std::string_view given, std::string& buffer) const {
        if (!utf8) return Held(given, buffer);
        if (std::all_of(given.begin(), given.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; }))
            return given;
        buffer = Cp1251ToUtf8(given);
        return buffer;
    }
    // A value as a program of Windows-1251 reads it: escapes as '?' in a UTF-16
    // file, UTF-8 as Windows-1251 in a UTF-8 file; elsewhere the raw bytes, as the
    // Windows functions read them, except a value someone typed in UTF-8 by the
    // strict rule of TypedUtf8ToCp1251 (platform/cp1251.h), while the file keeps
    // the value as it is until the key is written.
    bool Converted(std::string_view value, std::string& out) const {
        if (utf16) return HeldToCp1251(value, out);
        return ConvertedValue(utf8, value, out);
    }
    IniText text;

    void Clear() {
        exists = false;
        loadError = 0;
        dirty = false;
        contentSize = contentHash = 0;
        hashKnown = false;
        utf16.reset();
        utf8 = false;
        text.Clear();
    }
    // The file is there but cannot be read: nothing of it is held, and every write
    // fails with `error` rather than replace it.
    void Unreadable(int error) {
        Clear();
        loaded = true;
        exists = true;
        loadError = error;
    }
};

ProfileStore::ProfileStore() = default;
ProfileStore::~ProfileStore() = default;

ProfileStore::File& ProfileStore::Access(const std::string& path) {
    auto& slot = files_[path];
    if (!slot) slot = std::make_unique<File>();
    File& f = *slot;
    if (batchDepth_ > 0 && f.loaded && f.generation == batchGeneration_) return f;
    if (!f.dirty) Refresh(f, path);
    f.generation = batchGeneration_;
    return f;
}

namespace {

// Reads a regular file whole; 0 or an errno value (EISDIR, ENXIO for other kinds).
int ReadAll(const std::string& path, std::string& out, struct stat& st) {
    out.clear();
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) return errno;
    int err = 0;
    if (::fstat(fd, &st) != 0) {
        err = errno;
    } else if (!S_ISREG(st.st_mode)) {
        err = S_ISDIR(st.st_mode) ? EISDIR : ENXIO;
    } else if (static_cast<std::uint64_t>(st.st_size) > kMaxFileBytes) {
        err = EFBIG;
    } else {
        // One byte more than the size, so that a file that did not grow meanwhile
        // is read with no further allocation.
        out.resize(static_cast<std::size_t>(st.st_size) + 1);
        std::size_t have = 0;
        for (;;) {
            if (have == out.size()) {
                if (have > kMaxFileBytes) {
                    err = EFBIG;
                    break;
                }
                out.resize(have + std::max(have, kChunk));
            }
            const ssize_t r = ::read(fd, out.data() + have, out.size() - have);
            if (r < 0 && errno == EINTR) continue;
            if (r <= 0) {
                if (r < 0) err = errno;
                break;
            }
            have += static_cast<std::size_t>(r);
        }
        out.resize(have);
    }
    ::close(fd);
    if (err) out.clear();
    return err;
}

// Whether the regular file holds exactly `held`, read in pieces; `st` its status.
bool SameBytes(const std::string& path, std::string_view held, struct stat& st) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) return false;
    bool same = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && static_cast<std::uint64_t>(st.st_size) == held.size();
    constexpr std::size_t kPiece = std::size_t{64} << 10;
    const std::unique_ptr<char[]> piece(new char[kPiece]);
    std::size_t have = 0;
    while (same) {
        const ssize_t r = ::read(fd, piece.get(), kPiece);
        if (r < 0 && errno == EINTR) continue;
        if (r < 0) same = false;
        if (r <= 0) break;
        const auto n = static_cast<std::size_t>(r);
        same = n <= held.size() - have && std::memcmp(piece.get(), held.data() + have, n) == 0;
        have += n;
    }
    ::close(fd);
    return same && have == held.size();
}

}  // namespace

void ProfileStore::Refresh(File& f, const std::string& path) {
    struct stat st;
    if (::stat(path.c_str(), &st) != 0) {
        const int e = errno;
        if (e == ENOENT || e == ENOTDIR) {
            if (!f.loaded || f.exists || f.loadError) f.Clear();
        } else {
            f.Clear();
            f.loadError = e;
        }
        f.loaded = true;
        return;
    }
    if (!S_ISREG(st.st_mode)) {
        // Never opened: a FIFO or a device could block or have effects.
        f.Unreadable(S_ISDIR(st.st_mode) ? EISDIR : ENXIO);
        return;
    }
    const bool known = f.loaded && f.exists && !f.loadError;
    if (known && f.sig == SigOf(st) && f.sig.mtime + kRacyNs <= f.verifiedAt) return;

    const std::int64_t started = NowNs();
    // A file held as its bytes (the settings file read back after its replacement) is
    // compared piece by piece, without a copy of it; a difference or an error, and it
    // is read whole as below.
    if (known && !f.utf16) {
        bool whole = false;
        const std::string_view held = f.text.Bytes(whole);
        if (whole && held.size() == f.contentSize && SameBytes(path, held, st)) {
            f.sig = SigOf(st);
            f.verifiedAt = started;
            return;
        }
    }
    std::string bytes;
    const int err = ReadAll(path, bytes, st);
    if (err == ENOENT || err == ENOTDIR) {
        f.Clear();
        f.loaded = true;
        return;
    }
    if (err) {
        f.Unreadable(err);
        return;
    }
    // A timestamp too close to the last look may hide a change, and a new timestamp
    // need not mean new bytes: compare the bytes.
    if (known && f.Same(bytes)) {
        f.sig = SigOf(st);
        f.verifiedAt = started;
        return;
    }
    ++counters_.loads;
    f.Clear();
    f.loaded = true;
    f.exists = true;
    f.contentSize = bytes.size();
    f.sig = SigOf(st);
    f.verifiedAt = started;
    if (bytes.size() >= 2 && (bytes.compare(0, 2, "\xFF\xFE") == 0 || bytes.compare(0, 2, "\xFE\xFF") == 0)) {
        // Held converted: the text is not the file's bytes.
        f.contentHash = ContentHash(bytes);
        f.hashKnown = true;
        f.utf16 = bytes[0] == '\xFF' ? Utf16Order::kLittle : Utf16Order::kBig;
        bytes = Utf16ToHeld(std::string_view(bytes).substr(2), *f.utf16);
    } else if (bytes.compare(0, 3, "\xEF\xBB\xBF") == 0) {
        f.utf8 = true;
    }
    f.text.Load(std::move(bytes));
}

int ProfileStore::Changed(File& f, const std::string& path) {
    if (batchDepth_ > 0) {
        f.dirty = true;
        return 0;
    }
    return Commit(f, path);
}

int ProfileStore::Commit(File& f, const std::string& path) {
    if (f.loadError) return f.loadError;
    const std::int64_t started = NowNs();
    // A text written on its bytes is saved as it lies, without a copy.
    bool whole = false;
    std::string_view out = f.text.Bytes(whole);
    std::string made;
    if (!whole || f.utf16) {
        made = f.text.Serialize();
        if (f.utf16) made = (*f.utf16 == Utf16Order::kLittle ? "\xFF\xFE" : "\xFE\xFF") + HeldToUtf16(made, *f.utf16);
        out = made;
    }
    const int err = SaveFile(path, out, saveOptions());
    if (err) {
        // Whatever the disk now holds is read again at the next access.
        f.Clear();
        f.loaded = false;
        return err;
    }
    ++counters_.commits;
    // The parsed copy is what the file now holds.
    f.exists = true;
    f.dirty = false;
    f.contentSize = out.size();
    f.hashKnown = !whole || f.utf16;
    if (f.hashKnown) f.contentHash = ContentHash(out);
    struct stat st;
    if (::stat(path.c_str(), &st) == 0) f.sig = SigOf(st);
    f.verifiedAt = started;
    return 0;
}

namespace {

// The value as a read into a buffer of size bytes (size >= 1) gives it: a value in a
// matching pair of quotes loses them and is cut to size - 1 bytes. As the Windows
// functions do, the closing quote is dropped after the value is cut to the buffer.
std::string_view ReadValue(std::string_view v, std::uint32_t size) {
    bool quoted = false;
    if (v.size() >= 2 && (v[0] == '"' || v[0] == '\'') && v.back() == v[0]) {
        quoted = true;
        v.remove_prefix(1);
    }
    std::size_t n = std::min<std::size_t>(v.size(), size - 1);
    if (quoted && size >= v.size() && n > 0) --n;
    return v.substr(0, n);
}

}  // namespace

std::uint32_t ProfileStore::Read(const std::string& path, std::string_view section, std::string_view key, char* buffer,
                                 std::uint32_t size) {
    ++counters_.reads;
    if (size == 0 || !buffer) return 0;
    buffer[0] = '\0';
    File& f = Access(path);
    std::string_view v;
    std::string s, k;
    if (!f.text.Find(f.Held(section, s), f.Held(key, k), v)) return 0;
    std::string converted;
    if (f.Converted(v, converted)) v = converted;
    v = ReadValue(v, size);
    std::memcpy(buffer, v.data(), v.size());
    buffer[v.size()] = '\0';
    return static_cast<std::uint32_t>(v.size());
}

void ProfileStore::WalkSection(const std::string& path, std::string_view section, std::uint32_t size,
                               const KeyVisitor& visit) {
    ++counters_.sectionWalks;
    if (size == 0) return;
    const File& f = Access(path);
    std::string s;
    IniText::KeyWalk walk = f.text.Walk(f.Held(section, s));
    std::string_view name, value;
    walkTexts_.clear();
    std::string converted;
    while (walk.Next(name, value)) {
        if (f.Converted(value, converted)) value = walkTexts_.emplace_back(std::move(converted));
        visit(name, ReadValue(value, size));
    }
}

namespace {

constexpr std::size_t kScanPiece = std::size_t{64} << 10;

// One read into out[have, out.size()): the bytes read, 0 at the end, -1 with errno.
ssize_t ReadSome(int fd, std::string& out, std::size_t have) {
    for (;;) {
        const ssize_t r = ::read(fd, out.data() + have, out.size() - have);
        if (r >= 0 || errno != EINTR) return r;
    }
}

}  // namespace

ProfileStore::Scanned ProfileStore::Scan(const std::string& path, std::string_view keySection, std::string_view key,
                                         char* buffer, std::uint32_t size, std::string_view section,
                                         std::uint32_t walkSize, const KeyVisitor& visit) {
    if (files_.count(path) != 0) return Scanned::kHeld;
    if (size > 0 && buffer) buffer[0] = '\0';
    // As Refresh and ReadAll do: what is not a regular file is never opened, and a
    // missing, unreadable or too large file reads as empty.
    struct stat st;
    if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) {
        ++counters_.reads, ++counters_.sectionWalks;
        return Scanned::kRead;
    }
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) {
        ++counters_.reads, ++counters_.sectionWalks;
        return Scanned::kRead;
    }
    struct Closer {
        int fd;
        ~Closer() { ::close(fd); }
    } closer{fd};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || static_cast<std::uint64_t>(st.st_size) > kMaxFileBytes) {
        ++counters_.reads, ++counters_.sectionWalks;
        return Scanned::kRead;
    }

    std::string piece(kScanPiece, '\0');
    std::size_t have = 0, total = 0;
    bool end = false;
    auto more = [&]() {
        if (have == piece.size()) piece.resize(2 * piece.size());  // a line longer than a piece
        const ssize_t r = ReadSome(fd, piece, have);
        if (r < 0) return false;
        if (r == 0) end = true;
        have += static_cast<std::size_t>(r);
        total += static_cast<std::size_t>(r);
        counters_.scannedBytes += static_cast<std::size_t>(r);
        return total <= kMaxFileBytes;
    };
    // The first bytes tell the file's form.
    while (!end && have < 3) {
        if (!more()) {
            ++counters_.reads, ++counters_.sectionWalks;
            return Scanned::kFailed;
        }
    }
    const std::string_view head(piece.data(), have);
    if (have >= 2 && (head.substr(0, 2) == "\xFF\xFE" || head.substr(0, 2) == "\xFE\xFF")) return Scanned::kHeld;
    ++counters_.reads, ++counters_.sectionWalks;
    const bool utf8 = head.substr(0, 3) == "\xEF\xBB\xBF";
    std::size_t at = utf8 ? 3 : 0;

    struct Context {
        bool utf8;
        std::string_view key;
        char* buffer;
        std::uint32_t size;
        bool found;
        std::uint32_t walkSize;
        const KeyVisitor* visit;
        std::string converted;
    } context{utf8, key, buffer, size, size == 0 || !buffer, walkSize, &visit, {}};
    IniScan scan(keySection, section);
    auto onKey = [](void* c, int which, std::string_view name, std::string_view value) {
        Context& x = *static_cast<Context*>(c);
        if (which == 0 && (x.found || !IniText::NamesEqual(name, x.key))) return;
        if (which == 1 && x.walkSize == 0) return;
        if (ConvertedValue(x.utf8, value, x.converted)) value = x.converted;
        if (which == 0) {
            x.found = true;
            value = ReadValue(value, x.size);
            std::memcpy(x.buffer, value.data(), value.size());
            x.buffer[value.size()] = '\0';
            return;
        }
        (*x.visit)(name, ReadValue(value, x.walkSize));
    };
    for (;;) {
        // Once both sections are past, the rest is still read: a file that cannot be
        // read to its end reads as empty.
        if (!scan.Done()) at += scan.Lines(std::string_view(piece).substr(at, have - at), end, onKey, &context);
        else at = have;
        if (end) break;
        // The unread rest of a line to the piece's start.
        std::memmove(piece.data(), piece.data() + at, have - at);
        have -= at;
        at = 0;
        if (!more()) return Scanned::kFailed;
    }
    return Scanned::kRead;
}

std::uint32_t ProfileStore::UnchangedKeys(const std::string& path, std::string_view section, std::uint32_t count,
                                          const NumberedValue& value) {
    if (count == 0 || !IniText::Storable(section)) return 0;
    File& f = Access(path);
    if (f.loadError) return 0;
    std::string s, held;
    IniText::KeyWalk walk = f.text.Walk(f.Held(section, s));
    std::string_view name, read, written;
    std::uint32_t k = 0;
    // Key k is then the first key line of its name, as Write finds it.
    while (k < count && walk.Next(name, read, &written)) {
        std::uint32_t number = 0;
        if (!CanonicalDecimal(name, number) || number != k + 1) break;
        const std::string_view given = value(k + 1);
        if (!IniText::Storable(given) || written != f.HeldValue(given, held)) break;
        ++k;
    }
    return k;
}

int ProfileStore::Write(const std::string& path, std::string_view section, std::string_view key,
                        std::string_view value) {
    ++counters_.writes;
    if (!IniText::Storable(section) || !IniText::StorableKey(key) || !IniText::Storable(value)) return EINVAL;
    File& f = Access(path);
    if (f.loadError) return f.loadError;
    std::string s, k, v;
    if (!f.text.Set(f.Held(section, s), f.Held(key, k), f.HeldValue(value, v))) return 0;
    return Changed(f, path);
}

int ProfileStore::Delete(const std::string& path, std::string_view section, std::string_view key) {
    ++counters_.deletes;
    File& f = Access(path);
    if (f.loadError) return f.loadError;
    std::string s, k;
    if (!f.text.Remove(f.Held(section, s), f.Held(key, k))) return 0;
    return Changed(f, path);
}

int ProfileStore::DeleteSection(const std::string& path, std::string_view section) {
    ++counters_.sectionDeletes;
    File& f = Access(path);
    if (f.loadError) return f.loadError;
    std::string s;
    if (!f.text.RemoveSection(f.Held(section, s))) return 0;
    return Changed(f, path);
}

std::vector<std::uint32_t> ProfileStore::NumericKeys(const std::string& path, std::string_view section,
                                                     std::uint32_t first, std::uint32_t last) {
    ++counters_.keyListings;
    const File& f = Access(path);
    std::string s;
    return f.text.NumericKeys(f.Held(section, s), first, last);
}

void ProfileStore::BeginBatch() {
    if (batchDepth_++ == 0) ++batchGeneration_;
}

int ProfileStore::EndBatch() {
    if (batchDepth_ == 0 || --batchDepth_ > 0) return 0;
    int first = 0;
    for (auto& [path, f] : files_) {
        if (!f->dirty) continue;
        const int e = Commit(*f, path);
        if (e && !first) first = e;
    }
    return first;
}

void ProfileStore::Forget() { files_.clear(); }

void ProfileStore::Release(const std::string& path) {
    const auto it = files_.find(path);
    if (it != files_.end() && !it->second->dirty) files_.erase(it);
}
