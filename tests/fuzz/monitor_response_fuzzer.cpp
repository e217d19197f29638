// Feeds arbitrary bytes from a serial line to the monitor answer judge as the link reads them:
// a growing prefix, judged after every piece. A verdict other than "incomplete" must not change
// as more bytes arrive, the size it names must lie within what was received, and the decoders
// of a positive answer must stay inside it.
//
// Input: one byte choosing the request kind, two bytes of a read's count, then the line.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>

#include "vimo/remote/monitor_protocol.h"

namespace {

using vimo::remote::MonitorCommand;
using vimo::remote::ResponseVerdict;

void Require(bool condition) {
    if (!condition) {
        std::abort();
    }
}

constexpr MonitorCommand kCommands[] = {MonitorCommand::kHandshake, MonitorCommand::kLimits,
                                        MonitorCommand::kWriteMemory, MonitorCommand::kReadMemory};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 3) {
        return 0;
    }
    static const vimo::remote::Crc16Modbus crc;
    const MonitorCommand command = kCommands[data[0] % 4];
    const std::size_t count = static_cast<std::size_t>(data[1] | (data[2] << 8)) % 4096 + 1;
    const std::span<const std::uint8_t> line(data + 3, size - 3);

    bool judged = false;
    vimo::remote::MonitorResponse first;
    for (std::size_t have = 0; have <= line.size(); ++have) {
        const auto received = line.first(have);
        const auto response = vimo::remote::JudgeResponse(crc, command, received, count);
        if (response.verdict == ResponseVerdict::kIncomplete) {
            Require(!judged);
            Require(response.size > have);
            continue;
        }
        Require(response.size <= have);
        if (!judged) {
            judged = true;
            first = response;
            if (response.verdict == ResponseVerdict::kPositive) {
                const auto answer = received.first(response.size);
                if (command == MonitorCommand::kLimits) {
                    (void)vimo::remote::DecodeLimits(answer);
                }
                if (command == MonitorCommand::kReadMemory) {
                    Require(vimo::remote::ReadAnswerData(answer).size() == count);
                }
            }
        } else if (first.verdict != ResponseVerdict::kInvalid) {
            Require(response.verdict == first.verdict && response.code == first.code &&
                    response.size == first.size);
        }
    }
    return 0;
}
