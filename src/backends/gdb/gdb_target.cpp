/*
 * Opens a session on a GDB remote server and gives its owner a thin handle to it. Open builds the
 * session and wraps it only once it has opened; from then on the calls forward to that session,
 * which holds the state and the locking. Destroying the handle closes the session.
 */
#include "vimo/backends/gdb/gdb_target.h"

#include "gdb_session.h"

namespace vimo::backends::gdb {

// Link failures share one status: NoAnswer gives 3, ErrorReply gives 4, and the rest, such as
// Protocol or BadProgram, fall to 1.
int ExitStatusOf(GdbError error) {
    switch (error) {
        case GdbError::Unreachable:
        case GdbError::NoAnswer:
        case GdbError::Disconnected:
            return 3;
        case GdbError::ErrorReply:
            return 4;
        default:
            return 1;
    }
}

GdbResult<std::unique_ptr<GdbTarget>> GdbTarget::Open(
    GdbTargetConfig config, std::shared_ptr<support::Clock> clock,
    std::shared_ptr<vimo::host::IEventDispatch> dispatch) {
    auto session =
        std::make_shared<GdbSession>(std::move(config), std::move(clock), std::move(dispatch));
    if (GdbStatus opened = session->Open(); !opened.ok()) {
        // No GdbTarget exists yet whose destructor would close the session, so the failure path
        // does it here.
        session->Close();
        return opened.error();
    }
    return std::unique_ptr<GdbTarget>(new GdbTarget(std::move(session)));
}

GdbTarget::GdbTarget(std::shared_ptr<GdbSession> session) : session_(std::move(session)) {}

GdbTarget::~GdbTarget() {
    // Service objects handed out earlier may outlive this handle; closing explicitly makes their
    // calls fail.
    session_->Close();
}

std::shared_ptr<vimo::host::IDebuggerServices> GdbTarget::DebuggerServices() const {
    return session_->Debugger();
}

std::shared_ptr<vimo::host::IProjectServices> GdbTarget::ProjectServices() const {
    return session_->Project();
}

void GdbTarget::SetToolWindowHost(std::shared_ptr<vimo::host::IToolWindowHost> windows) {
    session_->SetToolWindowHost(std::move(windows));
}

bool GdbTarget::IsConnected() const {
    return session_->IsConnected();
}

// Reads an atomic without the session's lock, so it and IsConnected are not one snapshot.
bool GdbTarget::IsRunning() const {
    return session_->IsRunning();
}

bool GdbTarget::NonStop() const {
    return session_->NonStop();
}

std::string GdbTarget::Server() const {
    return session_->Server();
}

std::string GdbTarget::StateText() const {
    return session_->StateText();
}

std::vector<std::string> GdbTarget::DroppedSymbols() const {
    return session_->DroppedSymbols();
}

common::ProgramImage GdbTarget::Program() const {
    return session_->Program();
}

std::uint64_t GdbTarget::ViewRefreshCount() const {
    return session_->ViewRefreshCount();
}

std::uint64_t GdbTarget::PacketsSent() const {
    return session_->PacketsSent();
}

GdbStatus GdbTarget::Reload() {
    return session_->Reload();
}

GdbStatus GdbTarget::Reconnect() {
    return session_->Reconnect();
}

// The session object is kept, so Reconnect can still be called afterwards.
void GdbTarget::Disconnect() {
    session_->Disconnect();
}

}  // namespace vimo::backends::gdb
