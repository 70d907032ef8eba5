// SPDX-FileCopyrightText: 2024-2026 The Korvex developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The open-file dialog. Whatever asks for files takes an IFileDialog (tests
// hand in one that answers); DesktopFileDialog is the real one.
#include <string>
#include <vector>

class QWidget;

namespace kx {

struct OpenFileRequest {
    std::string title;
    std::string filter;      // "desc|patterns|...||"
    std::string initialName; // preset file name, "" for none
    std::string initialDir;
    bool multiple = false;
};

class IFileDialog {
public:
    virtual ~IFileDialog() = default;
    // Fills chosen with the picked full paths; false when the user cancelled.
    virtual bool GetOpenFileNames(QWidget* owner, const OpenFileRequest& request, std::vector<std::string>& chosen) = 0;
};

// Qt's file dialog (the desktop's own where Qt has one).
class DesktopFileDialog : public IFileDialog {
public:
    bool GetOpenFileNames(QWidget* owner, const OpenFileRequest& request, std::vector<std::string>& chosen) override;
};

} // namespace kx
