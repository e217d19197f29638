/*
 * Runs one set of tests over the slider and the boolean property page, so that what the two share
 * is checked for both. A kind type names the page and model to build and the codes to expect, and
 * the fixture puts a fake host program behind a symbol catalogue. A test builds the model on those
 * symbols, then the page on the model, acts on the page's widgets and reads the result back from
 * the widgets and the model's settings. The catalogue is loaded before the page is built, because
 * the tree is expected to list the symbol at once.
 */
#include <QTest>

#include <gtest/gtest.h>

#include "vimo/controls/boolean_property_page_model.h"
#include "vimo/controls/control_pane.h"
#include "vimo/controls/slider_property_page_model.h"
#include "vimo/fakes/fake_symbols.h"
#include "vimo/fakes/scripted_message_service.h"
#include "vimo/target/page_symbol_tree.h"
#include "vimo/target/symbol_catalogue.h"
#include "vimo/ui/boolean_property_page.h"
#include "vimo/ui/slider_property_page.h"

namespace vimo::ui {
namespace {

// Tells the typed tests what to build and expect for the slider. They reach these names only
// through TypeParam, so a name used in a test must exist in both kinds.
struct SliderKind {
    using Page = SliderPropertyPage;
    using Model = controls::SliderPropertyPageModel;
    static Model MakeModel(std::uint32_t source, target::PageSymbolSource& symbols,
                           support::MessageService& messages) {
        // Starts from the defaults and changes only what the tests depend on: the control is
        // enabled, the caller chooses between symbol and data address, and the memory ends at
        // 0x7FF.
        controls::SliderSettings s = controls::SliderSettings::Defaults(3);
        s.enabled = 1;
        s.addressSource = source;
        s.memory.memoryEnd = 0x7FF;
        return Model(s, "Slider 3", &symbols, messages);
    }
    static constexpr std::uint32_t kSymbol = controls::slider_code::kSymbol;
    static constexpr std::uint32_t kDataAddress = controls::slider_code::kDataAddress;
    static constexpr std::uint32_t kOtherSize = controls::slider_code::kBits8;
};

struct BooleanKind {
    using Page = BooleanPropertyPage;
    using Model = controls::BooleanPropertyPageModel;
    static Model MakeModel(std::uint32_t source, target::PageSymbolSource& symbols,
                           support::MessageService& messages) {
        controls::BooleanSettings s = controls::BooleanSettings::Defaults(3);
        s.enabled = 1;
        s.addressSource = source;
        s.memory.memoryEnd = 0x7FF;
        return Model(s, "Boolean 3", &symbols, messages);
    }
    static constexpr std::uint32_t kSymbol = controls::boolean_code::kSymbol;
    static constexpr std::uint32_t kDataAddress = controls::boolean_code::kDataAddress;
    static constexpr std::uint32_t kOtherSize = controls::boolean_code::kBits8;
};

// The part both control property pages share: where the variable is.
template <class Kind>
class ControlPropertyPageTest : public ::testing::Test {
  protected:
    // "speed" is added before the load so that the catalogue finds it. The check is an EXPECT
    // because the ASSERT macros return from the function, which a constructor does not allow.
    ControlPropertyPageTest() {
        program.symbols->Add(fakes::Symbol("speed", 0x120, host::type_code::kInt, 2));
        EXPECT_EQ(catalogue.LoadCatalogue(7, 0), support::S_OK);
    }

    fakes::ScriptedMessageService messages;
    // The order of these members matters: the catalogue is built from the program, and the page
    // symbols from the catalogue. Destruction runs in reverse, so what a member was built from
    // outlives it.
    fakes::FakeSymbolHost program{0x0000, 0x1000};
    target::SymbolCatalogue catalogue{program.debugger, program.host.project};
    target::CataloguePageSymbols symbols{catalogue};
};

using Kinds = ::testing::Types<SliderKind, BooleanKind>;
TYPED_TEST_SUITE(ControlPropertyPageTest, Kinds);

TYPED_TEST(ControlPropertyPageTest, ASymbolChosenInTheTreeIsShownWithItsAddress) {
    // The base class depends on the type parameter, so its members are found only through
    // "this->". The model is declared before the page and therefore outlives it.
    auto model = TypeParam::MakeModel(TypeParam::kSymbol, this->symbols, this->messages);
    typename TypeParam::Page page(model);
    EXPECT_TRUE(page.tree->isEnabled());
    EXPECT_FALSE(page.addressEdit->isEnabled());
    const auto found = page.tree->findItems("speed", Qt::MatchExactly | Qt::MatchRecursive);
    // Ends the test if the symbol is missing or listed twice; found[0] on an empty list would be
    // out of range.
    ASSERT_EQ(found.size(), 1);

    page.tree->setCurrentItem(found[0]);

    EXPECT_EQ(page.selectedName->text(), "speed");
    EXPECT_EQ(page.selectedAddress->text(), "0x120");
    EXPECT_EQ(model.Settings().symbolName, "speed");
}

TYPED_TEST(ControlPropertyPageTest, TheDataAddressRadioHandsOverToTheAddressEdit) {
    auto model = TypeParam::MakeModel(TypeParam::kSymbol, this->symbols, this->messages);
    typename TypeParam::Page page(model);

    // click() emits clicked() as a user's click does; setChecked() would not emit that signal.
    page.dataRadio->click();

    EXPECT_EQ(model.Settings().addressSource, TypeParam::kDataAddress);
    EXPECT_TRUE(page.dataRadio->isChecked());
    EXPECT_FALSE(page.tree->isEnabled());
    EXPECT_TRUE(page.addressEdit->isEnabled());
    EXPECT_EQ(page.rangeText->text(),
              QString::fromStdString(target::AddressRangeText(model.Settings().memory)));
    page.addressEdit->clear();
    QTest::keyClicks(page.addressEdit, "200");
    EXPECT_EQ(model.AddressText(), page.addressEdit->text().toStdString());
}

// What a combo lists, as the user reads it.
QStringList Items(const QComboBox& combo) {
    QStringList items;
    for (int i = 0; i < combo.count(); ++i) {
        items << combo.itemText(i);
    }
    return items;
}

// Picks the entry with the text, as a click in the combo's list does.
void Pick(QComboBox& combo, const QString& text) {
    // findText() gives -1 for a text that is not listed. A failed ASSERT then leaves only Pick,
    // and the calling test goes on with the combo unchanged.
    const int index = combo.findText(text);
    ASSERT_GE(index, 0) << text.toStdString() << " is not offered";
    ASSERT_TRUE(combo.isEnabled()) << text.toStdString();
    // setCurrentIndex() does not emit activated(), which Qt keeps for the user's own choices, so
    // it is emitted by hand. The index is set first so that a handler reading the combo sees the
    // new entry.
    combo.setCurrentIndex(index);
    emit combo.activated(index);
}

// The size, range and format combos of an absolute address: a chosen size is kept, and the
// format combo offers "Fractional" for signed data only ("Decimal" takes its place).
TYPED_TEST(ControlPropertyPageTest, TheCombosFollowTheUsersChoiceAndFractionalIsForSignedData) {
    auto model = TypeParam::MakeModel(TypeParam::kDataAddress, this->symbols, this->messages);
    typename TypeParam::Page page(model);

    Pick(*page.sizeCombo, "8 Bits");
    EXPECT_EQ(model.Settings().dataSize, TypeParam::kOtherSize);
    EXPECT_EQ(page.sizeCombo->currentText(), "8 Bits");
    EXPECT_EQ(Items(*page.rangeCombo), (QStringList{"Signed", "Unsigned"}));
    EXPECT_EQ(Items(*page.formatCombo), (QStringList{"Decimal", "Hex", "Fractional"}));

    Pick(*page.rangeCombo, "Signed");
    Pick(*page.formatCombo, "Fractional");
    EXPECT_EQ(page.formatCombo->currentText(), "Fractional");
    // Takes "Fractional" away while it is the chosen format, so the combo has to fall back to
    // "Decimal".
    Pick(*page.rangeCombo, "Unsigned");
    EXPECT_EQ(Items(*page.formatCombo), (QStringList{"Decimal", "Hex"}));
    EXPECT_EQ(page.formatCombo->currentText(), "Decimal");
    EXPECT_EQ(page.rangeCombo->currentText(), "Unsigned");

    Pick(*page.rangeCombo, "Signed");
    EXPECT_EQ(Items(*page.formatCombo), (QStringList{"Decimal", "Hex", "Fractional"}));
    EXPECT_EQ(page.sizeCombo->currentText(), "8 Bits");
}

// The host's "program loaded" and "target reset" reach an open page through the pane: a page on
// a symbol shows the program the host has now; other messages change nothing.
TYPED_TEST(ControlPropertyPageTest, AfterAProgramLoadOrResetThePageShowsTheProgramNowLoaded) {
    struct Case {
        std::uint32_t message;
        const char* address;
        int torque;
    };
    for (const Case& c :
         {Case{controls::kPaneSymbolsLoaded, "0x140", 1},
          Case{controls::kPaneTargetReset, "0x140", 1}, Case{controls::kPaneRepaint, "0x120", 0}}) {
        // Every case gets its own program, catalogue and page, since the body changes the
        // program's symbols. These locals hide the fixture's members of the same names.
        fakes::FakeSymbolHost program{0x0000, 0x1000};
        program.symbols->Add(fakes::Symbol("speed", 0x120, host::type_code::kInt, 2));
        target::SymbolCatalogue catalogue{program.debugger, program.host.project};
        ASSERT_EQ(catalogue.LoadCatalogue(7, 0), support::S_OK);
        target::CataloguePageSymbols symbols{catalogue};
        auto model = TypeParam::MakeModel(TypeParam::kSymbol, symbols, this->messages);
        typename TypeParam::Page page(model);
        const auto found = page.tree->findItems("speed", Qt::MatchExactly | Qt::MatchRecursive);
        ASSERT_EQ(found.size(), 1);
        page.tree->setCurrentItem(found[0]);
        ASSERT_EQ(page.selectedAddress->text(), "0x120");

        // The program is built again: speed moved, torque is new.
        program.symbols->listed.clear();
        program.symbols->found.clear();
        program.symbols->Add(fakes::Symbol("speed", 0x140, host::type_code::kInt, 2));
        program.symbols->Add(fakes::Symbol("torque", 0x142, host::type_code::kInt, 2));
        // A load or reset must bring 0x140 and one "torque" entry. After a repaint message the
        // page still shows 0x120 and no "torque", although the host already has the new symbols.
        page.OnPaneMessage(c.message);

        EXPECT_EQ(page.selectedAddress->text(), c.address) << c.message;
        EXPECT_EQ(page.selectedName->text(), "speed") << c.message;
        EXPECT_EQ(model.Settings().symbolName, "speed") << c.message;
        EXPECT_EQ(page.tree->findItems("torque", Qt::MatchExactly | Qt::MatchRecursive).size(),
                  c.torque)
            << c.message;
        // The choice must survive the reload in the tree as well as in the texts: "speed" has to
        // be the current item.
        ASSERT_NE(page.tree->currentItem(), nullptr);
        EXPECT_EQ(page.tree->currentItem()->text(0), "speed") << c.message;
    }
}

}  // namespace
}  // namespace vimo::ui
