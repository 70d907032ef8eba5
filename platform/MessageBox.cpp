#include "platform/MessageBox.h"
#include "core/DialogTemplate.h"

#include <QApplication>
#include <QMessageBox>

namespace kx {

static MessageBoxHook& hookRef()
{
    static MessageBoxHook hook;
    return hook;
}

static BeepHook& beepRef()
{
    static BeepHook hook;
    return hook;
}

MessageBoxHook SetMessageBoxHook(MessageBoxHook hook)
{
    MessageBoxHook old = std::move(hookRef());
    hookRef() = std::move(hook);
    return old;
}

int MessageBox(QWidget* owner, const std::string& text, const std::string& caption, unsigned type)
{
    if (hookRef())
        return hookRef()(owner, text, caption, type);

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
    default: return (type & 0xF) == MB_YESNO ? IDNO : IDCANCEL;
    }
}

BeepHook SetBeepHook(BeepHook hook)
{
    BeepHook old = std::move(beepRef());
    beepRef() = std::move(hook);
    return old;
}

void Beep()
{
    if (beepRef())
        beepRef()();
    else
        QApplication::beep();
}

} // namespace kx
