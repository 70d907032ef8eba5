// SPDX-FileCopyrightText: 2024-2026 The Korvex developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/TrayIcon.h"

#include <QApplication>
#include <QCursor>
#include <QSystemTrayIcon>
#include <QToolTip>
#include <QWidget>

CTrayIcon::CTrayIcon(QObject* parent) : QObject(parent) {}

CTrayIcon::~CTrayIcon() { Remove(); }

bool CTrayIcon::AddTrayIcon(QWidget* owner, const QIcon& icon, Notify notify)
{
    if (!owner || !QSystemTrayIcon::isSystemTrayAvailable()) {
        iconAdded = false;
        return false;
    }
    tray = new QSystemTrayIcon(icon, this);
    tooltip = QStringLiteral("System Trayicon");
    tray->setToolTip(tooltip);
    // Queued: the menu must not run inside the icon's own mouse handler, as
    // Exit removes the icon.
    connect(tray, &QSystemTrayIcon::activated, this, [notify](QSystemTrayIcon::ActivationReason r) {
        switch (r) {
        case QSystemTrayIcon::Trigger: notify(TRAY_ICON_ID, WM_LBUTTONUP); break;
        case QSystemTrayIcon::DoubleClick: notify(TRAY_ICON_ID, WM_LBUTTONDBLCLK); break;
        case QSystemTrayIcon::Context: notify(TRAY_ICON_ID, WM_RBUTTONUP); break;
        default: break;
        }
    }, Qt::QueuedConnection);
    tray->show();
    iconAdded = tray->isVisible();
    return iconAdded;
}

void CTrayIcon::SetImage(const QIcon& icon)
{
    // Unchanged images are not sent again: this runs every 900 ms.
    if (iconAdded && tray && !icon.isNull() && icon.cacheKey() != imageKey) {
        imageKey = icon.cacheKey();
        tray->setIcon(icon);
    }
}

void CTrayIcon::SetTooltip(const QString& text)
{
    if (!iconAdded || !tray || text.left(127) == tooltip)
        return;
    const QString shown = tooltip;
    tooltip = text.left(127);
    tray->setToolTip(tooltip);
    // On an X11 tray the tip is Qt's own tooltip window, which keeps the
    // text it opened with while the pointer rests on the icon: the tip on
    // show is given the new text in place. (A StatusNotifierItem host
    // draws its own tip and is told through the property.)
    if (QToolTip::isVisible() && QToolTip::text() == shown) {
        const QPoint at = QCursor::pos();
        QToolTip::showText(at, tooltip, QApplication::widgetAt(at));
    }
}

void CTrayIcon::Remove()
{
    if (tray) {
        tray->hide();
        // Exit is chosen from a menu opened by this icon's own signal.
        tray->deleteLater();
        tray = nullptr;
    }
    iconAdded = false;
}
