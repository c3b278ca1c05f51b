// A fixed set of threads that run the indexes of a loop between them, for
// analyses made of many short parallel phases: starting and ending a thread
// per phase costs about as much as a phase itself.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <thread>
#include <vector>

namespace site {

// The cores this process may run on (a container or taskset can limit them).
unsigned Cores();

class WorkPool {
public:
    // threads: at most this many run a loop, the caller's own among them.
    explicit WorkPool(unsigned threads);
    ~WorkPool();
    WorkPool(const WorkPool&) = delete;
    WorkPool& operator=(const WorkPool&) = delete;

    // Runs work(i) for every i below count, each once, and returns when all
    // are done. A loop started from inside work runs on the calling thread.
    // What work throws on the caller's thread is thrown on once the helpers
    // are out of the loop; on a helper's, it ends the program.
    template <class Work>
    void ForEach(std::size_t count, Work&& work)
    {
        std::atomic<std::size_t> next{0};
        auto run = [&] {
            for (std::size_t i; (i = next.fetch_add(1, std::memory_order_relaxed)) < count;)
                work(i);
        };
        if (count <= 1 || helpers_.empty() || running_.exchange(true, std::memory_order_acquire)) {
            run();
            return;
        }
        struct Done {
            std::atomic<bool>& running;
            ~Done() { running.store(false, std::memory_order_release); }
        } done{running_};
        Run([](void* loop) { (*static_cast<decltype(run)*>(loop))(); }, &run);
    }

private:
    void Run(void (*call)(void*), void* loop);
    void Help();

    std::mutex mutex_;
    std::condition_variable started_;
    std::condition_variable finished_;
    void (*call_)(void*) = nullptr;
    void* loop_ = nullptr;
    std::uint64_t round_ = 0;  // one more for each loop
    std::size_t busy_ = 0;     // helpers still in this round's loop
    bool stopping_ = false;
    std::atomic<bool> running_{false};
    std::vector<std::jthread> helpers_;  // last: they end before what they use
};

}  // namespace site
