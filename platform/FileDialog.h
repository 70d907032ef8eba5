#pragma once
// The open-file dialog goes through one function, so tests can answer it.
#include <functional>
#include <string>
#include <vector>

class QWidget;

namespace kx {

struct OpenFileRequest {
    std::string title;
    std::string filter;       // "desc|patterns|...||"
    std::string initialName;  // preset file name, "" for none
    std::string initialDir;
    bool multiple = false;
};

// Fills chosen with the picked full paths; false when the user cancelled.
bool GetOpenFileNames(QWidget* owner, const OpenFileRequest& request, std::vector<std::string>& chosen);

using FileDialogHook = std::function<bool(QWidget*, const OpenFileRequest&, std::vector<std::string>&)>;
FileDialogHook SetFileDialogHook(FileDialogHook hook);

} // namespace kx
