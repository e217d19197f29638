/*
 * Builds a small symbol tree of structures, pointers and arrays, then checks that items and their
 * written names convert into each other. One direction selects an item and reads its name back;
 * the other splits a name into item texts and walks down the tree by them. Both share the tree's
 * single selection, which a failed lookup may move or leave alone, so tests clear it wherever an
 * earlier result could hide a failure.
 */
#include "vimo/target/symbol_tree.h"

#include <gtest/gtest.h>

namespace vimo::target {
namespace {

// The low five bits hold the base type and each three-bit group above them a derivation, outermost
// first: 0x68 is 3 << 5 (array) plus 8 (structure).
constexpr std::uint32_t kStruct = 0x08;
constexpr std::uint32_t kPointerToStruct = 0x28;
constexpr std::uint32_t kArrayOfStruct = 0x68;
constexpr std::uint32_t kIntArray = 0x64;
constexpr std::uint32_t kInt = 0x04;

// s {a, b}; p -> {x}; m[2][3] of int; g[2][2] of struct {y}; q[2] of pointers to {z}.
struct Fixture {
    SymbolTree tree;
    SymbolTreeItem* s;
    SymbolTreeItem* p;
    SymbolTreeItem* m;
    SymbolTreeItem* g;

    Fixture() {
        s = tree.AddItem(nullptr, "s", kStruct);
        tree.AddItem(s, "a", kInt);
        tree.AddItem(s, "b", kInt);
        p = tree.AddItem(nullptr, "p", kPointerToStruct);
        tree.AddItem(p, "x", kInt);
        m = tree.AddItem(nullptr, "m", kIntArray);
        for (int i = 0; i < 2; ++i) {
            // A row keeps the array's type code although it is itself an item; only the innermost
            // elements get the element type.
            SymbolTreeItem* row = tree.AddItem(m, "[" + std::to_string(i) + "]", kIntArray);
            for (int j = 0; j < 3; ++j) {
                // An element's text repeats its row's index, so a full name has to replace the
                // row's text rather than append to it: m[1,2], not m[1][1,2].
                tree.AddItem(row, "[" + std::to_string(i) + "," + std::to_string(j) + "]", kInt);
            }
        }
        g = tree.AddItem(nullptr, "g", kArrayOfStruct);
        for (int i = 0; i < 2; ++i) {
            SymbolTreeItem* row = tree.AddItem(g, "[" + std::to_string(i) + "]", kArrayOfStruct);
            for (int j = 0; j < 2; ++j) {
                SymbolTreeItem* element = tree.AddItem(
                    row, "[" + std::to_string(i) + "," + std::to_string(j) + "]", kStruct);
                tree.AddItem(element, "y", kInt);
            }
        }
        // 0x168 is 8 + (3 << 5) + (1 << 8), an array whose elements are pointers, so z is reached
        // with an arrow after the index.
        SymbolTreeItem* q = tree.AddItem(nullptr, "q", 0x168);
        for (int i = 0; i < 2; ++i) {
            SymbolTreeItem* element =
                tree.AddItem(q, "[" + std::to_string(i) + "]", kPointerToStruct);
            tree.AddItem(element, "z", kInt);
        }
        // The text contains a dot and spaces but is one item, so a lookup that only splits at dots
        // would miss it in the round-trip test.
        tree.AddItem(nullptr, "File reg. address = 0x0100", 13);
    }

    // Follows child positions downwards: {1, 0, 0} from g gives row [1], element [1,0], then y. An
    // empty path returns the item itself.
    SymbolTreeItem* At(SymbolTreeItem* item, std::initializer_list<std::size_t> path) {
        for (std::size_t i : path) {
            item = item->Children().at(i).get();
        }
        return item;
    }
};

TEST(SymbolTree, FullNamesReadLikeC) {
    Fixture f;
    struct Case {
        SymbolTreeItem* item;
        const char* name;
    };
    // The separator depends on the parent's type, not the member's. Position 4 of the top items is
    // q, so the fixture's insertion order matters here.
    const Case cases[] = {
        {f.At(f.s, {1}), "s.b"},
        {f.At(f.p, {0}), "p->x"},
        {f.At(f.m, {1}), "m[1]"},
        {f.At(f.m, {1, 2}), "m[1,2]"},
        {f.At(f.g, {1, 0, 0}), "g[1,0].y"},
        {f.At(f.g, {0, 1}), "g[0,1]"},
        {f.At(f.tree.TopItems()[4].get(), {1, 0}), "q[1]->z"},
        {f.s, "s"},
    };
    for (const Case& c : cases) {
        f.tree.Select(c.item);
        EXPECT_EQ(SelectedName(f.tree), c.name);
    }
    f.tree.Select(nullptr);
    EXPECT_EQ(SelectedName(f.tree), "");
}

TEST(SymbolTree, NamesSplitIntoTheTextsOfTheTree) {
    struct Case {
        const char* name;
        std::vector<std::string> parts;
    };
    // Indexes accumulate within one array, matching the row and element texts of the tree, and
    // start afresh after a member name.
    const Case cases[] = {
        {"s.b", {"s", "b"}},
        {"p->x", {"p", "x"}},
        {"buf[3]", {"buf", "[3]"}},
        {"m[1,2]", {"m", "[1]", "[1,2]"}},
        {"m[1][2]", {"m", "[1]", "[1,2]"}},
        {"m[ 1 , 2 ]", {"m", "[1]", "[1,2]"}},
        {"g[1,0].y", {"g", "[1]", "[1,0]", "y"}},
        {"c[1,2,3]", {"c", "[1]", "[1,2]", "[1,2,3]"}},
        {"q[1]->z", {"q", "[1]", "z"}},
        {"a.b->c[2].d", {"a", "b", "c", "[2]", "d"}},
        {"", {}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(SplitSymbolName(c.name), c.parts) << c.name;
    }
}

TEST(SymbolTree, EveryItemIsFoundAgainByItsFullName) {
    Fixture f;
    std::vector<const SymbolTreeItem*> items;
    f.tree.ForEach([&](const SymbolTreeItem& item) { items.push_back(&item); });
    // Without this check, a walk that skipped items would let the loop below pass untested.
    ASSERT_EQ(items.size(), f.tree.Count());
    for (const SymbolTreeItem* item : items) {
        const std::string name = FullNameOf(*item);
        f.tree.Select(nullptr);
        EXPECT_TRUE(SelectByName(f.tree, name)) << name;
        EXPECT_EQ(f.tree.Selected(), item) << name;
    }
}

TEST(SymbolTree, SelectingExpandsTheParents) {
    Fixture f;
    ASSERT_TRUE(SelectByName(f.tree, "g[1,0].y"));
    EXPECT_TRUE(f.At(f.g, {1, 0})->Expanded());
    EXPECT_TRUE(f.At(f.g, {1})->Expanded());
    EXPECT_TRUE(f.g->Expanded());
    // Only the ancestors open; the selected item and unrelated branches stay closed.
    EXPECT_FALSE(f.At(f.g, {1, 0, 0})->Expanded());
    EXPECT_FALSE(f.m->Expanded());
}

TEST(SymbolTree, AStoredNameOnlyPartlyInTheTreeSelectsItsLastFoundPart) {
    Fixture f;
    EXPECT_FALSE(SelectByName(f.tree, "s.gone"));
    EXPECT_EQ(f.tree.Selected(), f.s);
    // Splits into m, [1] and [1,7]; the last part has no item, so row [1] stays selected and the
    // result is false.
    EXPECT_FALSE(SelectByName(f.tree, "m[1,7]"));
    EXPECT_EQ(f.tree.Selected(), f.At(f.m, {1}));
    // Nothing found at all: the selection stays.
    EXPECT_FALSE(SelectByName(f.tree, "nothing.here"));
    EXPECT_EQ(f.tree.Selected(), f.At(f.m, {1}));
}

TEST(SymbolTree, MalformedStoredNamesSelectNothingWrong) {
    Fixture f;
    for (const char* name :
         {"m[1", "m[1,2", "m]", "s..b", "->x", "p-x", "[", "]", "m[[1]]", ".", "m[1,2,3,4,5]"}) {
        f.tree.Select(nullptr);
        const bool found = SelectByName(f.tree, name);
        const std::string selected = SelectedName(f.tree);
        // Either the name denotes an item, or at most a leading part of it was found.
        if (found) {
            // Compares the split parts because spellings may differ: m[1 selects an item whose
            // name reads m[1].
            EXPECT_EQ(SplitSymbolName(selected), SplitSymbolName(name)) << name;
        } else if (f.tree.Selected()) {
            EXPECT_NE(SplitSymbolName(selected), SplitSymbolName(name)) << name;
        }
    }
    // Forgiving where the meaning is plain: an unclosed index and a doubled dot.
    EXPECT_TRUE(SelectByName(f.tree, "m[1,2"));
    EXPECT_EQ(SelectedName(f.tree), "m[1,2]");
    EXPECT_TRUE(SelectByName(f.tree, "s..b"));
    EXPECT_EQ(SelectedName(f.tree), "s.b");
    EXPECT_FALSE(SelectByName(f.tree, "p-x"));
}

TEST(SymbolTree, DeletingAllItemsClearsTheSelection) {
    Fixture f;
    f.tree.Select(f.s);
    f.tree.DeleteAllItems();
    EXPECT_TRUE(f.tree.Empty());
    EXPECT_EQ(f.tree.Count(), 0u);
    // The selection must go with the items, or it would point to a removed one; f.s is likewise
    // unusable from here on.
    EXPECT_EQ(f.tree.Selected(), nullptr);
}

}  // namespace
}  // namespace vimo::target
