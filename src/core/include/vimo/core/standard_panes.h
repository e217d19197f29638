#pragma once

#include <memory>

#include "vimo/controls/catalogue_symbols.h"
#include "vimo/controls/control_pane.h"
#include "vimo/core/pane_operations.h"
#include "vimo/graphs/chart_port.h"
#include "vimo/graphs/data_view_pane.h"
#include "vimo/inputs/input_pane.h"
#include "vimo/target/symbol_catalogue.h"

namespace vimo::core {

// The "Dynamic Data Control" pane model as the plug-in object uses it, with the symbol
// catalogue it looks its variables up in and the context's remote link when that is also a
// remote::PaneRemoteLink. Thread affinity as the pane's (its real-time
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

// The "Dynamic Data Input" pane model as the plug-in object uses it, with the symbol catalogue
// it looks its variables up in and the context's remote link when that is also a
// remote::PaneRemoteLink. Thread affinity as the pane's (its real-time operations run on the
// worker).
class InputPaneAdapter : public InputPaneOperations {
  public:
    // observer (may be null) is the pane's: it outlives the pane or cuts Pane().ObserverLink()
    // before it dies; sink receives the events of the items handed to the host (null: a sink
    // that passes over them).
    explicit InputPaneAdapter(const PaneContext& context,
                              inputs::InputPaneObserver* observer = nullptr,
                              std::shared_ptr<host::IEventSink> sink = nullptr);

    inputs::InputPane& Pane() { return pane_; }
    target::SymbolCatalogue& Catalogue() { return catalogue_; }

    // 0x34FC repaints; 0x34FD and 0x34FF check the symbols (the pane's 13564, 13565, 13567).
    void OnPaneMessage(std::uint32_t message) override { pane_.OnPaneMessage(message); }
    void Reset(ResetScope scope) override;
    bool IsModified() override { return pane_.IsModified(); }
    bool SavePane(config::ConfigFile& file, const std::string& path) override {
        return pane_.SaveInputs(file, path);
    }
    bool LoadPane(config::ConfigFile& file, const std::string& path) override {
        return pane_.LoadInputs(file, path);
    }
    std::vector<host::MemoryItem> RealtimeReadList() override {
        return pane_.CollectRealtimeAddresses();
    }

    int WriteInputsHost() override { return pane_.WriteInputs(0); }
    int ReadInputsHost() override { return pane_.ReadInputs(); }
    int WriteInputsRemote() override { return pane_.WriteInputsRemote(0); }
    int ReadInputsRemote() override { return pane_.ReadInputsRemote(); }
    // The entry fields report Tab and Enter themselves: there is no hook to take off.
    void RemoveKeyboardHook() override {}
    void InstallKeyboardHook() override {}
    void ApplyRealtimeBlocks(std::span<const host::RealtimeBlock> blocks) override {
        pane_.ApplyRealtimeValues(-1, blocks);
    }

  private:
    static inputs::InputPaneContext PaneContextFor(const PaneContext& context,
                                                   target::SymbolCatalogue* catalogue,
                                                   std::shared_ptr<host::IEventSink> sink,
                                                   inputs::InputPaneObserver* observer);

    target::SymbolCatalogue catalogue_;
    std::shared_ptr<host::IEventSink> sink_;
    inputs::InputPane pane_;
};

// The "Dynamic Data View" pane model as the plug-in object uses it, with the symbol catalogue
// its graphs look their variables up in. Thread affinity as the pane's (the snapshot path runs
// on the real-time worker).
class ViewPaneAdapter : public ViewPaneOperations {
  public:
    // charts (null: a port that draws nothing) and observer (may be null) must outlive the pane,
    // or the observer cuts Pane().ObserverLink() before it dies; sink receives the events of the
    // pane's watch items (null: a sink that forwards them to the context's tool sink, so that the
    // streaming graphs' updates reach the plug-in object). The context's remote link serves the
    // graphs when it is also a remote::PaneRemoteLink.
    explicit ViewPaneAdapter(const PaneContext& context, graphs::ChartPort* charts = nullptr,
                             graphs::DataViewPaneObserver* observer = nullptr,
                             std::shared_ptr<host::IEventSink> sink = nullptr);

    graphs::DataViewPane& Pane() { return pane_; }
    target::SymbolCatalogue& Catalogue() { return catalogue_; }

    void OnPaneMessage(std::uint32_t message) override;
    void Reset(ResetScope scope) override;
    bool IsModified() override { return pane_.IsModified(); }
    bool SavePane(config::ConfigFile& file, const std::string& path) override {
        return pane_.SaveGraphs(file, path);
    }
    bool LoadPane(config::ConfigFile& file, const std::string& path) override {
        return pane_.LoadGraphs(file, path);
    }
    std::vector<host::MemoryItem> RealtimeReadList(int chartId) override {
        return pane_.RealtimeReadList(chartId);
    }
    using ViewPaneOperations::RealtimeReadList;

    void ResetGraphData() override { pane_.ResetGraphData(); }
    void StartCapture() override { pane_.StartCapture(); }
    void StopCapture() override { pane_.StopCapture(false); }
    void PrepareWatchGraphs() override { pane_.PrepareWatchGraphs(); }
    void ReleaseWatchGraphs() override { pane_.ReleaseWatchGraphs(); }
    int ConfiguredGraphCount() override { return pane_.CountConfiguredGraphs(); }
    bool FindRealtimeComponent() override { return pane_.FindRealtimeComponent(); }
    void RefreshAllGraphs(GraphSource source, int chartId) override {
        pane_.RefreshAllGraphs(PathOf(source), chartId);
    }
    void RefreshGraph(GraphSource source, int chartId) override {
        pane_.RefreshGraph(PathOf(source), chartId);
    }
    void FillSnapshots(int chartId, std::span<const host::RealtimeBlock> blocks) override {
        pane_.FillSnapshots(chartId, blocks);
    }
    void OnWatchUpdate(std::shared_ptr<host::IMemoryItems> items) override {
        pane_.OnWatchUpdate(items);
    }
    void OnSimulatorUpdate(std::shared_ptr<host::IMemoryItems> items) override {
        pane_.OnSimulatorUpdate(items);
    }
    void ApplyScaleGraphs(bool scale) override { pane_.ApplyScaleGraphs(scale); }

    static graphs::AcquisitionPath PathOf(GraphSource source);

  private:
    static graphs::DataViewPaneContext PaneContextFor(const PaneContext& context,
                                                      target::SymbolCatalogue* catalogue,
                                                      graphs::ChartPort* charts,
                                                      graphs::DataViewPaneObserver* observer,
                                                      std::shared_ptr<host::IEventSink> sink);

    target::SymbolCatalogue catalogue_;
    std::shared_ptr<host::IEventSink> sink_;
    graphs::DataViewPane pane_;
};

// The panes of a program without a screen: the control, input and view panes' models.
class StandardPaneFactory final : public PaneFactory {
  public:
    // observer (may be null) is handed to every control pane made; it must outlive the panes (it
    // cannot cut their links, which it never sees). charts (null: a port that draws nothing)
    // draws the view panes' graphs and must outlive them.
    explicit StandardPaneFactory(controls::ControlPaneObserver* observer = nullptr,
                                 graphs::ChartPort* charts = nullptr)
        : observer_(observer), charts_(charts) {}

    std::shared_ptr<ControlPaneOperations> CreateControlPane(const PaneContext& context) override;
    std::shared_ptr<InputPaneOperations> CreateInputPane(const PaneContext& context) override;
    std::shared_ptr<ViewPaneOperations> CreateViewPane(const PaneContext& context) override;

  private:
    controls::ControlPaneObserver* observer_;
    graphs::ChartPort* charts_;
};

}  // namespace vimo::core
