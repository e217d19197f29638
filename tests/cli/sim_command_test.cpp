/*
 * Exercises the sim subcommands symbols and run on the demo program, comparing exit status, stdout
 * and stderr. All calls go through Sim, and each run starts again from the demo's initial values,
 * so no case depends on what an earlier one set. Within a run the --set options are applied before
 * the --read names are printed, and a refused name or value turns the status to 1 without stopping
 * the rest.
 */
#include <gtest/gtest.h>

#include <string>

#include "cli_run.h"

namespace vimo::cli::testing {
namespace {

// Runs vimo-cli sim with arguments (quoted by the caller where the shell needs it).
CliOutcome Sim(const std::string& arguments) {
    return RunCli("sim " + arguments);
}

TEST(CliSim, SymbolsListsNameAddressSizeTypeAndStorageClass) {
    const CliOutcome o = Sim("symbols");
    ASSERT_EQ(o.status, 0) << o.err;
    // Finding the text at position 0 pins the heading to the start of the output. The rows below
    // begin with a newline for a like reason: the name has to open its line.
    EXPECT_EQ(o.out.rfind("NAME", 0), 0u);
    EXPECT_NE(o.out.find("\nsetpoint             0x00001000      2 0x04   2\n"), std::string::npos);
    EXPECT_NE(o.out.find("\nled_heartbeat        0x000011BC      1 0x0C   18\n"),
              std::string::npos);
    EXPECT_NE(o.out.find("\nCORCON               0x00000044"), std::string::npos);

    // The option changes how the address is shown: setpoint moves from 0x00001000 to 0xA0001000.
    const CliOutcome segmented = Sim("symbols --segmented");
    ASSERT_EQ(segmented.status, 0);
    EXPECT_NE(segmented.out.find("\nsetpoint             0xA0001000"), std::string::npos);
}

TEST(CliSim, RunAdvancesTheProgramBySimulatedMillisecondsAndPrintsValues) {
    // The single quotes are for the shell, which would otherwise take the > of -> as a redirection
    // and the brackets as a file name pattern. The uptime equals --ms because the program counts
    // simulated milliseconds, not real ones.
    const CliOutcome o =
        Sim("run --ms 250 --set setpoint=-300 --read uptime_ms setpoint 'active_gains->kp' "
            "'grid[1,2]' banner status.enabled coeff_table");
    ASSERT_EQ(o.status, 0) << o.err;
    EXPECT_EQ(o.out,
              "uptime_ms = 250\n"
              "setpoint = -300\n"
              "active_gains->kp = 16384\n"
              "grid[1,2] = 7\n"
              "banner = \"VIMO demo\"\n"
              "status.enabled = 1\n"
              "coeff_table = [1, 2, 4, 8, 16, 32, 64, 128]\n");
}

// One run of zero milliseconds: the program does not advance, so the values read are the initial
// ones or those just set. Both output streams are compared whole.
struct SetCase {
    const char* arguments;  // after "run --ms 0"
    int status;
    const char* out;
    const char* err;
};

// --set resolves names as the property pages do, writes a bit field into its own bits only, and
// refuses (leaving the variable as it was) what the variable cannot hold or what is no single
// variable; the run and the reads go on after a refusal.
TEST(CliSim, SetWritesAVariableWithinItsTypeOrRefusesIt) {
    // The bit field cases check the neighbours too. led_heartbeat is bit 0 of led_flags and
    // led_saturated bit 1, so setting only the second reads back as 2, and setting both and
    // clearing the second leaves 1. In the last case status.spare=3 with enabled cleared gives the
    // bytes 18 00: 0x18 is 3 shifted left by 3. Writing active_gains->kp shows up in gains.kp,
    // since the pointer leads to that structure; the first bytes of gains, 00 40, are kp's initial
    // 16384 in little-endian order.
    const SetCase cases[] = {
        {"--set status.enabled=0 --set status.negative=1 --set status.spare=2 "
         "--read status.enabled status.negative status.spare status.saturated",
         0, "status.enabled = 0\nstatus.negative = 1\nstatus.spare = 2\nstatus.saturated = 0\n",
         ""},
        {"--set led_saturated=1 --read led_heartbeat led_saturated led_flags", 0,
         "led_heartbeat = 0\nled_saturated = 1\nled_flags = 2\n", ""},
        {"--set led_heartbeat=1 --set led_saturated=1 --set led_saturated=0 --read led_flags", 0,
         "led_flags = 1\n", ""},
        {"--set 'axes[1].position=-0x10' --set 'active_gains->kp=0x7FFF' --set 'grid[1,2]=-5' "
         "--set trim=-128 --set tick_count=0xFFFFFFFFFFFFFFFF --set temperature=-1.5e2 "
         "--set energy=2.25 --read 'axes[1].position' 'axes[1].velocity' gains.kp 'grid[1,2]' "
         "trim tick_count temperature energy",
         0,
         "axes[1].position = -16\naxes[1].velocity = -2\ngains.kp = 32767\ngrid[1,2] = -5\n"
         "trim = -128\ntick_count = 18446744073709551615\ntemperature = -150\nenergy = 2.25\n",
         ""},
        {"--set setpoint=99999 --set trim=300 --set status.spare=4 --set led_saturated=2 "
         "--read setpoint trim status.spare led_flags",
         1, "setpoint = 500\ntrim = 0\nstatus.spare = 0\nled_flags = 0\n",
         "vimo-cli sim run: --set setpoint=99999: 99999 is out of range; setpoint is a signed "
         "16-bit integer (-32768..32767)\n"
         "vimo-cli sim run: --set trim=300: 300 is out of range; trim is a signed 8-bit integer "
         "(-128..127)\n"
         "vimo-cli sim run: --set status.spare=4: 4 is out of range; status.spare is an unsigned "
         "2-bit bit field (0..3)\n"
         "vimo-cli sim run: --set led_saturated=2: 2 is out of range; led_saturated is an "
         "unsigned 1-bit bit field (0..1)\n"},
        {"--set setpoint=1.5 --set setpoint=abc --set temperature=abc --set temperature=1e39 "
         "--read setpoint temperature",
         1, "setpoint = 500\ntemperature = 25\n",
         "vimo-cli sim run: --set setpoint=1.5: '1.5' is not an integer; setpoint is a signed "
         "16-bit integer (-32768..32767)\n"
         "vimo-cli sim run: --set setpoint=abc: 'abc' is not an integer; setpoint is a signed "
         "16-bit integer (-32768..32767)\n"
         "vimo-cli sim run: --set temperature=abc: 'abc' is not a number; temperature is a float "
         "(-3.40282e+38..3.40282e+38)\n"
         "vimo-cli sim run: --set temperature=1e39: 1e39 is out of range; temperature is a float "
         "(-3.40282e+38..3.40282e+38)\n"},
        {"--set gains=1 --set 'axes[0]=1' --set coeff_table=1 --set 'grid[1]=1' "
         "--read gains coeff_table",
         1, "gains = {00 40 00 04 E8 03}\ncoeff_table = [1, 2, 4, 8, 16, 32, 64, 128]\n",
         "vimo-cli sim run: --set gains=1: gains is a structure, which is set member by member\n"
         "vimo-cli sim run: --set axes[0]=1: axes[0] is a structure, which is set member by "
         "member\n"
         "vimo-cli sim run: --set coeff_table=1: coeff_table is an array, which is set element "
         "by element\n"
         "vimo-cli sim run: --set grid[1]=1: grid[1] is an array, which is set element by "
         "element\n"},
        {"--set nope=1 --set filter_state=1 --read nope filter_state", 1, "",
         "vimo-cli sim run: nope: no such symbol\nvimo-cli sim run: filter_state: not in scope\n"
         "vimo-cli sim run: nope: no such symbol\nvimo-cli sim run: filter_state: not in "
         "scope\n"},
        {"--segmented --set setpoint=-7 --set status.enabled=0 --set status.spare=3 "
         "--read setpoint status",
         0, "setpoint = -7\nstatus = {18 00}\n", ""},
    };
    // Comparing stderr exactly also fixes the order of the messages: one for each refused --set as
    // given, then those of --read. A name that cannot be resolved is therefore reported twice when
    // it is both set and read, as nope is.
    for (const SetCase& c : cases) {
        const CliOutcome o = Sim(std::string("run --ms 0 ") + c.arguments);
        EXPECT_EQ(o.status, c.status) << c.arguments << "\n" << o.err;
        EXPECT_EQ(o.out, c.out) << c.arguments;
        EXPECT_EQ(o.err, c.err) << c.arguments;
    }
}

TEST(CliSim, BadNamesAndArgumentsAreReported) {
    // The two bad names come first, so the uptime line proves that reading goes on past them and
    // that errors stay out of stdout.
    const CliOutcome unknown = Sim("run --ms 1 --read nope filter_state uptime_ms");
    EXPECT_EQ(unknown.status, 1);
    EXPECT_EQ(unknown.out, "uptime_ms = 1\n");
    EXPECT_NE(unknown.err.find("nope: no such symbol"), std::string::npos);
    EXPECT_NE(unknown.err.find("filter_state: not in scope"), std::string::npos);
    // These names do resolve, unlike nope, but their symbols have a size of 0 and so no value to
    // print.
    const CliOutcome label = Sim("run --ms 1 --read main __SP_init");
    EXPECT_EQ(label.status, 1);
    EXPECT_NE(label.err.find("main: cannot read its 0 bytes"), std::string::npos);
    EXPECT_NE(label.err.find("__SP_init: cannot read its 0 bytes"), std::string::npos);

    // Malformed command lines give 2. The name in the last check below is well formed and fails
    // only when looked up in the program, which gives 1.
    for (const char* args : {"", "fly", "run", "run --ms", "run --ms -5", "run --ms 12x",
                             "run --ms 99999999", "run --ms 1 --set x", "symbols --ms 3"}) {
        EXPECT_EQ(Sim(args).status, 2) << args;
    }
    EXPECT_EQ(Sim("run --ms 1 --set nope=1").status, 1);
}

}  // namespace
}  // namespace vimo::cli::testing
