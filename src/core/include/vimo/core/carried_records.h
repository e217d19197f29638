#pragma once

#include <cstdint>
#include <map>
#include <utility>
#include <vector>

#include "vimo/config/record_access.h"

namespace vimo::core {

// The records of a panel file that no part of the program owns (the graph and input records
// while their panes do not exist), kept as the bytes that were loaded, so that every save writes
// them back unchanged, a save into another file included. A record the file did not hold
// completely is not kept, and a save leaves its place as the layout has it. Single thread.
class CarriedRecords final : public config::SectionRecords {
  public:
    // The kept bytes of a record (as this program lays it out), or null.
    const std::vector<std::uint8_t>* Find(std::uint32_t kind, std::uint32_t key) const;

    // Writes every kept record of the section's kinds; returns how many were written.
    int SaveSectionRecords(int sectionCode, config::RecordAccess& file) override;
    // Replaces the kept records of the section's kinds by those the file holds completely;
    // returns how many were kept.
    int LoadSectionRecords(int sectionCode, config::RecordAccess& file) override;

  private:
    std::map<std::pair<std::uint32_t, std::uint32_t>, std::vector<std::uint8_t>> records_;
};

}  // namespace vimo::core
