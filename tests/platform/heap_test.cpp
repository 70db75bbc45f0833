/*
 * Checks zero filling, the byte and block counts, and the refusal of requests beyond the limit.
 */
#include "platform/heap.h"

#include <gtest/gtest.h>

TEST(Heap, BlocksAreZeroFilledAndCounted) {
    Heap heap;
    auto* p = static_cast<unsigned char*>(heap.AllocZeroed(64));
    ASSERT_NE(p, nullptr);
    for (int i = 0; i < 64; ++i) EXPECT_EQ(p[i], 0);
    EXPECT_EQ(heap.BytesInUse(), 64u);
    heap.FreeBlock(p);
    heap.FreeBlock(nullptr);
    EXPECT_EQ(heap.BytesInUse(), 0u);
    EXPECT_EQ(heap.BlocksInUse(), 0u);
}

TEST(Heap, LimitRefusesWithNullAndKeepsServingBelowIt) {
    Heap heap(100);
    void* a = heap.AllocZeroed(60);
    ASSERT_NE(a, nullptr);
    // 60 + 41 is one over the limit; a refusal must not be counted, or the 40 below would fail.
    EXPECT_EQ(heap.AllocZeroed(41), nullptr);
    void* b = heap.AllocZeroed(40);
    EXPECT_NE(b, nullptr);
    heap.FreeBlock(a);
    EXPECT_NE(heap.AllocZeroed(60), nullptr);
    // Blocks still in use are released with the heap.
}
