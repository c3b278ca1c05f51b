// Runs a batch's jobs on the run's threads (its WorkPool), taking them while
// a walk still plans them, and reports them in input order on the thread
// that waits for the end. The folders of pages are made first, each after
// its parent; a job waits only for its own folder. Folders take turns, a job
// each: pages written at once into one folder wait on each other for it.
// Work of the run that goes on beside the jobs (a site's symbols page) is
// taken by the same workers, before the jobs.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "report.h"
#include "sourcetree.h"
#include "workpool.h"

namespace site {

// How one job ended.
struct Outcome {
    bool done = false;
    bool ok = false;
    std::string message;  // the failure, or the note of a skipped file
    std::uint64_t sourceSize = 0;
    std::uint64_t pageSize = 0;
};

// Does the jobs of one worker thread, one at a time.
class JobWorker {
public:
    virtual ~JobWorker() = default;
    // A Convert job (the others never come here). bytesDone: the source
    // bytes done so far of this job, for the progress line.
    virtual Outcome Do(const SourceJob& job, std::atomic<std::uint64_t>& bytesDone) = 0;
};

class Scheduler final : public PlanSink {
public:
    using WorkerFactory = std::function<std::unique_ptr<JobWorker>()>;

    // Its workers are tasks of pool, at most workers of them (0: one per
    // thread of the pool). A run of one job with no progress to draw runs it
    // on the caller's thread.
    Scheduler(WorkerFactory makeWorker, RunReport& report, WorkPool& pool, unsigned workers = 0);
    ~Scheduler();
    Scheduler(const Scheduler&) = delete;
    Scheduler& operator=(const Scheduler&) = delete;

    // A folder to make, after its parent; one that fails is reported before
    // the jobs, and the pages below it then fail one by one.
    void Folder(std::string folder) override;
    void Job(SourceJob job) override;
    // Work to do beside the jobs, on a worker, before the jobs still to
    // take: it must catch what it throws. Done by the end of Finish.
    void Meanwhile(std::function<void()> task);

    // Once every job is in: runs what is left and reports. Whether every job
    // succeeded (skipped ones count as success).
    bool Finish();

    // After Finish: the files written and the folders of pages (made or
    // not), in order; every job with its outcome.
    std::vector<std::string> Written() const;
    std::vector<std::string> Folders() const;
    struct Done {
        const SourceJob& job;
        const Outcome& outcome;
    };
    std::vector<Done> Results() const;

private:
    enum FolderState : int { Pending, Made, Failed };

    struct FolderTask {
        std::string path;
        const FolderTask* parent = nullptr;  // none: the parent exists already
        std::atomic<int> state{Pending};     // FolderState; changed under the lock
        std::string error;                   // written by its maker before the state
    };

    struct Task {
        SourceJob job;
        const FolderTask* folder = nullptr;  // where the page goes, when the run makes it
        Outcome outcome;
    };

    // The jobs of one folder, taken in turns with the other folders'.
    struct Turn {
        const FolderTask* folder = nullptr;
        std::vector<std::size_t> jobs;
        std::size_t next = 0;  // the first job not yet taken
        bool queued = false;   // waits in queue_ for its turn
    };

    struct Next {
        FolderTask* folder = nullptr;
        Task* task = nullptr;
        std::function<void()> meanwhile;
    };

    static std::string_view FolderOf(std::string_view path);
    Turn& TurnOf(std::string_view folder);
    void StartWorkers(std::size_t count);
    void WaitForWorkers();
    void Close();
    Next Take();
    void Make(FolderTask& folder);
    void WaitFor(const FolderTask& folder);
    void Work(unsigned worker);
    Outcome Run(JobWorker& worker, const SourceJob& job, unsigned slot);
    void ReportAll();

    const WorkerFactory makeWorker_;
    RunReport& report_;
    WorkPool& pool_;
    const unsigned workers_;  // at most
    const Clock::time_point start_;
    std::vector<std::atomic<std::uint64_t>> partial_;  // bytes done of the file each worker converts

    std::mutex mutex_;  // guards what follows; the deques keep their elements in place
    std::condition_variable changed_;   // a job or folder is done: for the reporting thread
    std::condition_variable workToDo_;  // for the workers
    std::condition_variable folderMade_;
    std::deque<Task> tasks_;            // in input order
    std::deque<FolderTask> folders_;    // parents first
    std::unordered_map<std::string_view, const FolderTask*> folderOf_;
    std::size_t nextFolder_ = 0;  // the first folder not yet taken
    std::vector<Turn> turns_;
    std::unordered_map<std::string_view, std::size_t> turnOf_;
    std::string_view lastFolder_;
    std::size_t lastTurn_ = 0;
    std::deque<std::size_t> queue_;  // the turns with jobs to take, next first
    std::deque<std::function<void()>> meanwhile_;  // not yet taken
    std::size_t pending_ = 0;        // jobs not yet taken
    std::size_t converting_ = 0;
    bool closed_ = false;  // every job is in
    std::uint64_t bytes_ = 0;
    std::uint64_t bytesDone_ = 0;
    std::size_t filesDone_ = 0;
    std::size_t foldersDone_ = 0;
    const Task* awaited_ = nullptr;  // the job the report waits for
    bool failed_ = false;
    std::size_t started_ = 0;  // workers posted to the pool
    std::size_t running_ = 0;  // of them, not yet ended
    std::condition_variable ended_;  // a worker ended
};

}  // namespace site
