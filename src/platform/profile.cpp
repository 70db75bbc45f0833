#include "platform/profile.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <unordered_map>

namespace {

// A run killed while it replaced a file leaves its temporary file ".NAME.PID.N.tmp"
// behind; once that run is gone, the file is nobody's and is removed.
void RemoveLeftoverTemporaries(const std::string& dir, const std::string& base) {
    DIR* d = ::opendir(dir.c_str());
    if (!d) return;
    const std::string prefix = "." + base + ".";
    while (const dirent* e = ::readdir(d)) {
        std::string_view name = e->d_name;
        if (name.size() <= prefix.size() + 4 || name.substr(0, prefix.size()) != prefix ||
            name.substr(name.size() - 4) != ".tmp")
            continue;
        std::string_view rest = name.substr(prefix.size(), name.size() - prefix.size() - 4);
        const std::size_t dot = rest.find('.');
        if (dot == 0 || dot == std::string_view::npos) continue;
        long pid = 0;
        bool digits = dot <= 9;
        for (char c : rest.substr(0, dot)) {
            digits = digits && c >= '0' && c <= '9';
            pid = pid * 10 + (c - '0');
        }
        for (char c : rest.substr(dot + 1)) digits = digits && c >= '0' && c <= '9';
        if (!digits || pid <= 0 || pid == ::getpid()) continue;
        if (::kill(static_cast<pid_t>(pid), 0) == 0 || errno != ESRCH) continue;
        ::unlink((dir + "/" + std::string(name)).c_str());
    }
    ::closedir(d);
}

constexpr std::uint32_t kNone = UINT32_MAX;
// A file whose timestamp lies this close to the moment it was read may have been
// changed again within the same timestamp tick; it is read again before use.
constexpr std::int64_t kRacyNs = 2'000'000'000;
// Larger files are not read (and therefore never rewritten).
constexpr std::size_t kMaxFileBytes = std::size_t{1} << 30;
constexpr std::size_t kChunk = std::size_t{1} << 20;

enum class Kind : std::uint8_t { kBom, kFiller, kHeader, kKey };
enum class Eol : std::uint8_t { kMissing, kLf, kCrlf };

bool IsBlank(unsigned char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f' || c == 0x1a;
}

std::string_view Trim(std::string_view s) {
    std::size_t b = 0, e = s.size();
    while (b < e && IsBlank(static_cast<unsigned char>(s[b]))) ++b;
    while (e > b && IsBlank(static_cast<unsigned char>(s[e - 1]))) --e;
    return s.substr(b, e - b);
}

// Letter case folding of Windows-1251: Latin and Cyrillic capitals to small letters.
constexpr std::array<unsigned char, 256> MakeFold() {
    std::array<unsigned char, 256> t{};
    for (int i = 0; i < 256; ++i) t[i] = static_cast<unsigned char>(i);
    for (int i = 'A'; i <= 'Z'; ++i) t[i] = static_cast<unsigned char>(i + 32);
    for (int i = 0xC0; i <= 0xDF; ++i) t[i] = static_cast<unsigned char>(i + 32);
    constexpr unsigned char pairs[][2] = {
        {0x80, 0x90}, {0x81, 0x83}, {0x8A, 0x9A}, {0x8C, 0x9C}, {0x8D, 0x9D}, {0x8E, 0x9E},
        {0x8F, 0x9F}, {0xA1, 0xA2}, {0xA3, 0xBC}, {0xA5, 0xB4}, {0xA8, 0xB8}, {0xAA, 0xBA},
        {0xAF, 0xBF}, {0xB2, 0xB3}, {0xBD, 0xBE}};
    for (const auto& p : pairs) t[p[0]] = p[1];
    return t;
}
constexpr std::array<unsigned char, 256> kFold = MakeFold();

std::string Fold(std::string_view s) {
    std::string out(s);
    for (char& c : out) c = static_cast<char>(kFold[static_cast<unsigned char>(c)]);
    return out;
}

struct Parsed {
    Kind kind = Kind::kFiller;
    std::string_view name;   // header or key name, trimmed
    std::string_view value;  // text after the first "=", as it stands
};

// Blank lines, comments (";") and lines without "=" are filler: never read as keys.
Parsed Classify(std::string_view text) {
    Parsed p;
    std::size_t i = 0;
    while (i < text.size() && IsBlank(static_cast<unsigned char>(text[i]))) ++i;
    if (i == text.size() || text[i] == ';') return p;
    if (text[i] == '[') {
        const std::size_t close = text.rfind(']');
        if (close != std::string_view::npos && close > i) {
            p.kind = Kind::kHeader;
            p.name = Trim(text.substr(i + 1, close - i - 1));
            return p;
        }
    }
    const std::size_t eq = text.find('=', i);
    if (eq == std::string_view::npos) return p;
    p.kind = Kind::kKey;
    p.name = Trim(text.substr(i, eq - i));
    p.value = text.substr(eq + 1);
    return p;
}

bool CanonicalDecimal(std::string_view s, std::uint32_t& value) {
    if (s.empty() || s.size() > 10 || s[0] == '0') return false;
    std::uint64_t v = 0;
    for (char c : s) {
        if (c < '0' || c > '9') return false;
        v = v * 10 + static_cast<std::uint64_t>(c - '0');
    }
    if (v > UINT32_MAX) return false;
    value = static_cast<std::uint32_t>(v);
    return true;
}

std::string Joined(std::string_view a, std::string_view b, std::string_view c) {
    std::string out;
    out.reserve(a.size() + b.size() + c.size());
    out.append(a).append(b).append(c);
    return out;
}

// Only a line feed ends a line (a carriage return before it belongs to the line
// end), so a lone carriage return, as a value read from a file may hold, is kept.
bool StorableText(std::string_view s) {
    return s.find_first_of(std::string_view("\n\0", 2)) == std::string_view::npos;
}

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

// One line of the file, or a run of filler lines kept as one piece. The text is
// raw[off, off + len) or, for a line the store made, owned[off].
struct Line {
    std::uint32_t off = 0;
    std::uint32_t len = 0;
    std::uint32_t prev = kNone;
    std::uint32_t next = kNone;
    Kind kind = Kind::kFiller;
    Eol eol = Eol::kMissing;
    bool owned = false;
};

bool FoldEqual(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (kFold[static_cast<unsigned char>(a[i])] != kFold[static_cast<unsigned char>(b[i])]) return false;
    }
    return true;
}

constexpr std::uint32_t kDuplicates = 0x80000000u;  // flag in KeySlot::hash

std::uint32_t NameHash(std::string_view name) {
    std::uint32_t h = 2166136261u;
    for (char c : name) h = (h ^ kFold[static_cast<unsigned char>(c)]) * 16777619u;
    return h & ~kDuplicates;
}

// Open-addressing table of the first key line of each name in a section.
constexpr std::uint32_t kEmpty = UINT32_MAX;
constexpr std::uint32_t kRemoved = UINT32_MAX - 1;
struct KeySlot {
    std::uint32_t line = kEmpty;
    std::uint32_t hash = 0;  // NameHash, plus kDuplicates when later lines repeat the name
};

// A section as a lookup found it: its header, where a new key goes, its keys.
struct Section {
    bool found = false;
    std::uint32_t header = kNone;
    std::uint32_t lastKey = kNone;  // last key line, or the header when it has none
    std::vector<KeySlot> slots;
    std::uint32_t used = 0;  // slots not empty
};

}  // namespace

struct ProfileStore::File {
    bool loaded = false;  // the fields below describe the file as last seen
    bool exists = false;
    int loadError = 0;    // the file exists but could not be read: never rewritten
    bool dirty = false;   // changed in memory within a batch
    StatSig sig;
    std::int64_t verifiedAt = 0;
    std::uint64_t generation = 0;
    std::size_t contentSize = 0;  // the bytes on disk as last read or written
    std::size_t contentHash = 0;

    std::string raw;
    std::vector<std::string> owned;
    std::vector<Line> lines;
    std::uint32_t head = kNone, tail = kNone;
    std::vector<std::uint32_t> headers;  // header lines in file order
    // Sections looked up so far, by folded name; found == false: no such section.
    std::unordered_map<std::string, Section> sections;

    void Clear() {
        exists = false;
        loadError = 0;
        dirty = false;
        contentSize = contentHash = 0;
        raw.clear();
        raw.shrink_to_fit();
        owned.clear();
        lines.clear();
        lines.shrink_to_fit();
        head = tail = kNone;
        headers.clear();
        sections.clear();
    }

    std::string_view Text(const Line& l) const {
        if (l.owned) return owned[l.off];
        return std::string_view(raw).substr(l.off, l.len);
    }
    std::string_view NameOf(std::uint32_t l) const { return Classify(Text(lines[l])).name; }

    void Link(std::uint32_t after, std::uint32_t n) {
        Line& l = lines[n];
        l.prev = after;
        l.next = after == kNone ? head : lines[after].next;
        if (l.next != kNone) lines[l.next].prev = n; else tail = n;
        if (after != kNone) lines[after].next = n; else head = n;
    }

    void Unlink(std::uint32_t n) {
        Line& l = lines[n];
        if (l.prev != kNone) lines[l.prev].next = l.next; else head = l.next;
        if (l.next != kNone) lines[l.next].prev = l.prev; else tail = l.prev;
        l.prev = l.next = kNone;
    }

    std::uint32_t Make(std::string text, Kind kind) {
        Line l;
        l.off = static_cast<std::uint32_t>(owned.size());
        l.kind = kind;
        l.eol = Eol::kCrlf;
        l.owned = true;
        owned.push_back(std::move(text));
        lines.push_back(l);
        return static_cast<std::uint32_t>(lines.size() - 1);
    }

    void Parse() {
        const std::size_t n = raw.size();
        std::size_t pos = 0;
        // One line per line feed at most (filler runs share one): the table in one block.
        lines.reserve(static_cast<std::size_t>(std::count(raw.begin(), raw.end(), '\n')) + 2);
        auto push = [&](const Line& l) {
            lines.push_back(l);
            const auto idx = static_cast<std::uint32_t>(lines.size() - 1);
            Link(tail, idx);
            return idx;
        };
        if (n >= 3 && raw.compare(0, 3, "\xEF\xBB\xBF") == 0) {
            Line bom;
            bom.len = 3;
            bom.kind = Kind::kBom;
            push(bom);
            pos = 3;
        }
        while (pos < n) {
            const void* nl = std::memchr(raw.data() + pos, '\n', n - pos);
            const std::size_t end = nl ? static_cast<std::size_t>(static_cast<const char*>(nl) - raw.data()) : n;
            std::size_t contentEnd = end;
            Eol eol = Eol::kMissing;
            if (nl) {
                eol = Eol::kLf;
                if (end > pos && raw[end - 1] == '\r') {
                    eol = Eol::kCrlf;
                    --contentEnd;
                }
            }
            const Kind kind = Classify(std::string_view(raw).substr(pos, contentEnd - pos)).kind;
            if (kind == Kind::kFiller && tail != kNone && lines[tail].kind == Kind::kFiller) {
                lines[tail].len = static_cast<std::uint32_t>(contentEnd - lines[tail].off);
                lines[tail].eol = eol;
            } else {
                Line l;
                l.off = static_cast<std::uint32_t>(pos);
                l.len = static_cast<std::uint32_t>(contentEnd - pos);
                l.kind = kind;
                l.eol = eol;
                const std::uint32_t idx = push(l);
                if (kind == Kind::kHeader) headers.push_back(idx);
            }
            pos = nl ? end + 1 : n;
        }
    }

    // --- keys of a section ---

    KeySlot* FindSlot(Section& s, std::string_view name) {
        if (s.slots.empty()) return nullptr;
        const std::uint32_t h = NameHash(name);
        const std::size_t mask = s.slots.size() - 1;
        for (std::size_t i = h & mask;; i = (i + 1) & mask) {
            KeySlot& slot = s.slots[i];
            if (slot.line == kEmpty) return nullptr;
            if (slot.line != kRemoved && (slot.hash & ~kDuplicates) == h && FoldEqual(NameOf(slot.line), name)) {
                return &slot;
            }
        }
    }

    void PlaceSlot(Section& s, std::uint32_t line, std::uint32_t hash) {
        const std::size_t mask = s.slots.size() - 1;
        std::size_t i = hash & mask;
        while (s.slots[i].line != kEmpty && s.slots[i].line != kRemoved) i = (i + 1) & mask;
        if (s.slots[i].line == kEmpty) ++s.used;
        s.slots[i] = KeySlot{line, hash};
    }

    void Rehash(Section& s, std::size_t size) {
        std::vector<KeySlot> old;
        old.swap(s.slots);
        s.slots.assign(size, KeySlot{});
        s.used = 0;
        for (const KeySlot& k : old) {
            if (k.line < kRemoved) PlaceSlot(s, k.line, k.hash);
        }
    }

    // Records key line l; a later line of a name already recorded only marks it.
    void AddSlot(Section& s, std::uint32_t l) {
        if ((std::size_t{s.used} + 1) * 4 > s.slots.size() * 3) Rehash(s, std::max<std::size_t>(16, s.slots.size() * 2));
        const std::string_view name = NameOf(l);
        if (KeySlot* k = FindSlot(s, name)) {
            k->hash |= kDuplicates;
            return;
        }
        PlaceSlot(s, l, NameHash(name));
    }

    void Build(Section& s, std::uint32_t header) {
        s.found = true;
        s.header = s.lastKey = header;
        for (std::uint32_t l = lines[header].next; l != kNone && lines[l].kind != Kind::kHeader; l = lines[l].next) {
            if (lines[l].kind != Kind::kKey) continue;
            s.lastKey = l;
            AddSlot(s, l);
        }
    }

    // The first section of that name, or null.
    Section* FindSection(std::string_view name, std::string* foldedOut = nullptr) {
        const std::string folded = Fold(Trim(name));
        auto [it, inserted] = sections.try_emplace(folded);
        if (inserted) {
            for (std::uint32_t h : headers) {
                if (FoldEqual(NameOf(h), folded)) {
                    Build(it->second, h);
                    break;
                }
            }
        }
        if (foldedOut) *foldedOut = folded;
        return it->second.found ? &it->second : nullptr;
    }

    // The header line of the first section of that name, or kNone, without building
    // the section's key index.
    std::uint32_t FindHeader(std::string_view name) const {
        const std::string folded = Fold(Trim(name));
        if (auto it = sections.find(folded); it != sections.end()) return it->second.found ? it->second.header : kNone;
        for (std::uint32_t h : headers) {
            if (FoldEqual(NameOf(h), folded)) return h;
        }
        return kNone;
    }

    std::uint32_t FindKey(Section& s, std::string_view key) {
        const KeySlot* k = FindSlot(s, Trim(key));
        return k ? k->line : kNone;
    }

    // --- edits ---

    // A line that gets a follower must end with a line end of its own.
    void EndLine(std::uint32_t l) {
        if (l != kNone && lines[l].eol == Eol::kMissing && lines[l].kind != Kind::kBom) lines[l].eol = Eol::kCrlf;
    }

    void AddSection(std::string_view name, std::string_view key, std::string_view value) {
        EndLine(tail);
        const std::uint32_t h = Make(Joined("[", name, "]"), Kind::kHeader);
        Link(tail, h);
        headers.push_back(h);
        const std::uint32_t k = Make(Joined(key, "=", value), Kind::kKey);
        Link(h, k);
        Section& s = sections[Fold(name)];
        s = Section{};
        s.found = true;
        s.header = h;
        s.lastKey = k;
        AddSlot(s, k);
    }

    void AddKey(Section& s, std::string_view key, std::string_view value) {
        EndLine(s.lastKey);
        const std::uint32_t k = Make(Joined(key, "=", value), Kind::kKey);
        Link(s.lastKey, k);
        s.lastKey = k;
        AddSlot(s, k);
    }

    void Replace(std::uint32_t l, std::string text) {
        Line& line = lines[l];
        line.off = static_cast<std::uint32_t>(owned.size());
        line.len = 0;
        line.owned = true;
        owned.push_back(std::move(text));
    }

    void RemoveKey(Section& s, std::uint32_t l) {
        const std::string name(NameOf(l));
        KeySlot* k = FindSlot(s, name);
        if (k->hash & kDuplicates) {
            // The next line of that name, if any, becomes the first.
            std::uint32_t next = lines[l].next;
            while (next != kNone && lines[next].kind != Kind::kHeader &&
                   !(lines[next].kind == Kind::kKey && FoldEqual(NameOf(next), name))) {
                next = lines[next].next;
            }
            k->line = next != kNone && lines[next].kind == Kind::kKey ? next : kRemoved;
        } else {
            k->line = kRemoved;
        }
        if (s.lastKey == l) {
            std::uint32_t p = lines[l].prev;
            while (lines[p].kind != Kind::kKey && lines[p].kind != Kind::kHeader) p = lines[p].prev;
            s.lastKey = p;
        }
        Unlink(l);
    }

    void RemoveSection(const std::string& folded) {
        const std::uint32_t header = sections[folded].header;
        std::uint32_t l = header;
        do {
            const std::uint32_t next = lines[l].next;
            Unlink(l);
            l = next;
        } while (l != kNone && lines[l].kind != Kind::kHeader);
        headers.erase(std::find(headers.begin(), headers.end(), header));
        sections.erase(folded);  // a later section of that name is found on the next lookup
    }

    std::string Serialize() const {
        std::string out;
        std::size_t size = 0;
        for (std::uint32_t l = head; l != kNone; l = lines[l].next) size += Text(lines[l]).size() + 2;
        out.reserve(size);
        for (std::uint32_t l = head; l != kNone; l = lines[l].next) {
            out += Text(lines[l]);
            if (lines[l].eol == Eol::kLf) out += '\n';
            else if (lines[l].eol == Eol::kCrlf) out += "\r\n";
        }
        return out;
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

// Reads a regular file whole; 0 or an errno value (EISDIR, EINVAL for other kinds).
int ReadAll(const std::string& path, std::string& out, struct stat& st) {
    out.clear();
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) return errno;
    int err = 0;
    if (::fstat(fd, &st) != 0) {
        err = errno;
    } else if (!S_ISREG(st.st_mode)) {
        err = S_ISDIR(st.st_mode) ? EISDIR : EINVAL;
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

std::size_t ContentHash(std::string_view bytes) {
    return std::hash<std::string_view>{}(bytes);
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
    const bool known = f.loaded && f.exists && !f.loadError;
    if (known && f.sig == SigOf(st) && f.sig.mtime + kRacyNs <= f.verifiedAt) return;

    const std::int64_t started = NowNs();
    std::string bytes;
    const int err = ReadAll(path, bytes, st);
    if (err == ENOENT || err == ENOTDIR) {
        f.Clear();
        f.loaded = true;
        return;
    }
    if (err) {
        f.Clear();
        f.loaded = true;
        f.exists = true;
        f.loadError = err;
        return;
    }
    // A timestamp too close to the last look may hide a change, and a new timestamp
    // need not mean new bytes: compare the bytes.
    if (known && bytes.size() == f.contentSize && ContentHash(bytes) == f.contentHash) {
        f.sig = SigOf(st);
        f.verifiedAt = started;
        return;
    }
    ++counters_.loads;
    f.Clear();
    f.loaded = true;
    f.exists = true;
    f.raw = std::move(bytes);
    f.contentSize = f.raw.size();
    f.contentHash = ContentHash(f.raw);
    f.sig = SigOf(st);
    f.verifiedAt = started;
    f.Parse();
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
    std::string out = f.Serialize();

    // Replace the file a symbolic link points at, not the link.
    std::string target = path;
    struct stat st;
    if (::lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode)) {
        if (char* real = ::realpath(path.c_str(), nullptr)) {
            target = real;
            std::free(real);
        }
    }
    const std::size_t slash = target.rfind('/');
    const std::string dir = slash == std::string::npos ? "." : (slash == 0 ? "/" : target.substr(0, slash));
    const std::string base = slash == std::string::npos ? target : target.substr(slash + 1);
    struct stat old;
    const bool haveOld = ::stat(target.c_str(), &old) == 0;

    auto fault = [&](WriteStage stage) { return faultHook_ ? faultHook_(stage) : 0; };
    std::string temp;
    int fd = -1;
    int err = fault(WriteStage::kOpen);
    for (int attempt = 0; !err && fd < 0; ++attempt) {
        temp = dir + "/." + base + "." + std::to_string(::getpid()) + "." + std::to_string(attempt) + ".tmp";
        fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOCTTY, 0666);
        if (fd < 0 && (errno != EEXIST || attempt >= 100)) err = errno;
    }
    if (fd < 0) {
        f.Clear();
        f.loaded = false;
        return err;
    }
    if (haveOld) {
        // Best effort: owner first (changing it may clear mode bits), then the mode.
        [[maybe_unused]] const int owned = ::fchown(fd, old.st_uid, old.st_gid);
        [[maybe_unused]] const int moded = ::fchmod(fd, old.st_mode & 07777);
    }
    err = fault(WriteStage::kWrite);
    for (std::size_t done = 0; !err && done < out.size();) {
        const ssize_t r = ::write(fd, out.data() + done, std::min(out.size() - done, kChunk));
        if (r < 0 && errno == EINTR) continue;
        if (r <= 0) err = r < 0 ? errno : EIO;
        else done += static_cast<std::size_t>(r);
    }
    if (!err && durable_) {
        err = fault(WriteStage::kSync);
        if (!err && ::fsync(fd) != 0) err = errno;
    }
    if (::close(fd) != 0 && !err) err = errno;
    if (!err) {
        err = fault(WriteStage::kRename);
        if (!err && ::rename(temp.c_str(), target.c_str()) != 0) err = errno;
    }
    if (err) {
        ::unlink(temp.c_str());
        f.Clear();
        f.loaded = false;
        return err;
    }
    if (durable_) {
        const int dfd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (dfd >= 0) {
            [[maybe_unused]] const int synced = ::fsync(dfd);  // the rename is done either way
            ::close(dfd);
        }
    }
    ++counters_.commits;
    if (cleanedDirs_.insert(dir + "/" + base).second) RemoveLeftoverTemporaries(dir, base);
    // The parsed copy is what the file now holds.
    f.exists = true;
    f.dirty = false;
    f.contentSize = out.size();
    f.contentHash = ContentHash(out);
    if (::stat(path.c_str(), &st) == 0) f.sig = SigOf(st);
    f.verifiedAt = started;
    return 0;
}

namespace {

// The value as a read into a buffer of size bytes gives it (size >= 1): blanks
// dropped, cut at a NUL byte, a matching pair of quotes removed and cut to size - 1
// bytes. As the Windows functions do, the closing quote is dropped after the value
// is cut to the buffer.
std::string_view ReadValue(std::string_view v, std::uint32_t size) {
    v = Trim(v.substr(0, v.find('\0')));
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

std::uint32_t ProfileStore::Read(const std::string& path, std::string_view section, std::string_view key,
                                 char* buffer, std::uint32_t size) {
    ++counters_.reads;
    if (size == 0 || !buffer) return 0;
    buffer[0] = '\0';
    File& f = Access(path);
    Section* s = f.FindSection(section);
    if (!s) return 0;
    const std::uint32_t l = f.FindKey(*s, key);
    if (l == kNone) return 0;
    const std::string_view v = ReadValue(Classify(f.Text(f.lines[l])).value, size);
    std::memcpy(buffer, v.data(), v.size());
    buffer[v.size()] = '\0';
    return static_cast<std::uint32_t>(v.size());
}

void ProfileStore::WalkSection(const std::string& path, std::string_view section, std::uint32_t size,
                               const KeyVisitor& visit) {
    ++counters_.sectionWalks;
    if (size == 0) return;
    File& f = Access(path);
    // The lines from the header on: the section's key index is not needed (nor built).
    const std::uint32_t header = f.FindHeader(section);
    if (header == kNone) return;
    for (std::uint32_t l = f.lines[header].next; l != kNone && f.lines[l].kind != Kind::kHeader;
         l = f.lines[l].next) {
        if (f.lines[l].kind != Kind::kKey) continue;
        const Parsed p = Classify(f.Text(f.lines[l]));
        visit(p.name, ReadValue(p.value, size));
    }
}

int ProfileStore::Write(const std::string& path, std::string_view section, std::string_view key,
                        std::string_view value) {
    ++counters_.writes;
    const std::string_view name = Trim(key);
    if (!StorableText(section) || !StorableText(key) || !StorableText(value) ||
        name.find('=') != std::string_view::npos || (!name.empty() && (name[0] == ';' || name[0] == '['))) {
        return EINVAL;
    }
    File& f = Access(path);
    if (f.loadError) return f.loadError;
    Section* s = f.FindSection(section);
    if (!s) {
        f.AddSection(Trim(section), name, value);
        return Changed(f, path);
    }
    const std::uint32_t l = f.FindKey(*s, name);
    if (l != kNone) {
        const Parsed p = Classify(f.Text(f.lines[l]));
        if (Trim(p.value) == value) return 0;
        f.Replace(l, Joined(p.name, "=", value));
    } else {
        f.AddKey(*s, name, value);
    }
    return Changed(f, path);
}

int ProfileStore::Delete(const std::string& path, std::string_view section, std::string_view key) {
    ++counters_.deletes;
    File& f = Access(path);
    if (f.loadError) return f.loadError;
    Section* s = f.FindSection(section);
    if (!s) return 0;
    const std::uint32_t l = f.FindKey(*s, key);
    if (l == kNone) return 0;
    f.RemoveKey(*s, l);
    return Changed(f, path);
}

int ProfileStore::DeleteSection(const std::string& path, std::string_view section) {
    ++counters_.sectionDeletes;
    File& f = Access(path);
    if (f.loadError) return f.loadError;
    std::string folded;
    if (!f.FindSection(section, &folded)) return 0;
    f.RemoveSection(folded);
    return Changed(f, path);
}

std::vector<std::uint32_t> ProfileStore::NumericKeys(const std::string& path, std::string_view section,
                                                     std::uint32_t first, std::uint32_t last) {
    ++counters_.keyListings;
    std::vector<std::uint32_t> out;
    File& f = Access(path);
    Section* s = f.FindSection(section);
    if (!s) return out;
    for (const KeySlot& slot : s->slots) {
        std::uint32_t k;
        if (slot.line < kRemoved && CanonicalDecimal(f.NameOf(slot.line), k) && k >= first && k <= last) {
            out.push_back(k);
        }
    }
    std::sort(out.begin(), out.end());
    return out;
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

void ProfileStore::Forget() {
    files_.clear();
}
