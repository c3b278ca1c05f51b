/*
 * Shares the indexes of a loop between the caller and a fixed set of helper threads. Run publishes
 * the loop under the mutex and raises the round number; the helpers wake, run it, and the last one
 * out wakes the caller.
 */
#include "workpool.h"

#include <algorithm>

#ifdef __linux__
#include <sched.h>
#endif

namespace site {

unsigned Cores()
{
#ifdef __linux__
    cpu_set_t set;
    if (::sched_getaffinity(0, sizeof set, &set) == 0 && CPU_COUNT(&set) > 0)
        return static_cast<unsigned>(CPU_COUNT(&set));
#endif
    return std::max(1u, std::thread::hardware_concurrency());
}

WorkPool::WorkPool(unsigned threads)
{
    // Counting starts at 1 because the caller works too: 4 threads means 3 helpers, and 0 or 1
    // means none.
    for (unsigned t = 1; t < std::max(1u, threads); ++t)
        helpers_.emplace_back([this] { Help(); });
}

WorkPool::~WorkPool()
{
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    started_.notify_all();
    // Destroying a jthread joins it, so stopping_ must be set and the mutex released by now.
    helpers_.clear();
}

void WorkPool::Run(void (*call)(void*), void* loop)
{
    {
        std::lock_guard lock(mutex_);
        call_ = call;
        loop_ = loop;
        ++round_;
        busy_ = helpers_.size();
    }
    started_.notify_all();
    // The loop lives on the caller's stack: every helper must be out of it
    // before it goes, even when the caller's share throws.
    const auto waitForHelpers = [this] {
        std::unique_lock lock(mutex_);
        finished_.wait(lock, [&] { return busy_ == 0; });
    };
    try {
        call(loop);
    } catch (...) {
        waitForHelpers();
        throw;
    }
    waitForHelpers();
}

void WorkPool::Help()
{
    std::uint64_t seen = 0;
    std::unique_lock lock(mutex_);
    for (;;) {
        // Comparing round numbers means a round raised before this helper began to wait is still
        // seen.
        started_.wait(lock, [&] { return stopping_ || round_ != seen; });
        if (stopping_)
            return;
        seen = round_;
        void (*const call)(void*) = call_;
        void* const loop = loop_;
        lock.unlock();
        call(loop);
        lock.lock();
        if (--busy_ == 0)
            finished_.notify_one();
    }
}

}  // namespace site
