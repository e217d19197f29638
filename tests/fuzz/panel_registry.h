#pragma once

// The record kinds of the program, registered once for a whole fuzzing run, as the panel file's
// readers see them. A registration that fails ends the run: no input could be judged without it.
#include <cstdlib>

#include "vimo/core/panel_records.h"
#include "vimo/records/record_codec.h"

namespace vimo::fuzz {

inline const records::RecordRegistry& PanelRegistry() {
    static const records::RecordRegistry registry = [] {
        records::RecordRegistry r;
        if (!core::RegisterPanelRecords(r).ok()) {
            std::abort();
        }
        return r;
    }();
    return registry;
}

}  // namespace vimo::fuzz
