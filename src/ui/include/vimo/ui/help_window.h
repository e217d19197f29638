#pragma once

#include <QPointer>
#include <QTextBrowser>
#include <QToolButton>
#include <QWidget>

#include <filesystem>
#include <memory>
#include <optional>

#include "vimo/support/help.h"

namespace vimo::ui {

// The help window "VIMO Help": one page of the help folder in a text browser, with Back,
// Forward and Contents; links between pages open in the window. GUI thread only.
class HelpWindow : public QWidget {
    Q_OBJECT

  public:
    explicit HelpWindow(const std::filesystem::path& folder, QWidget* parent = nullptr);

    void Open(const std::filesystem::path& page);
    QTextBrowser* Browser() const { return browser_; }
    QToolButton* BackButton() const { return back_; }
    QToolButton* ForwardButton() const { return forward_; }
    QToolButton* ContentsButton() const { return contents_; }

  private:
    void ShowTitle();

    QTextBrowser* browser_;
    QToolButton* back_;
    QToolButton* forward_;
    QToolButton* contents_;
};

// Help in our own window: the first topic shown makes it, every later one reuses it and brings
// it to the front. A topic that has no page in the folder, or no folder at all, shows nothing
// (logged, never a message). Create and destroy on the GUI thread.
class QtHelpService : public support::HelpService {
  public:
    explicit QtHelpService(std::optional<std::filesystem::path> folder);
    ~QtHelpService() override;

    bool ShowHelp(int contextId) override;
    // The window, null before the first topic was shown.
    HelpWindow* Window() const { return window_; }

  private:
    support::HelpPages pages_;
    QPointer<HelpWindow> window_;
};

}  // namespace vimo::ui
