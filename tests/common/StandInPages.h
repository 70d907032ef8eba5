// SPDX-FileCopyrightText: 2024-2026 The Korvex developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The real page table with every page made by a test's maker instead, given
// the row's template: the tests of the main window and the application use
// stand-in pages in the real rows.
#include "app/PageTable.h"

#include <functional>

using StandInMaker = std::function<CPageBase*(int templateId, const kx::AppContext& context, QWidget* parent)>;

inline PageTable WithMaker(PageTable table, const StandInMaker& make)
{
    for (PageRow& row : table)
        row.make = [make, id = row.templateId](const kx::AppContext& context, QWidget* parent) {
            return make(id, context, parent);
        };
    return table;
}
