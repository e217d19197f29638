/*
 * Turns the XML text of an SVD device description into a flat list of peripheral register symbols
 * with 32-bit addresses. ReadSvdFile loads the text and hands it to ParseSvd, which walks the
 * peripherals in file order and lets a DeviceReader append to one shared SvdDevice. Only an
 * unreadable file, malformed XML or a missing device element fails the call. A peripheral or
 * register that cannot be represented becomes a line in dropped instead, and reading goes on.
 * Sizes are in bits and pass down from device to peripheral to register until a nearer element
 * gives its own.
 */
#include <pugixml.hpp>

#include <cstdio>
#include <fstream>
#include <optional>
#include <sstream>

#include "vimo/backends/elf/elf_program.h"
#include "vimo/support/hex_digit.h"

namespace vimo::backends::elf {
namespace {

namespace tc = vimo::host::type_code;

// One past the last 32-bit address, so it serves as an exclusive end; Number also derives its
// overflow bound from it.
constexpr std::uint64_t kAddressLimit = 0x100000000ull;
constexpr std::uint64_t kMaxDim = 4096;  // bounds what a hostile file can make the reader list

ElfResult<SvdDevice> Bad(std::string message) {
    return support::Error<ElfError>{ElfError::BadSvd, std::move(message)};
}

// An SVD scaledNonNegativeInteger: decimal, 0x hexadecimal or # binary.
std::optional<std::uint64_t> Number(const pugi::xml_node& parent, const char* child) {
    const pugi::xml_node node = parent.child(child);
    if (!node) {
        return std::nullopt;
    }
    std::string text = node.text().get();
    while (!text.empty() && (text.back() == ' ' || text.back() == '\n' || text.back() == '\t')) {
        text.pop_back();
    }
    std::size_t pos = text.find_first_not_of(" \n\t");
    if (pos == std::string::npos) {
        return std::nullopt;
    }
    int base = 10;
    // The prefix picks the base, so a leading zero alone stays decimal: "010" is ten.
    if (text.compare(pos, 2, "0x") == 0 || text.compare(pos, 2, "0X") == 0) {
        base = 16;
        pos += 2;
    } else if (text[pos] == '#') {
        base = 2;
        ++pos;
    }
    // A bare "0x" or "#" has no digits and is refused rather than read as zero.
    if (pos >= text.size()) {
        return std::nullopt;
    }
    std::uint64_t value = 0;
    for (; pos < text.size(); ++pos) {
        const char c = text[pos];
        const int digit = support::HexDigitValue(c);
        // The bound is tested before multiplying: value is at most 2^36 here, so the next value is
        // at most 2^40 + 15 and cannot wrap 64 bits. Results above 32 bits can therefore be
        // returned, and callers must check their own range.
        if (digit < 0 || digit >= base || value > (kAddressLimit << 4)) {
            return std::nullopt;
        }
        value = value * static_cast<std::uint64_t>(base) + static_cast<std::uint64_t>(digit);
    }
    return value;
}

// A missing child and an empty one both give "", since pugixml reads a null node as empty text.
std::string Text(const pugi::xml_node& parent, const char* child) {
    return parent.child(child).text().get();
}

// The indices a dim element expands to: its dimIndex ("0-3" or "A,B,C") or 0..dim-1.
std::optional<std::vector<std::string>> Indices(const pugi::xml_node& reg, std::uint64_t dim) {
    const std::string list = Text(reg, "dimIndex");
    std::vector<std::string> indices;
    if (list.empty()) {
        for (std::uint64_t i = 0; i < dim; ++i) {
            indices.push_back(std::to_string(i));
        }
        return indices;
    }
    const std::size_t dash = list.find('-');
    // A dash counts as a range only without a comma, so "A-1,B-1" is still taken as a list of two
    // names.
    if (dash != std::string::npos && list.find(',') == std::string::npos) {
        unsigned long first = 0;
        unsigned long last = 0;
        char tail = 0;
        // The extra %c catches trailing characters: only a count of exactly 2 means the text ended
        // after the second number. "0-3" covers 3 - 0 + 1 = 4 indices and so needs a dim of 4.
        if (std::sscanf(list.c_str(), "%lu-%lu%c", &first, &last, &tail) != 2 || last < first ||
            last - first + 1 != dim) {
            return std::nullopt;
        }
        for (unsigned long i = first; i <= last; ++i) {
            indices.push_back(std::to_string(i));
        }
        return indices;
    }
    std::stringstream items(list);
    for (std::string item; std::getline(items, item, ',');) {
        indices.push_back(item);
    }
    if (indices.size() != dim) {
        return std::nullopt;
    }
    return indices;
}

// name with its "%s" (or "[%s]") replaced by index.
std::string Expanded(std::string name, const std::string& index) {
    // The bracketed form must be tried first, because "%s" also matches inside it and would leave
    // the brackets in the name. "CH[%s]_CTRL" with index 2 becomes "CH2_CTRL".
    std::size_t at = name.find("[%s]");
    if (at != std::string::npos) {
        return name.replace(at, 4, index);
    }
    at = name.find("%s");
    return at == std::string::npos ? name : name.replace(at, 2, index);
}

class DeviceReader {
  public:
    explicit DeviceReader(SvdDevice& device) : device_(device) {}

    void Peripheral(const pugi::xml_node& peripheral, const pugi::xml_node& peripherals,
                    std::uint64_t deviceSize) {
        const std::string name = Text(peripheral, "name");
        const auto base = Number(peripheral, "baseAddress");
        if (name.empty() || !base) {
            device_.dropped.push_back((name.empty() ? "(peripheral)" : name) +
                                      ": no name or base address");
            return;
        }
        pugi::xml_node source = peripheral;
        const std::string derivedFrom = peripheral.attribute("derivedFrom").value();
        std::uint64_t size = Number(peripheral, "size").value_or(deviceSize);
        if (!derivedFrom.empty()) {
            pugi::xml_node found;
            for (const pugi::xml_node& p : peripherals.children("peripheral")) {
                if (Text(p, "name") == derivedFrom) {
                    found = p;
                    break;
                }
            }
            // Derivation is followed one level only; a base that is itself derived is refused,
            // which also rules out cycles.
            if (!found || !found.attribute("derivedFrom").empty()) {
                device_.dropped.push_back(name + ": derived from " + derivedFrom +
                                          ", which is not a peripheral of its own");
                return;
            }
            // Borrowed registers keep the deriving peripheral's name and base address; only the
            // register list and the fallback size come from the base. A peripheral with its own
            // registers element uses just that one.
            if (!peripheral.child("registers")) {
                source = found;
                size =
                    Number(peripheral, "size").value_or(Number(found, "size").value_or(deviceSize));
            }
        }
        for (const pugi::xml_node& reg : source.child("registers").children()) {
            if (std::string(reg.name()) == "register") {
                Register(name, *base, size, reg);
            } else if (std::string(reg.name()) == "cluster") {
                device_.dropped.push_back(name + "_" + Text(reg, "name") + ": a cluster");
            }
        }
    }

  private:
    void Register(const std::string& peripheral, std::uint64_t base, std::uint64_t inherited,
                  const pugi::xml_node& reg) {
        const std::string name = Text(reg, "name");
        const std::string full = peripheral + "_" + name;
        const auto offset = Number(reg, "addressOffset");
        const std::uint64_t bits = Number(reg, "size").value_or(inherited);
        if (name.empty() || !offset) {
            device_.dropped.push_back(full + ": no name or address offset");
            return;
        }
        if (bits != 8 && bits != 16 && bits != 32) {
            device_.dropped.push_back(full + ": a register of " + std::to_string(bits) + " bits");
            return;
        }
        // A plain register is a list of one empty index with no increment, so it shares the loop
        // below with arrays.
        std::vector<std::string> indices{""};
        std::uint64_t increment = 0;
        if (const auto dim = Number(reg, "dim")) {
            const auto step = Number(reg, "dimIncrement");
            // The dim limit is tested before Indices runs, so an oversized dim never builds a
            // list.
            auto list = *dim <= kMaxDim && step ? Indices(reg, *dim) : std::nullopt;
            // Without a placeholder, the elements of the array would all get the same name.
            if (!list || name.find("%s") == std::string::npos) {
                device_.dropped.push_back(full + ": a dim the reader cannot expand");
                return;
            }
            indices = std::move(*list);
            increment = *step;
        }
        const auto bytes = static_cast<std::uint32_t>(bits / 8);
        const std::uint32_t code = bytes == 1   ? tc::kUnsignedChar
                                   : bytes == 2 ? tc::kUnsignedShort
                                                : tc::kUnsignedLong;
        for (std::size_t i = 0; i < indices.size(); ++i) {
            common::SymbolDecl decl;
            decl.name = peripheral + "_" + Expanded(name, indices[i]);
            // Computed in 64 bits so that an overrun shows up in the next check instead of
            // wrapping. With base 0x40000000, offset 0x10 and increment 4, element 2 lies at
            // 0x40000018.
            const std::uint64_t address = base + *offset + i * increment;
            // The register's end may equal the limit: four bytes at 0xFFFFFFFC still fit. Only the
            // offending element is dropped, and its siblings stay.
            if (address + bytes > kAddressLimit) {
                device_.dropped.push_back(decl.name + ": above 32 bits");
                continue;
            }
            if (decl.name.find_first_of(".[]") != std::string::npos) {
                device_.dropped.push_back(decl.name + ": a name the host splits");
                continue;
            }
            decl.address = static_cast<std::uint32_t>(address);
            decl.type = common::ScalarType(code, bytes);
            decl.registerKind = vimo::host::kRegisterKindPeripheral;
            device_.registers.push_back(std::move(decl));
        }
    }

    SvdDevice& device_;
};

}  // namespace

ElfResult<SvdDevice> ParseSvd(std::string_view xml) {
    pugi::xml_document document;
    // load_buffer parses a private copy, so the caller's text is neither modified nor needed
    // afterwards.
    const pugi::xml_parse_result parsed = document.load_buffer(xml.data(), xml.size());
    if (!parsed) {
        return Bad(std::string("not well-formed XML at byte ") + std::to_string(parsed.offset) +
                   ": " + parsed.description());
    }
    const pugi::xml_node root = document.child("device");
    if (!root) {
        return Bad("no <device> element");
    }
    SvdDevice device;
    device.name = Text(root, "name");
    const std::uint64_t size = Number(root, "size").value_or(32);
    // Without a peripherals element this is a null node, the loop runs zero times and the result
    // is a device with no registers.
    const pugi::xml_node peripherals = root.child("peripherals");
    DeviceReader reader(device);
    for (const pugi::xml_node& peripheral : peripherals.children("peripheral")) {
        reader.Peripheral(peripheral, peripherals, size);
    }
    return device;
}

ElfResult<SvdDevice> ReadSvdFile(const std::string& path) {
    // Binary mode keeps the byte offset in a parse error equal to the position in the file.
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        return support::Error<ElfError>{ElfError::Unreadable, "cannot open " + path};
    }
    std::stringstream text;
    text << file.rdbuf();
    auto device = ParseSvd(text.str());
    if (!device.ok()) {
        // The code from ParseSvd is kept, and only the message gains the path, which ParseSvd does
        // not know.
        return support::Error<ElfError>{device.error().code, path + ": " + device.error().message};
    }
    return device;
}

}  // namespace vimo::backends::elf
