#pragma once

#include <QDialog>
#include <QTabWidget>

#include <functional>
#include <vector>

#include "vimo/support/help.h"
#include "vimo/target/property_page.h"

namespace vimo::ui {

// A property sheet: pages on tabs with OK, Cancel and Help. Help and F1 open the sheet's help
// topic (nothing without a help service). OK runs each page's checks in page order; a page whose
// user chose to correct keeps the sheet open on that page, a page whose user cancelled after a
// failed check closes it. GUI thread only.
class PropertySheet : public QDialog {
    Q_OBJECT

  public:
    using ApplyPage = std::function<target::PageApplyResult()>;

    // How the sheet was closed.
    enum class Outcome {
        kAccepted,           // every page passed its checks
        kCancelled,          // Cancel or the window's close: nothing is taken
        kClosedAfterFailure  // Cancel after a failed check: pages up to LastPage() are taken
    };

    PropertySheet(const QString& caption, int helpTopic, support::HelpService* help,
                  QWidget* parent = nullptr);

    void AddPage(QWidget* page, const QString& title, ApplyPage apply);
    void ShowPage(int index);
    QTabWidget* Tabs() { return tabs_; }

    // Runs OK as if the user pressed it.
    void PressOk();
    Outcome Result() const { return outcome_; }
    // The page that closed the sheet after a failure (or the last page when accepted).
    int LastPage() const { return lastPage_; }
    // How many of the first pages the closing hands back, of pages: all after OK, those up to
    // the page that closed it after a failure, none after Cancel.
    std::size_t PagesTaken(std::size_t pages) const;
    int HelpTopic() const { return helpTopic_; }

  protected:
    void keyPressEvent(QKeyEvent* event) override;

  private:
    void ShowHelp();

    QTabWidget* tabs_;
    int helpTopic_;
    support::HelpService* help_;
    std::vector<ApplyPage> pages_;
    Outcome outcome_ = Outcome::kCancelled;
    int lastPage_ = -1;
};

}  // namespace vimo::ui
