/*
 * Converts between a graph's live settings and the two records that hold them in a configuration
 * file: one with the settings front and plot header, the other with the circular extension and the
 * subsets' parameters. Both records are keyed by graph number, and their defaults come from
 * GraphSettings::Defaults. Each read function updates the caller's objects and reports by its
 * result whether the settings were taken over, while the write functions build a temporary record
 * from them.
 */
#include "vimo/graphs/graph_records.h"

#include <algorithm>
#include <span>
#include <vector>

namespace vimo::graphs {

GraphSettingsRecord GraphSettingsRecord::Defaults(std::uint32_t number) {
    GraphSettingsRecord record;
    record.settings = GraphSettings::Defaults(number);
    // Graph numbers start at 1, so 3 takes colour index 2. Number 0, which would wrap the unsigned
    // subtraction, and numbers above kGraphCount take index 0.
    const bool known = number >= 1 && number <= kGraphCount;
    record.plot.colour = kGraphColours[known ? number - 1 : 0];
    return record;
}

GraphExtensionRecord GraphExtensionRecord::Defaults(std::uint32_t number) {
    const GraphSettings settings = GraphSettings::Defaults(number);
    GraphExtensionRecord record;
    record.circular = settings.circular;
    for (std::size_t i = 0; i < record.subsets.size(); ++i) {
        record.subsets[i] = settings.subsets[i].parameters;
    }
    return record;
}

// Stops at the first failure, so the extension record is registered only after the settings record
// succeeded.
records::Status RegisterGraphRecords(records::RecordRegistry& registry) {
    if (auto status = registry.Register<GraphSettingsRecord>(); !status.ok()) {
        return status;
    }
    return registry.Register<GraphExtensionRecord>();
}

bool ReadGraphSettingsRecord(config::RecordAccess& file, std::uint32_t number,
                             GraphSettings& settings, PlotDataHeader& header) {
    // The container knows the extra bytes of older files and lays the record out as ours.
    std::vector<std::uint8_t> bytes(GraphSettingsRecord::kSize);
    const std::size_t read =
        config::ReadRecordAsTemplate(file, GraphSettingsRecord::kKind, number, bytes);

    // The header takes exactly the bytes that came from the file; the rest keeps its values.
    const std::span<std::uint8_t> headerBytes =
        std::span(bytes).subspan(GraphSettings::kFrontSize, PlotDataHeader::kSize);
    const std::size_t headerRead =
        read > GraphSettings::kFrontSize ? read - GraphSettings::kFrontSize : 0;
    // Encoding the current header first gives the bytes the file lacks their present values. If
    // read is kFrontSize + 10, the first 10 header bytes come from the file and the rest survive
    // the decode.
    if (headerRead > 0) {
        std::vector<std::uint8_t> merged(PlotDataHeader::kSize);
        records::EncodeLayout(header, merged);
        std::copy_n(headerBytes.begin(), headerRead, merged.begin());
        records::DecodeLayout(std::span<const std::uint8_t>(merged), header);
    }
    // A short record leaves settings untouched, yet header may already have changed above, so
    // false does not mean that nothing was read.
    if (read != GraphSettingsRecord::kSize) {
        return false;
    }
    // Only the stored front: slots, circular extension and subsets stay as they are (decoded in
    // place, since a copy of the slots would not keep their watch items).
    records::ByteReader reader(bytes);
    records::LayoutDecoder decoder(reader, 0);
    GraphSettings::DescribeFront(decoder, settings);
    return true;
}

bool ReadGraphExtensionRecord(config::RecordAccess& file, std::uint32_t number,
                              GraphSettings& settings) {
    // Reading into a local record keeps settings unchanged when the read fails.
    GraphExtensionRecord record;
    if (!config::ReadTypedRecord(file, number, record)) {
        return false;
    }
    settings.circular = record.circular;
    for (std::size_t i = 0; i < record.subsets.size(); ++i) {
        settings.subsets[i].parameters = record.subsets[i];
    }
    return true;
}

bool WriteGraphSettingsRecord(config::RecordAccess& file, const GraphSettings& settings,
                              const PlotDataHeader& header) {
    GraphSettingsRecord record;
    record.settings = settings;
    record.plot = header;
    return config::WriteTypedRecord(file, settings.graphNumber, record);
}

// Of each subset only the parameters are stored, matching what ReadGraphExtensionRecord restores.
bool WriteGraphExtensionRecord(config::RecordAccess& file, const GraphSettings& settings) {
    GraphExtensionRecord record;
    record.circular = settings.circular;
    for (std::size_t i = 0; i < record.subsets.size(); ++i) {
        record.subsets[i] = settings.subsets[i].parameters;
    }
    return config::WriteTypedRecord(file, settings.graphNumber, record);
}

}  // namespace vimo::graphs
