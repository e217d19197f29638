#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "line_pacer.h"
#include "monitor_session.h"
#include "vimo/support/clock.h"
#include "vimo/support/result.h"

namespace vimo::zeph_sim {

enum class ServeError { Failed = 1 };

// Moves bytes between the terminal and the monitor: what the client sends goes to the session
// as it arrives, the answers go back at the pacer's pace. A request left half received for
// kRequestPause is dropped, as the monitor's header asks of a firmware, so a lost byte never
// wedges the next request. At most kMaxQueued answer bytes (and one answer more) wait to be
// sent; beyond that nothing more is read until the client takes them, so a client that never reads
// never grows the queue.
//
// Times are the clock's; the pacer must use the same clock. Runs on the calling thread.
class MonitorServer {
  public:
    static constexpr support::Clock::Duration kRequestPause{50'000};
    static constexpr std::size_t kMaxQueued = 64 * 1024;

    // terminal: a non-blocking master descriptor, not owned.
    MonitorServer(int terminal, MonitorSession& session, LinePacer& pacer,
                  std::shared_ptr<support::Clock> clock);

    // Serves until stop_fd is readable (the caller's signalfd). Failed when the terminal
    // fails; the message names the call.
    support::Status<ServeError> Serve(int stop_fd);

  private:
    // Bytes waiting to be sent, from head_ on.
    std::size_t Waiting() const { return queue_.size() - head_; }
    void ReadRequests();
    // Hands the inbox to the session until the send queue is full.
    void Answer();
    void SendDue(std::size_t due);

    int terminal_;
    MonitorSession& session_;
    LinePacer& pacer_;
    std::shared_ptr<support::Clock> clock_;
    std::vector<std::uint8_t> inbox_;  // received, not yet given to the session
    std::vector<std::uint8_t> queue_;
    std::size_t head_ = 0;
    support::Clock::Duration lastInput_{0};
};

}  // namespace vimo::zeph_sim
