// SPDX-FileCopyrightText: 2024-2026 The Korvex developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "res/Templates.h"

// Searches the list from the front, comparing each template's own id rather than the entry's
// fileId.
const kx::DialogTemplate* FindDialogTemplate(int id)
{
    for (int i = 0; i < res::kTemplateCount; ++i)
        if (res::kTemplates[i].tpl->id == id)
            return res::kTemplates[i].tpl;
    return nullptr;
}
