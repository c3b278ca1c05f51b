// The pool of threads the cross-reference runs its phases on: every index
// once in every loop, loops one after another on the same threads, and a
// loop started from inside another.
#include "workpool.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <stdexcept>
#include <cstddef>
#include <set>
#include <thread>
#include <vector>

namespace {

using site::WorkPool;

TEST(WorkPool, RunsEveryIndexOnceWhateverTheCountAndThreads)
{
    for (const unsigned threads : {0u, 1u, 2u, 8u}) {
        WorkPool pool(threads);
        for (const std::size_t count : {std::size_t{0}, std::size_t{1}, std::size_t{2}, std::size_t{7}, std::size_t{5000}}) {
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
            inner[i * 16 + k].fetch_add(1);
        });
    });
    for (std::size_t i = 0; i < inner.size(); ++i)
        EXPECT_EQ(inner[i].load(), 1) << i;
}

TEST(WorkPool, AThrowOnTheCallersThreadWaitsForTheHelpersAndLeavesThePoolUsable)
{
    WorkPool pool(4);
    const std::thread::id caller = std::this_thread::get_id();
    std::atomic<int> helpersRan{0};
    // The helpers hold their first indexes until the caller has thrown, so
    // the caller always gets one however late it is scheduled.
    std::atomic<bool> callerThrew{false};
    EXPECT_THROW(pool.ForEach(400,
                              [&](std::size_t) {
                                  if (std::this_thread::get_id() == caller) {
                                      callerThrew.store(true);
                                      throw std::runtime_error("stop");
                                  }
                                  while (!callerThrew.load())
                                      std::this_thread::yield();
                                  std::this_thread::sleep_for(std::chrono::microseconds(200));
                                  helpersRan.fetch_add(1);
                              }),
                 std::runtime_error);
    // Every helper has left the loop: nothing it counted changes after.
    const int ran = helpersRan.load();
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
    EXPECT_EQ(helpersRan.load(), ran);
    std::vector<std::atomic<int>> runs(100);
    pool.ForEach(runs.size(), [&](std::size_t i) { runs[i].fetch_add(1); });
    for (std::size_t i = 0; i < runs.size(); ++i)
        EXPECT_EQ(runs[i].load(), 1) << i;
}

TEST(WorkPool, OneThreadRunsOnTheCaller)
{
    WorkPool pool(1);
    std::set<std::thread::id> seen;
    pool.ForEach(10, [&](std::size_t) { seen.insert(std::this_thread::get_id()); });
    EXPECT_EQ(seen, std::set<std::thread::id>{std::this_thread::get_id()});
}

}  // namespace
