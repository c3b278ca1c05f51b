// The batch scheduler with a stand-in for the conversion: the order of the
// reports, folders before their pages, turns between folders, which thread
// does a lone job, and the work beside the jobs on the run's threads.
#include "site/scheduler.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <filesystem>
#include <functional>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "testfiles.h"

namespace {

using namespace site;

// Keeps what the scheduler reports so that a test can compare it afterwards. Line takes the lock
// because reports may come from different threads; the tests read the lines without it, but only
// once Finish has returned.
struct Recorded : RunReport {
    std::mutex mutex;
    std::vector<std::string> lines;
    std::vector<ProgressFigures> progress;
    bool showProgress = false;

    void Line(std::string_view name, std::string_view reason) override
    {
        const std::lock_guard lock(mutex);
        lines.push_back(std::string(name) + ": " + std::string(reason));
    }
    // Goes through Line, which takes the lock. Locking here as well would hang, since std::mutex
    // cannot be locked twice by one thread.
    void Usage(std::string_view message) override { Line("usage", message); }
    bool ShowsProgress() const override { return showProgress; }
    // No delay, so that even a job that ends at once can leave figures for the lone-job test.
    double ProgressDelay() const override { return 0; }
    void Progress(const ProgressFigures& figures) override { progress.push_back(figures); }
};

// Runs each job by calling work with the job; what it returns is the outcome.
struct Stand : JobWorker {
    std::function<Outcome(const SourceJob&)> work;
    Outcome Do(const SourceJob& job, std::atomic<std::uint64_t>&) override { return work(job); }
};

// The factory copies work, and each worker gets a copy of its own. What a test's lambda captures
// by reference is still shared by all workers, so it must outlive the scheduler's run and needs a
// lock or an atomic where the pool has several threads.
Scheduler::WorkerFactory Workers(std::function<Outcome(const SourceJob&)> work)
{
    return [work] {
        auto worker = std::make_unique<Stand>();
        worker->work = work;
        return worker;
    };
}

SourceJob Convert(std::string input, std::string output = {})
{
    SourceJob job;
    job.input = std::move(input);
    // The default output is built from job.input, not from input, which has already been moved
    // from.
    job.output = output.empty() ? job.input + ".html" : std::move(output);
    return job;
}

// Sets only the message and leaves ok at its initial value, which the scheduler takes as a
// failure.
Outcome Failed(std::string message)
{
    Outcome outcome;
    outcome.message = std::move(message);
    return outcome;
}

TEST(Scheduler, ReportsInInputOrderWhenALaterJobEndsFirst)
{
    // The first job waits until the last has ended.
    std::mutex mutex;
    std::condition_variable ended;
    bool lastDone = false;
    Recorded report;
    // The first job blocks its thread until the last one has run, so at least two threads are
    // needed; a pool of one would wait for ever.
    WorkPool pool(4);
    Scheduler scheduler(Workers([&](const SourceJob& job) {
                            if (job.input == "first") {
                                std::unique_lock lock(mutex);
                                // The predicate covers the case where the last job ends before
                                // this wait begins: its notification would find nobody waiting,
                                // but the flag is already set.
                                ended.wait(lock, [&] { return lastDone; });
                                return Failed("slow failure");
                            }
                            if (job.input == "last") {
                                const std::lock_guard lock(mutex);
                                lastDone = true;
                                ended.notify_all();
                                return Failed("quick failure");
                            }
                            Outcome outcome;
                            outcome.ok = true;
                            return outcome;
                        }),
                        report, pool);
    for (const char* name : {"first", "middle", "last"})
        scheduler.Job(Convert(name));
    EXPECT_FALSE(scheduler.Finish());
    // The slow failure comes first although it happened second. The middle job succeeded without a
    // message and adds no line.
    EXPECT_EQ(report.lines, (std::vector<std::string>{"first: slow failure", "last: quick failure"}));
}

TEST(Scheduler, NotesAndFailuresOfThePlanAreReportedWithoutRunning)
{
    Recorded report;
    std::atomic<int> runs{0};
    WorkPool pool(2);
    Scheduler scheduler(Workers([&](const SourceJob&) {
                            ++runs;
                            Outcome outcome;
                            outcome.ok = true;
                            return outcome;
                        }),
                        report, pool);
    SourceJob skip;
    skip.kind = SourceJob::Kind::Skip;
    skip.input = "link.pas";
    skip.message = "Skipped: the link leads nowhere";
    scheduler.Job(skip);
    scheduler.Job(Convert("a.pas"));
    EXPECT_TRUE(scheduler.Finish()) << "a note is no failure";
    // The same job with another kind: the kind alone decides whether the message is a note or
    // makes Finish return false.
    SourceJob fail = skip;
    fail.kind = SourceJob::Kind::Fail;
    fail.message = "Output taken";
    WorkPool secondPool(2);
    Scheduler second(Workers([&](const SourceJob&) { return Outcome{}; }), report, secondPool);
    second.Job(fail);
    EXPECT_FALSE(second.Finish());
    // Only a.pas reached the counting worker; the skipped link did not.
    EXPECT_EQ(runs.load(), 1);
    EXPECT_EQ(report.lines, (std::vector<std::string>{"link.pas: Skipped: the link leads nowhere",
                                                      "link.pas: Output taken"}));
}

// With one worker the folders take turns: one page of each in turn. The
// worker starts while jobs are still queued; it is held until all are in, so
// that the turns it takes do not depend on how quickly it starts.
TEST(Scheduler, FoldersTakeTurnsAndAreMadeBeforeTheirPages)
{
    TempDir dir;
    const std::string a = dir / "out/a";
    const std::string b = dir / "out/b";
    // Only the parent is made here. The folders a and b are left to the scheduler, so the check
    // inside each job shows that they existed before their pages were made.
    std::filesystem::create_directories(dir.path() / "out");
    std::vector<std::string> order;
    Recorded report;
    std::mutex mutex;
    std::condition_variable allIn;
    bool queued = false;
    const Scheduler::WorkerFactory stand = Workers([&](const SourceJob& job) {
        EXPECT_TRUE(std::filesystem::is_directory(PathOf(job.output).parent_path())) << job.output;
        // Needs no lock: the pool has a single thread, and the test reads the order after Finish.
        order.push_back(job.input);
        Outcome outcome;
        outcome.ok = true;
        return outcome;
    });
    WorkPool pool(1);
    Scheduler scheduler(
        [&] {
            // The wait sits in the factory, before the worker exists, so no job can be taken
            // early. It also means that Folder and Job must return without waiting for a worker,
            // or queued would never be set.
            std::unique_lock lock(mutex);
            allIn.wait(lock, [&] { return queued; });
            return stand();
        },
        report, pool);
    scheduler.Folder(a);
    scheduler.Folder(b);
    for (const char* name : {"a1", "a2", "a3"})
        scheduler.Job(Convert(name, a + "/" + name + ".html"));
    for (const char* name : {"b1", "b2"})
        scheduler.Job(Convert(name, b + "/" + name + ".html"));
    {
        const std::lock_guard lock(mutex);
        queued = true;
    }
    allIn.notify_all();
    EXPECT_TRUE(scheduler.Finish());
    // The turns go a1, b1, a2, b2; then b has nothing left and a3 follows.
    EXPECT_EQ(order, (std::vector<std::string>{"a1", "b1", "a2", "b2", "a3"}));
    EXPECT_EQ(scheduler.Folders(), (std::vector<std::string>{a, b}));
    EXPECT_EQ(scheduler.Written().size(), 5u);
}

TEST(Scheduler, AFolderThatCannotBeMadeIsReportedFirst)
{
    TempDir dir;
    // A plain file named out makes it impossible to create out/sub, whatever rights the test runs
    // with.
    WriteFile(dir / "out", "a file where the folder should be");
    Recorded report;
    std::atomic<int> runs{0};
    WorkPool pool(2);
    Scheduler scheduler(Workers([&](const SourceJob& job) {
                            ++runs;
                            return Failed("cannot write " + job.input);
                        }),
                        report, pool);
    const std::string folder = dir / "out/sub";
    scheduler.Folder(folder);
    scheduler.Job(Convert("x.pas", folder + "/x.pas.html"));
    EXPECT_FALSE(scheduler.Finish());
    ASSERT_EQ(report.lines.size(), 2u);
    // Only the beginning is compared, because the reason after it comes from the system and
    // differs between platforms.
    EXPECT_TRUE(report.lines[0].starts_with(folder + ": Cannot create the folder: ")) << report.lines[0];
    // Whatever has the folder's name takes no page: the page is not made.
    EXPECT_EQ(report.lines[1], "x.pas: Cannot write \"" + folder + "/x.pas.html\": its folder \"" + folder +
                                   "\" was not made");
    EXPECT_EQ(runs.load(), 0);
}

// Without progress the single job runs on the thread that calls the scheduler. With progress it
// must run on another one, which the comparison with !progress checks in both rounds.
TEST(Scheduler, ALoneJobWithNothingToDrawRunsOnTheCallersThread)
{
    for (const bool progress : {false, true}) {
        SCOPED_TRACE(progress);
        Recorded report;
        report.showProgress = progress;
        std::thread::id ranOn;
        WorkPool pool(4);
        Scheduler scheduler(Workers([&](const SourceJob&) {
                                ranOn = std::this_thread::get_id();
                                Outcome outcome;
                                outcome.ok = true;
                                return outcome;
                            }),
                            report, pool);
        SourceJob job = Convert("a.pas");
        job.size = 1000;
        scheduler.Job(job);
        EXPECT_TRUE(scheduler.Finish());
        EXPECT_EQ(ranOn == std::this_thread::get_id(), !progress);
        if (progress) {
            ASSERT_FALSE(report.progress.empty());
            // The very first figures already count the whole job: one file, and the 1000 bytes set
            // as its size.
            EXPECT_EQ(report.progress.front().files, 1u);
            EXPECT_EQ(report.progress.front().bytes, 1000u);
        }
    }
}

// The workers are the pool's threads, never more; work beside the jobs runs
// on them while the jobs do, and is over when Finish returns.
TEST(Scheduler, WorkBesideTheJobsRunsOnThePoolsThreadsWhileTheJobsDo)
{
    for (const unsigned threads : {1u, 3u}) {
        SCOPED_TRACE(threads);
        WorkPool pool(threads);
        Recorded report;
        std::mutex mutex;
        std::set<std::thread::id> workers;
        std::condition_variable jobRan;
        int jobs = 0;
        bool besideDone = false;
        Scheduler scheduler(Workers([&](const SourceJob&) {
                                const std::lock_guard lock(mutex);
                                workers.insert(std::this_thread::get_id());
                                ++jobs;
                                jobRan.notify_all();
                                Outcome outcome;
                                outcome.ok = true;
                                return outcome;
                            }),
                            report, pool);
        // With three threads this work holds one of them until all 20 jobs are done, so the jobs
        // must get through on the other two. With one thread it must not wait, since the jobs
        // would have no thread to run on.
        scheduler.Meanwhile([&] {
            std::unique_lock lock(mutex);
            // The work beside the jobs is entered among the workers too, so the limit checked
            // below covers both kinds together.
            workers.insert(std::this_thread::get_id());
            // With more than one thread the jobs go on meanwhile.
            if (threads > 1)
                jobRan.wait(lock, [&] { return jobs == 20; });
            besideDone = true;
        });
        for (int i = 0; i < 20; ++i)
            scheduler.Job(Convert(std::to_string(i) + ".pas"));
        EXPECT_TRUE(scheduler.Finish());
        // Read without the lock: this relies on Finish waiting for the work beside the jobs as
        // well as for the jobs.
        EXPECT_TRUE(besideDone);
        // At most, not exactly: a quick thread may take many of the jobs, so fewer ids than
        // threads can turn up.
        EXPECT_LE(workers.size(), threads);
        EXPECT_FALSE(workers.contains(std::this_thread::get_id()));
        EXPECT_LE(pool.Started(), threads);
    }
}

}  // namespace
