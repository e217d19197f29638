#include "vimo/remote/port_table.h"

#include <fcntl.h>
#include <linux/serial.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <string_view>
#include <system_error>
#include <utility>

namespace vimo::remote {
namespace {

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

// Natural order: runs of digits compare by their value, so ttyUSB2 comes before ttyUSB10.
bool NaturalLess(std::string_view a, std::string_view b) {
    std::size_t i = 0;
    std::size_t j = 0;
    while (i < a.size() && j < b.size()) {
        if (IsDigit(a[i]) && IsDigit(b[j])) {
            const std::size_t a_end = a.find_first_not_of("0123456789", i);
            const std::size_t b_end = b.find_first_not_of("0123456789", j);
            std::string_view a_run =
                a.substr(i, a_end == std::string_view::npos ? a_end : a_end - i);
            std::string_view b_run =
                b.substr(j, b_end == std::string_view::npos ? b_end : b_end - j);
            i += a_run.size();
            j += b_run.size();
            // Leading zeros do not change a value; a longer run is then the larger one.
            a_run.remove_prefix(std::min(a_run.find_first_not_of('0'), a_run.size()));
            b_run.remove_prefix(std::min(b_run.find_first_not_of('0'), b_run.size()));
            if (a_run.size() != b_run.size()) {
                return a_run.size() < b_run.size();
            }
            if (a_run != b_run) {
                return a_run < b_run;
            }
        } else {
            if (a[i] != b[j]) {
                return a[i] < b[j];
            }
            ++i;
            ++j;
        }
    }
    return a.size() - i < b.size() - j;
}

// prefix followed by a number: ttyUSB0, not ttyUSB or ttyUSB0.lock.
bool IsNumbered(std::string_view name, std::string_view prefix) {
    return name.size() > prefix.size() && name.substr(0, prefix.size()) == prefix &&
           std::all_of(name.begin() + static_cast<std::ptrdiff_t>(prefix.size()), name.end(),
                       IsDigit);
}

// The names in folder that keep; nothing when the folder is missing or unreadable.
template <class Keep>
std::vector<std::string> NamesIn(const std::filesystem::path& folder, Keep keep) {
    std::vector<std::string> names;
    std::error_code error;
    for (std::filesystem::directory_iterator it(folder, error), end; !error && it != end;
         it.increment(error)) {
        std::string name = it->path().filename().string();
        if (keep(name)) {
            names.push_back(std::move(name));
        }
    }
    return names;
}

// The device a path stands for: where its links lead, or nothing when it leads nowhere.
std::optional<std::string> Resolve(const std::string& path) {
    std::error_code error;
    std::filesystem::path target = std::filesystem::canonical(path, error);
    if (error) {
        return std::nullopt;
    }
    return target.string();
}

// As Resolve, but a path that leads nowhere (an override for a device not plugged in) stands
// for itself.
std::string DeviceOf(const std::string& path) {
    return Resolve(path).value_or(std::filesystem::path(path).lexically_normal().string());
}

std::optional<std::string> ProcessEnvironment(const std::string& name) {
    const char* value = std::getenv(name.c_str());
    if (value == nullptr) {
        return std::nullopt;
    }
    return std::string(value);
}

// Hands out the numbers: taken ones by the overrides, then the free ones from 1 up.
class Assignment {
  public:
    // Takes number n for path unless n or the device is taken already.
    void Take(std::uint32_t number, const std::string& path) {
        if (numbers_.count(number) == 0 && devices_.insert(DeviceOf(path)).second) {
            numbers_.emplace(number, path);
        }
    }

    bool Full() const { return numbers_.size() >= kLastPortNumber - kFirstPortNumber + 1; }

    bool Claimed(const std::string& device) const { return devices_.count(device) != 0; }

    // Gives a scanned port of a device not claimed yet the lowest free number.
    void Append(const std::string& path, const std::string& device) {
        while (numbers_.count(next_) != 0) {
            ++next_;
        }
        if (next_ <= kLastPortNumber && devices_.insert(device).second) {
            numbers_.emplace(next_, path);
        }
    }

    std::vector<PortEntry> Entries() const {
        std::vector<PortEntry> entries;
        for (const auto& [number, path] : numbers_) {
            entries.push_back({number, path});
        }
        return entries;
    }

  private:
    std::map<std::uint32_t, std::string> numbers_;
    std::set<std::string> devices_;
    std::uint32_t next_ = kFirstPortNumber;
};

}  // namespace

PortTable::PortTable(PortTableSource source) : source_(std::move(source)) {
    if (!source_.isRealSerialPort) {
        source_.isRealSerialPort = SerialDriverHasPort;
    }
    if (!source_.environment) {
        source_.environment = ProcessEnvironment;
    }
}

std::vector<PortEntry> PortTable::Scan() const {
    Assignment assignment;
    for (std::uint32_t n = kFirstPortNumber; n <= kLastPortNumber; ++n) {
        const std::optional<std::string> path = source_.environment("VIMO_COM" + std::to_string(n));
        if (path && !path->empty()) {
            assignment.Take(n, *path);
        }
    }
    for (const auto& [number, path] : overrides_) {
        assignment.Take(number, path);
    }

    const std::filesystem::path root(source_.root);
    const std::filesystem::path by_id = root / "serial" / "by-id";
    std::vector<std::string> stable = NamesIn(by_id, [](const std::string&) { return true; });
    std::sort(stable.begin(), stable.end());
    for (const std::string& name : stable) {
        const std::string path = (by_id / name).string();
        // A link that leads nowhere is an adapter unplugged while we looked.
        if (const std::optional<std::string> device = Resolve(path)) {
            assignment.Append(path, *device);
        }
    }

    std::vector<std::string> usb = NamesIn(root, [](const std::string& name) {
        return IsNumbered(name, "ttyACM") || IsNumbered(name, "ttyUSB");
    });
    std::sort(usb.begin(), usb.end(), NaturalLess);
    for (const std::string& name : usb) {
        const std::string path = (root / name).string();
        assignment.Append(path, DeviceOf(path));
    }

    std::vector<std::string> uarts =
        NamesIn(root, [](const std::string& name) { return IsNumbered(name, "ttyS"); });
    std::sort(uarts.begin(), uarts.end(), NaturalLess);
    for (const std::string& name : uarts) {
        if (assignment.Full()) {
            break;  // no number left: spare the driver the opens
        }
        const std::string path = (root / name).string();
        const std::string device = DeviceOf(path);
        // Asked only for a device not listed yet: the predicate opens it.
        if (!assignment.Claimed(device) && source_.isRealSerialPort(path)) {
            assignment.Append(path, device);
        }
    }
    return assignment.Entries();
}

std::optional<std::string> PortTable::PathOf(std::uint32_t number) const {
    for (const PortEntry& entry : Scan()) {
        if (entry.number == number) {
            return entry.path;
        }
    }
    return std::nullopt;
}

std::optional<std::uint32_t> PortTable::NumberOf(const std::string& path) const {
    const std::string device = DeviceOf(path);
    for (const PortEntry& entry : Scan()) {
        if (entry.path == path || DeviceOf(entry.path) == device) {
            return entry.number;
        }
    }
    return std::nullopt;
}

void PortTable::SetOverride(std::uint32_t number, std::string path) {
    if (number < kFirstPortNumber || number > kLastPortNumber) {
        return;
    }
    if (path.empty()) {
        ClearOverride(number);
        return;
    }
    overrides_[number] = std::move(path);
}

void PortTable::ClearOverride(std::uint32_t number) {
    overrides_.erase(number);
}

std::string PortLabel(const PortEntry& entry) {
    return "COM" + std::to_string(entry.number) + " (" + entry.path + ")";
}

bool SerialDriverHasPort(const std::string& path) {
    // Non-blocking: the open must not wait for a carrier. The open raises DTR and RTS for a
    // moment, as any program's open of the port does.
    const int fd = open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd == -1) {
        return false;
    }
    serial_struct info{};
    const bool known = ioctl(fd, TIOCGSERIAL, &info) == 0 && info.type != PORT_UNKNOWN;
    close(fd);
    return known;
}

}  // namespace vimo::remote
