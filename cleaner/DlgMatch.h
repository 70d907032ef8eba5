// SPDX-FileCopyrightText: 2024-2026 The Korvex developers
// SPDX-License-Identifier: GPL-3.0-or-later
// The "Match set" dialog (the saved match entries, at most ten) and the
// "Match edit" dialog (one entry).
#pragma once

#include "base/PageBase.h"

#include <string>
#include <vector>

class QTreeWidget;

class CDlgMatchEdit : public CModalDialog {
    Q_OBJECT
public:
    CDlgMatchEdit(QWidget* parent, const kx::Services& services);
    std::string text; // shown when the dialog opens, read back on "OK"
    void UpdateData(bool save);

protected:
    void OnInitDialog() override;
    void OnOK() override;
};

class CDlgMatchSet : public CModalDialog {
    Q_OBJECT
public:
    CDlgMatchSet(QWidget* parent, const kx::Services& services);

    std::vector<std::string> matchList;

    void OnAdd();
    void OnRemove();
    void OnEdit();
    // The first selected row and its text, or -1.
    int GetSelectedEntry(std::string& text) const;
    QTreeWidget* List() const;

protected:
    void OnInitDialog() override;
    void OnOK() override;
    void OnHelpInfo() override;

private:
    int RunEdit(std::string& text);
};
