#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace vimo::remote {

inline constexpr std::uint32_t kFirstPortNumber = 1;
inline constexpr std::uint32_t kLastPortNumber = 23;

// One numbered port: "COM<number>" of a panel and the device it is on this machine.
struct PortEntry {
    std::uint32_t number = 0;
    std::string path;
    bool operator==(const PortEntry&) const = default;
};

// Where the table looks; every piece injectable so tests do not depend on the machine.
struct PortTableSource {
    std::string root = "/dev";
    // Whether a ttyS device is a real port (null: ask the driver).
    std::function<bool(const std::string& path)> isRealSerialPort;
    // The environment (null: getenv), for VIMO_COM<n>=PATH.
    std::function<std::optional<std::string>(const std::string& name)> environment;
};

// Maps the port numbers 1..23 to device paths, read again each time it is asked: stable
// serial/by-id names first, then ttyACM*/ttyUSB* not already named, then ttyS* that really
// exist; overrides per number win and take their device out of the scan. Not thread-safe.
class PortTable {
  public:
    explicit PortTable(PortTableSource source = {});

    std::vector<PortEntry> Scan() const;
    std::optional<std::string> PathOf(std::uint32_t number) const;
    std::optional<std::uint32_t> NumberOf(const std::string& path) const;

    void SetOverride(std::uint32_t number, std::string path);
    void ClearOverride(std::uint32_t number);

  private:
    PortTableSource source_;
    std::map<std::uint32_t, std::string> overrides_;
};

// "COM3 (/dev/ttyACM0)".
std::string PortLabel(const PortEntry& entry);

}  // namespace vimo::remote
