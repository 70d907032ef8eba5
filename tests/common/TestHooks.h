// SPDX-FileCopyrightText: 2024-2026 The Korvex developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Fakes of the outside effects: they record what the program would show or
// open and answer it, instead of showing it. Pages have them from
// FakeContext (tests/common/FakeContext.h); a dialog or control built alone
// is given them when made: Fakes below, or its own constructor's arguments.
#include "base/PageBase.h"
#include "platform/FileDialog.h"
#include "platform/MessageBox.h"
#include "platform/OpenUrl.h"

#include <string>
#include <vector>

struct ShownBox {
    std::string text;
    std::string caption;
    unsigned type;
};

// Answers every box with `answer`; counts beeps.
class MessageBoxRecorder : public kx::IMessageBox {
public:
    explicit MessageBoxRecorder(int answer = kx::IDOK) : answer(answer) {}
    int Show(QWidget* owner, const std::string& text, const std::string& caption, unsigned type) override
    {
        owners.push_back(owner);
        boxes.push_back({text, caption, type});
        return answer;
    }
    void Beep() override { ++beeps; }
    std::vector<ShownBox> boxes;
    std::vector<QWidget*> owners;
    int beeps = 0;
    int answer;
};

// Answers every address with `result`.
class OpenUrlRecorder : public kx::IUrlOpener {
public:
    explicit OpenUrlRecorder(int result = kx::OPEN_OK) : result(result) {}
    int Open(const std::string& address) override
    {
        opened.push_back(address);
        return result;
    }
    std::vector<std::string> opened;
    int result;
};

// The open-file dialog answers with `files` (cancelled when empty).
class FileDialogAnswer : public kx::IFileDialog {
public:
    explicit FileDialogAnswer(std::vector<std::string> files) : files(std::move(files)) {}
    bool GetOpenFileNames(QWidget*, const kx::OpenFileRequest& r, std::vector<std::string>& out) override
    {
        requests.push_back(r);
        out = files;
        return !files.empty();
    }
    std::vector<kx::OpenFileRequest> requests;
    std::vector<std::string> files;
};

// The services with the fakes given; the others stay empty (a window
// that uses one stops the test).
inline kx::Services Fakes(MessageBoxRecorder* boxes, OpenUrlRecorder* urls = nullptr, FileDialogAnswer* files = nullptr,
                          kx::IModalRunner* modal = nullptr)
{
    kx::Services s;
    s.messageBox = boxes;
    s.urlOpener = urls;
    s.fileDialog = files;
    s.modal = modal;
    return s;
}
