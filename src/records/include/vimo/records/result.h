#pragma once

#include "vimo/support/result.h"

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
    kBadJson,        // a text that is not JSON, or JSON nested deeper than a panel's
};

using Error = support::Error<ErrorCode>;
using Status = support::Status<ErrorCode>;
template <class T>
using Result = support::Result<T, ErrorCode>;

}  // namespace vimo::records
