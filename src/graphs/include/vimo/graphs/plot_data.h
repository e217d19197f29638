#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <string>
#include <vector>

#include "vimo/graphs/graph_codes.h"

namespace vimo::graphs {

// The persisted 496 bytes of a graph's plot data: the imported Y range, the chart's
// customisation values (meaningful to the chart only; given back to it when it is set up) and
// the imported plot data file.
struct PlotDataHeader {
    static constexpr std::size_t kSize = 496;

    double yMinimum = kYLimitNotSet;
    double yMaximum = kYLimitNotSet;
    std::int32_t yScaleMode = kYModeNotSet;  // 0..3
    std::uint32_t reserved20 = 0;
    std::uint32_t pointLimit = 0;  // 2048 array graphs, 8000 streaming graphs
    std::uint32_t reserved28 = 3;
    std::uint32_t custom2672 = 12;
    std::uint32_t colour = 0;  // 0x00BBGGRR
    // Chart properties 2335, 2340, 2320, 2330, 2345, 2350, 2325.
    std::array<std::int32_t, 7> custom40{-1, -1, -1, -1, -1, -1, -1};
    std::uint32_t custom2943 = 3;
    std::uint32_t custom3215 = 0;
    std::uint32_t custom2703 = 1;
    std::uint32_t custom3110 = 0;
    std::uint32_t custom3043 = 0;
    std::uint32_t custom3032 = 0;
    std::uint32_t custom3100 = 0;
    std::uint32_t custom2435 = 0;
    std::uint32_t custom3345 = 0;
    std::string importPath;  // the last imported plot data file, at most 259 bytes
    std::uint32_t reserved364 = 0;
    std::array<std::uint8_t, 128> reserved368{};

    // Its reserved fields are named "plotReserved..." so that they stay apart from the settings'
    // own reserved fields in the record that carries both (its JSON view is one object).
    template <class Layout, class Self>
    static void DescribeLayout(Layout& layout, Self& h, std::size_t base = 0) {
        layout.Field("yMinimum", base + 0, h.yMinimum);
        layout.Field("yMaximum", base + 8, h.yMaximum);
        layout.Field("yScaleMode", base + 16, h.yScaleMode);
        layout.Field("plotReserved20", base + 20, h.reserved20);
        layout.Field("pointLimit", base + 24, h.pointLimit);
        layout.Field("plotReserved28", base + 28, h.reserved28);
        layout.Field("custom2672", base + 32, h.custom2672);
        layout.Field("colour", base + 36, h.colour);
        static constexpr const char* kNames[] = {"custom2335", "custom2340", "custom2320",
                                                 "custom2330", "custom2345", "custom2350",
                                                 "custom2325"};
        for (std::size_t i = 0; i < h.custom40.size(); ++i) {
            layout.Field(kNames[i], base + 40 + 4 * i, h.custom40[i]);
        }
        layout.Field("custom2943", base + 68, h.custom2943);
        layout.Field("custom3215", base + 72, h.custom3215);
        layout.Field("custom2703", base + 76, h.custom2703);
        layout.Field("custom3110", base + 80, h.custom3110);
        layout.Field("custom3043", base + 84, h.custom3043);
        layout.Field("custom3032", base + 88, h.custom3032);
        layout.Field("custom3100", base + 92, h.custom3100);
        layout.Field("custom2435", base + 96, h.custom2435);
        layout.Field("custom3345", base + 100, h.custom3345);
        layout.Text("importPath", base + 104, 260, h.importPath);
        layout.Field("plotReserved364", base + 364, h.reserved364);
        layout.Field("plotReserved368", base + 368, h.reserved368);
    }
};

// A graph's plot data: the persisted header, the raw sample buffer of the last acquisition, the
// snapshot buffer that real-time reads fill, and their flags. A plain value; the pane's lock
// guards it.
struct PlotData {
    PlotDataHeader header;

    std::vector<std::uint8_t> samples;  // elementCount * elementSize bytes
    std::uint32_t elementCount = 0;
    std::uint32_t elementSize = 0;
    std::uint32_t clippedCount = 0;  // elementCount, at most 8000
    bool dataValid = false;          // an acquisition filled the buffer

    // A streaming graph's history as plotted, oldest first, at most its history length.
    std::deque<double> streamed;

    std::vector<std::uint8_t> snapshot;  // a real-time read's bytes, at least samples' size
    bool snapshotPresent = false;
    std::uint32_t tailSnapshot = 0;
    bool tailSnapshotPresent = false;

    // Sizes both buffers for count elements of size bytes (the absolute value of count): does
    // nothing more when the size in bytes is unchanged (the contents stay); otherwise both are
    // allocated anew, zeroed, and the data-valid and snapshot flags cleared. False, with the
    // counts 0 and both buffers empty, when the size cannot be allocated.
    bool Allocate(std::int64_t count, std::uint32_t size);
    // The buffer emptied for a new read: zeroed, data not valid, no imported file.
    void ClearForRead();
    // Everything at its defaults, without buffers.
    void Reset();

  private:
    void DropBuffers();
};

}  // namespace vimo::graphs
