#pragma once

#include <QDockWidget>
#include <QLineEdit>
#include <QTreeWidget>

#include <string>
#include <vector>

#include "vimo/backends/sim/simulator.h"

namespace vimo::app {

// The "Watch" dock: symbols the user picks, with their addresses and values. Its entries are the
// simulated probe's runtime-watch entries; the values are read from the target at every refresh
// (the host window refreshes at halts, after the tool handed memory over, and while running).
class WatchDock : public QDockWidget {
    Q_OBJECT

  public:
    WatchDock(backends::sim::Simulator& simulator, QWidget* parent = nullptr);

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

    backends::sim::Simulator& simulator_;
    QTreeWidget* list_;
    QLineEdit* nameEdit_;
    std::vector<std::string> names_;
};

}  // namespace vimo::app
