/*
 * Builds a dialog that edits a list of capture entries as table rows and passes the edited list to
 * a callback. The constructor creates the widgets, splits each entry's text into two cells and
 * connects the buttons last. On OK, accept() goes the other way: it joins the cells, parses every
 * row that is not blank and calls apply_ once with the whole list. Failures go through Say() to
 * the label under the lists, and the dialog stays open with its rows intact. All wording comes
 * from the string table by number.
 */
#include "capture_entries_dialog.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QVBoxLayout>

#include <utility>

#include "vimo/backends/sim/probe_entries.h"
#include "vimo/support/strings.h"

namespace vimo::app {
namespace {

namespace text {
constexpr int kTitle = 69281;
constexpr int kCaptureEntries = 69282;
constexpr int kTarget = 69283;
constexpr int kChannel = 69284;
constexpr int kAdd = 69285;
constexpr int kRemove = 69286;
constexpr int kWatchEntries = 69287;
constexpr int kWatchHint = 69288;
// Takes three arguments in this order: the row number counted from 1, the joined entry text and
// the expected form.
constexpr int kBadRow = 69289;
constexpr int kRefused = 69290;
constexpr int kNoWatchEntries = 69291;
}  // namespace text

QString Text(int id) {
    return QString::fromStdString(support::LoadText(id));
}

// The table's text with each "%s" replaced by the next argument; arguments are not scanned, so
// a "%s" a user typed stays as typed.
QString Text(int id, const std::vector<std::string>& arguments) {
    const std::string pattern = support::LoadText(id);
    std::string out;
    std::size_t next = 0;
    // from is the end of the last placeholder replaced. With "%s: %s" and the arguments "2" and
    // "x", the finds are at 0 and 4, from ends at 6 and the result is "2: x". Placeholders beyond
    // the last argument stay in the text, and surplus arguments are dropped.
    std::size_t from = 0;
    for (std::size_t at = pattern.find("%s"); at != std::string::npos && next < arguments.size();
         at = pattern.find("%s", from)) {
        out += pattern.substr(from, at - from) + arguments[next++];
        from = at + 2;
    }
    out += pattern.substr(from);
    return QString::fromStdString(out);
}

}  // namespace

CaptureEntriesDialog::CaptureEntriesDialog(
    const std::vector<backends::sim::CaptureEntryConfig>& entries,
    const std::vector<std::string>& watchNames, Apply apply, QWidget* parent)
    : QDialog(parent), apply_(std::move(apply)) {
    setWindowTitle(Text(text::kTitle));
    auto* layout = new QVBoxLayout(this);

    auto* capture = new QGroupBox(Text(text::kCaptureEntries), this);
    auto* captureLayout = new QVBoxLayout(capture);
    table_ = new QTableWidget(0, 2, capture);
    table_->setHorizontalHeaderLabels({Text(text::kTarget), Text(text::kChannel)});
    table_->verticalHeader()->setVisible(false);
    table_->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
    table_->horizontalHeader()->setSectionResizeMode(1, QHeaderView::ResizeToContents);
    table_->setSelectionBehavior(QAbstractItemView::SelectRows);
    table_->setSelectionMode(QAbstractItemView::SingleSelection);
    captureLayout->addWidget(table_);
    auto* row = new QHBoxLayout;
    add_ = new QPushButton(Text(text::kAdd), capture);
    remove_ = new QPushButton(Text(text::kRemove), capture);
    row->addStretch();
    row->addWidget(add_);
    row->addWidget(remove_);
    captureLayout->addLayout(row);
    layout->addWidget(capture);

    auto* watch = new QGroupBox(Text(text::kWatchEntries), this);
    auto* watchLayout = new QVBoxLayout(watch);
    watchList_ = new QListWidget(watch);
    watchList_->setSelectionMode(QAbstractItemView::NoSelection);
    for (const std::string& name : watchNames) {
        watchList_->addItem(QString::fromStdString(name));
    }
    if (watchNames.empty()) {
        watchList_->addItem(Text(text::kNoWatchEntries));
        watchList_->item(0)->setFlags(Qt::NoItemFlags);
    }
    // Room for five rows plus the frame above and below: with an 18 pixel row and a 1 pixel frame,
    // 5 * 18 + 2 = 92. Longer lists scroll.
    watchList_->setMaximumHeight(watchList_->sizeHintForRow(0) * 5 + 2 * watchList_->frameWidth());
    watchLayout->addWidget(watchList_);
    auto* hint = new QLabel(Text(text::kWatchHint), watch);
    hint->setWordWrap(true);
    watchLayout->addWidget(hint);
    layout->addWidget(watch);

    message_ = new QLabel(this);
    message_->setWordWrap(true);
    message_->setStyleSheet("color: #b00020;");
    message_->hide();
    layout->addWidget(message_);
    buttons_ = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    layout->addWidget(buttons_);

    for (const backends::sim::CaptureEntryConfig& entry : entries) {
        const std::string entryText = backends::sim::CaptureEntryText(entry);
        // Splits at the last colon, so colons within the target survive: "ns::value:3" gives
        // "ns::value" and "3". accept() joins the cells with the same colon.
        const std::size_t colon = entryText.rfind(':');
        AppendRow(QString::fromStdString(entryText.substr(0, colon)),
                  QString::fromStdString(entryText.substr(colon + 1)));
    }
    connect(add_, &QPushButton::clicked, this, &CaptureEntriesDialog::AddRow);
    connect(remove_, &QPushButton::clicked, this, &CaptureEntriesDialog::RemoveRow);
    connect(buttons_, &QDialogButtonBox::accepted, this, &CaptureEntriesDialog::accept);
    connect(buttons_, &QDialogButtonBox::rejected, this, &CaptureEntriesDialog::reject);
    resize(460, 420);
}

void CaptureEntriesDialog::AppendRow(const QString& target, const QString& channel) {
    const int at = table_->rowCount();
    // The old row count is the index of the new last row. The table takes ownership of both items.
    table_->insertRow(at);
    table_->setItem(at, 0, new QTableWidgetItem(target));
    table_->setItem(at, 1, new QTableWidgetItem(channel));
}

void CaptureEntriesDialog::AddRow() {
    AppendRow(QString(), QString());
    const int at = table_->rowCount() - 1;
    table_->setCurrentCell(at, 0);
    // The item is there to edit because AppendRow() fills even blank cells with one.
    table_->editItem(table_->item(at, 0));
}

void CaptureEntriesDialog::RemoveRow() {
    const int at = table_->currentRow();
    // currentRow() is -1 when no cell is current.
    if (at >= 0) {
        table_->removeRow(at);
    }
}

void CaptureEntriesDialog::Say(const QString& text) {
    message_->setText(text);
    message_->setVisible(!text.isEmpty());
}

void CaptureEntriesDialog::accept() {
    // A cell still being edited holds the text the user sees: commit it first.
    table_->setCurrentItem(nullptr);
    // Collected locally, so a bad row further down returns before apply_ has seen any entry.
    std::vector<backends::sim::CaptureEntryConfig> entries;
    for (int at = 0; at < table_->rowCount(); ++at) {
        const auto cell = [this, at](int column) {
            const QTableWidgetItem* item = table_->item(at, column);
            return item == nullptr ? QString() : item->text().trimmed();
        };
        const QString target = cell(0);
        const QString channel = cell(1);
        if (target.isEmpty() && channel.isEmpty()) {
            continue;  // a row added and left blank is no entry
        }
        // A half-filled row gets this far, for example as "speed:", and is left for the parser to
        // judge.
        const std::string entryText = (target + ":" + channel).toStdString();
        const std::optional<backends::sim::CaptureEntryConfig> entry =
            backends::sim::ParseCaptureEntry(entryText);
        if (!entry) {
            Say(Text(text::kBadRow,
                     {std::to_string(at + 1), entryText, backends::sim::kCaptureEntryForm}));
            table_->setCurrentCell(at, 0);
            return;
        }
        entries.push_back(*entry);
    }
    // Reached only when every row has parsed. A table with no filled rows hands over an empty
    // list.
    if (const backends::sim::SimStatus applied = apply_(std::move(entries)); !applied.ok()) {
        Say(Text(text::kRefused, {applied.error().message}));
        return;
    }
    Say(QString());
    // The base class call is what closes the dialog; an unqualified accept() would call this
    // override again.
    QDialog::accept();
}

}  // namespace vimo::app
