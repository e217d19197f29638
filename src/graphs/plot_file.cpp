/*
 * Converts a PlotFile to text and back. Writing puts out the settings first, then the column line,
 * then rows made by merging the subsets' increasing keys, so that points with the same key share a
 * row. Reading goes line by line through a Reader: Setting gathers subset settings by number until
 * Columns fixes how many subsets there are, and Row then appends points to them. The first failure
 * ends the reading, and the partly filled result is dropped with the Reader.
 */
#include "vimo/graphs/plot_file.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <map>
#include <optional>

namespace vimo::graphs {
namespace {

constexpr std::string_view kMagic = "# VIMO plot data, version ";
constexpr std::string_view kIndexColumn = "index";
constexpr std::string_view kValueColumn = "value ";
constexpr int kDigits = 17;

// to_chars ignores the locale, so the decimal sign is a point and cannot be taken for the comma
// between fields. With 17 digits 0.5 stays "0.5", while 0.1 becomes "0.10000000000000001". The
// longest results, such as a negative number with a three-digit exponent, take 24 characters and
// fit the buffer.
void AppendNumber(std::string& out, double value) {
    char buffer[32];
    const auto [end, ec] =
        std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::general, kDigits);
    out.append(buffer, ec == std::errc{} ? end : buffer);
}

// Keeps a value on one line, since the reader splits the text at line breaks before it looks at
// settings. The backslash must be escaped too, or a backslash followed by "n" in a title would
// read back as a line break.
void AppendEscaped(std::string& out, std::string_view text) {
    for (const char c : text) {
        switch (c) {
            case '\\':
                out += "\\\\";
                break;
            case '\n':
                out += "\\n";
                break;
            case '\r':
                out += "\\r";
                break;
            default:
                out += c;
        }
    }
}

void AppendSetting(std::string& out, std::string_view name, std::string_view value) {
    out += "# ";
    out += name;
    out += '=';
    AppendEscaped(out, value);
    out += '\n';
}

std::string NumberText(double value) {
    std::string text;
    AppendNumber(text, value);
    return text;
}

std::string HexColour(std::uint32_t colour) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string text = "0x";
    // Six digits, highest first: shifts 20 to 8 of 0x0000FF give "0000", shifts 4 and 0 give "FF".
    // Bits above 24 are not shown.
    for (int shift = 20; shift >= 0; shift -= 4) {
        text += kHex[(colour >> shift) & 0xF];
    }
    return text;
}

// The points of a subset as written: up to the maximum, while the keys increase.
std::size_t WrittenPoints(const PlotFileSubset& subset) {
    const std::size_t count =
        std::min({subset.keys.size(), subset.values.size(), kPlotFileMaximumPoints});
    std::size_t n = 0;
    // Keys 0, 1, 1, 2 give 2 points, as the repeated 1 stops the count. The finite test also
    // matters to the row merge in WritePlotFile: a NaN key equals nothing, not even itself, so its
    // cursor would never advance.
    while (n < count && std::isfinite(subset.keys[n]) &&
           (n == 0 || subset.keys[n] > subset.keys[n - 1])) {
        ++n;
    }
    return n;
}

using Failure = support::Error<PlotFileError>;

Failure Damaged(std::size_t line, std::string what) {
    return {PlotFileError::kDamaged, "line " + std::to_string(line) + ": " + std::move(what)};
}

// A number as written; nan and inf only where finite is false (a value, not an index or a
// range: a float variable may hold them).
std::optional<double> ReadNumber(std::string_view text, bool finite = true) {
    double value = 0;
    const char* first = text.data();
    const char* last = first + text.size();
    if (!text.empty() && *first == '+') {
        return std::nullopt;
    }
    const auto [end, ec] = std::from_chars(first, last, value);
    // The whole text must be used up: "1.5x" or a trailing space leaves end before last and is
    // refused. A number out of a double's range sets ec and is refused as well.
    if (ec != std::errc{} || end != last || (finite && !std::isfinite(value))) {
        return std::nullopt;
    }
    return value;
}

// Accepts a minus sign, so callers check the range themselves. In base 16 a "0x" prefix is not
// understood and has to be removed first.
std::optional<std::int64_t> ReadInteger(std::string_view text, int base = 10) {
    std::int64_t value = 0;
    const char* first = text.data();
    const char* last = first + text.size();
    const auto [end, ec] = std::from_chars(first, last, value, base);
    if (text.empty() || ec != std::errc{} || end != last) {
        return std::nullopt;
    }
    return value;
}

// The reverse of AppendEscaped. A backslash at the end, or before a character that AppendEscaped
// does not write after one, gives no value instead of a guess.
std::optional<std::string> Unescaped(std::string_view text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\\') {
            out += text[i];
            continue;
        }
        if (++i == text.size()) {
            return std::nullopt;
        }
        switch (text[i]) {
            case '\\':
                out += '\\';
                break;
            case 'n':
                out += '\n';
                break;
            case 'r':
                out += '\r';
                break;
            default:
                return std::nullopt;
        }
    }
    return out;
}

std::vector<std::string_view> Fields(std::string_view line) {
    std::vector<std::string_view> fields;
    std::size_t start = 0;
    for (;;) {
        const std::size_t comma = line.find(',', start);
        // For the last field comma is npos, and substr cuts the oversized length at the end of the
        // line. "0,,5" gives "0", "" and "5"; an empty line gives one empty field, so callers may
        // use front() without a test.
        fields.push_back(line.substr(start, comma - start));
        if (comma == std::string_view::npos) {
            return fields;
        }
        start = comma + 1;
    }
}

// The subset number of a "subset N ..." setting name, with the rest of the name.
std::optional<std::pair<std::size_t, std::string_view>> SubsetSetting(std::string_view name) {
    constexpr std::string_view kSubset = "subset ";
    if (!name.starts_with(kSubset)) {
        return std::nullopt;
    }
    name.remove_prefix(kSubset.size());
    const std::size_t space = name.find(' ');
    if (space == std::string_view::npos) {
        return std::nullopt;
    }
    const auto number = ReadInteger(name.substr(0, space));
    if (!number || *number < 1) {
        return std::nullopt;
    }
    return std::pair{static_cast<std::size_t>(*number), name.substr(space + 1)};
}

// Serves one text only: the line count, the gathered settings and the last key are not reset, and
// Read moves the result out at the end.
class Reader {
  public:
    support::Result<PlotFile, PlotFileError> Read(std::string_view text);

  private:
    std::optional<Failure> Setting(std::string_view line);
    std::optional<Failure> Columns(std::string_view line);
    std::optional<Failure> Row(std::string_view line);

    std::size_t line_ = 0;
    PlotFile file_;
    // Settings of subsets by number, before the column line says how many there are.
    std::map<std::size_t, PlotFileSubset> named_;
    bool columnsRead_ = false;
    std::optional<double> lastKey_;
};

support::Result<PlotFile, PlotFileError> Reader::Read(std::string_view text) {
    if (text.size() > kPlotFileMaximumBytes) {
        return Failure{PlotFileError::kTooLarge, "the file is larger than a chart can hold"};
    }
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string_view::npos) {
            end = text.size();
        }
        std::string_view line = text.substr(start, end - start);
        // Steps over the line break. After a final line break start equals the size and the loop
        // ends, so no extra empty line is counted.
        start = end + 1;
        ++line_;
        // Accepts files saved with CR LF line ends. A carriage return that belongs to a value is
        // written as an escape, so this does not remove it.
        if (line.ends_with('\r')) {
            line.remove_suffix(1);
        }
        std::optional<Failure> failure;
        if (line_ == 1) {
            if (!line.starts_with(kMagic)) {
                return Damaged(line_, "not a VIMO plot data file");
            }
            // The rest of the line must be just the number, and it is checked before anything else
            // is read, so a newer file is reported as newer and not as damaged.
            const auto version = ReadInteger(line.substr(kMagic.size()));
            if (!version || *version < 1) {
                return Damaged(line_, "no version");
            }
            if (*version > kPlotFileVersion) {
                return Failure{PlotFileError::kNewerVersion, "version " + std::to_string(*version) +
                                                                 " is newer than this program's"};
            }
            continue;
        }
        // "#" marks a comment only before the column line; after it such a line is read as a row
        // and fails. Empty lines are the opposite case: passed over among the rows, but refused by
        // Columns before them.
        if (!columnsRead_ && line.starts_with('#')) {
            failure = Setting(line);
        } else if (!columnsRead_) {
            failure = Columns(line);
        } else if (!line.empty()) {
            failure = Row(line);
        }
        if (failure) {
            return *failure;
        }
    }
    if (line_ == 0) {
        return Damaged(1, "empty file");
    }
    if (!columnsRead_) {
        return Damaged(line_, "no column line");
    }
    return std::move(file_);
}

std::optional<Failure> Reader::Setting(std::string_view line) {
    line.remove_prefix(1);
    if (line.starts_with(' ')) {
        line.remove_prefix(1);
    }
    // Splits at the first "=", so a title such as "a=b" keeps its own equals sign.
    const std::size_t equals = line.find('=');
    if (equals == std::string_view::npos) {
        return std::nullopt;  // a plain comment
    }
    const std::string_view name = line.substr(0, equals);
    // Done before the name is looked at, so a bad escape fails the file even under an unknown
    // name.
    const auto value = Unescaped(line.substr(equals + 1));
    if (!value) {
        return Damaged(line_, "a bad escape in " + std::string(name));
    }
    if (name == "title") {
        file_.title = *value;
    } else if (name == "y-minimum" || name == "y-maximum") {
        const auto number = ReadNumber(*value);
        if (!number) {
            return Damaged(line_, std::string(name) + " is not a number");
        }
        (name == "y-minimum" ? file_.yMinimum : file_.yMaximum) = *number;
    } else if (name == "y-scale-mode") {
        const auto mode = ReadInteger(*value);
        if (!mode || *mode < std::numeric_limits<std::int32_t>::min() ||
            *mode > std::numeric_limits<std::int32_t>::max()) {
            return Damaged(line_, "y-scale-mode is not a number");
        }
        file_.yScaleMode = static_cast<std::int32_t>(*mode);
    } else if (const auto subset = SubsetSetting(name)) {
        if (subset->first > kPlotFileMaximumSubsets) {
            return Failure{PlotFileError::kTooLarge,
                           "line " + std::to_string(line_) + ": more subsets than a chart holds"};
        }
        // Creates the entry even if the rest of the name is unknown, so "subset 3 width=2" still
        // requires a third column. A setting given twice keeps the later value.
        PlotFileSubset& named = named_[subset->first];
        if (subset->second == "label") {
            named.label = *value;
        } else if (subset->second == "colour") {
            // Without the prefix the full value is kept, and the test below refuses it. A bare
            // "0x" leaves an empty text, which ReadInteger refuses.
            const std::string_view hex =
                std::string_view(*value).substr(value->starts_with("0x") ? 2 : 0);
            const auto colour = ReadInteger(hex, 16);
            if (!value->starts_with("0x") || !colour || *colour < 0 || *colour > 0xFFFFFF) {
                return Damaged(line_, "a colour is not 0xBBGGRR");
            }
            named.colour = static_cast<std::uint32_t>(*colour);
        }
    }
    return std::nullopt;
}

std::optional<Failure> Reader::Columns(std::string_view line) {
    const std::vector<std::string_view> fields = Fields(line);
    if (fields.front() != kIndexColumn) {
        return Damaged(line_, "the column line does not start with \"index\"");
    }
    // "index" alone is valid and gives a chart with no subsets.
    const std::size_t subsets = fields.size() - 1;
    if (subsets > kPlotFileMaximumSubsets) {
        return Failure{PlotFileError::kTooLarge,
                       "line " + std::to_string(line_) + ": more subsets than a chart holds"};
    }
    for (std::size_t i = 1; i < fields.size(); ++i) {
        // The names must count up from 1 without gaps, so a column's position gives its subset.
        // The message adds 1 because "index" is the first column.
        if (fields[i] != std::string(kValueColumn) + std::to_string(i)) {
            return Damaged(line_, "column " + std::to_string(i + 1) + " is not \"value " +
                                      std::to_string(i) + "\"");
        }
    }
    if (!named_.empty() && named_.rbegin()->first > subsets) {
        return Damaged(line_, "settings name a subset that has no column");
    }
    for (std::size_t i = 1; i <= subsets; ++i) {
        // A subset without settings gets a default entry here, with an empty label and colour 0.
        // From now on file_.subsets has its final size, which Row uses to check the field count.
        file_.subsets.push_back(named_[i]);
    }
    columnsRead_ = true;
    return std::nullopt;
}

std::optional<Failure> Reader::Row(std::string_view line) {
    const std::vector<std::string_view> fields = Fields(line);
    if (fields.size() != file_.subsets.size() + 1) {
        return Damaged(line_, "the row has " + std::to_string(fields.size()) + " fields, not " +
                                  std::to_string(file_.subsets.size() + 1));
    }
    const auto key = ReadNumber(fields.front());
    if (!key) {
        return Damaged(line_, "the index is not a number");
    }
    // Compared with the previous row, not per subset. As each subset takes its keys from these
    // rows, its own keys increase too.
    if (lastKey_ && *key <= *lastKey_) {
        return Damaged(line_, "the indexes do not increase");
    }
    lastKey_ = key;
    for (std::size_t i = 1; i < fields.size(); ++i) {
        // The subset has no point at this key, so neither vector grows. Keys and values are added
        // in pairs and keep equal lengths.
        if (fields[i].empty()) {
            continue;
        }
        const auto value = ReadNumber(fields[i], false);
        if (!value) {
            return Damaged(line_, "value " + std::to_string(i) + " is not a number");
        }
        PlotFileSubset& subset = file_.subsets[i - 1];
        // The limit is per subset, so a file may have more rows than this when the subsets use
        // different keys.
        if (subset.values.size() == kPlotFileMaximumPoints) {
            return Failure{PlotFileError::kTooLarge,
                           "line " + std::to_string(line_) + ": more points than a chart holds"};
        }
        subset.keys.push_back(*key);
        subset.values.push_back(*value);
    }
    return std::nullopt;
}

}  // namespace

std::string WritePlotFile(const PlotFile& file) {
    std::string out(kMagic);
    out += std::to_string(kPlotFileVersion);
    out += '\n';
    AppendSetting(out, "title", file.title);
    AppendSetting(out, "y-minimum", NumberText(file.yMinimum));
    AppendSetting(out, "y-maximum", NumberText(file.yMaximum));
    AppendSetting(out, "y-scale-mode", std::to_string(file.yScaleMode));
    const std::size_t subsets = std::min(file.subsets.size(), kPlotFileMaximumSubsets);
    std::vector<std::size_t> points(subsets);
    for (std::size_t i = 0; i < subsets; ++i) {
        const std::string prefix = "subset " + std::to_string(i + 1);
        AppendSetting(out, prefix + " label", file.subsets[i].label);
        // The mask drops the top byte, which the format has no digits for.
        AppendSetting(out, prefix + " colour", HexColour(file.subsets[i].colour & 0xFFFFFF));
        points[i] = WrittenPoints(file.subsets[i]);
    }
    out += kIndexColumn;
    for (std::size_t i = 0; i < subsets; ++i) {
        out += ',';
        out += kValueColumn;
        out += std::to_string(i + 1);
    }
    out += '\n';
    // The rows: the union of the subsets' keys, in order, one cursor per subset.
    std::vector<std::size_t> next(subsets, 0);
    // Each pass takes the smallest key under the cursors and writes one row. Keys 0, 2 and 1, 2
    // give rows for 0 (second field empty), 1 (first field empty) and 2 (both filled).
    for (;;) {
        std::optional<double> key;
        for (std::size_t i = 0; i < subsets; ++i) {
            if (next[i] < points[i] && (!key || file.subsets[i].keys[next[i]] < *key)) {
                key = file.subsets[i].keys[next[i]];
            }
        }
        if (!key) {
            return out;
        }
        AppendNumber(out, *key);
        for (std::size_t i = 0; i < subsets; ++i) {
            out += ',';
            // An exact comparison is right here, as key was copied from one of these cursors. At
            // least that cursor matches and advances, so the loop ends.
            if (next[i] < points[i] && file.subsets[i].keys[next[i]] == *key) {
                AppendNumber(out, file.subsets[i].values[next[i]]);
                ++next[i];
            }
        }
        out += '\n';
    }
}

support::Result<PlotFile, PlotFileError> ParsePlotFile(std::string_view text) {
    return Reader().Read(text);
}

}  // namespace vimo::graphs
