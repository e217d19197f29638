#include <gtest/gtest.h>

#include <thread>

#include "held_panes.h"
#include "tool_fixture.h"
#include "vimo/core/core_texts.h"
#include "vimo/core/live_reader.h"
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
    // Completes request index (the target holding first, first + 1, ...) and runs the worker's
    // hand-back on the user-interface thread.
    void CompleteAndHandBack(std::size_t index, std::uint8_t first = 0xA0) {
        host.realtime->Complete(index, first);
        ASSERT_TRUE(scheduler.WaitForPosted());
        scheduler.RunPosted();
    }
    void Halt() {
        tool->OnCommand(kButtonRunHalt);
        SendRunState(host::kRunStateHalted);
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

    // Each pane receives the bytes the target holds at its blocks, in their order.
    CompleteAndHandBack(0, 0x10);
    EXPECT_TRUE(PaneLog().Contains("view.FillSnapshots(0x100:8)"));
    EXPECT_EQ(PaneLog().Matching("view.Bytes"),
              std::vector<std::string>{"view.Bytes(0x100=1011121314151617)"});
    EXPECT_TRUE(PaneLog().Contains("view.RefreshAllGraphs(snapshot,-1)"));
    ASSERT_EQ(host.realtime->Requests().size(), 2u);
    EXPECT_EQ(host.realtime->Requests()[1].sizes, (std::vector<std::uint32_t>{2, 4}));

    CompleteAndHandBack(1, 0x20);
    EXPECT_TRUE(PaneLog().Contains("control.ApplyRealtimeBlocks(0x200:2,0x204:4)"));
    EXPECT_EQ(PaneLog().Matching("control.Bytes"),
              std::vector<std::string>{"control.Bytes(0x200=2021,0x204=22232425)"});
    CompleteAndHandBack(2, 0xFF);
    EXPECT_TRUE(PaneLog().Contains("input.ApplyRealtimeBlocks(0x300:1)"));
    EXPECT_EQ(PaneLog().Matching("input.Bytes"), std::vector<std::string>{"input.Bytes(0x300=FF)"});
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
    CompleteAndHandBack(0, 0x40);
    EXPECT_TRUE(tool->Realtime().GraphRequestEvent()->IsSet());
    EXPECT_EQ(PaneLog().Matching("view.Bytes"),
              std::vector<std::string>{"view.Bytes(0x100=40414243)"});
    EXPECT_TRUE(PaneLog().Contains("view.RefreshGraph(snapshot,7)"));
    EXPECT_TRUE(PaneLog().Matching("view.RefreshAllGraphs(snapshot").empty());
    EXPECT_FALSE(tool->RequestPending());
    EXPECT_EQ(host.realtime->Requests().size(), 1u);
}

TEST_F(RealtimeTest, ASingleGraphRequestAsksOnlyThatGraphsBlocks) {
    StartRunning();
    View().script.realtimeReads = {{0x100, 8}, {0x200, 4}};
    View().script.graphReads[10001] = {{0x200, 4}};
    tool->Realtime().ReadGraph(10001);
    ASSERT_EQ(host.realtime->Requests().size(), 1u);
    EXPECT_EQ(host.realtime->Requests()[0].addresses, std::vector<std::uint32_t>{0x200});
    EXPECT_EQ(PaneLog().Matching("view.RealtimeReadList"),
              std::vector<std::string>{"view.RealtimeReadList(10001)"});
    CompleteAndHandBack(0, 0x50);
    // The snapshots are filled for that graph alone.
    EXPECT_TRUE(PaneLog().Contains("view.FillSnapshots@10001(0x200:4)"));
    EXPECT_TRUE(PaneLog().Contains("view.RefreshGraph(snapshot,10001)"));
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
    Halt();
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

// The host answers the read of a run that is over: once while the halt waits for the job the
// worker runs, once after. Neither answer reaches a pane, not even when the next run starts the
// worker again; that run's own answer does.
TEST_F(RealtimeTest, AnswersOfAHaltedRunNeverReachAPaneAndTheNextRunsAnswerDoes) {
    StartRunning();
    // The first answer's job is held in the pane; when the halt drops the job queued behind
    // it, the held one goes on, and the host answers a third time from there.
    auto control = HoldOneJobAndQueueAnother(*tool, *host.realtime, panes->log);
    control->afterRelease = [this] { host.realtime->Complete(0, 0x33); };
    Halt();
    // The held job's hand-back, for a chain that is over.
    scheduler.RunPosted();
    EXPECT_FALSE(tool->Realtime().HasWorker());
    EXPECT_EQ(host.realtime->Sessions(), 0);
    EXPECT_FALSE(tool->RequestPending());
    EXPECT_EQ(PaneLog().Matching("control.Bytes"),
              std::vector<std::string>{"control.Bytes(0x200=1112)"})
        << "the held job finished before the halt returned";
    host.realtime->Complete(0, 0x44);

    tool->OnCommand(kButtonRunHalt);
    ASSERT_TRUE(tool->RealtimeAvailable());
    tool->OnCommand(kButtonRealtimeRead);
    ASSERT_EQ(host.realtime->Requests().size(), 2u);
    CompleteAndHandBack(1, 0x55);
    EXPECT_EQ(PaneLog().Matching("control.Bytes"),
              (std::vector<std::string>{"control.Bytes(0x200=1112)", "control.Bytes(0x200=5556)"}));
    EXPECT_FALSE(tool->RequestPending());
}

// The "Live" view: the controls read again and again while the target runs.
class LiveTest : public RealtimeTest {
  protected:
    // Running with real-time memory; every pane reads one block.
    void StartWithReads() {
        StartRunning();
        View().script.realtimeReads = {{0x100, 4}};
        Control().script.realtimeReads = {{0x200, 2}};
        Input().script.realtimeReads = {{0x300, 1}};
    }
    // Steps time by 5 ms slices, answering every read as soon as the host has it.
    void AnswerFor(int ms) {
        for (int done = 0; done < ms; done += 5) {
            while (answered_ < host.realtime->Requests().size()) {
                CompleteAndHandBack(answered_++);
            }
            scheduler.Advance(milliseconds(5));
        }
    }
    std::vector<std::vector<std::uint32_t>> AddressesFrom(std::size_t first) const {
        std::vector<std::vector<std::uint32_t>> addresses;
        const auto requests = host.realtime->Requests();
        for (std::size_t i = first; i < requests.size(); ++i) {
            addresses.push_back(requests[i].addresses);
        }
        return addresses;
    }

    std::size_t answered_ = 0;
};

TEST_F(LiveTest, WhileOnTheControlsAreReadAtLeast30TimesASecondUntilTheHalt) {
    StartWithReads();
    AnswerFor(1000);
    EXPECT_FALSE(tool->LiveView()) << "off by default";
    EXPECT_TRUE(host.realtime->Requests().empty());

    tool->SetLiveView(true);
    ASSERT_EQ(host.realtime->Requests().size(), 1u) << "the first read at once";
    AnswerFor(1000);
    const auto reads = AddressesFrom(0);
    EXPECT_GE(reads.size(), 30u);
    EXPECT_EQ(reads, std::vector<std::vector<std::uint32_t>>(reads.size(), {0x200}))
        << "the controls only";
    EXPECT_EQ(PaneLog().Matching("control.ApplyRealtimeBlocks").size(), answered_);
    EXPECT_TRUE(PaneLog().Matching("view.RealtimeReadList").empty());
    EXPECT_TRUE(messages.Messages().empty());

    // A read the host holds is not asked for again.
    const std::size_t held = host.realtime->Requests().size();
    scheduler.Advance(milliseconds(500));
    EXPECT_EQ(host.realtime->Requests().size(), held);

    Halt();
    EXPECT_FALSE(tool->Live().Reading());
    scheduler.Advance(milliseconds(500));
    EXPECT_EQ(host.realtime->Requests().size(), held);
    EXPECT_TRUE(tool->LiveView()) << "the toggle stays for the next run";

    answered_ = held;  // the read the halt left unanswered is not answered any more
    tool->OnCommand(kButtonRunHalt);
    AnswerFor(100);
    EXPECT_GE(host.realtime->Requests().size(), held + 3) << "reading again";
    tool->SetLiveView(false);
    const std::size_t off = host.realtime->Requests().size();
    AnswerFor(500);
    EXPECT_EQ(host.realtime->Requests().size(), off);
}

TEST_F(LiveTest, ReadAllWhileALiveReadIsHeldShowsNoMessageAndItsChainFollowsThatRead) {
    StartWithReads();
    tool->SetLiveView(true);
    ASSERT_EQ(host.realtime->Requests().size(), 1u);

    tool->OnCommand(kButtonRealtimeRead);
    EXPECT_TRUE(messages.Messages().empty());
    EXPECT_TRUE(tool->UserRequestPending());
    EXPECT_EQ(host.realtime->Requests().size(), 1u) << "no second read while the host holds one";
    scheduler.Advance(milliseconds(100));
    EXPECT_EQ(host.realtime->Requests().size(), 1u);

    CompleteAndHandBack(0);
    EXPECT_EQ(AddressesFrom(1), std::vector<std::vector<std::uint32_t>>{{0x100}});
    // The user's own request still in flight: a second press is refused as ever.
    tool->OnCommand(kButtonRealtimeRead);
    ASSERT_EQ(messages.Messages().size(), 1u);
    EXPECT_EQ(messages.Messages()[0].text, support::LoadText(kTextRealtimeRequestPending));
    for (std::size_t link = 1; link <= 3; ++link) {
        scheduler.Advance(milliseconds(100));
        CompleteAndHandBack(link);
    }
    EXPECT_EQ(AddressesFrom(1),
              (std::vector<std::vector<std::uint32_t>>{{0x100}, {0x200}, {0x300}}))
        << "the whole chain, with no live read in between";
    EXPECT_TRUE(PaneLog().Contains("view.RefreshAllGraphs(snapshot,-1)"));
    EXPECT_TRUE(PaneLog().Contains("input.ApplyRealtimeBlocks(0x300:1)"));
    EXPECT_FALSE(tool->UserRequestPending());

    scheduler.Advance(LiveReader::kPeriod);
    EXPECT_EQ(AddressesFrom(4), std::vector<std::vector<std::uint32_t>>{{0x200}}) << "live again";
}

TEST_F(LiveTest, ReadAllTakesThePlaceOfALiveReadTheHostRefused) {
    StartWithReads();
    host.realtime->FailSubmits(1);
    tool->SetLiveView(true);
    ASSERT_EQ(tool->Realtime().Submissions(), 1);
    tool->OnCommand(kButtonRealtimeRead);
    EXPECT_TRUE(messages.Messages().empty());
    EXPECT_EQ(AddressesFrom(1), std::vector<std::vector<std::uint32_t>>{{0x100}})
        << "at once, without the live read's retry";
    scheduler.Advance(milliseconds(1000));
    EXPECT_EQ(host.realtime->Requests().size(), 2u);
}

// Stands for a job queued behind the held one: lets the gate go when the worker drops it.
struct ReleaseWhenDropped {
    fakes::JobGate& gate;
    ~ReleaseWhenDropped() { gate.Release(); }
};

TEST(RealtimeWorkerTest, EndDropsTheQueuedJobsAndReturnsOnlyAfterTheRunningOne) {
    fakes::JobGate gate;
    // Plain: the test reads it after End, which must have joined the job that wrote it.
    bool finished = false;
    RealtimeWorker worker;
    worker.Start();
    worker.Submit([&] {
        gate.HoldHere();
        finished = true;
    });
    gate.WaitUntilHeld();
    worker.Submit([dropped = std::make_shared<ReleaseWhenDropped>(gate)] {
        ADD_FAILURE() << "a job queued behind the running one must be dropped";
    });
    worker.End();
    EXPECT_TRUE(finished) << "End returned while the job still ran";
    EXPECT_FALSE(worker.HasThread());

    // A job submitted after End waits for the next Start.
    fakes::JobGate ran;
    worker.Submit([&] { ran.Release(); });
    worker.Start();
    ran.HoldHere();  // returns once the job let it go
    worker.End();
}

}  // namespace
}  // namespace vimo::core
