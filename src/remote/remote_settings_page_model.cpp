/*
 * Holds the state behind a settings page for a serial link: a port list, a baud rate list, two
 * switches and a status text. The constructor copies the link's settings, fills the lists from
 * them and runs one connection test. The select and set methods then change this object alone,
 * Test tries the current choice on the link, and Ok writes the choices into the link's settings.
 * portPaths_ runs parallel to the port items and stays empty when the list holds just its
 * placeholder, which is how Test and Ok know that there is no port to take.
 */
#include "vimo/remote/remote_settings_page_model.h"

#include <algorithm>
#include <string>

#include "vimo/remote/monitor_memory.h"
#include "vimo/remote/port_table.h"
#include "vimo/support/strings.h"

namespace vimo::remote {
namespace {

// Test falls back on these two when a list has no choice. Ok does not: it leaves the stored value
// as it is.
constexpr std::uint32_t kFallbackPort = 1;
constexpr std::uint32_t kFallbackBaud = 115200;
int IndexOf(const SettingsList& list, std::uint32_t value) {
    for (std::size_t i = 0; i < list.items.size(); ++i) {
        if (list.items[i].value == value) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

}  // namespace

std::optional<std::uint32_t> SettingsList::SelectedValue() const {
    if (selected < 0 || static_cast<std::size_t>(selected) >= items.size()) {
        return std::nullopt;
    }
    return items[static_cast<std::size_t>(selected)].value;
}

RemoteSettingsPageModel::RemoteSettingsPageModel(SerialLink& link)
    : link_(link), stored_(link.Settings()) {
    enableCommunication_ = stored_.enableCommunication != 0;
    transmitOnChange_ = stored_.transmitOnChange != 0;
    FillPorts();
    FillBaudRates();
    (void)Test();  // the page opens with the link's state tested; the status field shows it
}

void RemoteSettingsPageModel::FillPorts() {
    // One reading of the port table for all the numbers.
    const std::vector<PortEntry> resolved = link_.ResolvedPorts();
    for (std::uint32_t n = kFirstPortNumber; n <= kLastPortNumber; ++n) {
        std::string path;
        // The port the link has open is listed without a probe, under the path it was opened with.
        if (link_.IsOpen() && link_.PortNumber() == n) {
            path = link_.DevicePath();
        } else {
            const auto entry =
                std::find_if(resolved.begin(), resolved.end(),
                             [n](const PortEntry& port) { return port.number == n; });
            // A number is listed only if its device can be opened at this moment, so the list can
            // have gaps and an item's index is not its port number.
            if (entry == resolved.end() || !link_.ProbeDevice(entry->path).ok()) {
                continue;
            }
            path = entry->path;
        }
        ports_.items.push_back({PortLabel({n, path}), n});
        portPaths_.push_back(path);
    }
    if (ports_.items.empty()) {
        // Shown, not chosen: OK takes no port from it.
        ports_.items.push_back({support::LoadText(remote_page_text::kNoPort), 0});
        ports_.enabled = false;
    }
    ports_.selected = 0;
    // A stored port that is not in the list leaves the first row chosen.
    const int stored = portPaths_.empty() ? -1 : IndexOf(ports_, stored_.comPort);
    if (stored >= 0) {
        ports_.selected = stored;
    }
}

void RemoteSettingsPageModel::FillBaudRates() {
    for (std::uint32_t baud : kPageBaudRates) {
        baudRates_.items.push_back({std::to_string(baud), baud});
    }
    baudRates_.selected = 0;
    const int stored = IndexOf(baudRates_, stored_.baud);
    if (stored >= 0) {
        baudRates_.selected = stored;
    }
}

void RemoteSettingsPageModel::SelectPort(int index) {
    if (!ports_.enabled) {
        return;
    }
    // An index outside the list is kept as -1, for which SelectedValue gives nothing.
    ports_.selected =
        index >= 0 && static_cast<std::size_t>(index) < ports_.items.size() ? index : -1;
}

void RemoteSettingsPageModel::SelectBaudRate(int index) {
    baudRates_.selected =
        index >= 0 && static_cast<std::size_t>(index) < baudRates_.items.size() ? index : -1;
}

void RemoteSettingsPageModel::SetEnableCommunication(bool on) {
    enableCommunication_ = on;
}

void RemoteSettingsPageModel::SetTransmitOnChange(bool on) {
    if (TransmitOnChangeEnabled()) {
        transmitOnChange_ = on;
    }
}

std::string RemoteSettingsPageModel::SelectedPortPath() const {
    if (portPaths_.empty() || ports_.selected < 0 ||
        static_cast<std::size_t>(ports_.selected) >= portPaths_.size()) {
        return {};
    }
    return portPaths_[static_cast<std::size_t>(ports_.selected)];
}

bool RemoteSettingsPageModel::Test() {
    const std::optional<std::uint32_t> selectedPort =
        portPaths_.empty() ? std::nullopt : ports_.SelectedValue();
    const std::uint32_t port = selectedPort.value_or(kFallbackPort);
    const std::uint32_t baud = baudRates_.SelectedValue().value_or(kFallbackBaud);
    bool detected = false;
    {
        // Held from the look at the link's state through the connect, so that no other thread
        // opens or closes the link in between. Without the lock the test counts as not detected.
        const MonitorLock lock(link_);
        if (lock.Held()) {
            if (link_.IsOpen() && link_.PortNumber() == port && link_.BaudRate() == baud) {
                detected = link_.Handshake().ok();
            } else {
                // Closed, open on another port, or open at another rate (a handshake there
                // would not test the rate the user chose): connected anew.
                link_.CloseAll();
                detected = link_.Connect(port, baud).ok();
            }
        }
    }
    status_ =
        support::LoadText(detected ? remote_page_text::kDetected : remote_page_text::kNotDetected);
    link_.SetTestResult(detected);
    // CloseAll, not Close: a failed test ends the connection however many uses it had. After a
    // successful test the link stays open.
    if (!detected) {
        link_.CloseAll();
    }
    return detected;
}

void RemoteSettingsPageModel::Ok() {
    // Starts from the link's present settings and not from stored_, so that fields this page does
    // not show keep their latest values.
    RemoteSettings settings = link_.Settings();
    settings.transmitOnChange = transmitOnChange_ ? 1 : 0;
    settings.enableCommunication = enableCommunication_ ? 1 : 0;
    if (!portPaths_.empty()) {
        if (const auto port = ports_.SelectedValue()) {
            settings.comPort = static_cast<std::uint8_t>(*port);
        }
    }
    if (const auto baud = baudRates_.SelectedValue()) {
        settings.baud = *baud;
    }
    // Someone else's bytes in the reserved area stay; a free area takes the chosen device.
    if (HoldsDevicePath(settings)) {
        // With no port chosen the path is empty, which clears a path stored earlier.
        StoreDevicePath(settings, SelectedPortPath());
    }
    link_.SetSettings(settings);
    if (!enableCommunication_) {
        link_.CloseAll();
    }
}

}  // namespace vimo::remote
