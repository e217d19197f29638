/*
 * Turns the target string into an open byte stream: one that splits into host and port is
 * connected over TCP, anything else is opened as a serial device, and a failure of either comes
 * back as Unreachable with the target in its text.
 */
#include <charconv>

#include "vimo/backends/gdb/gdb_client.h"

namespace vimo::backends::gdb {

namespace {

// "HOST:PORT" with a decimal port; a path (it starts with '/') never is one, even with a colon.
bool SplitHostPort(const std::string& target, std::string& host, std::uint16_t& port) {
    const std::size_t colon = target.rfind(':');
    if (target.empty() || target[0] == '/' || colon == std::string::npos) {
        return false;
    }
    const std::string_view digits = std::string_view(target).substr(colon + 1);
    unsigned value = 0;
    const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    // The whole text after the last colon must be a number from 1 to 65535: "localhost:3333"
    // splits, while "host:33x", "host:0" and "host:" do not and are then tried as serial device
    // names.
    if (digits.empty() || ec != std::errc() || end != digits.data() + digits.size() || value == 0 ||
        value > 0xFFFF) {
        return false;
    }
    // ":PORT" means this machine, as gdb takes it.
    host = colon == 0 ? std::string("127.0.0.1") : target.substr(0, colon);
    port = static_cast<std::uint16_t>(value);
    return true;
}

}  // namespace

GdbResult<std::unique_ptr<transport::Transport>> OpenTargetTransport(
    const std::string& target, std::uint32_t baud, std::shared_ptr<support::Clock> clock,
    support::Clock::Duration timeout) {
    std::string host;
    std::uint16_t port = 0;
    // The TCP deadline is an absolute time on the given clock; the timeout plays no part in
    // opening a serial device.
    auto opened = SplitHostPort(target, host, port)
                      ? transport::ConnectTcp(host, port, clock, clock->Now() + timeout)
                      : transport::OpenSerial(target, baud, clock);
    if (!opened.ok()) {
        return GdbResult<std::unique_ptr<transport::Transport>>(
            GdbError::Unreachable, "cannot reach " + target + ": " + opened.error().message);
    }
    return std::move(opened).value();
}

}  // namespace vimo::backends::gdb
