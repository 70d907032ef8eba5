// SPDX-FileCopyrightText: 2024-2026 The Korvex developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The pages of the main window, one row each, in the container's order
// (which is also the order of Ctrl+Numpad1..6). A row is everything the
// shell knows of a page: the window, its navigation bar and images, its
// title, the tray menu, F1, the settings page's boxes and the shortcuts all
// read this table; adding a page is adding a row (app/README.md).
#include "base/AppContext.h"
#include "core/AppSettingsRecord.h"
#include "platform/Icons.h"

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

// A row is filled by name: PageRow::Of<CPageX>(command, templateId).Caption(...)...
// Whatever a row does not name it does not get (no tray item, no settings
// flag: always shown, no box on the settings page).
struct PageRow {
    // Makes the page; it is then Create()d (or checked) by the main window.
    using Maker = std::function<CPageBase*(const kx::AppContext& context, QWidget* parent)>;
    // An image: the desktop's themed icon, or Korvex's own drawing.
    struct Image {
        const char* themeName = nullptr;
        kx::Glyph glyph = kx::Glyph::App;
    };

    int command = 0;          // ID_PAGE_*: its navigation button
    int templateId = 0;       // IDD_*
    const char* caption = ""; // on its navigation button
    Image image;              // of its navigation button
    const char* title = "";   // on the title button while it is shown
    int number = 0;           // CKorvexDlg::CurrentPage() while it is shown
    // Its key in config.xml: the page exists while the setting is on. Null:
    // the page always exists.
    const AppSettingKey* flag = nullptr;
    int settingsBox = 0; // its check box on the settings page (SetIds); 0: none
    bool tools = false;  // in the "Tools" folder, else in "Config"
    int trayCommand = 0; // its tray menu item; 0: none
    const char* trayText = nullptr;
    const char* help = nullptr; // F1 and "Help" while it is shown
    int makeOrder = 0;          // pages are made in this order
    bool atStart = false;       // built at start: it works while hidden
    Maker make;

    // A row of Page, made from (context, parent).
    template <class Page> static PageRow Of(int command, int templateId)
    {
        return Made(command, templateId, [](const kx::AppContext& context, QWidget* parent) -> CPageBase* {
            return new Page(context, parent);
        });
    }
    // A row whose page make makes (a page with more to be handed).
    static PageRow Made(int command, int templateId, Maker make)
    {
        PageRow row;
        row.command = command;
        row.templateId = templateId;
        row.make = std::move(make);
        return row;
    }
    PageRow& Caption(const char* text)
    {
        caption = text;
        return *this;
    }
    PageRow& Picture(const char* themeName, kx::Glyph glyph)
    {
        image = {themeName, glyph};
        return *this;
    }
    PageRow& Title(const char* text)
    {
        title = text;
        return *this;
    }
    PageRow& Number(int n)
    {
        number = n;
        return *this;
    }
    // key: one of the sixteen keys of config.xml (AppSettingKeys); its
    // default is the file's. An unknown key stops the program at start.
    PageRow& Flag(const char* key);
    PageRow& SettingsBox(int controlId)
    {
        settingsBox = controlId;
        return *this;
    }
    PageRow& InTools()
    {
        tools = true;
        return *this;
    }
    PageRow& Tray(int trayCommandId, const char* text)
    {
        trayCommand = trayCommandId;
        trayText = text;
        return *this;
    }
    PageRow& Help(const char* topic)
    {
        help = topic;
        return *this;
    }
    PageRow& MakeOrder(int order)
    {
        makeOrder = order;
        return *this;
    }
    PageRow& AtStart()
    {
        atStart = true;
        return *this;
    }

    // Whether the page exists with these settings.
    bool On(const AppSettingsRecord& s) const { return !flag || s.*(flag->field) != 0; }
};

using PageTable = std::vector<PageRow>;

// Korvex's pages.
const PageTable& KorvexPages();
