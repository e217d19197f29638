#pragma once

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <stop_token>

namespace vimo::support {

// The time base of the simulated target and of everything that paces it. Times are durations
// since the clock's own epoch, in microseconds. Tests use ManualClock and step it; front ends
// use SteadyClock. Thread-safe.
class Clock {
  public:
    using Duration = std::chrono::microseconds;

    virtual ~Clock() = default;

    virtual Duration Now() const = 0;
    // Blocks until Now() reaches deadline (true) or stop is requested (false).
    virtual bool WaitUntil(Duration deadline, std::stop_token stop) = 0;

  protected:
    Clock() = default;
};

// Wall time of std::chrono::steady_clock; its epoch is its construction.
class SteadyClock final : public Clock {
  public:
    SteadyClock();

    Duration Now() const override;
    bool WaitUntil(Duration deadline, std::stop_token stop) override;

  private:
    std::chrono::steady_clock::time_point epoch_;
    std::mutex mutex_;
    std::condition_variable_any wake_;
};

// Time that moves only when told to. Starts at 0. Waiters wake when the time is stepped past
// their deadline.
class ManualClock final : public Clock {
  public:
    Duration Now() const override;
    bool WaitUntil(Duration deadline, std::stop_token stop) override;

    // Moves the time forward by step (a negative step is ignored).
    void Advance(Duration step);

  private:
    mutable std::mutex mutex_;
    std::condition_variable_any changed_;
    Duration now_{0};
};

}  // namespace vimo::support
