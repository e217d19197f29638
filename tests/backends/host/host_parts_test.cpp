#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "vimo/backends/host/host_menu.h"
#include "vimo/backends/host/host_services.h"
#include "vimo/backends/host/tool_window_host.h"
#include "vimo/backends/host/workspace_file.h"

namespace vimo::backends::host {
namespace {

namespace vh = vimo::host;

// Builds a record whose text follows from its id, such as "item 10" for id 10. kHostToolsMenu can
// be given as the parent without having been added first.
vh::MenuItemRecord Item(std::uint32_t id, std::int32_t parent, std::int32_t kind) {
    vh::MenuItemRecord record;
    record.itemId = id;
    record.parentId = parent;
    record.kind = kind;
    record.text = "item " + std::to_string(id);
    return record;
}

// A menu client with sub-menu 1 and command 10 inside it. It logs the commands it is given, so a
// test can tell a delivered choice from a refused one.
class CountingClient final : public vh::IMenuClient {
  public:
    support::HResult AddMenuItems(std::shared_ptr<vh::IMenu> menu) override {
        // The sub-menu goes first because AddItem refuses a parent it does not know.
        // RemoveMenuItems works in the opposite order, so the command does not outlive its parent.
        menu->AddItem(Item(1, kHostToolsMenu, vh::kMenuItemSubMenu));
        menu->AddItem(Item(10, 1, vh::kMenuItemCommand));
        return support::S_OK;
    }
    support::HResult RemoveMenuItems(std::shared_ptr<vh::IMenu> menu) override {
        menu->RemoveItem(10);
        menu->RemoveItem(1);
        return support::S_OK;
    }
    support::HResult OnMenuCommand(std::shared_ptr<vh::IMenu>, std::uint32_t id) override {
        commands.push_back(id);
        return support::S_OK;
    }
    support::HResult OnMenuUpdate(std::shared_ptr<vh::IMenu>, std::uint32_t) override {
        return support::S_OK;
    }
    std::vector<std::uint32_t> commands;
};

TEST(HostMenu, KeepsItemsWithParentsKindsAndStates) {
    auto menu = std::make_shared<HostMenu>();
    EXPECT_EQ(menu->AddItem(Item(1, kHostToolsMenu, vh::kMenuItemSubMenu)), support::S_OK);
    EXPECT_EQ(menu->AddItem(Item(3, 1, vh::kMenuItemSubMenu)), support::S_OK);
    EXPECT_EQ(menu->AddItem(Item(4, 3, vh::kMenuItemCommand)), support::S_OK);
    EXPECT_EQ(menu->AddItem(Item(4, 3, vh::kMenuItemCommand)), support::E_INVALIDARG);  // twice
    EXPECT_EQ(menu->AddItem(Item(5, 99, vh::kMenuItemCommand)),
              support::E_INVALIDARG);  // no parent
    EXPECT_EQ(menu->AddItem(Item(6, 4, vh::kMenuItemCommand)),
              support::E_INVALIDARG);  // not a menu
    // Items 1, 3 and 4 remain: the three refused additions left nothing behind.
    ASSERT_EQ(menu->Items().size(), 3u);
    EXPECT_EQ(menu->Find(4)->record.parentId, 3);

    // Starts at a nonzero value, so the 0 read below must have been written by GetItemState.
    std::uint32_t state = 7;
    ASSERT_EQ(menu->GetItemState(4, state), support::S_OK);
    EXPECT_EQ(state, 0u);
    EXPECT_EQ(menu->SetItemState(4, vh::kMenuItemChecked), support::S_OK);
    menu->GetItemState(4, state);
    EXPECT_EQ(state, vh::kMenuItemChecked);
    EXPECT_EQ(menu->GetItemState(99, state), support::E_INVALIDARG);
    // The failed lookup of item 99 left the caller's variable alone.
    EXPECT_EQ(state, vh::kMenuItemChecked);
    EXPECT_EQ(menu->RemoveItem(99), support::E_INVALIDARG);
    EXPECT_EQ(menu->RemoveItem(4), support::S_OK);
    EXPECT_FALSE(menu->Find(4).has_value());
}

TEST(HostMenu, ClientsAddTheirItemsOnRegistrationAndReceiveChosenCommands) {
    auto menu = std::make_shared<HostMenu>();
    auto client = std::make_shared<CountingClient>();
    // Nothing is registered yet, so id 10 does not exist.
    EXPECT_EQ(menu->Choose(10), support::E_INVALIDARG);
    ASSERT_EQ(menu->RegisterMenuClient(client, {}), support::S_OK);
    EXPECT_EQ(menu->RegisterMenuClient(client, {}), support::E_INVALIDARG);
    // Still the sub-menu and the command: the refused second registration added no duplicates.
    EXPECT_EQ(menu->Items().size(), 2u);

    EXPECT_EQ(menu->Choose(10), support::S_OK);
    EXPECT_EQ(menu->Choose(1), support::E_INVALIDARG);  // a sub-menu
    menu->SetItemState(10, vh::kMenuItemUnavailable);
    EXPECT_EQ(menu->Choose(10), support::E_INVALIDARG);
    // Of the four Choose calls one got through. Those made before registration, on the sub-menu
    // and on the unavailable command must not reach the client.
    EXPECT_EQ(client->commands, std::vector<std::uint32_t>{10});

    ASSERT_EQ(menu->UnregisterMenuClient(client), support::S_OK);
    EXPECT_TRUE(menu->Items().empty());
    EXPECT_EQ(menu->UnregisterMenuClient(client), support::E_INVALIDARG);
}

// A stub whose calls succeed without effect, except that GetWindowKind reports 1. GetPlacement
// leaves its argument untouched, so a placement seen in the test below comes from the host's own
// record.
class Window final : public vh::IToolWindow {
  public:
    support::HResult SetDevice(std::shared_ptr<vh::IDevice>) override { return support::S_OK; }
    support::HResult QueryClose() override { return support::S_OK; }
    support::HResult GetPlacement(vh::WindowPlacement&) override { return support::S_OK; }
    support::HResult GetWindowKind(std::uint32_t& kind) override {
        kind = 1;
        return support::S_OK;
    }
    support::HResult OnCloseWindow() override { return support::S_OK; }
};

TEST(ToolWindowHost, AnswersPlacementAndActivationOfRegisteredWindowsOnly) {
    ToolWindowHost host;
    auto window = std::make_shared<Window>();
    auto stranger = std::make_shared<Window>();
    vh::WindowPlacement placed;
    placed.normalPosition = {10, 20, 300, 400};
    host.AddWindow(window, placed);
    // Set after AddWindow, so the answer below has to combine this show state with the rectangle
    // registered earlier.
    ASSERT_TRUE(host.SetShowState(window, vh::kShowMaximised));

    vh::WindowPlacement placement;
    ASSERT_EQ(host.GetWindowPlacement(window, placement, 0), support::S_OK);
    EXPECT_EQ(placement.showState, vh::kShowMaximised);
    EXPECT_EQ(placement.normalPosition.right, 300);
    vh::WindowPlacement wrongLength;
    // The caller fills in length to say which structure it passes; the default value was accepted
    // above, while 12 is refused.
    wrongLength.length = 12;
    EXPECT_EQ(host.GetWindowPlacement(window, wrongLength, 0), support::E_INVALIDARG);
    // stranger has the same type as window, so the host must tell windows apart by object.
    EXPECT_EQ(host.GetWindowPlacement(stranger, placement, 0), support::E_INVALIDARG);

    EXPECT_EQ(host.ActivateWindow(window, 1), support::S_OK);
    EXPECT_EQ(host.ActivationCount(window), 1u);
    EXPECT_EQ(host.ActivateWindow(stranger, 1), support::E_INVALIDARG);
    EXPECT_EQ(host.UnregisterWindow(window), support::S_OK);
    EXPECT_FALSE(host.IsRegistered(window));
    EXPECT_EQ(host.UnregisterWindow(window), support::E_INVALIDARG);
}

TEST(MemoryItemList, HandsOutSnapshotsOfItsItems) {
    MemoryItemListFactory factory;
    std::shared_ptr<vh::IMemoryItemList> list;
    ASSERT_EQ(factory.CreateMemoryItemList(list), support::S_OK);
    EXPECT_EQ(list->Add(0x1000, 2), support::S_OK);
    EXPECT_EQ(list->Add(0x1000, 0), support::E_INVALIDARG);
    // Two bytes from 0xFFFFFFFF would need address 0x100000000, which does not fit in 32 bits.
    EXPECT_EQ(list->Add(0xFFFFFFFF, 2), support::E_INVALIDARG);
    std::shared_ptr<vh::IMemoryItems> items;
    ASSERT_EQ(list->GetItems(items), support::S_OK);
    // Added after GetItems, so the snapshot must still count 1 and refuse index 1, although the
    // list itself now has a second item.
    list->Add(0x2000, 4);
    std::uint32_t count = 0;
    items->GetCount(count);
    EXPECT_EQ(count, 1u);
    vh::MemoryItem item;
    EXPECT_EQ(items->GetItem(1, item), support::E_INVALIDARG);
    ASSERT_EQ(items->GetItem(0, item), support::S_OK);
    EXPECT_EQ(item, (vh::MemoryItem{0x1000, 2}));
}

// Reads up to 64 bytes in a single call and trims the buffer to the count reported: a 5-byte
// stream gives done = 5 and a vector of 5. Asking for more than the stream holds must still
// succeed. EXPECT is used because GoogleTest's ASSERT macros need a function returning void.
std::vector<std::uint8_t> ReadAll(const std::shared_ptr<vh::IWorkspaceStream>& stream) {
    std::vector<std::uint8_t> bytes(64);
    std::uint32_t done = 0;
    EXPECT_EQ(stream->Read(bytes.data(), 64, done), support::S_OK);
    bytes.resize(done);
    return bytes;
}

class WorkspaceFileTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // The test's name is part of the path, so tests of this fixture do not see one another's
        // files.
        dir_ = std::filesystem::temp_directory_path() /
               ("vimo-ws-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
                "-" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(dir_);
    }
    // GoogleTest runs this after a failed ASSERT in the test body too, so the directory does not
    // stay behind.
    void TearDown() override { std::filesystem::remove_all(dir_); }
    std::filesystem::path dir_;
};

TEST_F(WorkspaceFileTest, StreamsAreCreatedWrittenReadAndSavedToAFile) {
    auto storage = std::make_shared<WorkspaceFile>();
    std::shared_ptr<vh::IWorkspaceStream> stream;
    EXPECT_EQ(storage->OpenStream("ZENDA_VIMOPLUGIN", vh::kStreamRead, stream),
              vh::STG_E_FILENOTFOUND);
    ASSERT_EQ(
        storage->CreateStream("ZENDA_VIMOPLUGIN", vh::kStreamWrite | vh::kStreamExclusive, stream),
        support::S_OK);
    const std::uint8_t bytes[] = {0x00, 0x10, 0, 0, 1};
    std::uint32_t done = 0;
    ASSERT_EQ(stream->Write(bytes, 5, done), support::S_OK);
    EXPECT_EQ(done, 5u);
    // A stream opened for writing refuses reads, even one of zero bytes.
    EXPECT_EQ(stream->Read(nullptr, 0, done), vh::STG_E_ACCESSDENIED);

    std::shared_ptr<vh::IWorkspaceStream> second;
    EXPECT_EQ(storage->OpenStream("ZENDA_VIMOPLUGIN", vh::kStreamRead, second),
              vh::STG_E_ACCESSDENIED);  // held exclusively
    // There is no close call: letting go of the last reference is what ends the exclusive hold,
    // and the same open then succeeds.
    stream.reset();
    ASSERT_EQ(storage->OpenStream("ZENDA_VIMOPLUGIN", vh::kStreamRead, second), support::S_OK);
    EXPECT_EQ(ReadAll(second), std::vector<std::uint8_t>(bytes, bytes + 5));
    EXPECT_EQ(second->Write(bytes, 1, done), vh::STG_E_ACCESSDENIED);
    second.reset();

    ASSERT_TRUE(storage->Save(dir_ / "ws").ok());
    auto loaded = std::make_shared<WorkspaceFile>();
    ASSERT_TRUE(loaded->Load(dir_ / "ws").ok());
    EXPECT_EQ(loaded->StreamNames(), std::vector<std::string>{"ZENDA_VIMOPLUGIN"});
    EXPECT_EQ(loaded->StreamData("ZENDA_VIMOPLUGIN"), std::vector<std::uint8_t>(bytes, bytes + 5));
    // Save must leave no file of this name beside the finished one.
    EXPECT_FALSE(std::filesystem::exists(dir_ / "ws.new"));
}

// The given bytes have embedded zeros, so the literals carry explicit lengths; otherwise the
// strings would end at the first zero. Stream "a" has length 3 and data 07 00 FF, and "bc" has
// length 0, which shows that an empty stream survives loading and saving. The whole file is 8 + 4
// + (2 + 1 + 4 + 3) + (2 + 2 + 4) = 30 bytes.
TEST_F(WorkspaceFileTest, TheFileIsTheMagicACountAndEachStreamsNameAndDataWithTheirLengths) {
    // Written from the layout: "VIMOWS01", u32 count, then u16 name length, name, u32 data
    // length, data per stream (little-endian), the streams in name order.
    const std::string file = std::string("VIMOWS01") + std::string("\x02\x00\x00\x00", 4) +
                             std::string("\x01\x00", 2) + "a" +
                             std::string("\x03\x00\x00\x00\x07\x00\xFF", 7) +
                             std::string("\x02\x00", 2) + "bc" + std::string(4, '\0');
    // The temporary stream is closed at the end of the statement, so Load finds the complete file.
    std::ofstream(dir_ / "given", std::ios::binary) << file;
    auto storage = std::make_shared<WorkspaceFile>();
    ASSERT_TRUE(storage->Load(dir_ / "given").ok());
    EXPECT_EQ(storage->StreamNames(), (std::vector<std::string>{"a", "bc"}));
    EXPECT_EQ(storage->StreamData("a"), (std::vector<std::uint8_t>{0x07, 0x00, 0xFF}));
    EXPECT_TRUE(storage->StreamData("bc").empty());

    ASSERT_TRUE(storage->Save(dir_ / "saved").ok());
    std::ifstream in(dir_ / "saved", std::ios::binary);
    // Comparing whole files fixes the order of the streams and rules out extra bytes, which a
    // check by loading again could miss.
    EXPECT_EQ(std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>()),
              file);
}

TEST_F(WorkspaceFileTest, DamagedFilesAreRefusedAndChangeNothing) {
    auto good = std::make_shared<WorkspaceFile>();
    std::shared_ptr<vh::IWorkspaceStream> stream;
    good->CreateStream("a", vh::kStreamWrite, stream);
    std::uint32_t done = 0;
    const std::uint8_t byte = 7;
    stream->Write(&byte, 1, done);
    stream.reset();
    ASSERT_TRUE(good->Save(dir_ / "good").ok());
    std::ifstream in(dir_ / "good", std::ios::binary);
    // The extra parentheses around the first iterator keep this from being parsed as a function
    // declaration.
    const std::string valid((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());

    // The valid file is 8 + 4 + 2 + 1 + 4 + 1 = 20 bytes. The cases are 0, 20, 19, 21 and 12 bytes
    // long, so the size printed on failure identifies the case. The last one claims 4294967295
    // streams with nothing after the count.
    const std::string cases[] = {
        "",
        "NOTAWS01" + valid.substr(8),
        valid.substr(0, valid.size() - 1),                        // data cut short
        valid + "x",                                              // trailing bytes
        valid.substr(0, 8) + std::string("\xFF\xFF\xFF\xFF", 4),  // absurd stream count
    };
    for (const std::string& content : cases) {
        std::ofstream(dir_ / "bad", std::ios::binary | std::ios::trunc) << content;
        auto storage = std::make_shared<WorkspaceFile>();
        // Gives the storage something to lose: a Load that cleared or filled it before finding the
        // damage would change the names checked below.
        storage->CreateStream("kept", vh::kStreamWrite, stream);
        stream.reset();
        const WorkspaceStatus result = storage->Load(dir_ / "bad");
        EXPECT_EQ(result.error().code, WorkspaceError::BadFormat) << content.size();
        EXPECT_EQ(storage->StreamNames(), std::vector<std::string>{"kept"});
    }
    auto storage = std::make_shared<WorkspaceFile>();
    // A file that cannot be opened has its own error, distinct from one that opens but has bad
    // content.
    EXPECT_EQ(storage->Load(dir_ / "missing").error().code, WorkspaceError::CannotOpen);
}

}  // namespace
}  // namespace vimo::backends::host
