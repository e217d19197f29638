/*
 * Checks message boxes, timers, posted tasks and the wait cursor inside a live Qt application. The
 * message tests replace only the step that asks the user, so the hand-over between threads, the
 * owner's visibility and the way back of the answer are tested without a dialog. A GUI thread
 * caller is asked at once, while a worker blocks until the event loop serves it or the service is
 * destroyed. The scheduler tests run the event loop through QTest::qWait.
 */
#include <QApplication>
#include <QTest>
#include <QThread>
#include <QWidget>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "vimo/ui/qt_message_service.h"
#include "vimo/ui/qt_scheduler.h"
#include "vimo/ui/qt_wait_cursor.h"

namespace vimo::ui {
namespace {

// Answers every box with a scripted button and records on which thread it was asked.
class ScriptedBoxes : public QtMessageService {
  public:
    using QtMessageService::QtMessageService;

    // A plain field, so a test sets it before its worker starts.
    support::MessageAnswer answer = support::IDOK;
    std::atomic<int> asked{0};
    std::atomic<bool> askedOnGuiThread{false};
    QString lastText;
    QString lastCaption;

  protected:
    // Show is inherited and still decides whether and on which thread this runs.
    support::MessageAnswer Ask(const QString& text, const QString& caption,
                               support::MessageStyle) override {
        ++asked;
        askedOnGuiThread = QThread::currentThread() == qApp->thread();
        lastText = text;
        lastCaption = caption;
        return answer;
    }
};

TEST(QtMessageService, HiddenOwnerShowsNothingAndAnswersNotShown) {
    // A QWidget stays hidden until show() is called, and leaving that call out is what this test
    // relies on.
    QWidget owner;
    ScriptedBoxes boxes(&owner);
    EXPECT_EQ(boxes.Show("text", "VIMO - Vimolux", support::MB_OKCANCEL), support::kNotShown);
    EXPECT_EQ(boxes.asked, 0);
}

TEST(QtMessageService, GuiThreadAsksAtOnce) {
    QWidget owner;
    owner.show();
    ScriptedBoxes boxes(&owner);
    // Differs from the default IDOK, so the result shows that the scripted answer came back
    // through Show.
    boxes.answer = support::IDCANCEL;
    EXPECT_EQ(boxes.Show("Line one\nline two", "VIMO - Vimolux", support::MB_OKCANCEL),
              support::IDCANCEL);
    EXPECT_TRUE(boxes.askedOnGuiThread);
    EXPECT_EQ(boxes.lastText, "Line one\nline two");
    EXPECT_EQ(boxes.lastCaption, "VIMO - Vimolux");
}

TEST(QtMessageService, WorkerWaitsWhileTheGuiThreadShowsTheBox) {
    QWidget owner;
    owner.show();
    ScriptedBoxes boxes(&owner);
    boxes.answer = support::IDYES;
    std::atomic<int> workerAnswer{-1};
    std::thread worker([&] { workerAnswer = boxes.Show("Save?", "VIMO", support::MB_YESNO); });
    // The GUI thread keeps its event loop; it never blocks on the worker.
    for (int i = 0; i < 500 && workerAnswer == -1; ++i) {
        // The worker's request is served while these 5 ms of events run. The loop gives up after
        // about 2.5 seconds.
        QTest::qWait(5);
    }
    worker.join();
    EXPECT_EQ(workerAnswer, support::IDYES);
    EXPECT_TRUE(boxes.askedOnGuiThread);
}

// A hidden owner gives a worker the same result as a GUI thread caller: kNotShown, without
// reaching Ask.
TEST(QtMessageService, WorkerRequestForAHiddenOwnerAnswersNotShown) {
    QWidget owner;
    ScriptedBoxes boxes(&owner);
    std::atomic<int> workerAnswer{-1};
    std::thread worker([&] { workerAnswer = boxes.Show("text", "VIMO", support::MB_OK); });
    for (int i = 0; i < 500 && workerAnswer == -1; ++i) {
        QTest::qWait(5);
    }
    worker.join();
    EXPECT_EQ(workerAnswer, support::kNotShown);
    EXPECT_EQ(boxes.asked, 0);
}

TEST(QtMessageService, DestroyingTheServiceReleasesAWaitingWorker) {
    QWidget owner;
    owner.show();
    auto boxes = std::make_unique<ScriptedBoxes>(&owner);
    std::atomic<int> workerAnswer{-1};
    std::thread worker([&workerAnswer, service = boxes.get()] {
        workerAnswer = service->Show("text", "VIMO", support::MB_OK);
    });
    // The worker holds a raw pointer, so the service may go only once the worker is known to be
    // waiting in it. Yielding runs no events, which keeps the box queued.
    while (boxes->WaitingWorkers() == 0) {
        std::this_thread::yield();
    }
    boxes.reset();  // without running the event loop: the queued box is never shown
    worker.join();
    EXPECT_EQ(workerAnswer, support::kNotShown);
    // Gives anything still queued for the destroyed service a chance to run, so a late call would
    // show up here.
    QTest::qWait(10);
}

TEST(QtScheduler, OneShotTimersByIdMayRestartThemselves) {
    QtScheduler scheduler;
    int fired = 0;
    scheduler.Start(251, std::chrono::milliseconds(5), [&] {
        ++fired;
        // The id is already free while its callback runs, which is what lets the callback start
        // the same id again.
        EXPECT_FALSE(scheduler.IsRunning(251));
        if (fired == 1) {
            // This callback does not restart the timer, so the count stops at 2.
            scheduler.Start(251, std::chrono::milliseconds(5), [&] { ++fired; });
        }
    });
    EXPECT_TRUE(scheduler.IsRunning(251));
    for (int i = 0; i < 200 && fired < 2; ++i) {
        QTest::qWait(5);
    }
    EXPECT_EQ(fired, 2);
    EXPECT_FALSE(scheduler.IsRunning(251));
}

TEST(QtScheduler, KillAndRestartReplaceTheTimer) {
    QtScheduler scheduler;
    int first = 0;
    int second = 0;
    scheduler.Start(253, std::chrono::milliseconds(5), [&] { ++first; });
    // The same id again: the first callback is dropped and must not run beside the second.
    scheduler.Start(253, std::chrono::milliseconds(5), [&] { ++second; });
    scheduler.Start(255, std::chrono::milliseconds(5), [&] { ++first; });
    scheduler.Kill(255);
    // Never started; killing an unknown id has no effect.
    scheduler.Kill(999);
    // Twelve times the 5 ms interval, so a timer that survived or repeated would show in the
    // counts.
    QTest::qWait(60);
    EXPECT_EQ(first, 0);
    EXPECT_EQ(second, 1);
}

TEST(QtScheduler, PostedTasksRunLaterOnTheGuiThreadInOrder) {
    QtScheduler scheduler;
    std::vector<int> order;
    std::atomic<bool> onGui{true};
    std::thread worker([&] {
        for (int i = 0; i < 3; ++i) {
            scheduler.Post([&, i] {
                order.push_back(i);
                // One task on a wrong thread turns this false for good.
                onGui = onGui && QThread::currentThread() == qApp->thread();
            });
        }
    });
    worker.join();
    // Posted after the join, so it has to come out behind 0, 1 and 2.
    scheduler.Post([&] { order.push_back(3); });
    EXPECT_TRUE(order.empty()) << "never inline";
    QTest::qWait(20);
    EXPECT_EQ(order, (std::vector<int>{0, 1, 2, 3}));
    EXPECT_TRUE(onGui);
}

TEST(QtWaitCursor, NestsAndRestoresWhatItShowed) {
    {
        QtWaitCursor cursor;
        cursor.Show();
        cursor.Show();
        ASSERT_NE(QApplication::overrideCursor(), nullptr);
        EXPECT_EQ(QApplication::overrideCursor()->shape(), Qt::WaitCursor);
        // Two shows need two restores, so the cursor is still up after this one.
        cursor.Restore();
        EXPECT_NE(QApplication::overrideCursor(), nullptr);
        cursor.Restore();
        cursor.Restore();  // one too many changes nothing
        EXPECT_EQ(QApplication::overrideCursor(), nullptr);
        // Left without a restore on purpose, for the destructor at the end of the block.
        cursor.Show();
    }
    EXPECT_EQ(QApplication::overrideCursor(), nullptr) << "the destructor restores the rest";
}

}  // namespace
}  // namespace vimo::ui
