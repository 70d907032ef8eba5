#include "app/PageTable.h"

#include "about/PageAbout.h"
#include "app/PageSet.h"
#include "base/Utils.h"
#include "cleaner/PageDelFile.h"
#include "clock/PageTime.h"
#include "hash/PageHash.h"
#include "player/PageMedia.h"
#include "res/Templates.h"

namespace {
template <class Page> CPageBase* Make(const kx::AppContext& context, QWidget* parent)
{
    return new Page(context, parent);
}
} // namespace

const PageTable& KorvexPages()
{
    // The about page is made before the settings page, though shown after it.
    static const PageTable table = {
        {ID_PAGE_TIME, IDD_TIME, "Alarm Clock", 0, "Alarm Clock", 2, &AppSettingsRecord::bTimer, true, ID_TRAY_TIME,
         "Alarm Clock", HelpTopic::Alarm, 0, true, Make<CPageTime>},
        {ID_PAGE_HASH, IDD_HASH, "Hash Calculate", 1, "Hash Calculate", 1, &AppSettingsRecord::bHash, true,
         ID_TRAY_HASH, "Hash Calculate", HelpTopic::Hash, 1, false, Make<CPageHash>},
        {ID_PAGE_DELETE, IDD_DELFILE, "Delete File", 2, "Delete File", 3, &AppSettingsRecord::bDelete, true,
         ID_TRAY_DELETE, "Delete File", HelpTopic::Delete, 2, false, Make<CPageDelFile>},
        {ID_PAGE_MEDIA, IDD_MEDIA, "Mini Player", 3, "Mini Player", 4, &AppSettingsRecord::bMedia, true, ID_TRAY_MEDIA,
         "Mini player", HelpTopic::Media, 3, true, Make<CPageMedia>},
        {ID_PAGE_SET, IDD_SET, "Setting", 4, "Configuration", 5, &AppSettingsRecord::bSet, false, 0, nullptr,
         HelpTopic::Set, 5, false, Make<CPageSet>},
        {ID_PAGE_ABOUT, IDD_ABOUT, "About", 5, "About Korvex", 6, &AppSettingsRecord::bAbout, false, 0, nullptr,
         HelpTopic::About, 4, false, Make<CPageAbout>},
    };
    return table;
}

PageTable WithMaker(PageTable table, const StandInMaker& make)
{
    for (PageRow& row : table)
        row.make = [make, id = row.templateId](const kx::AppContext& context, QWidget* parent) {
            return make(id, context, parent);
        };
    return table;
}
