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

}  // namespace
}  // namespace vimo::config
