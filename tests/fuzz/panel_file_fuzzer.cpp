// Feeds arbitrary bytes to the panel-file loader as a read-only file: the check a load makes
// before any pane reads, then every section into a store of every registered record kind, the
// way opening a panel does. Then one section is saved over a copy, so that a new layout
// carries the records of whatever directory the bytes hold. Questions are answered Yes, so
// files of other versions are read through their own directory too.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "panel_registry.h"
#include "vimo/config/config_file.h"
#include "vimo/config/file_access.h"
#include "vimo/config/panel_format.h"
#include "vimo/config/panel_index.h"
#include "vimo/config/record_store.h"

namespace {

class AnsweringMessageService final : public vimo::support::MessageService {
  protected:
    bool IsOwnerVisible() override { return true; }
    vimo::support::MessageAnswer Present(const std::string&, const std::string&,
                                         vimo::support::MessageStyle) override {
        return vimo::support::IDYES;
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    AnsweringMessageService messages;
    vimo::config::ConfigFile panel(messages);
    panel.SetVersionConfirmed(size > 0 && (data[0] & 1) != 0);
    std::vector<std::uint8_t> bytes(data, data + size);
    vimo::config::MemoryFile file(bytes, true);
    // The verdict is dropped on purpose: the sections are read even from a file the check
    // refuses, so that their reader meets damaged directories too.
    (void)vimo::config::CheckPanelIntact(file);
    vimo::config::RecordStore store(vimo::fuzz::PanelRegistry());
    for (const int section : vimo::config::AllSectionCodes()) {
        int result = 0;
        panel.LoadSectionFrom(file, "fuzz.vimo", store, section, result);
    }
    const auto sections = vimo::config::AllSectionCodes();
    vimo::config::MemoryFile copy(std::move(bytes));
    panel.SaveSectionTo(copy, "fuzz.vimo", store, sections[size % sections.size()]);
    return 0;
}
