// SPDX-FileCopyrightText: 2024-2026 The Korvex developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The about page: icon, version, copyright, the web address as a link and
// the distribution notice.
#include "base/PageBase.h"

class CHyperLink;

class CPageAbout : public CPageBase {
    Q_OBJECT
public:
    // Its help page (F1; the page table names it for the "Help" button).
    static constexpr const char* kHelpTopic = "::/Korvex/source/About.htm";
    CPageAbout(const kx::AppContext& context, QWidget* parent);
    CHyperLink* websiteLink = nullptr;
    std::string aboutText;
    static std::string FormatAboutText();

protected:
    void OnInitDialog() override;
    QWidget* CreateControl(const kx::ControlTemplate& c, QWidget* parent) override;
};
