// The run's threads: every index once in every loop, loops one after
// another on the same threads, a loop started from inside another, a throw,
// the budget, and tasks posted beside the caller.
#include "site/workpool.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <stdexcept>
#include <cstddef>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

namespace {

using site::WorkPool;

TEST(WorkPool, RunsEveryIndexOnceWhateverTheCountAndThreads)
{
    // Zero threads must still run the whole loop. The counts cover an empty loop, fewer indexes
    // than threads, and far more.
    for (const unsigned threads : {0u, 1u, 2u, 8u}) {
        WorkPool pool(threads);
        for (const std::size_t count : {std::size_t{0}, std::size_t{1}, std::size_t{2}, std::size_t{7}, std::size_t{5000}}) {
            // Atomics can be neither copied nor moved, so the vector is built at its full size and
            // never grows.
            std::vector<std::atomic<int>> runs(count);
            pool.ForEach(count, [&](std::size_t i) { runs[i].fetch_add(1); });
            for (std::size_t i = 0; i < count; ++i)
                EXPECT_EQ(runs[i].load(), 1) << "threads " << threads << ", count " << count << ", index " << i;
        }
    }
}

TEST(WorkPool, LoopsInTurnSeeWhatTheLoopBeforeWrote)
{
    WorkPool pool(6);
    constexpr std::size_t Count = 257;
    std::vector<int> values(Count, 0);
    for (int round = 1; round <= 200; ++round) {
        // The values are plain ints, so ForEach may return only when all writes are done and
        // visible to the next loop. A miss sticks: an index still at 3 in round 5 fails the test
        // and stays 3 to the end.
        pool.ForEach(Count, [&](std::size_t i) {
            // Each round reads the value the round before wrote, on whichever thread it was.
            if (values[i] == round - 1)
                values[i] = round;
        });
    }
    for (std::size_t i = 0; i < Count; ++i)
        EXPECT_EQ(values[i], 200) << i;
}

TEST(WorkPool, ALoopInsideALoopRunsOnItsOwnThread)
{
    WorkPool pool(4);
    std::vector<std::atomic<int>> inner(64 * 16);
    pool.ForEach(64, [&](std::size_t i) {
        const std::thread::id outer = std::this_thread::get_id();
        pool.ForEach(16, [&](std::size_t k) {
            EXPECT_EQ(std::this_thread::get_id(), outer);
            // Each pair has its own slot, up to 63 * 16 + 15 = 1023, the last one.
            inner[i * 16 + k].fetch_add(1);
        });
    });
    for (std::size_t i = 0; i < inner.size(); ++i)
        EXPECT_EQ(inner[i].load(), 1) << i;
}

TEST(WorkPool, AThrowEndsTheLoopAndIsThrownOnOnceEveryHelperIsOut)
{
    WorkPool pool(4);
    std::atomic<int> ran{0};
    std::atomic<bool> threw{false};
    EXPECT_THROW(pool.ForEach(4000,
                              [&](std::size_t i) {
                                  if (i == 40) {
                                      threw.store(true);
                                      throw std::runtime_error("stop");
                                  }
                                  std::this_thread::sleep_for(std::chrono::microseconds(50));
                                  ran.fetch_add(1);
                              }),
                 std::runtime_error);
    EXPECT_TRUE(threw.load());
    EXPECT_LT(ran.load(), 3999) << "the indexes not yet begun are left out";
    // Every helper has left the loop: nothing it counted changes after.
    const int counted = ran.load();
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
    EXPECT_EQ(ran.load(), counted);
    std::vector<std::atomic<int>> runs(100);
    pool.ForEach(runs.size(), [&](std::size_t i) { runs[i].fetch_add(1); });
    for (std::size_t i = 0; i < runs.size(); ++i)
        EXPECT_EQ(runs[i].load(), 1) << i;
}

// A pool of N threads runs a loop on at most N threads, the caller's among
// them, and starts helpers only as they are needed.
TEST(WorkPool, NeverMoreThreadsThanItsBudget)
{
    for (const unsigned threads : {1u, 3u}) {
        WorkPool pool(threads);
        EXPECT_EQ(pool.Started(), 0u);
        std::mutex mutex;
        for (int round = 0; round < 20; ++round) {
            std::set<std::thread::id> seen;
            pool.ForEach(200, [&](std::size_t) {
                const std::lock_guard lock(mutex);
                seen.insert(std::this_thread::get_id());
            });
            EXPECT_LE(seen.size(), threads) << "round " << round;
        }
        EXPECT_LE(pool.Started(), threads);
        std::thread::id single;
        pool.ForEach(1, [&](std::size_t) { single = std::this_thread::get_id(); });
        EXPECT_EQ(single, std::this_thread::get_id());
    }
}

// Posted tasks that hold every helper until the caller goes on (the batch's
// workers waiting for their jobs) leave a loop to the caller; it still ends.
TEST(WorkPool, ALoopEndsWhileEveryHelperIsHeldByAPostedTask)
{
    for (const unsigned threads : {1u, 3u}) {
        std::atomic<bool> release{false};
        WorkPool pool(threads);
        std::atomic<unsigned> holding{0};
        for (unsigned t = 0; t < threads; ++t)
            pool.Post([&] {
                holding.fetch_add(1);
                while (!release.load())
                    std::this_thread::yield();
            });
        while (holding.load() < threads)
            std::this_thread::yield();
        std::vector<std::atomic<int>> runs(500);
        pool.ForEach(runs.size(), [&](std::size_t i) { runs[i].fetch_add(1); });
        release.store(true);
        for (std::size_t i = 0; i < runs.size(); ++i)
            ASSERT_EQ(runs[i].load(), 1) << "threads " << threads << ", index " << i;
    }
}

// A posted task runs beside the caller, and the pool waits for it.
TEST(WorkPool, APostedTaskRunsWhileTheCallerGoesOn)
{
    std::atomic<bool> callerWent{false};
    std::atomic<bool> taskDone{false};
    {
        WorkPool pool(1);
        pool.Post([&] {
            while (!callerWent.load())
                std::this_thread::yield();
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
            taskDone.store(true);
        });
        callerWent.store(true);
    }
    EXPECT_TRUE(taskDone.load());
}

}  // namespace
