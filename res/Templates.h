// SPDX-FileCopyrightText: 2024-2026 The Korvex developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include "core/DialogTemplate.h"
#include "res/TemplateList.h"  // declares res::kDlgNNN of every dlgNNN.cpp

// Dialog template ids.
enum {
    IDD_MAIN = 102,
    IDD_ABOUT = 103,
    IDD_ALARM_SET = 104,
    IDD_DELFILE = 105,
    IDD_HASH = 106,
    IDD_SET = 107,
    IDD_TIMER_SET = 108,
    IDD_TIME = 109,
    IDD_TIMEZONE = 110,
    IDD_MATCH_SET = 111,
    IDD_MATCH_EDIT = 112,
    IDD_MEDIA = 113,
    IDD_MEDIA_HOST = 114,
};

// The template with that id, or nullptr.
const kx::DialogTemplate* FindDialogTemplate(int id);

// Every template, in id order. A template is the file res/dlgNNN.cpp that
// defines `const kx::DialogTemplate res::kDlgNNN`; the build declares and
// lists it, and the number in the name must be the template's id.
namespace res {
struct TemplateEntry {
    int fileId;  // NNN of dlgNNN.cpp
    const kx::DialogTemplate* tpl;
};
extern const TemplateEntry kTemplates[];
extern const int kTemplateCount;
} // namespace res
