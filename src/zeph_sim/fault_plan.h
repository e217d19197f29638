#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <string_view>

#include "vimo/support/result.h"

namespace vimo::zeph_sim {

// Which requests a fault answers: one command of the monitor, or any complete request.
enum class RequestKind { Handshake, Limits, Write, Read, Other };

// The request kind of a command character ("s", "L", "M", "m"; anything else is Other).
RequestKind KindOfCommand(std::uint8_t command);

enum class FaultTarget { Handshake, Limits, Write, Read, Any };

enum class FaultAction {
    Negative,  // a negative answer with the fault's code instead (a write is not carried out)
    BadCrc,    // the answer with both CRC bytes inverted
    Silence,   // no answer at all
    Garbage,   // as many noise bytes as the answer, the first never "+" or "-"
};

// One fault of the command line: "REQUEST:ACTION[:COUNT]", for the next COUNT answers to
// requests of REQUEST.
struct Fault {
    FaultTarget target = FaultTarget::Any;
    FaultAction action = FaultAction::Silence;
    std::uint8_t code = 0;    // Negative only
    std::uint32_t count = 1;  // answers still to spoil, >= 1

    bool Applies(RequestKind kind) const;
};

enum class FaultSpecError { Malformed = 1 };

// Reads "REQUEST:ACTION[:COUNT]":
//   REQUEST  handshake | limits | write | read | any
//   ACTION   negative=CODE (CODE 0..255, decimal or 0x hexadecimal) | badcrc | silence | garbage
//   COUNT    1..1000000, 1 when left out
// Malformed names the part that is wrong.
support::Result<Fault, FaultSpecError> ParseFaultSpec(std::string_view spec);

// The faults of the command line in their order. Only the first one still counting is looked
// at: an answer it applies to is spoiled and counts it down; other answers are normal until it
// is used up, then the next one takes its place. Not thread-safe.
class FaultPlan {
  public:
    void Add(Fault fault);
    // The fault that the answer to a request of kind would get, without counting it.
    std::optional<Fault> Peek(RequestKind kind) const;
    // Peek, and counts the fault down when there is one.
    std::optional<Fault> Take(RequestKind kind);
    std::size_t Remaining() const { return faults_.size(); }

  private:
    std::deque<Fault> faults_;
};

}  // namespace vimo::zeph_sim
