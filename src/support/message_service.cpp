/*
 * Logs a message and then presents it if the owner is visible; the helpers load their texts by id
 * and go through Show.
 */
#include "vimo/support/message_service.h"

#include "vimo/support/log.h"
#include "vimo/support/strings.h"

namespace vimo::support {

MessageAnswer MessageService::Show(const std::string& text, const std::string& caption,
                                   MessageStyle style) {
    // Logging comes before the visibility test and the cuts, so a message that is not shown still
    // leaves a trace.
    WriteMessageLog(caption, text);
    if (!IsOwnerVisible()) {
        return kNotShown;
    }
    return Present(CutUtf8Bytes(text, kMaxMessageTextLength),
                   CutUtf8Bytes(caption, kMaxMessageTextLength), style);
}

MessageAnswer ShowMessage(MessageService& service, int textId, int captionId, MessageStyle style) {
    return service.Show(LoadText(textId), LoadText(captionId), style);
}

MessageAnswer ShowFormattedMessage(MessageService& service, int textId, int captionId,
                                   const std::string& argument) {
    return service.Show(FormatText(LoadText(textId), argument), LoadText(captionId),
                        MB_OK | MB_ICONSTOP);
}

}  // namespace vimo::support
