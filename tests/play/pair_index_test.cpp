// The x buckets of the attack pass: every box that meets a query along x by the edge
// test is handed back, in order, above the number asked for.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <vector>

#include "play/pair_index.h"

namespace tv::test {
namespace {

bool MeetsAlongX(double l1, double r1, double l2, double r2) { return l1 <= r2 && l2 <= r1; }

TEST(XBuckets, HandsBackEveryBoxThatMeetsInOrder)
{
    std::mt19937 rng(7);
    std::uniform_real_distribution<double> pos(-300, 3000);
    std::uniform_int_distribution<int> width(-40, 120), kind(0, 19);
    const double nan = std::numeric_limits<double>::quiet_NaN();
    auto box = [&](double& l, double& r) {
        l = std::floor(pos(rng));
        switch (kind(rng)) {
        case 0: r = l + 5000; break;   // wider than the buckets
        case 1: r = nan; break;
        case 2: l = -1e300; r = 1e300; break;
        default: r = l + width(rng); break;   // inverted boxes too
        }
    };
    for (int round = 0; round < 50; ++round) {
        std::vector<double> lefts(200), rights(200);
        cXBuckets index;
        index.Clear();
        for (size_t i = 0; i < lefts.size(); ++i) {
            box(lefts[i], rights[i]);
            index.Add(lefts[i], rights[i]);
        }
        index.Finish();
        std::vector<int> out;
        for (int q = 0; q < 40; ++q) {
            double l, r;
            box(l, r);
            const int after = q % 3 == 0 ? -1 : q * 4;
            index.Query(l, r, after, out);
            ASSERT_TRUE(std::is_sorted(out.begin(), out.end()));
            ASSERT_TRUE(std::adjacent_find(out.begin(), out.end()) == out.end());
            for (int n : out) ASSERT_GT(n, after);
            for (int n = after + 1; n < static_cast<int>(lefts.size()); ++n) {
                if (!MeetsAlongX(l, r, lefts[static_cast<size_t>(n)], rights[static_cast<size_t>(n)])) continue;
                EXPECT_TRUE(std::binary_search(out.begin(), out.end(), n))
                    << "box " << n << " [" << lefts[static_cast<size_t>(n)] << ", " << rights[static_cast<size_t>(n)]
                    << "] meets [" << l << ", " << r << "]";
            }
        }
    }
}

TEST(XBuckets, BoxesStrewnFarApartAreHandedBackInOrderToo)
{
    // Columns a long way apart, each with boxes in both orders of adding, beside boxes
    // two columns wide: every query answers the boxes of its columns once, in order.
    for (double gap : {64.0 * 3, 1e12}) {
        SCOPED_TRACE(gap);
        cXBuckets index;
        index.Clear();
        std::vector<double> lefts;
        for (int i = 0; i < 30; ++i) {
            const double l = (i % 5) * gap + (i % 3) * 40;
            lefts.push_back(l);
            index.Add(l, l + 30);
        }
        index.Finish();
        std::vector<int> out;
        for (int after : {-1, 7, 20}) {
            for (int i = 0; i < 30; ++i) {
                const double l = lefts[static_cast<size_t>(i)];
                index.Query(l, l + 30, after, out);
                std::vector<int> expected;
                for (int n = after + 1; n < 30; ++n) {
                    const double m = lefts[static_cast<size_t>(n)];
                    if (std::floor(m / 64) <= std::floor((l + 30) / 64) && std::floor(l / 64) <= std::floor((m + 30) / 64))
                        expected.push_back(n);
                }
                EXPECT_EQ(expected, out) << "box " << i << " after " << after;
            }
        }
    }
}

TEST(XBuckets, ANewListForgetsTheOldOne)
{
    // Lists longer than a few boxes, which the buckets sort out.
    cXBuckets index;
    index.Clear();
    index.Add(0, 10);
    for (int i = 0; i < 12; ++i) index.Add(1000 + 100 * i, 1010 + 100 * i);
    index.Finish();
    std::vector<int> out;
    index.Query(5, 6, -1, out);
    EXPECT_EQ(std::vector<int>{0}, out);
    index.Clear();
    for (int i = 0; i < 12; ++i) index.Add(1000 + 100 * i, 1010 + 100 * i);
    index.Finish();
    index.Query(5, 6, -1, out);
    EXPECT_TRUE(out.empty());
    index.Query(1105, 1105, -1, out);
    EXPECT_EQ(std::vector<int>{1}, out);
}

} // namespace
} // namespace tv::test
