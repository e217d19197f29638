#pragma once

#include <string>
#include <utility>
#include <variant>

namespace vimo::records {

// Stable codes of the failures of the panel-file layers (records/ and config/).
enum class ErrorCode {
    kWrongType = 1,  // a JSON value of the wrong type
    kOutOfRange,     // a number that does not fit its field
    kUnknownField,   // a JSON name the record does not have
    kTextTooLong,    // a text longer than its field allows
    kBadHex,         // hexadecimal bytes that are malformed or too many
    kDuplicateKind,  // a record kind registered twice
    kUnknownKind,    // a record kind nobody registered
    kCannotOpen,     // a file that cannot be opened or created
    kIoError,        // a read or write of a file that failed
    kNotPanelFile,   // a file without the panel header prefix
    kBadDirectory,   // a directory that cannot be used (geometry, overlaps, bounds)
    kMissingRecord,  // a record the directory has no entry for
};

struct Error {
    ErrorCode code;
    std::string message;  // says what failed and where (record, field, offset)
};

// The outcome of an operation that yields nothing but may fail.
class Status {
  public:
    Status() = default;
    Status(Error error) : error_(std::move(error)), ok_(false) {}  // NOLINT: implicit by design

    bool ok() const { return ok_; }
    const Error& error() const { return error_; }

  private:
    Error error_{};
    bool ok_ = true;
};

// Either a value or the error that prevented it.
template <class T>
class Result {
  public:
    Result(T value) : state_(std::move(value)) {}      // NOLINT: implicit by design
    Result(Error error) : state_(std::move(error)) {}  // NOLINT: implicit by design

    bool ok() const { return std::holds_alternative<T>(state_); }
    const T& value() const& { return std::get<T>(state_); }
    T& value() & { return std::get<T>(state_); }
    T&& value() && { return std::get<T>(std::move(state_)); }
    const Error& error() const { return std::get<Error>(state_); }

  private:
    std::variant<T, Error> state_;
};

}  // namespace vimo::records
