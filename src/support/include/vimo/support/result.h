#pragma once

#include <cstdlib>
#include <string>
#include <type_traits>
#include <utility>
#include <variant>

// The outcome of an operation of our own layers (records, config, transports, backends): a value
// or nothing, or an error with a stable code and a message. Each layer has its own code enum and
// usually short aliases (records::Status, records::Result<T>). Nothing here throws. Both types
// are [[nodiscard]]: a caller that means to drop a failure writes (void) and says why. This is
// not the host boundary's HResult (support/status.h), which host entry points still return.

namespace vimo::support {

// A failure: the layer's stable code (never 0) and a text that says what failed and where.
template <class Code>
struct Error {
    Code code{};
    std::string message;
};

// The outcome of an operation that yields nothing but may fail. Default-constructed: success.
template <class Code>
class [[nodiscard]] Status {
  public:
    Status() = default;
    // Implicit, so that an operation can return an error as it is.
    Status(Error<Code> error) : error_(std::move(error)), ok_(false) {}  // NOLINT
    Status(Code code, std::string message) : Status(Error<Code>{code, std::move(message)}) {}

    bool ok() const { return ok_; }
    // A success gives code 0 (no layer's code) and no message.
    const Error<Code>& error() const { return error_; }

  private:
    Error<Code> error_{};
    bool ok_ = true;
};

// Either a value or the error that prevented it.
template <class T, class Code>
class [[nodiscard]] Result {
    static_assert(!std::is_same_v<std::remove_cv_t<T>, Error<Code>>,
                  "a Result whose value is its own error type cannot tell them apart");

  public:
    // Implicit, so that an operation can return its value or an error as they are.
    Result(T value) : state_(std::in_place_index<0>, std::move(value)) {}            // NOLINT
    Result(Error<Code> error) : state_(std::in_place_index<1>, std::move(error)) {}  // NOLINT
    Result(Code code, std::string message) : Result(Error<Code>{code, std::move(message)}) {}

    bool ok() const { return state_.index() == 0; }

    // Only when ok(): the value of an error ends the program (a bug of the caller, not a failure
    // to report).
    const T& value() const& { return *Held(*this); }
    T& value() & { return *Held(*this); }
    T&& value() && { return std::move(*Held(*this)); }

    // A success gives code 0 (no layer's code) and no message.
    const Error<Code>& error() const {
        static const Error<Code> none{};
        const Error<Code>* error = std::get_if<1>(&state_);
        return error != nullptr ? *error : none;
    }

  private:
    template <class Self>
    static auto* Held(Self& self) {
        auto* value = std::get_if<0>(&self.state_);
        if (value == nullptr) {
            std::abort();
        }
        return value;
    }

    std::variant<T, Error<Code>> state_;
};

}  // namespace vimo::support
