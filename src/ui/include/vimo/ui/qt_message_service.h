#pragma once

#include <QPointer>
#include <QWidget>

#include <memory>
#include <string>

#include "vimo/support/message_service.h"

namespace vimo::ui {

// Message boxes owned by the tool window. Show may be called from any thread: on the GUI thread
// the box is shown at once; a worker's request is queued to the GUI thread and the worker waits
// for the answer. The GUI thread never waits for a worker. Requests still queued when the service
// is destroyed, or asked while the owner is hidden, answer kNotShown.
//
// Create and destroy on the GUI thread.
class QtMessageService : public support::MessageService {
  public:
    explicit QtMessageService(QWidget* owner);
    ~QtMessageService() override;

    void SetOwner(QWidget* owner);
    // Workers waiting for the GUI thread to show their box; the GUI thread must not wait for
    // any of them.
    int WaitingWorkers() const;

  protected:
    bool IsOwnerVisible() override;
    support::MessageAnswer Present(const std::string& text, const std::string& caption,
                                   support::MessageStyle style) override;

    // Runs the modal box on the GUI thread; tests replace it with a scripted answer.
    virtual support::MessageAnswer Ask(const QString& text, const QString& caption,
                                       support::MessageStyle style);

  private:
    support::MessageAnswer PresentOnGuiThread(const std::string& text, const std::string& caption,
                                              support::MessageStyle style);

    struct Shared;
    QPointer<QWidget> owner_;
    std::shared_ptr<Shared> shared_;
    std::unique_ptr<QObject> guiContext_;
};

}  // namespace vimo::ui
