#pragma once
// The text of one INI file in memory, read and edited the way the Windows profile
// functions do (GetPrivateProfileStringA / WritePrivateProfileStringA), for
// Windows-1251 text. No file system here: the bytes come in and go out whole.
//
// Lines end with CR LF, LF or a lone CR. Names are matched without regard to letter
// case (ASCII and Cyrillic Windows-1251 letters) and without the blanks around them;
// the first of duplicate sections or keys wins; blank lines, comments (";") and lines
// without "=" are not keys. A UTF-8 byte-order mark at the start is kept as it is.
// Edits: an existing key is replaced on its own line, a new key goes after the last
// key of its section (after the header when it has none), a new section at the end.
// Every line an edit does not touch keeps its bytes; new lines end with CR LF.
// The text is split into a table of lines only when that pays (see ini_text.cpp):
// until then lookups, walks and key writes work on the bytes as they lie.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class IniText {
    struct Impl;

public:
    IniText();
    ~IniText();
    IniText(IniText&&) noexcept;
    IniText& operator=(IniText&&) noexcept;
    IniText(const IniText&) = delete;
    IniText& operator=(const IniText&) = delete;

    // Replaces the whole text with these bytes.
    void Load(std::string bytes);
    void Clear();
    // The whole text as bytes: the loaded bytes when nothing was edited.
    std::string Serialize() const;
    // The same bytes without a copy while the text is not split into lines (valid
    // until the next edit or load); empty otherwise, and then `whole` is false.
    std::string_view Bytes(bool& whole) const;

    // The raw text after the first "=" of the first key of that name in the first
    // section of that name, cut at a NUL byte and without its blanks; false when
    // there is no such key.
    bool Find(std::string_view section, std::string_view key, std::string_view& value) const;
    // The numbers k in [first, last] for which the section holds a key named with the
    // canonical decimal digits of k (no sign, no leading zero), ascending, each once.
    std::vector<std::uint32_t> NumericKeys(std::string_view section, std::uint32_t first, std::uint32_t last) const;

    // The key lines of the first section of that name in file order, duplicates
    // included, without looking anything up again: a whole section in one pass.
    // Valid until the next edit or load.
    class KeyWalk {
    public:
        // The next key line's name (trimmed) and value (as Find gives it); false at
        // the end of the section. `written`, when given, gets the value as Set compares
        // it: the text after the first "=" without its blanks, not cut at a NUL byte
        // (Set changes nothing when its value is that).
        bool Next(std::string_view& name, std::string_view& value, std::string_view* written = nullptr);

    private:
        friend class IniText;
        const Impl* text_ = nullptr;
        std::uint32_t line_ = 0;
        // A text not yet split into lines is walked over its bytes.
        bool raw_ = false;
        std::size_t pos_ = 0;
        std::ptrdiff_t nextLf_ = -1, nextCr_ = -1;
    };
    KeyWalk Walk(std::string_view section) const;

    // Whether a name or value can be stored in a line: no line end (CR, LF), no NUL.
    static bool Storable(std::string_view text);
    // Whether a key name can be written: storable, no "=", not starting with ";" or "[".
    static bool StorableKey(std::string_view key);

    // Edits; each returns true when the text changed. Set expects storable texts.
    bool Set(std::string_view section, std::string_view key, std::string_view value);
    bool Remove(std::string_view section, std::string_view key);
    bool RemoveSection(std::string_view section);

    // Whether a letter-case folded name matches (Windows-1251 letters).
    static bool NamesEqual(std::string_view a, std::string_view b);

private:
    // Lookups build their indexes on first use, so they change the cache, not the text.
    std::unique_ptr<Impl> impl_;
};

// The key lines of up to two sections of a text that comes in pieces (a large file
// read once, never held whole), by IniText's rules: each the first section of its
// name, its key lines in file order with their names and values as KeyWalk gives
// them. The text's lines begin at the first byte given (a UTF-8 byte-order mark is
// the caller's to pass over).
class IniScan {
public:
    IniScan(std::string_view first, std::string_view second);
    // which: 0 for the first section, 1 for the second (a line of a section named
    // twice comes once for each).
    using Visit = void (*)(void* context, int which, std::string_view name, std::string_view value);
    // Reads the whole lines at the start of bytes and returns how many bytes they take;
    // with `end` (the text ends there) every byte. A line's end that may go on in the
    // next piece (a CR as the last byte) waits for it.
    std::size_t Lines(std::string_view bytes, bool end, Visit visit, void* context);
    // Whether both sections have ended: nothing later can be visited.
    bool Done() const { return state_[0] == kPast && state_[1] == kPast; }

private:
    enum State : std::uint8_t { kBefore, kInside, kPast };
    std::string folded_[2];
    State state_[2] = {kBefore, kBefore};
};

// Whether s is the canonical decimal digits of a 32-bit number (no sign, no leading
// zero, not empty), as numbered keys are named; its value in value.
bool CanonicalDecimal(std::string_view s, std::uint32_t& value);
