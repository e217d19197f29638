/*
 * Keeps the record codecs by kind, one per kind, and owns them for as long as it holds them.
 * Register relies on Find to refuse duplicates, so Find's first match is the only one.
 */
#include <algorithm>

#include "vimo/records/record_codec.h"

namespace vimo::records {

Status RecordRegistry::Register(std::unique_ptr<const RecordCodec> codec) {
    // Checked before the move, because the message still reads codec; a refused codec is destroyed
    // on return.
    if (Find(codec->Kind())) {
        return Error{ErrorCode::kDuplicateKind, "record kind " + std::to_string(codec->Kind()) +
                                                    " (" + std::string(codec->Name()) +
                                                    ") is registered twice"};
    }
    codecs_.push_back(std::move(codec));
    return {};
}

const RecordCodec* RecordRegistry::Find(std::uint32_t kind) const {
    const auto it = std::find_if(codecs_.begin(), codecs_.end(),
                                 [kind](const auto& codec) { return codec->Kind() == kind; });
    return it == codecs_.end() ? nullptr : it->get();
}

std::vector<std::uint32_t> RecordRegistry::Kinds() const {
    std::vector<std::uint32_t> kinds;
    for (const auto& codec : codecs_) {
        kinds.push_back(codec->Kind());
    }
    std::sort(kinds.begin(), kinds.end());
    return kinds;
}

}  // namespace vimo::records
