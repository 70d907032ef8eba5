// SPDX-FileCopyrightText: 2024-2026 The Korvex developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Message boxes and the alert sound. Whatever shows them takes an
// IMessageBox (tests hand in a recorder); DesktopMessageBox is the real one.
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

class IMessageBox {
public:
    virtual ~IMessageBox() = default;
    // Returns the id of the pressed button (IDOK, IDCANCEL, IDYES, IDNO).
    virtual int Show(QWidget* owner, const std::string& text, const std::string& caption, unsigned type) = 0;
    // The system's alert sound.
    virtual void Beep() = 0;
};

// Qt's message box and the desktop's alert sound.
class DesktopMessageBox : public IMessageBox {
public:
    int Show(QWidget* owner, const std::string& text, const std::string& caption, unsigned type) override;
    void Beep() override;
};

} // namespace kx
