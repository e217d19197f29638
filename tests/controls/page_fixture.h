#pragma once

#include <map>
#include <string>
#include <vector>

#include "vimo/controls/slider_property_page_model.h"
#include "vimo/fakes/page_symbol_table.h"
#include "vimo/fakes/scripted_message_service.h"
#include "vimo/target/page_symbol_tree.h"

namespace vimo::controls::testing {

// A property page's surroundings: scripted messages and a symbol table.
class PageTest : public ::testing::Test {
  protected:
    fakes::ScriptedMessageService messages;
    fakes::PageSymbolTable symbols;
};

}  // namespace vimo::controls::testing
