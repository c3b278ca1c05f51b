// The threads of a run: a fixed budget of them, started as they are first
// needed and kept to the end, that every phase of the run shares. Loops over
// many short steps (the cross-reference's phases) and long-lived tasks (the
// batch's workers) both run on them; no phase starts threads of its own.
//
// A pool of N threads has N helpers. The thread that owns the pool takes a
// share of each loop it starts (so that a loop ends even when every helper
// is held by a long task) and else only hands out work, waits and reports:
// a loop runs on at most N threads, the caller among them, and a run at
// -j N has N + 1 threads in all.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <exception>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace site {

class WorkPool {
public:
    // threads: at most this many helpers (at least one).
    explicit WorkPool(unsigned threads);
    // Waits for the tasks under way.
    ~WorkPool();
    WorkPool(const WorkPool&) = delete;
    WorkPool& operator=(const WorkPool&) = delete;

    unsigned Threads() const { return threads_; }
    // The helpers started so far.
    std::size_t Started() const;

    // Runs work(i) for every i below count, each once, on the calling thread
    // and up to Threads() - 1 helpers, and returns when all are done. A loop
    // of one, and a loop started from inside a task or loop of the pool,
    // runs on the calling thread alone. What
    // work throws ends the loop (the indexes not yet begun are left out) and
    // is thrown on once every helper is out of it.
    template <class Work>
    void ForEach(std::size_t count, Work&& work)
    {
        if (count <= 1 || OnHelper()) {
            for (std::size_t i = 0; i < count; ++i)
                work(i);
            return;
        }
        std::atomic<std::size_t> next{0};
        auto run = [&] {
            for (std::size_t i; (i = next.fetch_add(1, std::memory_order_relaxed)) < count;) {
                try {
                    work(i);
                } catch (...) {
                    next.store(count, std::memory_order_relaxed);
                    throw;
                }
            }
        };
        RunLoop([](void* loop) { (*static_cast<decltype(run)*>(loop))(); }, &run, count);
    }

    // Runs task on a helper while the caller goes on: for work that lasts
    // the whole of a phase (a worker taking jobs). Started at once when a
    // helper is free or may still be started; otherwise it waits for one.
    // The task must catch what it throws.
    void Post(std::function<void()> task);

    // Whether the calling thread is one of this pool's helpers.
    bool OnHelper() const;

private:
    // A task, and the loop it is a share of (none: a posted task).
    struct Task {
        std::function<void()> run;
        const void* loop = nullptr;
    };

    void RunLoop(void (*call)(void*), void* loop, std::size_t count);
    void Help();
    void StartHelper();  // under the lock

    const unsigned threads_;
    mutable std::mutex mutex_;
    std::condition_variable work_;      // a task was posted, or the pool ends
    std::condition_variable finished_;  // a loop's share ended
    std::deque<Task> tasks_;
    std::size_t idle_ = 0;  // helpers waiting for a task
    bool stopping_ = false;
    std::vector<std::jthread> helpers_;  // last: they end before what they use
};

}  // namespace site
