// SPDX-FileCopyrightText: 2024-2026 The Korvex developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "base/AppContext.h"
#include "base/PageBase.h"

#include <QtGlobal>

namespace kx {

int ShowingModalRunner::Run(CModalDialog& dialog)
{
    return dialog.DoModal();
}

void NoPiece(const char* what)
{
    qFatal("korvex: no %s was given to the window that needs one", what);
}

} // namespace kx
