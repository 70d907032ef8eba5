// SPDX-FileCopyrightText: 2024-2026 The Korvex developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/PageTable.h"

#include "about/PageAbout.h"
#include "app/PageSet.h"
#include "cleaner/PageDelFile.h"
#include "clock/PageTime.h"
#include "hash/PageHash.h"
#include "player/PageMedia.h"
#include "res/Templates.h"
#include "res/ids/SetIds.h"

#include <QtGlobal>

// Looks the key up once, by name; On() and the settings page then reach the field through the
// stored pointer without comparing strings again.
PageRow& PageRow::Flag(const char* key)
{
    flag = FindAppSettingKey(key);
    // qFatal ends the program, so a misspelt key shows up as soon as the table is built. A null
    // flag left in place would make On() report the page as always present.
    if (!flag)
        qFatal("korvex: the page table names \"%s\", which is not a key of config.xml", key);
    // Returns the same row so calls can be chained. The chain starts on a temporary, which is
    // copied into the vector before the full expression ends.
    return *this;
}

// The table is built on the first call and shared by all later ones, so pointers to its rows stay
// valid. Row position, Number and MakeOrder are independent: the clock row stands first with
// number 2 and make order 0, the hash row second with number 1 and make order 1. Moving a row
// therefore changes neither of its numbers.
const PageTable& KorvexPages()
{
    using kx::Glyph;
    // The about page is made before the settings page, though shown after it.
    static const PageTable table = {
        PageRow::Of<CPageTime>(ID_PAGE_TIME, IDD_TIME)
            .Caption("Alarm Clock")
            .Picture("alarm-symbolic", Glyph::Alarm)
            .Title("Alarm Clock")
            .Number(2)
            .Flag("bTimer")
            .SettingsBox(SetIds::IDC_TIMER_PAGE)
            .InTools()
            .Tray(ID_TRAY_TIME, "Alarm Clock")
            .Help(CPageTime::kHelpTopic)
            .MakeOrder(0)
            .AtStart(),
        PageRow::Of<CPageHash>(ID_PAGE_HASH, IDD_HASH)
            .Caption("Hash Calculate")
            .Picture("dialog-password", Glyph::Key)
            .Title("Hash Calculate")
            .Number(1)
            .Flag("bHash")
            .SettingsBox(SetIds::IDC_HASH_PAGE)
            .InTools()
            .Tray(ID_TRAY_HASH, "Hash Calculate")
            .Help(CPageHash::kHelpTopic)
            .MakeOrder(1),
        PageRow::Made(ID_PAGE_DELETE, IDD_DELFILE,
                      [](const kx::AppContext& context, QWidget* parent) -> CPageBase* {
                          // Needs Made because Of can pass only context and parent, and this
                          // constructor takes a function as well. The function's address is
                          // passed; it is not called here.
                          return new CPageDelFile(context, parent, &CDirTreeCtrl::SystemRootFolders);
                      })
            .Caption("Delete File")
            .Picture("edit-delete", Glyph::Trash)
            .Title("Delete File")
            .Number(3)
            .Flag("bDelete")
            .SettingsBox(SetIds::IDC_DELETE_PAGE)
            .InTools()
            .Tray(ID_TRAY_DELETE, "Delete File")
            .Help(CPageDelFile::kHelpTopic)
            .MakeOrder(2),
        PageRow::Of<CPageMedia>(ID_PAGE_MEDIA, IDD_MEDIA)
            .Caption("Mini Player")
            .Picture("audio-x-generic", Glyph::Note)
            .Title("Mini Player")
            .Number(4)
            .Flag("bMedia")
            .SettingsBox(SetIds::IDC_MEDIA_PAGE)
            .InTools()
            .Tray(ID_TRAY_MEDIA, "Mini player")
            .Help(CPageMedia::kHelpTopic)
            .MakeOrder(3)
            .AtStart(),
        // Its boxes switch the pages of this table.
        PageRow::Made(ID_PAGE_SET, IDD_SET,
                      [](const kx::AppContext& context, QWidget* parent) -> CPageBase* {
                          // KorvexPages() is called when the page is made, not while the table is
                          // being filled; a call during its own static initialisation would be
                          // undefined behaviour. CPageSet copies the rows it keeps, and this row,
                          // having no settings box, is not among them.
                          return new CPageSet(context, KorvexPages(), parent);
                      })
            .Caption("Setting")
            .Picture("preferences-system", Glyph::Gear)
            .Title("Configuration")
            .Number(5)
            .Flag("bSet")
            .Help(CPageSet::kHelpTopic)
            .MakeOrder(5),
        PageRow::Of<CPageAbout>(ID_PAGE_ABOUT, IDD_ABOUT)
            .Caption("About")
            .Picture("help-about", Glyph::Info)
            .Title("About Korvex")
            .Number(6)
            .Flag("bAbout")
            .Help(CPageAbout::kHelpTopic)
            .MakeOrder(4),
    };
    return table;
}
