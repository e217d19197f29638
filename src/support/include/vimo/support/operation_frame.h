#pragma once

#include <mutex>
#include <type_traits>

namespace vimo::support {

// The frame of a pane operation that may change what its widgets show: under the pane's lock the
// shown state is taken, the operation runs on pending (what it leaves to do once unlocked), and
// flush — called with the lock still held, so the comparison sees this operation's change alone —
// tells what changed and releases the lock. Returns what the operation returns.
template <class Pending, class Operation, class Take, class Flush>
auto RunInFrame(std::mutex& mutex, Pending& pending, Operation& operation, Take take, Flush flush) {
    std::unique_lock lock(mutex);
    const auto before = take();
    if constexpr (std::is_void_v<std::invoke_result_t<Operation&, Pending&>>) {
        operation(pending);
        flush(lock, pending, before);
    } else {
        auto result = operation(pending);
        flush(lock, pending, before);
        return result;
    }
}

}  // namespace vimo::support
