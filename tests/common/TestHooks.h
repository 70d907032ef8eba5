#pragma once
// Records what the program would show or open, instead of showing it.
#include "platform/FileDialog.h"
#include "platform/MessageBox.h"
#include "platform/OpenUrl.h"
#include "core/DialogTemplate.h"

#include <string>
#include <vector>

struct ShownBox {
    std::string text;
    std::string caption;
    unsigned type;
};

// While alive, message boxes are recorded and answered with `answer`.
class MessageBoxRecorder {
public:
    explicit MessageBoxRecorder(int answer = kx::IDOK)
    {
        previous = kx::SetMessageBoxHook([this, answer](QWidget*, const std::string& t, const std::string& c, unsigned ty) {
            boxes.push_back({t, c, ty});
            return answer;
        });
    }
    ~MessageBoxRecorder() { kx::SetMessageBoxHook(previous); }
    std::vector<ShownBox> boxes;

private:
    kx::MessageBoxHook previous;
};

// While alive, opened addresses are recorded and answered with `result`.
class OpenUrlRecorder {
public:
    explicit OpenUrlRecorder(int result = kx::OPEN_OK)
    {
        previous = kx::SetOpenUrlHook([this, result](const std::string& a) {
            opened.push_back(a);
            return result;
        });
    }
    ~OpenUrlRecorder() { kx::SetOpenUrlHook(previous); }
    std::vector<std::string> opened;

private:
    kx::OpenUrlHook previous;
};

// While alive, the open-file dialog answers with `files` (cancelled when empty).
class FileDialogAnswer {
public:
    explicit FileDialogAnswer(std::vector<std::string> files)
    {
        previous = kx::SetFileDialogHook([this, files](QWidget*, const kx::OpenFileRequest& r, std::vector<std::string>& out) {
            requests.push_back(r);
            out = files;
            return !files.empty();
        });
    }
    ~FileDialogAnswer() { kx::SetFileDialogHook(previous); }
    std::vector<kx::OpenFileRequest> requests;

private:
    kx::FileDialogHook previous;
};
