// SPDX-FileCopyrightText: 2024-2026 The Korvex developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The notification-area icon. Without a notification area (many desktops
// have none) iconAdded stays clear and every change is skipped.
#include <QIcon>
#include <QObject>
#include <QString>
#include <functional>

class QSystemTrayIcon;

enum : unsigned {
    WM_LBUTTONUP = 0x0202,
    WM_LBUTTONDBLCLK = 0x0203,
    WM_RBUTTONUP = 0x0205,
};
enum : unsigned { TRAY_ICON_ID = 130 };

class CTrayIcon : public QObject {
    Q_OBJECT
public:
    // Receives every mouse message of the icon: (icon id, message).
    using Notify = std::function<void(unsigned id, unsigned message)>;

    explicit CTrayIcon(QObject* parent = nullptr);
    ~CTrayIcon() override;

    bool AddTrayIcon(QWidget* owner, const QIcon& icon, Notify notify);
    void SetImage(const QIcon& icon);
    void SetTooltip(const QString& text);
    void Remove();

    bool iconAdded = false;

private:
    QSystemTrayIcon* tray = nullptr;
    QString tooltip;
    qint64 imageKey = 0;
};
