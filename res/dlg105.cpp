// SPDX-FileCopyrightText: 2024-2026 The Korvex developers
// SPDX-License-Identifier: GPL-3.0-or-later
// Delete file page.
#include "res/Templates.h"
#include "res/ids/DelFileIds.h"
#include <iterator>
using namespace kx;
using namespace DelFileIds;
// Describes the delete page from top to bottom in the order of its use: a directory tree, the file
// name pattern with its saved entries, the search, and the list of found files. The status and
// current path texts share their rows with Search and Delete, and both end at 319, four units
// short of the buttons at 323. Search is the default button, Delete is not.
static const ControlTemplate c[] = {
    {IDC_DIR_LABEL, Ctl::Text, "Select directory:", 5, 6, 71, 8, S_None, IDC_DIR_TREE},
    {IDC_DIR_TREE, Ctl::TreeView, "", 5, 17, 368, 89, S_Border},
    {IDC_MATCH_LABEL, Ctl::Text, "Match file name:", 5, 114, 181, 8, S_None, IDC_MATCH},
    {IDC_MATCH, Ctl::DropDown, "", 5, 125, 314, 30, S_Sorted | S_VScroll},
    {IDC_SET_MATCH, Ctl::Button, "SetMatch", 323, 125, 50, 14, S_None, 0, "Set match", "Edits the saved match entries"},
    {IDC_STATUS, Ctl::Text, "", 5, 141, 314, 13, S_None},
    {IDC_SEARCH, Ctl::DefButton, "Search", 323, 141, 50, 14, S_None},
    {IDC_CURRENT_PATH, Ctl::Text, "", 5, 158, 314, 13, S_None},
    {IDC_DELETE, Ctl::Button, "Delete", 323, 158, 50, 14, S_None},
    {IDC_LIST_FILENAME, Ctl::CheckBox, "List filename", 5, 178, 55, 10, S_None},
    {IDC_MOVE_TO_TRASH, Ctl::CheckBox, "Move to Trash", 70, 178, 65, 10, S_None},
    {IDC_RESULTS, Ctl::ListView, "", 5, 190, 368, 37, S_Border, 0, "Found files"},
};
const DialogTemplate res::kDlg105 = {105, "", 378, 235, c, int(std::size(c))};
