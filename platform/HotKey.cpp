// SPDX-FileCopyrightText: 2024-2026 The Korvex developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/HotKey.h"

#include <QGuiApplication>
#include <cstdlib>

#ifdef KORVEX_HAVE_X11
#include <X11/Xlib.h>
#include <X11/keysym.h>
#include <xcb/xcb.h>
#endif

namespace kx {

#ifdef KORVEX_HAVE_X11
namespace {
// Grabs Alt+F5 on the X11 root window and passes presses to a handler, with two stateless queries
// beside it. Register finds the keycode, takes the grabs and installs the object as a native event
// filter; nativeEventFilter then picks the key out of the raw events Qt receives and calls the
// handler directly from there. The registered flag and the keycode link these steps, and
// Unregister relies on both to undo them.
struct X11 {
    Display* display = nullptr;
    xcb_connection_t* connection = nullptr;
    xcb_window_t root = 0;
};

// The display and connection belong to Qt and must not be closed here. On false, out may be partly
// filled, so callers use it only after true.
bool x11(X11& out)
{
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        return false;
    auto* native = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    if (!native || !native->display() || !native->connection())
        return false;
    out.display = native->display();
    out.connection = native->connection();
    const xcb_setup_t* setup = xcb_get_setup(out.connection);
    xcb_screen_iterator_t it = xcb_setup_roots_iterator(setup);
    if (!it.rem)
        return false;
    out.root = it.data->root;
    return true;
}

// A grab matches the modifier state exactly, so a lock that is on would defeat a plain Alt grab.
// The four entries cover neither lock, each alone and both together; Num Lock usually sits on
// modifier 2.
const uint16_t kLockVariants[] = {0, XCB_MOD_MASK_LOCK, XCB_MOD_MASK_2, XCB_MOD_MASK_LOCK | XCB_MOD_MASK_2};
} // namespace
#endif

int WindowManagerActive(unsigned long window)
{
#ifdef KORVEX_HAVE_X11
    X11 x;
    if (!x11(x))
        return -1;
    static const char name[] = "_NET_ACTIVE_WINDOW";
    xcb_intern_atom_reply_t* atom =
        xcb_intern_atom_reply(x.connection, xcb_intern_atom(x.connection, 1, sizeof name - 1, name), nullptr);
    if (!atom)
        return -1;
    const xcb_atom_t active = atom->atom;
    std::free(atom);
    if (active == XCB_ATOM_NONE)
        return -1;
    xcb_get_property_reply_t* reply = xcb_get_property_reply(
        x.connection, xcb_get_property(x.connection, 0, x.root, active, XCB_ATOM_WINDOW, 0, 1), nullptr);
    if (!reply)
        return -1;
    int result = -1;
    // The reply is read only if it holds one whole 32-bit window id; otherwise the result stays
    // -1, unknown, rather than 0, not active.
    if (reply->format == 32 && xcb_get_property_value_length(reply) >= 4)
        result = *static_cast<const xcb_window_t*>(xcb_get_property_value(reply)) == window ? 1 : 0;
    std::free(reply);
    return result;
#else
    (void)window;
    return -1;
#endif
}

int KeypadDigit(unsigned keysym)
{
#ifdef KORVEX_HAVE_X11
    // The ten keysyms are consecutive, so XK_KP_7 minus XK_KP_0 gives 7.
    if (keysym >= XK_KP_0 && keysym <= XK_KP_9)
        return int(keysym - XK_KP_0);
#else
    (void)keysym;
#endif
    return -1;
}

GlobalHotKey::GlobalHotKey(Handler h) : handler(std::move(h)) {}

// Otherwise the key would stay grabbed until the X connection closes.
GlobalHotKey::~GlobalHotKey() { Unregister(); }

bool GlobalHotKey::Register()
{
#ifdef KORVEX_HAVE_X11
    if (registered)
        return true;
    taken = false;
    X11 x;
    if (!x11(x))
        return false;
    // Grabs work on keycodes, which depend on the keyboard mapping; 0 means no key yields F5.
    keycode = XKeysymToKeycode(x.display, XK_F5);
    if (!keycode)
        return false;
    bool ok = true;
    for (uint16_t lock : kLockVariants) {
        // The checked form with xcb_request_check waits for the server's verdict on this grab, so
        // a refusal is known here instead of arriving later as an event.
        xcb_void_cookie_t c = xcb_grab_key_checked(x.connection, 1, x.root, uint16_t(XCB_MOD_MASK_1 | lock),
                                                   xcb_keycode_t(keycode), XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC);
        if (xcb_generic_error_t* e = xcb_request_check(x.connection, c)) {
            // BadAccess: another client grabbed this combination first.
            if (e->error_code == XCB_ACCESS)
                taken = true;
            free(e);
            ok = false;
        }
    }
    // All four or none: one refusal gives back the grabs that succeeded, so the key never works
    // only in some lock states. Ungrabbing a combination this client does not hold has no effect.
    if (!ok) {
        for (uint16_t lock : kLockVariants)
            xcb_ungrab_key(x.connection, xcb_keycode_t(keycode), x.root, uint16_t(XCB_MOD_MASK_1 | lock));
        xcb_flush(x.connection);
        return false;
    }
    qGuiApp->installNativeEventFilter(this);
    registered = true;
    return true;
#else
    return false;
#endif
}

void GlobalHotKey::Unregister()
{
#ifdef KORVEX_HAVE_X11
    if (!registered)
        return;
    // Cleared ahead of the early return below, so a second call does nothing.
    registered = false;
    // The application object may already be gone when a long-lived hot key is destroyed.
    if (qGuiApp)
        qGuiApp->removeNativeEventFilter(this);
    X11 x;
    if (!x11(x))
        return;
    for (uint16_t lock : kLockVariants)
        xcb_ungrab_key(x.connection, xcb_keycode_t(keycode), x.root, uint16_t(XCB_MOD_MASK_1 | lock));
    xcb_flush(x.connection);
#endif
}

bool GlobalHotKey::nativeEventFilter(const QByteArray& eventType, void* message, qintptr*)
{
#ifdef KORVEX_HAVE_X11
    if (!registered || eventType != "xcb_generic_event_t" || !message)
        return false;
    auto* ev = static_cast<xcb_generic_event_t*>(message);
    // The top bit marks events sent by another client, and masking it off lets those count as
    // well.
    if ((ev->response_type & 0x7f) != XCB_KEY_PRESS)
        return false;
    auto* key = reinterpret_cast<xcb_key_press_event_t*>(ev);
    // Only the keycode is compared, not the modifiers, so the handler has to look at mods itself.
    if (key->detail != keycode)
        return false;
    // Lock bits are dropped: Alt+F5 with Caps Lock on gives 1, the same as without, and
    // Ctrl+Alt+F5 gives 3.
    unsigned mods = 0;
    if (key->state & XCB_MOD_MASK_1)
        mods |= MOD_ALT;
    if (key->state & XCB_MOD_MASK_CONTROL)
        mods |= MOD_CONTROL;
    if (key->state & XCB_MOD_MASK_SHIFT)
        mods |= MOD_SHIFT;
    if (handler)
        handler(mods, VK_F5);
    // True keeps Qt from handling the press further, even when no handler is set.
    return true;
#else
    (void)eventType;
    (void)message;
    return false;
#endif
}

} // namespace kx
