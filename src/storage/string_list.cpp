#include "storage/string_list.h"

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

const char* StringList::At(std::uint32_t i) const {
    return block + EntryAt(block, i);
}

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

const char* Append(Heap& heap, StringList& list, const char* text, bool freeOld) {
    const std::uint64_t n = std::strlen(text) + std::uint64_t{1};
    if (16 * n > UINT32_MAX) return nullptr;
    const auto size = static_cast<std::uint32_t>(n);
    if (!list.block) {
        const std::uint32_t first = 16 * size >= 300 ? 16 * size : 300;
        if (!Reserve(heap, list, first)) return nullptr;
    }
    for (;;) {
        // Free space between the table end and top must hold the body and one entry.
        const std::uint64_t topOffset = static_cast<std::uint64_t>(list.top - list.block);
        const std::uint64_t tableEnd = static_cast<std::uint64_t>(list.count) * kStringListEntrySize;
        if (topOffset >= n + kStringListEntrySize + tableEnd) break;
        if (!Grow(heap, list, 8 * size, freeOld)) return nullptr;
    }
    char* body = list.top - size;
    MoveBytes(body, text, size);
    SetEntry(list.block, list.count, static_cast<std::uint32_t>(body - list.block));
    list.top = body;
    ++list.count;
    return body;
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
