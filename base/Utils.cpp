// SPDX-FileCopyrightText: 2024-2026 The Korvex developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "base/Utils.h"
#include "base/AppContext.h"
#include "platform/DialogBuilder.h"
#include "platform/OpenUrl.h"

#include <QWidget>
#include <climits>
#include <unistd.h>

#ifndef KORVEX_WEBSITE
// Turns a window's size change into new control positions, cuts and joins path texts, groups
// digits, and hands help pages and the web address to an opener. The path helpers work on the text
// alone and do not ask whether a folder exists; only GetExeDir reads from the system. Nothing is
// remembered between calls: the size that anchoring measures from lives with the caller.
#define KORVEX_WEBSITE "https://korvex.app/"
#endif

// Works in steps: each call adds its share of the change since the last recorded size to the
// control's current geometry. Going from 400 to 500 wide, an entry with movePercent 50 and
// ANCHOR_MOVE_X shifts its control right by 50.
int AnchorControls(const AnchorEntry* table, int count, int sizeType, int cx, int cy, int& lastWidth, int& lastHeight,
                   QWidget* window)
{
    if (!table || !window)
        return 1;
    int dx = cx - lastWidth;
    int dy = cy - lastHeight;
    if (sizeType == SIZE_MINIMIZED)
        dx = dy = 0;
    for (int i = 0; i < count; ++i) {
        const AnchorEntry& e = table[i];
        // The cast turns a negative percentage into a huge number, so one comparison rejects both
        // ends. One bad percentage skips the whole entry.
        if (unsigned(e.movePercent) > 100 || unsigned(e.sizePercent) > 100)
            continue;
        QWidget* c = kx::FindControl(window, e.id);
        if (!c)
            continue;
        QRect r = c->geometry();
        int left = r.x(), top = r.y(), width = r.width(), height = r.height();
        // The modes are separate values, not bits to combine: ANCHOR_MOVE_X | ANCHOR_MOVE_Y is 3
        // and matches no case.
        switch (e.flags & 0xFF) {
        case ANCHOR_MOVE_X: left += e.movePercent * dx / 100; break;
        case ANCHOR_MOVE_Y: top += e.movePercent * dy / 100; break;
        case ANCHOR_MOVE_XY:
            left += e.movePercent * dx / 100;
            top += e.movePercent * dy / 100;
            break;
        default: break;
        }
        switch (e.flags & 0xFF00) {
        case ANCHOR_SIZE_X: width += e.sizePercent * dx / 100; break;
        case ANCHOR_SIZE_Y: height += e.sizePercent * dy / 100; break;
        case ANCHOR_SIZE_XY:
            width += e.sizePercent * dx / 100;
            height += e.sizePercent * dy / 100;
            break;
        default: break;
        }
        c->setGeometry(left, top, width, height);
        c->update();
    }
    // A minimized size is not recorded, so the next restore is measured from the last real size.
    if (sizeType != SIZE_MINIMIZED) {
        lastWidth = cx;
        lastHeight = cy;
    }
    return 1;
}

int GetPathDir(std::string& out, const std::string& path)
{
    size_t sep = path.find_last_of("/\\");
    // "/korvex" has its only separator at 0 and gives an empty text, which GetExeDir turns into
    // "/".
    if (sep == std::string::npos || sep == 0) {
        out.clear();
        return 0;
    }
    out = path.substr(0, sep);
    return int(out.size());
}

std::string GetExeDir()
{
    char buf[PATH_MAX];
    // readlink adds no terminator, so one byte is kept back for it.
    ssize_t n = ::readlink("/proc/self/exe", buf, sizeof buf - 1);
    if (n <= 0)
        return ".";
    buf[n] = '\0';
    std::string dir;
    GetPathDir(dir, buf);
    return dir.empty() ? "/" : dir;
}

const std::string& GetParentPath(const std::string& path, std::string& out)
{
    size_t sep = path.rfind('/');
    if (sep != std::string::npos)
        out = sep == 0 ? std::string("/") : path.substr(0, sep);
    return out;
}

const std::string& GetFileName(const std::string& path, std::string& out)
{
    size_t sep = path.rfind('/');
    out = sep == std::string::npos ? path : path.substr(sep + 1);
    return out;
}

std::string& GroupDigits(std::string& digits)
{
    const size_t n = digits.size();
    std::string out = digits.substr(0, n % 3);
    for (size_t i = n % 3; i < n; i += 3)
        out += "," + digits.substr(i, 3);
    // With six digits the leading group is empty and the text starts as ",123,456"; the first
    // comma goes here.
    if (!out.empty() && out[0] == ',')
        out.erase(0, 1);
    digits = out;
    return digits;
}

std::string JoinPath(const std::string& dir, const std::string& name)
{
    if (dir.empty())
        return name;
    if (dir.back() == '/')
        return dir + name;
    return dir + "/" + name;
}

int ShowHelpTopic(const char* topic, const kx::Services& services)
{
    // Checked first, because JoinPath with an empty folder would return the bare page name.
    if (services.helpFolder.empty())
        kx::NoPiece("help folder");
    std::string page = "index.htm";
    if (topic && *topic) {
        page = topic;
        // The prefix goes because JoinPath supplies the slash after the folder.
        if (page.compare(0, 3, "::/") == 0)
            page.erase(0, 3);
    }
    return kx::Need(services.urlOpener, "address opener").Open(JoinPath(services.helpFolder, page));
}

const char* WebSiteAddress()
{
    return KORVEX_WEBSITE;
}

int OpenWebSite(kx::IUrlOpener& opener)
{
    return opener.Open(WebSiteAddress());
}
