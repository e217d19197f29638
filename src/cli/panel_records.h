#pragma once

#include "vimo/records/record_codec.h"
#include "vimo/support/message_service.h"

namespace vimo::cli {

// The record kinds this program knows: every owning layer's registration, called once.
const records::RecordRegistry& PanelRecords();

// Messages of the panel-file container on the console: the text goes to stderr; a question is
// answered No, so the command never overwrites or loads anything the user was not asked about.
class ConsoleMessageService final : public support::MessageService {
  protected:
    bool IsOwnerVisible() override { return true; }
    support::MessageAnswer Present(const std::string& text, const std::string& caption,
                                   support::MessageStyle style) override;
};

}  // namespace vimo::cli
