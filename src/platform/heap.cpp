#include "platform/heap.h"

#include <cstdlib>
#include <cstring>
#include <new>

// Every block is preceded by a header that links it into the heap's list, so that
// destroying the heap releases every block still in use.
struct alignas(std::max_align_t) Heap::Header {
    Header* prev;
    Header* next;
    std::size_t size;
};

Heap::Heap(std::size_t limitBytes) : limit_(limitBytes) {}

Heap::~Heap() {
    Header* h = head_;
    while (h) {
        Header* next = h->next;
        std::free(h);
        h = next;
    }
}

void* Heap::AllocZeroed(std::size_t size) {
    if (size > limit_ - inUse_ || size > SIZE_MAX - sizeof(Header)) return nullptr;
    void* raw = std::calloc(1, sizeof(Header) + size);
    if (!raw) return nullptr;
    Header* h = new (raw) Header{nullptr, head_, size};
    if (head_) head_->prev = h;
    head_ = h;
    inUse_ += size;
    ++blocks_;
    return h + 1;
}

void Heap::FreeBlock(void* block) {
    if (!block) return;
    Header* h = static_cast<Header*>(block) - 1;
    if (h->prev) h->prev->next = h->next;
    else head_ = h->next;
    if (h->next) h->next->prev = h->prev;
    inUse_ -= h->size;
    --blocks_;
    std::free(h);
}
