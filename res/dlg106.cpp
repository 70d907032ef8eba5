// SPDX-FileCopyrightText: 2024-2026 The Korvex developers
// SPDX-License-Identifier: GPL-3.0-or-later
// Hash page. The "Compare:" row sits in the group under the digest.
#include "res/Templates.h"
#include "res/ids/HashIds.h"
#include <iterator>
using namespace kx;
using namespace HashIds;
// Describes the hash page: type and arithmetic lists, the input, the digest and the comparison
// inside one group, with progress and Start below it. The input and the expected digest carry
// S_KeepOnRestart, while the digest field is read-only and does not.
static const ControlTemplate c[] = {
    {IDC_GROUP, Ctl::GroupBox, "Calculate MD5", 4, 0, 368, 90, S_None},
    {IDC_TYPE_LABEL, Ctl::Text, "Type:", 12, 17, 41, 8, S_None, IDC_TYPE},
    {IDC_TYPE, Ctl::DropList, "", 58, 15, 61, 30, S_VScroll},
    {IDC_ARITH_LABEL, Ctl::Text, "Arithmetic:", 181, 17, 46, 8, S_None, IDC_ARITH},
    {IDC_ARITH, Ctl::DropList, "", 227, 15, 60, 30, S_VScroll},
    {IDC_INPUT_LABEL, Ctl::Text, "FileName:", 12, 38, 42, 8, S_None, IDC_INPUT},
    {IDC_INPUT, Ctl::Edit, "", 58, 35, 279, 14, S_KeepOnRestart},
    {IDC_BROWSE, Ctl::Button, "...", 345, 35, 21, 14, S_None, 0, "Browse", "Picks the file to hash"},
    {IDC_RESULT_LABEL, Ctl::Text, "MD5:", 12, 60, 42, 8, S_None, IDC_RESULT},
    {IDC_RESULT, Ctl::Edit, "", 58, 57, 279, 14, S_ReadOnly},
    {IDC_COMPARE_LABEL, Ctl::Text, "Compare:", 12, 77, 42, 8, S_None, IDC_COMPARE},
    {IDC_COMPARE, Ctl::Edit, "", 58, 74, 184, 14, S_KeepOnRestart, 0, nullptr,
     "The expected digest, checked against the result"},
    {IDC_COMPARE_MARK, Ctl::Text, "", 248, 77, 118, 8, S_None},
    {IDC_PROGRESS, Ctl::Text, "", 4, 95, 314, 13, S_None},
    {IDC_START, Ctl::Button, "Start", 322, 94, 50, 14, S_None},
};
const DialogTemplate res::kDlg106 = {106, "", 378, 218, c, int(std::size(c))};
