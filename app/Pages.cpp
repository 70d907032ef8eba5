// The pages the main window creates, by template id.
#include "about/PageAbout.h"
#include "app/KorvexApp.h"
#include "app/PageSet.h"
#include "app/PlaceholderPage.h"
#include "cleaner/PageDelFile.h"
#include "clock/PageTime.h"
#include "hash/PageHash.h"
#include "player/PageMedia.h"
#include "res/Templates.h"

CPageBase* CreateKorvexPage(int templateId, QWidget* parent)
{
    switch (templateId) {
    case IDD_TIME: return new CPageTime(parent);
    case IDD_HASH: return new CPageHash(parent);
    case IDD_DELFILE: return new CPageDelFile(parent);
    case IDD_MEDIA: return new CPageMedia(parent);
    case IDD_ABOUT: return new CPageAbout(parent);
    case IDD_SET: return new CPageSet(parent);
    default: return nullptr;
    }
}
