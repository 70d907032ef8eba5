// SPDX-FileCopyrightText: 2024-2026 The Korvex developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "base/AppContext.h"
#include "base/PageBase.h"

#include <QtGlobal>

namespace kx {

namespace {
class ShowingRunner : public IModalRunner {
public:
    int Run(CModalDialog& dialog) override { return dialog.DoModal(); }
};
} // namespace

IModalRunner& ShowingModalRunner()
{
    static ShowingRunner runner; // holds nothing
    return runner;
}

void NoPiece(const char* what)
{
    qFatal("korvex: no %s was given to the window that needs one", what);
}

} // namespace kx
