/*
 * Checks how serial devices get the numbers 1 to 23, against a temporary folder that stands in for
 * the device folder. A test fills the folder with files and links, sets which ttyS ports exist and
 * which environment values are seen, and then asks a table built on them. Overrides claim their
 * numbers first; the scan deals the remaining numbers to stable links, USB devices and real UARTs,
 * in that order. The table calls back into the fake, so the fake has to outlive it. The last test
 * leaves the fake predicate aside and asks the real driver check.
 */
#include "vimo/remote/port_table.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <ostream>
#include <set>
#include <string>
#include <vector>

namespace vimo::remote {

// Found by GoogleTest in the namespace of PortEntry, so failures show the entries.
void PrintTo(const PortEntry& entry, std::ostream* out) {
    *out << entry.number << ": " << entry.path;
}

namespace {

// A device folder of regular files and links in a temporary folder, removed at the end; the
// ttyS ports that "exist" and the environment are the test's own.
class FakeDevices {
  public:
    FakeDevices() {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "vimo-ports-XXXXXX").string();
        // mkdtemp writes the final name into pattern itself, so pattern is the folder's path only
        // after success. On failure root_ stays empty, which ok() reports.
        if (mkdtemp(pattern.data()) != nullptr) {
            root_ = pattern;
        }
    }
    ~FakeDevices() {
        std::error_code ignored;  // a folder left behind harms no later test
        std::filesystem::remove_all(root_, ignored);
    }
    // A copy would remove the same folder a second time, and the callbacks handed out by Table()
    // hold this object's address.
    FakeDevices(const FakeDevices&) = delete;
    FakeDevices& operator=(const FakeDevices&) = delete;

    // Assert this before touching the folder: with an empty root_, "@/ttyS0" would become
    // "/ttyS0", a path outside the test's own folder.
    bool ok() const { return !root_.empty(); }
    // "@/name" for root/name, so tables can be written before the folder exists.
    std::string Path(const std::string& name) const {
        // Dropping just the "@" keeps the slash as separator. Names without the prefix pass
        // unchanged, so "/dev/vimo-no-such-tty" and the empty value stay as written.
        return name.rfind("@/", 0) == 0 ? root_ + name.substr(1) : name;
    }

    void Add(const std::string& name) {
        std::filesystem::create_directories(std::filesystem::path(Path("@/" + name)).parent_path());
        std::ofstream(Path("@/" + name)).put('\n');
    }
    void Remove(const std::string& name) { std::filesystem::remove(Path("@/" + name)); }
    // A link as udev makes them: relative, ../../ttyUSB0.
    void Link(const std::string& name, const std::string& target) {
        std::filesystem::create_directories(std::filesystem::path(Path("@/" + name)).parent_path());
        std::filesystem::create_symlink(target, Path("@/" + name));
    }

    // The callbacks read real and environment when they are called, so changes made after this
    // call still reach the table. The object must stay alive as long as the table does.
    PortTable Table() {
        PortTableSource source;
        source.root = root_;
        source.isRealSerialPort = [this](const std::string& path) {
            asked.insert(path);
            // Matched by file name alone, so tests can list "ttyS1" without knowing the temporary
            // folder.
            return real.count(std::filesystem::path(path).filename().string()) != 0;
        };
        source.environment = [this](const std::string& name) -> std::optional<std::string> {
            const auto found = environment.find(name);
            // An unset variable gives nullopt, while one set to nothing gives an empty string; the
            // table has to treat both as no override.
            if (found == environment.end()) {
                return std::nullopt;
            }
            return Path(found->second);
        };
        return PortTable(std::move(source));
    }

    std::vector<PortEntry> Entries(const std::vector<std::pair<std::uint32_t, std::string>>& rows) {
        std::vector<PortEntry> entries;
        for (const auto& [number, name] : rows) {
            entries.push_back({number, Path(name)});
        }
        return entries;
    }

    std::set<std::string> real;                      // ttyS names whose port exists
    std::map<std::string, std::string> environment;  // values may use "@/"
    std::set<std::string> asked;                     // paths the predicate was asked about

  private:
    std::string root_;
};

// An empty result comes about in two ways: a folder whose only ttyS entry has no port behind it,
// and a folder that does not exist.
TEST(PortTableTest, NoPortAtAllGivesNothing) {
    FakeDevices devices;
    ASSERT_TRUE(devices.ok());
    devices.Add("tty0");
    devices.Add("ttyS0");  // a slot without a port
    const PortTable table = devices.Table();
    EXPECT_TRUE(table.Scan().empty());
    EXPECT_EQ(table.PathOf(1), std::nullopt);
    EXPECT_EQ(table.NumberOf(devices.Path("@/ttyS0")), std::nullopt);

    PortTableSource missing;
    missing.root = devices.Path("@/no-such-folder");
    // Says yes to everything, so the empty result can come only from the missing folder.
    missing.isRealSerialPort = [](const std::string&) { return true; };
    missing.environment = [](const std::string&) { return std::nullopt; };
    EXPECT_TRUE(PortTable(missing).Scan().empty());
}

// A device reached through a by-id link is listed once, under the link: ttyACM0 and ttyUSB1 do not
// come back under their own names. The link to the absent ttyUSB7 uses up no number. ttyUSB2 comes
// before ttyUSB10 because the digits compare as a number, and names such as "ttyUSB" and
// "ttyACM0.lock" are left out as they are not a prefix followed by digits alone.
TEST(PortTableTest, StableNamesFirstThenUsbInNaturalOrderThenRealUarts) {
    FakeDevices devices;
    ASSERT_TRUE(devices.ok());
    for (const char* name :
         {"ttyACM0", "ttyACM1", "ttyUSB1", "ttyUSB10", "ttyUSB2", "ttyS0", "ttyS1", "ttyS10",
          "ttyS2", "ttyUSB", "ttyACM0.lock", "tty0", "ttyprintk", "ttySAC0"}) {
        devices.Add(name);
    }
    devices.Link("serial/by-id/usb-FTDI_FT232R-if00-port0", "../../ttyUSB1");
    devices.Link("serial/by-id/usb-Arduino_Uno-if00", "../../ttyACM0");
    devices.Link("serial/by-id/usb-Gone_Adapter-if00", "../../ttyUSB7");  // unplugged
    devices.real = {"ttyS1", "ttyS10"};

    EXPECT_EQ(devices.Table().Scan(), devices.Entries({
                                          {1, "@/serial/by-id/usb-Arduino_Uno-if00"},
                                          {2, "@/serial/by-id/usb-FTDI_FT232R-if00-port0"},
                                          {3, "@/ttyACM1"},
                                          {4, "@/ttyUSB2"},
                                          {5, "@/ttyUSB10"},
                                          {6, "@/ttyS1"},
                                          {7, "@/ttyS10"},
                                      }));
    // Only ttyS<number> names are put to the driver.
    EXPECT_EQ(devices.asked,
              (std::set<std::string>{devices.Path("@/ttyS0"), devices.Path("@/ttyS1"),
                                     devices.Path("@/ttyS10"), devices.Path("@/ttyS2")}));
}

// Thirty devices compete for 23 numbers: ttyUSB0 to ttyUSB22 get them and the rest are dropped.
// ttyS0 would be real, but it is not even asked about, since the UARTs come last.
TEST(PortTableTest, NumbersEndAt23) {
    FakeDevices devices;
    ASSERT_TRUE(devices.ok());
    for (int k = 0; k < 30; ++k) {
        devices.Add("ttyUSB" + std::to_string(k));
    }
    devices.Add("ttyS0");
    devices.real = {"ttyS0"};
    const std::vector<PortEntry> entries = devices.Table().Scan();
    ASSERT_EQ(entries.size(), 23u);
    EXPECT_EQ(entries.front(), (PortEntry{1, devices.Path("@/ttyUSB0")}));
    EXPECT_EQ(entries.back(), (PortEntry{23, devices.Path("@/ttyUSB22")}));
    EXPECT_TRUE(devices.asked.empty()) << "no number was left for a UART";
}

// An overridden device leaves the scan under all its names, and the others close up around the
// taken numbers. With COM3 set to ttyUSB0, the by-id link to it goes too, so ttyACM0 moves to 1
// and ttyUSB1 to 2. An override that loses its number to the environment puts its device back into
// the scan: ttyACM0 then appears as 3.
TEST(PortTableTest, OverridesTakeTheirNumberAndTheirDeviceOutOfTheScan) {
    struct Case {
        const char* name;
        std::map<std::string, std::string> environment;
        std::vector<std::pair<std::uint32_t, std::string>> program;  // SetOverride in this order
        std::vector<std::pair<std::uint32_t, std::string>> expected;
    };
    // The tree of every case: ttyACM0, ttyUSB0, ttyUSB1 and a by-id link usb-FTDI-port0 to
    // ttyUSB0, which the plain scan lists as 1 by-id, 2 ttyACM0, 3 ttyUSB1.
    const Case cases[] = {
        {"environment",
         {{"VIMO_COM3", "@/ttyUSB0"}},
         {},
         {{1, "@/ttyACM0"}, {2, "@/ttyUSB1"}, {3, "@/ttyUSB0"}}},
        {"program",
         {},
         {{2, "@/ttyACM0"}},
         {{1, "@/serial/by-id/usb-FTDI-port0"}, {2, "@/ttyACM0"}, {3, "@/ttyUSB1"}}},
        {"the environment wins a number both name",
         {{"VIMO_COM1", "@/ttyUSB1"}},
         {{1, "@/ttyACM0"}},
         {{1, "@/ttyUSB1"}, {2, "@/serial/by-id/usb-FTDI-port0"}, {3, "@/ttyACM0"}}},
        {"an override through a link drops the link and its target",
         {},
         {{5, "@/serial/by-id/usb-FTDI-port0"}},
         {{1, "@/ttyACM0"}, {2, "@/ttyUSB1"}, {5, "@/serial/by-id/usb-FTDI-port0"}}},
        {"a device not plugged in keeps its number",
         {{"VIMO_COM4", "/dev/vimo-no-such-tty"}},
         {},
         {{1, "@/serial/by-id/usb-FTDI-port0"},
          {2, "@/ttyACM0"},
          {3, "@/ttyUSB1"},
          {4, "/dev/vimo-no-such-tty"}}},
        {"two overrides of one device: the later is dropped",
         {{"VIMO_COM2", "@/ttyUSB0"}},
         {{7, "@/ttyUSB0"}},
         {{1, "@/ttyACM0"}, {2, "@/ttyUSB0"}, {3, "@/ttyUSB1"}}},
        {"an empty value, numbers outside 1..23 and a cleared override are none",
         {{"VIMO_COM1", ""}, {"VIMO_COM0", "@/ttyUSB1"}, {"VIMO_COM24", "@/ttyUSB1"}},
         {{0, "@/ttyUSB1"}, {24, "@/ttyUSB1"}, {3, "@/ttyUSB1"}, {3, ""}},
         {{1, "@/serial/by-id/usb-FTDI-port0"}, {2, "@/ttyACM0"}, {3, "@/ttyUSB1"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FakeDevices devices;
        ASSERT_TRUE(devices.ok());
        for (const char* name : {"ttyACM0", "ttyUSB0", "ttyUSB1"}) {
            devices.Add(name);
        }
        devices.Link("serial/by-id/usb-FTDI-port0", "../../ttyUSB0");
        devices.environment = c.environment;
        PortTable table = devices.Table();
        // Order matters in the last case, where the empty path for 3 must come after the path it
        // clears.
        for (const auto& [number, path] : c.program) {
            table.SetOverride(number, devices.Path(path));
        }
        EXPECT_EQ(table.Scan(), devices.Entries(c.expected));
    }
}

// While overridden, the device is COM4. Once cleared it is dealt a number like the others and,
// being alone, becomes 1.
TEST(PortTableTest, ClearOverrideGivesTheNumberBackToTheScan) {
    FakeDevices devices;
    ASSERT_TRUE(devices.ok());
    devices.Add("ttyACM0");
    PortTable table = devices.Table();
    table.SetOverride(4, devices.Path("@/ttyACM0"));
    EXPECT_EQ(table.PathOf(4), devices.Path("@/ttyACM0"));
    table.ClearOverride(4);
    EXPECT_EQ(table.Scan(), devices.Entries({{1, "@/ttyACM0"}}));
}

// Numbers are positions in the current list, not the digits of the name: ttyUSB3 starts as 1,
// moves to 2 when ttyACM0 appears, and leaves 2 empty again when ttyACM0 goes. A number kept
// across a change can therefore mean another device.
TEST(PortTableTest, EachQuestionReadsTheFolderAgain) {
    FakeDevices devices;
    ASSERT_TRUE(devices.ok());
    devices.Add("ttyUSB3");
    const PortTable table = devices.Table();
    EXPECT_EQ(table.PathOf(1), devices.Path("@/ttyUSB3"));
    devices.Add("ttyACM0");
    EXPECT_EQ(table.PathOf(1), devices.Path("@/ttyACM0"));
    EXPECT_EQ(table.PathOf(2), devices.Path("@/ttyUSB3"));
    devices.Remove("ttyACM0");
    EXPECT_EQ(table.PathOf(2), std::nullopt);
}

TEST(PortTableTest, NumberOfMatchesThroughLinks) {
    FakeDevices devices;
    ASSERT_TRUE(devices.ok());
    devices.Add("ttyUSB0");
    devices.Add("ttyACM0");
    devices.Link("serial/by-id/usb-Board-if00", "../../ttyACM0");
    // Not a name the scan lists; it gets a number only because it resolves to the same device as
    // entry 1.
    devices.Link("my-board", "ttyACM0");
    const PortTable table = devices.Table();
    ASSERT_EQ(table.PathOf(1), devices.Path("@/serial/by-id/usb-Board-if00"));
    for (const char* path : {"@/serial/by-id/usb-Board-if00", "@/ttyACM0", "@/my-board"}) {
        SCOPED_TRACE(path);
        EXPECT_EQ(table.NumberOf(devices.Path(path)), 1u);
    }
    EXPECT_EQ(table.NumberOf(devices.Path("@/ttyUSB0")), 2u);
    EXPECT_EQ(table.NumberOf(devices.Path("@/ttyUSB9")), std::nullopt);
}

TEST(PortTableTest, LabelsNameThePortAndItsDevice) {
    EXPECT_EQ(PortLabel({3, "/dev/ttyACM0"}), "COM3 (/dev/ttyACM0)");
    EXPECT_EQ(PortLabel({1, "/dev/serial/by-id/usb-FTDI_FT232R_USB_UART_A1-if00-port0"}),
              "COM1 (/dev/serial/by-id/usb-FTDI_FT232R_USB_UART_A1-if00-port0)");
    EXPECT_EQ(PortLabel({23, "/dev/ttyS0"}), "COM23 (/dev/ttyS0)");
}

// Asks the real check with things that are not UARTs: a plain file with a fitting name, a live
// terminal with no serial hardware, a device of another kind and a path that does not exist.
TEST(PortTableTest, TheDriverKnowsNoPortBehindAFileOrAPseudoTerminal) {
    FakeDevices devices;
    ASSERT_TRUE(devices.ok());
    devices.Add("ttyS0");
    const int master = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    ASSERT_NE(master, -1);
    // Until the slave is granted and unlocked it cannot be opened, and a false answer would then
    // say nothing about how terminals are judged.
    ASSERT_EQ(grantpt(master), 0);
    ASSERT_EQ(unlockpt(master), 0);
    const std::string slave = ptsname(master);
    for (const std::string& path :
         {devices.Path("@/ttyS0"), slave, std::string("/dev/null"), devices.Path("@/absent")}) {
        SCOPED_TRACE(path);
        EXPECT_FALSE(SerialDriverHasPort(path));
    }
    // Closed only after the loop, because the slave goes away with its master.
    close(master);
}

}  // namespace
}  // namespace vimo::remote
