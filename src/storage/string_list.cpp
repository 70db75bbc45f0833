#include "storage/string_list.h"

#include <sys/mman.h>

#include <algorithm>
#include <cstring>

#include "platform/heap.h"

namespace {

std::uint32_t EntryAt(const char* block, std::uint32_t i) {
    std::uint32_t offset;
    std::memcpy(&offset, block + static_cast<std::size_t>(i) * kStringListEntrySize, sizeof offset);
    return offset;
}

void SetEntry(char* block, std::uint32_t i, std::uint32_t offset) {
    std::memcpy(block + static_cast<std::size_t>(i) * kStringListEntrySize, &offset, sizeof offset);
}

}  // namespace

const char* StringList::At(std::uint32_t i) const { return block + EntryAt(block, i); }

void MoveBytes(void* destination, const void* source, std::size_t count) {
    // memmove copies upward when the source lies above the destination and downward
    // when it lies below, which is exactly the overlap rule.
    if (count == 0 || destination == source) return;
    std::memmove(destination, source, count);
}

char* Reserve(Heap& heap, StringList& list, std::uint32_t size) {
    if (list.block) heap.FreeBlock(list.block);
    list.block = static_cast<char*>(heap.AllocZeroed(size));
    list.count = 0;
    if (!list.block) {
        list.capacity = 0;
        list.top = nullptr;
        return nullptr;
    }
    list.capacity = size;
    list.top = list.block + size;
    return list.block;
}

char* Grow(Heap& heap, StringList& list, std::uint32_t extra, bool freeOld) {
    if (!list.block) return Reserve(heap, list, extra);
    if (extra > UINT32_MAX - list.capacity) return nullptr;
    const std::uint32_t capacity = list.capacity + extra;
    char* fresh = static_cast<char*>(heap.AllocZeroed(capacity));
    if (!fresh) return nullptr;
    // Offsets are from the block start; the string area keeps its distance from the
    // block end, so every body moves up by `extra`.
    for (std::uint32_t i = 0; i < list.count; ++i) SetEntry(fresh, i, EntryAt(list.block, i) + extra);
    const auto topOffset = static_cast<std::uint32_t>(list.top - list.block);
    MoveBytes(fresh + topOffset + extra, list.top, list.capacity - topOffset);
    char* old = list.block;
    list.block = fresh;
    list.top = fresh + topOffset + extra;
    list.capacity = capacity;
    if (freeOld) heap.FreeBlock(old);
    return fresh;
}

namespace {

// Grows the block until the free space between the table end and top holds a body
// of `size` bytes and `entryRoom` more bytes of table.
bool MakeRoom(Heap& heap, StringList& list, std::uint32_t size, std::uint64_t entryRoom, bool freeOld) {
    for (;;) {
        const std::uint64_t topOffset = static_cast<std::uint64_t>(list.top - list.block);
        const std::uint64_t tableEnd = static_cast<std::uint64_t>(list.count) * kStringListEntrySize;
        if (topOffset >= size + entryRoom + tableEnd) return true;
        if (!Grow(heap, list, 8 * size, freeOld)) return false;
    }
}

// Stores a copy of the size - 1 bytes at text and a terminator.
const char* AppendBytes(Heap& heap, StringList& list, const char* text, std::uint64_t n, bool freeOld) {
    if (16 * n > UINT32_MAX) return nullptr;
    const auto size = static_cast<std::uint32_t>(n);
    if (!list.block) {
        const std::uint32_t first = 16 * size >= 300 ? 16 * size : 300;
        if (!Reserve(heap, list, first)) return nullptr;
    }
    // The body and one more entry.
    if (!MakeRoom(heap, list, size, kStringListEntrySize, freeOld)) return nullptr;
    char* body = list.top - size;
    MoveBytes(body, text, size - 1);
    body[size - 1] = '\0';
    SetEntry(list.block, list.count, static_cast<std::uint32_t>(body - list.block));
    list.top = body;
    ++list.count;
    return body;
}

}  // namespace

const char* Append(Heap& heap, StringList& list, const char* text, bool freeOld) {
    return AppendBytes(heap, list, text, std::strlen(text) + std::uint64_t{1}, freeOld);
}

namespace {

// AppendAll over the texts that each(last, f) hands to f one after another, the same
// texts in the same order every time; `last` on the pass that stores them.
template <class Each>
std::uint32_t AppendEach(Heap& heap, StringList& list, Each&& each) {
    // The capacity that the appends would reach, by the same rules as Append: the
    // first block from the first text, then growth by 8 of the text that did not fit.
    // The bodies keep their distance from the block end through every growth, so the
    // final layout depends on the final capacity alone.
    std::uint64_t capacity = 0, used = 0, count = 0;
    bool simple = list.block == nullptr;
    each(false, [&](std::string_view t) {
        if (!simple) return;
        const std::uint64_t n = t.size() + std::uint64_t{1};
        if (16 * n > UINT32_MAX) {
            simple = false;
            return;
        }
        if (capacity == 0) capacity = 16 * n >= 300 ? 16 * n : 300;
        while (capacity - used < n + kStringListEntrySize + count * kStringListEntrySize) capacity += 8 * n;
        if (capacity > UINT32_MAX) {
            simple = false;
            return;
        }
        used += n;
        ++count;
    });
    if (simple && count > 0 && Reserve(heap, list, static_cast<std::uint32_t>(capacity))) {
        each(true, [&](std::string_view t) { AppendBytes(heap, list, t.data(), t.size() + std::uint64_t{1}, false); });
        return list.count;
    }
    // Under memory shortage (or on a list that already has strings) one by one, each
    // outgrown block returned at once.
    const std::uint32_t before = list.count;
    each(true, [&](std::string_view t) { AppendBytes(heap, list, t.data(), t.size() + std::uint64_t{1}, true); });
    return list.count - before;
}

}  // namespace

std::uint32_t AppendAll(Heap& heap, StringList& list, const std::vector<std::string_view>& texts) {
    return AppendEach(heap, list, [&](bool, const auto& f) {
        for (const std::string_view t : texts) f(t);
    });
}

std::uint32_t AppendAll(Heap& heap, StringList& list, TextPile& texts, std::uint32_t n) {
    n = std::min(n, texts.count());
    const std::uint32_t stored = AppendEach(heap, list, [&](bool last, const auto& f) { texts.Each(n, last, f); });
    texts.Each(0, true, [](std::string_view) {});
    return stored;
}

namespace {

// Pieces of the pile: whole pages from the system, so that each goes back at once.
constexpr std::uint32_t kPieceBytes = 64 * 1024;

}  // namespace

TextPile::~TextPile() {
    for (std::size_t i = 0; i < pieces_.size(); ++i) Drop(i);
}

void TextPile::Drop(std::size_t i) {
    if (pieces_[i].bytes) ::munmap(pieces_[i].bytes, kPieceBytes);
    pieces_[i].bytes = nullptr;
    pieces_[i].used = 0;
}

bool TextPile::Add(std::string_view text) {
    if (text.size() > 255) return false;
    const auto n = static_cast<std::uint32_t>(text.size()) + 1;
    if (pieces_.empty() || kPieceBytes - pieces_.back().used < n) {
        void* p = ::mmap(nullptr, kPieceBytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (p == MAP_FAILED) return false;
        pieces_.push_back(Piece{static_cast<char*>(p), 0});
    }
    Piece& p = pieces_.back();
    p.bytes[p.used] = static_cast<char>(text.size());
    std::memcpy(p.bytes + p.used + 1, text.data(), text.size());
    p.used += n;
    ++count_;
    return true;
}

std::uint32_t AppendAll(Heap& heap, StringList& list, const std::vector<std::string>& texts) {
    return AppendAll(heap, list, std::vector<std::string_view>(texts.begin(), texts.end()));
}

const char* Replace(Heap& heap, StringList& list, std::uint32_t i, const char* text) {
    if (i >= list.count) return nullptr;
    const std::uint64_t n = std::strlen(text) + std::uint64_t{1};
    if (16 * n > UINT32_MAX) return nullptr;
    const auto size = static_cast<std::uint32_t>(n);
    // The body alone: the entry exists already.
    if (!MakeRoom(heap, list, size, 0, false)) return nullptr;
    char* body = list.top - size;
    MoveBytes(body, text, size);
    SetEntry(list.block, i, static_cast<std::uint32_t>(body - list.block));
    list.top = body;
    return body;
}

void Remove(StringList& list, std::uint32_t i) {
    if (i >= list.count) return;
    char* entry = list.block + static_cast<std::size_t>(i) * kStringListEntrySize;
    MoveBytes(entry, entry + kStringListEntrySize, static_cast<std::size_t>(list.count - i - 1) * kStringListEntrySize);
    --list.count;
    SetEntry(list.block, list.count, 0);
}

const char* Find(const StringList& list, const char* text, std::uint32_t& foundIndex) {
    for (std::uint32_t i = 0; i < list.count; ++i) {
        const char* s = list.At(i);
        if (std::strcmp(s, text) == 0) {
            foundIndex = i + 1;
            return s;
        }
    }
    return nullptr;
}
