/*
 * Shows the help pages in a browser window with back, forward and contents buttons. QtHelpService
 * turns a context id into a page, creates the window at the first request that has one and reuses
 * it afterwards. The window's title follows the page through the browser's sourceChanged signal.
 */
#include "vimo/ui/help_window.h"

#include <QHBoxLayout>
#include <QUrl>
#include <QVBoxLayout>

#include "vimo/ui/page_widgets.h"

namespace vimo::ui {
namespace {

namespace text {
constexpr int kHelpCaption = 69164;
constexpr int kBack = 69165;
constexpr int kForward = 69166;
constexpr int kContents = 69167;
}  // namespace text

QUrl PageUrl(const std::filesystem::path& page) {
    // Built from a file path rather than parsed as a URL, so a "#" in a folder name is not taken
    // for the start of an anchor.
    return QUrl::fromLocalFile(QString::fromStdString(page.string()));
}

// The icon comes from the parent's style, so parent must not be null.
QToolButton* NavigationButton(int textId, QStyle::StandardPixmap icon, QWidget* parent) {
    auto* button = new QToolButton(parent);
    button->setText(Text(textId));
    button->setIcon(parent->style()->standardIcon(icon));
    button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    button->setAutoRaise(true);
    return button;
}

}  // namespace

HelpWindow::HelpWindow(const std::filesystem::path& folder, QWidget* parent)
    : QWidget(parent, Qt::Window), browser_(new QTextBrowser(this)) {
    setObjectName("helpWindow");
    back_ = NavigationButton(text::kBack, QStyle::SP_ArrowBack, this);
    forward_ = NavigationButton(text::kForward, QStyle::SP_ArrowForward, this);
    contents_ = NavigationButton(text::kContents, QStyle::SP_DirHomeIcon, this);
    // There is no history yet. From here on the browser's backwardAvailable and forwardAvailable
    // signals switch the two buttons.
    back_->setEnabled(false);
    forward_->setEnabled(false);

    // The pages link to each other; a web or mail address would go to the desktop's programs.
    browser_->setOpenExternalLinks(true);
    // A help window left open does not keep the program running after its main window closed.
    setAttribute(Qt::WA_QuitOnClose, false);
    // Lets the browser find pages and pictures that are named relative to the help folder.
    browser_->setSearchPaths({QString::fromStdString(folder.string())});

    auto* bar = new QHBoxLayout;
    bar->addWidget(back_);
    bar->addWidget(forward_);
    bar->addWidget(contents_);
    bar->addStretch();
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(bar);
    layout->addWidget(browser_);

    connect(back_, &QToolButton::clicked, browser_, &QTextBrowser::backward);
    connect(forward_, &QToolButton::clicked, browser_, &QTextBrowser::forward);
    connect(browser_, &QTextBrowser::backwardAvailable, back_, &QToolButton::setEnabled);
    connect(browser_, &QTextBrowser::forwardAvailable, forward_, &QToolButton::setEnabled);
    const std::filesystem::path home = folder / support::kHelpContentsPage;
    // home is captured by value, because the handler runs long after the constructor and its
    // folder argument are gone.
    connect(contents_, &QToolButton::clicked, this, [this, home] { Open(home); });
    connect(browser_, &QTextBrowser::sourceChanged, this, &HelpWindow::ShowTitle);
    resize(720, 640);
    // No page is loaded yet, so this sets the bare caption.
    ShowTitle();
}

void HelpWindow::Open(const std::filesystem::path& page) {
    browser_->setSource(PageUrl(page));
}

// A page titled "Graphs" gives the caption followed by " - Graphs"; a page without a title gives
// the caption alone.
void HelpWindow::ShowTitle() {
    const QString page = browser_->documentTitle();
    setWindowTitle(page.isEmpty() ? Text(text::kHelpCaption)
                                  : Text(text::kHelpCaption) + " - " + page);
}

QtHelpService::QtHelpService(std::optional<std::filesystem::path> folder)
    : pages_(std::move(folder)) {}

// The window has no parent that would delete it, so the service does.
QtHelpService::~QtHelpService() {
    delete window_;
}

// Returns false, without opening a window, if the id has no page. The folder is dereferenced
// without a test of its own, which relies on PageOf() finding pages only when there is a folder.
bool QtHelpService::ShowHelp(int contextId) {
    const std::optional<std::filesystem::path> page = pages_.PageOf(contextId);
    if (!page) {
        return false;
    }
    if (window_ == nullptr) {
        // No owner: the help is a window of its own beside the tool and the host.
        window_ = new HelpWindow(*pages_.Folder());
    }
    window_->Open(*page);
    // The window may be hidden, since closing it does not delete it, or lie behind others;
    // showing, raising and activating it covers both cases.
    window_->show();
    window_->raise();
    window_->activateWindow();
    return true;
}

}  // namespace vimo::ui
