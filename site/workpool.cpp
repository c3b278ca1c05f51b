#include "workpool.h"

#include <algorithm>

#ifdef __linux__
#include <sched.h>
#endif

namespace site {
namespace {

// The pool whose helper the current thread is, if any.
thread_local const WorkPool* helperOf = nullptr;

}  // namespace

unsigned Cores()
{
#ifdef __linux__
    cpu_set_t set;
    if (::sched_getaffinity(0, sizeof set, &set) == 0 && CPU_COUNT(&set) > 0)
        return static_cast<unsigned>(CPU_COUNT(&set));
#endif
    return std::max(1u, std::thread::hardware_concurrency());
}

WorkPool::WorkPool(unsigned threads) : threads_(std::max(1u, threads)) {}

WorkPool::~WorkPool()
{
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    work_.notify_all();
    helpers_.clear();
}

std::size_t WorkPool::Started() const
{
    std::lock_guard lock(mutex_);
    return helpers_.size();
}

bool WorkPool::OnHelper() const
{
    return helperOf == this;
}

void WorkPool::StartHelper()
{
    helpers_.emplace_back([this] { Help(); });
}

void WorkPool::Post(std::function<void()> task)
{
    {
        std::lock_guard lock(mutex_);
        tasks_.push_back(std::move(task));
        if (tasks_.size() > idle_ && helpers_.size() < threads_)
            StartHelper();
    }
    work_.notify_one();
}

void WorkPool::RunLoop(void (*call)(void*), void* loop, std::size_t count)
{
    const std::size_t shares = std::min<std::size_t>(count, threads_);
    std::size_t left = shares;  // under the lock
    std::exception_ptr error;
    // The loop lives on the caller's stack: every share must be over before
    // it goes, even when one throws.
    const auto share = [&, call, loop] {
        std::exception_ptr thrown;
        try {
            call(loop);
        } catch (...) {
            thrown = std::current_exception();
        }
        std::lock_guard lock(mutex_);
        if (thrown && !error)
            error = thrown;
        if (--left == 0)
            finished_.notify_all();
    };
    {
        std::lock_guard lock(mutex_);
        for (std::size_t s = 0; s < shares; ++s) {
            tasks_.emplace_back(share);
            if (tasks_.size() > idle_ && helpers_.size() < threads_)
                StartHelper();
        }
    }
    work_.notify_all();
    std::unique_lock lock(mutex_);
    finished_.wait(lock, [&] { return left == 0; });
    if (error)
        std::rethrow_exception(error);
}

// Takes the tasks in turn; once the pool ends, those still queued first.
void WorkPool::Help()
{
    helperOf = this;
    std::unique_lock lock(mutex_);
    for (;;) {
        ++idle_;
        work_.wait(lock, [&] { return stopping_ || !tasks_.empty(); });
        --idle_;
        if (tasks_.empty())
            return;
        std::function<void()> task = std::move(tasks_.front());
        tasks_.pop_front();
        lock.unlock();
        task();
        task = nullptr;
        lock.lock();
    }
}

}  // namespace site
