/*
 * Carries panel records from one file to another as raw bytes. Loading and saving walk the same
 * section kinds and template keys, so a record is looked up under the pair it was stored with.
 */
#include "vimo/core/carried_records.h"

#include "vimo/config/panel_format.h"

namespace vimo::core {

const std::vector<std::uint8_t>* CarriedRecords::Find(std::uint32_t kind, std::uint32_t key) const {
    // The returned pointer refers into the map, so it must not be used after a load erases that
    // record.
    const auto it = records_.find({kind, key});
    return it == records_.end() ? nullptr : &it->second;
}

int CarriedRecords::SaveSectionRecords(int sectionCode, config::RecordAccess& file) {
    int written = 0;
    for (const std::uint32_t kind : config::SectionKinds(sectionCode)) {
        for (const std::uint32_t key : config::TemplateKeys(kind)) {
            if (const auto* bytes = Find(kind, key)) {
                written += file.WriteRecord(kind, key, *bytes) ? 1 : 0;
            }
        }
    }
    return written;
}

int CarriedRecords::LoadSectionRecords(int sectionCode, config::RecordAccess& file) {
    int kept = 0;
    for (const std::uint32_t kind : config::SectionKinds(sectionCode)) {
        for (const std::uint32_t key : config::TemplateKeys(kind)) {
            std::vector<std::uint8_t> bytes(config::TemplateRecordSize(kind));
            if (config::ReadRecordAsTemplate(file, kind, key, bytes) == bytes.size()) {
                records_[{kind, key}] = std::move(bytes);
                ++kept;
            } else {
                // Drops the bytes of an earlier load, which a later save would otherwise write
                // into the wrong panel's file.
                records_.erase({kind, key});
            }
        }
    }
    return kept;
}

}  // namespace vimo::core
