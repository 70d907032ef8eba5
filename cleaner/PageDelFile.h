// SPDX-FileCopyrightText: 2024-2026 The Korvex developers
// SPDX-License-Identifier: GPL-3.0-or-later
// The "Delete File" page: tick folders, give a match text, search or delete.
// The walk runs on the cleaner's worker; what it reports reaches the window
// through a CCleanerHandover: progress on the timer, rows in batches.
#pragma once

#include "base/AppSettings.h"
#include "base/PageBase.h"
#include "cleaner/CleanerHandover.h"
#include "cleaner/DirTreeCtrl.h"
#include "cleaner/FileCleaner.h"

#include <QString>
#include <QTimer>

#include <functional>
#include <string>
#include <vector>

class QComboBox;
class QTreeWidget;
class QTreeWidgetItem;

class CPageDelFile : public CPageBase {
    Q_OBJECT
public:
    // Its help page (F1; the page table names it for the "Help" button).
    static constexpr const char* kHelpTopic = "::/Korvex/source/Help_Delete.htm";
    // autodel.xml is in the context's config folder and "Move to Trash" goes
    // through its trash; roots lists the tree's top folders
    // (CDirTreeCtrl::SystemRootFolders for the real ones).
    CPageDelFile(const kx::AppContext& context, QWidget* parent, CDirTreeCtrl::RootSource roots);
    ~CPageDelFile() override; // stops a running walk and waits for its worker

    CFileCleaner cleaner;
    QString matchText;
    QString statusText;
    QString currentPathText;
    bool listFileName = false; // never saved
    bool moveToTrash = false;  // kept in autodel.xml
    CDirTreeCtrl* dirTree = nullptr;
    QTreeWidget* resultList = nullptr;
    std::vector<std::string> matchList;
    int32_t matchCurrent = 0;
    bool running = false;
    QTimer timer1; // 100 ms while a walk runs

    void UpdateData(bool save);
    void OnSearch();
    void OnDelete();
    void OnTimer();
    void OnClose() override;
    void OnListFilename();
    void OnMoveToTrash();
    void OnSetMatch();
    void OnDblclkResult(QTreeWidgetItem* item);
    std::vector<std::string> CollectTickedDirs();
    void LoadMatchConfig();
    void SaveMatchConfig();
    std::string ConfigPath() const;

    static QString StatusFormat(int32_t mode, const CleanerCounters& counters);
    // The status line's tooltip after a walk: the folders it could not list
    // and why; count is how many there were in all.
    static QString UnlistedText(const std::vector<UnlistedFolder>& folders, int32_t count);

protected:
    void OnInitDialog() override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    QWidget* CreateControl(const kx::ControlTemplate& c, QWidget* parent) override;

private:
    void StartWalk(int32_t mode);
    void StopWalk();
    void WaitForWorker();
    void ShowStatus(); // the latest progress of the running walk
    void ShowRows();   // the rows waiting in the hand-over, in one insertion
    void OnCleanDone();
    void FillMatchCombo();
    void PressDefaultButton();

    CDirTreeCtrl::RootSource rootSource;
    CCleanerHandover handover;
};
