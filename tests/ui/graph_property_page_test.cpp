// The graph property page on screen over the simulated demo program's symbols: what it shows
// from its model and what the user's clicks, keys and focus changes hand to it.
#include <QApplication>
#include <QGroupBox>
#include <QLabel>
#include <QTest>

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "vimo/fakes/fake_site.h"
#include "vimo/fakes/scripted_message_service.h"
#include "vimo/fakes/sim_target.h"
#include "vimo/graphs/data_view_pane.h"
#include "vimo/graphs/graph_binding.h"
#include "vimo/graphs/graph_property_page_model.h"
#include "vimo/support/stepped_scheduler.h"
#include "vimo/target/page_symbol_tree.h"
#include "vimo/target/symbol_catalogue.h"
#include "vimo/ui/graph_property_page.h"

namespace vimo::ui {
namespace {

using backends::sim::DebugToolKind;
using graphs::StreamingKind;

// The published texts the tests look for.
const QString kNotAnArray = "Warning! The selected symbol is not an array type.  Use anyway?";
// The texts are compared whole, so the trailing space here and the line breaks in the longer ones
// count.
const QString kSelectArray = "Please select a valid array from the dynamic symbol list. ";
const QString kExceedsArray = "Warning! Specified sample count exceeds selected symbol array size.";
const QString kOutOfRange =
    "Warning! User specified absolute address value is outside valid range. Please re-enter. ";
const QString kHistoryInvalid =
    "Please enter a valid capture history FIFO buffer length. The length must be greater than or "
    "equal to the largest single\nsample size up to a maximum of 8000 data points. For streaming "
    "array updates, the minimum valued allowed\nwill be the total number of array elements "
    "selected.";
const QString kNoCaptureEntries =
    "Data Capture mode is currently selected. The debug tool does not appear to be configured "
    "\nwith active data capture entries.  You must select a valid symbol(s) and configure them "
    "for data capture.";

// The simulated target with its symbols, the page's model on them and the page.
struct PageRig : fakes::SimTarget {
    // The simulator's services are put on the site here, before Open hands that site to a page,
    // because Host reads its debugger and project pointers from it.
    explicit PageRig(DebugToolKind tool = DebugToolKind::Simulator)
        : fakes::SimTarget(Config(tool)) {
        site->debugger = simulator.DebuggerServices();
        site->project = simulator.ProjectServices();
    }

    // Static because its result is an argument of the base class constructor, which runs before
    // any member of the rig exists.
    static backends::sim::SimulatorConfig Config(DebugToolKind tool) {
        backends::sim::SimulatorConfig config;
        config.debugTool = tool;
        return config;
    }

    // Gives out plain pointers into the rig, so the result must not outlive it.
    graphs::GraphHost Host() { return {&catalogue, site->debugger.get(), site->project.get()}; }

    // A new graph 1, not configured.
    static graphs::GraphSettings Fresh() {
        graphs::GraphSettings s = graphs::GraphSettings::Defaults(1);
        s.enabled = 1;
        return s;
    }

    // Graph 1 streaming the symbol's value.
    graphs::GraphSettings Streaming(const std::string& symbol, StreamingKind kind) {
        // Starts from the unconfigured graph and fills in what choosing the symbol would otherwise
        // supply. The name must be resolved first, since DeriveCodes reads data size and range
        // from the binding that this fills. The checks are EXPECT because ASSERT cannot be used in
        // a function that returns a value.
        graphs::GraphSettings s = Fresh();
        s.standardConfigured = 1;
        s.symbolName = symbol;
        s.sampleCount = 1;
        s.streamingKind = kind;
        target::VariableBinding& binding = s.sources[graphs::kStandardSlot].binding;
        EXPECT_TRUE(graphs::ResolveStoredName(Host(), symbol, binding)) << symbol;
        EXPECT_TRUE(graphs::DeriveCodes(binding, s.dataSize, s.dataRange)) << symbol;
        return s;
    }

    GraphPropertyPage& Open(const graphs::GraphSettings& settings) {
        // The old page refers to the old model, so it has to go before the model is replaced
        // below. This also lets one rig open several pages in turn.
        page.reset();
        graphs::GraphPageContext context;
        context.site = site;
        // The context gets plain pointers to the rig's symbols, messages and scheduler. They are
        // the same objects the tests script and inspect, which is how an answer queued on the rig
        // reaches the page.
        context.symbols = &symbols;
        context.messages = &messages;
        EXPECT_TRUE(graphs::FetchDataMemory(Host(), context.dataMemory));
        context.scheduler = &scheduler;
        // The context is moved from here, so everything it needs, the data memory included, has to
        // be filled in before this line.
        model = std::make_unique<graphs::GraphPropertyPageModel>(settings, "Graph 1",
                                                                 std::move(context));
        page = std::make_unique<GraphPropertyPage>(*model);
        return *page;
    }

    // Shows the page in an active window, so that focus changes are real ones.
    void Activate() {
        page->show();
        page->activateWindow();
        // A failed ASSERT in a helper leaves just the helper; the calling test runs on with the
        // failure recorded.
        ASSERT_TRUE(QTest::qWaitForWindowActive(page.get()));
    }

    // Chooses the symbol in the tree as a click does.
    void Choose(const QString& symbol) {
        // The search goes down through nested entries and must find exactly one match, so a name
        // that occurs twice in the tree fails here instead of choosing the wrong entry.
        const auto found = page->tree->findItems(symbol, Qt::MatchExactly | Qt::MatchRecursive);
        ASSERT_EQ(found.size(), 1) << symbol.toStdString();
        page->tree->setCurrentItem(found[0]);
    }

    // Keeps the texts in the order shown and drops the rest of each message, so a test can compare
    // the whole list and also notice a message too many.
    std::vector<QString> Shown() const {
        std::vector<QString> texts;
        for (const auto& m : messages.Messages()) {
            texts.push_back(QString::fromStdString(m.text));
        }
        return texts;
    }

    // Asks the catalogue for the address, so the tests need not hard-code where the demo program
    // places its symbols.
    std::uint32_t AddressOf(const std::string& name) {
        target::VariableBinding binding;
        EXPECT_TRUE(catalogue.Resolve(name, binding)) << name;
        return binding.startAddress;
    }

    std::shared_ptr<fakes::FakeSite> site = std::make_shared<fakes::FakeSite>();
    // The order of these members matters. The symbols refer to the catalogue, so it is built
    // first. Destruction runs backwards: the page goes before the model it refers to, and the
    // model before the scheduler, messages and symbols it was given pointers to.
    target::SymbolCatalogue catalogue{simulator.DebuggerServices(), simulator.ProjectServices()};
    target::CataloguePageSymbols symbols{catalogue};
    fakes::ScriptedMessageService messages;
    support::SteppedScheduler scheduler;
    std::unique_ptr<graphs::GraphPropertyPageModel> model;
    std::unique_ptr<GraphPropertyPage> page;
};

// Runs what the page queued (its focus moves and the address check), a bounded number of times.
void RunQueued() {
    // Handling one event can queue another, such as a focus move that follows a check, so one pass
    // may not be enough. The fixed count also ends the loop if events keep coming.
    for (int i = 0; i < 5; ++i) {
        QApplication::processEvents();
    }
}

QStringList Items(const QComboBox& combo) {
    QStringList items;
    // Keeps the list order, so comparing the result checks the sequence of the entries as well as
    // their texts.
    for (int i = 0; i < combo.count(); ++i) {
        items << combo.itemText(i);
    }
    return items;
}

// Picks the entry with the text, as a click in the combo's list does.
void Pick(QComboBox& combo, const QString& text) {
    const int index = combo.findText(text);
    ASSERT_GE(index, 0) << text.toStdString() << " is not offered";
    // Setting the index from code also works on a disabled combo, which a user could not operate,
    // so that case has to be ruled out here.
    ASSERT_TRUE(combo.isEnabled()) << text.toStdString();
    combo.setCurrentIndex(index);
    // Qt emits activated just for a user's choice, not for setCurrentIndex, so it is emitted by
    // hand to reach handlers connected to it.
    emit combo.activated(index);
}

TEST(GraphPropertyPage, ShowsEveryCaptionListAndToolTipOfItsTable) {
    PageRig rig;
    GraphPropertyPage& page = rig.Open(PageRig::Fresh());

    QStringList groups;
    // The titles are compared as a list, so the order in which the page creates its group boxes
    // counts. The label captions below are merely looked up, and extra labels do no harm there.
    for (const QGroupBox* box : page.findChildren<QGroupBox*>()) {
        groups << box->title();
    }
    EXPECT_EQ(groups, (QStringList{"Graph Control Settings", "Streaming Data Configuration",
                                   "Array Configuration", "Data Sources", "Global Symbols",
                                   "Absolute Address", "Display Configuration"}));
    QStringList labels;
    for (const QLabel* label : page.findChildren<QLabel*>()) {
        labels << label->text();
    }
    for (const char* caption : {"History Buffer Length:", "View Scale:", "Required Resources:",
                                "Selected Standard Array:", "Address:", "Range:", "Data Size:",
                                "Data Range:", "Display Format:", "First Index:", "Last Index:",
                                "Sample Count:", "Title:", "X Axis Label:", "Y Axis Label:"}) {
        EXPECT_TRUE(labels.contains(caption)) << caption;
    }

    struct Shown {
        const QAbstractButton* button;
        const char* caption;
    };
    for (const Shown& s :
         {Shown{page.captureBox, "Data Capture"}, Shown{page.watchBox, "Runtime Watch"},
          Shown{page.simulatorBox, "Simulator Realtime Update"},
          Shown{page.standardRadio, "Standard"}, Shown{page.circularRadio, "Circular"},
          Shown{page.dynamicRadio, "Dynamic"}, Shown{page.dataRadio, "Data"},
          Shown{page.persistBox, "Persist Previous Run Session Data"},
          Shown{page.autoTitleBox, "Auto Assign Title"}}) {
        EXPECT_EQ(s.button->text(), s.caption);
    }

    EXPECT_EQ(
        Items(*page.viewScaleCombo),
        (QStringList{"100%", "90%", "80%", "75%", "70%", "60%", "50%", "40%", "30%", "25%", "20%",
                     "10%",  "9%",  "8%",  "7%",  "6%",  "5%",  "4%",  "3%",  "2%",  "1%"}));
    EXPECT_EQ(Items(*page.resourceCombo), (QStringList{"Array", "Tail Pointer"}));
    EXPECT_EQ(Items(*page.filterCombo), (QStringList{"All Symbols", "Arrays Only"}));
    EXPECT_EQ(Items(*page.sizeCombo), (QStringList{"8 Bits", "16 Bits", "32 Bits", "64 Bits"}));

    const QString history = "Specify the FIFO buffer history up to 8000 data points.";
    const QString scale =
        "X axis view scale as a percentage of the Capture Buffer Length. This ratio determines "
        "the number of most recent data points that will be visible without scrolling.";
    struct Tip {
        const QWidget* widget;
        QString text;
    };
    // A label and its field carry the same tip, so both are listed for the history length and the
    // view scale.
    for (const Tip& t : {
             Tip{page.historyLabel, history},
             Tip{page.historyEdit, history},
             Tip{page.captureBox,
                 "Graph will repsond to periodic updates from a valid data capture address or "
                 "symbol.\nThe debug tool and device must support data capture and be configured "
                 "accordingly."},
             Tip{page.simulatorBox,
                 "The graph will respond to ZENDA SIM real-time updates for "
                 "the specified address or symbol. "},
             Tip{page.watchBox,
                 "Graph will repsond to polled updates from a configured Runtime Watch address or "
                 "symbol.\nThe debug tool and device must support Runtime Watch and be configured "
                 "accordingly."},
             Tip{page.viewScaleLabel, scale},
             Tip{page.viewScaleCombo, scale},
             Tip{page.circularRadio,
                 "Enables graph to be loaded from an array using an additional variable to "
                 "indicate the most recently written index of a circular buffer.  The buffer will "
                 "be read as follows: Most recent index + 1 to END. Then from index 0 to most "
                 "recent index."},
             Tip{page.resourceCombo,
                 "Two data resources must be specified for circular buffer support to function "
                 "correctly.\n1. The array buffer.\n2. A variable managed by the target "
                 "application of type Pointer or Integer containing the most recently written "
                 "index (Tail Pointer). "},
             Tip{page.filterCombo,
                 "Symbol list filter. For standard and circular array mode "
                 "selection, list can be filtered to display arrays only."},
         }) {
        // The class name tells which kind of widget failed, as the tips themselves are long and
        // partly shared.
        EXPECT_EQ(t.widget->toolTip(), t.text) << t.widget->metaObject()->className();
    }
}

// With the simulator only "Simulator Realtime Update" can be chosen; choosing it enables the
// history and the view scale, and unchecking it goes back to a plain array.
TEST(GraphPropertyPage, TheSimulatorsStreamingBoxChoosesTheKindAndItsControls) {
    PageRig rig;
    GraphPropertyPage& page = rig.Open(PageRig::Fresh());
    // The rig's default debug tool is the simulator, which leaves capture and watch disabled.
    EXPECT_FALSE(page.captureBox->isEnabled());
    EXPECT_FALSE(page.watchBox->isEnabled());
    ASSERT_TRUE(page.simulatorBox->isEnabled());
    // The default length is shown even while the edit is disabled, because a plain array graph has
    // no use for a history.
    EXPECT_EQ(page.historyEdit->text(), "256");
    EXPECT_FALSE(page.historyEdit->isEnabled());
    EXPECT_FALSE(page.viewScaleCombo->isEnabled());

    page.simulatorBox->click();
    EXPECT_EQ(rig.model->Settings().streamingKind, StreamingKind::SimulatorRealtimeUpdate);
    EXPECT_TRUE(page.simulatorBox->isChecked());
    EXPECT_TRUE(page.historyEdit->isEnabled());
    EXPECT_TRUE(page.viewScaleCombo->isEnabled());
    EXPECT_EQ(page.selectionCaption->text(), "Selected Sim Realtime Update:");
    // The entry is a text with a percent sign, but the settings hold the bare number: "25%"
    // becomes 25.
    Pick(*page.viewScaleCombo, "25%");
    EXPECT_EQ(rig.model->Settings().viewScale, 25);

    // The same box switches streaming off again. No other box has to be chosen, and the caption
    // returns to the standard array.
    page.simulatorBox->click();
    EXPECT_EQ(rig.model->Settings().streamingKind, StreamingKind::None);
    EXPECT_FALSE(page.historyEdit->isEnabled());
    EXPECT_EQ(page.selectionCaption->text(), "Selected Standard Array:");
}

TEST(GraphPropertyPage, AnArrayChosenInTheTreeShowsItsVariableAndItsWindow) {
    PageRig rig;
    GraphPropertyPage& page = rig.Open(PageRig::Fresh());
    ASSERT_TRUE(page.tree->isEnabled());

    rig.Choose("wave_table");

    EXPECT_EQ(page.selectedName->text(), "wave_table");
    // The address appears in upper-case hex without leading zeros, so a value of 0x1a0 would read
    // "0x1A0". The range text of the absolute address is padded to four digits instead.
    EXPECT_EQ(page.selectedAddress->text(), QString::asprintf("0x%X", rig.AddressOf("wave_table")));
    EXPECT_EQ(page.sizeCombo->currentText(), "16 Bits");
    EXPECT_EQ(page.rangeCombo->currentText(), "Signed");
    EXPECT_EQ(page.firstEdit->text(), "0");
    // Choosing an array opens the window over all of it. With 64 elements the first index is 0,
    // the last is 64 - 1 = 63 and the count is 64.
    EXPECT_EQ(page.lastEdit->text(), "63");
    EXPECT_EQ(page.countEdit->text(), "64");
    EXPECT_EQ(rig.model->Settings().symbolName, "wave_table");
    EXPECT_TRUE(rig.Shown().empty());
}

// A scalar for an array graph: No keeps the array chosen before (in the tree too), Yes takes the
// scalar as a one-value source.
TEST(GraphPropertyPage, TheNotAnArrayAnswerDecidesTheSelection) {
    struct Case {
        support::MessageAnswer answer;
        const char* shown;
    };
    for (const Case c : {Case{support::IDNO, "wave_table"}, Case{support::IDYES, "setpoint"}}) {
        SCOPED_TRACE(c.shown);
        PageRig rig;
        GraphPropertyPage& page = rig.Open(PageRig::Fresh());
        rig.Choose("wave_table");
        // The question comes up while the symbol is being chosen, so its answer must be queued
        // before that. The first choice, a real array, needs none.
        rig.messages.QueueAnswer(c.answer);

        rig.Choose("setpoint");

        EXPECT_EQ(rig.Shown(), std::vector{kNotAnArray});
        EXPECT_EQ(page.selectedName->text(), c.shown);
        // Choose has already made setpoint the current entry, so after No the page itself must
        // move the tree back to wave_table. Otherwise tree and settings would disagree.
        ASSERT_NE(page.tree->currentItem(), nullptr);
        EXPECT_EQ(page.tree->currentItem()->text(0), c.shown);
        EXPECT_EQ(rig.model->Settings().symbolName, c.shown);
    }
}

TEST(GraphPropertyPage, DataAndDynamicHandTheSourceBetweenTreeAndAddressEdit) {
    PageRig rig;
    GraphPropertyPage& page = rig.Open(PageRig::Fresh());
    // A fresh graph takes its source from the tree. Address and size are then closed to the user,
    // since the chosen symbol decides them.
    EXPECT_TRUE(page.dynamicRadio->isChecked());
    EXPECT_FALSE(page.addressEdit->isEnabled());
    EXPECT_FALSE(page.sizeCombo->isEnabled());

    page.dataRadio->click();
    EXPECT_EQ(rig.model->Settings().addressMode, graphs::kAddressAbsolute);
    EXPECT_TRUE(page.dataRadio->isChecked());
    EXPECT_FALSE(page.dynamicRadio->isChecked());
    EXPECT_FALSE(page.tree->isEnabled());
    EXPECT_TRUE(page.addressEdit->isEnabled());
    EXPECT_TRUE(page.sizeCombo->isEnabled());
    // This is the range an absolute address is checked against; the next test types 0x9000, which
    // lies above 0x7FFF.
    EXPECT_EQ(page.rangeText->text(), "0x0000 - 0x7FFF");

    page.dynamicRadio->click();
    EXPECT_EQ(rig.model->Settings().addressMode, graphs::kAddressBySymbol);
    EXPECT_TRUE(page.tree->isEnabled());
    EXPECT_FALSE(page.addressEdit->isEnabled());
}

// Leaving the address edit checks the address: OK to the question puts the focus back, Cancel
// takes the address; moving to "Dynamic" asks nothing.
TEST(GraphPropertyPage, LeavingTheAddressEditChecksTheAddress) {
    struct Case {
        const char* name;
        bool toDynamic;
        support::MessageAnswer answer;
        bool asked;
        bool focusBack;
    };
    // In the "dynamic" case the queued OK stays unused: the empty list of shown texts proves that
    // no question was asked.
    for (const Case c : {Case{"ok", false, support::IDOK, true, true},
                         Case{"cancel", false, support::IDCANCEL, true, false},
                         Case{"dynamic", true, support::IDOK, false, false}}) {
        SCOPED_TRACE(c.name);
        PageRig rig;
        GraphPropertyPage& page = rig.Open(PageRig::Fresh());
        rig.Activate();
        // The address edit is disabled until "Data" is chosen, and a disabled widget cannot take
        // the focus.
        page.dataRadio->click();
        page.addressEdit->setFocus(Qt::MouseFocusReason);
        ASSERT_TRUE(page.addressEdit->hasFocus());
        QTest::keyClicks(page.addressEdit, "0x9000");
        rig.messages.QueueAnswer(c.answer);

        // The two branches have different pointer types, so one is cast to the common base to let
        // the conditional compile.
        QWidget* away = c.toDynamic ? static_cast<QWidget*>(page.dynamicRadio) : page.sizeCombo;
        away->setFocus(Qt::MouseFocusReason);
        // The address check is queued by the focus change and has not run yet at this point.
        // Without this call the expectations would look too early.
        RunQueued();

        EXPECT_EQ(rig.Shown(), c.asked ? std::vector{kOutOfRange} : std::vector<QString>{});
        EXPECT_EQ(page.addressEdit->hasFocus(), c.focusBack);
        // The typed text survives in all three cases, even when the focus goes back for a
        // correction.
        EXPECT_EQ(rig.model->AddressText(), "0x9000");
    }
}

// Enter and Tab in the count and history edits run their checks; the focus stays (Enter) or
// comes back (Tab) after a message, and Enter moves on from a valid value.
TEST(GraphPropertyPage, EnterAndTabInTheEditsFollowTheirChecks) {
    struct Case {
        const char* name;
        bool streaming;  // a Simulator Realtime Update graph on setpoint, else wave_table
        const char* typed;
        Qt::Key key;
        std::vector<QString> shown;
        bool stays;  // else it moves to the next control
    };
    for (const Case& c : {
             // The limit is the array chosen below: wave_table has 64 elements, so 100 is too many
             // and 10 fits. For the history it is 8000, so 9000 is refused and 300 passes.
             Case{"count too large", false, "100", Qt::Key_Return, {kExceedsArray}, true},
             Case{"count too large, Tab", false, "100", Qt::Key_Tab, {kExceedsArray}, true},
             Case{"count fits", false, "10", Qt::Key_Return, {}, false},
             Case{"history too long", true, "9000", Qt::Key_Tab, {kHistoryInvalid}, true},
             Case{"history fits", true, "300", Qt::Key_Return, {}, false},
         }) {
        SCOPED_TRACE(c.name);
        PageRig rig;
        GraphPropertyPage& page =
            rig.Open(c.streaming ? rig.Streaming("setpoint", StreamingKind::SimulatorRealtimeUpdate)
                                 : PageRig::Fresh());
        rig.Activate();
        // The streaming graph already has its symbol from the settings, while a fresh one needs an
        // array before the count has anything to be checked against.
        if (!c.streaming) {
            rig.Choose("wave_table");
        }
        FilteredEdit* edit = c.streaming ? page.historyEdit : page.countEdit;
        ASSERT_TRUE(edit->isEnabled());
        edit->setFocus(Qt::MouseFocusReason);
        // The edit already shows a value, so it is selected for the typing to replace it.
        // Otherwise the digits would be added to the old ones.
        edit->selectAll();
        QTest::keyClicks(edit, c.typed);

        QTest::keyClick(edit, c.key);
        RunQueued();

        EXPECT_EQ(rig.Shown(), c.shown);
        if (c.stays) {
            EXPECT_TRUE(edit->hasFocus());
        } else {
            // Where Enter leads depends on the edit: from the history to the view scale, from the
            // sample count to the persist box.
            QWidget* next = c.streaming ? static_cast<QWidget*>(page.viewScaleCombo)
                                        : static_cast<QWidget*>(page.persistBox);
            EXPECT_TRUE(next->hasFocus()) << QApplication::focusWidget()->metaObject()->className();
        }
    }
}

// "Tail Pointer" before the array is valid: the message, the list back at "Array" and the focus
// on the first index; with the array chosen, the page edits the tail pointer.
TEST(GraphPropertyPage, TheTailPointerIsOfferedOnceTheArrayIsValid) {
    PageRig rig;
    GraphPropertyPage& page = rig.Open(PageRig::Fresh());
    rig.Activate();
    // The resource list belongs to circular graphs and stays disabled for a standard one.
    EXPECT_FALSE(page.resourceCombo->isEnabled());
    page.circularRadio->click();
    ASSERT_TRUE(page.resourceCombo->isEnabled());
    EXPECT_EQ(page.selectionCaption->text(), "Selected Circular Array:");

    // No array has been chosen yet, so the page must undo this choice itself: the combo already
    // stands at "Tail Pointer" when the page hears of it.
    Pick(*page.resourceCombo, "Tail Pointer");
    EXPECT_EQ(rig.Shown(), std::vector{kSelectArray});
    EXPECT_EQ(page.resourceCombo->currentText(), "Array");
    EXPECT_TRUE(page.firstEdit->hasFocus());

    rig.Choose("samples");
    Pick(*page.resourceCombo, "Tail Pointer");
    EXPECT_EQ(page.resourceCombo->currentText(), "Tail Pointer");
    EXPECT_EQ(page.selectionCaption->text(), "Selected Circular Tail Pointer:");
    // The same tree now sets the tail pointer. Array and tail pointer have separate fields in the
    // settings, so this choice must leave "samples" in place.
    rig.Choose("sample_index");
    EXPECT_EQ(rig.model->Settings().circular.tailSymbolName, "sample_index");
    EXPECT_EQ(rig.model->Settings().circular.symbolName, "samples");
}

// OK takes what was typed, returns the model's outcome and moves the focus to the field it names.
TEST(GraphPropertyPage, OkTakesTheTypedTextsAndFocusesTheFieldFoundWrong) {
    struct Case {
        const char* name;
        const char* symbol;  // chosen in the tree (none: nullptr)
        const char* count;   // typed (nullptr: as shown)
        target::PageOutcome outcome;
        std::vector<QString> shown;
    };
    // The array has 64 elements, so 65 is the smallest count that is too large, while 32 is
    // accepted and must turn up in the settings.
    for (const Case& c : {
             Case{"accepted", "wave_table", "32", target::PageOutcome::kAccepted, {}},
             Case{"no array", nullptr, nullptr, target::PageOutcome::kStay, {kSelectArray}},
             Case{"count too large",
                  "wave_table",
                  "65",
                  target::PageOutcome::kStay,
                  {kExceedsArray}},
         }) {
        SCOPED_TRACE(c.name);
        PageRig rig;
        GraphPropertyPage& page = rig.Open(PageRig::Fresh());
        rig.Activate();
        if (c.symbol != nullptr) {
            rig.Choose(c.symbol);
        }
        // The automatic title is switched before the text is set, and the accepted case expects
        // exactly "Wave" in the settings.
        page.autoTitleBox->click();
        page.titleEdit->setText("Wave");
        if (c.count != nullptr) {
            page.countEdit->setText(c.count);  // typed, not yet told
        }
        // Queued for the cases that show a message; the accepted case shows none and leaves it
        // unused.
        rig.messages.QueueAnswer(support::IDOK);

        // The texts were set from code, without a key or a focus change, so no edit has reported
        // them. Apply has to read the edits itself, or the model would judge the old values.
        const target::PageApplyResult result = page.Apply();

        EXPECT_EQ(result.outcome, c.outcome);
        EXPECT_EQ(rig.Shown(), c.shown);
        if (c.outcome == target::PageOutcome::kAccepted) {
            EXPECT_EQ(rig.model->Settings().sampleCount, 32u);
            EXPECT_EQ(rig.model->Settings().title, "Wave");
            EXPECT_EQ(rig.model->Settings().standardConfigured, 1u);
        } else if (c.symbol == nullptr) {
            // The result names the field and the page moves the focus there, so both are checked:
            // the tree when no array is chosen, the count when it is too large.
            EXPECT_EQ(result.focus, target::PageField::kSymbolTree);
            EXPECT_TRUE(page.tree->hasFocus());
        } else {
            EXPECT_EQ(result.focus, target::PageField::kSampleCount);
            EXPECT_TRUE(page.countEdit->hasFocus());
        }
    }
}

TEST(GraphPropertyPage, OkClampsATypedHistoryOf9000To8000) {
    PageRig rig;
    GraphPropertyPage& page =
        rig.Open(rig.Streaming("setpoint", StreamingKind::SimulatorRealtimeUpdate));
    // Typing 9000 and pressing Tab brings a message and keeps the focus, but OK accepts the page
    // and cuts the value down to 8000.
    page.historyEdit->setText("9000");
    EXPECT_EQ(page.Apply().outcome, target::PageOutcome::kAccepted);
    EXPECT_EQ(rig.model->Settings().historyLength, 8000);
}

// The host's "program loaded" and "target reset" reach the model: a Data Capture graph on a
// probe without capture entries is warned of again; other messages change nothing.
TEST(GraphPropertyPage, ProgramLoadsAndResetsReachTheModel) {
    struct Case {
        std::uint32_t message;
        std::size_t warnings;
    };
    // The counts include the warning given after opening: a load or reset adds a second one, and
    // the other message leaves it at 1.
    for (const Case c : {Case{graphs::kPaneSymbolsLoaded, 2}, Case{graphs::kPaneTargetReset, 2},
                         Case{0x34FB, 1}}) {
        SCOPED_TRACE(c.message);
        PageRig rig(DebugToolKind::Probe);
        GraphPropertyPage& page = rig.Open(rig.Streaming("setpoint", StreamingKind::DataCapture));
        ASSERT_TRUE(page.captureBox->isChecked());
        // The warning is delayed, and the stepped scheduler moves only when told to. Advancing it
        // by the full delay makes the warning due without real waiting.
        rig.scheduler.Advance(std::chrono::milliseconds(graphs::kPageWarningDelayMs));
        ASSERT_EQ(rig.Shown(), std::vector{kNoCaptureEntries});

        page.OnPaneMessage(c.message);
        // A renewed warning waits for the same delay, so time must advance again before counting.
        // For the unrelated message this proves that nothing was scheduled within that delay.
        rig.scheduler.Advance(std::chrono::milliseconds(graphs::kPageWarningDelayMs));

        EXPECT_EQ(rig.Shown().size(), c.warnings);
        // The warning does not change the graph: Data Capture stays chosen, whether or not it was
        // repeated.
        EXPECT_TRUE(page.captureBox->isChecked());
    }
}

}  // namespace
}  // namespace vimo::ui
