#pragma once

namespace vimo::config {

// String-table ids of the container's messages (resources/strings/config.inc; captions in
// support.inc).
constexpr int kTextFileImportError = 2001;
constexpr int kTextFileCreationError = 2002;
constexpr int kTextVersionDiffers = 2187;
constexpr int kTextNotPanelFile = 2192;
constexpr int kTextOverwriteForeignFile = 2195;
constexpr int kTextUnableToCreateFile = 62000;
constexpr int kTextUnableToImportFile = 62001;

}  // namespace vimo::config
