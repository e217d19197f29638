/*
 * Keeps record bytes in memory by kind and key, with the registry's codecs supplying sizes and
 * defaults. Loading fills records_ and notes in loaded_ whether each record really came from the
 * file; saving writes what Get returns, so records never set go out as defaults. Both return the
 * number of kinds whose records all succeeded.
 */
#include "vimo/config/record_store.h"

namespace vimo::config {

std::vector<std::uint8_t> RecordStore::Get(std::uint32_t kind, std::uint32_t key) const {
    const auto it = records_.find({kind, key});
    if (it != records_.end()) {
        return it->second;
    }
    const records::RecordCodec* codec = registry_.Find(kind);
    return codec ? codec->Defaults(key) : std::vector<std::uint8_t>();
}

// Bytes of the wrong length or of an unregistered kind are dropped silently, and loaded_ is left
// as it was.
void RecordStore::Set(std::uint32_t kind, std::uint32_t key, std::vector<std::uint8_t> bytes) {
    const records::RecordCodec* codec = registry_.Find(kind);
    if (codec && bytes.size() == codec->Size()) {
        records_[{kind, key}] = std::move(bytes);
    }
}

bool RecordStore::WasLoaded(std::uint32_t kind, std::uint32_t key) const {
    const auto it = loaded_.find({kind, key});
    return it != loaded_.end() && it->second;
}

int RecordStore::SaveSectionRecords(int sectionCode, RecordAccess& file) {
    int complete = 0;
    for (const std::uint32_t kind : SectionKinds(sectionCode)) {
        const records::RecordCodec* codec = registry_.Find(kind);
        if (!codec) {
            continue;
        }
        bool all = true;
        for (const std::uint32_t key : TemplateKeys(kind)) {
            // The write stands before && so that a failed key does not stop the remaining keys
            // from being written.
            all = file.WriteRecord(kind, key, Get(kind, key), codec->Pieces()) && all;
        }
        complete += all ? 1 : 0;
    }
    return complete;
}

int RecordStore::LoadSectionRecords(int sectionCode, RecordAccess& file) {
    int complete = 0;
    for (const std::uint32_t kind : SectionKinds(sectionCode)) {
        const records::RecordCodec* codec = registry_.Find(kind);
        if (!codec) {
            continue;
        }
        bool all = true;
        for (const std::uint32_t key : TemplateKeys(kind)) {
            std::vector<std::uint8_t> bytes(codec->Size());
            const bool read = file.ReadRecord(kind, key, bytes);
            // A missing or short record is replaced by defaults, overwriting any earlier value for
            // that key.
            records_[{kind, key}] = read ? std::move(bytes) : codec->Defaults(key);
            loaded_[{kind, key}] = read;
            all = all && read;
        }
        complete += all ? 1 : 0;
    }
    return complete;
}

}  // namespace vimo::config
