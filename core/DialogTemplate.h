// SPDX-FileCopyrightText: 2024-2026 The Korvex developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A dialog template: constant tables of controls placed in dialog units,
// built into Qt widgets by BuildDialog (DialogBuilder.h).

namespace kx {

enum class Ctl {
    Text,       // static text
    Icon,       // static picture
    EtchedLine, // horizontal separator
    Frame,      // bordered static (placeholder area)
    GroupBox,
    Button,
    DefButton, // default push button of a modal dialog
    CheckBox,
    Radio,
    Edit,
    DropList, // combo box, pick only
    DropDown, // combo box, editable
    ListBox,
    ListView, // report view: rows and columns
    TreeView,
    Progress,
    Trackbar,   // horizontal with tick marks unless styled otherwise
    TimePicker, // a full date and time value shown and edited as a time of day
    Custom,     // made by the owner's factory
};

enum CtlStyle : unsigned {
    S_None = 0,
    S_ReadOnly = 1u << 0,
    S_MultiLine = 1u << 1,
    S_Hidden = 1u << 2,
    S_Disabled = 1u << 3,
    S_Sorted = 1u << 4,
    S_Border = 1u << 5,
    S_Right = 1u << 6,
    S_Center = 1u << 7,
    S_Group = 1u << 8, // first radio button of a group
    S_Password = 1u << 9,
    S_VScroll = 1u << 10,
    S_HScroll = 1u << 11,
    S_Vertical = 1u << 12, // trackbar
    S_NoTicks = 1u << 13,  // trackbar
    S_LeftText = 1u << 14, // check box: its text stands left of the box
    // Edit: what was typed comes back after Apply's restart (RestartState).
    S_KeepOnRestart = 1u << 15,
};

struct ControlTemplate {
    int id;
    Ctl kind;
    const char* text;
    int x, y, cx, cy; // dialog units
    unsigned style;
    // What a screen reader hears. A label (Text) names the control with
    // this id: its buddy, which follows the label's text as it changes.
    int buddy = 0;
    // The name of a control with no label of its own, or whose text says
    // nothing read aloud ("<<", "..."); the visible text stays as it is.
    const char* name = nullptr;
    // A longer word on what the control does, read after its name.
    const char* description = nullptr;
};

struct DialogTemplate {
    int id;
    const char* caption; // empty for child pages
    int cx, cy;          // dialog units
    const ControlTemplate* controls;
    int count;
};

// Standard command ids of modal dialogs.
enum { IDOK = 1, IDCANCEL = 2, IDYES = 6, IDNO = 7 };

} // namespace kx
