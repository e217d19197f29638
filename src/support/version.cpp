/*
 * Builds the displayed version text and turns a dotted version into one comparable number.
 */
#include "vimo/support/version.h"

#include <cctype>

namespace vimo::support {

std::string ProgramVersionText() {
    std::string text = "V" VIMO_VERSION_TEXT;
    for (char& c : text) {
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    }
    return text;
}

unsigned VersionNumber(std::string_view text) {
    if (!text.empty() && (text.front() == 'V' || text.front() == 'v')) {
        text.remove_prefix(1);
    }
    constexpr unsigned kWeights[] = {1000, 100, 10, 1};
    unsigned number = 0;
    std::size_t index = 0;
    while (!text.empty()) {
        unsigned part = 0;
        std::size_t i = 0;
        while (i < text.size() && std::isdigit(static_cast<unsigned char>(text[i]))) {
            part = part * 10 + static_cast<unsigned>(text[i] - '0');
            ++i;
        }
        // "2.0.3.4.7" gives 2000 + 0 + 30 + 4 + 7 = 2041.
        number += part * (index < 4 ? kWeights[index] : 1);
        ++index;
        // Characters between the digits and the next dot are skipped: "1.2b3.4" counts as 1.2.4
        // and gives 1240.
        const auto dot = text.find('.');
        if (dot == std::string_view::npos) {
            break;
        }
        text.remove_prefix(dot + 1);
    }
    return number;
}

}  // namespace vimo::support
