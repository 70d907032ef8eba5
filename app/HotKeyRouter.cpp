// SPDX-FileCopyrightText: 2024-2026 The Korvex developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/HotKeyRouter.h"
#include "base/HotKeyAvailability.h"
#include "platform/HotKey.h"
#include "platform/ShortcutPortal.h"

#include <QEvent>
#include <QTimer>
#include <QWidget>
#include <QWindow>

CHotKeyRouter::CHotKeyRouter(QWidget& w, PortalFactory portals, kx::HotKeyAvailability& a,
                             std::function<void()> onPressed, int fallback)
    : window(w), portalFactory(std::move(portals)), availability(a), pressed(std::move(onPressed)), fallbackMs(fallback)
{
}

CHotKeyRouter::~CHotKeyRouter() = default;

void CHotKeyRouter::Start()
{
    hotKey = std::make_unique<kx::GlobalHotKey>([this](unsigned m, unsigned k) {
        if (m == kx::MOD_ALT && k == kx::VK_F5)
            pressed();
    });
    if (hotKey->Register()) {
        SetRoute(Route::X11);
        return;
    }
    // No X11 (Wayland), or the key is taken: the desktop may bind it for
    // us. Its bus calls wait until the window has been painted.
    if (!portalFactory) {
        SetRoute(Route::None);
        return;
    }
    portalPending = true;
    QWindow* handle = window.windowHandle();
    if (handle && handle->isExposed()) {
        QTimer::singleShot(0, this, &CHotKeyRouter::StartPortal);
        return;
    }
    // At the first expose, or a while from now.
    if (handle)
        handle->installEventFilter(this);
    QTimer::singleShot(fallbackMs, this, &CHotKeyRouter::StartPortal);
}

void CHotKeyRouter::StartPortal()
{
    if (!portalPending)
        return;
    portalPending = false;
    portal = portalFactory();
    if (!portal) {
        SetRoute(Route::None);
        return;
    }
    using State = kx::ShortcutPortal::State;
    connect(portal.get(), &kx::ShortcutPortal::Activated, this, [this] { pressed(); });
    connect(portal.get(), &kx::ShortcutPortal::StateChanged, this, [this](State state) {
        SetRoute(state == State::Bound ? Route::Portal : state == State::Unavailable ? Route::None : Route::Pending);
    });
    portal->Bind();
}

void CHotKeyRouter::SetRoute(Route r)
{
    route = r;
    // While the desktop has not answered, the key counts as available.
    using State = kx::HotKeyAvailability::State;
    availability.Set(r != Route::None            ? State::Available
                     : hotKey && hotKey->Taken() ? State::Taken
                                                 : State::Unsupported);
}

bool CHotKeyRouter::eventFilter(QObject* watched, QEvent* e)
{
    if (e->type() == QEvent::Expose && portalPending && watched == window.windowHandle() &&
        window.windowHandle()->isExposed())
        QTimer::singleShot(0, this, &CHotKeyRouter::StartPortal);
    return false;
}
