// SPDX-FileCopyrightText: 2024-2026 The Korvex developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The global hot key Alt+F5, grabbed on the X11 root window. Elsewhere
// (Wayland, offscreen) registration fails silently.
#include <QAbstractNativeEventFilter>
#include <functional>

namespace kx {

enum : unsigned { MOD_ALT = 0x1, MOD_CONTROL = 0x2, MOD_SHIFT = 0x4, VK_F5 = 116 };

// The digit of a numeric keypad key from its X keysym (KP_0..KP_9, so Num
// Lock on: with it off the keys keep their End, Down... meaning in text
// boxes); -1 for any other key or where there is no X11.
int KeypadDigit(unsigned keysym);

// Whether the window manager names this X11 window as the active one
// (_NET_ACTIVE_WINDOW on the root window): 1 or 0, or -1 where that cannot
// be told (no X11, or a window manager that does not say).
int WindowManagerActive(unsigned long window);

class GlobalHotKey : public QAbstractNativeEventFilter {
public:
    // Called with the pressed modifiers (MOD_*) and the key (VK_F5).
    using Handler = std::function<void(unsigned modifiers, unsigned key)>;

    explicit GlobalHotKey(Handler handler);
    ~GlobalHotKey() override;
    GlobalHotKey(const GlobalHotKey&) = delete;
    GlobalHotKey& operator=(const GlobalHotKey&) = delete;

    // Grabs Alt+F5 (also with Caps Lock and Num Lock on). False when there is
    // no X11 display or another program holds the key; Taken() tells which.
    bool Register();
    void Unregister();
    bool IsRegistered() const { return registered; }
    // The last Register found the key held by another X11 client.
    bool Taken() const { return taken; }

    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr* result) override;

private:
    Handler handler;
    bool registered = false;
    bool taken = false;
    unsigned keycode = 0;
};

} // namespace kx
