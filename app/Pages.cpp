// The pages the main window creates, by template id.
#include "about/PageAbout.h"
#include "app/KorvexApp.h"
#include "app/PageSet.h"
#include "app/PlaceholderPage.h"
#include "cleaner/PageDelFile.h"
#include "clock/PageTime.h"
#include "hash/PageHash.h"
#include "platform/Notifier.h"
#include "player/PageMedia.h"
#include "res/Templates.h"

#include <memory>

CPageBase* CreateKorvexPage(int templateId, QWidget* parent)
{
    switch (templateId) {
    case IDD_TIME: {
        // The page's own notifier, on the session bus; gone with the page.
        auto notifier = std::make_unique<kx::DBusNotifier>();
        PageTimeDeps deps;
        deps.notifier = notifier.get();
        auto* page = new CPageTime(parent, std::move(deps));
        notifier.release()->setParent(page);
        return page;
    }
    case IDD_HASH: return new CPageHash(parent);
    case IDD_DELFILE: return new CPageDelFile(parent);
    case IDD_MEDIA: return new CPageMedia(parent);
    case IDD_ABOUT: return new CPageAbout(parent);
    case IDD_SET: return new CPageSet(parent);
    default: return nullptr;
    }
}
