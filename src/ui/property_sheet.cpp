/*
 * A tabbed dialog that applies its pages in order on OK and records how it ended, so that
 * PagesTaken can tell the caller how many pages count.
 */
#include "vimo/ui/property_sheet.h"

#include <QDialogButtonBox>
#include <QKeyEvent>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

namespace vimo::ui {

PropertySheet::PropertySheet(const QString& caption, int helpTopic, support::HelpService* help,
                             QWidget* parent)
    : QDialog(parent), tabs_(new QTabWidget(this)), helpTopic_(helpTopic), help_(help) {
    setWindowTitle(caption);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(tabs_);
    auto* buttons = new QDialogButtonBox(
        QDialogButtonBox::Ok | QDialogButtonBox::Cancel | QDialogButtonBox::Help, this);
    layout->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &PropertySheet::PressOk);
    connect(buttons, &QDialogButtonBox::rejected, this, [this] {
        outcome_ = Outcome::kCancelled;
        reject();
    });
    connect(buttons, &QDialogButtonBox::helpRequested, this, &PropertySheet::ShowHelp);
}

void PropertySheet::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_F1) {
        ShowHelp();
        return;
    }
    QDialog::keyPressEvent(event);
}

void PropertySheet::ShowHelp() {
    if (help_ != nullptr) {
        help_->ShowHelp(helpTopic_);
    }
}

// The tab and its apply function must be added together, since PressOk uses one index for both.
void PropertySheet::AddPage(QWidget* page, const QString& title, ApplyPage apply) {
    tabs_->addTab(page, title);
    pages_.push_back(std::move(apply));
}

void PropertySheet::ShowPage(int index) {
    tabs_->setCurrentIndex(index);
}

// Stops at the first page that stays or closes the sheet. After a stay, the next OK starts again
// from page 0, so pages already applied are applied once more.
void PropertySheet::PressOk() {
    for (std::size_t i = 0; i < pages_.size(); ++i) {
        const target::PageApplyResult result = pages_[i]();
        lastPage_ = static_cast<int>(i);
        if (result.outcome == target::PageOutcome::kStay) {
            tabs_->setCurrentIndex(static_cast<int>(i));
            return;
        }
        if (result.outcome == target::PageOutcome::kClosed) {
            outcome_ = Outcome::kClosedAfterFailure;
            done(QDialog::Rejected);
            return;
        }
    }
    outcome_ = Outcome::kAccepted;
    accept();
}

// After a failure the closing page counts as well: if page 1 of three closed the sheet, lastPage_
// is 1 and the result is min(3, 2) = 2. A cancelled sheet gives 0.
std::size_t PropertySheet::PagesTaken(std::size_t pages) const {
    switch (outcome_) {
        case Outcome::kAccepted:
            return pages;
        case Outcome::kClosedAfterFailure:
            return std::min(pages, static_cast<std::size_t>(std::max(lastPage_, -1) + 1));
        case Outcome::kCancelled:
            break;
    }
    return 0;
}

}  // namespace vimo::ui
