/*
 * Checks the dialog in which a chart's look, Y range and colour are chosen: a choice put in comes
 * out unchanged, an unusable range disables OK and shows a message, and OK sends the choice while
 * Cancel does not. The dialogs live on the heap because WA_DeleteOnClose makes them delete
 * themselves once closed. Tests that leave the dialog open delete it by hand; tests that close it
 * watch it through a QPointer and deliver the deferred delete before they look.
 */
#include <QCoreApplication>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <vector>

#include "vimo/ui/chart_customization_dialog.h"

namespace vimo::ui {
namespace {

constexpr std::int32_t kChart = 10003;

// A choice the dialog accepts: the maximum is above the minimum, and a minimum below 0 is allowed
// because the scale is not logarithmic. Tests change single fields of it, so it must stay
// acceptable.
graphs::ChartCustomisation Valid() {
    graphs::ChartCustomisation choice;
    choice.look.line = graphs::LineStyle::Impulses;
    choice.look.marker = graphs::PointMarker::Cross;
    choice.look.grid = graphs::GridLines::Vertical;
    choice.look.lineWidth = 4;
    choice.look.background = 0xD3D3D3;
    choice.look.titlePoints = 18;
    choice.yMinimum = -2.5;
    choice.yMaximum = 1000.125;
    choice.yScaleMode = graphs::y_scale::kFixed;
    choice.colour = 0x00FFFF;
    return choice;
}

// The problem label's text (empty when OK is available).
QString Problem(const ChartCustomizationDialog& dialog) {
    // The label is recognised by its word wrap alone; another wrapping label found earlier would
    // be read in its place.
    for (const QLabel* label : dialog.findChildren<QLabel*>()) {
        if (label->wordWrap()) {
            return label->text();
        }
    }
    // Differs from every expected text, the empty one included, so a dialog without the label
    // fails the comparison.
    return QStringLiteral("no problem label");
}

TEST(ChartCustomizationDialogTest, TheChoiceRoundTrips) {
    std::vector<graphs::ChartCustomisation> choices{Valid(), graphs::ChartCustomisation{}};
    choices.push_back(Valid());
    choices.back().look.background = 0x123456;  // none of the entries
    choices.back().look.enlarged = true;
    choices.push_back(Valid());
    choices.back().look.background.reset();
    choices.back().yScaleMode = graphs::y_scale::kLogarithmic;
    // Small but above 0, so the logarithmic scale takes it; it must not come back rounded to 0.
    choices.back().yMinimum = 0.000001;
    choices.back().colour = 0xABCDEF;

    auto* dialog = new ChartCustomizationDialog(kChart, "Graph 4", choices.front());
    QPointer<ChartCustomizationDialog> guard(dialog);
    EXPECT_EQ(dialog->Choice(), choices.front());
    EXPECT_EQ(dialog->windowTitle(), "Graph 4");
    EXPECT_FALSE(dialog->isModal());
    EXPECT_TRUE(dialog->testAttribute(Qt::WA_DeleteOnClose));
    // One dialog takes all choices in turn, so a leftover of the one before, such as the
    // background 0x123456 after a reset, would show as a difference.
    for (const graphs::ChartCustomisation& choice : choices) {
        dialog->SetChoice(choice);
        EXPECT_EQ(dialog->Choice(), choice);
        EXPECT_TRUE(dialog->OkButton()->isEnabled());
        EXPECT_EQ(Problem(*dialog), QString());
    }
    delete guard.data();
}

TEST(ChartCustomizationDialogTest, OkNeedsAUsableRange) {
    struct Case {
        double minimum;
        double maximum;
        std::int32_t mode;
        const char* problem;
    };
    // The first two fail on order alone, equal bounds included; in the last two 10 is above the
    // minimum, but 0 and -1 have no logarithm.
    const Case cases[] = {
        {1.0, 1.0, graphs::y_scale::kFixed, "The Y maximum must be above the Y minimum."},
        {2.0, 1.0, graphs::y_scale::kAutomatic, "The Y maximum must be above the Y minimum."},
        {0.0, 10.0, graphs::y_scale::kLogarithmic,
         "A logarithmic scale needs a Y minimum above 0."},
        {-1.0, 10.0, graphs::y_scale::kLogarithmic,
         "A logarithmic scale needs a Y minimum above 0."},
    };
    ChartCustomizationDialog* dialog = new ChartCustomizationDialog(kChart, "Graph 1", Valid());
    for (const Case& c : cases) {
        graphs::ChartCustomisation choice = Valid();
        choice.yMinimum = c.minimum;
        choice.yMaximum = c.maximum;
        choice.yScaleMode = c.mode;
        dialog->SetChoice(choice);
        EXPECT_FALSE(dialog->OkButton()->isEnabled()) << c.minimum << " " << c.maximum;
        EXPECT_EQ(Problem(*dialog), c.problem);
    }
    dialog->SetChoice(Valid());
    EXPECT_TRUE(dialog->OkButton()->isEnabled());
    delete dialog;
}

TEST(ChartCustomizationDialogTest, OkSendsTheChoiceAndCloses) {
    auto* dialog = new ChartCustomizationDialog(kChart, "Graph 3", Valid());
    QPointer<ChartCustomizationDialog> guard(dialog);
    QSignalSpy accepted(dialog, &ChartCustomizationDialog::Accepted);
    dialog->show();
    dialog->OkButton()->click();
    ASSERT_EQ(accepted.count(), 1);
    EXPECT_EQ(accepted[0][0].value<std::int32_t>(), kChart);
    EXPECT_EQ(accepted[0][1].value<graphs::ChartCustomisation>(), Valid());
    // Closing only posts the deletion and no event loop runs here, so it is delivered by hand.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(guard.isNull());
}

TEST(ChartCustomizationDialogTest, CancelClosesWithoutAChoice) {
    auto* dialog = new ChartCustomizationDialog(kChart, "Graph 3", Valid());
    QPointer<ChartCustomizationDialog> guard(dialog);
    QSignalSpy accepted(dialog, &ChartCustomizationDialog::Accepted);
    dialog->show();
    for (QPushButton* button : dialog->findChildren<QPushButton*>()) {
        // A part of the text is enough, so a mnemonic as in "&Cancel" does not matter.
        if (button->text().contains("Cancel")) {
            button->click();
        }
    }
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(guard.isNull());
    EXPECT_EQ(accepted.count(), 0);
}

}  // namespace
}  // namespace vimo::ui
