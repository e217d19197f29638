#pragma once

#include <cstdint>
#include <span>

namespace vimo::remote {

// Status words of monitor transfers: 0 is success; failures of the link and the monitor's own
// error codes are non-zero (the link's lie in 0x20000000..0x20000067).
constexpr std::uint32_t kMonitorStatusOk = 0;
constexpr std::uint32_t kMonitorWriteFailed = 0x20000007;
constexpr std::uint32_t kMonitorReadFailed = 0x20000008;
constexpr std::uint32_t kMonitorLimitsUnknown = 0x20000009;

// Target memory as the serial monitor offers it. Implemented by the serial link; memory access
// uses it for the remote transfer paths.
//
// Thread affinity: any thread, serialised by the request lock. A caller takes the lock for one
// request (MonitorLock below), so that two requests never interleave on the link. The lock is
// re-entrant for the thread that holds it, so a caller may hold it across several requests that
// belong together (a read-modify-write) while each still takes it.
class IMonitorMemory {
  public:
    virtual ~IMonitorMemory() = default;

    // Whether the link has completed a connection to the monitor.
    virtual bool IsConnected() const = 0;

    // Takes the request lock, waiting while another request holds it. Returns false when the
    // wait ran out; the lock is then not held and the caller must not make its request.
    virtual bool Lock() = 0;
    // Releases the lock taken by a successful Lock.
    virtual void Unlock() = 0;

    // Read buffer.size() bytes starting at address / write bytes starting at address. True only
    // when all bytes went through; status is then kMonitorStatusOk, otherwise the link's or the
    // monitor's status word. An empty span transfers nothing and gives false.
    virtual bool MonitorRead(std::uint32_t address, std::span<std::uint8_t> buffer,
                             std::uint32_t& status) = 0;
    virtual bool MonitorWrite(std::uint32_t address, std::span<const std::uint8_t> bytes,
                              std::uint32_t& status) = 0;
};

// Holds the request lock of a monitor for one scope.
class MonitorLock {
  public:
    explicit MonitorLock(IMonitorMemory& monitor) : monitor_(monitor), held_(monitor.Lock()) {}
    ~MonitorLock() {
        if (held_) {
            monitor_.Unlock();
        }
    }
    MonitorLock(const MonitorLock&) = delete;
    MonitorLock& operator=(const MonitorLock&) = delete;

    bool Held() const { return held_; }

  private:
    IMonitorMemory& monitor_;
    bool held_;
};

}  // namespace vimo::remote
