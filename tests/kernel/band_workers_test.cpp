// The persistent band workers: every band of every run done once, by the caller or a
// worker, its writes seen by the caller when the run returns (plain writes: a missing hand-over
// is a data race under ThreadSanitizer), workers asleep woken by the next run, and the
// object's end joining them.
#include <gtest/gtest.h>

#include <atomic>
#include <set>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "base/clock.h"
#include "kernel/band_workers.h"

namespace tv {
namespace {

TEST(BandWorkers, EveryBandOfEveryRunIsDoneOnceOnTheCallerOrAWorker)
{
    for (int bands : {1, 2, 3, 4, 7}) {
        cBandWorkers workers(bands);
        ASSERT_EQ(bands, workers.Bands());
        std::vector<int> done(static_cast<size_t>(bands), -1);
        std::vector<std::thread::id> ran(static_cast<size_t>(bands));
        std::set<std::thread::id> threads;
        for (int run = 0; run < 2000; ++run) {
            workers.Run([&](int band) {
                // Each band sees the caller's writes of before the run.
                EXPECT_EQ(run - 1, done[static_cast<size_t>(band)]);
                done[static_cast<size_t>(band)] = run;
                ran[static_cast<size_t>(band)] = std::this_thread::get_id();
            });
            for (int b = 0; b < bands; ++b) ASSERT_EQ(run, done[static_cast<size_t>(b)]) << bands << " bands, band " << b;
            threads.insert(ran.begin(), ran.end());
        }
        EXPECT_LE(threads.size(), static_cast<size_t>(bands)) << "the caller and bands - 1 workers";
        if (bands == 1) {
            EXPECT_EQ(std::this_thread::get_id(), ran[0]);
        }
    }
}

TEST(BandWorkers, SleepingWorkersWakeForTheNextRunAndTheEndJoinsThem)
{
    auto workers = std::make_unique<cBandWorkers>(4);
    std::vector<int> sum(4, 0);
    for (int round = 0; round < 4; ++round) {
        workers->Run([&](int band) { sum[static_cast<size_t>(band)] += band + 1; });
        // Long past their spin: asleep when the next run comes, or woken (looking for a
        // run again) a little before it.
        ClockSleepMs(30);
        if (round % 2) workers->Wake();
    }
    workers->Wake();
    EXPECT_EQ((std::vector<int>{4, 8, 12, 16}), sum);
    workers.reset();   // returns only once the workers have ended
}

TEST(BandWorkers, RunsOfTwoThreadsAtOnceAndARunInsideABodyDoEveryBand)
{
    cBandWorkers workers(4);
    std::vector<int> a(4, 0), b(4, 0), inner(4, 0);
    std::thread other([&] {
        for (int run = 0; run < 500; ++run) workers.Run([&](int band) { ++b[static_cast<size_t>(band)]; });
    });
    for (int run = 0; run < 500; ++run) workers.Run([&](int band) { ++a[static_cast<size_t>(band)]; });
    other.join();
    // A body's own run: its bands on that body's thread, one after another.
    workers.Run([&](int band) {
        if (band == 0) workers.Run([&](int i) { ++inner[static_cast<size_t>(i)]; });
    });
    EXPECT_EQ((std::vector<int>{500, 500, 500, 500}), a);
    EXPECT_EQ((std::vector<int>{500, 500, 500, 500}), b);
    EXPECT_EQ((std::vector<int>{1, 1, 1, 1}), inner);
}

TEST(BandWorkers, AnExceptionInAnyBandReachesTheCallerOnceTheRunIsOver)
{
    // Each band waits until all four are under way, so that each is on a thread of its
    // own, workers included; then every band throws. A worker's exception must not end
    // the process, and the caller's must not leave the run before the workers are done.
    cBandWorkers workers(4);
    for (int run = 0; run < 20; ++run) {
        std::atomic<int> entered{0};
        std::atomic<int> finished{0};
        auto body = [&](int band) {
            ++entered;
            for (int polls = 0; entered.load() < 4 && polls < 20000000; ++polls) std::this_thread::yield();
            ++finished;
            throw std::runtime_error("band " + std::to_string(band));
        };
        EXPECT_THROW(workers.Run(body), std::runtime_error);
        EXPECT_EQ(4, finished.load()) << "every band ran to its end before the run returned";
    }
    // The workers are free again: the next run uses them and ends normally.
    std::atomic<int> done{0};
    workers.Run([&](int) { ++done; });
    EXPECT_EQ(4, done.load());
}

TEST(BandWorkers, BandsSplitASizeInOrderWithoutGapsOrOverlaps)
{
    struct sCase {
        int size, bands;
    };
    for (const sCase& c : {sCase{480, 4}, sCase{480, 3}, sCase{7, 4}, sCase{2, 4}, sCase{0, 3}, sCase{481, 1}}) {
        int next = 0, least = c.size, most = 0;
        for (int band = 0; band < c.bands; ++band) {
            int first = 0, last = 0;
            cBandWorkers::Split(c.size, c.bands, band, first, last);
            EXPECT_EQ(next, first) << c.size << " in " << c.bands << ", band " << band;
            EXPECT_LE(first, last);
            least = std::min(least, last - first);
            most = std::max(most, last - first);
            next = last;
        }
        EXPECT_EQ(c.size, next) << c.size << " in " << c.bands;
        EXPECT_LE(most - least, 1) << c.size << " in " << c.bands;
    }
}

TEST(BandWorkers, AMachineOfOneCoreGetsOneBand)
{
    EXPECT_EQ(1, cBandWorkers::BandsForThisMachine(1));
    EXPECT_EQ(1, cBandWorkers::BandsForThisMachine(0));
    const int n = cBandWorkers::BandsForThisMachine(4);
    EXPECT_GE(n, 1);
    EXPECT_LE(n, 4);
    if (std::thread::hardware_concurrency() == 1) {
        EXPECT_EQ(1, n);
    }
}

} // namespace
} // namespace tv
