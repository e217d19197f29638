#pragma once

#include <cstdint>
#include <string>

namespace vimo::support {

// Message-box style: one button set, optionally combined with one icon.
using MessageStyle = std::uint32_t;
constexpr MessageStyle MB_OK = 0x0;
constexpr MessageStyle MB_OKCANCEL = 0x1;
constexpr MessageStyle MB_YESNOCANCEL = 0x3;
constexpr MessageStyle MB_YESNO = 0x4;
constexpr MessageStyle MB_ICONSTOP = 0x10;
constexpr MessageStyle MB_ICONQUESTION = 0x20;
constexpr MessageStyle MB_ICONEXCLAMATION = 0x30;
constexpr MessageStyle MB_ICONINFORMATION = 0x40;
constexpr MessageStyle kButtonMask = 0xF;
constexpr MessageStyle kIconMask = 0xF0;

// The button that closed a box. 0 means nothing was shown; no caller reads it as any button.
using MessageAnswer = int;
constexpr MessageAnswer kNotShown = 0;
constexpr MessageAnswer IDOK = 1;
constexpr MessageAnswer IDCANCEL = 2;
constexpr MessageAnswer IDYES = 6;
constexpr MessageAnswer IDNO = 7;

constexpr std::size_t kMaxMessageTextLength = 510;

// Shows message boxes for the tool. The user interface implements Present() and
// IsOwnerVisible(); the rules of what is shown live here.
//
// Thread-safe: Show may be called from any thread and blocks the caller until the box is closed.
// An implementation must not block the GUI thread on a worker.
class MessageService {
  public:
    virtual ~MessageService() = default;

    // Shows text under caption (each cut to 510 bytes) and returns the button pressed; shows
    // nothing and returns kNotShown while the owner window is missing or hidden.
    MessageAnswer Show(const std::string& text, const std::string& caption, MessageStyle style);

  protected:
    virtual bool IsOwnerVisible() = 0;
    virtual MessageAnswer Present(const std::string& text, const std::string& caption,
                                  MessageStyle style) = 0;
};

// The string-table message: text and caption by id.
MessageAnswer ShowMessage(MessageService& service, int textId, int captionId, MessageStyle style);

// Loads the text, puts argument in place of its "%s" and shows it as an error (stop icon, OK).
MessageAnswer ShowFormattedMessage(MessageService& service, int textId, int captionId,
                                   const std::string& argument);

// Caption id of most messages: "VIMO - Vimolux".
constexpr int kCaptionToolName = 1000;

}  // namespace vimo::support
