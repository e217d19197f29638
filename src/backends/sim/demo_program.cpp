/*
 * Builds the image of a small motor-control style program for the simulator, with registers,
 * functions, labels, types and globals, and attaches a model that acts out its code.
 * MakeDemoProgram declares the symbols, and DemoModel looks their addresses up by name in the
 * finished image. Each Tick then runs one pass of the program by reading and writing target
 * memory. The model keeps no running state of its own, so a value written to a variable from
 * outside takes part in the next pass.
 */
#include "vimo/backends/sim/demo_program.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdlib>
#include <numbers>

#include "vimo/backends/common/program_model.h"

namespace vimo::backends::sim {
namespace {

namespace tc = vimo::host::type_code;

constexpr std::uint32_t kIntSize = 2;  // family 4
constexpr std::uint32_t kPointerSize = 2;
constexpr std::uint32_t kAlignment = 2;
constexpr std::uint32_t kGlobalsStart = 0x1000;
constexpr std::uint32_t kControlStepAddress = 0x0280;

constexpr std::uint32_t kWaveLength = 64;
// Twice the wave table, so the sample buffer holds the last two runs through it.
constexpr std::uint32_t kSampleLength = 128;
constexpr std::uint32_t kWaveRegenerateTicks = 16;
// A Q15 factor is an integer divided by 2^15, so a product with one is shifted right by this much.
constexpr std::uint32_t kQ15Shift = 15;

// Loop modes of the enum loop_mode.
constexpr std::int64_t kModeManual = 1;
constexpr std::int64_t kModeAuto = 2;

// Bits of status (struct loop_status) and led_flags.
constexpr std::uint64_t kStatusEnabled = 0x1;
constexpr std::uint64_t kStatusSaturated = 0x2;
constexpr std::uint64_t kStatusNegative = 0x4;
// The LED bits take the lowest three positions, which Flags copies to the port with the mask 7.
constexpr std::uint64_t kLedHeartbeat = 0x1;
constexpr std::uint64_t kLedSaturated = 0x2;
constexpr std::uint64_t kLedNegative = 0x4;

common::TypeDecl Int() {
    return common::ScalarType(tc::kInt, kIntSize);
}
common::TypeDecl UInt() {
    return common::ScalarType(tc::kUnsignedInt, kIntSize);
}

common::SymbolDecl Register(std::string name, std::uint32_t address, common::TypeDecl type,
                            std::uint32_t kind) {
    common::SymbolDecl decl;
    decl.name = std::move(name);
    decl.address = address;
    decl.type = std::move(type);
    decl.registerKind = kind;
    return decl;
}

// Negative values go through their two's complement form, of which the low bytes are kept: -2 in
// two bytes is 0xFFFE.
std::vector<std::uint8_t> Bytes(std::initializer_list<std::int64_t> values, std::uint32_t size) {
    std::vector<std::uint8_t> bytes;
    for (std::int64_t v : values) {
        const auto le = common::LittleEndian(static_cast<std::uint64_t>(v), size);
        bytes.insert(bytes.end(), le.begin(), le.end());
    }
    return bytes;
}

// The limit must not be negative, since std::clamp needs its lower bound not to exceed the upper
// one.
std::int64_t Clamp(std::int64_t value, std::int64_t limit) {
    return std::clamp(value, -limit, limit);
}

// Addresses of the variables the program uses, looked up once in its own image. A variable the
// build does not have stays at address 0 and is skipped.
struct DemoLayout {
    std::uint32_t setpoint = 0, measured = 0, output = 0, integrator = 0, gains = 0, status = 0,
                  mode = 0, manualOutput = 0, manualOutputSize = 0, disturbance = 0, trim = 0,
                  temperature = 0, energy = 0, totalError = 0, waveAmplitude = 0, waveFrequency = 0,
                  wavePhase = 0, waveOut = 0, waveTable = 0, samples = 0, sampleIndex = 0,
                  sampleTail = 0, ledFlags = 0, adcRaw = 0, grid = 0, axes = 0, telemetry = 0,
                  rawWord = 0, position24 = 0, distance24 = 0, tickCount = 0, uptime = 0,
                  filterState = 0, tmr1 = 0, pr1 = 0, porta = 0, lata = 0, adcBuf = 0, wreg0 = 0;
};

// Holds nothing but addresses and one size, all fixed in the constructor, which is why Tick can be
// const. Counters, integrator and remainders live in target memory.
class DemoModel final : public common::ProgramModel {
  public:
    explicit DemoModel(const common::ProgramImage& image) {
        auto at = [&](const char* name) {
            const common::SymbolDecl* decl = image.FindSymbol(name);
            return decl ? decl->address : 0u;
        };
        l_.setpoint = at("setpoint");
        l_.measured = at("measured");
        l_.output = at("output");
        l_.integrator = at("integrator");
        l_.gains = at("gains");
        l_.status = at("status");
        l_.mode = at("mode");
        l_.manualOutput = at("manual_output");
        // The width comes from the declaration because the two builds differ: two bytes in the
        // plain one, four in the relinked one.
        if (const common::SymbolDecl* decl = image.FindSymbol("manual_output")) {
            l_.manualOutputSize = decl->type.elementSize;
        }
        l_.disturbance = at("disturbance");
        l_.trim = at("trim");
        l_.temperature = at("temperature");
        l_.energy = at("energy");
        l_.totalError = at("total_error");
        l_.waveAmplitude = at("wave_amplitude");
        l_.waveFrequency = at("wave_frequency");
        l_.wavePhase = at("wave_phase");
        l_.waveOut = at("wave_out");
        l_.waveTable = at("wave_table");
        l_.samples = at("samples");
        l_.sampleIndex = at("sample_index");
        l_.sampleTail = at("sample_tail");
        l_.ledFlags = at("led_flags");
        l_.adcRaw = at("adc_raw");
        l_.grid = at("grid");
        l_.axes = at("axes");
        l_.telemetry = at("telemetry");
        l_.rawWord = at("raw_word");
        l_.position24 = at("position24");
        l_.distance24 = at("distance24");
        l_.tickCount = at("tick_count");
        l_.uptime = at("uptime_ms");
        l_.filterState = at("filter_state");
        l_.tmr1 = at("TMR1");
        l_.pr1 = at("PR1");
        l_.porta = at("PORTA");
        l_.lata = at("LATA");
        l_.adcBuf = at("ADC1BUF0");
        l_.wreg0 = at("WREG0");
    }

    // The order matters. ControlLoop works on the measured value that the previous pass left,
    // Plant then moves it using this pass's output, and Flags comes last because it shows the
    // status ControlLoop has just written.
    void Tick(common::TargetMemory& m) const override {
        const std::uint64_t tick = m.ReadUnsigned(l_.tickCount, 8) + 1;
        m.Write(l_.tickCount, 8, tick);
        m.Write(l_.uptime, 4, m.ReadUnsigned(l_.uptime, 4) + 1);
        Timer(m);
        const std::int64_t out = ControlLoop(m);
        Plant(m, out);
        // Comparing with 1 instead of 0 builds the table on the very first pass, before Waveform
        // plays from it; the next rebuilds are on ticks 17 and 33.
        if (tick % kWaveRegenerateTicks == 1) {
            WaveTable(m);
        }
        Waveform(m);
        if (tick % 10 == 0) {
            Axes(m);
        }
        if (tick % 100 == 0) {
            Grid(m, tick);
        }
        Flags(m, tick, out);
    }

  private:
    void Timer(common::TargetMemory& m) const {
        const std::uint64_t period = m.ReadUnsigned(l_.pr1, 2);
        const std::uint64_t timer = m.ReadUnsigned(l_.tmr1, 2);
        // Counts from 0 up to and including PR1, so a PR1 of 9999 gives a period of 10000 passes.
        // Using >= also restarts the timer when PR1 is lowered below the current count.
        m.Write(l_.tmr1, 2, timer >= period ? 0 : timer + 1);
    }

    // A PI controller with Q15 gains: the integrator sums ki * error, the output is
    // (kp * error + integrator) >> 15, both limited to +-gains.limit.
    std::int64_t ControlLoop(common::TargetMemory& m) const {
        // The relinked build has no trim, so its address is 0 there and the term is left out.
        // Where it exists it is a signed byte added to the setpoint.
        const std::int64_t setpoint =
            m.ReadSigned(l_.setpoint, kIntSize) + (l_.trim ? m.ReadSigned(l_.trim, 1) : 0);
        const std::int64_t measured = m.ReadSigned(l_.measured, kIntSize);
        const std::int64_t kp = m.ReadSigned(l_.gains, kIntSize);
        const std::int64_t ki = m.ReadSigned(l_.gains + kIntSize, kIntSize);
        // The gains are read at offsets 0, 2 and 4, in the order kp, ki, limit of the struct. The
        // mask keeps the limit within 0 to 32767, so it is never negative for Clamp and always
        // fits a signed output.
        const std::int64_t limit =
            static_cast<std::int64_t>(m.ReadUnsigned(l_.gains + 2 * kIntSize, kIntSize) & 0x7FFF);
        const std::uint64_t status = m.ReadUnsigned(l_.status, kIntSize);
        const std::int64_t mode = m.ReadSigned(l_.mode, kIntSize);
        const std::int64_t error = setpoint - measured;

        std::int64_t integrator = m.ReadSigned(l_.integrator, 4);
        std::int64_t out = 0;
        // Three cases: automatic mode with the enable bit set regulates, manual mode passes on
        // manual_output whatever the enable bit says, and all else gives output 0.
        if (mode == kModeAuto && (status & kStatusEnabled) != 0) {
            // The integrator is held in Q15, hence the shifted limit; at most 32767 << 15, it fits
            // its four bytes. The clamp stops it from winding up while the output is at its limit.
            integrator = Clamp(integrator + ki * error, limit << kQ15Shift);
            // With setpoint 500, measured, trim and integrator 0, kp 0x4000 and ki 0x0400, the
            // integrator becomes 1024 * 500 = 512000 and the output (8192000 + 512000) >> 15 =
            // 265.
            out = (kp * error + integrator) >> kQ15Shift;
        } else if (mode == kModeManual) {
            // The integrator is left alone here, so a return to automatic mode resumes from its
            // old value.
            out = m.ReadSigned(l_.manualOutput, l_.manualOutputSize);
        } else {
            // Disabled or unknown modes forget the integral, so the controller starts afresh when
            // enabled again.
            integrator = 0;
        }
        // Must be decided before the clamp, after which the output can no longer exceed the limit.
        const bool saturated = out > limit || out < -limit;
        out = Clamp(out, limit);
        m.Write(l_.integrator, 4, static_cast<std::uint64_t>(integrator));
        m.Write(l_.output, kIntSize, static_cast<std::uint64_t>(out));
        m.Write(l_.wreg0, kIntSize, static_cast<std::uint64_t>(out));
        // Sums the error in every mode, even while the controller is off.
        m.Write(l_.totalError, 8,
                static_cast<std::uint64_t>(m.ReadSigned(l_.totalError, 8) + error));

        // Only the two result bits are rebuilt; the enable bit and the spare bits stay as they
        // were in memory.
        std::uint64_t newStatus = status & ~(kStatusSaturated | kStatusNegative);
        newStatus |= saturated ? kStatusSaturated : 0;
        newStatus |= out < 0 ? kStatusNegative : 0;
        m.Write(l_.status, kIntSize, newStatus);
        return out;
    }

    // A first-order lag with a time constant of 16 passes; filter_state keeps the remainder.
    void Plant(common::TargetMemory& m, std::int64_t out) const {
        const std::int64_t measured = m.ReadSigned(l_.measured, kIntSize);
        // The disturbance adds directly to the controller output, so the integrator has to work
        // against it.
        const std::int64_t drive = out + m.ReadSigned(l_.disturbance, 2);
        const std::int64_t sum = drive - measured + m.ReadSigned(l_.filterState, kIntSize);
        // An output of 265 from rest, without disturbance, gives sum 265: measured rises by 265 /
        // 16 = 16 and 9 is left over for the next pass.
        const std::int64_t next = Clamp(measured + sum / 16, 32767);
        m.Write(l_.measured, kIntSize, static_cast<std::uint64_t>(next));
        // Division truncates toward zero and the remainder takes the sign of sum, so -20 splits
        // into -1 and -4. Without carrying it over, differences below 16 would never move
        // measured.
        m.Write(l_.filterState, kIntSize, static_cast<std::uint64_t>(sum % 16));

        // Maps -1000 to 1000 onto 0 to 4095 and clamps what lies beyond; a measured value of 16
        // gives 1016 * 4095 / 2000 = 2080.
        const std::int64_t adc = std::clamp<std::int64_t>((next + 1000) * 4095 / 2000, 0, 4095);
        m.Write(l_.adcRaw, 2, static_cast<std::uint64_t>(adc));
        m.Write(l_.adcBuf, 2, static_cast<std::uint64_t>(adc));
        m.Write(l_.rawWord, kIntSize, static_cast<std::uint64_t>(adc));

        const float temperature = m.ReadFloat(l_.temperature);
        // The target rises by 1 for every 100 of output in either direction, and each pass closes
        // a thousandth of the gap: at output 265 the target is 27.65.
        const float target = 25.0f + static_cast<float>(std::abs(out)) / 100.0f;
        m.WriteFloat(l_.temperature, temperature + (target - temperature) * 0.001f);
        m.WriteDouble(l_.energy,
                      m.ReadDouble(l_.energy) + static_cast<double>(std::abs(out)) * 1e-3);

        // Adds an eighth of measured per pass; the integer division drops the fraction, so values
        // between -7 and 7 do not move the position.
        const std::int64_t position = m.ReadSigned(l_.position24, 3) + next / 8;
        m.Write(l_.position24, 3, static_cast<std::uint64_t>(position));
    }

    // wave_table holds wave_frequency periods of a sine of peak wave_amplitude; the program
    // rebuilds it every 16 passes, so a change of either shows within 16 ms.
    void WaveTable(common::TargetMemory& m) const {
        // The amplitude variable is unsigned, so it is capped at the largest value a signed
        // two-byte element can hold.
        const double amplitude = static_cast<double>(
            std::min<std::uint64_t>(m.ReadUnsigned(l_.waveAmplitude, kIntSize), 32767));
        const double frequency = static_cast<double>(m.ReadUnsigned(l_.waveFrequency, kIntSize));
        for (std::uint32_t i = 0; i < kWaveLength; ++i) {
            // One period spans the 64 elements at frequency 1, so an amplitude of 800 peaks at
            // element 16; at frequency 2 the first peak is at element 8.
            const double angle = 2.0 * std::numbers::pi * frequency * i / kWaveLength;
            const auto value = static_cast<std::int64_t>(std::lround(amplitude * std::sin(angle)));
            m.Write(l_.waveTable + i * kIntSize, kIntSize, static_cast<std::uint64_t>(value));
        }
    }

    // Plays the table one element per pass into wave_out and the circular buffer samples[];
    // sample_index and sample_tail name the element written next, the oldest, so that a
    // circular graph (which plots the element its tail names first) shows them in time order.
    void Waveform(common::TargetMemory& m) const {
        // The phase advances before the table is read, so a phase of 0 plays element 1 next, and
        // 63 wraps to 0. The modulo also brings back a larger value written from outside.
        const std::uint64_t phase = (m.ReadUnsigned(l_.wavePhase, kIntSize) + 1) % kWaveLength;
        m.Write(l_.wavePhase, kIntSize, phase);
        const std::int64_t value =
            m.ReadSigned(l_.waveTable + static_cast<std::uint32_t>(phase) * kIntSize, kIntSize);
        m.Write(l_.waveOut, kIntSize, static_cast<std::uint64_t>(value));

        // Limited before use, so an index changed from outside cannot lead the write past the end
        // of samples.
        const auto index =
            static_cast<std::uint32_t>(m.ReadUnsigned(l_.sampleIndex, kIntSize) % kSampleLength);
        m.Write(l_.samples + index * kIntSize, kIntSize, static_cast<std::uint64_t>(value));
        const std::uint32_t next = (index + 1) % kSampleLength;
        m.Write(l_.sampleIndex, kIntSize, next);
        // The tail is a target address and not an index: with next at 5 it is the start of samples
        // plus 10 bytes. Index and tail must move together.
        m.Write(l_.sampleTail, kPointerSize, l_.samples + next * kIntSize);
    }

    // Two axes bouncing between +-10000; telemetry copies axis 0.
    void Axes(common::TargetMemory& m) const {
        // An axis is position followed by velocity, two bytes each, matching the struct declared
        // in MakeDemoProgram.
        constexpr std::uint32_t kAxisSize = 2 * kIntSize;
        for (std::uint32_t i = 0; i < 2; ++i) {
            const std::uint32_t axis = l_.axes + i * kAxisSize;
            std::int64_t velocity = m.ReadSigned(axis + kIntSize, kIntSize);
            std::int64_t position = m.ReadSigned(axis, kIntSize) + velocity;
            // At position 9999 with velocity 3 the sum is 10002, so the axis stops at 10000 and
            // turns to velocity -3; the next call gives 9997.
            if (position > 10000 || position < -10000) {
                velocity = -velocity;
                position = Clamp(position, 10000);
            }
            m.Write(axis, kIntSize, static_cast<std::uint64_t>(position));
            m.Write(axis + kIntSize, kIntSize, static_cast<std::uint64_t>(velocity));
        }
        m.Write(l_.telemetry, 4, m.ReadUnsigned(l_.telemetry, 4) + 1);
        // One four-byte copy takes position and velocity of axis 0 together, after their update,
        // into the field behind the frame counter.
        m.Write(l_.telemetry + 4, 4, m.ReadUnsigned(l_.axes, 4));
        // Uses the size of the velocity, so the distance keeps growing when the axis runs
        // backward.
        const std::int64_t speed = std::abs(m.ReadSigned(l_.axes + kIntSize, kIntSize));
        m.Write(l_.distance24, 3,
                m.ReadUnsigned(l_.distance24, 3) + static_cast<std::uint64_t>(speed));
    }

    void Grid(common::TargetMemory& m, std::uint64_t tick) const {
        for (std::uint32_t i = 0; i < 6; ++i) {
            // Treats the 2 by 3 array as six elements in a row. Tick 100 writes 1 to 6, each later
            // call adds one, and values wrap to 0 at 100.
            m.Write(l_.grid + i * kIntSize, kIntSize, (tick / 100 + i) % 100);
        }
    }

    void Flags(common::TargetMemory& m, std::uint64_t tick, std::int64_t out) const {
        const std::uint64_t status = m.ReadUnsigned(l_.status, kIntSize);
        // Clears just the three bits computed here, so the upper five bits of led_flags survive.
        std::uint64_t leds =
            m.ReadUnsigned(l_.ledFlags, 1) & ~(kLedHeartbeat | kLedSaturated | kLedNegative);
        // The heartbeat changes every 500 passes: off up to tick 499, on from 500 to 999, then off
        // again.
        leds |= (tick / 500) % 2 != 0 ? kLedHeartbeat : 0;
        leds |= (status & kStatusSaturated) != 0 ? kLedSaturated : 0;
        leds |= out < 0 ? kLedNegative : 0;
        m.Write(l_.ledFlags, 1, leds);
        // Replaces the low three bits of LATA and keeps the others. PORTA then gets the same word,
        // so it reads back what was driven.
        const std::uint64_t port = (m.ReadUnsigned(l_.lata, 2) & ~std::uint64_t{7}) | (leds & 7);
        m.Write(l_.lata, 2, port);
        m.Write(l_.porta, 2, port);
    }

    DemoLayout l_;
};

void AddRegisters(common::ImageBuilder& b) {
    constexpr std::uint32_t kSfr = vimo::host::kRegisterKindPeripheral;
    for (std::uint32_t i = 0; i < 16; ++i) {
        // The sixteen registers lie two bytes apart, from 0 to 0x1E.
        b.Fixed(Register("WREG" + std::to_string(i), 2 * i, UInt(), kSfr));
    }
    // The 40-bit accumulators occupy three words each; the host counts them as core registers.
    b.Fixed(Register("ACCA", 0x0022, common::ScalarType(tc::kUnsignedLongLong, 6),
                     vimo::host::kRegisterKindCore));
    b.Fixed(Register("ACCB", 0x0028, common::ScalarType(tc::kUnsignedLongLong, 6),
                     vimo::host::kRegisterKindCore));
    b.Fixed(Register("SR", 0x0042, UInt(), kSfr));
    // The core control register; its bit 0x10 (accumulator saturation mode) is clear.
    b.Fixed(Register("CORCON", 0x0044, UInt(), kSfr), Bytes({0x0020}, 2));
    b.Fixed(Register("IFS0", 0x0084, UInt(), kSfr));
    common::SymbolDecl timer = Register("TMR1", 0x0100, UInt(), kSfr);
    timer.flags = vimo::host::kRegisterWordAccess;
    b.Fixed(timer);
    // Together with Timer this makes TMR1 run from 0 to 9999.
    b.Fixed(Register("PR1", 0x0102, UInt(), kSfr), Bytes({9999}, 2));
    b.Fixed(Register("T1CON", 0x0104, UInt(), kSfr), Bytes({0x8000}, 2));
    // The three clear bits are the ones Flags drives on LATA.
    b.Fixed(Register("TRISA", 0x02C0, UInt(), kSfr), Bytes({0xFFF8}, 2));
    b.Fixed(Register("PORTA", 0x02C2, UInt(), kSfr));
    b.Fixed(Register("LATA", 0x02C4, UInt(), kSfr));
    b.Fixed(Register("ADC1BUF0", 0x0300, UInt(), kSfr));
}

void AddProgramMemory(common::ImageBuilder& b) {
    common::SymbolDecl main;
    main.name = "main";
    main.address = 0x0200;
    main.type = common::FunctionType(tc::kInt);
    main.memorySpace = vimo::host::kProgramMemorySpace;
    b.Fixed(main);

    // Copied from main, so it keeps the program memory space; only name, address and type change.
    common::SymbolDecl step = main;
    step.name = "control_step";
    step.address = kControlStepAddress;
    step.type = common::FunctionType(tc::kUntyped);
    b.Fixed(step);

    common::SymbolDecl coefficients;
    coefficients.name = "coeff_table";
    coefficients.address = 0x4000;
    coefficients.type = common::ArrayType(UInt(), {8});
    coefficients.memorySpace = vimo::host::kProgramMemorySpace;
    b.Fixed(coefficients, Bytes({1, 2, 4, 8, 16, 32, 64, 128}, kIntSize));
}

void AddLabels(common::ImageBuilder& b) {
    common::SymbolDecl stack;
    stack.name = "__SP_init";
    stack.address = 0x7000;
    stack.type = common::ScalarType(tc::kUntyped, 0);
    b.Fixed(stack);

    // Copied to take over the untyped, zero-sized type of a bare label.
    common::SymbolDecl limit = stack;
    limit.name = "__SPLIM_init";
    limit.address = 0x7FFE;
    b.Fixed(limit);

    // A section marker of the assembler (type 22), which no control can bind to.
    common::SymbolDecl section = stack;
    section.name = "_data_begin";
    section.address = kGlobalsStart;
    section.type = common::ScalarType(22, 0);
    b.Fixed(section);
}

}  // namespace

// The relinked build differs in three ways: an extra array ahead of setpoint, a four-byte
// manual_output and no trim. DemoModel copes with them by looking up names, so a variable renamed
// here must be renamed in its constructor too.
common::ProgramImage MakeDemoProgram(DemoBuild build) {
    const bool relinked = build == DemoBuild::Relinked;
    common::ImageBuilder b(relinked ? "demo (relinked)" : "demo", kGlobalsStart, kAlignment);
    AddRegisters(b);
    AddProgramMemory(b);
    AddLabels(b);

    // Q15 gains (0x4000 = 0.5) and the output limit.
    const common::StructDecl gains = common::StructBuilder("pi_gains", false, kAlignment)
                                         .Field("kp", Int())
                                         .Field("ki", Int())
                                         .Field("limit", UInt())
                                         .Build();
    // The masks of the first three fields must agree with the kStatus constants, since ControlLoop
    // works on the whole word.
    const common::StructDecl status = common::StructBuilder("loop_status", false, kAlignment)
                                          .BitFields(UInt(), {{"enabled", 0x0001},
                                                              {"saturated", 0x0002},
                                                              {"negative", 0x0004},
                                                              {"spare", 0x0018}})
                                          .Build();
    const common::StructDecl axis = common::StructBuilder("axis", false, kAlignment)
                                        .Field("position", Int())
                                        .Field("velocity", Int())
                                        .Build();
    // The four-byte counter puts last at offset 4, where Axes writes its copy.
    const common::StructDecl telemetry =
        common::StructBuilder("telemetry_frame", false, kAlignment)
            .Field("frames", common::ScalarType(tc::kUnsignedLong, 4))
            .Field("last", axis.Type())
            .Build();
    const common::StructDecl word =
        common::StructBuilder("word_bytes", true, kAlignment)
            .Field("word", UInt())
            .Field("bytes", common::ArrayType(common::ScalarType(tc::kUnsignedChar, 1), {2}))
            .Build();
    for (const common::StructDecl& s : {gains, status, axis, telemetry, word}) {
        b.AddStruct(s);
    }

    if (relinked) {
        b.Global("debug_trace", common::ArrayType(UInt(), {32}));
    }
    // With measured at 0 this start value gives the controller a step of 500 to follow from the
    // first pass.
    b.Global("setpoint", Int(), Bytes({500}, kIntSize));
    b.Global("measured", Int());
    b.Global("output", Int());
    b.Global("integrator", common::ScalarType(tc::kLong, 4));
    const std::uint32_t gainsAddress =
        b.Global("gains", gains.Type(), Bytes({0x4000, 0x0400, 1000}, kIntSize));
    // Needs the address returned for gains, so gains has to be declared first.
    b.Global("active_gains", common::PointerType(gains.Type(), kPointerSize),
             Bytes({gainsAddress}, kPointerSize));
    // The enable bit and the automatic mode set on the next line together let the controller run
    // without any outside action.
    b.Global("status", status.Type(), Bytes({kStatusEnabled}, kIntSize));
    b.Global("mode", common::ScalarType(tc::kEnum, kIntSize), Bytes({kModeAuto}, kIntSize));
    if (relinked) {
        b.Global("manual_output", common::ScalarType(tc::kLong, 4));
    } else {
        b.Global("manual_output", Int());
    }
    b.Global("disturbance", common::ScalarType(tc::kShort, 2));
    if (!relinked) {
        b.Global("trim", common::ScalarType(tc::kChar, 1));
    }
    b.Global("temperature", common::ScalarType(tc::kFloat, 4),
             common::LittleEndian(std::bit_cast<std::uint32_t>(25.0f), 4));
    b.Global("energy", common::ScalarType(tc::kDouble, 8));
    b.Global("total_error", common::ScalarType(tc::kLongLong, 8));
    b.Global("wave_amplitude", UInt(), Bytes({800}, kIntSize));
    b.Global("wave_frequency", UInt(), Bytes({1}, kIntSize));
    b.Global("wave_phase", UInt());
    b.Global("wave_out", Int());
    b.Global("wave_table", common::ArrayType(Int(), {kWaveLength}));
    // The address is kept to start sample_tail at element 0 of the buffer.
    const std::uint32_t samples = b.Global("samples", common::ArrayType(Int(), {kSampleLength}));
    b.Global("sample_index", UInt());
    b.Global("sample_tail", common::PointerType(Int(), kPointerSize),
             Bytes({samples}, kPointerSize));
    const std::uint32_t leds = b.Global("led_flags", common::ScalarType(tc::kUnsignedChar, 1));
    // The compiler's bit variables over led_flags.
    for (const auto& [name, mask] :
         {std::pair{"led_heartbeat", kLedHeartbeat}, std::pair{"led_saturated", kLedSaturated}}) {
        common::SymbolDecl bit;
        bit.name = name;
        bit.address = leds;
        bit.type = common::ScalarType(tc::kUnsignedChar, 1);
        bit.storageClass = vimo::host::storage_class::kBitField;
        bit.bitMask = static_cast<std::uint32_t>(mask);
        // Placed at the address of led_flags instead of being given storage, so each bit variable
        // reads the byte that Flags writes.
        b.Fixed(bit);
    }
    b.Global("adc_raw", common::ScalarType(tc::kUnsignedShort, 2));
    // The nine characters of the text leave seven zero bytes, so the array ends as a terminated
    // string.
    std::vector<std::uint8_t> banner(16, 0);
    const std::string text = "VIMO demo";
    std::copy(text.begin(), text.end(), banner.begin());
    b.Global("banner", common::ArrayType(common::ScalarType(tc::kChar, 1), {16}), banner);
    b.Global("grid", common::ArrayType(Int(), {2, 3}));
    // Position and velocity for each axis in turn: both start at 0, axis 0 moving by 3 per update
    // and axis 1 by -2.
    b.Global("axes", common::ArrayType(axis.Type(), {2}), Bytes({0, 3, 0, -2}, kIntSize));
    b.Global("telemetry", telemetry.Type());
    b.Global("raw_word", word.Type());
    // The sizes of these counters and positions must match the widths that Tick, Plant and Axes
    // use to read and write them.
    b.Global("position24", common::ScalarType(tc::kShortLong, 3));
    b.Global("distance24", common::ScalarType(tc::kUnsignedShortLong, 3));
    b.Global("tick_count", common::ScalarType(tc::kUnsignedLongLong, 8));
    b.Global("uptime_ms", common::ScalarType(tc::kUnsignedLong, 4));
    // The plant's remainder: a static inside control_step, listed but not in the global scope.
    b.Global("filter_state", Int(), {}, vimo::host::storage_class::kStatic, kControlStepAddress);
    // Two modules each keep a static of this name; the host lists both.
    b.Global("debug_level", UInt(), Bytes({1}, kIntSize), vimo::host::storage_class::kStatic);
    b.Global("debug_level", UInt(), Bytes({2}, kIntSize), vimo::host::storage_class::kStatic);
    // Declared int[4][8] but listed with 32 bytes (an object file that lost its tail).
    b.Global("lookup", common::ArrayType(Int(), {4, 8}));
    // Applies to the symbol added last, so it must directly follow the declaration of lookup.
    b.LastSymbol().reportedSize = 32;
    // Trim gains by axis, range, direction and speed: four dimensions, the most the host gives.
    b.Global("gain_map", common::ArrayType(common::ScalarType(tc::kUnsignedChar, 1), {2, 3, 2, 2}),
             std::vector<std::uint8_t>(24, 128));

    common::ProgramImage image = b.Build();
    // The model is made after Build, when the lookups by name can find every symbol. It copies
    // addresses and keeps no reference to the image, so image and model do not hold each other
    // alive.
    image.model = std::make_shared<DemoModel>(image);
    return image;
}

}  // namespace vimo::backends::sim
