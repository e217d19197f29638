#include "vimo/backends/gdb/gdb_client.h"

#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <future>
#include <map>
#include <optional>

#include "scripted_server.h"

namespace vimo::backends::gdb {
namespace {

using testing::Notification;
using testing::Packet;
using testing::ScriptedReply;
using testing::ScriptedServer;

constexpr auto kWithin = std::chrono::seconds(10);  // real-time bound of every wait here

const std::string kGdbserverFeatures =
    "PacketSize=100;QStartNoAckMode+;QNonStop+;qXfer:auxv:read+;vContSupported+";
const std::string kQemuFeatures = "PacketSize=100;qXfer:features:read+";

std::uint64_t HexNumber(std::string_view text) {
    return std::stoull(std::string(text), nullptr, 16);
}

// A target behind the scripted server: memory at base, run state, the usual answers. A test
// replaces the answer to any request with override.
class TargetModel {
  public:
    TargetModel(std::string features, std::uint64_t base, std::size_t size)
        : features_(std::move(features)), base_(base), memory_(size) {
        for (std::size_t i = 0; i < size; ++i) {
            memory_[i] = static_cast<std::uint8_t>(i * 7 + 1);
        }
    }

    std::function<std::optional<ScriptedReply>(const std::string&)> override;
    bool binaryWrites = true;

    // Only while the server's thread is idle (after the client's call returned).
    const std::vector<std::uint8_t>& Memory() const { return memory_; }
    std::size_t LongestReply() const { return longestReply_; }

    ScriptedReply operator()(const std::string& request) {
        if (override) {
            if (auto reply = override(request)) {
                return *reply;
            }
        }
        ScriptedReply reply = Answer(request);
        if (!reply.bytes.empty() && reply.bytes[0] == '$') {
            longestReply_ = std::max(longestReply_, reply.bytes.size() - 4);
        }
        return reply;
    }

  private:
    ScriptedReply Answer(const std::string& request) {
        const ScriptedReply ok(Packet("OK"));
        if (request.starts_with("qSupported")) {
            return {Packet(features_)};
        }
        if (request == "QStartNoAckMode" || request.starts_with("Hg") || request == "vStopped") {
            return ok;
        }
        if (request == "QNonStop:1") {
            nonStop_ = true;
            return ok;
        }
        if (request == "?") {
            return {Packet(running_ ? "OK" : "T05thread:1;")};
        }
        if (request == "vCont;c" || request == "c") {
            running_ = true;
            return nonStop_ ? ok : ScriptedReply{};
        }
        if (request == "vCont;t") {
            running_ = false;
            return {Packet("OK") + Notification("Stop:T00thread:1;")};
        }
        if (request == "\x03") {
            running_ = false;
            return {Packet("T02thread:1;")};
        }
        if (request == "D") {
            return {Packet("OK"), true};
        }
        if (request == "k") {
            return {std::string(), true};
        }
        if (request.starts_with("qRcmd,")) {
            return {Packet("O" + request.substr(6)) + Packet("O0a") + Packet("OK")};
        }
        if (request[0] == 'm' || request[0] == 'M' || request[0] == 'X') {
            return Memory(request);
        }
        return {Packet("")};
    }

    ScriptedReply Memory(const std::string& request) {
        const std::size_t comma = request.find(',');
        const std::size_t colon = request.find(':');
        const std::uint64_t address = HexNumber(request.substr(1, comma - 1));
        const std::size_t length = HexNumber(request.substr(comma + 1, colon - comma - 1));
        if (request[0] == 'X' && !binaryWrites) {
            return {Packet("")};
        }
        if (address < base_ || address + length > base_ + memory_.size()) {
            return {Packet("E01")};
        }
        auto* at = memory_.data() + (address - base_);
        if (request[0] == 'm') {
            return {Packet(EncodeHex({at, length}))};
        }
        const std::string data = request.substr(colon + 1);
        if (request[0] == 'X') {
            std::copy(data.begin(), data.end(), at);
        } else {
            const auto bytes = DecodeHex(data);
            std::copy(bytes->begin(), bytes->end(), at);
        }
        return {Packet("OK")};
    }

    std::string features_;
    std::uint64_t base_;
    std::vector<std::uint8_t> memory_;
    bool nonStop_ = false;
    bool running_ = false;
    std::size_t longestReply_ = 0;
};

// Records what the client reports; it asks the client's state from inside each call, which
// would dead-lock if the client called it with its lock held.
class RecordingObserver final : public GdbClientObserver {
  public:
    const GdbClient* client = nullptr;

    void OnStopped(const StopReply&) override { Record("stopped"); }
    void OnExited(const StopReply& reply) override {
        Record("exited " + std::to_string(reply.code));
    }
    void OnDisconnected(const std::string& why) override { Record("disconnected: " + why); }
    void OnOutput(const std::string& text) override { Record("output " + text); }

    std::vector<std::string> Events() const {
        std::lock_guard lock(mutex_);
        return events_;
    }
    bool WaitForEvents(std::size_t count) const {
        std::unique_lock lock(mutex_);
        return changed_.wait_for(lock, kWithin, [&] { return events_.size() >= count; });
    }

  private:
    void Record(std::string event) {
        if (client != nullptr) {
            (void)client->State();
        }
        {
            std::lock_guard lock(mutex_);
            events_.push_back(std::move(event));
        }
        changed_.notify_all();
    }

    mutable std::mutex mutex_;
    mutable std::condition_variable changed_;
    std::vector<std::string> events_;
};

constexpr std::uint64_t kBase = 0x20000000;

// A client over a loopback pair to a scripted server playing model, on a stepped clock.
struct Rig {
    explicit Rig(std::string features, GdbClientOptions options = {}, std::size_t memorySize = 4096)
        : model(std::move(features), kBase, memorySize) {
        auto [near, far] = transport::MakeLoopbackPair(clock);
        server = std::make_unique<ScriptedServer>(std::move(far), clock, std::ref(model));
        client = std::make_unique<GdbClient>(std::move(near), clock, options, &observer);
        observer.client = client.get();
    }

    void Attach() {
        const GdbStatus attached = client->Attach();
        ASSERT_TRUE(attached.ok()) << attached.error().message;
    }

    // Requests the server handled after the first skip of them.
    std::vector<std::string> RequestsFrom(std::size_t skip) const {
        const auto all = server->Requests();
        return {all.begin() + static_cast<std::ptrdiff_t>(std::min(skip, all.size())), all.end()};
    }

    std::shared_ptr<support::ManualClock> clock = std::make_shared<support::ManualClock>();
    TargetModel model;
    RecordingObserver observer;
    std::unique_ptr<ScriptedServer> server;
    std::unique_ptr<GdbClient> client;
};

TEST(GdbClient, NegotiatesWhatTheServerOffers) {
    struct Case {
        std::string name, features;
        bool forceAllStop;
        std::vector<std::string> requests;
        bool nonStop;
        std::size_t packetSize;
        bool noAck;
    };
    const std::string query = "qSupported:vContSupported+";
    for (const Case& c : {
             Case{"gdbserver",
                  kGdbserverFeatures,
                  false,
                  {query, "QStartNoAckMode", "QNonStop:1", "?", "vStopped", "Hg1"},
                  true,
                  0x100,
                  true},
             Case{"gdbserver --all-stop",
                  kGdbserverFeatures,
                  true,
                  {query, "QStartNoAckMode", "?"},
                  false,
                  0x100,
                  true},
             Case{"QEMU", kQemuFeatures, false, {query, "?"}, false, 0x100, false},
             Case{"no packet size", "", false, {query, "?"}, false, 400, false},
         }) {
        SCOPED_TRACE(c.name);
        Rig rig(c.features, GdbClientOptions{c.forceAllStop});
        rig.Attach();
        EXPECT_EQ(rig.server->Requests(), c.requests);
        EXPECT_EQ(rig.client->NonStop(), c.nonStop);
        EXPECT_EQ(rig.client->PacketSize(), c.packetSize);
        EXPECT_EQ(rig.client->State(), TargetState::Halted);
        EXPECT_EQ(rig.client->PacketsSent(), c.requests.size());

        // Two reads: every '+' sent before the second one has reached the server when it
        // answers. No-ack: only qSupported's and QStartNoAckMode's replies were acknowledged;
        // otherwise every reply up to the first read's.
        std::uint8_t byte = 0;
        std::size_t done = 0;
        ASSERT_TRUE(rig.client->ReadMemory(kBase, {&byte, 1}, done).ok());
        ASSERT_TRUE(rig.client->ReadMemory(kBase, {&byte, 1}, done).ok());
        const std::size_t acks = rig.server->AcksReceived();
        const std::size_t expected = c.noAck ? 2 : c.requests.size() + 1;
        EXPECT_GE(acks, expected);
        EXPECT_LE(acks, expected + (c.noAck ? 0 : 1));
    }
}

TEST(GdbClient, AcknowledgedModeSendsAgainAfterARefusal) {
    struct Case {
        int refusals;
        bool attached;
    };
    for (const Case& c : {Case{1, true}, Case{2, true}, Case{3, false}}) {
        SCOPED_TRACE(c.refusals);
        Rig rig(kQemuFeatures);
        rig.server->RefuseNext(c.refusals);
        const GdbStatus attached = rig.client->Attach();
        EXPECT_EQ(attached.ok(), c.attached) << attached.error().message;
        if (c.attached) {
            EXPECT_EQ(rig.server->Receipts(), static_cast<std::size_t>(c.refusals) + 2);
            EXPECT_EQ(rig.client->PacketsSent(), 2u);
        } else {
            EXPECT_EQ(attached.error().code, GdbError::Protocol);
            EXPECT_NE(rig.client->DisconnectReason().find("refused a packet 3 times"),
                      std::string::npos)
                << rig.client->DisconnectReason();
        }
    }
}

TEST(GdbClient, AcknowledgedModeAsksAgainForAReplyWithABadChecksum) {
    Rig rig(kQemuFeatures);
    rig.Attach();
    rig.model.override = [](const std::string& request) -> std::optional<ScriptedReply> {
        if (request.starts_with("m")) {
            return ScriptedReply{"$abcd#00", Packet("abcd")};
        }
        return std::nullopt;
    };
    std::uint8_t bytes[2] = {};
    std::size_t done = 0;
    const GdbStatus read = rig.client->ReadMemory(kBase, bytes, done);
    ASSERT_TRUE(read.ok()) << read.error().message;
    EXPECT_EQ(done, 2u);
    EXPECT_EQ(bytes[0], 0xab);
    EXPECT_EQ(bytes[1], 0xcd);
    EXPECT_EQ(rig.server->NaksReceived(), 1u);
}

}  // namespace
}  // namespace vimo::backends::gdb
