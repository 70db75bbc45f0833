#include "platform/ini_text.h"

#include <algorithm>
#include <cstring>
#include <unordered_map>

#include "platform/cp1251.h"

namespace {

constexpr std::uint32_t kNone = UINT32_MAX;
enum class Kind : std::uint8_t { kBom, kFiller, kHeader, kKey };
enum class Eol : std::uint8_t { kMissing, kLf, kCrlf, kCr };

bool IsBlank(unsigned char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f' || c == 0x1a; }

std::string_view Trim(std::string_view s) {
    std::size_t b = 0, e = s.size();
    while (b < e && IsBlank(static_cast<unsigned char>(s[b]))) ++b;
    while (e > b && IsBlank(static_cast<unsigned char>(s[e - 1]))) --e;
    return s.substr(b, e - b);
}

std::string Fold(std::string_view s) {
    std::string out(s);
    for (char& c : out) c = static_cast<char>(FoldCase1251(static_cast<unsigned char>(c)));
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
    // The last "]" closes the name, so "[a]b] x" is a header named "a]b". Without a "]" the line
    // is tried as a key: "[a=1" is a key named "[a".
    if (text[i] == '[') {
        const std::size_t close = text.rfind(']');
        if (close != std::string_view::npos && close > i) {
            p.kind = Kind::kHeader;
            p.name = Trim(text.substr(i + 1, close - i - 1));
            return p;
        }
    }
    // The first "=" splits the line: "a = b=c" gives the name "a" and the value " b=c". "=x" is a
    // key with an empty name.
    const std::size_t eq = text.find('=', i);
    if (eq == std::string_view::npos) return p;
    p.kind = Kind::kKey;
    p.name = Trim(text.substr(i, eq - i));
    p.value = text.substr(eq + 1);
    return p;
}

std::string Joined(std::string_view a, std::string_view b, std::string_view c) {
    std::string out;
    out.reserve(a.size() + b.size() + c.size());
    out.append(a).append(b).append(c);
    return out;
}

// One line of the file, or a run of filler lines kept as one piece. The text is
// raw[off, off + len) or, for a line the store made, owned[off].
struct Line {
    // Offsets have 32 bits, so a loaded text must stay below 4 GiB.
    std::uint32_t off = 0;
    std::uint32_t len = 0;
    std::uint32_t prev = kNone;
    std::uint32_t next = kNone;
    Kind kind = Kind::kFiller;
    Eol eol = Eol::kMissing;
    bool owned = false;
};

constexpr std::uint32_t kDuplicates = 0x80000000u;  // flag in KeySlot::hash

std::uint32_t NameHash(std::string_view name) {
    std::uint32_t h = 2166136261u;
    for (char c : name) h = (h ^ FoldCase1251(static_cast<unsigned char>(c))) * 16777619u;
    // FNV-1a's low bits, which pick the slot, follow the last characters closely
    // (numbered keys differ in their last digits): mixed so that they spread.
    h ^= h >> 16;
    h *= 0x85ebca6bu;
    h ^= h >> 13;
    h *= 0xc2b2ae35u;
    h ^= h >> 16;
    return h & ~kDuplicates;
}

// Open-addressing table of the first key line of each name in a section.
constexpr std::uint32_t kEmpty = UINT32_MAX;
// Marks a slot whose key is gone. It cannot become kEmpty, because a search stops there and would
// miss keys placed further along. Real line numbers lie below both marks, so "line < kRemoved"
// tests for a live slot.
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
    bool repeats = false;    // some name has more than one key line
    std::uint32_t lastHit = kNone;  // the key line last found
};

// The text after the first "=" of a key line, cut at a NUL byte, without blanks.
std::string_view ValueText(std::string_view v) { return Trim(v.substr(0, v.find('\0'))); }
std::string_view ValueOf(std::string_view line) { return ValueText(Classify(line).value); }

// The lines of a text straight from its bytes: each line's start, the end of its
// content and its line end (CR LF, LF or a lone CR, as the Windows functions read
// them). The next CR and LF are each looked for again only once passed, so that a
// file of CR-only lines is read in one pass too.
class RawLines {
public:
    RawLines(std::string_view raw, std::size_t pos, std::ptrdiff_t nextLf = -1, std::ptrdiff_t nextCr = -1)
        : raw_(raw), pos_(pos), nextLf_(nextLf), nextCr_(nextCr) {}
    bool Next(std::size_t& start, std::size_t& contentEnd, Eol& eol) {
        const std::size_t n = raw_.size();
        if (pos_ >= n) return false;
        Seek('\n', nextLf_);
        Seek('\r', nextCr_);
        start = pos_;
        contentEnd = static_cast<std::size_t>(std::min(nextLf_, nextCr_));
        eol = Eol::kMissing;
        pos_ = n;
        if (contentEnd < n && raw_[contentEnd] == '\n') {
            eol = Eol::kLf, pos_ = contentEnd + 1;
        } else if (contentEnd + 1 < n && raw_[contentEnd + 1] == '\n') {
            eol = Eol::kCrlf, pos_ = contentEnd + 2;
        } else if (contentEnd < n) {
            eol = Eol::kCr, pos_ = contentEnd + 1;
        }
        return true;
    }
    std::string_view Next() {
        std::size_t start, end;
        Eol eol;
        if (!Next(start, end, eol)) return {};
        return raw_.substr(start, end - start);
    }
    bool AtEnd() const { return pos_ >= raw_.size(); }
    std::size_t pos() const { return pos_; }
    std::ptrdiff_t nextLf() const { return nextLf_; }
    std::ptrdiff_t nextCr() const { return nextCr_; }

private:
    void Seek(char c, std::ptrdiff_t& at) {
        if (at >= static_cast<std::ptrdiff_t>(pos_)) return;
        const void* p = std::memchr(raw_.data() + pos_, c, raw_.size() - pos_);
        at = p ? static_cast<const char*>(p) - raw_.data() : static_cast<std::ptrdiff_t>(raw_.size());
    }
    std::string_view raw_;
    std::size_t pos_;
    std::ptrdiff_t nextLf_, nextCr_;
};

// Where the lines of a text begin: after a UTF-8 byte-order mark, kept as a piece of
// its own.
std::size_t FirstLine(std::string_view raw) { return raw.substr(0, 3) == "\xEF\xBB\xBF" ? 3 : 0; }

// A name that a key line beginning with its bytes and "=" has as its name: not
// empty, no "=", no blank at either end, not starting like a comment or a header.
bool PlainName(std::string_view name) {
    return !name.empty() && name.find('=') == std::string_view::npos && name[0] != ';' && name[0] != '[' &&
           !IsBlank(static_cast<unsigned char>(name.front())) && !IsBlank(static_cast<unsigned char>(name.back()));
}

constexpr std::size_t EolSize(Eol e) { return e == Eol::kCrlf ? 2 : e == Eol::kMissing ? 0 : 1; }

}  // namespace

bool CanonicalDecimal(std::string_view s, std::uint32_t& value) {
    // Ten digits are enough for 4294967295 and cannot overflow the 64-bit sum; larger ten-digit
    // numbers are refused below. "0" fails the leading-zero test.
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

struct IniText::Impl {
    std::string raw;
    std::vector<std::string> owned;
    std::vector<Line> lines;
    std::uint32_t head = kNone, tail = kNone;
    std::vector<std::uint32_t> headers;  // header lines in file order
    // Sections looked up so far, by folded name; found == false: no such section.
    std::unordered_map<std::string, Section> sections;
    // The last lookup by the name as it was given: a run of edits in one section
    // (a list's save) folds and hashes its name once.
    std::string lastName;
    Section* lastSection = nullptr;
    bool lastValid = false;

    void Forget() { lastValid = false; }

    void Clear() {
        Forget();
        parsed = false;
        rawCost = 0;
        rawHeaders.clear();
        rawHeadersKnown = false;
        raw.clear();
        raw.shrink_to_fit();
        owned.clear();
        lines.clear();
        lines.shrink_to_fit();
        head = tail = kNone;
        headers.clear();
        sections.clear();
    }

    // The view must not be kept across Make or Replace: appending to owned can move its strings,
    // and a short string keeps its characters inside the string object.
    std::string_view Text(const Line& l) const {
        if (l.owned) return owned[l.off];
        return std::string_view(raw).substr(l.off, l.len);
    }
    std::string_view NameOf(std::uint32_t l) const { return Classify(Text(lines[l])).name; }

    // Puts line n behind `after`, or at the front when that is kNone. The follower is read before
    // the neighbour's link is overwritten.
    void Link(std::uint32_t after, std::uint32_t n) {
        Line& l = lines[n];
        l.prev = after;
        l.next = after == kNone ? head : lines[after].next;
        if (l.next != kNone) lines[l.next].prev = n;
        else tail = n;
        if (after != kNone) lines[after].next = n;
        else head = n;
    }

    // Takes the line out of the list but leaves its entry in the vector. Its own links are reset,
    // so a caller that walks on must read next beforehand.
    void Unlink(std::uint32_t n) {
        Line& l = lines[n];
        if (l.prev != kNone) lines[l.prev].next = l.next;
        else head = l.next;
        if (l.next != kNone) lines[l.next].prev = l.prev;
        else tail = l.prev;
        l.prev = l.next = kNone;
    }

    // The new line is not in the list until the caller links it. Growing the vector invalidates
    // references to its elements, so callers keep the number.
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
        parsed = true;
        // One line per line feed at most (filler runs share one): the table in one block.
        lines.reserve(static_cast<std::size_t>(std::count(raw.begin(), raw.end(), '\n')) + 2);
        auto push = [&](const Line& l) {
            lines.push_back(l);
            const auto idx = static_cast<std::uint32_t>(lines.size() - 1);
            Link(tail, idx);
            return idx;
        };
        const std::size_t first = FirstLine(raw);
        if (first != 0) {
            Line bom;
            bom.len = 3;
            bom.kind = Kind::kBom;
            push(bom);
        }
        RawLines split(raw, first);
        std::size_t pos, contentEnd;
        Eol eol;
        while (split.Next(pos, contentEnd, eol)) {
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
        }
    }

    // Until the line table is needed, lookups, walks and a key's write work on the
    // bytes as they lie: a file read for one pass over a section, or read for a few
    // keys and written for one, never gets a table. The table is made for a listing,
    // a removal, and once the lookups without it have read more than twice the text
    // (a key's write moving the bytes after it counts an eighth of them).
    bool parsed = false;
    std::size_t rawCost = 0;
    static constexpr std::size_t kRawSlack = 64 * 1024;
    bool Raw() const { return !parsed && rawCost <= 2 * raw.size() + kRawSlack; }
    Impl& Table() {
        if (!parsed) Parse();
        return *this;
    }

    // Whether the line that ends at byte `end` (after its line end) has no line end:
    // the last line of a text that ends without one.
    bool LacksEnd(std::size_t end) const {
        return end == raw.size() && raw.size() > FirstLine(raw) && raw.back() != '\n' && raw.back() != '\r';
    }

    // Without the table, once a section was looked for and is not there (the text
    // read to its end): every header's name and the byte after its line, so that the
    // next lookups do not read the whole text again. Kept in step with a key's write;
    // a new section dropped until the next miss.
    struct RawHeader {
        std::size_t nameOff, nameLen, after;
    };
    std::vector<RawHeader> rawHeaders;
    bool rawHeadersKnown = false;

    // The headers after byte `at` moved by `delta` bytes (a key line's write).
    void ShiftRawHeaders(std::size_t at, std::ptrdiff_t delta) {
        for (RawHeader& h : rawHeaders) {
            if (h.after <= at) continue;
            h.nameOff = static_cast<std::size_t>(static_cast<std::ptrdiff_t>(h.nameOff) + delta);
            h.after = static_cast<std::size_t>(static_cast<std::ptrdiff_t>(h.after) + delta);
        }
    }

    // Without the table: the byte position after the header line of the first section
    // of that name, or npos.
    std::size_t RawSection(std::string_view name) {
        const std::string folded = Fold(Trim(name));
        if (rawHeadersKnown) {
            for (const RawHeader& h : rawHeaders) {
                if (EqualIgnoringCase1251(std::string_view(raw).substr(h.nameOff, h.nameLen), folded)) return h.after;
            }
            return std::string::npos;
        }
        std::vector<RawHeader> seen;
        // Only a line whose first byte after blanks is "[" can be a header: the "["s
        // are looked for, not the lines. A line begins after a LF, after a CR with no
        // LF after it, or at the first line; a CR is a line end, never a blank.
        const std::size_t first = FirstLine(raw);
        for (std::size_t at = first; at < raw.size(); ++at) {
            const void* hit = std::memchr(raw.data() + at, '[', raw.size() - at);
            if (!hit) break;
            at = static_cast<std::size_t>(static_cast<const char*>(hit) - raw.data());
            std::size_t start = at;
            while (start > first && raw[start - 1] != '\r' && IsBlank(static_cast<unsigned char>(raw[start - 1])))
                --start;
            if (start > first && raw[start - 1] != '\n' && raw[start - 1] != '\r') continue;
            RawLines split(raw, start);
            const Parsed p = Classify(split.Next());
            if (p.kind != Kind::kHeader) continue;
            if (EqualIgnoringCase1251(p.name, folded)) {
                rawCost += split.pos();
                return split.pos();
            }
            seen.push_back(RawHeader{static_cast<std::size_t>(p.name.data() - raw.data()), p.name.size(), split.pos()});
        }
        rawCost += raw.size();
        rawHeaders = std::move(seen);
        rawHeadersKnown = true;
        return std::string::npos;
    }

    // Without the table: the first key line of that name in the section whose lines
    // start at `at` (its content [start, end)), or where a new key goes (after the
    // section's last key line, or its header): `start` = npos and `end` that place.
    struct RawKey {
        std::size_t start = std::string::npos, end = 0;
        Parsed line;
    };
    RawKey FindRawKey(std::size_t at, std::string_view name) {
        RawKey k;
        k.end = at;
        RawLines split(raw, at);
        std::size_t start, end;
        Eol eol;
        while (split.Next(start, end, eol)) {
            const Parsed p = Classify(std::string_view(raw).substr(start, end - start));
            if (p.kind == Kind::kHeader) break;
            if (p.kind != Kind::kKey) continue;
            if (EqualIgnoringCase1251(p.name, name)) {
                k.start = start, k.end = end, k.line = p;
                break;
            }
            k.end = split.pos();
        }
        rawCost += split.pos() - at;
        return k;
    }

    bool RawFind(std::string_view section, std::string_view key, std::string_view& value) {
        const std::size_t at = RawSection(section);
        if (at == std::string::npos) return false;
        const RawKey k = FindRawKey(at, Trim(key));
        if (k.start == std::string::npos) return false;
        value = ValueText(k.line.value);
        return true;
    }

    // Set on the bytes, with the edits the table makes: the key's line rewritten with
    // its line end kept, a new key after the section's last key, a new section at the
    // end; a line that gets a follower gets a CR LF when it has no line end.
    bool RawSet(std::string_view section, std::string_view name, std::string_view value) {
        const std::size_t at = RawSection(section);
        if (at == std::string::npos) {
            std::string add = LacksEnd(raw.size()) ? "\r\n" : "";
            add.append("[").append(Trim(section)).append("]\r\n").append(name).append("=").append(value).append("\r\n");
            raw += add;
            rawHeaders.clear();
            rawHeadersKnown = false;
            return true;
        }
        const RawKey k = FindRawKey(at, name);
        if (k.start != std::string::npos) {
            if (Trim(k.line.value) == value) return false;
            const std::string line = Joined(k.line.name, "=", value);
            rawCost += (raw.size() - k.start) / 8;
            raw.replace(k.start, k.end - k.start, line);
            ShiftRawHeaders(k.start, static_cast<std::ptrdiff_t>(line.size()) -
                                         static_cast<std::ptrdiff_t>(k.end - k.start));
            return true;
        }
        std::string add = LacksEnd(k.end) ? "\r\n" : "";
        add.append(name).append("=").append(value).append("\r\n");
        rawCost += (raw.size() - k.end) / 8;
        raw.insert(k.end, add);
        ShiftRawHeaders(k.end, static_cast<std::ptrdiff_t>(add.size()));
        return true;
    }

    // --- keys of a section ---

    // Whether key line l is named `name` (trimmed). A line that starts with the name's
    // own bytes and "=" is (for a name that Classify reads back as itself), without
    // classifying the line; any other is compared as Classify reads it.
    bool Named(std::uint32_t l, std::string_view name, bool plain) const {
        if (plain) {
            const std::string_view t = Text(lines[l]);
            if (t.size() > name.size() && t[name.size()] == '=' && t.compare(0, name.size(), name) == 0) return true;
        }
        return EqualIgnoringCase1251(NameOf(l), name);
    }

    KeySlot* FindSlot(Section& s, std::string_view name) {
        if (s.slots.empty()) return nullptr;
        const std::uint32_t h = NameHash(name);
        const bool plain = PlainName(name);
        const std::size_t mask = s.slots.size() - 1;
        for (std::size_t i = h & mask;; i = (i + 1) & mask) {
            KeySlot& slot = s.slots[i];
            if (slot.line == kEmpty) return nullptr;
            if (slot.line != kRemoved && (slot.hash & ~kDuplicates) == h && Named(slot.line, name, plain)) {
                return &slot;
            }
        }
    }

    // Does not look for the name: the caller must know that it is absent and that a slot is free.
    // Reusing a removed slot leaves `used` as it was.
    void PlaceSlot(Section& s, std::uint32_t line, std::uint32_t hash) {
        const std::size_t mask = s.slots.size() - 1;
        std::size_t i = hash & mask;
        while (s.slots[i].line != kEmpty && s.slots[i].line != kRemoved) i = (i + 1) & mask;
        if (s.slots[i].line == kEmpty) ++s.used;
        s.slots[i] = KeySlot{line, hash};
    }

    // Moves the live slots and drops the removed ones. Stored hashes are reused with their
    // duplicate flag, so no line is parsed again.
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
        if ((std::size_t{s.used} + 1) * 4 > s.slots.size() * 3)
            Rehash(s, std::max<std::size_t>(16, s.slots.size() * 2));
        const std::string_view name = NameOf(l);
        if (KeySlot* k = FindSlot(s, name)) {
            k->hash |= kDuplicates;
            s.repeats = true;
            return;
        }
        PlaceSlot(s, l, NameHash(name));
    }

    void Build(Section& s, std::uint32_t header) {
        s.found = true;
        s.header = s.lastKey = header;
        // Must run in file order: AddSlot keeps the first line it is given for a name, which is
        // how the first duplicate wins.
        for (std::uint32_t l = lines[header].next; l != kNone && lines[l].kind != Kind::kHeader; l = lines[l].next) {
            if (lines[l].kind != Kind::kKey) continue;
            s.lastKey = l;
            AddSlot(s, l);
        }
    }

    // The first section of that name, or null.
    Section* FindSection(std::string_view name, std::string* foldedOut = nullptr) {
        if (!foldedOut && lastValid && name == lastName) return lastSection;
        const std::string folded = Fold(Trim(name));
        auto [it, inserted] = sections.try_emplace(folded);
        if (inserted) {
            for (std::uint32_t h : headers) {
                if (EqualIgnoringCase1251(NameOf(h), folded)) {
                    Build(it->second, h);
                    break;
                }
            }
        }
        if (foldedOut) *foldedOut = folded;
        // Map nodes stay where they are; an edit that adds or drops a section forgets this.
        lastName.assign(name);
        lastSection = it->second.found ? &it->second : nullptr;
        lastValid = true;
        return lastSection;
    }

    // The header line of the first section of that name, or kNone, without building
    // the section's key index.
    std::uint32_t FindHeader(std::string_view name) const {
        const std::string folded = Fold(Trim(name));
        if (auto it = sections.find(folded); it != sections.end()) return it->second.found ? it->second.header : kNone;
        for (std::uint32_t h : headers) {
            if (EqualIgnoringCase1251(NameOf(h), folded)) return h;
        }
        return kNone;
    }

    std::uint32_t FindKey(Section& s, std::string_view key) {
        const std::string_view name = Trim(key);
        // Where no name repeats, a key line of that name is the first: the key line
        // after the one last found is tried before the table (a list's keys in order).
        if (!s.repeats && s.lastHit != kNone && PlainName(name)) {
            std::uint32_t l = lines[s.lastHit].next;
            if (l != kNone && lines[l].kind == Kind::kFiller) l = lines[l].next;
            if (l != kNone && lines[l].kind == Kind::kKey) {
                const std::string_view t = Text(lines[l]);
                if (t.size() > name.size() && t[name.size()] == '=' && t.compare(0, name.size(), name) == 0)
                    return s.lastHit = l;
            }
        }
        const KeySlot* k = FindSlot(s, name);
        if (!k) return kNone;
        return s.lastHit = k->line;
    }

    // --- edits ---

    // A line that gets a follower must end with a line end of its own.
    void EndLine(std::uint32_t l) {
        // Adding a key to the text "[a]" thus gives "[a]\r\nk=1\r\n" instead of joining both on
        // one line. The byte-order mark is left out, as a line end there would add an empty line.
        if (l != kNone && lines[l].eol == Eol::kMissing && lines[l].kind != Kind::kBom) lines[l].eol = Eol::kCrlf;
    }

    void AddSection(std::string_view name, std::string_view key, std::string_view value) {
        Forget();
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
        // The last key may also be the last line of the file, without a line end.
        EndLine(s.lastKey);
        const std::uint32_t k = Make(Joined(key, "=", value), Kind::kKey);
        Link(s.lastKey, k);
        s.lastKey = k;
        AddSlot(s, k);
    }

    // Kind, line end and links stay, so slots that name this line remain valid. The new text must
    // keep the same key name, because the slot's hash is not updated.
    void Replace(std::uint32_t l, std::string text) {
        Line& line = lines[l];
        line.off = static_cast<std::uint32_t>(owned.size());
        line.len = 0;
        line.owned = true;
        owned.push_back(std::move(text));
    }

    // Expects the line recorded in the slot, as FindKey returns it. Both searches through
    // neighbouring lines have to run before Unlink clears the links.
    void RemoveKey(Section& s, std::uint32_t l) {
        const std::string name(NameOf(l));
        KeySlot* k = FindSlot(s, name);
        // The flag is not cleared when the duplicates run out; the search then finds nothing and
        // the slot is marked removed.
        if (k->hash & kDuplicates) {
            // The next line of that name, if any, becomes the first.
            std::uint32_t next = lines[l].next;
            while (next != kNone && lines[next].kind != Kind::kHeader &&
                   !(lines[next].kind == Kind::kKey && EqualIgnoringCase1251(NameOf(next), name))) {
                next = lines[next].next;
            }
            k->line = next != kNone && lines[next].kind == Kind::kKey ? next : kRemoved;
        } else {
            k->line = kRemoved;
        }
        // Walking back stops at the section's header at the latest, so a section left without keys
        // takes new ones right after it.
        if (s.lastKey == l) {
            std::uint32_t p = lines[l].prev;
            while (lines[p].kind != Kind::kKey && lines[p].kind != Kind::kHeader) p = lines[p].prev;
            s.lastKey = p;
        }
        Unlink(l);
    }

    void RemoveSection(const std::string& folded) {
        Forget();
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
        for (std::uint32_t l = head; l != kNone;) {
            const Line& a = lines[l];
            l = a.next;
            // A raw line with its line end as the file has it, and the raw lines that
            // follow it in the file, go out as one piece of the loaded bytes.
            if (!a.owned && a.off + a.len + EolSize(a.eol) <= raw.size()) {
                const std::size_t from = a.off;
                std::size_t end = a.off + a.len + EolSize(a.eol);
                while (l != kNone && !lines[l].owned && lines[l].off == end &&
                       end + lines[l].len + EolSize(lines[l].eol) <= raw.size()) {
                    end += lines[l].len + EolSize(lines[l].eol);
                    l = lines[l].next;
                }
                out.append(raw, from, end - from);
                continue;
            }
            out += Text(a);
            if (a.eol == Eol::kLf) out += '\n';
            else if (a.eol == Eol::kCrlf) out += "\r\n";
            else if (a.eol == Eol::kCr) out += '\r';
        }
        return out;
    }
};

IniText::IniText() : impl_(std::make_unique<Impl>()) {}
// Defined here, where Impl is complete, as unique_ptr needs that to delete it. A moved-from object
// holds no Impl and may only be destroyed or assigned to.
IniText::~IniText() = default;
IniText::IniText(IniText&&) noexcept = default;
IniText& IniText::operator=(IniText&&) noexcept = default;

void IniText::Load(std::string bytes) {
    impl_->Clear();
    impl_->raw = std::move(bytes);
}

void IniText::Clear() { impl_->Clear(); }

std::string IniText::Serialize() const { return impl_->parsed ? impl_->Serialize() : impl_->raw; }

std::string_view IniText::Bytes(bool& whole) const {
    whole = !impl_->parsed;
    return whole ? std::string_view(impl_->raw) : std::string_view();
}

bool IniText::Find(std::string_view section, std::string_view key, std::string_view& value) const {
    if (impl_->Raw()) return impl_->RawFind(section, key, value);
    Impl& t = impl_->Table();
    Section* s = t.FindSection(section);
    if (!s) return false;
    const std::uint32_t l = t.FindKey(*s, key);
    if (l == kNone) return false;
    value = ValueOf(t.Text(t.lines[l]));
    return true;
}

std::vector<std::uint32_t> IniText::NumericKeys(std::string_view section, std::uint32_t first,
                                                std::uint32_t last) const {
    std::vector<std::uint32_t> out;
    Impl& t = impl_->Table();
    Section* s = t.FindSection(section);
    if (!s) return out;
    for (const KeySlot& slot : s->slots) {
        std::uint32_t k;
        if (slot.line < kRemoved && CanonicalDecimal(t.NameOf(slot.line), k) && k >= first && k <= last) {
            out.push_back(k);
        }
    }
    std::sort(out.begin(), out.end());
    return out;
}

IniText::KeyWalk IniText::Walk(std::string_view section) const {
    KeyWalk w;
    w.text_ = impl_.get();
    w.line_ = kNone;
    if (!impl_->parsed) {
        // The bytes from the header line on.
        w.raw_ = true;
        w.pos_ = impl_->RawSection(section);
        if (w.pos_ == std::string::npos) w.text_ = nullptr;
        return w;
    }
    // The lines from the header on: the section's key index is not needed, nor built.
    if (const std::uint32_t h = impl_->FindHeader(section); h != kNone) w.line_ = impl_->lines[h].next;
    return w;
}

bool IniText::KeyWalk::Next(std::string_view& name, std::string_view& value, std::string_view* written) {
    if (!text_) return false;
    if (raw_) {
        RawLines split(text_->raw, pos_, nextLf_, nextCr_);
        while (!split.AtEnd()) {
            const Parsed p = Classify(split.Next());
            if (p.kind == Kind::kHeader) break;
            if (p.kind != Kind::kKey) continue;
            pos_ = split.pos(), nextLf_ = split.nextLf(), nextCr_ = split.nextCr();
            name = p.name;
            value = ValueText(p.value);
            if (written) *written = Trim(p.value);
            return true;
        }
        text_ = nullptr;
        return false;
    }
    while (line_ != kNone && text_->lines[line_].kind != Kind::kHeader) {
        const Line& l = text_->lines[line_];
        line_ = l.next;
        if (l.kind != Kind::kKey) continue;
        const Parsed p = Classify(text_->Text(l));
        name = p.name;
        value = ValueText(p.value);
        if (written) *written = Trim(p.value);
        return true;
    }
    line_ = kNone;
    return false;
}

bool IniText::Storable(std::string_view text) {
    for (const char c : text) {
        if (c == '\n' || c == '\r' || c == '\0') return false;
    }
    return true;
}

bool IniText::StorableKey(std::string_view key) {
    // Blanks are skipped when a line is read, so the first character that counts is the one after
    // them. A key "[a" with the value "x]" would read back as the header "[a=x]".
    const std::string_view name = Trim(key);
    return Storable(key) && name.find('=') == std::string_view::npos &&
           (name.empty() || (name[0] != ';' && name[0] != '['));
}

bool IniText::NamesEqual(std::string_view a, std::string_view b) { return EqualIgnoringCase1251(Trim(a), Trim(b)); }

bool IniText::Set(std::string_view section, std::string_view key, std::string_view value) {
    const std::string_view name = Trim(key);
    if (impl_->Raw()) return impl_->RawSet(section, name, value);
    Impl& t = impl_->Table();
    Section* s = t.FindSection(section);
    if (!s) {
        t.AddSection(Trim(section), name, value);
        return true;
    }
    const std::uint32_t l = t.FindKey(*s, name);
    if (l != kNone) {
        // The line exactly as the write would leave it: nothing to change.
        const std::string_view line = t.Text(t.lines[l]);
        if (line.size() == name.size() + 1 + value.size() && PlainName(name) && line[name.size()] == '=' &&
            line.compare(0, name.size(), name) == 0 && line.compare(name.size() + 1, value.size(), value) == 0 &&
            Trim(value).size() == value.size())
            return false;
        const Parsed p = Classify(line);
        if (Trim(p.value) == value) return false;
        t.Replace(l, Joined(p.name, "=", value));
    } else {
        t.AddKey(*s, name, value);
    }
    return true;
}

bool IniText::Remove(std::string_view section, std::string_view key) {
    Impl& t = impl_->Table();
    Section* s = t.FindSection(section);
    if (!s) return false;
    const std::uint32_t l = t.FindKey(*s, key);
    if (l == kNone) return false;
    t.RemoveKey(*s, l);
    return true;
}

bool IniText::RemoveSection(std::string_view section) {
    Impl& t = impl_->Table();
    std::string folded;
    if (!t.FindSection(section, &folded)) return false;
    t.RemoveSection(folded);
    return true;
}

IniScan::IniScan(std::string_view first, std::string_view second) : folded_{Fold(Trim(first)), Fold(Trim(second))} {}

std::size_t IniScan::Lines(std::string_view bytes, bool end, Visit visit, void* context) {
    std::size_t pos = 0;
    const std::size_t n = bytes.size();
    while (pos < n && !Done()) {
        const char* from = bytes.data() + pos;
        const void* lf = std::memchr(from, '\n', n - pos);
        const void* cr =
            std::memchr(from, '\r', lf ? static_cast<std::size_t>(static_cast<const char*>(lf) - from) : n - pos);
        const char* stop = static_cast<const char*>(cr ? cr : lf);
        std::size_t next;
        if (!stop) {
            if (!end) break;
            stop = bytes.data() + n;
            next = n;
        } else {
            next = static_cast<std::size_t>(stop - bytes.data()) + 1;
            if (*stop == '\r') {
                if (next == n && !end) break;
                if (next < n && bytes[next] == '\n') ++next;
            }
        }
        const Parsed p = Classify(std::string_view(from, static_cast<std::size_t>(stop - from)));
        if (p.kind == Kind::kHeader) {
            for (State& s : state_) {
                if (s == kInside) s = kPast;
            }
            for (int i = 0; i < 2; ++i) {
                if (state_[i] == kBefore && EqualIgnoringCase1251(p.name, folded_[i])) state_[i] = kInside;
            }
        } else if (p.kind == Kind::kKey) {
            for (int i = 0; i < 2; ++i) {
                if (state_[i] == kInside) visit(context, i, p.name, ValueText(p.value));
            }
        }
        pos = next;
    }
    return Done() ? n : pos;
}
