// SPDX-FileCopyrightText: 2024-2026 The Korvex developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// An empty page of a template's size: a stand-in for a real page in the
// tests of the main window and the application.
#include "base/PageBase.h"

class CPlaceholderPage : public CPageBase {
public:
    CPlaceholderPage(const kx::AppContext& context, int templateId, const char* topic, QWidget* parent)
        : CPageBase(context, templateId, parent)
    {
        helpTopic = topic;
    }
};
