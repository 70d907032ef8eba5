// SPDX-FileCopyrightText: 2024-2026 The Korvex developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/MessageBox.h"
#include "core/DialogTemplate.h"

#include <QApplication>
#include <QMessageBox>

namespace kx {

// Turns the classic flag word into a Qt message box and its answer back into a classic button id.
// The icon sits in the second hex digit of type and the buttons in the lowest: 0x34 is a warning
// with Yes and No. Show blocks until the box is answered.
int DesktopMessageBox::Show(QWidget* owner, const std::string& text, const std::string& caption, unsigned type)
{
    QMessageBox box(owner);
    box.setText(QString::fromUtf8(text.c_str()));
    box.setWindowTitle(QString::fromUtf8(caption.c_str()));
    switch (type & 0xF0) {
    case MB_ICONERROR: box.setIcon(QMessageBox::Critical); break;
    case MB_ICONQUESTION: box.setIcon(QMessageBox::Question); break;
    case MB_ICONEXCLAMATION: box.setIcon(QMessageBox::Warning); break;
    case MB_ICONINFORMATION: box.setIcon(QMessageBox::Information); break;
    default: break;
    }
    switch (type & 0xF) {
    case MB_OKCANCEL: box.setStandardButtons(QMessageBox::Ok | QMessageBox::Cancel); break;
    case MB_YESNO: box.setStandardButtons(QMessageBox::Yes | QMessageBox::No); break;
    default: box.setStandardButtons(QMessageBox::Ok); break;
    }
    switch (box.exec()) {
    case QMessageBox::Ok: return IDOK;
    case QMessageBox::Yes: return IDYES;
    case QMessageBox::No: return IDNO;
    // Cancel has no case of its own and ends here as IDCANCEL. A Yes/No box can't report that, so
    // any other outcome counts as No.
    default: return (type & 0xF) == MB_YESNO ? IDNO : IDCANCEL;
    }
}

void DesktopMessageBox::Beep()
{
    QApplication::beep();
}

} // namespace kx
