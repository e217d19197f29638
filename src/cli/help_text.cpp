/*
 * Lays out help text in columns. Wrap fills lines word by word, and TermLine lets Wrap indent the
 * explanation and then replaces the start of the first line with the term.
 */
#include "help_text.h"

#include <algorithm>

namespace vimo::cli {

std::string Wrap(std::string_view text, std::size_t indent) {
    std::string out;
    std::size_t begin = 0;
    while (begin <= text.size()) {
        const std::size_t end = std::min(text.find('\n', begin), text.size());
        const std::string_view line = text.substr(begin, end - begin);
        std::string current(indent, ' ');
        bool empty = true;
        for (std::size_t at = 0; at < line.size();) {
            // A quoted text ("VIMO - Vimolux error log") is kept on one line.
            const std::size_t close =
                line[at] == '"' ? std::min(line.find('"', at + 1), line.size()) : at;
            // Searching from the closing quote keeps punctuation after it attached. Without a
            // closing quote, the rest of the line is one word.
            const std::size_t space = std::min(line.find(' ', close), line.size());
            const std::string_view word = line.substr(at, space - at);
            at = space + 1;
            // Repeated spaces give empty words, which are dropped.
            if (word.empty()) {
                continue;
            }
            // A line of 70 characters still takes a word of 9, making exactly 80, but not one of
            // 10.
            if (!empty && current.size() + 1 + word.size() > kHelpWidth) {
                out.append(current).push_back('\n');
                current.assign(indent, ' ');
                empty = true;
            }
            if (!empty) {
                current.push_back(' ');
            }
            current.append(word);
            empty = false;
        }
        out.append(empty ? std::string() : current).push_back('\n');
        // A text ending in '\n' gets one more, empty line.
        if (end == text.size()) {
            break;
        }
        begin = end + 1;
    }
    return out;
}

std::string TermLine(std::string_view term, std::string_view explanation) {
    std::string head = "  ";
    head.append(term);
    std::string body = Wrap(explanation, kTermColumn);
    // Two spaces must fit after the term, so 22 characters is the longest that shares the line.
    if (head.size() + 2 > kTermColumn) {
        return head.append("\n").append(body);
    }
    return head.append(body.substr(head.size()));
}

}  // namespace vimo::cli
