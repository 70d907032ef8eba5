// SPDX-FileCopyrightText: 2024-2026 The Korvex developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Answers the modal dialogs of a page or dialog without showing a window:
// hand it in as the modal runner of the services the page or dialog is made
// with (FakeContext's `dialogs` is one). Each dialog is built (OnInitDialog ran),
// then the answer plays the user's part and returns the dialog's result,
// usually through dlg.Press(kx::IDOK) after filling its controls.
#include "base/PageBase.h"

#include <QString>
#include <functional>
#include <vector>

class ModalAnswer : public kx::IModalRunner {
public:
    using Answer = std::function<int(CModalDialog& dlg)>;
    explicit ModalAnswer(Answer a = {}) : answer(std::move(a)) {}

    int Run(CModalDialog& dlg) override
    {
        if (!dlg.Create())
            return -1;
        shown.push_back(dlg.windowTitle());
        return answer ? answer(dlg) : dlg.Press(kx::IDCANCEL);
    }

    // Answers only dialogs of class T; any other kind fails the cast check
    // by being cancelled and counted in `unexpected`.
    template <class T> static Answer For(std::function<int(T&)> fn, int* unexpected = nullptr)
    {
        return [fn, unexpected](CModalDialog& dlg) {
            if (auto* d = qobject_cast<T*>(&dlg))
                return fn(*d);
            if (unexpected)
                ++*unexpected;
            return dlg.Press(kx::IDCANCEL);
        };
    }

    Answer answer;
    std::vector<QString> shown; // window titles, in the order run
};
