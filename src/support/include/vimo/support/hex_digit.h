#pragma once

namespace vimo::support {

// The value of c as a hexadecimal digit of either case ('7' is 7, 'b' and 'B' are 11), or -1 for
// any other character. A decimal or binary digit has the same value, so a caller parsing another
// base checks the value against its base.
constexpr int HexDigitValue(char c) {
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    return -1;
}

}  // namespace vimo::support
