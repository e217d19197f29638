#pragma once

#include <chrono>

#include "vimo/support/result.h"

namespace vimo::peers {

// Stable codes of a test peer's failures; the message says which peer and what it printed.
enum class PeerError {
    StartFailed = 1,  // the program could not be started (not installed, bad arguments)
    NotReady = 2,     // it did not get ready (listen, print its device) by the deadline
    Exited = 3,       // it ended before it was ready, or before what was waited for
    Failed = 4,       // an operating-system call failed; the message names it
};

using PeerStatus = support::Status<PeerError>;
template <class T>
using PeerResult = support::Result<T, PeerError>;

// How long a peer may take to start or to end before the fixture gives up.
inline constexpr std::chrono::milliseconds kPeerTimeout{10'000};

}  // namespace vimo::peers
