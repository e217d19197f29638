#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <stop_token>
#include <thread>
#include <vector>

#include "vimo/host/tool_components.h"
#include "vimo/support/clock.h"

namespace vimo::graphs {

// The batch size of a new capture, and the largest the queue depth forces.
constexpr std::uint32_t kInitialBatchSize = 2;
constexpr std::uint32_t kLargestBatchSize = 4096;
// From this queue depth on the batch size is the largest and the frequency warning is due;
// above kDiscardDepth a channel's open batch is dropped.
constexpr std::size_t kFrequencyDepth = 161;
constexpr std::size_t kDiscardDepth = 208;
// From this queue depth on an event wakes the consumer before its cycle is over, so that a flood
// is plotted as fast as it can be instead of once per cycle (and is not discarded while the
// consumer sleeps); below it the cycle paces the charts.
constexpr std::size_t kWakeDepth = 129;
// The consumer's cycle, and how long an open batch may wait for more values before it is
// delivered as it is.
constexpr std::chrono::milliseconds kConsumerCycle{20};
constexpr std::chrono::milliseconds kIdleFlush{1000};

// The values one channel collected: elements of one size, appended one event after another.
// A plain value; whoever holds it owns it.
class CaptureBatch {
  public:
    enum class Append { Appended, Full, DidNotFit };

    // capacity elements of elementSize bytes. Elements() stays 0 when the buffer cannot be had
    // (Allocated() false).
    CaptureBatch(std::uint8_t channel, std::uint32_t elementSize, std::uint32_t capacity);

    // Copies as many of the count values (elementSize bytes each) as still fit, noting now as
    // the time of the last append. left is the number that did not fit. Full when the batch is
    // now full and everything fitted; DidNotFit when some were left.
    Append Add(const std::uint8_t* values, std::uint32_t count, support::Clock::Duration now,
               std::uint32_t& left);

    std::uint8_t Channel() const { return channel_; }
    std::uint32_t ElementSize() const { return elementSize_; }
    std::uint32_t Capacity() const { return capacity_; }
    std::uint32_t Elements() const { return elements_; }
    bool Allocated() const { return allocated_; }
    bool Full() const { return elements_ == capacity_; }
    support::Clock::Duration LastAppend() const { return lastAppend_; }
    // The collected elements, Elements() x ElementSize() bytes.
    std::span<const std::uint8_t> Bytes() const;

  private:
    std::uint8_t channel_;
    std::uint32_t elementSize_;
    std::uint32_t capacity_;
    std::uint32_t elements_ = 0;
    bool allocated_ = false;
    std::vector<std::uint8_t> data_;
    support::Clock::Duration lastAppend_{0};
};

// What the queue depth does to the batch size after an append.
struct BatchSizeStep {
    std::uint32_t batchSize = kInitialBatchSize;
    bool frequencyExceeded = false;  // depth kFrequencyDepth..kDiscardDepth
    bool discard = false;            // depth above kDiscardDepth: drop the open batch
};

// The batch size after an append at queue depth, from the current size and the number of values
// still to be stored: below 3 it halves (while at least 3 and larger than valuesLeft), then 4, 8,
// 16, 32, 128, 512, 1024, 2048, 3072 and 4096 as the depth grows.
BatchSizeStep AdaptBatchSize(std::size_t depth, std::uint32_t batchSize, std::uint32_t valuesLeft);

// What went wrong during a capture, shown once it is stopped.
struct CaptureFlags {
    bool frequencyExceeded = false;
    bool dataDiscarded = false;
    bool historyExceeded = false;

    friend bool operator==(const CaptureFlags&, const CaptureFlags&) = default;
};

// One channel of the channel list and the batch size its last event left.
struct CaptureChannel {
    std::uint8_t channel = 0;
    std::uint32_t batchSize = 0;  // 0: no event yet

    friend bool operator==(const CaptureChannel&, const CaptureChannel&) = default;
};

// The values of one channel in one event: count values of elementSize bytes from values.
struct ChannelValues {
    const std::uint8_t* values = nullptr;
    std::uint32_t elementSize = 0;
    std::uint32_t count = 0;
};

// The data-capture queue between the host's event thread (Produce) and the consumer
// (TakeForDelivery): the channel list, one open batch per channel, the first-in-first-out queue
// of complete batches, the adaptive batch size and the flags. An append is timed by the latest
// TakeForDelivery, so that an event reads no clock (an idle batch may be flushed up to one
// consumer cycle early, and once early after a restart). One mutex guards it all; no callback
// runs under it except valuesOf in Produce. Thread-safe.
class CaptureQueue {
  public:
    using Batches = std::vector<std::unique_ptr<CaptureBatch>>;

    // A new capture of channels (in order): flags cleared, batch size 2, queue and open batches
    // emptied; events are taken from now on.
    void Start(const std::vector<std::uint8_t>& channels);
    // One event: for each listed channel in order, valuesOf(channel) gives its new values, which
    // are appended to its open batch; complete batches join the queue and the batch size follows
    // the queue depth. Nothing happens while stopped or without channels.
    void Produce(const std::function<ChannelValues(std::uint8_t)>& valuesOf);
    // The consumer's cycle at time now: every open batch that holds values and had none appended
    // for more than kIdleFlush joins the queue (its channel gets a new batch of 2), then every
    // queued batch is taken, oldest first.
    Batches TakeForDelivery(support::Clock::Duration now);
    // Ends the capture: no event is taken any more; the queued batches and then the open ones
    // (in channel-list order) are returned, and the queue, the open batches and the channel list
    // emptied, the batch size set to 2. The flags stay until TakeFlags.
    Batches Stop();

    // Called by Produce, under the queue's lock, after an event that left the queue at least
    // kWakeDepth deep; it must not take that lock. Empty: nobody is woken.
    void SetWaker(std::function<void()> wake);

    // Noted by the delivery: a batch was larger than its graph's history.
    void NoteHistoryExceeded();
    // The flags, cleared.
    CaptureFlags TakeFlags();

    CaptureFlags Flags() const;
    std::size_t Depth() const;
    std::uint32_t BatchSize() const;
    std::vector<CaptureChannel> Channels() const;
    bool Capturing() const;

  private:
    mutable std::mutex mutex_;
    support::Clock::Duration cycleTime_{0};  // of the latest TakeForDelivery
    bool capturing_ = false;
    std::uint32_t batchSize_ = kInitialBatchSize;
    CaptureFlags flags_;
    std::vector<CaptureChannel> channels_;
    std::map<std::uint8_t, std::unique_ptr<CaptureBatch>> open_;
    std::deque<std::unique_ptr<CaptureBatch>> queue_;
    std::function<void()> wake_;
};

// The pane's trigger receiver: capture events (kTriggerEventCapture) go to the queue; others and
// empty ones are passed over. Called on the host's event thread; holds the queue, so that an
// event still on its way after the pane is gone finds it.
class CaptureReceiver final : public host::ITriggerReceiver {
  public:
    explicit CaptureReceiver(std::shared_ptr<CaptureQueue> queue) : queue_(std::move(queue)) {}

    void OnTrigger(std::shared_ptr<host::ITriggerData> data) override;

  private:
    std::shared_ptr<CaptureQueue> queue_;
};

// The consumer thread: every kConsumerCycle of the clock it takes the queue's batches and hands
// each, oldest first, to deliver (on the consumer thread, with no lock of the queue held). The
// thread starts at the first Resume and ends with the object.
class CaptureConsumer {
  public:
    using Deliver = std::function<void(const CaptureBatch&)>;

    CaptureConsumer(std::shared_ptr<CaptureQueue> queue, std::shared_ptr<support::Clock> clock,
                    Deliver deliver);
    // Stops and joins the thread.
    ~CaptureConsumer();
    CaptureConsumer(const CaptureConsumer&) = delete;
    CaptureConsumer& operator=(const CaptureConsumer&) = delete;

    // Starts the cycles (the thread the first time).
    void Resume();
    // Returns once no delivery runs; none starts until Resume. Not from within deliver.
    void Suspend();
    // Ends the wait for the current cycle now (the queue's waker).
    void Wake();

  private:
    void Run(std::stop_token stop);

    std::shared_ptr<CaptureQueue> queue_;
    std::shared_ptr<support::Clock> clock_;
    Deliver deliver_;
    std::mutex mutex_;
    std::condition_variable_any changed_;
    bool active_ = false;
    bool delivering_ = false;
    // Stops the wait of the cycle under way; empty while no wait runs.
    std::optional<std::stop_source> cycleWait_;
    // A wake that came while no wait ran: the next cycle starts at once.
    bool wakeMissed_ = false;
    std::jthread thread_;
};

}  // namespace vimo::graphs
