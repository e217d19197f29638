#pragma once

#include <optional>
#include <string>
#include <vector>

namespace vimo::support {

enum class FileDialogMode {
    kOpen,  // the file must exist
    kSave,  // asks before overwriting an existing file
};

// A further filter of a dialog that offers several file types.
struct FileDialogFilter {
    std::string name;       // "PDF (*.pdf)"
    std::string pattern;    // "*.pdf"
    std::string extension;  // "pdf"

    friend bool operator==(const FileDialogFilter&, const FileDialogFilter&) = default;
};

// What the tool asks of the standard file dialog. The dialog hides the read-only box, never
// returns a read-only choice and leaves the process's current directory as it was.
struct FileDialogRequest {
    FileDialogMode mode = FileDialogMode::kOpen;
    std::string filterName;        // shown name of the first filter: "ZENDA Vimolux (*.vimo)"
    std::string filterPattern;     // "*.vimo"
    std::string defaultExtension;  // without the dot, appended when the user typed none: "vimo"
    // Offered after the first; the extension of the filter the user chose is the one appended.
    std::vector<FileDialogFilter> moreFilters;
};

// The standard open and save dialogs, owned by the tool window. The user interface implements
// it; tests script the answers. Thread affinity: the user-interface thread. The keyboard focus
// is back where it was when Choose returns.
class FileDialogService {
  public:
    virtual ~FileDialogService() = default;

    // The path the user chose, or nothing when the dialog was cancelled or could not be shown.
    virtual std::optional<std::string> Choose(const FileDialogRequest& request) = 0;
};

}  // namespace vimo::support
