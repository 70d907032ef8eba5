// SPDX-FileCopyrightText: 2024-2026 The Korvex developers
// SPDX-License-Identifier: GPL-3.0-or-later
// Mini player page: transport buttons top left, options and volume top
// right, position and status across the middle, the play list below.
#include "res/Templates.h"
#include "res/ids/MediaIds.h"
#include <iterator>
using namespace kx;
using namespace MediaIds;
// Describes the player page as data: each row gives a control's id, kind, caption, place and
// style, and the template at the end binds the rows to a page size. Buttons whose caption is a
// symbol carry a spoken name as well, since "<<" or "+" says nothing when read aloud. The group
// box with id -1 is only a frame and has no name in MediaIds.
static const ControlTemplate c[] = {
    {IDC_TRANSPORT_GROUP, Ctl::GroupBox, "", 5, 0, 252, 30, S_None},
    {IDC_OPEN, Ctl::Button, "Open", 11, 10, 36, 14, S_None},
    {IDC_START, Ctl::Button, "Start", 51, 10, 36, 14, S_None},
    {IDC_PAUSE, Ctl::Button, "Pause", 91, 10, 36, 14, S_None},
    {IDC_PREVIOUS, Ctl::Button, "<<", 131, 10, 36, 14, S_None, 0, "Previous", "Plays the previous file of the list"},
    {IDC_NEXT, Ctl::Button, ">>", 171, 10, 36, 14, S_None, 0, "Next", "Plays the next file of the list"},
    {IDC_STOP, Ctl::Button, "Stop", 211, 10, 40, 14, S_None},
    {IDC_OPTIONS_GROUP, Ctl::GroupBox, "", 261, 0, 80, 30, S_None},
    {IDC_REPEAT, Ctl::CheckBox, "Repeat", 268, 7, 60, 10, S_None},
    {IDC_RANDOM, Ctl::CheckBox, "Random", 268, 17, 60, 10, S_None},
    {IDC_VOLUME, Ctl::Trackbar, "", 349, 3, 20, 66, S_Vertical | S_NoTicks, 0, "Volume"},
    {-1, Ctl::GroupBox, "", 5, 32, 336, 40, S_None},
    {IDC_POSITION, Ctl::Trackbar, "", 10, 39, 326, 12, S_NoTicks, 0, "Position"},
    {IDC_STATUS, Ctl::Frame, "", 11, 53, 324, 14, S_Border},
    {IDC_LIST_FRAME, Ctl::GroupBox, "file list", 5, 74, 367, 157, S_None},
    {IDC_ADD, Ctl::Button, "+", 346, 86, 22, 14, S_None, 0, "Add files", "Adds files to the play list"},
    {IDC_REMOVE, Ctl::Button, "--", 346, 104, 22, 14, S_None, 0, "Remove",
     "Removes the selected file from the play list"},
    {IDC_SHOW_HOST, Ctl::Button, "V", 346, 122, 22, 14, S_Hidden, 0, "Show player window"},
    {IDC_LIST, Ctl::ListBox, "", 11, 86, 330, 140, S_VScroll, 0, "Play list"},
};
// Rows must stay inside 378 by 235: the list frame, the widest and lowest, ends at 5 + 367 = 372
// across and 74 + 157 = 231 down.
const DialogTemplate res::kDlg113 = {113, "", 378, 235, c, int(std::size(c))};
