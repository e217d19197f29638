#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "vimo/support/clock.h"
#include "vimo/transport/transport.h"

namespace vimo::transport::testing {

// How long a test waits for something that should happen at once before it calls it a failure.
// A bound against hangs, never a measurement.
inline constexpr std::chrono::seconds kPatience{10};

// A ManualClock that also tells when a thread other than the one that made it has looked at the
// time: a transport does that only when it is about to wait, so a test knows the operation it
// started in the background is blocked before it steps the time or closes.
class WatchedClock final : public support::Clock {
  public:
    Duration Now() const override;
    bool WaitUntil(Duration deadline, std::stop_token stop) override;
    void Advance(Duration step) { manual_.Advance(step); }

    // True once another thread has read the time; false when kPatience passed first.
    bool WaitForWaiter();

  private:
    support::ManualClock manual_;
    const std::thread::id owner_ = std::this_thread::get_id();
    mutable std::mutex mutex_;
    mutable std::condition_variable looked_;
    mutable bool waiter_seen_ = false;
};

// The far end of a transport under test, driven by the test itself.
class Peer {
  public:
    virtual ~Peer() = default;
    // Sends every byte (bounded by kPatience); false when it could not.
    virtual bool Send(const std::vector<std::uint8_t>& bytes) = 0;
    // Receives until count bytes came or no more come (bounded by kPatience).
    virtual std::vector<std::uint8_t> Receive(std::size_t count) = 0;
    virtual void Close() = 0;
};

enum class Kind { Loopback, Tcp, Serial };
std::string KindName(Kind kind);

// A transport of the kind and its peer: the other loopback end, the accepted socket of a
// listener on 127.0.0.1, or the master of a pseudo-terminal whose slave the transport opened.
struct Connection {
    std::unique_ptr<Transport> ours;
    std::unique_ptr<Peer> peer;
    std::string error;  // why the connection could not be made; empty when it was
};
Connection Connect(Kind kind, std::shared_ptr<support::Clock> clock);

// A listening socket on 127.0.0.1 at a free port, closed by the destructor.
class Listener {
  public:
    Listener();
    ~Listener();
    Listener(const Listener&) = delete;
    Listener& operator=(const Listener&) = delete;

    std::uint16_t port() const { return port_; }
    // The next connection's descriptor (bounded by kPatience), -1 when none came.
    int Accept();

  private:
    int fd_ = -1;
    std::uint16_t port_ = 0;
};

// A pseudo-terminal pair: the test holds the master, the slave's path goes to the transport.
class PseudoTerminal {
  public:
    PseudoTerminal();
    ~PseudoTerminal();
    PseudoTerminal(const PseudoTerminal&) = delete;
    PseudoTerminal& operator=(const PseudoTerminal&) = delete;

    bool ok() const { return master_ != -1; }
    const std::string& slave_path() const { return slave_path_; }
    // Gives the master to the caller, who then closes it.
    int TakeMaster();

  private:
    int master_ = -1;
    std::string slave_path_;
};

std::vector<std::uint8_t> EveryByteValue();

}  // namespace vimo::transport::testing
