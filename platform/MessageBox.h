#pragma once
// Message boxes go through one function, so tests can answer them.
#include <functional>
#include <string>

class QWidget;

namespace kx {

enum : unsigned {
    MB_OK = 0x0,
    MB_OKCANCEL = 0x1,
    MB_YESNO = 0x4,
    MB_ICONERROR = 0x10,
    MB_ICONQUESTION = 0x20,
    MB_ICONEXCLAMATION = 0x30,
    MB_ICONINFORMATION = 0x40,
};

// Returns the id of the pressed button (IDOK, IDCANCEL, IDYES, IDNO).
int MessageBox(QWidget* owner, const std::string& text, const std::string& caption, unsigned type);

using MessageBoxHook = std::function<int(QWidget* owner, const std::string& text,
                                         const std::string& caption, unsigned type)>;
// Replaces the real box (an empty hook restores it); returns the previous hook.
MessageBoxHook SetMessageBoxHook(MessageBoxHook hook);

// The system's alert sound.
void Beep();
using BeepHook = std::function<void()>;
BeepHook SetBeepHook(BeepHook hook);

} // namespace kx
