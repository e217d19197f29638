#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "vimo/support/clock.h"
#include "vimo/transport/transport.h"

namespace vimo::backends::gdb::testing {

// What a scripted server does with one request.
struct ScriptedReply {
    ScriptedReply() = default;
    ScriptedReply(std::string sent, bool closeAfter = false)  // NOLINT: a reply is its bytes
        : bytes(std::move(sent)), close(closeAfter) {}
    ScriptedReply(std::string sent, std::string again)
        : bytes(std::move(sent)), retransmit(std::move(again)) {}

    std::string bytes;       // sent as they are: frame them with Packet() or Notification()
    std::string retransmit;  // sent for a '-' from the client; empty: bytes again
    bool close = false;      // closes the connection after the bytes
};

// "$payload#cc" and "%payload#cc".
std::string Packet(std::string_view payload);
std::string Notification(std::string_view payload);

// A GDB remote server played by a script over the server's end of a loopback pair, for the
// client's tests and for servers that misbehave on purpose.
//
// Its thread decodes what the client sends and calls the handler with each request packet's
// payload (an interrupt byte is the request "\x03"). It acknowledges every packet with '+' until
// it has answered QStartNoAckMode with OK. Threads: the handler runs on the server's thread;
// everything else may be called from any thread. The destructor closes the connection and joins.
class ScriptedServer {
  public:
    using Handler = std::function<ScriptedReply(const std::string& request)>;

    ScriptedServer(std::unique_ptr<transport::Transport> end, std::shared_ptr<support::Clock> clock,
                   Handler handler);
    ~ScriptedServer();
    ScriptedServer(const ScriptedServer&) = delete;
    ScriptedServer& operator=(const ScriptedServer&) = delete;

    // Sends bytes outside any reply (a stop notification while the target runs).
    void Push(const std::string& bytes);
    // Closes the connection (the client sees the server go away).
    void Close();
    // Answers the next count request packets with '-' instead of '+' and does not handle them.
    void RefuseNext(int count);

    // Every request packet handled so far, in order.
    std::vector<std::string> Requests() const;
    // Packets received, refused ones included.
    std::size_t Receipts() const;
    // '+' and '-' the client sent.
    std::size_t AcksReceived() const;
    std::size_t NaksReceived() const;
    // '+' the client had sent when request number index (from 0) arrived.
    std::size_t AcksBeforeRequest(std::size_t index) const;
    // Waits (real time, bounded by within) until count requests were handled.
    bool WaitForRequests(std::size_t count,
                         std::chrono::milliseconds within = std::chrono::seconds(10)) const;

  private:
    void Run(std::stop_token stop);
    void Handle(const std::string& request);
    void Write(const std::string& bytes);

    std::unique_ptr<transport::Transport> end_;
    std::shared_ptr<support::Clock> clock_;
    Handler handler_;
    std::mutex writeMutex_;
    mutable std::mutex mutex_;  // guards everything below
    mutable std::condition_variable changed_;
    std::vector<std::string> requests_;
    std::vector<std::size_t> acksAt_;
    std::size_t receipts_ = 0;
    std::size_t acks_ = 0;
    std::size_t naks_ = 0;
    int refuse_ = 0;
    bool noAck_ = false;
    std::string lastReply_;
    std::jthread thread_;
};

}  // namespace vimo::backends::gdb::testing
