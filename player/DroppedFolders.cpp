// SPDX-FileCopyrightText: 2024-2026 The Korvex developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "player/DroppedFolders.h"

#include <QCollator>
#include <QFile>
#include <QLocale>
#include <QMimeDatabase>
#include <QString>

#include <algorithm>
#include <cstring>
#include <memory>

#include <dirent.h>
#include <sys/stat.h>

namespace kx {

namespace {

// With followLink false, lstat reports a link as a link, so a link to a folder gives false. A path
// that cannot be examined gives false too.
bool IsFolder(const std::string& path, bool followLink)
{
    struct stat st {};
    const int rc = followLink ? stat(path.c_str(), &st) : lstat(path.c_str(), &st);
    return rc == 0 && S_ISDIR(st.st_mode);
}

// stat follows links, so a link to a sound file counts as a file, while pipes, sockets and broken
// links do not.
bool IsFile(const std::string& path)
{
    struct stat st {};
    return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// One walker serves a whole drop: entries and walk carry on through the recursion and from one
// dropped folder to the next, so the bounds hold for the total.
struct Walker {
    std::size_t maxFiles, maxEntries;
    std::size_t entries = 0;
    DropWalk walk;

    // Asked before each further item, so a drop that ends exactly on maxFiles is not marked as
    // stopped. Once set, stopped stays set and unwinds every level of Folder.
    bool Full()
    {
        if (walk.files.size() >= maxFiles || entries >= maxEntries)
            walk.stopped = true;
        return walk.stopped;
    }

    void Folder(const std::string& path)
    {
        std::unique_ptr<DIR, int (*)(DIR*)> dir(opendir(path.c_str()), closedir);
        if (!dir) {
            // The walk goes on with the folder's siblings.
            ++walk.unreadable;
            return;
        }
        std::vector<std::string> folders, files;
        while (dirent* e = readdir(dir.get())) {
            if (e->d_name[0] == '.') // ".", ".." and hidden entries
                continue;
            // Hidden names were skipped above and use up none of maxEntries.
            if (++entries > maxEntries) {
                walk.stopped = true;
                break;
            }
            const std::string child = (path == "/" ? path : path + "/") + e->d_name;
            // A link to a folder is not followed: a loop would never end.
            if (IsFolder(child, false))
                folders.push_back(e->d_name);
            else if (IsFile(child))
                files.push_back(e->d_name);
        }
        // Closed before the recursion, or a deep tree would hold one open descriptor per level.
        dir.reset();
        SortNaturally(folders);
        SortNaturally(files);
        const std::string prefix = path == "/" ? path : path + "/";
        for (const std::string& name : folders) {
            if (Full())
                return;
            Folder(prefix + name);
        }
        for (const std::string& name : files) {
            if (Full())
                return;
            if (IsSoundFileName(name))
                walk.files.push_back(prefix + name);
            else
                ++walk.notSound;
        }
    }
};

} // namespace

bool IsSoundFileName(const std::string& name)
{
    const QString text = QFile::decodeName(QByteArray::fromStdString(name));
    const QString suffix = text.section('.', -1).toLower();
    // Without a dot, section returns the whole name, so a file called just "mp3" would pass if the
    // dot were not checked.
    if (text.contains('.') && (suffix == "mp3" || suffix == "wav" || suffix == "cda" || suffix == "mid"))
        return true;
    // MatchExtension goes by the name alone; the file is not opened.
    static const QMimeDatabase types;
    const QMimeType type = types.mimeTypeForFile(text, QMimeDatabase::MatchExtension);
    if (type.name().startsWith("audio/"))
        return true;
    const QStringList parents = type.allAncestors();
    return std::any_of(parents.begin(), parents.end(), [](const QString& p) { return p.startsWith("audio/"); });
}

void SortNaturally(std::vector<std::string>& names)
{
    // Qt compares plainly, without numbers, for the C locale (a usual
    // LANG=C.UTF-8): English rules stand in for it there.
    const QLocale system;
    QCollator collator(system.language() == QLocale::C ? QLocale(QLocale::English, QLocale::UnitedStates) : system);
    collator.setNumericMode(true);
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    std::vector<std::pair<QString, std::string>> keyed;
    keyed.reserve(names.size());
    // std::move only passes a reference here, so the name is decoded before its bytes are moved
    // out.
    for (std::string& n : names)
        keyed.emplace_back(QFile::decodeName(QByteArray::fromStdString(n)), std::move(n));
    std::sort(keyed.begin(), keyed.end(), [&collator](const auto& a, const auto& b) {
        const int c = collator.compare(a.first, b.first);
        // "A.mp3" and "a.mp3" collate as equal; their bytes then put "A.mp3" first, whatever order
        // readdir gave.
        return c != 0 ? c < 0 : a.second < b.second;
    });
    for (std::size_t i = 0; i < names.size(); ++i)
        names[i] = std::move(keyed[i].second);
}

// A trailing slash is cut before the walk, as Folder adds its own: "/music/" becomes "/music",
// while "/" stays whole.
DropWalk ExpandDrop(const std::vector<std::string>& dropped, std::size_t maxFiles, std::size_t maxEntries)
{
    Walker w{maxFiles, maxEntries, 0, {}};
    for (const std::string& path : dropped) {
        if (w.Full())
            break;
        // A folder dropped by its link is the user's choice: it is entered.
        if (IsFolder(path, true))
            w.Folder(path.size() > 1 && path.back() == '/' ? path.substr(0, path.size() - 1) : path);
        else
            w.walk.files.push_back(path);
    }
    return w.walk;
}

} // namespace kx
