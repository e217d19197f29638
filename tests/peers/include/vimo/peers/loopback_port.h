#pragma once

#include <cstdint>

#include "vimo/peers/peer_error.h"

namespace vimo::peers {

// A TCP port on 127.0.0.1 that nobody listens on at the moment of the call (the kernel picks
// it). Another process may take it before the caller binds it; the peers retry with a new port
// when their server reports the address in use.
PeerResult<std::uint16_t> FreeLoopbackPort();

}  // namespace vimo::peers
