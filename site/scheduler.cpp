/*
 * Turns a growing plan of folders and jobs into outcomes reported in plan order. Folder, Job and
 * Meanwhile queue work under one mutex while workers on the pool loop through Take, which hands
 * out folders first, then side work, then jobs. Finish closes the plan, makes sure a worker
 * exists, reports on its own thread and waits for the workers to end. Folder states, job outcomes
 * and counters are the shared state, and three condition variables separate waiting for work, for
 * a folder and for something to report.
 */
#include "scheduler.h"

#include <algorithm>

#include "fileio/fileio.h"

namespace site {
namespace {

constexpr auto ProgressInterval = std::chrono::milliseconds(100);
constexpr std::string_view StdStreamName = "-";
constexpr std::string_view StdinName = "standard input";

std::string_view ShownName(const SourceJob& job)
{
    return job.input.empty() || job.input == StdStreamName ? StdinName : std::string_view(job.input);
}

}  // namespace

// Asking for 16 workers on a pool of 8 threads gives 8. partial_ gets its final size here because
// a vector of atomics cannot grow, so worker numbers must stay below workers_.
Scheduler::Scheduler(WorkerFactory makeWorker, RunReport& report, WorkPool& pool, unsigned workers)
    : makeWorker_(std::move(makeWorker)), report_(report), pool_(pool),
      workers_(workers == 0 ? pool.Threads() : std::clamp(workers, 1u, pool.Threads())), start_(Clock::now()),
      partial_(workers_)
{
}

// The posted workers hold this, so the object must outlive them. Closing comes first: idle workers
// would otherwise sleep on and the wait would never end. Jobs still queued are run, not dropped.
Scheduler::~Scheduler()
{
    Close();
    WaitForWorkers();
}

void Scheduler::Folder(std::string folder)
{
    {
        std::lock_guard lock(mutex_);
        FolderTask& task = folders_.emplace_back();
        task.path = std::move(folder);
        // A parent counts only if it was announced earlier. The lookup precedes the emplace, whose
        // key is a view of the path stored in the deque, not of the argument.
        if (const auto parent = folderOf_.find(FolderOf(task.path)); parent != folderOf_.end())
            task.parent = parent->second;
        folderOf_.emplace(task.path, &task);
    }
    workToDo_.notify_one();
}

void Scheduler::Job(SourceJob job)
{
    std::size_t wanted = 0;
    {
        std::lock_guard lock(mutex_);
        const std::size_t index = tasks_.size();
        Task& task = tasks_.emplace_back();
        task.job = std::move(job);
        if (task.job.kind == SourceJob::Kind::Convert) {
            bytes_ += task.job.size;
            ++converting_;
        }
        // The view handed over must be of the stored job's output, since TurnOf may keep it as a
        // key for the scheduler's life.
        Turn& turn = TurnOf(FolderOf(task.job.output));
        task.folder = turn.folder;
        turn.jobs.push_back(index);
        if (!turn.queued) {
            // An index, not a pointer: turns_ is a vector and moves its elements when it grows.
            queue_.push_back(static_cast<std::size_t>(&turn - turns_.data()));
            turn.queued = true;
        }
        ++pending_;
        // A lone job is left to Finish, which may spare the thread.
        if (converting_ >= 2)
            wanted = std::min<std::size_t>(workers_, converting_);
    }
    workToDo_.notify_one();
    StartWorkers(wanted);
}

void Scheduler::Meanwhile(std::function<void()> task)
{
    {
        std::lock_guard lock(mutex_);
        meanwhile_.push_back(std::move(task));
    }
    workToDo_.notify_one();
    StartWorkers(1);
}

bool Scheduler::Finish()
{
    Close();
    std::size_t jobs = 0;
    std::size_t converting = 0;
    bool started = false;
    {
        std::lock_guard lock(mutex_);
        jobs = tasks_.size();
        converting = converting_;
        started = started_ > 0;
    }
    // Running here works because the plan is closed: Work takes the folders, then the job, and
    // returns. Otherwise at least one worker is needed even with nothing to convert, for folders
    // and skipped jobs; with 8 allowed, 0 conversions start 1, 3 start 3 and 20 start 8.
    if (!started && jobs == 1 && !report_.ShowsProgress())
        Work(0);  // one file with nothing to draw meanwhile: no thread to start
    else
        StartWorkers(std::clamp<std::size_t>(converting, 1, workers_));
    ReportAll();
    // The report waits for folders and jobs only, so side work may still be running here.
    WaitForWorkers();
    report_.ClearProgress();
    return !failed_;
}

std::vector<std::string> Scheduler::Written() const
{
    std::vector<std::string> files;
    for (const Task& task : tasks_)
        if (task.outcome.ok && task.job.kind == SourceJob::Kind::Convert && !task.job.output.empty() &&
            task.job.output != StdStreamName)
            files.push_back(task.job.output);
    return files;
}

std::vector<std::string> Scheduler::Folders() const
{
    std::vector<std::string> folders;
    for (const FolderTask& folder : folders_)
        folders.push_back(folder.path);
    return folders;
}

// The results refer to the scheduler's own tasks and must not outlive it.
std::vector<Scheduler::Done> Scheduler::Results() const
{
    std::vector<Done> results;
    for (const Task& task : tasks_)
        results.push_back({task.job, task.outcome});
    return results;
}

// "DIR/a/b.pp.html" -> "DIR/a"; "" for a bare name.
std::string_view Scheduler::FolderOf(std::string_view path)
{
    const std::size_t cut = path.find_last_of("/\\");
    return cut == std::string_view::npos ? std::string_view() : path.substr(0, cut);
}

// Under the lock. Most pages go into the same folder as the one before.
Scheduler::Turn& Scheduler::TurnOf(std::string_view folder)
{
    // The check for an empty turns_ matters: lastFolder_ starts out empty and would match the
    // folder of a bare name before any turn exists.
    if (!turns_.empty() && folder == lastFolder_)
        return turns_[lastTurn_];
    auto [place, added] = turnOf_.try_emplace(folder, turns_.size());
    if (added) {
        Turn& turn = turns_.emplace_back();
        // Looked up once, when the turn is created, so a folder must be announced before its first
        // job; later its jobs would not wait for it.
        if (const auto made = folderOf_.find(folder); made != folderOf_.end())
            turn.folder = made->second;
    }
    lastFolder_ = folder;
    lastTurn_ = place->second;
    return turns_[lastTurn_];
}

// count is a total, not an addition: calls with 2 and then 3 start one more. running_ rises under
// the same lock as the post, so no waiter can miss a posted worker.
void Scheduler::StartWorkers(std::size_t count)
{
    std::lock_guard lock(mutex_);
    for (; started_ < count; ++started_, ++running_) {
        const unsigned worker = static_cast<unsigned>(started_);
        pool_.Post([this, worker] {
            Work(worker);
            // Notifying under the lock keeps a waiting destructor from destroying ended_ during
            // the call.
            std::lock_guard ended(mutex_);
            if (--running_ == 0)
                ended_.notify_all();
        });
    }
}

void Scheduler::WaitForWorkers()
{
    std::unique_lock lock(mutex_);
    ended_.wait(lock, [&] { return running_ == 0; });
}

void Scheduler::Close()
{
    {
        std::lock_guard lock(mutex_);
        closed_ = true;
    }
    workToDo_.notify_all();
}

// What a worker does next: a folder to make, a job, or (neither) stop.
Scheduler::Next Scheduler::Take()
{
    // Closing does not cut work short: an empty Next, which ends the worker, comes only once all
    // three queues are empty.
    std::unique_lock lock(mutex_);
    workToDo_.wait(lock, [&] {
        return nextFolder_ < folders_.size() || !meanwhile_.empty() || pending_ > 0 || closed_;
    });
    if (nextFolder_ < folders_.size())
        return {&folders_[nextFolder_++], nullptr, {}};
    if (!meanwhile_.empty()) {
        Next next{nullptr, nullptr, std::move(meanwhile_.front())};
        meanwhile_.pop_front();
        return next;
    }
    if (pending_ == 0)
        return {};
    // Round robin: with jobs 0, 1, 2 in folder A and 3 in folder B, the order is 0, 3, 1, 2. A
    // turn with jobs left goes to the back; a used-up one clears queued so that a later Job can
    // queue it again.
    --pending_;
    Turn& turn = turns_[queue_.front()];
    queue_.pop_front();
    Task* task = &tasks_[turn.jobs[turn.next++]];
    if (turn.next < turn.jobs.size())
        queue_.push_back(static_cast<std::size_t>(&turn - turns_.data()));
    else
        turn.queued = false;
    return {nullptr, task, {}};
}

// A folder is taken after its parent, so the wait for the parent is for a
// worker already making it.
void Scheduler::Make(FolderTask& folder)
{
    if (folder.parent)
        WaitFor(*folder.parent);
    // Outside the lock, so the disk does not hold up the other workers. The folder is tried even
    // if its parent failed.
    folder.error = fileio::MakeFolder(folder.path);
    bool last = false;
    {
        std::lock_guard lock(mutex_);
        // Stored under the lock so that WaitFor cannot check the state and then sleep through the
        // notification; the release makes error visible to readers that skip the lock.
        folder.state.store(folder.error.empty() ? Made : Failed, std::memory_order_release);
        last = ++foldersDone_ == folders_.size();
    }
    folderMade_.notify_all();
    if (last)
        changed_.notify_one();
}

// Not std::atomic::wait: where the system has no futex, the library's
// version of it can miss a wake-up (seen with mingw-w64's GCC 12).
void Scheduler::WaitFor(const FolderTask& folder)
{
    if (folder.state.load(std::memory_order_acquire) != Pending)
        return;
    std::unique_lock lock(mutex_);
    folderMade_.wait(lock, [&] { return folder.state.load(std::memory_order_relaxed) != Pending; });
}

Outcome Scheduler::Run(JobWorker& worker, const SourceJob& job, unsigned slot)
{
    if (job.kind != SourceJob::Kind::Convert) {
        Outcome outcome;
        outcome.ok = job.kind == SourceJob::Kind::Skip;
        outcome.message = job.message;
        return outcome;
    }
    return worker.Do(job, partial_[slot]);
}

void Scheduler::Work(unsigned slot)
{
    const std::unique_ptr<JobWorker> worker = makeWorker_();
    for (;;) {
        const Next next = Take();
        if (next.folder) {
            Make(*next.folder);
            continue;
        }
        if (next.meanwhile) {
            next.meanwhile();
            continue;
        }
        if (!next.task)
            return;
        const SourceJob& job = next.task->job;
        // Only a conversion writes a page, so the other kinds have no folder to wait for.
        const FolderTask* folder = job.kind == SourceJob::Kind::Convert ? next.task->folder : nullptr;
        if (folder)
            WaitFor(*folder);
        // Where the folder was not made, whatever has its name (a link not
        // to be followed) takes no page.
        Outcome outcome;
        if (folder && folder->state.load(std::memory_order_acquire) == Failed)
            outcome.message = "Cannot write \"" + job.output + "\": its folder \"" + folder->path + "\" was not made";
        else
            outcome = Run(*worker, job, slot);
        // Cleared before the full size joins bytesDone_, so the progress sum may dip briefly but
        // never counts this file twice.
        partial_[slot].store(0, std::memory_order_relaxed);
        bool awaited = false;
        {
            std::lock_guard lock(mutex_);
            outcome.done = true;
            next.task->outcome = std::move(outcome);
            ++filesDone_;
            // A failed conversion counts in full too, which lets the progress reach its total.
            if (job.kind == SourceJob::Kind::Convert)
                bytesDone_ += job.size;
            awaited = next.task == awaited_;
        }
        // Only the job the report is at wakes it: thousands of wake-ups for
        // pages it cannot report yet cost more than the pages' writes.
        if (awaited)
            changed_.notify_one();
    }
}

// After Close: the jobs and folders are all known.
void Scheduler::ReportAll()
{
    std::size_t reported = 0;
    const bool showProgress = report_.ShowsProgress();
    auto nextDraw = start_ + std::chrono::duration_cast<Clock::duration>(
                                 std::chrono::duration<double>(report_.ProgressDelay()));
    std::unique_lock lock(mutex_);
    bool foldersReported = false;
    while (reported < tasks_.size() || !foldersReported) {
        if (showProgress && Clock::now() >= nextDraw) {
            ProgressFigures figures;
            figures.filesDone = filesDone_;
            figures.files = tasks_.size();
            figures.bytesDone = bytesDone_;
            for (const auto& bytes : partial_)
                figures.bytesDone += bytes.load(std::memory_order_relaxed);
            figures.bytes = bytes_;
            figures.seconds = std::chrono::duration<double>(Clock::now() - start_).count();
            report_.Progress(figures);
            nextDraw = Clock::now() + ProgressInterval;
        }
        // Set under the lock that the wait releases, so the awaited job cannot finish unnoticed in
        // between. Null once only folders are left.
        awaited_ = reported < tasks_.size() ? &tasks_[reported] : nullptr;
        changed_.wait_for(lock, ProgressInterval, [&] {
            return foldersDone_ == folders_.size() && (reported == tasks_.size() || tasks_[reported].outcome.done);
        });
        // Job lines are held back until every folder is settled, so folder failures come first. A
        // timed-out wait also loops from here to redraw the progress.
        if (foldersDone_ < folders_.size())
            continue;
        if (!foldersReported) {
            for (const FolderTask& folder : folders_) {
                if (folder.state.load(std::memory_order_acquire) == Failed) {
                    report_.Line(folder.path, "Cannot create the folder: " + folder.error);
                    failed_ = true;
                }
            }
            foldersReported = true;
        }
        // Stops at the first unfinished job: with 0, 1 and 3 done, 0 and 1 are reported and 3
        // waits for 2.
        for (; reported < tasks_.size() && tasks_[reported].outcome.done; ++reported) {
            const Outcome& outcome = tasks_[reported].outcome;
            if (!outcome.ok)
                failed_ = true;
            if (!outcome.message.empty())
                report_.Line(ShownName(tasks_[reported].job), outcome.message);
        }
    }
}

}  // namespace site
