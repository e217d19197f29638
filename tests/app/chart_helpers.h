#pragma once

#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QMenu>
#include <QTimer>

#include <cstdint>
#include <vector>

#include "host_window.h"
#include "vimo/ui/chart_view.h"

namespace vimo::app {

// Triggers the item text of the menu (or of one of its sub-menus) once the menu runs, and
// closes it.
inline void ChooseWhenShown(QMenu* menu, const QString& text) {
    QTimer::singleShot(0, menu, [menu, text] {
        const QList<QAction*> actions = menu->findChildren<QAction*>();
        for (QAction* action : actions) {
            if (action->text() == text) {
                action->trigger();
                break;
            }
        }
        menu->close();
    });
}

// The item text chosen from the chart's context menu, as a right click opens it.
inline void ChooseFromChartMenu(ui::ChartView* chart, const QString& text) {
    const QMetaObject::Connection connection =
        QObject::connect(chart, &ui::ChartView::MenuOpened, chart,
                         [text](QMenu* menu) { ChooseWhenShown(menu, text); });
    const QPoint at(chart->width() / 2, chart->height() / 2);
    QContextMenuEvent click(QContextMenuEvent::Mouse, at, chart->mapToGlobal(at));
    QCoreApplication::sendEvent(chart, &click);
    QObject::disconnect(connection);
}

// count 16-bit signed values of the target's memory at the variable (empty when it has none).
inline std::vector<double> Memory(HostWindow& window, const char* name, std::uint32_t count) {
    // The program is a copy: the symbol lives as long as it does.
    const backends::common::ProgramImage program = window.Target().Program();
    const auto symbol = program.FindSymbol(name);
    if (symbol == nullptr) {
        ADD_FAILURE() << "no symbol " << name;
        return {};
    }
    const std::vector<std::uint8_t> bytes = window.Target().PeekData(symbol->address, 2 * count);
    std::vector<double> values;
    for (std::size_t k = 0; 2 * k + 1 < bytes.size(); ++k) {
        values.push_back(static_cast<std::int16_t>(bytes[2 * k] | bytes[2 * k + 1] << 8));
    }
    return values;
}

}  // namespace vimo::app
