// The plug-in object with the input pane StandardPaneFactory makes, in the headless host on the
// simulated target: the whole panel's save and load go through the pane, whose loaded input
// reaches the target.

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <memory>
#include <string>

#include "sim_sliders.h"
#include "simulated_tool_test.h"

namespace vimo::core {
namespace {

namespace fs = std::filesystem;

// The standard factory's panes, keeping the input pane for the test.
class InputPaneFactory final : public PaneFactory {
  public:
    std::shared_ptr<ControlPaneOperations> CreateControlPane(const PaneContext& context) override {
        // The pane goes both to the caller and into a member, so the test shares ownership of the
        // very object the tool works with.
        control = standard.CreateControlPane(context);
        return control;
    }
    std::shared_ptr<InputPaneOperations> CreateInputPane(const PaneContext& context) override {
        // The standard factory hands out the operations interface, but the test needs the concrete
        // adapter for Pane() and Catalogue(). Were it another type, the cast would give null,
        // which the assertion in SetUp catches.
        input = std::dynamic_pointer_cast<InputPaneAdapter>(standard.CreateInputPane(context));
        return input;
    }
    std::shared_ptr<ViewPaneOperations> CreateViewPane(const PaneContext&) override {
        return nullptr;
    }

    StandardPaneFactory standard;
    std::shared_ptr<ControlPaneOperations> control;
    std::shared_ptr<InputPaneAdapter> input;
};

class RealInputPaneTest : public SimulatedToolTest<InputPaneFactory> {
  protected:
    void SetUp() override {
        // mkdtemp writes the folder's name over the X's, so this must be a writable array and not
        // a pointer to a literal.
        char pattern[] = "/tmp/vimo-real-inputs-XXXXXX";
        ASSERT_NE(::mkdtemp(pattern), nullptr);
        folder = pattern;
        SimulatedToolTest::SetUp();
        ASSERT_NE(panes->input, nullptr);
    }
    void TearDown() override {
        SimulatedToolTest::TearDown();
        fs::remove_all(folder);
    }

    fs::path folder;
};

TEST_F(RealInputPaneTest, TheWholePanelsSaveAndLoadCarryTheInputs) {
    inputs::InputPane& pane = panes->input->Pane();
    pane.EnableCheckClicked(2, 1, true);
    // This is a local copy: the changes below reach the pane only through ApplySheet. at(0) throws
    // if the group's sheet has no input.
    inputs::UserInputConfig copy = pane.SheetCopies(2).at(0);
    copy.configured = 1;
    copy.symbolName = "setpoint";
    ASSERT_TRUE(panes->input->Catalogue().Resolve("setpoint", copy.binding));
    copy.address = copy.binding.startAddress;
    inputs::UserInputGroup group = pane.GroupCopy(2);
    group.name = "Loop";
    pane.ApplySheet(group, {copy});
    // The edit comes after ApplySheet, when the input is already bound to setpoint. It also leaves
    // the pane modified, so the check after the save shows that saving cleared the flag.
    ASSERT_EQ(pane.CommitEdit(2, 1, "-321", true), inputs::EditCommit::kAccepted);
    ASSERT_TRUE(panes->input->IsModified());

    const std::string path = (folder / "inputs.vimo").string();
    ASSERT_TRUE(tool->SaveConfiguration(path));
    EXPECT_FALSE(panes->input->IsModified());
    pane.ResetAll();
    // With the pane reset and both bytes of setpoint zeroed, the -321 (0xFEBF) found after the
    // load can only come from the file. copy.address is still valid here because copy belongs to
    // the test, not to the pane.
    ASSERT_TRUE(simulator.PokeData(copy.address, {0, 0}).ok());

    ASSERT_TRUE(tool->LoadConfiguration(path, false));
    EXPECT_EQ(pane.GroupName(2), "Loop");
    EXPECT_EQ(pane.View(2, 1).fieldText, "-321");
    EXPECT_EQ(fakes::Signed16(simulator, "setpoint"), -321);
    EXPECT_TRUE(messages.Messages().empty());
}

}  // namespace
}  // namespace vimo::core
