#include "gdb_target_backend.h"

#include <string>
#include <utility>

#include "vimo/support/strings.h"

namespace vimo::app {
namespace {

namespace text {
constexpr int kServerState = 70900;
constexpr int kReconnect = 70901;
constexpr int kDisconnect = 70902;
}  // namespace text

QString Text(int id) {
    return QString::fromStdString(support::LoadText(id));
}

}  // namespace

backends::gdb::GdbResult<std::unique_ptr<GdbTargetBackend>> GdbTargetBackend::Open(
    backends::gdb::GdbTargetConfig config, std::shared_ptr<support::Clock> clock,
    std::shared_ptr<host::IEventDispatch> dispatch) {
    auto opened =
        backends::gdb::GdbTarget::Open(std::move(config), std::move(clock), std::move(dispatch));
    if (!opened.ok()) {
        return opened.error();
    }
    return std::unique_ptr<GdbTargetBackend>(new GdbTargetBackend(std::move(opened).value()));
}

GdbTargetBackend::GdbTargetBackend(std::unique_ptr<backends::gdb::GdbTarget> target)
    : target_(std::move(target)) {}

GdbTargetBackend::~GdbTargetBackend() = default;

std::shared_ptr<host::IDebuggerServices> GdbTargetBackend::DebuggerServices() const {
    return target_->DebuggerServices();
}

std::shared_ptr<host::IProjectServices> GdbTargetBackend::ProjectServices() const {
    return target_->ProjectServices();
}

bool GdbTargetBackend::IsRunning() const {
    return target_->IsRunning();
}

std::uint64_t GdbTargetBackend::ViewRefreshCount() const {
    return target_->ViewRefreshCount();
}

bool GdbTargetBackend::ReadsWhileRunning() const {
    return target_->IsConnected() && target_->NonStop();
}

QString GdbTargetBackend::StatusText() const {
    // The server first, then its state: "%s — %s".
    const std::string format = support::LoadText(text::kServerState);
    const std::size_t first = format.find("%s");
    if (first == std::string::npos) {
        return QString::fromStdString(format);
    }
    const std::string rest = format.substr(first + 2);
    return QString::fromStdString(format.substr(0, first) + target_->Server() +
                                  support::FormatText(rest, target_->StateText()));
}

bool GdbTargetBackend::CanReload() const {
    return target_->IsConnected();
}

void GdbTargetBackend::Reload() {
    if (!CanReload()) {
        return;
    }
    // A failure is the program file's or the server's; the status bar shows the state it leaves.
    (void)target_->Reload();
}

void GdbTargetBackend::AddMenuEntries(QMenu& menu, BackendHooks) {
    reconnect_ = menu.addAction(Text(text::kReconnect), &menu, [this] {
        // A refused reconnect leaves the reason in the state the status bar shows.
        (void)target_->Reconnect();
    });
    disconnect_ = menu.addAction(Text(text::kDisconnect), &menu, [this] { target_->Disconnect(); });
    ShowMenuState();
}

void GdbTargetBackend::ShowMenuState() {
    if (reconnect_ == nullptr) {
        return;
    }
    const bool connected = target_->IsConnected();
    reconnect_->setEnabled(!connected);
    disconnect_->setEnabled(connected);
}

void GdbTargetBackend::Poll() {
    // The target runs by itself; its reader thread delivers what happens.
}

void GdbTargetBackend::SetWatchedNames(const std::vector<std::string>&) {
    // The Watch dock reads its names itself, through the real-time memory where there is one.
}

}  // namespace vimo::app
