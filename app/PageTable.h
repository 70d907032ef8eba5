#pragma once
// The pages of the main window, one row each, in the container's order
// (which is also the order of Ctrl+Numpad1..6). The window, its navigation
// bar, its title, the tray menu, F1 and the shortcuts all read this table;
// adding a page is adding a row.
#include "base/AppContext.h"
#include "core/AppSettingsRecord.h"

#include <functional>
#include <vector>

class CPageBase;
class QWidget;

enum : int {
    ID_PAGE_TIME = 1125,
    ID_PAGE_HASH = 1126,
    ID_PAGE_DELETE = 1127,
    ID_PAGE_MEDIA = 1128,
    ID_PAGE_SET = 1129,
    ID_PAGE_ABOUT = 1130,
    ID_TRAY_TIME = 32777,
    ID_TRAY_HASH = 32778,
    ID_TRAY_DELETE = 32779,
    ID_TRAY_MEDIA = 32783,
};

struct PageRow {
    // Makes the page; it is then Create()d (or checked) by the main window.
    using Maker = std::function<CPageBase*(const kx::AppContext& context, QWidget* parent)>;

    int command;                  // ID_PAGE_*: its navigation button
    int templateId;               // IDD_*
    const char* caption;          // on its navigation button
    int image;                    // of its navigation button
    const char* title;            // on the title button while it is shown
    int number;                   // CKorvexDlg::CurrentPage() while it is shown
    int AppSettingsRecord::*flag; // the page exists while this b* setting is on
    bool tools;                   // in the "Tools" folder, else in "Config"
    int trayCommand;              // its tray menu item; 0: none
    const char* trayText;
    const char* help; // F1 and "Help" while it is shown
    int makeOrder;    // pages are made in this order
    bool atStart;     // built at start: it works while hidden
    Maker make;
};

using PageTable = std::vector<PageRow>;

// Korvex's pages.
const PageTable& KorvexPages();

// The table with every page made by make instead, given the row's template
// (tests make stand-ins).
using StandInMaker = std::function<CPageBase*(int templateId, const kx::AppContext& context, QWidget* parent)>;
PageTable WithMaker(PageTable table, const StandInMaker& make);
