#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "vimo/host/host_object.h"
#include "vimo/support/status.h"

namespace vimo::host {

// Modes of IWorkspaceStorage::OpenStream and CreateStream (bits).
constexpr std::uint32_t kStreamRead = 0x1;
constexpr std::uint32_t kStreamWrite = 0x2;
// No other stream object of the same name may be open at the same time.
constexpr std::uint32_t kStreamExclusive = 0x10;

// Answers of the storage for a stream that does not exist / cannot be opened in that mode.
constexpr support::HResult STG_E_FILENOTFOUND = support::MakeHResult(0x80030002u);
constexpr support::HResult STG_E_ACCESSDENIED = support::MakeHResult(0x80030005u);

// One named stream of a workspace storage: a byte sequence with a current position that starts
// at 0. Released by dropping the pointer. Thread affinity: the user-interface thread.
class IWorkspaceStream : public virtual IHostObject {
  public:
    // Reads up to count bytes at the position into buffer and advances; done is the number
    // read (less than count at the end, S_OK all the same). STG_E_ACCESSDENIED without
    // kStreamRead.
    virtual support::HResult Read(std::uint8_t* buffer, std::uint32_t count,
                                  std::uint32_t& done) = 0;
    // Writes count bytes at the position, growing the stream, and advances; done is the number
    // written. STG_E_ACCESSDENIED without kStreamWrite.
    virtual support::HResult Write(const std::uint8_t* buffer, std::uint32_t count,
                                   std::uint32_t& done) = 0;
    virtual support::HResult GetSize(std::uint32_t& size) = 0;
};

// The part of the host's workspace that belongs to one tool: a set of named streams, saved with
// the workspace. Thread affinity: the user-interface thread.
class IWorkspaceStorage : public virtual IHostObject {
  public:
    // Opens an existing stream. STG_E_FILENOTFOUND when there is none of that name,
    // STG_E_ACCESSDENIED when an exclusive open collides with another open stream object.
    virtual support::HResult OpenStream(const std::string& name, std::uint32_t mode,
                                        std::shared_ptr<IWorkspaceStream>& stream) = 0;
    // Creates the stream, replacing an existing one of that name with an empty one.
    // STG_E_ACCESSDENIED as for OpenStream.
    virtual support::HResult CreateStream(const std::string& name, std::uint32_t mode,
                                          std::shared_ptr<IWorkspaceStream>& stream) = 0;
};

}  // namespace vimo::host
