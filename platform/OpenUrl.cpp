#include "platform/OpenUrl.h"

#include <QDesktopServices>
#include <QFileInfo>
#include <QUrl>

namespace kx {

static OpenUrlHook& hookRef()
{
    static OpenUrlHook hook;
    return hook;
}

OpenUrlHook SetOpenUrlHook(OpenUrlHook hook)
{
    OpenUrlHook old = std::move(hookRef());
    hookRef() = std::move(hook);
    return old;
}

int OpenUrl(const std::string& address)
{
    if (hookRef())
        return hookRef()(address);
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
