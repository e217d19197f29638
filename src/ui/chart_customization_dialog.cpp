/*
 * Lets the user choose a chart's line style, markers, grid, background, title size, y scale and
 * colour in a non-modal dialog. SetChoice loads a ChartCustomisation into the widgets and Choice
 * reads one back; between them the widgets, chosenColour_ and enlarged_ are the only state. Every
 * change runs Check, which enables OK or explains why the choice is not valid. OK emits Accepted
 * with the chart's id and the choice, then closes the dialog, which deletes itself; the dialog
 * does not alter the chart.
 */
#include "vimo/ui/chart_customization_dialog.h"

#include <QColorDialog>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include <initializer_list>

#include "vimo/ui/page_widgets.h"

namespace vimo::ui {
namespace {

namespace text {
// Text ids, looked up through Text() for labels, combo entries, suffixes and problem messages.
// kNone serves three combos.
constexpr int kLineStyle = 69200;
constexpr int kPointMarkers = 69201;
constexpr int kGrid = 69202;
constexpr int kLineWidth = 69203;
constexpr int kBackground = 69204;
constexpr int kTitleSize = 69205;
constexpr int kYScale = 69206;
constexpr int kYMinimum = 69207;
constexpr int kYMaximum = 69208;
constexpr int kGraphColour = 69209;
constexpr int kNone = 69210;
constexpr int kLine = 69211;
constexpr int kSteps = 69212;
constexpr int kImpulses = 69213;
constexpr int kDot = 69214;
constexpr int kCircle = 69215;
constexpr int kSquare = 69216;
constexpr int kCross = 69217;
constexpr int kDiamond = 69218;
constexpr int kHorizontal = 69219;
constexpr int kVertical = 69220;
constexpr int kBoth = 69221;
constexpr int kChartsOwn = 69222;
constexpr int kWhite = 69223;
constexpr int kBlack = 69224;
constexpr int kLightGrey = 69225;
constexpr int kOtherColour = 69226;
constexpr int kAutomatic = 69227;
constexpr int kFixed = 69228;
constexpr int kSymmetric = 69229;
constexpr int kLogarithmic = 69230;
constexpr int kRangeProblem = 69231;
constexpr int kLogarithmicProblem = 69232;
constexpr int kPixels = 69233;
constexpr int kPoints = 69234;
}  // namespace text

// The background entries' data: a COLORREF, or this for the chart's own.
constexpr qint64 kOwnBackground = -1;
// Limits of the two y range boxes. The spin box clamps a value beyond them and rounds to six
// decimals, so 0.0000014 is held as 0.000001.
constexpr double kRangeLimit = 1e15;
constexpr int kRangeDecimals = 6;

// A combo whose entry i stands for the enumerator of value i.
QComboBox* Combo(std::initializer_list<int> texts) {
    // Made without a parent; the layout installed in the constructor gives it to the dialog.
    auto* combo = new QComboBox;
    for (const int id : texts) {
        combo->addItem(Text(id));
    }
    return combo;
}

QDoubleSpinBox* RangeBox() {
    auto* box = new QDoubleSpinBox;
    box->setDecimals(kRangeDecimals);
    box->setRange(-kRangeLimit, kRangeLimit);
    return box;
}

// A COLORREF keeps red in the lowest byte, the reverse of the usual RRGGBB: 0x0000FF is pure red
// and 0xFF0000 pure blue.
QColor ColourOf(std::uint32_t colorref) {
    return QColor(static_cast<int>(colorref & 0xFFU), static_cast<int>((colorref >> 8) & 0xFFU),
                  static_cast<int>((colorref >> 16) & 0xFFU));
}

// The inverse of ColourOf: red 255, green 128, blue 0 gives 0x0080FF. Alpha has no place in a
// COLORREF and is dropped.
std::uint32_t ColorrefOf(const QColor& colour) {
    return static_cast<std::uint32_t>(colour.red()) |
           (static_cast<std::uint32_t>(colour.green()) << 8) |
           (static_cast<std::uint32_t>(colour.blue()) << 16);
}

}  // namespace

// The texts given to each Combo must stay in the order of the enumerator values, and those of
// mode_ in the order of the y scale modes, because Choice and SetChoice use the index as the
// value. Inserting an entry in the middle would shift the meaning of those after it.
ChartCustomizationDialog::ChartCustomizationDialog(std::int32_t chartId, const QString& caption,
                                                   const graphs::ChartCustomisation& current,
                                                   QWidget* parent)
    : QDialog(parent),
      chartId_(chartId),
      line_(Combo({text::kNone, text::kLine, text::kSteps, text::kImpulses})),
      marker_(Combo(
          {text::kNone, text::kDot, text::kCircle, text::kSquare, text::kCross, text::kDiamond})),
      grid_(Combo({text::kNone, text::kHorizontal, text::kVertical, text::kBoth})),
      lineWidth_(new QSpinBox),
      background_(new QComboBox),
      titlePoints_(new QSpinBox),
      mode_(Combo({text::kAutomatic, text::kFixed, text::kSymmetric, text::kLogarithmic})),
      yMinimum_(RangeBox()),
      yMaximum_(RangeBox()),
      colour_(new QPushButton),
      problem_(new QLabel),
      ok_(nullptr) {
    // Closing destroys the dialog, so it must be created with new, and a pointer to it must not be
    // used after it closes.
    setAttribute(Qt::WA_DeleteOnClose);
    setModal(false);
    setWindowTitle(caption);

    lineWidth_->setRange(1, 5);
    lineWidth_->setSuffix(Text(text::kPixels));
    titlePoints_->setRange(6, 36);
    titlePoints_->setSuffix(Text(text::kPoints));
    background_->addItem(Text(text::kChartsOwn), kOwnBackground);
    // White, black and this grey have three equal bytes, so they read the same as COLORREF and as
    // RRGGBB. An entry with unequal bytes would need red in the lowest one.
    background_->addItem(Text(text::kWhite), qint64{0xFFFFFF});
    background_->addItem(Text(text::kBlack), qint64{0x000000});
    background_->addItem(Text(text::kLightGrey), qint64{0xD3D3D3});

    auto* form = new QFormLayout;
    form->addRow(Text(text::kLineStyle), line_);
    form->addRow(Text(text::kPointMarkers), marker_);
    form->addRow(Text(text::kGrid), grid_);
    form->addRow(Text(text::kLineWidth), lineWidth_);
    form->addRow(Text(text::kBackground), background_);
    form->addRow(Text(text::kTitleSize), titlePoints_);
    form->addRow(Text(text::kYScale), mode_);
    form->addRow(Text(text::kYMinimum), yMinimum_);
    form->addRow(Text(text::kYMaximum), yMaximum_);
    form->addRow(Text(text::kGraphColour), colour_);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    // Must be set before SetChoice below, since Check uses ok_ at once.
    ok_ = buttons->button(QDialogButtonBox::Ok);
    problem_->setWordWrap(true);
    problem_->setStyleSheet(QStringLiteral("color: #b00000"));

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(problem_);
    layout->addWidget(buttons);

    for (QComboBox* combo : {line_, marker_, grid_, background_, mode_}) {
        connect(combo, &QComboBox::currentIndexChanged, this, &ChartCustomizationDialog::Check);
    }
    for (QSpinBox* box : {lineWidth_, titlePoints_}) {
        connect(box, &QSpinBox::valueChanged, this, &ChartCustomizationDialog::Check);
    }
    for (QDoubleSpinBox* box : {yMinimum_, yMaximum_}) {
        connect(box, &QDoubleSpinBox::valueChanged, this, &ChartCustomizationDialog::Check);
    }
    connect(colour_, &QPushButton::clicked, this, &ChartCustomizationDialog::ChooseColour);
    connect(buttons, &QDialogButtonBox::accepted, this, [this] {
        const graphs::ChartCustomisation choice = Choice();
        // Checked again at the moment of acceptance; an invalid choice leaves the dialog open and
        // emits nothing.
        if (!graphs::ValidCustomisation(choice)) {
            return;
        }
        // Emitted before close(), while the dialog is still certain to exist.
        emit Accepted(chartId_, choice);
        close();
    });
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::close);

    // Comes after the connections, so loading the values can run Check several times on a
    // half-loaded choice. The Check that ends SetChoice sees them all and has the last word.
    SetChoice(current);
}

// Builds a complete customisation from what the widgets show now, valid or not; the callers test
// it with ValidCustomisation.
graphs::ChartCustomisation ChartCustomizationDialog::Choice() const {
    graphs::ChartCustomisation choice;
    choice.look.line = static_cast<graphs::LineStyle>(line_->currentIndex());
    choice.look.marker = static_cast<graphs::PointMarker>(marker_->currentIndex());
    choice.look.grid = static_cast<graphs::GridLines>(grid_->currentIndex());
    choice.look.lineWidth = lineWidth_->value();
    const qint64 background = background_->currentData().toLongLong();
    // For the chart's own background the field stays unset, which SetChoice maps back to the same
    // entry.
    if (background != kOwnBackground) {
        choice.look.background = static_cast<std::uint32_t>(background);
    }
    choice.look.titlePoints = titlePoints_->value();
    choice.yScaleMode = mode_->currentIndex();
    choice.yMinimum = yMinimum_->value();
    choice.yMaximum = yMaximum_->value();
    choice.colour = chosenColour_;
    // The dialog does not change whether the chart is enlarged; it keeps what it was given.
    choice.look.enlarged = enlarged_;
    return choice;
}

// Loads a choice into the widgets. Values outside a spin box's range are clamped by it: a line
// width of 9 is shown, and later returned, as 5.
void ChartCustomizationDialog::SetChoice(const graphs::ChartCustomisation& choice) {
    line_->setCurrentIndex(static_cast<int>(choice.look.line));
    marker_->setCurrentIndex(static_cast<int>(choice.look.marker));
    grid_->setCurrentIndex(static_cast<int>(choice.look.grid));
    lineWidth_->setValue(choice.look.lineWidth);
    // Widened to 64 bits so that no colour can equal the marker: even 0xFFFFFFFF becomes
    // 4294967295, not -1.
    const qint64 background =
        choice.look.background ? static_cast<qint64>(*choice.look.background) : kOwnBackground;
    int entry = background_->findData(background);
    if (entry < 0) {
        // A colour none of the entries names (set elsewhere) stays choosable as it is.
        background_->addItem(Text(text::kOtherColour), background);
        // For a first unknown colour such as 0x0000FF, the four fixed entries become five and this
        // picks index 4.
        entry = background_->count() - 1;
    }
    background_->setCurrentIndex(entry);
    titlePoints_->setValue(choice.look.titlePoints);
    mode_->setCurrentIndex(choice.yScaleMode);
    yMinimum_->setValue(choice.yMinimum);
    yMaximum_->setValue(choice.yMaximum);
    chosenColour_ = choice.colour;
    enlarged_ = choice.look.enlarged;
    ShowColour();
    Check();
}

// Runs after each change of a widget and keeps the OK button and the message in step with the
// choice.
void ChartCustomizationDialog::Check() {
    const graphs::ChartCustomisation choice = Choice();
    const bool valid = graphs::ValidCustomisation(choice);
    ok_->setEnabled(valid);
    if (valid) {
        problem_->clear();
    } else if (choice.yScaleMode == graphs::y_scale::kLogarithmic && choice.yMinimum <= 0.0) {
        // A logarithmic scale cannot start at or below zero, so this case gets its own message;
        // whatever else is refused gets the general range message.
        problem_->setText(Text(text::kLogarithmicProblem));
    } else {
        problem_->setText(Text(text::kRangeProblem));
    }
}

// Paints the button's icon in the chosen colour. It has to be called after each change of
// chosenColour_, which no signal reports.
void ChartCustomizationDialog::ShowColour() {
    QPixmap swatch(32, 12);
    swatch.fill(ColourOf(chosenColour_));
    colour_->setIcon(QIcon(swatch));
    colour_->setIconSize(swatch.size());
}

void ChartCustomizationDialog::ChooseColour() {
    const QColor colour = QColorDialog::getColor(ColourOf(chosenColour_), this, windowTitle());
    // An invalid colour means the user cancelled, so the earlier one stays.
    if (!colour.isValid()) {
        return;
    }
    chosenColour_ = ColorrefOf(colour);
    ShowColour();
    // The colour is not held by one of the widgets connected to Check, so it is called by hand.
    Check();
}

}  // namespace vimo::ui
