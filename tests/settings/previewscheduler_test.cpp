/*
 * Drives a PreviewScheduler by calling tick() by hand instead of waiting for its timer, so no
 * result depends on elapsed time. The fixture supplies two callbacks: one counts renders and runs
 * an optional hook, the other reports whether the converter is busy. The tests follow the state
 * between Stale and Current through edits, immediate renders, busy spells and failures.
 */
#include <stdexcept>

#include <QSignalSpy>

#include <gtest/gtest.h>

#include "settings/previewscheduler.h"

namespace {

class PreviewSchedulerTest : public ::testing::Test {
protected:
    int renders = 0;
    bool busy = false;
    std::function<void()> duringRender;
    // Declared last because its callbacks use the members above; members are destroyed in reverse
    // order, so those outlive the scheduler.
    PreviewScheduler scheduler{[this] {
                                   ++renders;
                                   if (duringRender)
                                       duringRender();
                               },
                               [this] { return busy; }};
};

TEST_F(PreviewSchedulerTest, TicksEverySecondAndStartsStale)
{
    EXPECT_TRUE(scheduler.timer().isActive());
    EXPECT_EQ(scheduler.timer().interval(), 1000);
    EXPECT_EQ(scheduler.state(), PreviewScheduler::Stale);
    scheduler.tick();
    EXPECT_EQ(renders, 1);
    EXPECT_EQ(scheduler.state(), PreviewScheduler::Current);
}

// The first tick serves the stale start, the three marks collapse into one render, and the last
// tick finds nothing to do: two in all.
TEST_F(PreviewSchedulerTest, EditsBetweenTwoTicksRenderOnce)
{
    scheduler.tick();
    scheduler.markStale();
    scheduler.markStale();
    scheduler.markStale();
    scheduler.tick();
    scheduler.tick();
    EXPECT_EQ(renders, 2);
}

TEST_F(PreviewSchedulerTest, CurrentBeforeRenderingSoAnEditDuringItIsServedLater)
{
    duringRender = [this] {
        // The state changes before the callback runs. That is why the nested tick below does not
        // recurse, and why a mark made during rendering is not overwritten afterwards.
        EXPECT_EQ(scheduler.state(), PreviewScheduler::Current);
        scheduler.tick();  // a tick inside the preview's own conversion
        // Marking in the first render only leaves the second one with nothing pending.
        if (renders == 1)
            scheduler.markStale();
    };
    scheduler.tick();
    EXPECT_EQ(renders, 1);
    scheduler.tick();
    EXPECT_EQ(renders, 2);
}

TEST_F(PreviewSchedulerTest, RenderNowLeavesItCurrent)
{
    scheduler.markStale();
    scheduler.renderNow();
    EXPECT_EQ(renders, 1);
    scheduler.tick();
    EXPECT_EQ(renders, 1);
}

TEST_F(PreviewSchedulerTest, ABusyConverterKeepsItStale)
{
    busy = true;
    scheduler.tick();
    // An immediate render is skipped as well while the converter is busy, and the refresh stays
    // due.
    scheduler.renderNow();
    EXPECT_EQ(renders, 0);
    EXPECT_EQ(scheduler.state(), PreviewScheduler::Stale);
    busy = false;
    scheduler.tick();
    EXPECT_EQ(renders, 1);
}

TEST_F(PreviewSchedulerTest, MarkCurrentDropsAPendingRefresh)
{
    scheduler.markCurrent();
    scheduler.tick();
    EXPECT_EQ(renders, 0);
}

TEST_F(PreviewSchedulerTest, AFailedTickIsReportedAndNotRetried)
{
    QSignalSpy failed(&scheduler, &PreviewScheduler::failed);
    duringRender = [] { throw std::runtime_error("Cannot create \"/x/$tessivotmp.htm\""); };
    scheduler.tick();
    ASSERT_EQ(failed.count(), 1);
    EXPECT_EQ(failed.at(0).at(0).toString(), "Cannot create \"/x/$tessivotmp.htm\"");
    // The failed attempt left the state Current, so this tick does nothing; only a new mark would
    // bring another try.
    scheduler.tick();
    EXPECT_EQ(renders, 1);

    // A direct call passes the exception to its caller, whereas a tick turns it into the failed
    // signal.
    EXPECT_THROW(scheduler.renderNow(), std::runtime_error);
}

}  // namespace
