// The pane's section of a panel file (0xDD: the group records, kind 4, and the input records,
// kind 5) and the questions before it is saved.
#include <algorithm>
#include <optional>

#include "input_pane_parts.h"
#include "vimo/config/panel_format.h"
#include "vimo/config/record_access.h"
#include "vimo/records/record_layout.h"

namespace vimo::inputs {

// The records on their way to or from the file, so that the container (and its questions) runs
// without the pane's lock.
class InputPane::Staging final : public config::SectionRecords {
  public:
    std::array<UserInputGroup, kGroupCount> groups;
    std::array<UserInputConfig, kGroupCount * kInputsPerGroup> inputs;

    int SaveSectionRecords(int sectionCode, config::RecordAccess& file) override {
        if (sectionCode != config::kSectionInputs) {
            return 0;
        }
        // A group or an input without its directory entry is passed over.
        int written = 0;
        for (std::uint32_t g = 1; g <= kGroupCount; ++g) {
            UserInputGroup group = groups[g - 1];
            group.reserved0 = 0;
            group.reserved4 = 0;
            written += config::WriteTypedRecord(file, g, group) ? 1 : 0;
            for (std::uint32_t k = 1; k <= kInputsPerGroup; ++k) {
                written += config::WriteTypedRecord(file, g * 100 + k, inputs[Index(g, k)]) ? 1 : 0;
            }
        }
        return written;
    }

    // Every group and input is given a record: the file's, or its defaults when the file has
    // none or holds it short. The result counts the records read completely.
    int LoadSectionRecords(int sectionCode, config::RecordAccess& file) override {
        if (sectionCode != config::kSectionInputs) {
            return 0;
        }
        int read = 0;
        for (std::uint32_t g = 1; g <= kGroupCount; ++g) {
            groups[g - 1] = UserInputGroup::Defaults(g);
            if (const config::DirectoryEntry* entry = file.Find(UserInputGroup::kKind, g)) {
                std::vector<std::uint8_t> bytes(UserInputGroup::kSize);
                UserInputGroup group;
                if (file.Read(*entry, 0, bytes) == bytes.size() &&
                    records::DecodeRecord(bytes, group)) {
                    groups[g - 1] = std::move(group);
                    ++read;
                }
            }
            for (std::uint32_t k = 1; k <= kInputsPerGroup; ++k) {
                const std::uint32_t id = g * 100 + k;
                std::optional<UserInputConfig> loaded = ReadInput(file, id);
                read += loaded ? 1 : 0;
                if (loaded) {
                    // The record stands where its key puts it, whatever id it holds.
                    loaded->inputId = id;
                }
                if (!loaded) {
                    // A reset record keeps the live input's kind when it is copied in.
                    loaded = UserInputConfig::Defaults(id);
                    loaded->ResetInput(loaded->controlId, id, input_code::kKindUnknown);
                }
                inputs[Index(g, k)] = std::move(*loaded);
            }
        }
        return read;
    }

    static std::size_t Index(std::uint32_t group, std::uint32_t position) {
        return (group - 1) * kInputsPerGroup + (position - 1);
    }

  private:
    // The first three pieces, and the enumerated block when the record says it has one; a
    // record written before enumerated lists keeps the defaults of that block.
    static std::optional<UserInputConfig> ReadInput(config::RecordAccess& file, std::uint32_t id) {
        const config::DirectoryEntry* entry = file.Find(UserInputConfig::kKind, id);
        if (entry == nullptr) {
            return std::nullopt;
        }
        std::vector<std::uint8_t> bytes = records::EncodeRecord(UserInputConfig::Defaults(id));
        const std::span<std::uint8_t> head(bytes.data(), UserInputConfig::kEnumBlockOffset);
        std::size_t total = file.Read(*entry, 0, head);
        constexpr std::size_t kHasEnumBlock = 29;
        if (total == head.size() && bytes[kHasEnumBlock] != 0) {
            total += file.Read(*entry, UserInputConfig::kEnumBlockOffset,
                               std::span(bytes).subspan(UserInputConfig::kEnumBlockOffset));
            if (total != UserInputConfig::kSize) {
                return std::nullopt;
            }
        } else if (total == head.size()) {
            bytes[kHasEnumBlock] = 1;
        } else {
            return std::nullopt;
        }
        UserInputConfig record;
        if (!records::DecodeRecord(bytes, record)) {
            return std::nullopt;
        }
        return record;
    }
};

void InputPane::RebuildBinding(UserInputConfig& c) {
    c.binding = target::VariableBinding{};
    if (c.source != input_code::kDataAddress && !c.symbolName.empty() &&
        context_.catalogue != nullptr && context_.catalogue->Resolve(c.symbolName, c.binding)) {
        // The file holds where the symbol was when it was configured; a symbol found elsewhere
        // now keeps that address, so that the next check follows it.
        if (c.address != kNoAddress) {
            c.binding.startAddress = c.address;
        }
        return;
    }
    c.binding.startAddress = c.address;
    c.binding.elementSize = c.ByteCount();
    c.binding.typeClass = 1;
}

bool InputPane::SaveInputs(config::ConfigFile& file, const std::string& path) {
    std::vector<std::uint32_t> boxes;
    {
        const std::lock_guard lock(mutex_);
        for (const Group& group : groups_) {
            boxes.push_back(group.record.boxId);
        }
    }
    for (const std::uint32_t box : boxes) {
        const int answer = CheckIncomplete(box, true, kAllOfGroup);
        if (answer == support::IDCANCEL || answer == support::kNotShown) {
            return false;
        }
    }
    Staging staging;
    {
        const std::lock_guard lock(mutex_);
        for (std::uint32_t g = 1; g <= kGroupCount; ++g) {
            staging.groups[g - 1] = groups_[g - 1].record;
            for (std::uint32_t k = 1; k <= kInputsPerGroup; ++k) {
                staging.inputs[Staging::Index(g, k)] = groups_[g - 1].inputs[k - 1].view.config;
            }
        }
    }
    if (!file.SaveSection(staging, config::kSectionInputs, path)) {
        return false;
    }
    const std::lock_guard lock(mutex_);
    for (Group& group : groups_) {
        for (Input& input : group.inputs) {
            input.view.config.changed = 0;
        }
    }
    return true;
}

bool InputPane::LoadInputs(config::ConfigFile& file, const std::string& path) {
    Reset(ResetWhich::All);
    Staging staging;
    int result = 0;
    // The container may ask questions: it runs without the lock.
    if (!file.LoadSection(staging, config::kSectionInputs, path, result)) {
        return false;
    }
    Operate(Caller::kUi, [&](Pending& pending) {
        for (std::uint32_t g = 1; g <= kGroupCount; ++g) {
            Group& group = groups_[g - 1];
            group.record.name = staging.groups[g - 1].name;
            for (std::uint32_t k = 1; k <= kInputsPerGroup; ++k) {
                Input& input = group.inputs[k - 1];
                UserInputConfig& c = input.view.config;
                (void)c.CopyFrom(staging.inputs[Staging::Index(g, k)]);
                RebuildBinding(c);
                // The file is the saved state.
                c.changed = 0;
                input.view.error = false;
                input.translated = c.binding.startAddress;
            }
            ShowGroup(group, 0, pending);
        }
        WriteOne(0, pending);
    });
    return true;
}

}  // namespace vimo::inputs
