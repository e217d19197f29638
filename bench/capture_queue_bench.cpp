// The data-capture path of a streaming graph as the view pane runs it: events through the
// producer, the queue and the consumer thread, decoded and appended to a chart; beside it the
// decoding and appending alone of the same batches on one thread.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <memory>
#include <span>
#include <thread>
#include <vector>

#include "vimo/graphs/capture_queue.h"
#include "vimo/graphs/chart_port.h"
#include "vimo/graphs/graph_control.h"
#include "vimo/graphs/graph_decoders.h"
#include "vimo/support/clock.h"

namespace {

namespace vg = vimo::graphs;

// Samples per iteration: enough that the consumer's 20 ms cycle at the end is a few per cent.
constexpr std::uint64_t kSamples = 4'000'000;
constexpr std::int32_t kChart = 10000;
constexpr std::uint8_t kChannel = 1;
const vg::ElementFormat kFormat{.elementSize = 2,
                                .dataRange = vg::data_range::kSigned,
                                .displayFormat = vg::display_format::kDecimal};

// Counts and sums what it is given, as a chart would take it; nothing else.
class CountingChart final : public vg::ChartPort {
  public:
    void ShowTitles(std::int32_t, const vg::ChartTitles&) override {}
    void ShowMenuState(std::int32_t, const vg::ChartMenuState&) override {}
    void ShowYAxis(std::int32_t, const vg::ChartYAxis&) override {}
    void ShowLook(std::int32_t, const vg::ChartLook&) override {}
    void ShowSeries(std::int32_t, const vg::ChartSeries&) override {}
    void StartStreaming(std::int32_t, const vg::ChartStreaming&) override {}
    void AppendValues(std::int32_t, std::span<const double> values) override {
        count += values.size();
        for (const double value : values) {
            sum += value;
        }
    }
    void Clear(std::int32_t) override {}

    std::uint64_t count = 0;
    double sum = 0;
};

// What the pane does with a delivered batch.
void Plot(const vg::CaptureBatch& batch, CountingChart& chart) {
    const std::vector<double> values = vg::DecodeStream(batch.Bytes(), batch.Elements(), kFormat);
    chart.AppendValues(kChart, values);
}

// count 2-byte signed values of a saw-tooth.
std::vector<std::uint8_t> Values(std::uint32_t count) {
    std::vector<std::uint8_t> bytes;
    for (std::uint32_t i = 0; i < count; ++i) {
        const auto value = static_cast<std::uint16_t>(static_cast<std::int16_t>(i % 2001) - 1000);
        bytes.push_back(static_cast<std::uint8_t>(value));
        bytes.push_back(static_cast<std::uint8_t>(value >> 8));
    }
    return bytes;
}

// Decodes and appends batches of the given sizes on this thread; the samples per second.
double BareRate(const std::vector<std::uint32_t>& sizes) {
    const std::vector<std::uint8_t> source = Values(vg::kLargestBatchSize);
    std::vector<vg::CaptureBatch> batches;
    batches.reserve(sizes.size());
    std::uint64_t samples = 0;
    for (const std::uint32_t size : sizes) {
        vg::CaptureBatch& batch = batches.emplace_back(kChannel, 2, size);
        std::uint32_t done = 0;
        while (done < size) {
            const std::uint32_t part = std::min(size - done, vg::kLargestBatchSize);
            std::uint32_t left = 0;
            (void)batch.Add(source.data(), part, {}, left);  // sized to fit
            done += part;
        }
        samples += size;
    }
    CountingChart chart;
    constexpr int kRounds = 5;
    const auto start = std::chrono::steady_clock::now();
    for (int round = 0; round < kRounds; ++round) {
        for (const vg::CaptureBatch& batch : batches) {
            Plot(batch, chart);
        }
    }
    const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
    benchmark::DoNotOptimize(chart.sum);
    return static_cast<double>(samples * kRounds) / elapsed.count();
}

// The producer keeps the depth under the discard depth, as a host whose events come no faster
// than the pipeline takes them: unpaced, 16 or more values per event outrun the consumer's cycle
// and the queue drops batches, which is its answer to a flood. An event completes at most two
// batches, so checking every kPaceEvents events at kPaceDepth keeps every append at a depth of
// at most kDiscardDepth.
constexpr std::uint64_t kPaceEvents = 4;
constexpr std::size_t kPaceDepth = vg::kDiscardDepth - 2 * kPaceEvents;

// Waits (yielding) until the consumer brought the depth under depth; false after a second.
bool AwaitDepthBelow(const vg::CaptureQueue& queue, std::size_t depth) {
    if (queue.Depth() < depth) {
        return true;  // the usual case, without reading the clock
    }
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(1);
    while (queue.Depth() >= depth) {
        if (std::chrono::steady_clock::now() > deadline) {
            return false;
        }
        std::this_thread::yield();
    }
    return true;
}

// range(0) values per event; each iteration produces kSamples and ends when the last one is on
// the chart: the consumer suspended, the queue stopped and its rest plotted on this thread.
void BM_CapturePipeline(benchmark::State& state) {
    const auto perEvent = static_cast<std::uint32_t>(state.range(0));
    const std::uint64_t events = kSamples / perEvent;
    const std::vector<std::uint8_t> source = Values(perEvent);
    auto clock = std::make_shared<vimo::support::SteadyClock>();
    // As the pane makes it: appends are timed by the consumer's cycles, not by the clock.
    auto queue = std::make_shared<vg::CaptureQueue>();
    CountingChart chart;
    // Filled by the consumer while it runs and by this thread once it is suspended.
    std::vector<std::uint32_t> sizes;
    vg::CaptureConsumer consumer(queue, clock, [&](const vg::CaptureBatch& batch) {
        sizes.push_back(batch.Elements());
        Plot(batch, chart);
    });
    const auto valuesOf = [&](std::uint8_t) {
        return vg::ChannelValues{.values = source.data(), .elementSize = 2, .count = perEvent};
    };
    std::uint64_t produced = 0;
    double seconds = 0;
    vg::CaptureFlags flags;
    for (auto _ : state) {
        sizes.clear();
        chart.count = 0;
        queue->Start({kChannel});
        consumer.Resume();
        const auto start = std::chrono::steady_clock::now();
        bool paced = true;
        for (std::uint64_t event = 0; event < events && paced; ++event) {
            if (event % kPaceEvents == 0) {
                paced = AwaitDepthBelow(*queue, kPaceDepth);
            }
            queue->Produce(valuesOf);
        }
        if (!paced) {
            state.SkipWithError("the consumer took nothing for a second");
            break;
        }
        consumer.Suspend();
        for (const auto& batch : queue->Stop()) {
            sizes.push_back(batch->Elements());
            Plot(*batch, chart);
        }
        const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
        state.SetIterationTime(elapsed.count());
        seconds += elapsed.count();
        produced = events * perEvent;
        flags = queue->TakeFlags();
        if (chart.count != produced || flags.dataDiscarded) {
            state.SkipWithError("captured values were lost");
            break;
        }
    }
    const double pipeline = static_cast<double>(produced) * static_cast<double>(state.iterations());
    state.counters["samples/s"] = benchmark::Counter(pipeline, benchmark::Counter::kIsRate);
    const double bare = BareRate(sizes);
    state.counters["bare samples/s"] = bare;
    state.counters["batches"] = static_cast<double>(sizes.size());
    state.counters["frequencyExceeded"] = flags.frequencyExceeded ? 1 : 0;
    state.counters["lost"] = static_cast<double>(produced - chart.count);
    state.counters["pipeline/bare"] = seconds > 0 ? pipeline / seconds / bare : 0;
}
BENCHMARK(BM_CapturePipeline)
    ->Arg(1)
    ->Arg(16)
    ->Arg(256)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace
