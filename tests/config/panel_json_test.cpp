#include <gtest/gtest.h>

#include <string>

#include "vimo/config/panel_json.h"

namespace vimo::config {
namespace {

// n containers, one inside the other, around a number: an object "a" holding an array when
// mixed, arrays only otherwise. Objects inside objects are the case that overflowed the stack
// in the parser, which copies a member's value when the next member is added.
std::string Nested(int n, bool mixed) {
    std::string open;
    std::string close;
    for (int i = 0; i < n; ++i) {
        const bool object = mixed && i % 2 == 0;
        open += object ? R"({"a":)" : "[";
        close.insert(0, object ? R"(,"b":1})" : "]");
    }
    return open + "1" + close;
}

TEST(PanelJsonTest, ParsingRefusesTextThatIsNotJsonOrNestsDeeperThanAPanel) {
    struct Case {
        std::string text;
        const char* refusal;  // nullptr: read
    } cases[] = {
        {"{}", nullptr},
        {"{", "not valid JSON: "},
        {R"({"offset": 1e999})", "not valid JSON: "},
        {Nested(kMaxPanelJsonDepth, true), nullptr},
        {Nested(kMaxPanelJsonDepth, false), nullptr},
        {Nested(kMaxPanelJsonDepth + 1, true), "JSON nested deeper than 64 levels"},
        {Nested(kMaxPanelJsonDepth + 1, false), "JSON nested deeper than 64 levels"},
        {Nested(200000, true), "JSON nested deeper than 64 levels"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.substr(0, 40));
        const auto parsed = ParsePanelJson(c.text);
        if (c.refusal == nullptr) {
            EXPECT_TRUE(parsed.ok()) << parsed.error().message;
            continue;
        }
        ASSERT_FALSE(parsed.ok());
        EXPECT_EQ(parsed.error().code, records::ErrorCode::kBadJson);
        EXPECT_EQ(parsed.error().message.rfind(c.refusal, 0), 0u) << parsed.error().message;
    }
}

// Empty entries may share an offset with another entry of their kind and key; the dump lists a
// record for each, and packing the dump gives the file back.
TEST(PanelJsonTest, EntriesAlikeInKindKeyAndOffsetPackFromTheirDump) {
    const records::RecordRegistry registry;
    const auto panel = ParsePanelJson(R"({"directory": [
        {"kind": 1, "key": 1, "size": 0, "offset": 1024},
        {"kind": 1, "key": 1, "size": 0, "offset": 1024},
        {"kind": 1, "key": 1, "size": 4, "offset": 1024}],
      "records": [{"kind": 1, "key": 1, "offset": 1024, "size": 4, "hex": "01020304"}]})");
    ASSERT_TRUE(panel.ok()) << panel.error().message;
    const auto packed = PackPanel(panel.value(), registry, "V1.0");
    ASSERT_TRUE(packed.ok()) << packed.error().message;
    MemoryFile file(packed.value(), true);
    const auto dump = DumpPanel(file, registry);
    ASSERT_TRUE(dump.ok()) << dump.error().message;
    ASSERT_EQ(dump.value()["records"].size(), 3u);
    const auto again = PackPanel(dump.value(), registry, "V1.0");
    ASSERT_TRUE(again.ok()) << again.error().message;
    EXPECT_EQ(again.value(), packed.value());

    // More records than entries: the one too many is named.
    records::Json twice = dump.value();
    twice["records"].push_back(twice["records"][0]);
    const auto refused = PackPanel(twice, registry, "V1.0");
    ASSERT_FALSE(refused.ok());
    EXPECT_NE(refused.error().message.find("records[3] (kind 1, key 1 at offset 1024): this "
                                           "record is given twice"),
              std::string::npos)
        << refused.error().message;
}

}  // namespace
}  // namespace vimo::config
