#pragma once

#include <memory>

#include "vimo/controls/catalogue_symbols.h"
#include "vimo/controls/control_pane.h"
#include "vimo/core/pane_operations.h"
#include "vimo/target/symbol_catalogue.h"

namespace vimo::core {

// The "Dynamic Data Control" pane model as the plug-in object uses it, with the symbol
// catalogue it looks its variables up in. Thread affinity as the pane's (its real-time
// operations may run on the worker).
class ControlPaneAdapter : public ControlPaneOperations {
  public:
    // observer (may be null) is the pane's: it outlives the pane or cuts Pane().ObserverLink()
    // before it dies (controls::ControlPaneObserverLink); sink receives the events of the pane's
    // watch items (null: a sink that passes over them).
    explicit ControlPaneAdapter(const PaneContext& context,
                                controls::ControlPaneObserver* observer = nullptr,
                                std::shared_ptr<host::IEventSink> sink = nullptr);

    controls::ControlPane& Pane() { return pane_; }
    // The catalogue the pane looks its variables up in.
    target::SymbolCatalogue& Catalogue() { return catalogue_; }

    void OnPaneMessage(std::uint32_t message) override { pane_.OnPaneMessage(message); }
    void Reset(ResetScope scope) override;
    bool IsModified() override { return pane_.IsModified(); }
    bool SavePane(config::ConfigFile& file, const std::string& path) override {
        return pane_.SaveControls(file, path);
    }
    bool LoadPane(config::ConfigFile& file, const std::string& path) override {
        return pane_.LoadControls(file, path);
    }
    std::vector<host::MemoryItem> RealtimeReadList() override { return pane_.RealtimeReadList(); }

    int WriteControlsHost() override { return pane_.WriteControlsHost(0); }
    int ReadControlsHost() override { return pane_.ReadControlsHost(); }
    int WriteControlsRemote() override { return pane_.WriteControlsRemote(0); }
    int ReadControlsRemote() override { return pane_.ReadControlsRemote(); }
    bool AnyRunTimeChanges() override { return pane_.AnyRunTimeChanges(); }
    void ClearRunTimeChanges() override { pane_.ClearRunTimeChanges(); }
    void NotifyRunState(bool running, bool realtimeAvailable) override {
        pane_.UpdateRunTimeIndication(running, realtimeAvailable);
    }
    void ApplyRealtimeBlocks(std::span<const host::RealtimeBlock> blocks) override {
        pane_.ApplyRealtimeBlocks(-1, blocks);
    }

  private:
    static controls::ControlPaneContext PaneContextFor(const PaneContext& context,
                                                       controls::PaneSymbols* symbols,
                                                       std::shared_ptr<host::IEventSink> sink,
                                                       controls::ControlPaneObserver* observer);

    target::SymbolCatalogue catalogue_;
    controls::CataloguePaneSymbols symbols_;
    std::shared_ptr<host::IEventSink> sink_;
    controls::ControlPane pane_;
};

// The panes this program has: the control pane. The input and view panes are not built yet,
// so the factory makes none (every step of the plug-in object passes over a missing pane).
class StandardPaneFactory final : public PaneFactory {
  public:
    // observer (may be null) is handed to every control pane made; it must outlive the panes (it
    // cannot cut their links, which it never sees).
    explicit StandardPaneFactory(controls::ControlPaneObserver* observer = nullptr)
        : observer_(observer) {}

    std::shared_ptr<ControlPaneOperations> CreateControlPane(const PaneContext& context) override;
    std::shared_ptr<InputPaneOperations> CreateInputPane(const PaneContext&) override {
        return nullptr;
    }
    std::shared_ptr<ViewPaneOperations> CreateViewPane(const PaneContext&) override {
        return nullptr;
    }

  private:
    controls::ControlPaneObserver* observer_;
};

}  // namespace vimo::core
