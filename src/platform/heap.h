#pragma once
// The program's private heap: zero-filled blocks, released one by one only where
// a block is replaced, and all at once when the heap is destroyed.
#include <cstddef>
#include <cstdint>

class Heap {
public:
    // limitBytes: the heap refuses any allocation that would take the bytes in use
    // above this figure (tests use it to reach the out-of-memory paths).
    explicit Heap(std::size_t limitBytes = SIZE_MAX);
    ~Heap();
    Heap(const Heap&) = delete;
    Heap& operator=(const Heap&) = delete;

    // A zero-filled block of `size` bytes, or null when the heap cannot supply it.
    void* AllocZeroed(std::size_t size);
    // Returns a block of this heap; null does nothing.
    void FreeBlock(void* block);

    std::size_t BytesInUse() const { return inUse_; }
    std::size_t BlocksInUse() const { return blocks_; }
    void SetLimit(std::size_t limitBytes) { limit_ = limitBytes; }

private:
    struct Header;
    Header* head_ = nullptr;
    std::size_t inUse_ = 0;
    std::size_t blocks_ = 0;
    std::size_t limit_;
};
