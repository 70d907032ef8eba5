// SPDX-FileCopyrightText: 2024-2026 The Korvex developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// How Alt+F5 reaches the main window: the X11 grab where it can be had,
// else the desktop's shortcut portal (a Wayland session, or the key taken),
// asked once the window has been painted. The route found is told to the
// context's hot key availability, which the settings page shows.
#include <QObject>
#include <functional>
#include <memory>

class QWidget;
namespace kx {
class GlobalHotKey;
class HotKeyAvailability;
class ShortcutPortal;
} // namespace kx

class CHotKeyRouter : public QObject {
public:
    // Not settled yet (the desktop has not answered), the X11 grab, the
    // portal, or not at all.
    enum class Route { Pending, X11, Portal, None };
    // Makes the desktop's shortcut portal. Empty, or returning null: no
    // portal.
    using PortalFactory = std::function<std::unique_ptr<kx::ShortcutPortal>()>;

    // window is the one whose first paint the portal waits for; it and
    // availability must outlive the router. pressed is called on the main
    // thread at each Alt+F5, whichever way it came. A window not painted
    // within fallbackMs gets the portal all the same.
    CHotKeyRouter(QWidget& window, PortalFactory portals, kx::HotKeyAvailability& availability,
                  std::function<void()> pressed, int fallbackMs = 1000);
    ~CHotKeyRouter() override;

    // Grabs the key, or else asks the portal once the window is painted
    // (its bus calls are round trips the first view does not need).
    void Start();
    Route GetRoute() const { return route; }

protected:
    // The window's first expose starts the portal.
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    void StartPortal();
    void SetRoute(Route r);

    QWidget& window;
    PortalFactory portalFactory;
    kx::HotKeyAvailability& availability;
    std::function<void()> pressed;
    std::unique_ptr<kx::GlobalHotKey> hotKey;
    std::unique_ptr<kx::ShortcutPortal> portal;
    Route route = Route::Pending;
    bool portalPending = false; // waits for the first paint
    int fallbackMs;
};
