// The "Delete File" page: tick folders, give a match text, search or delete.
// The walk runs on the cleaner's worker; what it reports reaches the window
// as described at OnCleanerNotify.
#pragma once

#include "cleaner/DirTreeCtrl.h"
#include "cleaner/FileCleaner.h"
#include "app/PageBase.h"

#include <QString>
#include <QTimer>

#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

class QComboBox;
class QTreeWidget;
class QTreeWidgetItem;

class CPageDelFile : public CPageBase {
    Q_OBJECT
public:
    // configDir holds autodel.xml (default: "config" beside the executable);
    // roots lists the tree's top folders (default: the system's).
    explicit CPageDelFile(QWidget* parent, std::string configDir = std::string(),
                          CDirTreeCtrl::RootSource roots = CDirTreeCtrl::RootSource());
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

    // Moves one file to the desktop's trash; returns 0 or an errno value.
    // Runs on the worker thread. Tests may replace it.
    CleanerRemoveProc trashFile;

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

    static int32_t OnCleanerNotify(uint32_t code, void* context, CFileCleaner* cleaner, void* reserved);

    static QString StatusFormat(int32_t mode, const CleanerCounters& counters);

protected:
    void OnInitDialog() override;
    QWidget* CreateControl(const kx::ControlTemplate& c, QWidget* parent) override;

private:
    void StartWalk(int32_t mode);
    void StopWalk();
    void WaitForWorker();
    void ShowStatus(); // the latest progress of the running walk
    void AddResultRow(const std::string& file, uint64_t size, int error);
    void OnCleanDone();
    void FillMatchCombo();
    // Runs fn on the window's thread and waits for it, unless the walk was
    // stopped meanwhile (then fn does not run and the worker goes on).
    void RunOnWindowThread(std::function<void()> fn);

    std::string configDir;
    CDirTreeCtrl::RootSource rootSource;

    // Shared with the worker; guarded by handover.
    struct Handover {
        std::mutex lock;
        std::condition_variable handled;
        uint64_t walkId = 0;       // changes with every walk started
        bool stopped = true;       // the window stopped (or never started) the walk
        uint64_t nextTicket = 0;
        uint64_t lastHandled = 0;
        bool progressNew = false;  // counters below not yet shown
        int32_t mode = 0;
        CleanerCounters counters;
        std::string currentPath;
    } handover;
    std::atomic<bool> listRows{false}; // listFileName as the worker sees it
};
