/*
 * Checks StringList, a list of C strings packed into one heap block: a table of offsets grows up
 * from the start, the string bodies grow down from the end, and top marks the lowest body. Append
 * stores a string and, when the gap between table and bodies is too small, moves the content to a
 * larger block. The tests follow exact capacities and offsets, then the rule that pointers handed
 * out earlier stay readable because old blocks are kept unless the caller asks for them to be
 * freed. Heaps of limited size show what happens when no larger block can be had.
 */
#include "storage/string_list.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/heap.h"

namespace {

// Reads a table entry as the stored number, not as a pointer. memcpy is used because the block is
// addressed as characters, so no assumption about alignment is needed.
std::uint32_t Offset(const StringList& list, std::uint32_t i) {
    std::uint32_t off;
    std::memcpy(&off, list.block + i * kStringListEntrySize, sizeof off);
    return off;
}

TEST(StringList, FirstBlockIsSizedFromTheFirstString) {
    struct Case {
        std::size_t length;
        std::uint32_t capacity;
    } const cases[] = {{0, 300}, {2, 300}, {17, 300}, {18, 304}, {20, 336}, {255, 4096}};
    for (const Case& c : cases) {
        Heap heap;
        StringList list;
        const std::string text(c.length, 'q');
        const char* stored = Append(heap, list, text.c_str());
        ASSERT_NE(stored, nullptr);
        EXPECT_EQ(list.capacity, c.capacity) << c.length;
        EXPECT_EQ(list.count, 1u);
        EXPECT_EQ(Offset(list, 0), c.capacity - c.length - 1) << "body ends at the block end";
        EXPECT_EQ(stored, list.block + list.capacity - c.length - 1);
        EXPECT_STREQ(stored, text.c_str());
        EXPECT_EQ(list.top, stored);
    }
}

TEST(StringList, ExactFitIsAcceptedAndTheNextStringGrowsByEightTimesItsSize) {
    Heap heap;
    StringList list;
    ASSERT_NE(Append(heap, list, "ab"), nullptr);  // 300 bytes, top at 297
    // 297 - 289 - 4 == 4 == one table entry: leaves exactly zero free bytes.
    const std::string exact(288, 'e');
    ASSERT_NE(Append(heap, list, exact.c_str()), nullptr);
    EXPECT_EQ(list.capacity, 300u);
    EXPECT_EQ(list.top, list.block + 2 * kStringListEntrySize);
    EXPECT_EQ(heap.BlocksInUse(), 1u);

    const char* x = Append(heap, list, "x");
    ASSERT_NE(x, nullptr);
    // The 2 is the size of "x" with its NUL; the growth depends on the string that did not fit,
    // not on the old capacity.
    EXPECT_EQ(list.capacity, 316u);  // 300 + 8 * 2
    EXPECT_EQ(list.count, 3u);
    EXPECT_STREQ(list.At(0), "ab");
    EXPECT_EQ(list.At(1), exact);
    EXPECT_STREQ(list.At(2), "x");
    // The body moved from 297 to 313, by the same 16 bytes the block grew. Growing therefore has
    // to rewrite each offset, not just copy the table.
    EXPECT_EQ(Offset(list, 0), 313u);  // still the last 3 bytes of the new block
}

TEST(StringList, AppendAllLeavesTheBlockThatAppendsOneByOneLeave) {
    const std::vector<std::vector<std::string>> cases = {
        {"ab"},
        {"ab", std::string(288, 'e'), "x"},
        {std::string(20, 'q'), "a", std::string(255, 'z'), "", "bb", std::string(40, 'w')},
        [] {
            std::vector<std::string> many;
            for (int i = 0; i < 3000; ++i) many.push_back("Supplier " + std::to_string(i * 7919 % 100000));
            return many;
        }(),
    };
    for (const auto& texts : cases) {
        Heap heapOne, heapAll;
        StringList one, all;
        // The last argument frees each block as it is replaced, so this heap also ends with one
        // block.
        for (const std::string& t : texts) ASSERT_NE(Append(heapOne, one, t.c_str(), true), nullptr);
        EXPECT_EQ(AppendAll(heapAll, all, texts), texts.size());
        // Must hold before the memcmp below, which reads one.capacity bytes from both blocks.
        ASSERT_EQ(all.capacity, one.capacity) << texts.size();
        EXPECT_EQ(all.count, one.count);
        EXPECT_EQ(all.top - all.block, one.top - one.block);
        // Free space is compared too, so AppendAll has to leave the gap zeroed just as single
        // appends do.
        EXPECT_EQ(std::memcmp(all.block, one.block, one.capacity), 0) << "same table, bodies and free space";
        EXPECT_EQ(heapAll.BlocksInUse(), 1u) << "only the last block was ever taken";
    }
    // A heap too small for the final block gives what appending one by one gives.
    const std::vector<std::string> texts(40, std::string(30, 'k'));
    Heap small(1200);
    StringList list;
    const std::uint32_t stored = AppendAll(small, list, texts);
    EXPECT_GT(stored, 0u);
    EXPECT_LT(stored, texts.size());
    EXPECT_EQ(list.count, stored);
}

TEST(StringList, ReferencesStayValidAcrossManyGrowths) {
    Heap heap;
    StringList list;
    std::vector<std::string> texts;
    std::vector<const char*> refs;
    std::size_t growths = 0;
    for (int i = 0; i < 600; ++i) {
        // Lengths go from one character up to about 40, so growths come at irregular points and by
        // different amounts.
        texts.push_back(std::string(static_cast<std::size_t>(i % 37), static_cast<char>('a' + i % 26)) +
                        std::to_string(i));
        const std::uint32_t before = list.capacity;
        const std::uint32_t countBefore = list.count;
        refs.push_back(Append(heap, list, texts.back().c_str()));
        ASSERT_NE(refs.back(), nullptr);
        ASSERT_EQ(list.count, countBefore + 1);
        const std::uint32_t n = static_cast<std::uint32_t>(texts.back().size() + 1);
        // The first append is left out because it creates the block by the first-block rule and is
        // not a growth.
        if (i > 0 && list.capacity != before) {
            EXPECT_EQ(list.capacity, before + 8 * n);
            ++growths;
        }
        // The end of the table may touch top but not pass it, or offsets would overwrite a body.
        ASSERT_LE(list.block + list.count * kStringListEntrySize, list.top);
    }
    // Guards the test itself: with few growths the check of old references would prove little.
    EXPECT_GT(growths, 20u);
    EXPECT_EQ(heap.BlocksInUse(), growths + 1) << "old blocks are kept";
    for (std::size_t i = 0; i < texts.size(); ++i) {
        // Reads through pointers that mostly lead into replaced blocks, while the next line reads
        // the current block; both must give the same text.
        EXPECT_EQ(refs[i], texts[i]) << i;
        EXPECT_EQ(list.At(static_cast<std::uint32_t>(i)), texts[i]) << i;
    }
    // Free space between the table and the bodies stays zero.
    for (const char* p = list.block + list.count * kStringListEntrySize; p < list.top; ++p) ASSERT_EQ(*p, 0);
}

TEST(StringList, FreeOldReturnsSupersededBlocks) {
    Heap heap;
    StringList list;
    // With true as the last argument a growth gives the old block back, so pointers from earlier
    // calls must not be used. The returned pointer is only tested for null, and the text is later
    // read through At.
    for (int i = 0; i < 2000; ++i) ASSERT_NE(Append(heap, list, "twenty characters ab", true), nullptr);
    EXPECT_EQ(heap.BlocksInUse(), 1u);
    EXPECT_EQ(list.count, 2000u);
    EXPECT_STREQ(list.At(1999), "twenty characters ab");
}

TEST(StringList, GrowAndReserve) {
    Heap heap;
    StringList list;
    ASSERT_NE(Grow(heap, list, 40), nullptr);  // no block yet: a first block of that size
    EXPECT_EQ(list.capacity, 40u);
    EXPECT_EQ(list.top, list.block + 40);
    ASSERT_NE(Append(heap, list, "abc"), nullptr);
    ASSERT_NE(Grow(heap, list, 10), nullptr);
    // The second argument is an amount to add, 40 + 10. "abc" takes 4 bytes at the end, so top
    // moves from 36 to 46 along with the block's end.
    EXPECT_EQ(list.capacity, 50u);
    EXPECT_STREQ(list.At(0), "abc");
    EXPECT_EQ(list.top, list.block + 46);

    // Unlike Grow, Reserve takes the total size and empties the list.
    ASSERT_NE(Reserve(heap, list, 64), nullptr);
    EXPECT_EQ(list.capacity, 64u);
    EXPECT_EQ(list.count, 0u);
    EXPECT_EQ(list.top, list.block + 64);
    // Grow kept the 40-byte block and Reserve swapped the 50-byte one for 64 bytes, so two remain.
    EXPECT_EQ(heap.BlocksInUse(), 2u) << "Reserve frees the block it replaces";
}

TEST(StringList, ExhaustedHeapStoresNothing) {
    Heap heap(350);
    StringList list;
    // On failure the list is still in its empty state, with no block and no capacity, and can be
    // used for the append below.
    EXPECT_EQ(Reserve(heap, list, 400), nullptr);
    EXPECT_EQ(list.block, nullptr);
    EXPECT_EQ(list.capacity, 0u);
    EXPECT_EQ(list.top, nullptr);

    ASSERT_NE(Append(heap, list, "first"), nullptr);  // 300 bytes
    std::string big(290, 'b');
    // Copies the pointers and numbers, not the block, which is enough to see whether the failed
    // append changed any of them.
    const StringList before = list;
    EXPECT_EQ(Append(heap, list, big.c_str()), nullptr);  // would need 300 + 2328 more
    EXPECT_EQ(list.block, before.block);
    EXPECT_EQ(list.capacity, before.capacity);
    EXPECT_EQ(list.count, 1u);
    EXPECT_EQ(list.top, before.top);
    // A grown block would need 400 bytes while the old 300 are still held, and the heap has 350 in
    // total.
    EXPECT_EQ(Grow(heap, list, 100), nullptr);
    EXPECT_EQ(list.capacity, 300u);

    Heap none(0);
    StringList empty;
    EXPECT_EQ(Append(none, empty, "x"), nullptr);
    EXPECT_EQ(empty.count, 0u);
}

// An edited or deleted entry leaves the text handed out earlier as it was (the draft
// refers to list entries), through growths of the block too; appends go on after them.
TEST(StringList, ReplaceAndRemoveKeepEarlierReferences) {
    Heap heap;
    StringList list;
    const char* a = Append(heap, list, "Alpha");
    const char* b = Append(heap, list, "Beta");
    const char* c = Append(heap, list, "Gamma");
    const std::string longText(200, 'x');
    // A text too long for the block's free space grows it; the old block stays.
    const char* b2 = Replace(heap, list, 1, longText.c_str());
    ASSERT_NE(b2, nullptr);
    EXPECT_EQ(list.count, 3u);
    EXPECT_EQ(list.At(1), longText);
    EXPECT_STREQ(b, "Beta");
    // Takes the entry out of the table and moves the later ones down, so Gamma becomes entry 1.
    // The body of Alpha stays in memory, which is why pointer a can still be read.
    Remove(list, 0);
    EXPECT_EQ(list.count, 2u);
    EXPECT_EQ(list.At(0), longText);
    EXPECT_STREQ(list.At(1), "Gamma");
    EXPECT_STREQ(a, "Alpha");
    EXPECT_STREQ(c, "Gamma");
    Append(heap, list, "Delta");
    Remove(list, 2);
    Remove(list, 5);  // past the end: nothing
    ASSERT_EQ(list.count, 2u);
    // Delta was removed from the end, so the new string takes index 2 again.
    Append(heap, list, "Epsilon");
    EXPECT_STREQ(list.At(2), "Epsilon");
    // Index 3 equals the count, one past the last entry; Replace does not append and returns null.
    EXPECT_EQ(Replace(heap, list, 3, "none"), nullptr);
    std::uint32_t index = 0;
    // The text of Alpha is still readable through a, but the search goes by the table, so a
    // removed entry is not found.
    EXPECT_EQ(Find(list, "Alpha", index), nullptr);
    EXPECT_EQ(Find(list, "Epsilon", index), list.At(2));
    // Find reports positions counted from 1, while At counts from 0: 3 here is At(2).
    EXPECT_EQ(index, 3u);
    EXPECT_STREQ(a, "Alpha");
    EXPECT_STREQ(b, "Beta");
}

TEST(StringList, Find) {
    Heap heap;
    StringList list;
    std::uint32_t index = 0;
    EXPECT_EQ(Find(list, "a", index), nullptr) << "empty list";
    const char* a = Append(heap, list, "a");
    Append(heap, list, "Same");
    // Taken before the second "Same" is added, so the case below can tell by the pointer that Find
    // returns the first of two equal strings.
    const char* same = list.At(1);
    Append(heap, list, "Same");
    Append(heap, list, "");
    struct Case {
        const char* text;
        const char* result;
        std::uint32_t index;
    } const cases[] = {{"a", a, 1},       {"Same", same, 2},   {"same", nullptr, 0},
                       {"A", nullptr, 0}, {"", list.At(3), 4}, {"Sam", nullptr, 0}};
    for (const Case& c : cases) {
        // The comparison is exact: case matters, "Sam" does not match "Same", and an empty string
        // is found as an entry of its own.
        index = 0;
        EXPECT_EQ(Find(list, c.text, index), c.result) << c.text;
        // The position is checked only on success, so the 0 in the failing cases promises nothing
        // about it.
        if (c.result) {
            EXPECT_EQ(index, c.index) << c.text;
        }
    }
}

TEST(MoveBytes, OverlapBothDirections) {
    const std::string pattern = "0123456789abcdef";
    // The sign decides which copying order works. With shift 1, copying upward byte by byte would
    // overwrite '1' before it is read and spread '0' over the result; negative shifts have the
    // same trouble when copying downward. The 16 bytes start between 3 and 13, so they stay inside
    // the 32-byte buffer.
    for (int shift : {-5, -1, 1, 5, 0}) {
        std::string buf(32, '.');
        buf.replace(8, pattern.size(), pattern);
        MoveBytes(buf.data() + 8 + shift, buf.data() + 8, pattern.size());
        EXPECT_EQ(buf.substr(static_cast<std::size_t>(8 + shift), pattern.size()), pattern) << shift;
    }
    char one[2] = {'x', 'y'};
    // A length of zero must leave the destination alone, even though the two addresses are
    // different.
    MoveBytes(one, one + 1, 0);
    EXPECT_EQ(one[0], 'x');
}

}  // namespace
