// SPDX-FileCopyrightText: 2024-2026 The Korvex developers
// SPDX-License-Identifier: GPL-3.0-or-later
// About page.
#include "res/Templates.h"
#include "res/ids/AboutIds.h"
#include <iterator>
using namespace kx;
using namespace AboutIds;
static const ControlTemplate c[] = {
    {IDC_LOGO, Ctl::Icon, "", 10, 10, 24, 24, S_None},
    {IDC_VERSION, Ctl::Text, "Korvex version1.13", 42, 10, 200, 9, S_None},
    {IDC_COPYRIGHT, Ctl::Text, "", 42, 22, 300, 9, S_None},
    {IDC_WEBSITE_LABEL, Ctl::Text, "Website:", 42, 34, 34, 9, S_None, IDC_LINK},
    {IDC_LINK, Ctl::Text, "", 78, 34, 150, 9, S_None},
    {IDC_LINE, Ctl::EtchedLine, "", 7, 50, 341, 2, S_None},
    {IDC_NOTES, Ctl::Edit, "", 7, 57, 341, 154, S_MultiLine | S_ReadOnly | S_HScroll | S_Border, 0, "About Korvex"},
};
const DialogTemplate res::kDlg103 = {103, "", 355, 218, c, int(std::size(c))};
