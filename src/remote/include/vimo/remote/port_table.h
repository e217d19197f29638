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
    // The device folder: the scan reads <root>/serial/by-id/, <root>/ttyACM*, <root>/ttyUSB*
    // and <root>/ttyS*.
    std::string root = "/dev";
    // Whether a ttyS device is a real port (null: ask the driver, SerialDriverHasPort).
    std::function<bool(const std::string& path)> isRealSerialPort;
    // The environment (null: getenv), for VIMO_COM<n>=PATH.
    std::function<std::optional<std::string>(const std::string& name)> environment;
};

// Maps the port numbers 1..23 to device paths, read again each time it is asked (an adapter may
// come and go between two opens). The numbers go, in this order, to
//   1. the overrides: VIMO_COM<n>=PATH of the environment, then SetOverride's (the environment
//      wins a number both name); each takes its own number n, whether or not PATH exists now;
//   2. the stable names of <root>/serial/by-id/, sorted by name, shown as they are;
//   3. <root>/ttyACM<k> and <root>/ttyUSB<k> in natural order (ttyUSB2 before ttyUSB10);
//   4. <root>/ttyS<k> in natural order, where isRealSerialPort says the port exists;
// the scanned ones taking the free numbers from 1 up, the rest dropped after 23. Each device is
// listed once: a path whose resolved target (through its links) an earlier entry already names
// is left out, and of two overrides naming one device the later in that order is.
// Not thread-safe; Scan, PathOf and NumberOf read the file system and may open ttyS devices
// through the default predicate.
class PortTable {
  public:
    explicit PortTable(PortTableSource source = {});

    // Ascending numbers; empty when there is no port at all.
    std::vector<PortEntry> Scan() const;
    std::optional<std::string> PathOf(std::uint32_t number) const;
    // The number of the entry that is path or resolves to the same device as path.
    std::optional<std::uint32_t> NumberOf(const std::string& path) const;

    // Makes path the device of number n (a path the panel stored). A number outside 1..23 is
    // ignored; an empty path clears n.
    void SetOverride(std::uint32_t number, std::string path);
    void ClearOverride(std::uint32_t number);

  private:
    PortTableSource source_;
    std::map<std::uint32_t, std::string> overrides_;
};

// "COM3 (/dev/ttyACM0)"; a by-id name is shown as it is ("COM1 (/dev/serial/by-id/usb-...)").
std::string PortLabel(const PortEntry& entry);

// Whether the serial driver has a port behind path: the device opens and answers TIOCGSERIAL
// with a known UART type. A ttyS name exists for every slot the driver reserved, most with no
// hardware behind them. Opening the device is its only effect.
bool SerialDriverHasPort(const std::string& path);

}  // namespace vimo::remote
