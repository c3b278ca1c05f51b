#include "workpool.h"

#include <algorithm>

namespace site {
namespace {

// The pool whose helper the current thread is, or whose loop it takes a
// share of, if any.
thread_local const WorkPool* helperOf = nullptr;

}  // namespace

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

// A helper counts as idle from its start: tasks queued before it runs find
// it waiting for them, and start no other.
void WorkPool::StartHelper()
{
    ++idle_;
    helpers_.emplace_back([this] { Help(); });
}

void WorkPool::Post(std::function<void()> task)
{
    {
        std::lock_guard lock(mutex_);
        tasks_.push_back({std::move(task), nullptr});
        if (tasks_.size() > idle_ && helpers_.size() < threads_)
            StartHelper();
    }
    work_.notify_one();
}

void WorkPool::RunLoop(void (*call)(void*), void* loop, std::size_t count)
{
    // The caller's share is one of these; the others go to the helpers.
    const std::size_t helped = std::min<std::size_t>(count, threads_) - 1;
    std::size_t left = helped;  // shares queued or running, under the lock
    std::exception_ptr error;
    const auto run = [&, call, loop] {
        try {
            call(loop);
        } catch (...) {
            return std::current_exception();
        }
        return std::exception_ptr();
    };
    // The loop lives on the caller's stack: every share must be over before
    // it goes, even when one throws.
    const auto share = [&] {
        const std::exception_ptr thrown = run();
        std::lock_guard lock(mutex_);
        if (thrown && !error)
            error = thrown;
        if (--left == 0)
            finished_.notify_all();
    };
    {
        std::lock_guard lock(mutex_);
        for (std::size_t s = 0; s < helped; ++s) {
            tasks_.push_back({share, loop});
            if (tasks_.size() > idle_ && helpers_.size() < threads_)
                StartHelper();
        }
    }
    work_.notify_all();
    // A loop inside the caller's share runs on the caller, as on a helper.
    const WorkPool* const outer = helperOf;
    helperOf = this;
    const std::exception_ptr own = run();
    helperOf = outer;
    std::unique_lock lock(mutex_);
    // The loop is done or given up once the caller's share ends: the shares
    // no helper has begun (all may be held by long tasks) are dropped.
    const auto kept = std::remove_if(tasks_.begin(), tasks_.end(), [&](const Task& task) { return task.loop == loop; });
    left -= static_cast<std::size_t>(tasks_.end() - kept);
    tasks_.erase(kept, tasks_.end());
    finished_.wait(lock, [&] { return left == 0; });
    if (own)
        std::rethrow_exception(own);
    if (error)
        std::rethrow_exception(error);
}

// Takes the tasks in turn; once the pool ends, those still queued first.
void WorkPool::Help()
{
    helperOf = this;
    std::unique_lock lock(mutex_);
    for (;;) {
        work_.wait(lock, [&] { return stopping_ || !tasks_.empty(); });
        if (tasks_.empty())
            return;
        --idle_;
        std::function<void()> task = std::move(tasks_.front().run);
        tasks_.pop_front();
        lock.unlock();
        task();
        task = nullptr;
        lock.lock();
        ++idle_;
    }
}

}  // namespace site
