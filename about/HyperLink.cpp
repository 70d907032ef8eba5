// SPDX-FileCopyrightText: 2024-2026 The Korvex developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "about/HyperLink.h"
#include "platform/MessageBox.h"
#include "platform/OpenUrl.h"

#include <QFontMetrics>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

// Attach runs here on a label without text, so the address, tooltip and width it sets are
// provisional. They become final when the label has been filled and Attach or SetAddress is
// called.
CHyperLink::CHyperLink(kx::IUrlOpener& opener, kx::IMessageBox& box, QWidget* parent)
    : QLabel(parent), urlOpener(&opener), messageBox(&box)
{
    Attach();
}

// May be called again on the same label. Each call takes the fonts from the label's current font
// and returns the underline mode to UNDERLINE_HOVER, so a mode of the caller's own has to be set
// afterwards.
void CHyperLink::Attach()
{
    // Address and text fill in for each other: an address already set is kept, and the shown text
    // is replaced only when it is empty. A link can thus show a name and open something else.
    if (address.empty())
        address = text().toStdString();
    if (text().isEmpty())
        setText(QString::fromStdString(address));
    standardFont = font();
    // Cleared because the label may be wearing underlineFont when Attach is called again; the
    // plain font would otherwise inherit the underline.
    standardFont.setUnderline(false);
    underlineFont = standardFont;
    underlineFont.setUnderline(true);
    FitToText();
    setCursor(Qt::PointingHandCursor);
    if (underlineMode != UNDERLINE_HOVER) {
        UseFont(false);
        underlineMode = UNDERLINE_HOVER;
    }
    setToolTip(QString::fromStdString(address));
    // In the Tab order like a button; a click does not leave a frame behind.
    setFocusPolicy(Qt::TabFocus);
}

void CHyperLink::SetAddress(const std::string& text)
{
    // The parameter hides QLabel::text() in this method. FitToText measures the label's own text,
    // so setText has to come before it.
    address = text;
    setText(QString::fromStdString(text));
    FitToText();
    setToolTip(QString::fromStdString(text));
}

void CHyperLink::SetUnderlineMode(int mode)
{
    if (mode == underlineMode)
        return;
    // HOVER and NONE both rest on the plain font. They differ only in enterEvent, which underlines
    // for HOVER alone.
    UseFont(mode == UNDERLINE_ALWAYS);
    underlineMode = mode;
}

void CHyperLink::UseFont(bool underlined)
{
    setFont(underlined ? underlineFont : standardFont);
    update();
}

void CHyperLink::FitToText()
{
    if (!fitToText)
        return;
    // Measured with the underlined font whichever one is in use, so a hover changes the font
    // without a resize.
    const QFontMetrics fm(underlineFont);
    const QSize need(fm.horizontalAdvance(text()) + 2, fm.height());
    QRect r = geometry();
    // Shrinks or grows the label around the point its alignment holds still. Centred, a width of
    // 100 with 60 needed moves both sides in by 20. Right-aligned, from left 0 and right 99, the
    // left edge becomes 99 - 60 + 1 = 40; the 1 is there because QRect::right() is left + width -
    // 1.
    if (alignment() & Qt::AlignHCenter)
        r.adjust((r.width() - need.width()) / 2, 0, -(r.width() - need.width()) / 2, 0);
    else if (alignment() & Qt::AlignRight)
        r.setLeft(r.right() - need.width() + 1);
    else
        r.setWidth(need.width());
    r.setHeight(need.height());
    setGeometry(r);
}

QColor CHyperLink::CurrentColour() const
{
    // Hovering wins over visited, and visited over the normal colour.
    return isOver ? hoverColour : isVisited ? visitedColour : linkColour;
}

void CHyperLink::enterEvent(QEnterEvent* e)
{
    if (!isOver) {
        isOver = true;
        if (underlineMode == UNDERLINE_HOVER)
            UseFont(true);
        // Needed apart from UseFont, since the colour changes on hover in the other underline
        // modes too.
        update();
    }
    QLabel::enterEvent(e);
}

void CHyperLink::leaveEvent(QEvent* e)
{
    isOver = false;
    if (underlineMode != UNDERLINE_ALWAYS)
        UseFont(false);
    update();
    QLabel::leaveEvent(e);
}

void CHyperLink::keyPressEvent(QKeyEvent* e)
{
    // The modifier test holds when no modifier but the keypad one is set: Enter on the number pad
    // opens the link, Ctrl+Return does not.
    switch (e->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Space:
        // A held key opens the address once.
        if (!e->isAutoRepeat() && e->modifiers() == (e->modifiers() & Qt::KeypadModifier))
            OnClicked();
        // Accepted even when a repeat or a modifier kept the link from opening, so the key does
        // not travel on to the parent widget.
        e->accept();
        return;
    default: QLabel::keyPressEvent(e);
    }
}

void CHyperLink::focusInEvent(QFocusEvent* e)
{
    // The focus frame is drawn in paintEvent, so gaining or losing focus needs a repaint.
    update();
    QLabel::focusInEvent(e);
}

void CHyperLink::focusOutEvent(QFocusEvent* e)
{
    update();
    QLabel::focusOutEvent(e);
}

void CHyperLink::mouseReleaseEvent(QMouseEvent* e)
{
    // Qt sends the release to the widget that got the press, so dragging off the link before
    // letting go cancels the click.
    if (e->button() == Qt::LeftButton && rect().contains(e->position().toPoint()))
        OnClicked();
    QLabel::mouseReleaseEvent(e);
}

void CHyperLink::paintEvent(QPaintEvent*)
{
    // QLabel's own painting is not called: the text is drawn as one plain line, and rich text or a
    // pixmap set on the label would not show.
    QPainter p(this);
    p.setFont(font());
    p.setPen(CurrentColour());
    p.drawText(rect(), int(alignment()) | Qt::TextSingleLine, text());
    if (hasFocus()) {
        // A dotted frame in the link's colour, as browsers mark a focused
        // link; styles differ in whether they draw one for a label.
        p.setPen(QPen(CurrentColour(), 1, Qt::DotLine));
        p.setBrush(Qt::NoBrush);
        // A one-pixel outline covers one pixel more than the rectangle's width and height, so it
        // is trimmed to stay inside the widget.
        p.drawRect(rect().adjusted(0, 0, -1, -1));
    }
}

void CHyperLink::OnClicked()
{
    // Lets the visited or normal colour show while the pointer still rests on the link; the hover
    // colour returns at the next enter.
    isOver = false;
    const int result = urlOpener->Open(address);
    // Results above 32 mean success, as with ShellExecute: 33 marks the link visited, 32 brings up
    // the error box. A later failure takes the visited mark away again.
    isVisited = result > 32;
    if (isVisited) {
        update();
    } else {
        messageBox->Beep();
        messageBox->Show(window(), OpenErrorText(result), "Korvex", kx::MB_ICONEXCLAMATION);
    }
}

std::string CHyperLink::OpenErrorText(int code)
{
    std::string msg;
    switch (code) {
    case 0: msg = "The operating system is out\nof memory or resources."; break;
    case 2: msg = "The specified file was not found."; break;
    case 3: msg = "The specified path was not found."; break;
    case 5: msg = "The operating system denied\naccess to the specified file."; break;
    case 8: msg = "There was not enough memory to complete the operation."; break;
    case 11: msg = "The .EXE file is invalid\n(non-Win32 .EXE or error in .EXE image)."; break;
    case 26: msg = "A sharing violation occurred. "; break;
    case 27: msg = "The filename association is\nincomplete or invalid."; break;
    case 28: msg = "The DDE transaction could not\nbe completed because the request timed out."; break;
    case 29: msg = "The DDE transaction failed."; break;
    case 30:
        msg = "The DDE transaction could not\nbe completed because other DDE transactions\nwere being processed.";
        break;
    case 31: msg = "There is no application associated\nwith the given filename extension."; break;
    case 32: msg = "The specified dynamic-link library was not found."; break;
    default: {
        char buf[64];
        // The fixed words take 26 characters and a 32-bit int at most 11, so the buffer has room
        // to spare. A code of 7 gives "Unknown Error (7) occurred."
        std::snprintf(buf, sizeof buf, "Unknown Error (%d) occurred.", code);
        msg = buf;
    }
    }
    return "Unable to open hyperlink:\n\n" + msg;
}
