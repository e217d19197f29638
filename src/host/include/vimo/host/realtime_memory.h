#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "vimo/host/host_object.h"
#include "vimo/support/status.h"

namespace vimo::host {

// One block of target memory read while the target runs.
struct RealtimeBlock {
    std::uint32_t address = 0;
    std::vector<std::uint8_t> data;  // the bytes read; its size is the block's size
};

// The answer to one SubmitRead: the blocks in the order they were asked for.
class IRealtimeResult : public virtual IHostObject {
  public:
    virtual support::HResult GetBlocks(std::vector<RealtimeBlock>& blocks) = 0;
};

// Receives the answer of a SubmitRead. Called once per accepted request, on a thread of the
// host (not necessarily the user-interface thread); it must not block on that thread.
class IRealtimeCompletion : public virtual IHostObject {
  public:
    virtual void OnComplete(std::shared_ptr<IRealtimeResult> result) = 0;
};

// Reading target memory while the target runs, offered by a debug tool component with the
// real-time memory flag. Session handles are the host's; kNoRealtimeSession means none.
class IRealtimeMemory : public virtual IHostObject {
  public:
    static constexpr std::uint32_t kNoRealtimeSession = 0xFFFFFFFF;

    // context is an opaque value of the tool. On failure session is kNoRealtimeSession.
    virtual support::HResult OpenSession(std::uint32_t& session, std::uint64_t context) = 0;
    virtual support::HResult CloseSession(std::uint32_t session) = 0;
    // Asks for the blocks (addresses[i], sizes[i] bytes); both spans have the same length
    // (E_INVALIDARG otherwise). On success completion is called later with the result; on
    // failure it is never called.
    virtual support::HResult SubmitRead(std::uint32_t session,
                                        std::span<const std::uint32_t> addresses,
                                        std::span<const std::uint32_t> sizes,
                                        std::shared_ptr<IRealtimeCompletion> completion) = 0;
};

}  // namespace vimo::host
