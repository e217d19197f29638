#pragma once

#include <QDockWidget>
#include <QLineEdit>
#include <QTreeWidget>

#include <string>
#include <vector>

#include "target_backend.h"
#include "vimo/host/symbol_services.h"

namespace vimo::app {

// The "Watch" dock: symbols the user picks, with their addresses and values, found and read
// through the backend's host services (ISymbolServices, IMemory), so any target serves it. The
// backend hears the list (the simulated probe watches it at run time); the values are read at
// every refresh (the host window refreshes at halts, after the tool handed memory over, and
// while running when the target's memory can be read then).
class WatchDock : public QDockWidget {
    Q_OBJECT

  public:
    // backend must outlive the dock.
    WatchDock(TargetBackend& backend, QWidget* parent = nullptr);

    // Replaces the entries; names the program does not have are dropped. Returns what is kept.
    std::vector<std::string> SetNames(const std::vector<std::string>& names);
    std::vector<std::string> Names() const;
    bool Add(const std::string& name);
    void Refresh();

    QTreeWidget* List() const { return list_; }
    // The value text shown for name, empty when it is not listed.
    QString ValueOf(const std::string& name) const;

  private:
    void Rebuild();
    // The symbol of a name as the host resolves it; false when the program has none.
    bool Find(const std::string& name, host::SymbolInfo& symbol) const;
    // The symbol's bytes, read now; empty when they cannot be read.
    std::vector<std::uint8_t> Read(const host::SymbolInfo& symbol) const;

    TargetBackend& backend_;
    QTreeWidget* list_;
    QLineEdit* nameEdit_;
    std::vector<std::string> names_;
};

}  // namespace vimo::app
