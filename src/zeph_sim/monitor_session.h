#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <random>
#include <span>
#include <vector>

#include "fault_plan.h"
#include "vimo/backends/sim/simulator.h"
#include "zeph.h"

namespace vimo::zeph_sim {

// What the monitor answers to the handshake and the limits request.
struct MonitorIdentity {
    std::array<char, 4> tag{'Z', 'E', 'P', 'H'};
    std::uint16_t writeSize = 134;  // request payload bytes: 128 data bytes a write
    std::uint16_t readSize = 134;
};

// The ZEPH monitor over the data memory of a simulated target: every received byte goes to the
// one monitor of firmware/zeph, whose reads and writes are the simulator's PeekData and
// PokeData (the data memory is the monitor's one region, writable; a refused access answers
// ZEPH_ERROR_ACCESS). Each complete answer then passes the fault plan, which may replace,
// spoil or drop it.
//
// The simulator must outlive the session; its memory access is thread-safe, so the program may
// run meanwhile. The session itself is not thread-safe.
class MonitorSession {
  public:
    // identity's sizes are at least 7 (the caller checks).
    MonitorSession(backends::sim::Simulator& simulator, const MonitorIdentity& identity,
                   FaultPlan faults);
    MonitorSession(const MonitorSession&) = delete;
    MonitorSession& operator=(const MonitorSession&) = delete;

    // Hands the received bytes to the monitor and appends what is to be sent back to out.
    void Receive(std::span<const std::uint8_t> bytes, std::vector<std::uint8_t>& out);
    // Whether a request is partly received.
    bool Receiving() const { return monitor_.length != 0; }
    // Drops a partly received request (after a pause in the stream).
    void Reset() { zeph_reset(&monitor_); }
    const FaultPlan& faults() const { return faults_; }

  private:
    static int ReadMemory(void* context, std::uint32_t address, std::uint8_t* out,
                          std::uint16_t count);
    static int WriteMemory(void* context, std::uint32_t address, const std::uint8_t* bytes,
                           std::uint16_t count);
    static void SendByte(void* context, std::uint8_t byte);
    // The answer as the plan has it sent.
    void Deliver(std::vector<std::uint8_t>& out);

    backends::sim::Simulator& simulator_;
    FaultPlan faults_;
    zeph_region region_{};
    zeph_config config_{};
    std::vector<std::uint8_t> buffer_;
    zeph_monitor monitor_{};
    RequestKind request_ = RequestKind::Other;  // of the request being received
    std::vector<std::uint8_t> answer_;          // what the monitor sent for it
    std::minstd_rand noise_;                    // garbage bytes, the same in every run
};

}  // namespace vimo::zeph_sim
