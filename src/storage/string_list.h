#pragma once
// StringList: an append-only list of texts in one heap block. The table of entries
// grows from the block start (each entry a 32-bit offset from the block start, so
// the block sizes are the same on every machine); the bodies grow down from the
// block end. Old blocks are kept on growth, so every text handed out stays valid
// until the heap dies.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

class Heap;

constexpr std::uint32_t kStringListEntrySize = 4;

struct StringList {
    std::uint32_t capacity = 0;  // size of the current block in bytes
    char* block = nullptr;       // current block, null while the list has none
    std::uint32_t count = 0;     // number of stored strings
    char* top = nullptr;         // lowest byte of the string area

    // Entry i (0-based, i < count): the stored text.
    const char* At(std::uint32_t i) const;
};

// Overlap-safe byte copy.
void MoveBytes(void* destination, const void* source, std::size_t count);

// Drops the current block (if any) and takes a fresh one of exactly `size` bytes.
char* Reserve(Heap& heap, StringList& list, std::uint32_t size);
// Moves the list into a block larger by `extra` bytes; the old block stays alive
// unless freeOld is set (only for a caller that holds no reference into the list).
char* Grow(Heap& heap, StringList& list, std::uint32_t extra, bool freeOld = false);
// Stores a copy of text; returns the stored copy or null when no room could be had.
const char* Append(Heap& heap, StringList& list, const char* text, bool freeOld = false);
// Appends the texts in order, leaving exactly the block and layout that one Append
// after another would leave, but taking only the last block: for a caller that holds
// no reference into the list (the list being loaded). Returns how many were stored.
// The texts hold no NUL byte.
std::uint32_t AppendAll(Heap& heap, StringList& list, const std::vector<std::string_view>& texts);
std::uint32_t AppendAll(Heap& heap, StringList& list, const std::vector<std::string>& texts);
// Texts gathered before their number and sizes are known (a list read from its file
// in pieces), in pieces of memory of their own, each given back to the system once
// read for the last time: a list's texts are never held twice.
class TextPile {
public:
    TextPile() = default;
    ~TextPile();
    TextPile(const TextPile&) = delete;
    TextPile& operator=(const TextPile&) = delete;

    // Keeps a copy of text (at most 255 bytes, no NUL byte); false when no memory
    // could be had.
    bool Add(std::string_view text);
    std::uint32_t count() const { return count_; }
    // Hands the first n texts to f in order; with `last`, each piece is given back
    // once passed and the pile is empty afterwards.
    template <class F>
    void Each(std::uint32_t n, bool last, F&& f);

private:
    struct Piece {
        char* bytes;
        std::uint32_t used;
    };
    void Drop(std::size_t i);
    std::vector<Piece> pieces_;
    std::uint32_t count_ = 0;
};

template <class F>
void TextPile::Each(std::uint32_t n, bool last, F&& f) {
    for (std::size_t i = 0; i < pieces_.size(); ++i) {
        const Piece& p = pieces_[i];
        // Each text is a byte of its length and its bytes.
        for (std::uint32_t at = 0; at < p.used && n > 0; --n) {
            const auto size = static_cast<unsigned char>(p.bytes[at]);
            f(std::string_view(p.bytes + at + 1, size));
            at += size + 1u;
        }
        if (last) Drop(i);
    }
    if (last) {
        pieces_.clear();
        count_ = 0;
    }
}

// AppendAll over the first n texts of a pile, which is left empty; its memory goes
// back piece by piece as the list's block fills.
std::uint32_t AppendAll(Heap& heap, StringList& list, TextPile& texts, std::uint32_t n);
// Gives entry i (0-based, i < count) a fresh copy of text; the old body stays where it
// is, so a reference handed out earlier keeps the old text. Returns the new copy or
// null (nothing changed) when no room could be had.
const char* Replace(Heap& heap, StringList& list, std::uint32_t i, const char* text);
// Takes entry i (0-based, i < count) out of the list; the later entries move up by
// one. Its body stays, so a reference handed out earlier keeps its text.
void Remove(StringList& list, std::uint32_t i);
// First stored string equal to text (case-sensitive); its 1-based position goes to
// foundIndex. Null when none is equal.
const char* Find(const StringList& list, const char* text, std::uint32_t& foundIndex);
