#pragma once

namespace vimo::graphs {

// String-table ids of the graphs' texts (resources/strings/graphs.inc). Captions "Graph 1" ..
// "Graph 4" are kFirstCaptionTextId (graph_codes.h) on.
constexpr int kTextDynamicDataView = 65000;
constexpr int kTextConfigureHint = 65001;
constexpr int kTextSettingsIncomplete = 65002;
constexpr int kTextResetAllGraphs = 65003;
constexpr int kTextResetEnabledGraphs = 65004;
constexpr int kTextResetDisabledGraphs = 65005;
constexpr int kTextTitleDataCapture = 65010;
constexpr int kTextTitleAbsoluteAddress = 65011;
constexpr int kTextTitleSymbol = 65012;
constexpr int kTextSourceSymbol = 65013;
constexpr int kTextSourceAddress = 65014;
constexpr int kTextCircularArray = 65015;
constexpr int kTextTail = 65016;
constexpr int kTextCircularArrayAddress = 65017;
constexpr int kTextTailAddress = 65018;
constexpr int kTextTailReadFailed = 65020;  // followed by " " and the graph's title
constexpr int kTextTailOutOfRange = 65021;  // likewise
constexpr int kTextSymbolPropertiesChanged = 65030;
constexpr int kTextSymbolNoLongerAvailable = 65031;
constexpr int kTextRuntimeWatchSymbolGone = 65032;
constexpr int kTextStreamingNotSupported = 65033;
// The data-capture warnings shown after a halt.
constexpr int kTextCaptureHistoryExceeded = 65040;
constexpr int kTextCaptureDataDiscarded = 65041;
constexpr int kTextCaptureFrequencyExceeded = 65042;
constexpr int kTextFirstChartMenuItem = 65050;  // the chart's ten menu items, 65050..65059
constexpr int kTextCustomizationPending = 65060;
constexpr int kTextExportPending = 65061;
constexpr int kTextSourceFile = 65062;  // followed by " " and the path

}  // namespace vimo::graphs
