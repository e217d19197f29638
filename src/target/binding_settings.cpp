/*
 * Cuts a typed label to its byte limit and turns one made of blanks alone into an empty label.
 */
#include <algorithm>

#include "vimo/support/strings.h"
#include "vimo/target/binding_settings.h"

namespace vimo::target {

std::string NormalizeAlternateLabel(std::string_view typed) {
    std::string label = support::CutUtf8Bytes(std::string(typed), kMaxAlternateLabelLength);
    const bool blanksOnly = std::all_of(label.begin(), label.end(), [](char c) {
        return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f';
    });
    // Other labels keep their outer blanks.
    if (blanksOnly) {
        label.clear();
    }
    return label;
}

}  // namespace vimo::target
