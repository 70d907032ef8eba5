// SPDX-FileCopyrightText: 2024-2026 The Korvex developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/DesktopWindow.h"

#include <QGuiApplication>
#include <cstdlib>
#include <optional>

#ifdef KORVEX_HAVE_X11
#include <xcb/xcb.h>
#endif

namespace kx {

#ifdef KORVEX_HAVE_X11
namespace {

// Asks the window manager to move a window to the desktop in view, over the xcb connection Qt
// already holds. BringToCurrentDesktop looks up two property names with Atom, then uses Cardinal
// to read the current desktop from the root window and the window's own desktop from the window.
// It sends a message only when both numbers are known and differ. Both helpers wait for the X
// server's reply, and a missing one ends in false.
xcb_atom_t Atom(xcb_connection_t* c, const char* name, int length)
{
    // The 1 means only if it exists: a name no client has used yet gives XCB_ATOM_NONE instead of
    // being created.
    xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(c, xcb_intern_atom(c, 1, uint16_t(length), name), nullptr);
    const xcb_atom_t atom = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
    std::free(reply);
    return atom;
}

// Empty rather than 0 when there is no value, because 0 is a valid desktop number.
std::optional<uint32_t> Cardinal(xcb_connection_t* c, xcb_window_t window, xcb_atom_t property)
{
    xcb_get_property_reply_t* reply =
        xcb_get_property_reply(c, xcb_get_property(c, 0, window, property, XCB_ATOM_CARDINAL, 0, 1), nullptr);
    std::optional<uint32_t> value;
    // An absent property still gets a reply, with format 0 and no data, so both are checked before
    // four bytes are read.
    if (reply && reply->format == 32 && xcb_get_property_value_length(reply) >= 4)
        value = *static_cast<const uint32_t*>(xcb_get_property_value(reply));
    std::free(reply);
    return value;
}

} // namespace
#endif

bool BringToCurrentDesktop(unsigned long window)
{
#ifdef KORVEX_HAVE_X11
    if (QGuiApplication::platformName() != QLatin1String("xcb") || !window)
        return false;
    auto* native = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    xcb_connection_t* c = native ? native->connection() : nullptr;
    if (!c)
        return false;
    xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(c));
    if (!screens.rem)
        return false;
    const xcb_window_t root = screens.data->root;
    static const char currentName[] = "_NET_CURRENT_DESKTOP";
    static const char desktopName[] = "_NET_WM_DESKTOP";
    // sizeof counts the closing null, which is not part of the name sent.
    const xcb_atom_t currentAtom = Atom(c, currentName, sizeof currentName - 1);
    const xcb_atom_t desktopAtom = Atom(c, desktopName, sizeof desktopName - 1);
    if (currentAtom == XCB_ATOM_NONE || desktopAtom == XCB_ATOM_NONE)
        return false;
    const std::optional<uint32_t> current = Cardinal(c, root, currentAtom);
    const std::optional<uint32_t> on = Cardinal(c, xcb_window_t(window), desktopAtom);
    // 0xFFFFFFFF: shown on every desktop.
    if (!current || !on || *on == *current || *on == 0xFFFFFFFFu)
        return false;
    // The request goes to the root window, for the window manager. Source 2:
    // the user asked for the window (as through a pager), so the manager
    // moves it rather than only marking it.
    xcb_client_message_event_t message{};
    message.response_type = XCB_CLIENT_MESSAGE;
    message.format = 32;
    message.window = xcb_window_t(window);
    message.type = desktopAtom;
    // With the user on desktop 0 and the window on 2, this is 0, the desktop to move to.
    message.data.data32[0] = *current;
    message.data.data32[1] = 2;
    xcb_send_event(c, 0, root, XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                   reinterpret_cast<const char*>(&message));
    // xcb buffers requests, so without the flush the message could wait for later traffic. True
    // means it was sent, not that the window has moved.
    xcb_flush(c);
    return true;
#else
    (void)window;
    return false;
#endif
}

} // namespace kx
