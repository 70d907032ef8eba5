// SPDX-FileCopyrightText: 2024-2026 The Korvex developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A static text that looks and behaves like a web link: link colours,
// underline, hand cursor, the address as tooltip, a click opens it.
#include "platform/MessageBox.h"
#include "platform/OpenUrl.h"

#include <QColor>
#include <QFont>
#include <QLabel>
#include <string>

class CHyperLink : public QLabel {
    Q_OBJECT
public:
    enum { UNDERLINE_HOVER = -1, UNDERLINE_NONE = 0, UNDERLINE_ALWAYS = 1 };

    // opener opens the address on a click, box tells a failure (neither
    // owned: they outlive the control).
    CHyperLink(kx::IUrlOpener& opener, kx::IMessageBox& box, QWidget* parent = nullptr);
    // Takes over a built label: its text becomes the address when none is set.
    void Attach();

    void SetAddress(const std::string& text);
    const std::string& Address() const { return address; }
    void SetUnderlineMode(int mode);
    int UnderlineMode() const { return underlineMode; }

    // The click: open the address; a failure beeps and shows the reason.
    void OnClicked();
    // "Unable to open hyperlink:\n\n" and the message for a launch result.
    static std::string OpenErrorText(int code);

    QColor linkColour{0, 0, 238};
    QColor visitedColour{85, 26, 139};
    QColor hoverColour{255, 0, 0};
    bool isOver = false;
    bool isVisited = false;
    bool fitToText = true;
    QColor CurrentColour() const;

protected:
    void enterEvent(QEnterEvent* e) override;
    void leaveEvent(QEvent* e) override;
    // Reached by Tab; Return, Enter and Space open the address as a click does.
    void keyPressEvent(QKeyEvent* e) override;
    void focusInEvent(QFocusEvent* e) override;
    void focusOutEvent(QFocusEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void paintEvent(QPaintEvent* e) override;

private:
    void FitToText();
    void UseFont(bool underlined);

    int underlineMode = UNDERLINE_HOVER;
    std::string address;
    kx::IUrlOpener* urlOpener;
    kx::IMessageBox* messageBox;
    QFont standardFont, underlineFont;
};
