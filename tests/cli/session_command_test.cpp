#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "cli_run.h"

namespace vimo::cli::testing {
namespace {

namespace fs = std::filesystem;

const fs::path kExample = fs::path(VIMO_EXAMPLES) / "session.vimo";

TEST(CliSimSession, TheExamplePanelRunsOnTheDemoProgram) {
    // The slider writes setpoint 800 and measured 0 before the run, the boolean puts the loop
    // in automatic mode; after 30 simulated ms the refresh reads the plant on its way up. The
    // inputs write the program's own values (no manual output, the waveform's amplitude and
    // frequency, automatic mode again) and read them back in their formats.
    const CliOutcome o = RunCli("sim session " + kExample.string() + " --run-ms 30 --refresh");
    ASSERT_EQ(o.status, 0) << o.err;
    EXPECT_EQ(o.out,
              "slider 1\tsetpoint\t800\n"
              "slider 2\tmeasured\t496\n"
              "boolean 1\tmode\tON 2\n"
              "input 101\tmanual_output\t0\n"
              "input 102\twave_amplitude\t0x0320\n"
              "input 103\tdisturbance\t0.0000\n"
              "input 104\tmode\tAuto\n"
              "input 702\twave_frequency\t1\n");
    EXPECT_EQ(o.err, "");

    // Without the refresh the halt reads no controls: they show what was written.
    const CliOutcome halted = RunCli("sim session " + kExample.string() + " --run-ms 30");
    ASSERT_EQ(halted.status, 0) << halted.err;
    EXPECT_NE(halted.out.find("slider 2\tmeasured\t0\n"), std::string::npos);
}

TEST(CliSimSession, TheExampleIsItsJsonPacked) {
    const TempFolder folder;
    const fs::path packed = folder.Path("session.vimo");
    const CliOutcome o = RunCli("pack " + (fs::path(VIMO_EXAMPLES) / "session.json").string() +
                                " -o " + packed.string());
    ASSERT_EQ(o.status, 0) << o.err;
    EXPECT_EQ(ReadWholeFile(packed), ReadWholeFile(kExample));
}

// The demo's waveform table holds one period of a sine of peak 800; its sample ring gets one
// element of it per millisecond.
TEST(CliSimSession, DumpGraphsPrintsTheTableAndTheRingOldestFirst) {
    const TempFolder folder;
    const fs::path packed = folder.Path("graphs.vimo");
    ASSERT_EQ(RunCli("pack " + (fs::path(VIMO_EXAMPLES) / "graphs.json").string() + " -o " +
                     packed.string())
                  .status,
              0);
    EXPECT_EQ(ReadWholeFile(packed), ReadWholeFile(fs::path(VIMO_EXAMPLES) / "graphs.vimo"));

    const std::string rise = "78 156 232 306 377 444 508 566 618 665 706 739 766 785 796 800";
    const std::string fall = "796 785 766 739 706 665 618 566 508 444 377 306 232 156 78 0";
    const std::string sink =
        "-78 -156 -232 -306 -377 -444 -508 -566 -618 -665 -706 -739 -766 -785 -796 -800";
    const std::string climb =
        "-796 -785 -766 -739 -706 -665 -618 -566 -508 -444 -377 -306 -232 "
        "-156 -78";
    std::string zeros;
    for (int i = 0; i < 28; ++i) {
        zeros += "0 ";
    }
    // 100 ms: samples 1..100 of the table in elements 0..99; element 100, the next to be
    // written, is the oldest, so the 28 never written come first.
    const std::string ring = zeros + rise + " " + fall + " " + sink + " " + climb + " 0 " + rise +
                             " " + fall + " -78 -156 -232 -306\n";
    const std::string arrays = "graph 1\twave_table\t64 points\n0 " + rise + " " + fall + " " +
                               sink + " " + climb +
                               "\ngraph 2\tsamples, tail sample_index\t128 points\n" + ring +
                               "graph 3\tsamples, tail sample_tail\t128 points\n" + ring;
    // The simulator captures nothing: the Data Capture graph stays empty.
    const CliOutcome o = RunCli("sim session " + packed.string() + " --run-ms 100 --dump-graphs");
    ASSERT_EQ(o.status, 0) << o.err;
    EXPECT_EQ(o.out, arrays + "graph 4\twave_out\t0 points\n");
    EXPECT_EQ(o.err, "");
    // Without the option the graphs are read all the same, and not printed.
    EXPECT_EQ(RunCli("sim session " + packed.string() + " --run-ms 100").out, "");

    // The probe samples wave_out every millisecond: the 100 values the ring received.
    const CliOutcome probe = RunCli("sim session " + packed.string() +
                                    " --run-ms 100 --dump-graphs --debug-tool probe --capture "
                                    "wave_out:1");
    ASSERT_EQ(probe.status, 0) << probe.err;
    EXPECT_EQ(probe.out, arrays + "graph 4\twave_out\t100 points\n" + rise + " " + fall + " " +
                             sink + " " + climb + " 0 " + rise + " " + fall +
                             " -78 -156 -232 -306\n");
    EXPECT_EQ(probe.err, "");
}

// A Simulator Realtime Update graph gets wave_out as read at each of the simulator's reports
// (every 20 ms), which reach the pane through the plug-in object.
TEST(CliSimSession, SimulatorUpdatesReachTheGraphThroughTheTool) {
    const TempFolder folder;
    std::string json = ReadWholeFile(fs::path(VIMO_EXAMPLES) / "graphs.json");
    const std::size_t kind = json.find("\"streamingKind\": 1");
    ASSERT_NE(kind, std::string::npos);
    json.replace(kind, std::string("\"streamingKind\": 1").size(), "\"streamingKind\": 2");
    const fs::path source = folder.Path("updates.json");
    std::ofstream(source) << json;
    const fs::path packed = folder.Path("updates.vimo");
    ASSERT_EQ(RunCli("pack " + source.string() + " -o " + packed.string()).status, 0);

    const CliOutcome o = RunCli("sim session " + packed.string() + " --run-ms 100 --dump-graphs");
    ASSERT_EQ(o.status, 0) << o.err;
    EXPECT_NE(o.out.find("graph 4\twave_out\t5 points\n739 -566 -306 800 -306\n"),
              std::string::npos)
        << o.out;
}

TEST(CliSimSession, CaptureEntriesAreCheckedBeforeTheRun) {
    struct Case {
        const char* arguments;
        int status;
        const char* err;
    };
    const Case cases[] = {
        {"--debug-tool probe --capture nothing:1", 1,
         "vimo-cli sim session: --capture: no symbol nothing\n"},
        {"--capture wave_out:1", 2,
         "vimo-cli sim session: --capture: only the probe captures data (--debug-tool probe)\n"},
        {"--debug-tool probe --capture wave_out:255", 2,
         "vimo-cli sim session: --capture: 'wave_out:255' is not SYMBOL:CHANNEL or "
         "0xADDRESS/SIZE:CHANNEL with a channel "
         "from 0 to 254\n"},
        {"--debug-tool probe --capture wave_out", 2,
         "vimo-cli sim session: --capture: 'wave_out' is not SYMBOL:CHANNEL or "
         "0xADDRESS/SIZE:CHANNEL with a channel from "
         "0 to 254\n"},
        {"--debug-tool probe --capture 0xFFFFFF/2:1", 1,
         "vimo-cli sim session: --capture: capture address outside the data memory\n"},
        {"--debug-tool jtag", 2,
         "vimo-cli sim session: --debug-tool: unknown debug tool 'jtag'; the tools are "
         "simulator and probe\n"},
    };
    const std::string panel = (fs::path(VIMO_EXAMPLES) / "graphs.vimo").string();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments);
        const CliOutcome o = RunCli("sim session " + panel + " " + c.arguments);
        EXPECT_EQ(o.status, c.status);
        EXPECT_EQ(o.err.substr(0, o.err.find('\n') + 1), c.err);
    }
}

TEST(CliSimSession, AQuestionWithoutAnAnswerRefusesTheRunWithItsMessage) {
    const TempFolder folder;
    const fs::path empty = folder.Path("empty.vimo");
    ASSERT_EQ(RunCli("new --force " + empty.string()).status, 0);
    const CliOutcome refused = RunCli("sim session " + empty.string());
    EXPECT_EQ(refused.status, 1);
    EXPECT_EQ(refused.err,
              "VIMO - Vimolux: Warning: There are currenty no controls configured to modify "
              "variables in data memory. \nDo you wish to run anyway?\n"
              "vimo-cli sim session: the run was refused\n");
    EXPECT_EQ(RunCli("sim session " + empty.string() + " --answer ok").status, 0);

    const CliOutcome missing = RunCli("sim session /nonexistent/panel.vimo");
    EXPECT_EQ(missing.status, 1);
    EXPECT_EQ(missing.err,
              "vimo-cli sim session: cannot read '/nonexistent/panel.vimo': No such file or "
              "directory\n");
    EXPECT_EQ(RunCli("sim session").status, 2);
}

void WriteFile(const fs::path& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}

// A damaged panel fails on the file itself, before any run, and the message says what is wrong.
TEST(CliSimSession, ADamagedPanelFailsOnTheFileBeforeTheRun) {
    const std::string example = ReadWholeFile(kExample);
    struct Case {
        const char* name;
        std::string bytes;
        const char* problem;
    };
    const Case cases[] = {
        {"empty.vimo", "", "the file is shorter than the 416-byte header"},
        {"text.vimo", "setpoint=800\n", "the file is shorter than the 416-byte header"},
        {"first1000.vimo", example.substr(0, 1000),
         "the header gives 71 directory entries, more than the file holds"},
    };
    const TempFolder folder;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path panel = folder.Path(c.name);
        WriteFile(panel, c.bytes);
        const CliOutcome o = RunCli("sim session " + panel.string() + " --answer ok");
        EXPECT_EQ(o.status, 1);
        EXPECT_EQ(o.out, "");
        EXPECT_EQ(o.err,
                  "VIMO - Vimolux: The specified configuration file was not loaded "
                  "successfully. \n" +
                      panel.string() + ": " + c.problem + "\nvimo-cli sim session: the panel " +
                      panel.string() + " was not loaded\n");
    }
}

// --save writes the whole panel after the session, as Save As does; the records no part of
// the program owns (the remote settings: no link) come back as they were loaded, while the
// graph and input records are their panes' own.
TEST(CliSimSession, SaveWritesTheWholePanelWithTheRecordsNobodyOwnsAsLoaded) {
    std::string json = ReadWholeFile(fs::path(VIMO_EXAMPLES) / "session.json");
    // The example's own settings record of graph 2 gives way to a short one.
    const std::size_t graph2 = json.find(R"({"kind": 3, "key": 2,)");
    ASSERT_NE(graph2, std::string::npos);
    json.erase(graph2, json.find("}},", graph2) + 3 - graph2);
    const std::string hex(64, 'a');  // 32 bytes of 0xAA
    std::string extra;
    for (const char* record :
         {R"({"kind": 3, "key": 2, "hex": ["HEX", "00", "HEX"]})",
          R"({"kind": 7, "key": 4, "hex": ["HEX"]})",
          R"({"kind": 8, "key": 1, "hex": ["04c0e1000000010100", "HEX", "HEX", "HEX"]})"}) {
        std::string text = record;
        for (std::size_t at; (at = text.find("HEX")) != std::string::npos;) {
            text.replace(at, 3, hex);
        }
        extra += ",\n    " + text;
    }
    json.insert(json.rfind(']'), extra);
    const TempFolder folder;
    const fs::path source = folder.Path("carried.json");
    const fs::path panel = folder.Path("carried.vimo");
    const fs::path saved = folder.Path("saved.vimo");
    WriteFile(source, json);
    ASSERT_EQ(RunCli("pack " + source.string() + " -o " + panel.string()).status, 0);

    const CliOutcome o =
        RunCli("sim session " + panel.string() + " --run-ms 30 --save " + saved.string());
    ASSERT_EQ(o.status, 0) << o.err;
    const std::string before = ReadWholeFile(panel);
    const std::string after = ReadWholeFile(saved);
    ASSERT_EQ(after.size(), 337761u);
    // Kind 8 from 331184 (after the four graph extensions from 260160) up to the event list.
    EXPECT_TRUE(before.compare(331184, 333304 - 331184, after, 331184, 333304 - 331184) == 0);
    // Graph 2's short settings record did not load: the pane saves graph 2 at its defaults.
    EXPECT_EQ(after.substr(38740 + 3284, 8), std::string("\x02\0\0\0\x11\x27\0\0", 8));
    EXPECT_NE(before.substr(38740 + 3284, 8), after.substr(38740 + 3284, 8));
    EXPECT_NE(before.substr(331184, 8), std::string(8, '\0'));
    // The layout block names the saved file.
    EXPECT_NE(after.find(saved.string()), std::string::npos);
}

}  // namespace
}  // namespace vimo::cli::testing
