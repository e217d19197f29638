#pragma once

#include <string>

#include "vimo/support/status.h"

namespace vimo::support {

// The failure raised inside a host entry point. The entry point catches it, logs it with
// WriteLog and returns Code() to the host; it never leaves the entry point.
class XLogged {
  public:
    XLogged(HResult code, std::string sourceFile, int line, std::string signature)
        : code_(code),
          sourceFile_(std::move(sourceFile)),
          line_(line),
          signature_(std::move(signature)) {}

    HResult Code() const { return code_; }
    const std::string& SourceFile() const { return sourceFile_; }
    int Line() const { return line_; }
    // Empty when the raiser gave no signature.
    const std::string& Signature() const { return signature_; }

  private:
    HResult code_;
    std::string sourceFile_;
    int line_;
    std::string signature_;
};

[[noreturn]] void RaiseLogged(HResult code, const char* sourceFile, int line,
                              const char* signature);

}  // namespace vimo::support

// Raises an XLogged carrying the caller's file, line and full function signature.
#define VIMO_RAISE_LOGGED(code) \
    ::vimo::support::RaiseLogged((code), __FILE__, __LINE__, __PRETTY_FUNCTION__)
