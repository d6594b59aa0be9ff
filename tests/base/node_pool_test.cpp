#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <list>
#include <set>

#include "base/node_pool.h"

namespace tv {
namespace {

struct Big {
    std::array<uint64_t, 40> v{};
};

// Two lists of different node sizes on one pool, grown over several blocks, then
// churned: every element keeps its own value (no two nodes overlap), and once the
// peak is reached new elements take nodes given back, never new storage.
TEST(NodePool, ListsOfTwoNodeSizesShareAPoolWithoutOverlapAndReuseNodes)
{
    cNodePool pool;
    std::list<Big, cPoolAllocator<Big>> big{cPoolAllocator<Big>(&pool)};
    std::list<int*, cPoolAllocator<int*>> small{cPoolAllocator<int*>(&pool)};
    constexpr int kPeak = 3000;
    for (int i = 0; i < kPeak; ++i) {
        Big b;
        b.v.fill(static_cast<uint64_t>(i));
        big.push_back(b);
        small.push_back(reinterpret_cast<int*>(static_cast<intptr_t>(i)));
    }
    std::set<const void*> seen;
    for (const Big& b : big) seen.insert(&b);
    int i = 0;
    for (const Big& b : big) {
        for (uint64_t x : b.v) ASSERT_EQ(static_cast<uint64_t>(i), x);
        ++i;
    }
    i = 0;
    for (int* p : small) ASSERT_EQ(i++, static_cast<int>(reinterpret_cast<intptr_t>(p)));

    for (int round = 0; round < 5; ++round) {
        for (int k = 0; k < 1000; ++k) big.pop_front();
        for (int k = 0; k < 1000; ++k) {
            big.push_back(Big{});
            EXPECT_TRUE(seen.count(&big.back())) << "a node beyond the peak was made";
        }
    }
    EXPECT_EQ(static_cast<size_t>(kPeak), big.size());
}

TEST(NodePool, WithoutAPoolTheAllocatorIsTheHeap)
{
    std::list<int, cPoolAllocator<int>> plain;
    for (int i = 0; i < 100; ++i) plain.push_back(i);
    int sum = 0;
    for (int v : plain) sum += v;
    EXPECT_EQ(4950, sum);
}

} // namespace
} // namespace tv
