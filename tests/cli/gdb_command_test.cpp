/*
 * Runs the gdb command of vimo-cli against real GDB servers and checks the printed values, the
 * symbol tree and the exit status. Serve starts a gdbserver on a native test program, and Gdb
 * builds the command line from the server's address, the ELF file and an action. The server object
 * has to live until the command has returned. One test uses QEMU with a firmware image instead,
 * and the usage errors need no server at all. Status 0 means success, 2 wrong usage and 3 a
 * connection that could not be made.
 */
#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "cli_run.h"
#include "vimo/peers/gdb_server_peer.h"
#include "vimo/peers/loopback_port.h"
#include "vimo/peers/qemu_peer.h"

namespace vimo::cli::testing {
namespace {

// The default for both Serve and Gdb. The server has to run the same program that --elf names,
// because the symbols come from that file and the values from the running process.
const std::string kProgram = std::string(VIMO_TEST_PROGRAMS_DIR) + "/globals_dwarf5";

// gdbserver --once serving the native test program (stopped at its entry, its globals as
// initialised); the peer kills the program and the server at the end.
std::unique_ptr<peers::GdbServerPeer> Serve(const std::string& program = kProgram) {
    // ASSERT_TRUE would not compile in a function that returns a value, so a failed start is
    // reported here and gives nullptr. Callers must check for that before they dereference the
    // result.
    auto started = peers::GdbServerPeer::Start(program);
    EXPECT_TRUE(started.ok()) << started.error().message;
    return started.ok() ? std::move(started).value() : nullptr;
}

// The action goes into a shell command as it stands, so a name with -> needs single quotes from
// the caller: without them the shell would take > as a redirection and write to a file named y for
// g_ppoint->y.
CliOutcome Gdb(const peers::GdbServerPeer& server, const std::string& action,
               const std::string& program = kProgram) {
    return RunCli("gdb " + server.address() + " --elf " + program + " " + action);
}

// Names as the property pages write them, read from the program's ELF, through gdbserver.
TEST(CliGdb, ReadsMembersElementsBitFieldsAndMembersThroughPointersByName) {
    const auto server = Serve();
    ASSERT_NE(server, nullptr);
    const CliOutcome o = Gdb(*server,
                             "read g_s.in.a g_matrix[1][2] g_matrix[2,3] g_flags.level "
                             "g_flags.delta 'g_ppoint->y' 'g_ptrs[1]->x' g_uint g_double");
    EXPECT_EQ(o.status, 0) << o.err;
    // Each name is printed as it was typed, in either style of index. The values also show that
    // types are respected: g_flags.delta is a bit field that keeps its sign, and g_uint would be
    // -1294967296 if it were read as a signed 32-bit number.
    EXPECT_EQ(o.out,
              "g_s.in.a = -2\n"
              "g_matrix[1][2] = 12\n"
              "g_matrix[2,3] = 23\n"
              "g_flags.level = 291\n"
              "g_flags.delta = -3\n"
              "g_ppoint->y = 4\n"
              "g_ptrs[1]->x = 5\n"
              "g_uint = 3000000000\n"
              "g_double = 2.25\n");
}

TEST(CliGdb, RunWritesBeforeTheRunAndReadsAfterTheHalt) {
    const auto server = Serve();
    ASSERT_NE(server, nullptr);
    // Each assignment takes its own --set, while one --read takes several names. The expected
    // values hold only as long as the program itself leaves these globals alone while it runs.
    const CliOutcome o = Gdb(*server,
                             "run --ms 50 --set g_short=777 --set g_flags.mode=2 "
                             "--set g_points[2].y=-9 --read g_short g_flags g_flags.mode "
                             "g_flags.level g_points[2].y");
    EXPECT_EQ(o.status, 0) << o.err;
    // The other bits of the word keep their values (ready 1, level 0x123).
    EXPECT_NE(o.out.find("g_short = 777\n"), std::string::npos) << o.out;
    // g_flags is also read as a whole, but its printed form is not checked, so the output is
    // searched line by line instead of being compared in full.
    EXPECT_NE(o.out.find("g_flags.mode = 2\n"), std::string::npos) << o.out;
    EXPECT_NE(o.out.find("g_flags.level = 291\n"), std::string::npos) << o.out;
    EXPECT_NE(o.out.find("g_points[2].y = -9\n"), std::string::npos) << o.out;
}

TEST(CliGdb, AWriteIsReadBackByTheNextConnection) {
    // Serve does not fit here, as its server takes a single connection and the program has to live
    // on for a second one. first stays in scope because its process id is needed for attaching
    // again.
    auto started = peers::GdbServerPeer::StartAndAttach(kProgram);
    ASSERT_TRUE(started.ok()) << started.error().message;
    const auto first = std::move(started).value();
    const CliOutcome written = Gdb(*first, "write g_s.id=4711 g_matrix[0][3]=-30");
    EXPECT_EQ(written.status, 0) << written.err;
    // A successful write prints nothing.
    EXPECT_EQ(written.out, "");
    // The program runs on after the detach; a second server attaches to it.
    auto again = peers::GdbServerPeer::Attach(first->program_pid());
    ASSERT_TRUE(again.ok()) << again.error().message;
    const CliOutcome read = Gdb(*again.value(), "read g_s.id g_matrix[0][3]");
    EXPECT_EQ(read.status, 0) << read.err;
    // The second vimo-cli process shares nothing with the first but the program, so these values
    // can only come from the program's memory.
    EXPECT_EQ(read.out, "g_s.id = 4711\ng_matrix[0][3] = -30\n");
}

// The tree a property page shows, for the structures, arrays and pointers of globals.c, written
// from its source: each item's full name (indented by depth) and element size, the same for
// both versions of the debug information.
class CliGdbSymbols : public ::testing::TestWithParam<const char*> {};

TEST_P(CliGdbSymbols, TheTreeHasTheItemsOfTheProgramsSource) {
    const std::string program = std::string(VIMO_TEST_PROGRAMS_DIR) + "/" + GetParam();
    // The server runs the program of this parameter, and the same path goes to --elf below, so the
    // debug information read is that of the version under test.
    const auto server = Serve(program);
    ASSERT_NE(server, nullptr);
    const CliOutcome o = Gdb(*server, "symbols --tree", program);
    ASSERT_EQ(o.status, 0) << o.err;
    // Two spaces stand for each level of depth. For an array the size is that of one element, not
    // of the whole: g_matrix shows 2 at every level.
    const char* const expected[][2] = {
        {"g_s", "24"},
        {"  g_s.id", "4"},
        {"  g_s.in", "4"},
        {"    g_s.in.a", "2"},
        {"    g_s.in.b", "1"},
        {"  g_s.raw", "4"},
        {"  g_s.asFloat", "4"},
        {"  g_s.gain", "8"},
        {"g_flags", "8"},
        {"  g_flags.ready", "1"},
        {"  g_flags.mode", "1"},
        {"  g_flags.level", "2"},
        {"  g_flags.count", "2"},
        {"  g_flags.delta", "1"},
        {"  g_flags.tail", "1"},
        {"  g_flags.small", "1"},
        {"g_matrix", "2"},
        {"  g_matrix[1]", "2"},
        {"    g_matrix[1,2]", "2"},
        {"g_points", "8"},
        {"  g_points[2]", "8"},
        {"    g_points[2].y", "4"},
        {"g_ppoint", "8"},
        {"  g_ppoint->x", "4"},
        {"  g_ppoint->y", "4"},
        {"g_ptrs", "8"},
        {"  g_ptrs[1]", "8"},
        {"    g_ptrs[1]->x", "4"},
    };
    std::vector<std::string> lines;
    std::istringstream in(o.out);
    for (std::string line; std::getline(in, line);) {
        lines.push_back(line);
    }
    // Each expected item is looked for in all lines, so neither the order of the output nor
    // further items matter.
    for (const auto& [name, size] : expected) {
        bool found = false;
        for (const std::string& line : lines) {
            // A line holds the name, the address and the size, split at white space. The address
            // is read only to step over it.
            std::istringstream fields(line.substr(std::string(name).find_first_not_of(' ')));
            std::string itemName, address, itemSize;
            fields >> itemName >> address >> itemSize;
            const std::size_t indent = line.find_first_not_of(' ');
            // The line's own indent is put back before the name, so an item at the wrong depth
            // does not match: "    g_s.in.a" needs exactly four spaces.
            found = found || (line.substr(0, indent) + itemName == name && itemSize == size);
        }
        EXPECT_TRUE(found) << name << " of " << size << " bytes\n" << o.out;
    }
    // Shapes the host cannot describe are not in the tree.
    for (const char* left : {"g_ldouble", "g_five", "g_wide.across"}) {
        EXPECT_EQ(o.out.find(std::string("\n") + left + " "), std::string::npos) << left;
    }
}

// Each value names a program in VIMO_TEST_PROGRAMS_DIR. A program added here needs the same
// globals, since one table of expected items serves them all.
INSTANTIATE_TEST_SUITE_P(DwarfVersions, CliGdbSymbols,
                         ::testing::Values("globals_dwarf4", "globals_dwarf5"));

TEST(CliGdb, AClosedPortEndsWithStatus3) {
    const auto port = peers::FreeLoopbackPort();
    ASSERT_TRUE(port.ok()) << port.error().message;
    // The ELF file is a real one, so that it is the connection that fails. Status 3 tells this
    // apart from wrong usage, which gives 2.
    const CliOutcome o = RunCli("gdb 127.0.0.1:" + std::to_string(port.value()) + " --elf " +
                                kProgram + " read g_int");
    EXPECT_EQ(o.status, 3);
    EXPECT_EQ(o.out, "");
    EXPECT_NE(o.err.find("vimo-cli gdb: "), std::string::npos) << o.err;
}

// The reset command is the server's own (QEMU: system_reset); every action takes it, and --help
// names it.
TEST(CliGdb, TakesTheServersResetCommand) {
    auto started = peers::QemuPeer::Start(VIMO_FIRMWARE_MPS2_AN385);
    ASSERT_TRUE(started.ok()) << started.error().message;
    const auto qemu = std::move(started).value();
    // QEMU and --elf get the same firmware image, so the address found for setpoint fits the
    // running program.
    const CliOutcome o = RunCli("gdb " + qemu->gdb_address() + " --elf " +
                                VIMO_FIRMWARE_MPS2_AN385 + " --reset system_reset read setpoint");
    EXPECT_EQ(o.status, 0) << o.err;
    // Stdout is compared in full, so an answer of the server to the reset command may not appear
    // in it.
    EXPECT_EQ(o.out, "setpoint = 0\n");
    const CliOutcome help = RunCli("gdb --help");
    EXPECT_NE(help.out.find("--reset CMD"), std::string::npos) << help.out;
}

TEST(CliGdb, WrongUsageIsRefusedBeforeConnecting) {
    // Neither the ELF file p nor a server on port 1 has to exist. A command that got as far as a
    // refused connection would end with 3 instead of 2.
    const struct {
        const char* arguments;
        const char* message;
    } cases[] = {
        {"gdb 127.0.0.1:1 read x", "the option --elf PROGRAM.elf is required"},
        {"gdb 127.0.0.1:1 --elf p fly",
         "unknown action 'fly'; the actions are symbols, read, "
         "write, run and session"},
        {"gdb 127.0.0.1:1 --elf p read", "missing NAME"},
        {"gdb 127.0.0.1:1 --elf p write x", "write: 'x' is not NAME=VALUE"},
        {"gdb 127.0.0.1:1 --elf p run", "the option --ms N is required"},
        {"gdb 127.0.0.1:1 --elf p read x --tree", "option '--tree' is not one of read's"},
        {"gdb 127.0.0.1:1 --elf p symbols extra", "unexpected argument 'extra'"},
        {"gdb 127.0.0.1:1 --elf p --baud fast symbols",
         "--baud: 'fast' is not a speed in bits per second (a whole number above 0)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.arguments);
        const CliOutcome o = RunCli(c.arguments);
        EXPECT_EQ(o.status, 2);
        // Only the first line of stderr is compared, so whatever follows it may change freely.
        // Without a newline, find returns npos and the whole text is compared.
        EXPECT_EQ(o.err.substr(0, o.err.find('\n')), std::string("vimo-cli gdb: ") + c.message);
    }
}

}  // namespace
}  // namespace vimo::cli::testing
