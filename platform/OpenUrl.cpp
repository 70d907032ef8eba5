#include "platform/OpenUrl.h"

#include <QDesktopServices>
#include <QFileInfo>
#include <QUrl>

namespace kx {

namespace {
class DesktopUrlOpener : public IUrlOpener {
public:
    int Open(const std::string& address) override;
};
} // namespace

IUrlOpener& SystemUrlOpener()
{
    static DesktopUrlOpener opener;
    return opener;
}

int DesktopUrlOpener::Open(const std::string& address)
{
    const QString text = QString::fromStdString(address);
    QUrl url;
    if (text.startsWith(QLatin1Char('/'))) {
        if (!QFileInfo::exists(text))
            return OPEN_FILE_NOT_FOUND;
        url = QUrl::fromLocalFile(text);
    } else {
        url = QUrl(text, QUrl::StrictMode);
        if (!url.isValid() || url.scheme().isEmpty())
            return OPEN_FILE_NOT_FOUND;
    }
    return QDesktopServices::openUrl(url) ? OPEN_OK : OPEN_NO_ASSOCIATION;
}

} // namespace kx
