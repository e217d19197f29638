#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <thread>

#include "vimo/peers/peer_error.h"

namespace vimo::peers {

// Two pseudo-terminals joined like a null-modem cable: a relay thread copies what arrives on one
// master to the other and back, so a program that opens one slave (gdbserver on a "serial
// device") talks to whoever opens the other. Both terminals are raw; the relay keeps each slave
// open itself, so the other side may open and close its end at will. The ends are symmetric;
// the names only say which one a test usually gives to whom.
//
// Each direction holds at most 64 KiB beyond what the terminals buffer; a side that does not
// read slows the writer, it never grows a buffer. Stop (or the destructor) ends the thread at
// once, whatever the ends are doing.
class PtyRelay {
  public:
    static PeerResult<std::unique_ptr<PtyRelay>> Start();

    PtyRelay(const PtyRelay&) = delete;
    PtyRelay& operator=(const PtyRelay&) = delete;
    ~PtyRelay();

    // "/dev/pts/N" of each end.
    const std::string& server_path() const { return server_path_; }
    const std::string& client_path() const { return client_path_; }

    // Ends the relay thread and closes both terminals. Idempotent.
    void Stop();

  private:
    struct End {
        int master = -1;
        int slave = -1;  // kept open, so the master never sees a hang-up
    };
    PtyRelay(End server, End client, int stop_fd, std::string server_path, std::string client_path);
    void Relay();

    End server_;
    End client_;
    int stop_fd_;
    std::string server_path_;
    std::string client_path_;
    std::thread relay_;
};

}  // namespace vimo::peers
