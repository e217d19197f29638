#pragma once

#include <cstdint>
#include <map>
#include <utility>
#include <vector>

#include "vimo/config/record_access.h"
#include "vimo/records/record_codec.h"

namespace vimo::config {

// The records of the registered kinds as plain bytes, keyed by kind and key: the section owner
// of programs that handle records as data (vimo-cli, the fuzzer, tests). For every kind of a
// section that has a codec it transfers the records of the template's keys; kinds nobody
// registered are left alone. Single thread; the registry must outlive the store.
class RecordStore final : public SectionRecords {
  public:
    explicit RecordStore(const records::RecordRegistry& registry) : registry_(registry) {}

    // The record's bytes as set or loaded, else its defaults; empty for an unregistered kind.
    std::vector<std::uint8_t> Get(std::uint32_t kind, std::uint32_t key) const;
    // Replaces a record; bytes must have the codec's size (others are ignored).
    void Set(std::uint32_t kind, std::uint32_t key, std::vector<std::uint8_t> bytes);
    // Whether the last load read this record completely (false before any load).
    bool WasLoaded(std::uint32_t kind, std::uint32_t key) const;

    // Both return the number of the section's registered kinds whose records were all
    // transferred completely. A record that fails to load is set to its defaults.
    int SaveSectionRecords(int sectionCode, RecordAccess& file) override;
    int LoadSectionRecords(int sectionCode, RecordAccess& file) override;

  private:
    using Key = std::pair<std::uint32_t, std::uint32_t>;

    const records::RecordRegistry& registry_;
    std::map<Key, std::vector<std::uint8_t>> records_;
    std::map<Key, bool> loaded_;
};

}  // namespace vimo::config
