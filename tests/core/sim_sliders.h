#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "vimo/backends/sim/simulator.h"
#include "vimo/controls/control_pane.h"
#include "vimo/controls/slider_settings.h"
#include "vimo/core/standard_panes.h"
#include "vimo/fakes/sim_target.h"

namespace vimo::core {

// Enables slider n of the program's control pane and accepts its property page for a signed
// 16-bit variable (-1000 to 1000), bound to the symbol or, when it is empty, to the absolute
// address.
inline void BindSignedSlider(ControlPaneAdapter& control, std::uint32_t n,
                             const std::string& symbol, std::uint32_t address = 0) {
    controls::ControlPane& pane = control.Pane();
    pane.EnableCheckClicked(controls::ColumnKind::Slider, n, true);
    for (controls::SliderSettings copy : pane.SliderSheetCopies()) {
        if (copy.number != n) {
            continue;
        }
        copy.configured = 1;
        copy.lowerLimit = copy.minValue = -1000;
        copy.upperLimit = copy.maxValue = 1000;
        if (symbol.empty()) {
            copy.addressSource = controls::slider_code::kDataAddress;
            copy.binding.startAddress = copy.variableAddress = address;
            copy.binding.elementSize = 2;
        } else {
            ASSERT_TRUE(control.Catalogue().Resolve(symbol, copy.binding)) << symbol;
            copy.symbolName = symbol;
            copy.variableAddress = copy.binding.startAddress;
        }
        pane.ApplySliderSheet({copy});
    }
}

}  // namespace vimo::core
