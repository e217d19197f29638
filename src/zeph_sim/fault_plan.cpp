/*
 * Reads fault texts into Fault values and plays them back against requests. ParseFaultSpec checks
 * one text, FaultPlan queues the results, and Peek and Take compare the front fault with a request
 * kind such as KindOfCommand returns. A front fault that does not apply stays there and holds back
 * those behind it.
 */
#include "fault_plan.h"

#include <charconv>
#include <utility>

namespace vimo::zeph_sim {
namespace {

constexpr std::uint32_t kMaxCount = 1'000'000;

support::Error<FaultSpecError> Malformed(std::string_view spec, const std::string& why) {
    return {FaultSpecError::Malformed, "bad fault '" + std::string(spec) + "': " + why};
}

// A whole number in decimal, or hexadecimal after "0x"; nullopt for anything else.
std::optional<std::uint64_t> ReadNumber(std::string_view text) {
    int base = 10;
    // More than two characters are required, so a bare "0x" is read as decimal and fails at the x.
    if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
        base = 16;
        text.remove_prefix(2);
    }
    std::uint64_t value = 0;
    const char* end = text.data() + text.size();
    // from_chars accepts no "0x" prefix, which is why it was cut off, and no sign or leading space
    // for an unsigned value. It reports overflow as an error, and stop shows trailing characters,
    // as in "12a".
    const auto [stop, error] = std::from_chars(text.data(), end, value, base);
    if (text.empty() || error != std::errc{} || stop != end) {
        return std::nullopt;
    }
    return value;
}

std::optional<FaultTarget> ReadTarget(std::string_view text) {
    if (text == "handshake") {
        return FaultTarget::Handshake;
    }
    if (text == "limits") {
        return FaultTarget::Limits;
    }
    if (text == "write") {
        return FaultTarget::Write;
    }
    if (text == "read") {
        return FaultTarget::Read;
    }
    if (text == "any") {
        return FaultTarget::Any;
    }
    return std::nullopt;
}

}  // namespace

RequestKind KindOfCommand(std::uint8_t command) {
    // Case matters: 'M' is a write and 'm' a read.
    switch (command) {
        case 's':
            return RequestKind::Handshake;
        case 'L':
            return RequestKind::Limits;
        case 'M':
            return RequestKind::Write;
        case 'm':
            return RequestKind::Read;
        default:
            return RequestKind::Other;
    }
}

// A request of kind Other is matched by the target Any alone.
bool Fault::Applies(RequestKind kind) const {
    switch (target) {
        case FaultTarget::Any:
            return true;
        case FaultTarget::Handshake:
            return kind == RequestKind::Handshake;
        case FaultTarget::Limits:
            return kind == RequestKind::Limits;
        case FaultTarget::Write:
            return kind == RequestKind::Write;
        case FaultTarget::Read:
            return kind == RequestKind::Read;
    }
    return false;
}

support::Result<Fault, FaultSpecError> ParseFaultSpec(std::string_view spec) {
    const std::size_t first = spec.find(':');
    if (first == std::string_view::npos) {
        return Malformed(spec, "expected REQUEST:ACTION[:COUNT]");
    }
    // In "write:negative=0x22:3" the colons are at 5 and 19, so the action is the 13 characters
    // between them and the count is "3". A further colon would land in the count and be refused
    // there.
    const std::size_t second = spec.find(':', first + 1);
    const std::string_view request = spec.substr(0, first);
    const std::string_view action = spec.substr(
        first + 1, second == std::string_view::npos ? std::string_view::npos : second - first - 1);
    Fault fault;
    const std::optional<FaultTarget> target = ReadTarget(request);
    if (!target) {
        return Malformed(spec, "the request '" + std::string(request) +
                                   "' is not handshake, limits, write, read or any");
    }
    fault.target = *target;
    constexpr std::string_view kNegative = "negative=";
    if (action == "badcrc") {
        fault.action = FaultAction::BadCrc;
    } else if (action == "silence") {
        fault.action = FaultAction::Silence;
    } else if (action == "garbage") {
        fault.action = FaultAction::Garbage;
    } else if (action.substr(0, kNegative.size()) == kNegative) {
        const std::optional<std::uint64_t> code = ReadNumber(action.substr(kNegative.size()));
        // Checked before the cast to eight bits, which would turn 256 into 0. An empty code fails
        // too, since ReadNumber returns nullopt for it.
        if (!code || *code > 0xFF) {
            return Malformed(spec, "the code of negative= is not a number from 0 to 255");
        }
        fault.action = FaultAction::Negative;
        fault.code = static_cast<std::uint8_t>(*code);
    } else {
        return Malformed(spec, "the action '" + std::string(action) +
                                   "' is not negative=CODE, badcrc, silence or garbage");
    }
    if (second != std::string_view::npos) {
        const std::optional<std::uint64_t> count = ReadNumber(spec.substr(second + 1));
        // Zero has to be refused because Take decrements before it compares: a count of 0 would
        // wrap to 4294967295.
        if (!count || *count < 1 || *count > kMaxCount) {
            return Malformed(spec, "the count is not a number from 1 to 1000000");
        }
        fault.count = static_cast<std::uint32_t>(*count);
    }
    return fault;
}

// Takes the count unchecked; it must be at least 1, as ParseFaultSpec ensures.
void FaultPlan::Add(Fault fault) {
    faults_.push_back(std::move(fault));
}

std::optional<Fault> FaultPlan::Peek(RequestKind kind) const {
    if (faults_.empty() || !faults_.front().Applies(kind)) {
        return std::nullopt;
    }
    return faults_.front();
}

std::optional<Fault> FaultPlan::Take(RequestKind kind) {
    std::optional<Fault> fault = Peek(kind);
    // The copy to return was made before the decrement, so its count still includes this answer. A
    // fault with count 2 is returned with 2, then with 1, and the second call removes it.
    if (fault && --faults_.front().count == 0) {
        faults_.pop_front();
    }
    return fault;
}

}  // namespace vimo::zeph_sim
