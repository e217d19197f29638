#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "vimo/remote/remote_settings.h"
#include "vimo/remote/serial_link.h"

namespace vimo::remote {

// Texts of the "Settings" page and its sheet (string table ids).
namespace remote_page_text {
constexpr int kSheetCaption = 1093;  // "VIMO - Remote Communication"
constexpr int kPageTitle = 1092;     // "Settings"
constexpr int kDetected = 1094;      // "DETECETED", as the monitor check has always written it
constexpr int kNotDetected = 1095;   // "NOT DETECTED"
constexpr int kSerialGroup = 67000;
constexpr int kComPort = 67001;
constexpr int kBaudRate = 67002;
constexpr int kZephGroup = 67003;
constexpr int kEnableCommunication = 67004;
constexpr int kTransmitOnChange = 67005;
constexpr int kTest = 67006;
constexpr int kConnectionStatus = 67007;
constexpr int kNoPort = 67008;  // "NONE"
constexpr int kTipComPort = 67010;
constexpr int kTipBaudRate = 67011;
constexpr int kTipEnable = 67012;
constexpr int kTipTransmit = 67013;
constexpr int kTipTest = 67014;
constexpr int kTipStatus = 67015;
}  // namespace remote_page_text

// One entry of a drop-down list: its text and its item data (the port number or baud rate).
struct SettingsListItem {
    std::string text;
    std::uint32_t value = 0;
    bool operator==(const SettingsListItem&) const = default;
};

// A drop-down list as data: items, the selected index (-1 none) and whether it can be used.
struct SettingsList {
    std::vector<SettingsListItem> items;
    int selected = -1;
    bool enabled = true;

    std::optional<std::uint32_t> SelectedValue() const;
};

// The baud rates the page offers, in its order.
inline constexpr std::uint32_t kPageBaudRates[] = {38400,  57600,  115200, 128000,
                                                   224000, 256000, 460800, 921600};

// The "Settings" page of "VIMO - Remote Communication": the serial port and baud rate, "Enable
// Communication" and "Transmit Individual Control Settings On Change ", the connection test and
// its status. It lists, selects, tests and, at OK, writes the link's settings; the widgets only
// show its state and forward the user's actions.
//
// The constructor does what opening the page does: it reads the link's settings, probes the
// ports 1..23 (briefly opening each that is not the link's own) and runs the connection test once,
// so it blocks for the link's deadlines. The link must outlive the model. Thread affinity: the
// thread that shows the page; the link's request lock keeps its requests apart from others'.
class RemoteSettingsPageModel {
  public:
    explicit RemoteSettingsPageModel(SerialLink& link);

    const SettingsList& Ports() const { return ports_; }
    const SettingsList& BaudRates() const { return baudRates_; }
    bool EnableCommunication() const { return enableCommunication_; }
    bool TransmitOnChange() const { return transmitOnChange_; }
    // "Transmit Individual Control Settings On Change " can be changed only while
    // communication is enabled.
    bool TransmitOnChangeEnabled() const { return enableCommunication_; }
    // The "Connection Status:" field: empty before the first test, then "DETECETED" or
    // "NOT DETECTED".
    const std::string& StatusText() const { return status_; }

    // The user's choices. An index outside the list (or -1) selects nothing.
    void SelectPort(int index);
    void SelectBaudRate(int index);
    void SetEnableCommunication(bool on);
    void SetTransmitOnChange(bool on);

    // "Test": connects to the monitor on the selected port at the selected rate (port 1 and
    // 115200 without a selection), or only shakes hands when the link is open on that port
    // already, with the link's request lock held throughout. Sets the status text and the
    // link's test result; a failed test leaves the link closed, a successful one open. True when
    // the monitor answered.
    bool Test();

    // OK: the two options and, when something is selected, the port (with its device path in
    // the reserved area, so that the link finds the same device when the numbers move) and the
    // rate go into the link's settings. Disabling communication closes the link at once.
    void Ok();

  private:
    void FillPorts();
    void FillBaudRates();
    std::string SelectedPortPath() const;

    SerialLink& link_;
    RemoteSettings stored_;
    SettingsList ports_;
    SettingsList baudRates_;
    // The device each port item stands for, beside ports_.items.
    std::vector<std::string> portPaths_;
    bool enableCommunication_ = false;
    bool transmitOnChange_ = false;
    std::string status_;
};

}  // namespace vimo::remote
