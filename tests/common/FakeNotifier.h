// SPDX-FileCopyrightText: 2024-2026 The Korvex developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Records the notices a part would show and lets a test choose an action,
// as the user would on the desktop.
#include "platform/Notifier.h"

#include <string>
#include <vector>

class FakeNotifier : public kx::INotifier {
public:
    struct Notice {
        int handle = 0;
        std::string summary, body;
        std::vector<kx::NoticeAction> actions;
        ActionHandler onAction;
        bool open = true;
        std::vector<std::string> bodies; // every body it showed, the first and each replacement
    };

    int Show(const std::string& summary, const std::string& body, const std::vector<kx::NoticeAction>& actions,
             ActionHandler onAction) override
    {
        if (!server)
            return 0;
        notices.push_back({next, summary, body, actions, std::move(onAction), true, {body}});
        return next++;
    }
    void Replace(int handle, const std::string& summary, const std::string& body) override
    {
        for (Notice& n : notices)
            if (n.handle == handle && n.open) {
                n.summary = summary;
                n.body = body;
                n.bodies.push_back(body);
            }
    }
    void Close(int handle) override
    {
        for (Notice& n : notices)
            if (n.handle == handle && n.open) {
                n.open = false;
                n.onAction = nullptr;
            }
    }

    // The user picks the action `key` of the notice; false when it is not
    // open or has no such action.
    bool Choose(int handle, const std::string& key)
    {
        for (Notice& n : notices) {
            if (n.handle != handle || !n.open)
                continue;
            for (const kx::NoticeAction& a : n.actions)
                if (a.key == key && n.onAction) {
                    const ActionHandler handler = n.onAction;
                    handler(key);
                    return true;
                }
        }
        return false;
    }
    int OpenCount() const
    {
        int count = 0;
        for (const Notice& n : notices)
            count += n.open ? 1 : 0;
        return count;
    }
    const Notice* Last() const { return notices.empty() ? nullptr : &notices.back(); }

    bool server = true; // false: no notification server, nothing shown
    std::vector<Notice> notices;

private:
    int next = 1;
};
