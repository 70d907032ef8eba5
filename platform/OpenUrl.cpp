// SPDX-FileCopyrightText: 2024-2026 The Korvex developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/OpenUrl.h"

#include <QDesktopServices>
#include <QUrl>

#include <sys/stat.h>

namespace kx {

int DesktopUrlOpener::Open(const std::string& address)
{
    const QString text = QString::fromStdString(address);
    QUrl url;
    if (!address.empty() && address[0] == '/') {
        // A local path is bytes, not text: a name that is not valid UTF-8
        // must reach the file manager as it is, so the address is built from
        // the bytes, percent-encoded, never through a QString.
        struct stat st;
        if (::stat(address.c_str(), &st) != 0)
            return OPEN_FILE_NOT_FOUND;
        url =
            QUrl::fromEncoded("file://" + QByteArray::fromStdString(address).toPercentEncoding("/"), QUrl::StrictMode);
        if (!url.isValid())
            return OPEN_FILE_NOT_FOUND;
    } else {
        url = QUrl(text, QUrl::StrictMode);
        if (!url.isValid() || url.scheme().isEmpty())
            return OPEN_FILE_NOT_FOUND;
    }
    return QDesktopServices::openUrl(url) ? OPEN_OK : OPEN_NO_ASSOCIATION;
}

} // namespace kx
