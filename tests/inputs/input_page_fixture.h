#pragma once

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "vimo/fakes/page_symbol_table.h"
#include "vimo/fakes/scripted_message_service.h"
#include "vimo/target/page_symbol_tree.h"
#include "vimo/target/property_page.h"

namespace vimo::inputs::testing {

// "1" .. "n".
inline std::vector<std::string> Counting(int n) {
    std::vector<std::string> texts;
    for (int i = 1; i <= n; ++i) {
        texts.push_back(std::to_string(i));
    }
    return texts;
}

// A page's surroundings: scripted messages and a symbol table of a signed byte, an unsigned
// word, a 3-byte and an 8-byte variable.
class InputPageTest : public ::testing::Test {
  protected:
    InputPageTest() {
        symbols.Add("level", 0x120, 1, true);
        symbols.Add("count", 0x200, 2, false);
        symbols.Add("wide", 0x300, 3, false);
        symbols.Add("stamp", 0x400, 8, false);
    }

    std::vector<std::string> Shown() const {
        std::vector<std::string> texts;
        for (const auto& m : messages.Messages()) {
            texts.push_back(m.text);
        }
        return texts;
    }

    fakes::ScriptedMessageService messages;
    fakes::PageSymbolTable symbols;
};

}  // namespace vimo::inputs::testing
