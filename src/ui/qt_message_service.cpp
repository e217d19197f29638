/*
 * Shows message boxes for callers on the GUI thread and on worker threads. A GUI-thread call runs
 * the box at once; a worker's request is queued to guiContext_, and the worker sleeps on a
 * condition variable until its own answer is stored or the service closes. The shared block and
 * the answer are held by shared pointers, so a worker released by closing can still read them
 * after the service is gone.
 */
#include "vimo/ui/qt_message_service.h"

#include <QApplication>
#include <QMessageBox>
#include <QThread>

#include <condition_variable>
#include <mutex>
#include <optional>

namespace vimo::ui {

// Answers of requests from workers; closed when the service goes, so that no worker waits for a
// box that will never be shown.
struct QtMessageService::Shared {
    std::mutex lock;
    std::condition_variable answered;
    bool closed = false;
    int waiting = 0;
};

namespace {

bool OnGuiThread() {
    return QCoreApplication::instance() != nullptr &&
           QThread::currentThread() == QCoreApplication::instance()->thread();
}

QMessageBox::StandardButtons ButtonsOf(support::MessageStyle style) {
    // One style value carries both buttons and icon, so each function masks out its own part:
    // MB_YESNO with MB_ICONQUESTION gives Yes and No here and the question icon in IconOf.
    switch (style & support::kButtonMask) {
        case support::MB_OKCANCEL:
            return QMessageBox::Ok | QMessageBox::Cancel;
        case support::MB_YESNOCANCEL:
            return QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel;
        case support::MB_YESNO:
            return QMessageBox::Yes | QMessageBox::No;
        default:
            return QMessageBox::Ok;
    }
}

QMessageBox::Icon IconOf(support::MessageStyle style) {
    switch (style & support::kIconMask) {
        case support::MB_ICONSTOP:
            return QMessageBox::Critical;
        case support::MB_ICONQUESTION:
            return QMessageBox::Question;
        case support::MB_ICONEXCLAMATION:
            return QMessageBox::Warning;
        case support::MB_ICONINFORMATION:
            return QMessageBox::Information;
        default:
            return QMessageBox::NoIcon;
    }
}

support::MessageAnswer AnswerOf(int button) {
    switch (button) {
        case QMessageBox::Ok:
            return support::IDOK;
        case QMessageBox::Cancel:
            return support::IDCANCEL;
        case QMessageBox::Yes:
            return support::IDYES;
        case QMessageBox::No:
            return support::IDNO;
        default:
            return support::kNotShown;
    }
}

}  // namespace

// guiContext_ belongs to the thread that runs this constructor, and queued calls run in that
// thread, so the service must be constructed on the GUI thread.
QtMessageService::QtMessageService(QWidget* owner)
    : owner_(owner),
      shared_(std::make_shared<Shared>()),
      guiContext_(std::make_unique<QObject>()) {}

QtMessageService::~QtMessageService() {
    // The flag is set under the lock so that a worker cannot test its condition, miss the
    // notification and then sleep for good.
    std::lock_guard<std::mutex> guard(shared_->lock);
    shared_->closed = true;
    shared_->answered.notify_all();
}

void QtMessageService::SetOwner(QWidget* owner) {
    owner_ = owner;
}

bool QtMessageService::IsOwnerVisible() {
    // A worker cannot ask a widget; the GUI thread checks again before it shows the box.
    if (!OnGuiThread()) {
        return true;
    }
    return owner_ != nullptr && owner_->isVisible();
}

support::MessageAnswer QtMessageService::Present(const std::string& text,
                                                 const std::string& caption,
                                                 support::MessageStyle style) {
    if (OnGuiThread()) {
        return PresentOnGuiThread(text, caption, style);
    }
    auto shared = shared_;
    auto answer = std::make_shared<std::optional<support::MessageAnswer>>();
    // The closure owns copies of the strings and a share of the answer, because a worker released
    // by closing may return before the closure is run or dropped.
    const bool queued = QMetaObject::invokeMethod(
        guiContext_.get(),
        [this, shared, answer, text, caption, style] {
            {
                // The lock is released before the box opens: exec() runs a nested event loop,
                // which may start another worker's request on this same thread, and that one would
                // block on a mutex already held.
                std::lock_guard<std::mutex> guard(shared->lock);
                if (shared->closed) {
                    return;
                }
            }
            const support::MessageAnswer result = PresentOnGuiThread(text, caption, style);
            std::lock_guard<std::mutex> guard(shared->lock);
            *answer = result;
            shared->answered.notify_all();
        },
        Qt::QueuedConnection);
    if (!queued) {
        return support::kNotShown;
    }
    std::unique_lock<std::mutex> guard(shared->lock);
    ++shared->waiting;
    // If workers A and B both wait, A's answer wakes both, but B finds its own answer empty and
    // sleeps again. An answer stored before this line is reached ends the wait at once.
    shared->answered.wait(guard, [&] { return answer->has_value() || shared->closed; });
    --shared->waiting;
    return answer->value_or(support::kNotShown);
}

int QtMessageService::WaitingWorkers() const {
    std::lock_guard<std::mutex> guard(shared_->lock);
    return shared_->waiting;
}

support::MessageAnswer QtMessageService::PresentOnGuiThread(const std::string& text,
                                                            const std::string& caption,
                                                            support::MessageStyle style) {
    if (owner_ == nullptr || !owner_->isVisible()) {
        return support::kNotShown;
    }
    return Ask(QString::fromStdString(text), QString::fromStdString(caption), style);
}

support::MessageAnswer QtMessageService::Ask(const QString& text, const QString& caption,
                                             support::MessageStyle style) {
    QMessageBox box(IconOf(style), caption, text, ButtonsOf(style), owner_);
    box.setWindowModality(Qt::ApplicationModal);
    return AnswerOf(box.exec());
}

}  // namespace vimo::ui
