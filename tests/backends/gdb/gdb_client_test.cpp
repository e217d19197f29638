/*
 * Runs the GDB client against a scripted server in the same process and checks both the results
 * and the exact requests on the wire. A Rig joins the two by a loopback pair: the client's packets
 * reach the server, which asks a TargetModel for each answer, and a RecordingObserver keeps what
 * the client reports. The model is shared by reference, so a test can replace answers once the
 * handshake is over. Client deadlines follow a manual clock that a test steps itself, while every
 * wait of the test is bounded in real time. The last test leaves the script and opens real
 * sockets.
 */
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

// Passing tests do not use this time up, as their waits end as soon as the awaited thing happens.
// It is not the client's own deadline, which runs on the stepped clock.
constexpr auto kWithin = std::chrono::seconds(10);  // real-time bound of every wait here

// The sizes in these lists are hexadecimal: 100 means 256 characters.
const std::string kGdbserverFeatures =
    "PacketSize=100;QStartNoAckMode+;QNonStop+;qXfer:auxv:read+;vContSupported+";
// Offers neither no-ack nor non-stop mode, so a client that meets it acknowledges every reply and
// works in all-stop mode.
const std::string kQemuFeatures = "PacketSize=100;qXfer:features:read+";

// Reads up to the first character that is no hex digit. Text without any digit at its start makes
// stoull throw, so callers pass only the number fields of a request.
std::uint64_t HexNumber(std::string_view text) {
    return std::stoull(std::string(text), nullptr, 16);
}

// A target behind the scripted server: memory at base, run state, the usual answers. A test
// replaces the answer to any request with override.
class TargetModel {
  public:
    // Fills memory with 1, 8, 15 and so on, modulo 256. As 7 is odd, the values repeat only after
    // 256 bytes, so a piece of a read that lands in the wrong place, even 128 bytes off, does not
    // match.
    TargetModel(std::string features, std::uint64_t base, std::size_t size)
        : features_(std::move(features)), base_(base), memory_(size) {
        for (std::size_t i = 0; i < size; ++i) {
            memory_[i] = static_cast<std::uint8_t>(i * 7 + 1);
        }
    }

    // Asked first for every request; nullopt hands the request on to the usual answers. Tests set
    // it after Attach to leave the handshake as it is. It runs on the server's thread, so it may
    // be replaced only while no request is being answered.
    std::function<std::optional<ScriptedReply>(const std::string&)> override;
    // When false, X requests get the empty reply, which in the protocol means "not supported" and
    // makes the client fall back to M.
    bool binaryWrites = true;

    // Only while the server's thread is idle (after the client's call returned).
    const std::vector<std::uint8_t>& Memory() const { return memory_; }
    // In characters of payload, the measure in which the packet size is given. Replies made by
    // override are not counted.
    std::size_t LongestReply() const { return longestReply_; }

    ScriptedReply operator()(const std::string& request) {
        if (override) {
            if (auto reply = override(request)) {
                return *reply;
            }
        }
        ScriptedReply reply = Answer(request);
        if (!reply.bytes.empty() && reply.bytes[0] == '$') {
            // The 4 taken off are the frame: '$', '#' and two checksum digits.
            longestReply_ = std::max(longestReply_, reply.bytes.size() - 4);
        }
        return reply;
    }

  private:
    // Plays the server's side of the protocol as far as these tests need it. It keeps just two
    // states, whether non-stop was switched on and whether the target runs, because the answers to
    // "?" and to a continue depend on them.
    ScriptedReply Answer(const std::string& request) {
        const ScriptedReply ok(Packet("OK"));
        if (request.starts_with("qSupported")) {
            return {Packet(features_)};
        }
        // For vStopped, OK means that no further stop is waiting to be told, which ends the
        // client's round of questions.
        if (request == "QStartNoAckMode" || request.starts_with("Hg") || request == "vStopped") {
            return ok;
        }
        if (request == "QNonStop:1") {
            nonStop_ = true;
            return ok;
        }
        // OK to "?" says that no thread is stopped, a stop reply that thread 1 is. The model
        // starts out halted, so Attach meets the stop reply.
        if (request == "?") {
            return {Packet(running_ ? "OK" : "T05thread:1;")};
        }
        if (request == "vCont;c" || request == "c") {
            running_ = true;
            // Non-stop mode confirms the continue at once. In all-stop mode the stop reply is the
            // answer, so there is silence until the target halts.
            return nonStop_ ? ok : ScriptedReply{};
        }
        if (request == "vCont;t") {
            running_ = false;
            return ok;  // the test sends the stop notification
        }
        // The interrupt is a bare byte rather than a packet. Its answer is the stop reply that the
        // continue was still owed.
        if (request == "\x03") {
            running_ = false;
            return {Packet("T02thread:1;")};
        }
        if (request == "D") {
            // The true makes the server close the connection once the bytes are out.
            return {Packet("OK"), true};
        }
        // A kill gets no reply, just the closed connection.
        if (request == "k") {
            return {std::string(), true};
        }
        if (request.starts_with("qRcmd,")) {
            // Sends the command back as console output: "hi" arrives as 6869 and goes out as
            // O6869, then O0a for a line end, then the OK that finishes the command.
            return {Packet("O" + request.substr(6)) + Packet("O0a") + Packet("OK")};
        }
        if (request[0] == 'm' || request[0] == 'M' || request[0] == 'X') {
            return Memory(request);
        }
        // The empty reply is the protocol's way to say that a request is not known.
        return {Packet("")};
    }

    // Serves the three forms "m<address>,<length>", "M<address>,<length>:<hex>" and
    // "X<address>,<length>:<bytes>".
    ScriptedReply Memory(const std::string& request) {
        const std::size_t comma = request.find(',');
        const std::size_t colon = request.find(':');
        const std::uint64_t address = HexNumber(request.substr(1, comma - 1));
        // An m request has no colon. The count then comes out huge and substr cuts it at the end
        // of the text, so "m20000003,80" still gives 0x80.
        const std::size_t length = HexNumber(request.substr(comma + 1, colon - comma - 1));
        if (request[0] == 'X' && !binaryWrites) {
            return {Packet("")};
        }
        // The whole range must fit, else nothing is moved. With 300 bytes of memory a read of 128
        // at offset 256 would end at 384 and gets E01.
        if (address < base_ || address + length > base_ + memory_.size()) {
            return {Packet("E01")};
        }
        auto* at = memory_.data() + (address - base_);
        if (request[0] == 'm') {
            return {Packet(EncodeHex({at, length}))};
        }
        const std::string data = request.substr(colon + 1);
        if (request[0] == 'X') {
            // The escapes of the X form are already undone here, so the data can be copied as it
            // stands.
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
    // Null until the Rig has built the client, and Record leaves out its question until then.
    const GdbClient* client = nullptr;

    void OnStopped(const StopReply&) override { Record("stopped"); }
    void OnExited(const StopReply& reply) override {
        Record("exited " + std::to_string(reply.code));
    }
    void OnDisconnected(const std::string& why) override { Record("disconnected: " + why); }
    void OnOutput(const std::string& text) override { Record("output " + text); }

    // Hands out a copy, because the client's reports may come on another thread while the test
    // looks at the list.
    std::vector<std::string> Events() const {
        std::lock_guard lock(mutex_);
        return events_;
    }
    // Waits for at least count events. Callers then compare the whole list, so that an event too
    // many already recorded is noticed as well.
    bool WaitForEvents(std::size_t count) const {
        std::unique_lock lock(mutex_);
        return changed_.wait_for(lock, kWithin, [&] { return events_.size() >= count; });
    }

  private:
    void Record(std::string event) {
        // Asked before mutex_ is taken, so the observer's lock is not held during a call into the
        // client.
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

// The expected requests below spell this address out as 20000000, so the two must change together.
constexpr std::uint64_t kBase = 0x20000000;

// A client over a loopback pair to a scripted server playing model, on a stepped clock.
struct Rig {
    // The observer learns of the client last, once it exists. Passing the model through std::ref
    // is what lets a test change rig.model later and have the server follow; a plain copy would
    // cut that tie.
    explicit Rig(std::string features, GdbClientOptions options = {}, std::size_t memorySize = 4096)
        : model(std::move(features), kBase, memorySize) {
        auto [near, far] = transport::MakeLoopbackPair(clock);
        server = std::make_unique<ScriptedServer>(std::move(far), clock, std::ref(model));
        client = std::make_unique<GdbClient>(std::move(near), clock, options, &observer);
        observer.client = client.get();
    }

    void Attach() {
        // On a thread: a client that waits for what never comes must fail the test, not hang it.
        auto pending = std::async(std::launch::async, [&] { return client->Attach(); });
        if (pending.wait_for(kWithin) != std::future_status::ready) {
            ADD_FAILURE() << "Attach hangs";
            // Without this the get below would block forever, and so would the destructor of a
            // future made by std::async.
            server->Close();  // which ends any wait
        }
        const GdbStatus attached = pending.get();
        // A failed ASSERT returns from this function only; the test that called it goes on, marked
        // as failed.
        ASSERT_TRUE(attached.ok()) << attached.error().message;
    }

    // Requests the server handled after the first skip of them.
    std::vector<std::string> RequestsFrom(std::size_t skip) const {
        const auto all = server->Requests();
        // A skip beyond the end is cut down to the size, so the result is then an empty list and
        // not a range past the end.
        return {all.begin() + static_cast<std::ptrdiff_t>(std::min(skip, all.size())), all.end()};
    }

    std::shared_ptr<support::ManualClock> clock = std::make_shared<support::ManualClock>();
    // The server refers to the model and the client to the observer. Members are destroyed in
    // reverse order, client and server first, so both targets outlive their users; keep this
    // order.
    TargetModel model;
    RecordingObserver observer;
    std::unique_ptr<ScriptedServer> server;
    std::unique_ptr<GdbClient> client;
};

// Checks the handshake as an exact list of requests. Non-stop costs three more than all-stop on
// the same server: QNonStop:1 to switch it on, vStopped to finish the stop told by "?", and Hg1 to
// choose the thread which that stop named.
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
    // The packet size falls back to 400, decimal, when the server names none. The second case
    // shows that forceAllStop wins over the server's offer of QNonStop+.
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
        // Acknowledgements are not counted as packets sent.
        EXPECT_EQ(rig.client->PacketsSent(), c.requests.size());

        // No-ack: only qSupported's and QStartNoAckMode's replies are acknowledged; otherwise
        // every reply.
        std::uint8_t byte = 0;
        std::size_t done = 0;
        ASSERT_TRUE(rig.client->ReadMemory(kBase, {&byte, 1}, done).ok());
        // Requests are counted from 0, so this index is the read just made. That read is needed
        // because its arrival proves that the acknowledgements of the handshake arrived before it.
        // For the first case 2 are expected after 6 requests, for QEMU 2 after 2.
        EXPECT_EQ(rig.server->AcksBeforeRequest(c.requests.size()),
                  c.noAck ? 2 : c.requests.size());
    }
}

// QEMU's stub, met while its machine runs (a client before this one detached), stops the machine
// at the first byte and reports that stop when the machine has stopped: before the answer to
// qSupported or after it. Neither report is an answer, nor a fault of the link.
TEST(GdbClient, LateReportsOfTheStopAtAttachAreNoAnswers) {
    for (const bool before : {true, false}) {
        SCOPED_TRACE(before ? "report before the answer" : "report after the answer");
        auto clock = std::make_shared<support::ManualClock>();
        TargetModel model(kQemuFeatures, kBase, 64);
        const std::string report = Packet("T02thread:01;");
        auto [near, far] = transport::MakeLoopbackPair(clock);
        // Puts the report next to the answer to qSupported alone; the other requests get the
        // model's plain answers.
        ScriptedServer server(std::move(far), clock, [&](const std::string& request) {
            ScriptedReply reply = model(request);
            if (request.starts_with("qSupported")) {
                reply.bytes = before ? report + reply.bytes : reply.bytes + report;
            }
            return reply;
        });
        // This client gets no observer, so the pointer may be null.
        GdbClient client(std::move(near), clock, {}, nullptr);
        const GdbStatus attached = client.Attach();
        ASSERT_TRUE(attached.ok()) << attached.error().message;
        // The size could not be known had the report been taken for the answer to qSupported. The
        // read below checks the same for a report that comes after it.
        EXPECT_EQ(client.PacketSize(), 0x100u);
        std::uint8_t byte = 0;
        std::size_t done = 0;
        EXPECT_TRUE(client.ReadMemory(kBase, {&byte, 1}, done).ok());
        EXPECT_EQ(client.State(), TargetState::Halted);
    }
}

// A packet is sent at most three times: two refusals are survived, the third ends the connection.
TEST(GdbClient, AcknowledgedModeSendsAgainAfterARefusal) {
    struct Case {
        int refusals;
        bool attached;
    };
    for (const Case& c : {Case{1, true}, Case{2, true}, Case{3, false}}) {
        SCOPED_TRACE(c.refusals);
        Rig rig(kQemuFeatures);
        rig.server->RefuseNext(c.refusals);
        // Called on the client itself, as Rig::Attach would fail the test in the case where Attach
        // has to fail.
        const GdbStatus attached = rig.client->Attach();
        EXPECT_EQ(attached.ok(), c.attached) << attached.error().message;
        if (c.attached) {
            // Attach sends two requests here, qSupported and "?". With one refusal qSupported
            // arrives twice, which makes 3 receipts, yet PacketsSent stays at 2 because sending
            // again is not counted.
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
            // The right checksum of "abcd" is 8a (0x61 + 0x62 + 0x63 + 0x64 = 0x18a, of which the
            // low byte counts), so the first form is refused. The second is what the server sends
            // after that.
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

// The address and length of a memory request ("m20000000,80", "X20000001,7f:...").
std::pair<std::uint64_t, std::size_t> RangeOf(const std::string& request) {
    // The first comma and the first colon stand before the data, so data with the same characters
    // in it does no harm. Without a colon the length runs to the end of the text.
    const std::size_t comma = request.find(',');
    const std::size_t end = request.find(':');
    return {HexNumber(request.substr(1, comma - 1)),
            HexNumber(request.substr(comma + 1, end - comma - 1))};
}

TEST(GdbClient, ReadsAreSplitSoNoReplyExceedsThePacketSize) {
    Rig rig(kGdbserverFeatures);  // 0x100: 0x80 bytes a read
    rig.Attach();
    // Marks the end of the handshake, so the checks below see just the requests of the transfer.
    const std::size_t before = rig.server->Requests().size();
    std::vector<std::uint8_t> bytes(1000);
    std::size_t done = 0;
    // Starts off a word boundary on purpose: reads are split by size alone, so the first piece
    // still has the full 0x80 bytes.
    const GdbStatus read = rig.client->ReadMemory(kBase + 3, bytes, done);
    ASSERT_TRUE(read.ok()) << read.error().message;
    EXPECT_EQ(done, bytes.size());
    const std::vector<std::uint8_t> expected(rig.model.Memory().begin() + 3,
                                             rig.model.Memory().begin() + 1003);
    EXPECT_EQ(bytes, expected);
    const auto requests = rig.RequestsFrom(before);
    EXPECT_EQ(requests.size(), 8u);  // ceil(1000 / 128)
    EXPECT_EQ(requests.front(), "m20000003,80");
    // Seven full pieces make 896 = 0x380 bytes, which puts the last at 0x20000383 with 1000 - 896
    // = 104 = 0x68 left.
    EXPECT_EQ(requests.back(), "m20000383,68");
    EXPECT_LE(rig.model.LongestReply(), 0x100u);
}

// Checks the split for both write forms: the pieces follow each other without gap or overlap, each
// but the last ends at a word boundary, and none exceeds the packet size.
TEST(GdbClient, WritesAreSplitAtWordBoundariesWithinThePacketSize) {
    struct Case {
        std::string name;
        bool binaryWrites;
        char first;
    };
    for (const Case& c : {Case{"X", true, 'X'}, Case{"M", false, 'M'}}) {
        SCOPED_TRACE(c.name);
        Rig rig(kGdbserverFeatures);
        rig.model.binaryWrites = c.binaryWrites;
        rig.Attach();
        const std::size_t before = rig.server->Requests().size();
        // Characters the X form must escape, among others.
        std::vector<std::uint8_t> bytes(700);
        // Seven values in turn, a number without a common factor with 4, so each of them meets
        // every position within a word.
        const char special[] = {'#', '$', '}', '*', 'a', 0x00, 0x03};
        for (std::size_t i = 0; i < bytes.size(); ++i) {
            bytes[i] = static_cast<std::uint8_t>(special[i % sizeof special]);
        }
        std::size_t done = 0;
        const GdbStatus written = rig.client->WriteMemory(kBase + 1, bytes, done);
        ASSERT_TRUE(written.ok()) << written.error().message;
        EXPECT_EQ(done, bytes.size());
        EXPECT_TRUE(std::equal(bytes.begin(), bytes.end(), rig.model.Memory().begin() + 1));

        auto requests = rig.RequestsFrom(before);
        ASSERT_FALSE(requests.empty());
        // A write of length 0 changes no memory. Its answer tells the client whether the server
        // knows X: OK keeps that form, the empty reply leads to M.
        EXPECT_EQ(requests.front(), "X20000001,0:");  // the probe, whichever form follows
        requests.erase(requests.begin());
        std::uint64_t next = kBase + 1;
        for (std::size_t i = 0; i < requests.size(); ++i) {
            const std::string& request = requests[i];
            ASSERT_EQ(request[0], c.first) << request;
            const auto [address, length] = RangeOf(request);
            EXPECT_EQ(address, next);
            next += length;
            if (i + 1 < requests.size()) {
                // The start at kBase + 1 makes the first piece the one that brings the rest into
                // line. The last piece is left out, since it ends where the data ends.
                EXPECT_EQ(next % 4, 0u) << request.substr(0, 20);
            }
            // The request is encoded again to count the escapes, which take room in the packet
            // although they are not in the decoded text. The frame's 4 characters do not count.
            EXPECT_LE(EncodePacket(request).size() - 4, 0x100u) << request.substr(0, 20);
        }
        EXPECT_EQ(next, kBase + 1 + bytes.size());
        // As few packets as the size allows: no piece smaller than the packet needs.
        const std::size_t perPacket = c.binaryWrites ? 0x100 / 2 : (0x100 - 20) / 2;
        // X is reckoned at its worst, two characters for each byte; M always needs two and keeps
        // 20 for the header. Taking 4 off allows for the cut at a word boundary. For 700 bytes
        // that gives 700 / 124 + 1 = 6 packets for X and 700 / 114 + 1 = 7 for M.
        EXPECT_LE(requests.size(), bytes.size() / (perPacket - 4) + 1);
    }
}

// An error reply is the target's refusal, not a fault of the link. The transfer stops there, done
// counts the pieces that went through, and the session can be used further.
TEST(GdbClient, AnErrorReplyEndsATransferWithTheBytesMoved) {
    Rig rig(kGdbserverFeatures, {}, 300);  // 300 bytes of memory: a piece fails mid-way
    rig.Attach();
    std::vector<std::uint8_t> bytes(400, 0x5a);
    std::size_t done = 99;
    GdbStatus read = rig.client->ReadMemory(kBase, bytes, done);
    EXPECT_EQ(read.error().code, GdbError::ErrorReply);
    // The third piece would cover offsets 256 to 384 of a memory that ends at 300.
    EXPECT_EQ(done, 256u);                        // two pieces of 128
    std::fill(bytes.begin(), bytes.end(), 0x5a);  // nothing to escape
    done = 99;
    const GdbStatus written = rig.client->WriteMemory(kBase, bytes, done);
    EXPECT_EQ(written.error().code, GdbError::ErrorReply);
    // The second piece holds the remaining 160 bytes and would end at 400, beyond the memory's
    // 300, so just the first one counts.
    EXPECT_EQ(done, 240u);  // 256 - "X20000000,f1:" - 1, to a word
    // The connection stays open.
    read = rig.client->ReadMemory(kBase, std::span(bytes).first(16), done);
    EXPECT_TRUE(read.ok()) << read.error().message;
    EXPECT_EQ(rig.client->DisconnectReason(), "");
}

TEST(GdbClient, ARunningAllStopTargetIsSentNothingButTheInterrupt) {
    Rig rig(kQemuFeatures);
    rig.Attach();
    ASSERT_TRUE(rig.client->Continue().ok());
    // The wait is needed because c has no reply: Continue can return before the server has seen
    // it. The three are qSupported, "?" and c.
    ASSERT_TRUE(rig.server->WaitForRequests(3));
    EXPECT_EQ(rig.server->Requests().back(), "c");
    EXPECT_EQ(rig.client->State(), TargetState::Running);

    std::uint8_t bytes[4] = {};
    std::size_t done = 99;
    EXPECT_EQ(rig.client->ReadMemory(kBase, bytes, done).error().code, GdbError::Running);
    EXPECT_EQ(done, 0u);
    done = 99;
    EXPECT_EQ(rig.client->WriteMemory(kBase, bytes, done).error().code, GdbError::Running);
    EXPECT_EQ(done, 0u);
    std::string output;
    EXPECT_EQ(rig.client->Monitor("info", output).error().code, GdbError::Running);
    EXPECT_EQ(rig.client->Detach().error().code, GdbError::Running);
    // Answered with success rather than Running, as the target is already in the state asked for.
    EXPECT_TRUE(rig.client->Continue().ok());  // already running: nothing to send

    const GdbStatus halted = rig.client->Interrupt();
    ASSERT_TRUE(halted.ok()) << halted.error().message;
    // Proves that the refused requests and the second Continue left no trace on the wire.
    EXPECT_EQ(rig.RequestsFrom(2), (std::vector<std::string>{"c", "\x03"}));
    EXPECT_EQ(rig.client->State(), TargetState::Halted);
    ASSERT_TRUE(rig.observer.WaitForEvents(1));
    EXPECT_EQ(rig.observer.Events(), std::vector<std::string>{"stopped"});
    EXPECT_TRUE(rig.client->ReadMemory(kBase, bytes, done).ok());
}

TEST(GdbClient, AllStopReportsStopsExitsAndOutputWhileRunning) {
    Rig rig(kQemuFeatures);
    rig.Attach();
    ASSERT_TRUE(rig.client->Continue().ok());
    ASSERT_TRUE(rig.server->WaitForRequests(3));
    // Two packets in one push: an O packet with 6869, hex for "hi", and W03, an exit with code 3.
    // Output leaves the target running, the exit ends its run.
    rig.server->Push(Packet("O6869") + Packet("W03"));
    ASSERT_TRUE(rig.observer.WaitForEvents(2));
    EXPECT_EQ(rig.observer.Events(), (std::vector<std::string>{"output hi", "exited 3"}));
    EXPECT_EQ(rig.client->State(), TargetState::Exited);
    std::uint8_t byte = 0;
    std::size_t done = 0;
    EXPECT_EQ(rig.client->ReadMemory(kBase, {&byte, 1}, done).error().code, GdbError::Exited);
}

TEST(GdbClient, NonStopReadsWhileRunningAndAnswersStopNotifications) {
    // Acknowledged mode, so that the test sees a notification is never acknowledged.
    Rig rig("PacketSize=100;QNonStop+;vContSupported+");
    rig.Attach();
    ASSERT_TRUE(rig.client->NonStop());
    ASSERT_TRUE(rig.client->Continue().ok());
    EXPECT_EQ(rig.client->State(), TargetState::Running);

    std::uint8_t bytes[4] = {};
    std::size_t done = 0;
    ASSERT_TRUE(rig.client->ReadMemory(kBase, bytes, done).ok());
    EXPECT_TRUE(rig.client->WriteMemory(kBase, bytes, done).ok());
    const std::size_t requests = rig.server->Requests().size();
    // The write brings a probe with it, as it is the first of this session. It puts back the bytes
    // just read, so the memory stays as it was.
    EXPECT_EQ(rig.RequestsFrom(requests - 4),
              (std::vector<std::string>{"vCont;c", "m20000000,4", "X20000000,0:",
                                        "X20000000,4:" + std::string(bytes, bytes + 4)}));

    // The model does not send notifications by itself, so the test plays this part. The client
    // must ask vStopped in return, without any call from the test.
    rig.server->Push(Notification("Stop:T05thread:1;"));
    ASSERT_TRUE(rig.server->WaitForRequests(requests + 1));
    EXPECT_EQ(rig.server->Requests().back(), "vStopped");
    ASSERT_TRUE(rig.observer.WaitForEvents(1));
    EXPECT_EQ(rig.observer.Events(), std::vector<std::string>{"stopped"});
    EXPECT_EQ(rig.client->State(), TargetState::Halted);
    // Every reply acknowledged, the notification not.
    ASSERT_TRUE(rig.client->ReadMemory(kBase, bytes, done).ok());
    // One acknowledgement for each reply before vStopped; had the notification been acknowledged
    // there would be one more. The read above makes sure that the one for vStopped's own reply has
    // arrived, which the next line counts.
    EXPECT_EQ(rig.server->AcksBeforeRequest(requests), requests);
    EXPECT_EQ(rig.server->AcksBeforeRequest(requests + 1), requests + 1);

    // Halting: vCont;t, then the stop notification the Interrupt waits for, then vStopped.
    ASSERT_TRUE(rig.client->Continue().ok());
    const std::size_t sent = rig.server->Requests().size();
    // On its own thread, because Interrupt does not return before the stop notification, and that
    // is sent by this thread further down.
    auto halting = std::async(std::launch::async, [&] { return rig.client->Interrupt(); });
    ASSERT_TRUE(rig.server->WaitForRequests(sent + 1));
    EXPECT_EQ(rig.server->Requests().back(), "vCont;t");
    rig.server->Push(Notification("Stop:T00thread:1;"));
    ASSERT_EQ(halting.wait_for(kWithin), std::future_status::ready);  // no clock step needed
    const GdbStatus halted = halting.get();
    ASSERT_TRUE(halted.ok()) << halted.error().message;
    EXPECT_EQ(rig.client->State(), TargetState::Halted);
    EXPECT_EQ(rig.RequestsFrom(sent), (std::vector<std::string>{"vCont;t", "vStopped"}));
}

TEST(GdbClient, MonitorCollectsTheOutput) {
    Rig rig(kQemuFeatures);
    rig.Attach();
    std::string output;
    const GdbStatus done = rig.client->Monitor("hi", output);
    ASSERT_TRUE(done.ok()) << done.error().message;
    EXPECT_EQ(output, "hi\n");
    // The command text travels as hex digits, 68 for 'h' and 69 for 'i'.
    EXPECT_EQ(rig.server->Requests().back(), "qRcmd,6869");
}

TEST(GdbClient, DetachAndKillEndTheConnection) {
    struct Case {
        bool kill;
        std::string request, reason;
    };
    for (const Case& c : {Case{false, "D", "detached"}, Case{true, "k", "killed"}}) {
        SCOPED_TRACE(c.request);
        Rig rig(kGdbserverFeatures);
        rig.Attach();
        const GdbStatus ended = c.kill ? rig.client->Kill() : rig.client->Detach();
        ASSERT_TRUE(ended.ok()) << ended.error().message;
        // k is not answered: the server may see it after Kill returned.
        ASSERT_TRUE(rig.server->WaitForRequests(7));
        EXPECT_EQ(rig.server->Requests().back(), c.request);
        // The server closes the connection in both cases, yet the reason has to name what the
        // client asked for and not the closing.
        EXPECT_EQ(rig.client->DisconnectReason(), c.reason);
        EXPECT_EQ(rig.client->State(), TargetState::Disconnected);
        ASSERT_TRUE(rig.observer.WaitForEvents(1));
        EXPECT_EQ(rig.observer.Events(), std::vector<std::string>{"disconnected: " + c.reason});
    }
}

// A request made on another thread, so the test can step the clock while it waits.
GdbStatus ReadOnAThread(Rig& rig, const std::function<void()>& whileWaiting) {
    std::uint8_t bytes[4] = {};
    std::size_t done = 0;
    auto pending =
        std::async(std::launch::async, [&] { return rig.client->ReadMemory(kBase, bytes, done); });
    // Runs on the test's thread while the request is under way. The get at the end also keeps
    // bytes and done alive until the other thread has finished with them.
    whileWaiting();
    if (pending.wait_for(kWithin) != std::future_status::ready) {
        ADD_FAILURE() << "the request hangs";
        rig.server->Close();  // which ends any wait
    }
    return pending.get();
}

// Each fault must show in four places with the same reason: the error of the call,
// DisconnectReason, the state and a single report to the observer. No-ack mode is used, where a
// bad checksum cannot be mended by asking again.
TEST(GdbClient, LinkFaultsCloseTheConnectionWithAClearReason) {
    struct Case {
        std::string name;
        ScriptedReply reply;
        GdbError code;
        std::string reason;
    };
    // Each bad reply breaks one rule. Eight '0' add up to 0x180, so the checksum would be 80 and
    // not 00. The over-long reply has 0x101 = 257 characters where 256 are allowed. "$*#2a" has a
    // right checksum, since '*' is 0x2a, but its run length has no byte before it to repeat.
    for (const Case& c : {
             Case{"silence", {}, GdbError::NoAnswer, "no reply within 2 s"},
             Case{"garbage", Packet("zz"), GdbError::Protocol, "unexpected reply to a memory read"},
             Case{"bad checksum", {"$00000000#00"}, GdbError::Protocol, "bad checksum"},
             Case{"over-long reply", Packet(std::string(0x101, '0')), GdbError::Protocol,
                  "longer than the packet size (256 bytes)"},
             Case{"run-length without a byte", {"$*#2a"}, GdbError::Protocol, "malformed"},
             Case{"server closes",
                  {std::string(), true},
                  GdbError::Disconnected,
                  "the server closed the connection"},
             Case{"server closes mid-reply",
                  {"$0000", true},
                  GdbError::Disconnected,
                  "the server closed the connection"},
         }) {
        SCOPED_TRACE(c.name);
        Rig rig(kGdbserverFeatures);
        rig.Attach();
        const std::size_t before = rig.server->Requests().size();
        rig.model.override = [&](const std::string& request) -> std::optional<ScriptedReply> {
            if (request.starts_with("m")) {
                return c.reply;
            }
            return std::nullopt;
        };
        const GdbStatus read = ReadOnAThread(rig, [&] {
            // The deadline runs from the moment the request left; a server that answers is not
            // raced by the clock.
            ASSERT_TRUE(rig.server->WaitForRequests(before + 1));
            // True for the silent case alone: the closing server also sends no bytes, but its
            // close flag is set.
            if (c.reply.bytes.empty() && !c.reply.close) {
                rig.clock->Advance(std::chrono::seconds(2));
            }
        });
        EXPECT_EQ(read.error().code, c.code) << read.error().message;
        EXPECT_NE(read.error().message.find(c.reason), std::string::npos) << read.error().message;
        EXPECT_NE(rig.client->DisconnectReason().find(c.reason), std::string::npos)
            << rig.client->DisconnectReason();
        EXPECT_EQ(rig.client->State(), TargetState::Disconnected);
        ASSERT_TRUE(rig.observer.WaitForEvents(1));
        EXPECT_EQ(rig.observer.Events(),
                  std::vector<std::string>{"disconnected: " + rig.client->DisconnectReason()});
        // Later requests fail at once.
        std::uint8_t byte = 0;
        std::size_t done = 99;
        // The clock is not stepped again, so a request that waited for a reply would hang here
        // instead of failing.
        EXPECT_EQ(rig.client->ReadMemory(kBase, {&byte, 1}, done).error().code,
                  GdbError::Disconnected);
        EXPECT_EQ(done, 0u);
        EXPECT_EQ(rig.client->Continue().error().code, GdbError::Disconnected);
    }
}

TEST(GdbClient, ARequestWaitingForTheLockFailsAtOnceWhenTheLinkDies) {
    Rig rig(kGdbserverFeatures);
    rig.Attach();
    const std::size_t before = rig.server->Requests().size();
    rig.model.override = [](const std::string& request) -> std::optional<ScriptedReply> {
        if (request.starts_with("m")) {
            return ScriptedReply{};  // silence
        }
        return std::nullopt;
    };
    // Lives outside the callback so that its result can be looked at after the first request has
    // failed.
    std::future<GdbStatus> second;
    const GdbStatus first = ReadOnAThread(rig, [&] {
        ASSERT_TRUE(rig.server->WaitForRequests(before + 1));
        // Starts while the read still waits for its reply. Whether it gets to the lock before or
        // after the link is given up, it must end as Disconnected.
        second = std::async(std::launch::async, [&] {
            std::uint8_t byte = 0;
            std::size_t done = 0;
            return rig.client->WriteMemory(kBase, {&byte, 1}, done);
        });
        rig.clock->Advance(std::chrono::seconds(2));
    });
    EXPECT_EQ(first.error().code, GdbError::NoAnswer);
    ASSERT_EQ(second.wait_for(kWithin), std::future_status::ready);
    EXPECT_EQ(second.get().error().code, GdbError::Disconnected);
    // Just the read that got no answer was sent; neither the write nor its probe went out.
    EXPECT_EQ(rig.server->Requests().size(), before + 1);  // nothing sent after the silence
}

// The listener accepts nothing: the system completes a connection to a listening socket by itself,
// which is enough for an open to succeed.
TEST(GdbClient, OpenTargetTransportTellsTcpFromSerial) {
    // A listening socket of our own on a free loopback port.
    const int listener = ::socket(AF_INET, SOCK_STREAM, 0);
    ASSERT_GE(listener, 0);
    // Zeroed, so the port is 0 and bind picks a free one; getsockname then tells which.
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    ASSERT_EQ(::listen(listener, 1), 0);
    socklen_t length = sizeof address;
    ASSERT_EQ(::getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length), 0);
    const std::string port = std::to_string(ntohs(address.sin_port));

    auto clock = std::make_shared<support::SteadyClock>();
    struct Case {
        std::string target;
        bool opens;
    };
    // A target with nothing before the colon means this machine, as Describe shows. The last path
    // also has a colon and a number in it, and its error must still carry the whole text.
    for (const Case& c :
         {Case{"127.0.0.1:" + port, true}, Case{":" + port, true},
          Case{"/nonexistent/ttyGDB0", false}, Case{"/nonexistent/by-id/usb:1234", false}}) {
        auto opened = OpenTargetTransport(c.target, 115200, clock, std::chrono::seconds(5));
        EXPECT_EQ(opened.ok(), c.opens) << c.target << ": " << opened.error().message;
        if (opened.ok()) {
            EXPECT_EQ(opened.value()->Describe(), "127.0.0.1:" + port);
        } else {
            EXPECT_EQ(opened.error().code, GdbError::Unreachable);
            EXPECT_NE(opened.error().message.find(c.target), std::string::npos);
        }
    }
    ::close(listener);
    // With the listener closed the same port refuses, which is reported with the same code as a
    // device that does not exist.
    auto refused = OpenTargetTransport("127.0.0.1:" + port, 115200, clock, std::chrono::seconds(5));
    EXPECT_EQ(refused.error().code, GdbError::Unreachable);
}

}  // namespace
}  // namespace vimo::backends::gdb
