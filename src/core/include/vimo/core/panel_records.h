#pragma once

#include "vimo/records/record_codec.h"
#include "vimo/records/result.h"

namespace vimo::core {

// Registers every record kind of a panel file with the registry, by calling each owning layer's
// registration function. Called once by whoever assembles a program (vimo-cli, the plug-in
// object, the fuzzer); explicit calls, because a linker drops unreferenced static initialisers
// of static libraries. Fails when a kind is already registered.
records::Status RegisterPanelRecords(records::RecordRegistry& registry);

}  // namespace vimo::core
