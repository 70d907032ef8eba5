// SPDX-FileCopyrightText: 2024-2026 The Korvex developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The main window: the top strip (command bar and title button), the
// navigation bar and the page container; it owns the tray icon, the CPU
// sampler and the global hot key.
#include "app/GuiWidgets.h"
#include "app/HotKeyRouter.h"
#include "app/PageTable.h"
#include "app/RestartState.h"
#include "app/ShowWatch.h"
#include "app/TrayIcon.h"
#include "base/PageBase.h"
#include "sysmon/CpuInf.h"

#include <QEventLoop>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <functional>
#include <memory>

class QKeyEvent;
class QMenu;
class QSplitter;
class CIconLibrary;

// The window's own commands; the pages' are in app/PageTable.h.
enum : int {
    ID_BACK = 1026,
    ID_SIZE = 1027,
    ID_HELP = 1028,
    ID_WEB = 1029,
    ID_TITLE = 1030,
    ID_TRAY_SHOW = 32780,
    ID_TRAY_EXIT = 32781,
    ID_ACCEL_FIRST = 32784,
    ID_ACCEL_LAST = 32789,
    ID_ACCEL_BACK = 32790,
};

class CKorvexDlg : public QWidget {
    Q_OBJECT
public:
    // Where Alt+F5 comes from when the X11 grab cannot be had (a Wayland
    // session, or the key taken): the desktop's shortcut portal, made by
    // this when the window is up. Empty, or returning null: no portal.
    using ShortcutPortalFactory = CHotKeyRouter::PortalFactory;

    // Every page of pages whose setting is on is made from context, which
    // the window uses too; it must outlive the window. The window tells the
    // context's hot key availability how Alt+F5 reaches it.
    CKorvexDlg(CIconLibrary* icons, const kx::AppContext& context, PageTable pages, ShortcutPortalFactory portals,
               QWidget* parent = nullptr);
    ~CKorvexDlg() override;

    // How Alt+F5 reaches the window: not settled yet (the desktop has not
    // answered), the X11 grab, the portal, or not at all.
    using HotKeyRoute = CHotKeyRouter::Route;
    HotKeyRoute HotKeyAvailability() const { return hotKeys.GetRoute(); }

    void OnInitDialog();
    // Shows the window and runs until EndDialog or the application quits;
    // then closes the pages. Every way out of the program passes here.
    int DoModal();
    // Sends the close to every page, once.
    void ClosePages();
    void EndDialog(int result);

    void OnCommand(int id);
    void ShowPage(int command);
    void ShowHelpForPage();
    // Shows the window and sees that the window manager shows it.
    void ShowMainWindow() { showWatch.Show(); }
    void HideToTray();
    // Without a tray, hiding minimises where the desktop gives a minimised
    // window back (X11); where it cannot (a Wayland compositor neither tells
    // a program that its window is minimised nor restores it when asked),
    // the window hides, and the first such hide of a run tells the user how
    // to bring it back. Decided from the platform; tests set it.
    void SetMinimizeWithoutTray(bool minimize) { minimizeWithoutTray = minimize; }
    void RefreshCpuDisplay();
    void OnTrayNotification(unsigned id, unsigned message);
    void OnHotKey(unsigned modifiers, unsigned key);
    // Ctrl+Numpad0..6 as a key event carries it: the digit, or -1.
    static int NumpadCommandKey(const QKeyEvent& e);
    // Fills the tray menu (built anew at each right click).
    void BuildTrayMenu(QMenu& menu);

    // For tests and the tray.
    int CurrentPage() const { return currentPage; }
    CGuiSheet* Sheet() const { return sheet; }
    CGuiFolder* Folder() const { return folder; }
    CGuiToolButton* TitleButton() const;
    int NavWidth() const;
    void SetNavWidth(int w);
    CTrayIcon& Tray() { return tray; }
    CPageBase* Page(int command) const;
    bool Ended() const { return ended; }
    int Result() const { return result; }

    // Apply's restart: the window as the run left it (taken as the run
    // ends, before the window hides), and the same put back in the new
    // process, after OnInitDialog and before DoModal. A kept text reaches
    // its page when the page is built.
    const RestartState& StateAtEnd() const { return stateAtEnd; }
    void Restore(const RestartState& state);

protected:
    bool eventFilter(QObject* watched, QEvent* e) override;
    void closeEvent(QCloseEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;

private:
    void BuildLayout();
    void BuildNavigation(QWidget* frame);
    void FitLargestPage(const QWidget* frame);
    void BuildCommandStrip(QWidget* strip);
    void AddDesktopHooks();
    // Opens "Tools" or "Config", whichever holds the page shown.
    void OpenFolderOfShownPage();
    RestartState CurrentState() const;
    void RestoreKeptTexts();
    void MakePages();
    CPageBase* MakePage(const PageRow& row);
    const PageRow* Row(int command) const;
    AppSettingsRecord& Settings() const { return kx::Need(context.settings, "settings record"); }
    kx::IUrlOpener& UrlOpener() const { return kx::Need(context.ui.urlOpener, "address opener"); }

    CIconLibrary* icons;
    const kx::AppContext& context;
    PageTable table;
    std::vector<CPageBase*> pages; // by row of table; null: not made
    kx::DialogControls controls;
    QSplitter* splitter = nullptr;
    CGuiFolder* folder = nullptr;
    CGuiSheet* sheet = nullptr;
    CGuiMiniTool* commandBar = nullptr;
    CGuiMiniTool* titleBar = nullptr;
    int clientWidth = 0, clientHeight = 0;
    CTrayIcon tray;
    CCPUInf cpu;
    CHotKeyRouter hotKeys;
    QTimer cpuTimer;
    CShowWatch showWatch;
    bool pagesClosed = false;
    int currentPage = 0;
    QPointer<QEventLoop> loop;
    bool ended = false;
    int result = 0;
    bool minimizeWithoutTray;
    bool toldWayBack = false;
    RestartState stateAtEnd;
    std::vector<KeptText> keptTexts; // for pages not built yet
};
