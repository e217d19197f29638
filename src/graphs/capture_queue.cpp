/*
 * Moves captured values from the host's trigger events to a delivery thread in batches.
 * CaptureReceiver passes an event to CaptureQueue::Produce, which fills one open batch per channel
 * and queues it once complete; CaptureConsumer's thread collects the queue with TakeForDelivery
 * and hands each batch to its callback. AdaptBatchSize steers the load: the deeper the queue, the
 * larger the batches, until data is discarded. The queue and the consumer each have a lock, and
 * the queue's is taken first, since the waker runs under it.
 */
#include "vimo/graphs/capture_queue.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <new>
#include <utility>

namespace vimo::graphs {

CaptureBatch::CaptureBatch(std::uint8_t channel, std::uint32_t elementSize, std::uint32_t capacity)
    : channel_(channel), elementSize_(elementSize), capacity_(capacity) {
    // Multiplying in 64 bits keeps the product exact: 1073741824 elements of 4 bytes make
    // 4294967296, one more than 32 bits hold, which a 32-bit product would turn into 0. A refused
    // batch stays unallocated and NewBatch drops it.
    const std::uint64_t bytes = std::uint64_t{capacity} * elementSize;
    // The batch's byte count is a 32-bit quantity; a larger one comes from a damaged event.
    if (bytes > std::numeric_limits<std::uint32_t>::max()) {
        return;
    }
    try {
        data_.resize(static_cast<std::size_t>(bytes));
    } catch (const std::bad_alloc&) {
        return;
    }
    allocated_ = true;
}

// Copies as many values as there is room for and reports the remainder in left; the caller has to
// place the last left values elsewhere. With capacity 8 and 6 elements held, 5 new values give
// taken 2, left 3 and DidNotFit. Exactly 2 new values would give Full.
CaptureBatch::Append CaptureBatch::Add(const std::uint8_t* values, std::uint32_t count,
                                       support::Clock::Duration now, std::uint32_t& left) {
    lastAppend_ = now;
    const std::uint32_t room = allocated_ ? capacity_ - elements_ : 0;
    const std::uint32_t taken = std::min(room, count);
    if (taken > 0) {
        std::memcpy(data_.data() + std::size_t{elements_} * elementSize_, values,
                    std::size_t{taken} * elementSize_);
        elements_ += taken;
    }
    left = count - taken;
    if (left > 0) {
        return Append::DidNotFit;
    }
    return Full() ? Append::Full : Append::Appended;
}

std::span<const std::uint8_t> CaptureBatch::Bytes() const {
    return {data_.data(), std::size_t{elements_} * elementSize_};
}

// Chooses the next batch size from the number of queued batches. A depth of 3 to 5 gives 4, 6 to
// 16 gives 8, and so on up to 129 to 160, which gives 3072. Beyond that come the largest size with
// a warning flag and, above kDiscardDepth, the order to discard.
BatchSizeStep AdaptBatchSize(std::size_t depth, std::uint32_t batchSize, std::uint32_t valuesLeft) {
    struct Band {
        std::size_t below;  // the band holds the depths under this one
        std::uint32_t batchSize;
    };
    static constexpr Band kBands[] = {{6, 4},    {17, 8},    {33, 16},    {49, 32},   {65, 128},
                                      {81, 512}, {97, 1024}, {129, 2048}, {161, 3072}};
    BatchSizeStep step{.batchSize = batchSize};
    if (depth < 3) {
        // A nearly empty queue halves the size at each call, for lower delay: 128 becomes 64.
        // Sizes below 3 are left alone, so it never reaches 0, and neither is it halved when the
        // remaining values would fill a batch.
        if (batchSize >= 3 && batchSize > valuesLeft) {
            step.batchSize = batchSize / 2;
        }
        return step;
    }
    for (const Band& band : kBands) {
        if (depth < band.below) {
            step.batchSize = band.batchSize;
            return step;
        }
    }
    if (depth <= kDiscardDepth) {
        step.batchSize = kLargestBatchSize;
        step.frequencyExceeded = true;
    } else {
        step.discard = true;
    }
    return step;
}

namespace {

// A new batch, or nullptr when its buffer cannot be had.
std::unique_ptr<CaptureBatch> NewBatch(std::uint8_t channel, std::uint32_t elementSize,
                                       std::uint32_t capacity) {
    auto batch = std::make_unique<CaptureBatch>(channel, elementSize, capacity);
    if (!batch->Allocated()) {
        return nullptr;
    }
    return batch;
}

}  // namespace

// Begins a fresh capture: flags, queued and open batches of an earlier run are dropped. Fetch
// those with Stop and TakeFlags beforehand if they are still wanted.
void CaptureQueue::Start(const std::vector<std::uint8_t>& channels) {
    std::lock_guard lock(mutex_);
    flags_ = {};
    batchSize_ = kInitialBatchSize;
    queue_.clear();
    open_.clear();
    channels_.clear();
    for (const std::uint8_t channel : channels) {
        // A channel listed twice would store each of its values twice.
        if (std::none_of(channels_.begin(), channels_.end(),
                         [&](const CaptureChannel& entry) { return entry.channel == channel; })) {
            channels_.push_back({.channel = channel});
        }
    }
    capturing_ = true;
}

// Runs wholly under the lock, including the valuesOf calls, so the callback must not call back
// into the queue. The values are copied before it returns, so their memory need only last for the
// call.
void CaptureQueue::Produce(const std::function<ChannelValues(std::uint8_t)>& valuesOf) {
    std::lock_guard lock(mutex_);
    if (!capturing_) {
        return;
    }
    // Uses the time of the last delivery cycle, not the clock, so idle times are measured in the
    // same cycle times that TakeForDelivery compares.
    const support::Clock::Duration now = cycleTime_;
    for (CaptureChannel& entry : channels_) {
        const std::uint8_t channel = entry.channel;
        const ChannelValues values = valuesOf(channel);
        if (values.count == 0 || values.values == nullptr || values.elementSize == 0) {
            continue;
        }
        auto& open = open_[channel];
        if (open && open->ElementSize() != values.elementSize) {
            // The open batch's bytes are of the old size: deliver them as they are.
            if (open->Elements() > 0) {
                queue_.push_back(std::move(open));
            }
            open.reset();
        }
        if (!open) {
            // Sized for the whole event if that exceeds the current batch size, so a first event
            // always fits in one batch.
            open = NewBatch(channel, values.elementSize, std::max(batchSize_, values.count));
            if (!open) {
                open_.erase(channel);
                continue;
            }
        }
        std::uint32_t left = 0;
        const auto appended = open->Add(values.values, values.count, now, left);

        // The size is shared by all channels and adapts after each channel's values, so one busy
        // channel also changes the batches opened later for the others.
        const BatchSizeStep step = AdaptBatchSize(queue_.size(), batchSize_, left);
        batchSize_ = step.batchSize;
        flags_.frequencyExceeded = flags_.frequencyExceeded || step.frequencyExceeded;
        if (step.discard) {
            // The channel's open batch goes, together with the values just added; batches already
            // queued are still delivered.
            open_.erase(channel);
            flags_.dataDiscarded = true;
        } else if (appended != CaptureBatch::Append::Appended) {
            queue_.push_back(std::move(open));
            const bool didNotFit = appended == CaptureBatch::Append::DidNotFit;
            // Takes the remainder whole even if it is above the batch size. With an empty queue,
            // size 8 and 3 values left over, the size first drops to 4, so the new batch has room
            // for 4 and holds 3.
            open = NewBatch(channel, values.elementSize,
                            didNotFit && left > batchSize_ ? left : batchSize_);
            if (!open) {
                open_.erase(channel);
            } else if (didNotFit) {
                const std::uint8_t* rest =
                    values.values + std::size_t{values.count - left} * values.elementSize;
                std::uint32_t stillLeft = 0;
                // Its capacity is at least left, so everything fits.
                if (open->Add(rest, left, now, stillLeft) == CaptureBatch::Append::Full) {
                    // Complete already: waiting for the next event would only delay it.
                    queue_.push_back(std::move(open));
                    open = NewBatch(channel, values.elementSize, batchSize_);
                    if (!open) {
                        open_.erase(channel);
                    }
                }
            }
        }
        entry.batchSize = batchSize_;
    }
    // The waker is called with the lock held, so it must not use the queue.
    if (queue_.size() >= kWakeDepth && wake_) {
        wake_();
    }
}

void CaptureQueue::SetWaker(std::function<void()> wake) {
    std::lock_guard lock(mutex_);
    wake_ = std::move(wake);
}

CaptureQueue::Batches CaptureQueue::TakeForDelivery(support::Clock::Duration now) {
    std::lock_guard lock(mutex_);
    cycleTime_ = now;
    for (auto& [channel, open] : open_) {
        // A slow channel might take long to fill its batch, so a partly filled one is queued once
        // nothing was added for longer than kIdleFlush.
        if (open && open->Elements() > 0 && now - open->LastAppend() > kIdleFlush) {
            const std::uint32_t elementSize = open->ElementSize();
            queue_.push_back(std::move(open));
            open = NewBatch(channel, elementSize, kInitialBatchSize);
        }
    }
    // Removes channels whose replacement batch could not be allocated; Produce opens a new one at
    // the next event.
    std::erase_if(open_, [](const auto& entry) { return entry.second == nullptr; });
    Batches batches;
    batches.reserve(queue_.size());
    for (auto& batch : queue_) {
        batches.push_back(std::move(batch));
    }
    queue_.clear();
    return batches;
}

// Ends the capture and returns everything not yet delivered. Queued batches come before open ones,
// which keeps each channel's values in order. The flags remain for TakeFlags.
CaptureQueue::Batches CaptureQueue::Stop() {
    std::lock_guard lock(mutex_);
    capturing_ = false;
    Batches batches;
    for (auto& batch : queue_) {
        batches.push_back(std::move(batch));
    }
    for (const CaptureChannel& entry : channels_) {
        const auto open = open_.find(entry.channel);
        if (open != open_.end() && open->second && open->second->Elements() > 0) {
            batches.push_back(std::move(open->second));
        }
    }
    queue_.clear();
    open_.clear();
    channels_.clear();
    batchSize_ = kInitialBatchSize;
    return batches;
}

void CaptureQueue::NoteHistoryExceeded() {
    std::lock_guard lock(mutex_);
    flags_.historyExceeded = true;
}

// Reads and clears in one locked step, so a flag set by a concurrent event is either returned now
// or kept for the next call. Flags only looks.
CaptureFlags CaptureQueue::TakeFlags() {
    std::lock_guard lock(mutex_);
    return std::exchange(flags_, {});
}

CaptureFlags CaptureQueue::Flags() const {
    std::lock_guard lock(mutex_);
    return flags_;
}

std::size_t CaptureQueue::Depth() const {
    std::lock_guard lock(mutex_);
    return queue_.size();
}

std::uint32_t CaptureQueue::BatchSize() const {
    std::lock_guard lock(mutex_);
    return batchSize_;
}

std::vector<CaptureChannel> CaptureQueue::Channels() const {
    std::lock_guard lock(mutex_);
    return channels_;
}

bool CaptureQueue::Capturing() const {
    std::lock_guard lock(mutex_);
    return capturing_;
}

// Events other than captures are ignored. A channel that cannot be read yields empty values, which
// Produce skips without affecting the other channels.
void CaptureReceiver::OnTrigger(std::shared_ptr<host::ITriggerData> data) {
    if (!data || !queue_) {
        return;
    }
    std::uint32_t kind = 0;
    if (support::Failed(data->GetEventKind(kind)) || kind != host::kTriggerEventCapture) {
        return;
    }
    queue_->Produce([&](std::uint8_t channel) {
        ChannelValues values;
        if (support::Failed(
                data->GetChannelValues(channel, values.values, values.elementSize, values.count))) {
            return ChannelValues{};
        }
        return values;
    });
}

CaptureConsumer::CaptureConsumer(std::shared_ptr<CaptureQueue> queue,
                                 std::shared_ptr<support::Clock> clock, Deliver deliver)
    : queue_(std::move(queue)), clock_(std::move(clock)), deliver_(std::move(deliver)) {
    // The waker holds a plain pointer to this object, which is why the destructor removes it
    // first.
    queue_->SetWaker([this] { Wake(); });
}

CaptureConsumer::~CaptureConsumer() {
    // Under the queue's lock: no event wakes this object once it is going.
    queue_->SetWaker(nullptr);
    thread_.request_stop();
    changed_.notify_all();
    if (thread_.joinable()) {
        thread_.join();
    }
}

// Starts the thread at the first call only; later calls just let the waiting thread go on.
void CaptureConsumer::Resume() {
    {
        std::lock_guard lock(mutex_);
        active_ = true;
        if (!thread_.joinable()) {
            thread_ = std::jthread([this](std::stop_token stop) { Run(stop); });
        }
    }
    changed_.notify_all();
}

// Returns only when no delivery is in progress, so the callback is not running afterwards. The
// callback itself must not call this, as it would wait for its own end.
void CaptureConsumer::Suspend() {
    std::unique_lock lock(mutex_);
    active_ = false;
    changed_.wait(lock, [&] { return !delivering_; });
}

// Each cycle waits until active, delivers, then sleeps for kConsumerCycle or until woken. The
// queue and the callback are called without mutex_ held: Wake takes mutex_ under the queue's lock,
// so the opposite order could deadlock.
void CaptureConsumer::Run(std::stop_token stop) {
    while (!stop.stop_requested()) {
        {
            std::unique_lock lock(mutex_);
            if (!changed_.wait(lock, stop, [&] { return active_; })) {
                return;
            }
            delivering_ = true;
        }
        // Every queued batch, not one per cycle: one cycle's batch of at most 4096 values
        // would cap the stream at 4096 values per cycle.
        for (const auto& batch : queue_->TakeForDelivery(clock_->Now())) {
            deliver_(*batch);
        }
        {
            std::lock_guard lock(mutex_);
            delivering_ = false;
        }
        changed_.notify_all();
        std::stop_source early;
        {
            std::lock_guard lock(mutex_);
            if (wakeMissed_) {
                // Woken while delivering: the queue is deep again already.
                wakeMissed_ = false;
                continue;
            }
            // The copy shares its stop state with early, so Wake can end the sleep below through
            // cycleWait_.
            cycleWait_ = early;
        }
        {
            // Links the thread's stop to the sleep, so destruction need not wait out the cycle. If
            // stop was already requested, the callback runs at once.
            const std::stop_callback stopping(stop, [&early] { early.request_stop(); });
            (void)clock_->WaitUntil(clock_->Now() + kConsumerCycle, early.get_token());
        }
        std::lock_guard lock(mutex_);
        cycleWait_.reset();
    }
}

// Ends the current sleep, or leaves a note when there is none, so that a wake arriving between
// delivery and sleep is not lost.
void CaptureConsumer::Wake() {
    std::lock_guard lock(mutex_);
    if (cycleWait_) {
        cycleWait_->request_stop();
    } else {
        wakeMissed_ = true;
    }
}

}  // namespace vimo::graphs
