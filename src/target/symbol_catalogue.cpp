/*
 * Keeps the host's symbols and registers as decoded variable bindings, fills the symbol tree from
 * them and answers look-ups by name and address. LoadCatalogue and LoadRegisters first read the
 * device defaults into context_, which DecodeType needs, and then fill entries_ and registers_.
 * For variables, FillSymbolTree repeats both loads with the filters last given to LoadCatalogue
 * and passes the entries of the requested kind to TreeFiller, which adds members and array
 * elements. Resolve refreshes one binding from the host, and CheckStoredSymbol runs it on a copy
 * to compare with stored data.
 */
#include "vimo/target/symbol_catalogue.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <limits>
#include <vector>

#include "vimo/host/device.h"
#include "vimo/support/strings.h"
#include "vimo/target/memory_access.h"

namespace vimo::target {
namespace {

namespace tc = host::type_code;

constexpr std::uint32_t kBaseTypeSection = 22;  // assembler section markers
constexpr std::string_view kStackPrefix = "__SP";
constexpr int kTextFileRegisterAddress = 61050;  // "File reg. address ="
constexpr std::uint32_t kLastFamilyWithoutAccumulators = 3;

bool IsSkippedSymbol(const host::SymbolInfo& symbol) {
    return tc::Derived(symbol.typeCode) == tc::kFunction ||
           tc::Base(symbol.typeCode) == kBaseTypeSection;
}

bool AsksForDataSymbols(std::uint32_t filterB) {
    return filterB == 0 || filterB == 1;
}

bool IsAccumulator(const std::string& name) {
    return name == "ACCA" || name == "ACCB";
}

// A name the host resolves below a symbol: a member or an element.
bool IsCompoundName(const std::string& name) {
    return name.find_first_of(".[") != std::string::npos || name.find("->") != std::string::npos;
}

// While the flag is set, the low 32 bits of value carry the reason; the high 32 bits are kept. A
// value of 0x0000000500000007 with reason 2 becomes 0x0000000500000002.
void MarkUnresolved(VariableBinding& binding, std::uint32_t reason) {
    binding.flags |= kBindingUnresolved;
    binding.value = (binding.value & 0xFFFFFFFF00000000u) | reason;
}

bool HasBadDimensions(const VariableBinding& binding) {
    // The flag has to be tested too, because without it the low half of value is ordinary data
    // that could equal the reason by chance.
    return (binding.flags & kBindingUnresolved) != 0 &&
           static_cast<std::uint32_t>(binding.value) == unresolved_reason::kBadDimensions;
}

// The further word of the host's description that a stored binding is refreshed from.
std::uint32_t DescriptionWord(const VariableBinding& binding) {
    return binding.arrayInfo[3];
}

// The name of the array that an element name indexes ("m" of "m[1,2]", "s.buf" of "s.buf[3]");
// empty when the name does not end in an index.
std::string IndexedArrayName(const std::string& name) {
    // Bracket groups are stripped from the right, so "m[1][2]" gives "m" just as "m[1,2]" does. In
    // "a]" no opening bracket is found, nothing is stripped, and the unchanged end leads to the
    // empty result.
    std::size_t end = name.size();
    while (end > 0 && name[end - 1] == ']') {
        const std::size_t open = name.rfind('[', end - 1);
        if (open == std::string::npos) {
            break;
        }
        end = open;
    }
    return end == name.size() ? std::string() : name.substr(0, end);
}

std::uint32_t DimensionCount(const VariableBinding& binding) {
    // The first zero ends the dimensions: {3, 4, 0, 0} counts 2. ElementCount relies on this,
    // since the dimensions it divides by are then never zero.
    std::uint32_t count = 0;
    while (count < binding.arrayInfo.size() && binding.arrayInfo[count] != 0) {
        ++count;
    }
    return count;
}

constexpr std::uint64_t kManyElements = std::numeric_limits<std::uint64_t>::max();

// The product of the dimensions, kManyElements when it does not fit 64 bits (four 32-bit
// dimensions from the host may not).
std::uint64_t ElementCount(const VariableBinding& binding) {
    const std::uint32_t count = DimensionCount(binding);
    std::uint64_t elements = count == 0 ? 0 : 1;
    for (std::uint32_t i = 0; i < count; ++i) {
        // Tested by division before multiplying, because a wrapped product could look small and
        // pass both DimensionsFit and the tree's element limit.
        if (elements > kManyElements / binding.arrayInfo[i]) {
            return kManyElements;
        }
        elements *= binding.arrayInfo[i];
    }
    return elements;
}

// The dimensions fit when all elements lie inside the symbol's size.
bool DimensionsFit(const VariableBinding& binding) {
    // Dividing the size instead of multiplying the count avoids overflow. Dimensions {3, 4} with
    // 2-byte elements fit a size of 24, as 24 / 2 = 12, but not 23, as 23 / 2 = 11. An element
    // size of 0 counts as 1, and a binding without dimensions has 0 elements and fits.
    const std::uint64_t elements = ElementCount(binding);
    const std::uint64_t elementSize = std::max<std::uint32_t>(binding.elementSize, 1);
    return elements <= binding.totalSize / elementSize;
}

// Fills arrayInfo with the host's dimensions of name (at most four; zeros for no array).
void ReadDimensions(host::ISymbolServices& symbols, const std::string& name,
                    VariableBinding& binding) {
    // Cleared before the call, so that a failed look-up leaves no dimensions of an earlier type
    // behind.
    binding.arrayInfo = {};
    std::array<std::uint32_t, 4> dimensions{};
    std::uint32_t count = 0;
    if (support::Failed(symbols.GetArrayDimensions(name, dimensions, count))) {
        return;
    }
    // The count comes from the host and is capped to keep the accesses to both arrays in range.
    count = std::min<std::uint32_t>(count, 4);
    for (std::uint32_t i = 0; i < count; ++i) {
        binding.arrayInfo[i] = dimensions[i];
    }
}

// Start and base address are equal here; Resolve separates them for an array element. The
// dimensions are not read, so callers do that themselves for array types.
VariableBinding BindingOf(const host::SymbolInfo& symbol, const std::string& fullName,
                          const TypeContext& context) {
    VariableBinding binding;
    binding.startAddress = symbol.address;
    binding.baseAddress = symbol.address;
    binding.typeCode = symbol.typeCode;
    binding.storageClass = symbol.storageClass;
    if (symbol.storageClass == host::storage_class::kBitField) {
        binding.bitMask = symbol.bitMask;
    }
    binding.totalSize = symbol.size;
    if ((symbol.flags & host::kRegisterWordAccess) != 0) {
        binding.flags |= binding_flag::kReadAs16Bits;
    }
    binding.name = fullName;
    binding.fullName = fullName;
    DecodeType(binding, symbol.elementSize, symbol.memorySpace, context);
    return binding;
}

// Adds the items of the global symbol kinds below the catalogue's entries.
class TreeFiller {
  public:
    TreeFiller(host::ISymbolServices& symbols, const TypeContext& context, SymbolTree& tree)
        : symbols_(symbols), context_(context), tree_(tree) {}

    // A symbol, member or element with its expansion. binding carries its decoded type and,
    // for an array, its dimensions.
    void Add(SymbolTreeItem* parent, const std::string& text, const std::string& fullName,
             const VariableBinding& binding, int depth) {
        SymbolTreeItem* item = tree_.AddItem(parent, text, binding.typeCode);
        // An array of structures is an array first: its elements are the structures.
        if (IsArrayType(binding.typeCode)) {
            AddElements(item, fullName, binding, depth);
        } else if (IsStructureType(binding.typeCode)) {
            AddMembers(item, fullName, binding.typeCode, depth);
        }
    }

  private:
    void AddMembers(SymbolTreeItem* item, const std::string& fullName, std::uint32_t typeCode,
                    int depth) {
        // Bounds the recursion, since a structure that points to its own type would otherwise
        // expand without end. Only member levels add to depth; array dimensions pass it on
        // unchanged.
        if (depth >= kMaxNestingLevel) {
            return;
        }
        std::vector<host::SymbolInfo> members;
        if (support::Failed(symbols_.GetMembers(fullName, members))) {
            return;
        }
        // Through a pointer the members lie where the pointer points, which only the host's
        // look-up of "p->x" knows.
        const char* separator = IsPointerKind(typeCode) ? "->" : ".";
        for (const host::SymbolInfo& member : members) {
            const std::string memberName = fullName + separator + member.name;
            VariableBinding binding = BindingOf(member, memberName, context_);
            if (IsArrayType(member.typeCode)) {
                ReadDimensions(symbols_, memberName, binding);
                if (!DimensionsFit(binding)) {
                    // A member whose dimensions exceed its size is left out altogether, so the
                    // tree offers no elements beyond it.
                    continue;
                }
            }
            Add(item, member.name, memberName, binding, depth + 1);
        }
    }

    void AddElements(SymbolTreeItem* item, const std::string& fullName,
                     const VariableBinding& array, int depth) {
        const std::uint32_t count = DimensionCount(array);
        // The limit applies to the product of all dimensions, so a 100 by 100 array counts as
        // 10000 elements. A larger array keeps its own item but gets no children.
        if (count == 0 || ElementCount(array) > kMaxTreeElements) {
            return;
        }
        AddDimension(item, fullName, array, 0, count, std::string(), depth);
    }

    // The items of dimension d below parent: [i] for the first, the parent's text with ",i]"
    // for every further one. Elements of the last dimension that are structures expand.
    void AddDimension(SymbolTreeItem* parent, const std::string& fullName,
                      const VariableBinding& array, std::uint32_t d, std::uint32_t count,
                      const std::string& parentText, int depth) {
        // For m with dimensions {2, 3}, dimension 0 adds [0] and [1]. Below [1], dimension 1 cuts
        // the closing bracket off the parent's text and adds [1,0], [1,1] and [1,2]. FullNameOf
        // depends on each text holding the indexes of its parents.
        const bool last = d + 1 == count;
        const std::uint32_t elementType = ElementTypeOf(array.typeCode);
        for (std::uint32_t i = 0; i < array.arrayInfo[d]; ++i) {
            const std::string index = std::to_string(i);
            const std::string text =
                d == 0 ? "[" + index + "]"
                       : parentText.substr(0, parentText.size() - 1) + "," + index + "]";
            // Items of earlier dimensions keep the array's type code. Only the last dimension
            // carries the element type, from which FullNameOf chooses "." or "->" for the members
            // below it.
            SymbolTreeItem* child =
                tree_.AddItem(parent, text, last ? elementType : array.typeCode);
            if (!last) {
                AddDimension(child, fullName, array, d + 1, count, text, depth);
            } else if (IsStructureType(elementType)) {
                AddMembers(child, fullName + text, elementType, depth);
            }
        }
    }

    host::ISymbolServices& symbols_;
    const TypeContext& context_;
    SymbolTree& tree_;
};

// A search with rfind from position 0 can match only at the start of the name. Arrays and
// structures pass as Globals even with the stack prefix, which excludes plain variables only.
// Registers is refused because FillSymbolTree lists registers_ directly.
bool Shows(SymbolTreeKind kind, const std::string& name, const VariableBinding& binding) {
    const bool array = IsArrayType(binding.typeCode);
    const bool structure = IsStructureType(binding.typeCode);
    switch (kind) {
        case SymbolTreeKind::Globals:
            return array || structure || name.rfind(kStackPrefix, 0) != 0;
        case SymbolTreeKind::Scalars:
            return !array && !structure && name.rfind(kStackPrefix, 0) != 0;
        case SymbolTreeKind::Arrays:
            return array;
        case SymbolTreeKind::Registers:
            break;
    }
    return false;
}

// ShowAddressItem finds an item again by this text, so the same address has to give the same text
// each time. Short addresses are padded to four digits: 0x60 becomes 0x0060.
std::string FileRegisterText(std::uint32_t address) {
    char number[16];
    std::snprintf(number, sizeof number, " 0x%04X", address);
    return support::LoadText(kTextFileRegisterAddress) + number;
}

std::uint32_t TypeOfWordWidth(std::uint32_t width) {
    switch (width) {
        case 1:
            return tc::kUnsignedChar;
        case 4:
            return tc::kUnsignedLong;
        default:
            return tc::kUnsignedShort;
    }
}

}  // namespace

SymbolCatalogue::SymbolCatalogue(std::shared_ptr<host::IDebuggerServices> debugger,
                                 std::shared_ptr<host::IProjectServices> project)
    : debugger_(std::move(debugger)), project_(std::move(project)) {}

// Asks the debugger anew on each call. The result is null without a debugger or after a failed
// request, so callers test it before use.
std::shared_ptr<host::ISymbolServices> SymbolCatalogue::Symbols() const {
    std::shared_ptr<host::ISymbolServices> symbols;
    if (debugger_ && support::Failed(debugger_->GetSymbolServices(symbols))) {
        symbols.reset();
    }
    return symbols;
}

void SymbolCatalogue::ReadDeviceDefaults(host::ISymbolServices* symbols) {
    // Starting from a fresh context keeps nothing of an earlier device when the current one cannot
    // be reached.
    context_ = TypeContext{};
    std::shared_ptr<host::IDevice> device;
    if (debugger_ && support::Succeeded(debugger_->GetDevice(device)) && device) {
        device->GetDeviceProperty(catalogue_property::kDeviceFamily, context_.deviceFamily);
        device->GetDeviceProperty(catalogue_property::kDataElementSize, context_.dataElementSize);
        device->GetDeviceProperty(catalogue_property::kProgramElementSize,
                                  context_.programElementSize);
    }
    if (symbols && support::Failed(symbols->GetFloatOption(context_.floatOption))) {
        context_.floatOption = 0;
    }
    // Set even when no device answered, so Resolve does not ask again. The next load that obtains
    // symbol services reads the defaults anew.
    contextRead_ = true;
}

support::HResult SymbolCatalogue::LoadCatalogue(std::uint32_t filterA, std::uint32_t filterB) {
    // Clearing the entries and storing the filters come before the first possible failure. A
    // failed load therefore leaves no old entries, and FillSymbolTree can repeat the request with
    // the same filters.
    entries_.clear();
    filterA_ = filterA;
    filterB_ = filterB;
    if (!debugger_) {
        return support::E_POINTER;
    }
    std::shared_ptr<host::ISymbolServices> symbols;
    support::HResult hr = debugger_->GetSymbolServices(symbols);
    if (support::Failed(hr) || !symbols) {
        return support::Failed(hr) ? hr : support::E_FAIL;
    }
    // Has to precede the loop, because BindingOf decodes each type with context_.
    ReadDeviceDefaults(symbols.get());

    std::vector<host::SymbolInfo> listed;
    hr = symbols->EnumSymbols(filterA, filterB, listed);
    if (support::Failed(hr)) {
        return hr;
    }
    for (const host::SymbolInfo& symbol : listed) {
        // The first symbol stored under a name wins. A symbol dropped further down does not block
        // a later one of the same name.
        if (IsSkippedSymbol(symbol) || entries_.count(symbol.name) != 0) {
            continue;
        }
        VariableBinding binding = BindingOf(symbol, symbol.name, context_);
        bool resolved = false;
        // For these filters only symbols in data memory are kept, and a typed one with
        // registerKind 0 must also be found by name in global scope. The remaining ones go in as
        // enumerated, without that look-up.
        if (AsksForDataSymbols(filterB)) {
            if (symbol.memorySpace != host::kDataMemorySpace) {
                continue;
            }
            const bool untyped = tc::Base(symbol.typeCode) == tc::kUntyped;
            if (symbol.registerKind == 0 && !untyped) {
                resolved = Resolve(symbol.name, binding);
                if (!resolved) {
                    continue;
                }
            }
        }
        if (IsArrayType(binding.typeCode)) {
            // Resolve has already read the dimensions of a resolved array, so the host is asked
            // only for the others.
            if (!resolved) {
                ReadDimensions(*symbols, symbol.name, binding);
            }
            if (!DimensionsFit(binding)) {
                // The entry still goes into the map, where Find and ItemForAddress reach it, but
                // HasBadDimensions keeps it out of the tree.
                MarkUnresolved(binding, unresolved_reason::kBadDimensions);
            }
        }
        entries_.emplace(symbol.name, std::move(binding));
    }
    return support::S_OK;
}

// Opens data memory for this one read and closes it whether or not the read worked. The low byte
// comes first, so bytes 0x34, 0x12 give 0x1234. The word is meaningful only when the result is
// true.
bool SymbolCatalogue::ReadCoreControl(std::uint16_t& word) const {
    MemorySpaceInfo data;
    if (!OpenMemorySpace(data, debugger_.get(), project_.get(), host::kDataMemorySpace).ok()) {
        return false;
    }
    std::array<std::uint8_t, 2> bytes{};
    const bool read = ReadMemory(data, kCoreControlAddress, bytes);
    CloseMemorySpace(data);
    word = static_cast<std::uint16_t>(bytes[0] | bytes[1] << 8);
    return read;
}

support::HResult SymbolCatalogue::LoadRegisters() {
    registers_.clear();
    const std::shared_ptr<host::ISymbolServices> symbols = Symbols();
    if (!symbols) {
        return debugger_ ? support::E_FAIL : support::E_POINTER;
    }
    ReadDeviceDefaults(symbols.get());
    std::vector<host::SymbolInfo> listed;
    // The first argument is the data element size times 8, so a size of 2 is passed as 16. This is
    // why the device defaults are read beforehand.
    const support::HResult hr =
        symbols->GetRegisters(context_.dataElementSize * 8, context_.deviceFamily, listed);
    if (support::Failed(hr)) {
        return hr;
    }
    const bool accumulators = context_.deviceFamily > kLastFamilyWithoutAccumulators;
    // Stays empty until the first accumulator turns up, so the control word is read at most once
    // per load. A failed read counts as not narrow and leads to kAccumulatorSize.
    std::optional<bool> narrowAccumulators;
    for (const host::SymbolInfo& symbol : listed) {
        VariableBinding binding = BindingOf(symbol, symbol.name, context_);
        if (symbol.registerKind == host::kRegisterKindCore) {
            binding.flags |= binding_flag::kCoreRegister;
            binding.nestingLevel2 = kCoreRegisterMemoryByte;
        } else {
            binding.flags |= binding_flag::kRegister;
        }
        if (accumulators && IsAccumulator(symbol.name)) {
            if (!narrowAccumulators) {
                std::uint16_t control = 0;
                narrowAccumulators =
                    ReadCoreControl(control) && (control & kAccumulatorNarrowBit) != 0;
            }
            binding.typeClass = type_class::kAccumulator;
            if (!*narrowAccumulators) {
                binding.elementSize = kAccumulatorSize;
            } else if (symbol.elementSize != 0) {
                // When the host gives no size for a narrow accumulator, the one worked out by
                // DecodeType stays.
                binding.elementSize = symbol.elementSize;
            }
        }
        registers_.emplace(symbol.name, std::move(binding));
    }
    return support::S_OK;
}

void SymbolCatalogue::FillSymbolTree(SymbolTree& tree, SymbolTreeKind kind) {
    tree.DeleteAllItems();
    if (kind == SymbolTreeKind::Registers) {
        // A failed load leaves registers_ empty, and the tree then stays empty with nothing
        // selected.
        LoadRegisters();
        for (const auto& [name, binding] : registers_) {
            tree.AddItem(nullptr, name, binding.typeCode);
        }
        if (!tree.Empty()) {
            tree.Select(tree.TopItems().front().get());
        }
        return;
    }
    // The registers are loaded too, because the loop below leaves out entries whose name is also
    // in registers_. Both loads come before the filler, so that it decodes members with the
    // current context.
    LoadCatalogue(filterA_, filterB_);
    LoadRegisters();
    const std::shared_ptr<host::ISymbolServices> symbols = Symbols();
    if (!symbols) {
        return;
    }
    TreeFiller filler(*symbols, context_, tree);
    for (const auto& [name, binding] : entries_) {
        if (registers_.count(name) != 0 || HasBadDimensions(binding) ||
            !Shows(kind, name, binding)) {
            continue;
        }
        filler.Add(nullptr, name, name, binding, 0);
    }
}

// On failure only the unresolved flag and the reason in value change; the address and type from
// before remain in the binding. Callers that must keep their binding intact pass a copy, as
// CheckStoredSymbol does.
bool SymbolCatalogue::Resolve(const std::string& name, VariableBinding& binding) {
    const std::shared_ptr<host::ISymbolServices> symbols = Symbols();
    host::SymbolInfo symbol;
    const support::HResult hr =
        symbols ? symbols->FindSymbol(name, host::kGlobalScope, symbol) : support::E_FAIL;
    if (support::Failed(hr)) {
        MarkUnresolved(binding, hr == host::kSymbolNotInScope ? unresolved_reason::kNotInScope
                                                              : unresolved_reason::kNotFound);
        return false;
    }
    // Covers a look-up made before any load, since DecodeType further down needs the context.
    if (!contextRead_) {
        ReadDeviceDefaults(symbols.get());
    }
    binding.flags &= ~kBindingUnresolved;
    binding.flags |= binding_flag::kResolved;
    if (IsCompoundName(name)) {
        binding.flags |= kBindingMemberLookup;
    }
    // A binding with a fixed address keeps it and takes only the size, type and other details from
    // the symbol.
    if ((binding.flags & (binding_flag::kFixedAddress | binding_flag::kFixedAddressAlternate)) ==
        0) {
        binding.startAddress = symbol.address;
    }
    binding.totalSize = symbol.size;
    binding.storageClass = symbol.storageClass;
    if ((symbol.flags & host::kRegisterWordAccess) != 0) {
        binding.flags |= binding_flag::kReadAs16Bits;
    }
    binding.bitMask =
        symbol.storageClass == host::storage_class::kBitField ? symbol.bitMask : binding.bitMask;
    // Decoding runs only for a new type or a missing element size. With an unchanged type the
    // binding keeps the element size it came with, even if that was adjusted after decoding.
    if (binding.typeCode != symbol.typeCode || binding.elementSize == 0) {
        binding.typeCode = symbol.typeCode;
        DecodeType(binding, symbol.elementSize, symbol.memorySpace, context_);
    }
    if (IsArrayType(binding.typeCode)) {
        ReadDimensions(*symbols, name, binding);
    } else {
        binding.arrayInfo = {};
    }

    // The base is the binding's own address unless the name ends in an index and its array is
    // found. With buf at 0x1000 and buf[3] at 0x1006, startAddress is 0x1006 and baseAddress
    // 0x1000.
    binding.baseAddress = binding.startAddress;
    const std::string arrayName = IndexedArrayName(name);
    host::SymbolInfo array;
    if (!arrayName.empty() &&
        support::Succeeded(symbols->FindSymbol(arrayName, host::kGlobalScope, array))) {
        binding.baseAddress = array.address;
    }
    // As long as the full name matches, a differing name in the binding is left alone.
    if (binding.fullName != name) {
        binding.fullName = name;
        binding.name = name;
    }
    return true;
}

SymbolCheckResult SymbolCatalogue::CheckStoredSymbol(const std::string& name,
                                                     VariableBinding& stored,
                                                     std::optional<std::uint32_t> absoluteAddress) {
    // The look-up works on a copy, so a vanished or changed symbol leaves stored untouched.
    VariableBinding fresh = stored;
    fresh.secondAddress = stored.secondAddress;
    fresh.flags = stored.flags;
    if (!Resolve(name, fresh)) {
        return {SymbolCheck::Vanished, false};
    }
    const auto effective = [&](std::uint32_t address) {
        // An address of 0 is replaced by absoluteAddress if there is one. A stored 0 and a fresh
        // 0x200 are equal when absoluteAddress is 0x200 and differ when it is absent.
        return address != 0 ? address : absoluteAddress.value_or(0);
    };
    if (effective(fresh.startAddress) != effective(stored.startAddress) ||
        fresh.secondAddress != stored.secondAddress || fresh.elementSize != stored.elementSize) {
        return {SymbolCheck::Changed, false};
    }
    // Past the comparison above, this word alone decides whether stored is refreshed. The second
    // field of the result tells the caller that stored was rewritten.
    if (DescriptionWord(fresh) == DescriptionWord(stored)) {
        return {SymbolCheck::Unchanged, false};
    }
    const std::uint64_t value = stored.value;
    stored = fresh;
    stored.value = value;
    return {SymbolCheck::Unchanged, true};
}

AddressItem SymbolCatalogue::ItemForAddress(std::uint32_t address,
                                            std::uint32_t dataWordWidth) const {
    // When several entries share the address, the first in the map's order wins. A second address
    // of 0 means none, so a search for 0 matches start addresses only.
    for (const auto& [name, binding] : entries_) {
        if (binding.startAddress == address ||
            (binding.secondAddress != 0 && binding.secondAddress == address)) {
            return {name, binding};
        }
    }
    // No entry has this address, so a binding is made up for it. With width 2 it gets the unsigned
    // short type, and the element size from DecodeType also serves as the total size.
    AddressItem item;
    item.text = FileRegisterText(address);
    VariableBinding& binding = item.binding;
    binding.startAddress = address;
    binding.baseAddress = address;
    binding.typeCode = TypeOfWordWidth(dataWordWidth);
    DecodeType(binding, 0, host::kDataMemorySpace, context_);
    binding.totalSize = binding.elementSize;
    binding.name = item.text;
    binding.fullName = item.text;
    return item;
}

VariableBinding SymbolCatalogue::ShowAddressItem(SymbolTree& tree, std::uint32_t address,
                                                 std::uint32_t dataWordWidth) const {
    AddressItem item = ItemForAddress(address, dataWordWidth);
    // SelectByName compares the whole text with the top items before splitting it, so a file
    // register text with a dot in it is still found. Without a complete match a new top item is
    // added, and selecting it replaces a partial match.
    if (!SelectByName(tree, item.text)) {
        tree.Select(tree.AddItem(nullptr, item.text, item.binding.typeCode));
    }
    return std::move(item.binding);
}

// The pointer leads into entries_ and is valid only until the next LoadCatalogue, which
// FillSymbolTree also runs for every kind but Registers.
const VariableBinding* SymbolCatalogue::Find(const std::string& name) const {
    const auto it = entries_.find(name);
    return it == entries_.end() ? nullptr : &it->second;
}

// LoadRegisters gives core registers a flag of their own, so they are not matched by address here.
// The pointer is valid until registers_ is loaded again.
const VariableBinding* SymbolCatalogue::FindRegisterAt(std::uint32_t address) const {
    for (const auto& [name, binding] : registers_) {
        if ((binding.flags & binding_flag::kRegister) != 0 && binding.startAddress == address) {
            return &binding;
        }
    }
    return nullptr;
}

// Returns true only when the value read differs from previousValue. A failed read and an unchanged
// value both give false, but only the failed read leaves value as it was. kValueChanged is set
// here and not cleared here.
bool ReadValue(VariableBinding& binding, MemorySpaceInfo& memory) {
    // The 16-bit flag overrides the element size. Otherwise the clamp keeps the read inside the
    // byte buffer and turns a size of 0 into one byte.
    const std::uint32_t size =
        (binding.flags & binding_flag::kReadAs16Bits) != 0
            ? 2
            : std::clamp<std::uint32_t>(binding.elementSize, 1, kMaxElementSize);
    const std::uint32_t address =
        binding.secondAddress != 0 ? binding.secondAddress : binding.startAddress;
    std::array<std::uint8_t, kMaxElementSize> bytes{};
    if (!ReadMemory(memory, address, std::span<std::uint8_t>(bytes.data(), size))) {
        return false;
    }
    std::uint64_t value = 0;
    for (std::uint32_t i = 0; i < size; ++i) {
        // The low byte comes first: 0x34, 0x12 give 0x1234. Widening to 64 bits before the shift
        // is needed for the fifth byte onwards, where the shift reaches 32.
        value |= std::uint64_t{bytes[i]} << (8 * i);
    }
    binding.value = value;
    if (value == binding.previousValue) {
        return false;
    }
    binding.previousValue = value;
    binding.flags |= binding_flag::kValueChanged;
    return true;
}

}  // namespace vimo::target
