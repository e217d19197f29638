#pragma once

#include <QDialog>
#include <QDialogButtonBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTableWidget>

#include <functional>
#include <string>
#include <vector>

#include "vimo/backends/sim/simulator.h"

namespace vimo::app {

// Debugger > "Probe Entries...": the simulated probe's capture entries as a table (the symbol or
// 0xADDRESS/SIZE, and the channel 0 to 254) with Add and Remove, and its runtime-watch entries,
// which are the Watch window's names and only listed here. OK reads every row that is not blank
// and hands the list to apply; a row that does not read, or a list apply refuses, is said in the
// dialog, which stays open and changes nothing. Cancel changes nothing. GUI thread only.
class CaptureEntriesDialog : public QDialog {
    Q_OBJECT

  public:
    // Takes the list to the target; a failure's message is shown and the dialog stays open.
    using Apply = std::function<backends::sim::SimStatus(
        std::vector<backends::sim::CaptureEntryConfig> entries)>;

    CaptureEntriesDialog(const std::vector<backends::sim::CaptureEntryConfig>& entries,
                         const std::vector<std::string>& watchNames, Apply apply,
                         QWidget* parent = nullptr);

    // Reads the rows and applies them; closes only when both succeed.
    void accept() override;

    // A new blank row, its first cell current, for the user to fill.
    void AddRow();
    // Removes the current row (nothing when none is current).
    void RemoveRow();

    QTableWidget* Table() const { return table_; }
    QListWidget* WatchList() const { return watchList_; }
    // Why the last OK did not close the dialog; empty before.
    QString Message() const { return message_->text(); }
    QPushButton* AddButton() const { return add_; }
    QPushButton* RemoveButton() const { return remove_; }
    QDialogButtonBox* Buttons() const { return buttons_; }

  private:
    void AppendRow(const QString& target, const QString& channel);
    void Say(const QString& text);

    Apply apply_;
    QTableWidget* table_;
    QListWidget* watchList_;
    QLabel* message_;
    QPushButton* add_;
    QPushButton* remove_;
    QDialogButtonBox* buttons_;
};

}  // namespace vimo::app
