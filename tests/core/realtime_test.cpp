#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>

#include "tool_fixture.h"
#include "vimo/core/core_texts.h"
#include "vimo/core/realtime_worker.h"
#include "vimo/support/strings.h"

namespace vimo::core {
namespace {

using std::chrono::milliseconds;

class RealtimeTest : public ToolFixture {
  protected:
    void StartRunning() {
        Start();
        Control().writeResult = 1;
        tool->OnCommand(kButtonRunHalt);
        ASSERT_TRUE(tool->RealtimeAvailable());
    }
    // Completes request index and runs the worker's hand-back on the user-interface thread.
    void CompleteAndHandBack(std::size_t index) {
        host.realtime->Complete(index, 0xAB);
        ASSERT_TRUE(scheduler.WaitForPosted());
        scheduler.RunPosted();
    }
};

TEST_F(RealtimeTest, TheChainReadsGraphsThenControlsThenInputsOnTheWorker) {
    StartRunning();
    View().script.realtimeReads = {{0x100, 8}};
    Control().script.realtimeReads = {{0x200, 2}, {0x204, 4}};
    Input().script.realtimeReads = {{0x300, 1}};
    tool->OnCommand(kButtonRealtimeRead);
    ASSERT_EQ(host.realtime->Requests().size(), 1u);
    EXPECT_EQ(host.realtime->Requests()[0].addresses, std::vector<std::uint32_t>{0x100});
    EXPECT_TRUE(tool->RequestPending());

    CompleteAndHandBack(0);
    EXPECT_TRUE(PaneLog().Contains("view.FillSnapshots(0x100:8)"));
    EXPECT_TRUE(PaneLog().Contains("view.RefreshAllGraphs(snapshot,-1)"));
    ASSERT_EQ(host.realtime->Requests().size(), 2u);
    EXPECT_EQ(host.realtime->Requests()[1].sizes, (std::vector<std::uint32_t>{2, 4}));

    CompleteAndHandBack(1);
    EXPECT_TRUE(PaneLog().Contains("control.ApplyRealtimeBlocks(0x200:2,0x204:4)"));
    CompleteAndHandBack(2);
    EXPECT_TRUE(PaneLog().Contains("input.ApplyRealtimeBlocks(0x300:1)"));
    EXPECT_FALSE(tool->RequestPending());
    EXPECT_EQ(host.realtime->Requests().size(), 3u);
}

TEST_F(RealtimeTest, ASingleGraphRequestDrawsThatGraphSignalsItsEventAndEndsTheChain) {
    StartRunning();
    View().script.realtimeReads = {{0x100, 4}};
    Control().script.realtimeReads = {{0x200, 2}};
    EXPECT_STREQ(kGraphRequestEventName, "DMAGraphRequestEvent");
    // No worker exists before the first request reaches the host.
    EXPECT_FALSE(tool->Realtime().HasWorker());
    tool->Realtime().ReadGraph(7);
    EXPECT_TRUE(tool->Realtime().HasWorker());
    EXPECT_FALSE(tool->Realtime().GraphRequestEvent()->IsSet());
    CompleteAndHandBack(0);
    EXPECT_TRUE(tool->Realtime().GraphRequestEvent()->IsSet());
    EXPECT_TRUE(PaneLog().Contains("view.RefreshGraph(snapshot,7)"));
    EXPECT_TRUE(PaneLog().Matching("view.RefreshAllGraphs(snapshot").empty());
    EXPECT_FALSE(tool->RequestPending());
    EXPECT_EQ(host.realtime->Requests().size(), 1u);
}

// A waiter on the event must not sit out its time-out when the request ends without a drawing.
TEST_F(RealtimeTest, ASingleGraphRequestThatEndsWithoutDrawingStillSignalsItsEvent) {
    StartRunning();
    tool->Realtime().ReadGraph(1);
    EXPECT_TRUE(host.realtime->Requests().empty());
    EXPECT_TRUE(tool->Realtime().GraphRequestEvent()->IsSet()) << "nothing to read";
    EXPECT_FALSE(tool->RequestPending());

    View().script.realtimeReads = {{0x100, 2}};
    host.realtime->FailSubmits(3);
    tool->Realtime().ReadGraph(1);
    EXPECT_FALSE(tool->Realtime().GraphRequestEvent()->IsSet());
    scheduler.Advance(milliseconds(500));
    EXPECT_EQ(tool->Realtime().Submissions(), 3);
    EXPECT_TRUE(tool->Realtime().GraphRequestEvent()->IsSet()) << "dropped after three refusals";

    const std::size_t submitted = host.realtime->Requests().size();
    tool->Realtime().ReadGraph(1);
    ASSERT_EQ(host.realtime->Requests().size(), submitted + 1);
    EXPECT_FALSE(tool->Realtime().GraphRequestEvent()->IsSet());
    tool->OnCommand(kButtonRunHalt);
    SendRunState(host::kRunStateHalted);
    EXPECT_TRUE(tool->Realtime().GraphRequestEvent()->IsSet()) << "closed while in flight";
}

TEST_F(RealtimeTest, ASecondReadAllWhileOneIsInFlightIsRefusedWithItsMessage) {
    StartRunning();
    Control().script.realtimeReads = {{0x200, 2}};
    tool->OnCommand(kButtonRealtimeRead);
    tool->OnCommand(kButtonRealtimeRead);
    ASSERT_EQ(messages.Messages().size(), 1u);
    EXPECT_EQ(messages.Messages()[0].text, support::LoadText(kTextRealtimeRequestPending));
    EXPECT_EQ(messages.Messages()[0].style, support::MB_OK | support::MB_ICONEXCLAMATION);
    EXPECT_EQ(host.realtime->Requests().size(), 1u);
}

TEST_F(RealtimeTest, PanesThatReadNothingArePassedOverWithoutAHostCall) {
    StartRunning();
    Input().script.realtimeReads = {{0x300, 2}};
    tool->OnCommand(kButtonRealtimeRead);
    ASSERT_EQ(host.realtime->Requests().size(), 1u);
    EXPECT_EQ(host.realtime->Requests()[0].addresses, std::vector<std::uint32_t>{0x300});
    EXPECT_EQ(PaneLog().Matching("view.RealtimeReadList").size(), 1u);
    EXPECT_EQ(PaneLog().Matching("control.RealtimeReadList").size(), 1u);

    Input().script.realtimeReads.clear();
    CompleteAndHandBack(0);
    EXPECT_FALSE(tool->RequestPending());
    // With nothing to read anywhere, the chain ends at once.
    tool->OnCommand(kButtonRealtimeRead);
    EXPECT_FALSE(tool->RequestPending());
    EXPECT_EQ(host.realtime->Requests().size(), 1u);
}

TEST_F(RealtimeTest, ARefusedReadIsTriedThreeTimes250MsApartAndThenDropped) {
    StartRunning();
    View().script.realtimeReads = {{0x100, 2}};
    host.realtime->FailSubmits(2);
    tool->OnCommand(kButtonRealtimeRead);
    EXPECT_EQ(tool->Realtime().Submissions(), 1);
    scheduler.Advance(milliseconds(249));
    EXPECT_EQ(tool->Realtime().Submissions(), 1);
    scheduler.Advance(milliseconds(1));
    scheduler.Advance(milliseconds(250));
    EXPECT_EQ(tool->Realtime().Submissions(), 3);
    EXPECT_TRUE(tool->Realtime().HasWorker());
    EXPECT_TRUE(tool->RequestPending());

    // Refused three times: dropped, and the next read-all is taken again.
    CompleteAndHandBack(2);
    host.realtime->FailSubmits(3);
    View().script.realtimeReads = {{0x100, 2}};
    tool->OnCommand(kButtonRealtimeRead);
    scheduler.Advance(milliseconds(1000));
    EXPECT_EQ(tool->Realtime().Submissions(), 6);
    EXPECT_FALSE(tool->RequestPending());
}

TEST_F(RealtimeTest, HaltEndsTheWorkerAndALateCompletionIsDropped) {
    StartRunning();
    Control().script.realtimeReads = {{0x200, 2}};
    tool->OnCommand(kButtonRealtimeRead);
    tool->OnCommand(kButtonRunHalt);
    SendRunState(host::kRunStateHalted);
    EXPECT_FALSE(tool->Realtime().HasWorker());
    EXPECT_EQ(host.realtime->Sessions(), 0);
    EXPECT_FALSE(tool->RequestPending());
    host.realtime->Complete(0, 1);
    EXPECT_FALSE(scheduler.WaitForPosted(milliseconds(50)));
    EXPECT_TRUE(PaneLog().Matching("control.ApplyRealtimeBlocks").empty());
}

TEST(RealtimeWorkerTest, EndingABusyWorkerDoesNotWaitForItsJob) {
    std::mutex mutex;
    std::condition_variable changed;
    bool started = false;
    bool release = false;
    bool finished = false;
    {
        RealtimeWorker worker;
        worker.Start();
        worker.Submit([&] {
            std::unique_lock lock(mutex);
            started = true;
            changed.notify_all();
            // Stands for a job waiting on the user-interface thread.
            changed.wait(lock, [&] { return release; });
            finished = true;
            changed.notify_all();
        });
        worker.Submit([] { FAIL() << "a job queued behind the running one must be dropped"; });
        std::unique_lock lock(mutex);
        changed.wait(lock, [&] { return started; });
        lock.unlock();
        worker.End();
        EXPECT_FALSE(worker.HasThread());
    }
    std::unique_lock lock(mutex);
    release = true;
    changed.notify_all();
    changed.wait(lock, [&] { return finished; });
}

}  // namespace
}  // namespace vimo::core
