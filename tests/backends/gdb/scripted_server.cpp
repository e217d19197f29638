/*
 * Plays the remote end of a GDB serial connection for tests. A thread started by the constructor
 * reads bytes in Run, passes packets and interrupt bytes to Handle, and Handle acknowledges,
 * records and answers them through the test's handler. Two locks split the work: mutex_ guards the
 * counters and the request log, while writeMutex_ keeps the bytes of one Write together when Push
 * is called from another thread. Handle writes acknowledgements while holding mutex_, so the lock
 * order is mutex_ then writeMutex_, and Write must not take mutex_.
 */
#include "scripted_server.h"

#include "vimo/backends/gdb/packet_codec.h"

namespace vimo::backends::gdb::testing {

std::string Packet(std::string_view payload) {
    return EncodePacket(payload);
}

std::string Notification(std::string_view payload) {
    std::string framed = EncodePacket(payload);
    // The checksum covers just the payload, so swapping the leading '$' leaves the two digits
    // after '#' valid.
    framed[0] = '%';
    return framed;
}

ScriptedServer::ScriptedServer(std::unique_ptr<transport::Transport> end,
                               std::shared_ptr<support::Clock> clock, Handler handler)
    : end_(std::move(end)), clock_(std::move(clock)), handler_(std::move(handler)) {
    thread_ = std::jthread([this](std::stop_token stop) { Run(stop); });
}

ScriptedServer::~ScriptedServer() {
    // Requested before the close, so that Run ends at its next loop check even if the read reports
    // a timeout.
    thread_.request_stop();
    end_->Close();
    thread_.join();
}

void ScriptedServer::Close() {
    end_->Close();
}

void ScriptedServer::Push(const std::string& bytes) {
    Write(bytes);
}

void ScriptedServer::RefuseNext(int count) {
    std::lock_guard lock(mutex_);
    // Replaces the remaining count instead of adding to it: RefuseNext(2) followed by
    // RefuseNext(1) refuses one packet.
    refuse_ = count;
}

std::vector<std::string> ScriptedServer::Requests() const {
    std::lock_guard lock(mutex_);
    return requests_;
}

std::size_t ScriptedServer::Receipts() const {
    std::lock_guard lock(mutex_);
    return receipts_;
}

std::size_t ScriptedServer::AcksReceived() const {
    std::lock_guard lock(mutex_);
    return acks_;
}

std::size_t ScriptedServer::NaksReceived() const {
    std::lock_guard lock(mutex_);
    return naks_;
}

std::size_t ScriptedServer::AcksBeforeRequest(std::size_t index) const {
    std::lock_guard lock(mutex_);
    // acksAt_ grows in step with requests_, so refused packets have no index. An index not reached
    // yet also gives 0.
    return index < acksAt_.size() ? acksAt_[index] : 0;
}

bool ScriptedServer::WaitForRequests(std::size_t count, std::chrono::milliseconds within) const {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, within, [&] { return requests_.size() >= count; });
}

void ScriptedServer::Write(const std::string& bytes) {
    std::lock_guard lock(writeMutex_);
    // A closed client is the end of the test's conversation, nothing to report.
    (void)end_->Write({reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()},
                      clock_->Now() + std::chrono::seconds(10));
}

void ScriptedServer::Handle(const std::string& request) {
    {
        std::lock_guard lock(mutex_);
        ++receipts_;
        // A refused packet counts as a receipt but is not logged, wakes no waiter and does not
        // reach the handler. Once noAck_ is set it is dropped without a '-'.
        if (refuse_ > 0) {
            --refuse_;
            if (!noAck_) {
                Write("-");
            }
            return;
        }
        if (!noAck_) {
            Write("+");
        }
        requests_.push_back(request);
        acksAt_.push_back(acks_);
    }
    changed_.notify_all();
    // Called without mutex_, so the handler may use Requests() or the counters without deadlock.
    // Waiters were already notified, so WaitForRequests can return before the reply is written.
    const ScriptedReply reply = handler_(request);
    {
        std::lock_guard lock(mutex_);
        lastReply_ = reply.retransmit.empty() ? reply.bytes : reply.retransmit;
        // The '+' for this request has already gone out, so acknowledgements stop with the next
        // packet.
        if (request == "QStartNoAckMode" && reply.bytes == Packet("OK")) {
            noAck_ = true;
        }
    }
    Write(reply.bytes);
    if (reply.close) {
        end_->Close();
    }
}

void ScriptedServer::Run(std::stop_token stop) {
    // The client escapes '#' and '$' in payloads, so a frame ends two bytes after its '#' and an
    // interrupt byte outside a frame is one.
    PacketDecoder decoder(1 << 20);
    std::vector<Frame> frames;
    bool inFrame = false;
    int checksumLeft = 0;
    std::uint8_t buffer[4096];
    while (!stop.stop_requested()) {
        auto read = end_->Read(buffer, clock_->Now() + std::chrono::milliseconds(100));
        if (!read.ok()) {
            if (read.error().code == transport::TransportError::TimedOut) {
                continue;
            }
            return;
        }
        for (std::size_t i = 0; i < read.value(); ++i) {
            const std::uint8_t byte = buffer[i];
            if (!inFrame && byte == 0x03) {
                Handle("\x03");
                continue;
            }
            if (!inFrame && (byte == '$' || byte == '%')) {
                inFrame = true;
                // -1 means the '#' is still to come. For "$g#67", '#' sets 2, '6' leaves 1 and '7'
                // leaves 0, which ends the frame.
                checksumLeft = -1;
            } else if (inFrame && checksumLeft < 0 && byte == '#') {
                checksumLeft = 2;
            } else if (inFrame && checksumLeft > 0 && --checksumLeft == 0) {
                inFrame = false;
            }
            // Feeding single bytes handles a completed packet before the next byte is looked at,
            // which keeps packets and interrupts in their order of arrival.
            decoder.Feed({&byte, 1}, frames);
            for (const Frame& frame : frames) {
                if (frame.kind == Frame::Kind::Packet) {
                    Handle(frame.payload);
                } else if (frame.kind == Frame::Kind::Ack) {
                    std::lock_guard lock(mutex_);
                    ++acks_;
                } else if (frame.kind == Frame::Kind::Nak) {
                    std::string again;
                    {
                        std::lock_guard lock(mutex_);
                        ++naks_;
                        again = lastReply_;
                    }
                    Write(again);
                }
            }
            frames.clear();
        }
    }
}

}  // namespace vimo::backends::gdb::testing
