// SPDX-FileCopyrightText: 2024-2026 The Korvex developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What Apply's restart hands the new process so that the window comes back
// as the user left it: its place and size, the page shown and what was
// typed into the boxes whose template keeps them (S_KeepOnRestart). It is
// no setting: it travels in one environment variable of the new process
// only, which that process takes out of its environment at start.
#include <QByteArray>
#include <QRect>
#include <QString>

#include <vector>

struct KeptText {
    int templateId;
    int controlId;
    QString text;
    bool operator==(const KeptText& o) const
    {
        return templateId == o.templateId && controlId == o.controlId && text == o.text;
    }
};

struct RestartState {
    QRect frame; // the window's frame: position and size; empty: none kept
    bool maximized = false;
    int page = 0; // the command (ID_PAGE_*) of the page shown; 0: none
    std::vector<KeptText> texts;

    static constexpr const char* kVariable = "KORVEX_RESTART_STATE";
    // A text longer than this is not carried: the environment has a limit
    // per variable, and a cut text would be another text.
    static constexpr int kMaxText = 32 * 1024;

    bool Empty() const { return frame.isEmpty() && !page && texts.empty(); }
    QByteArray Encode() const;
    // What Encode made; anything else (a hand-made or damaged value) gives
    // what could be read of it, never more than it says.
    static RestartState Decode(const QByteArray& encoded);
    // The variable's value, removed from this process's environment so that
    // nothing it starts inherits it.
    static RestartState Take();
};
