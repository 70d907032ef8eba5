// SPDX-FileCopyrightText: 2024-2026 The Korvex developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "cleaner/DirTreeCtrl.h"
#include "platform/Icons.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHeaderView>
#include <QStandardPaths>
#include <QStorageInfo>

#include <algorithm>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The folder's own name as bytes, kept beside the shown text so that a name
// that is not valid UTF-8 still gives back the right path.
constexpr int kNameRole = Qt::UserRole + 1;

// Matches exactly "." and "..", not ".config" or "...". Letting them through would make every
// folder seem to have subfolders and list itself and its parent as children.
bool IsDots(const char* name)
{
    return name[0] == '.' && (name[1] == 0 || (name[1] == '.' && name[2] == 0));
}

// True for a real folder entry; a link to a folder is not one, as the walk
// never enters links either.
bool IsFolderEntry(int dirFd, const dirent* entry)
{
    if (entry->d_type == DT_DIR)
        return true;
    // Some file systems leave the type unknown, and only those entries cost the extra stat below.
    // A symbolic link has a known type and ends here.
    if (entry->d_type != DT_UNKNOWN)
        return false;
    struct stat st;
    return fstatat(dirFd, entry->d_name, &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISDIR(st.st_mode);
}

std::string JoinPath(const std::string& folder, const std::string& name)
{
    // Adds a slash only where one is missing: "/" and "home" give "/home", "/home" and "user" give
    // "/home/user".
    if (folder.empty() || folder.back() != '/')
        return folder + "/" + name;
    return folder + name;
}

std::string LastComponent(std::string path)
{
    // Trailing slashes go first, so "/home/user/" gives "user". A lone "/" is kept by the size
    // test and gives an empty name.
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
    const auto slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Mounts a user would browse: block devices, not the system's own areas.
bool IsBrowsableVolume(const QStorageInfo& volume)
{
    const QString root = volume.rootPath();
    // "/" is turned away here because SystemRootFolders adds it itself, ahead of the other
    // volumes.
    if (!volume.isValid() || !volume.isReady() || root == "/")
        return false;
    if (!volume.device().startsWith("/dev/"))
        return false;
    const QByteArray fs = volume.fileSystemType();
    if (fs == "squashfs" || fs == "tmpfs" || fs == "devtmpfs")
        return false;
    for (const char* system : {"/boot", "/snap", "/proc", "/sys", "/dev", "/run", "/var", "/usr", "/etc"}) {
        const QString s = QString::fromLatin1(system);
        // The added slash keeps a mount such as "/variety" from counting as part of "/var". Below
        // a system folder only mounts under "/run/media/" pass: "/run/media/user/disk" is listed,
        // "/run/lock" is not.
        if (root == s || root.startsWith(s + "/"))
            return root.startsWith("/run/media/");
    }
    return true;
}

QString VolumeName(const QStorageInfo& volume)
{
    const QString name = volume.name();
    return name.isEmpty() ? volume.rootPath() : QString("%1 (%2)").arg(name, volume.rootPath());
}

} // namespace

// Only stores the source of the roots; Init builds the tree. From then on folders are read level
// by level, as expansions arrive at OnItemExpanded or SelectPath works its way down.
CDirTreeCtrl::CDirTreeCtrl(RootSource roots, QWidget* parent) : QTreeWidget(parent), rootSource(std::move(roots))
{
    connect(this, &QTreeWidget::itemExpanded, this, &CDirTreeCtrl::OnItemExpanded);
}

std::vector<CDirTreeCtrl::RootFolder> CDirTreeCtrl::SystemRootFolders()
{
    std::vector<RootFolder> folders;
    QStorageInfo root = QStorageInfo::root();
    folders.push_back({"/", root.name().isEmpty() ? QString("/") : VolumeName(root), RootKind::Volume});

    std::vector<RootFolder> volumes;
    for (const QStorageInfo& volume : QStorageInfo::mountedVolumes()) {
        if (!IsBrowsableVolume(volume))
            continue;
        const std::string path = QFile::encodeName(volume.rootPath()).toStdString();
        // One path can appear in several mounts; the first one listed is kept.
        const bool known = std::any_of(volumes.begin(), volumes.end(),
                                       [&path](const RootFolder& f) { return f.path == path; });
        if (!known)
            volumes.push_back({path, VolumeName(volume), RootKind::Volume});
    }
    // Only the further volumes are sorted, so "/" stays first and the desktop and documents
    // folders last. SelectPath takes the first entry that fits, so this order decides where a path
    // is looked up.
    std::sort(volumes.begin(), volumes.end(),
              [](const RootFolder& a, const RootFolder& b) { return a.path < b.path; });
    folders.insert(folders.end(), volumes.begin(), volumes.end());

    const std::pair<QStandardPaths::StandardLocation, RootKind> special[] = {
        {QStandardPaths::DesktopLocation, RootKind::Desktop},
        {QStandardPaths::DocumentsLocation, RootKind::Documents},
    };
    for (const auto& [location, kind] : special) {
        const QString path = QStandardPaths::writableLocation(location);
        // writableLocation names a folder whether or not it exists.
        if (path.isEmpty() || !QFileInfo(path).isDir())
            continue; // no such folder on this desktop
        const QString clean = QDir::cleanPath(path);
        folders.push_back({QFile::encodeName(clean).toStdString(), QFileInfo(clean).fileName(), kind});
    }
    return folders;
}

bool CDirTreeCtrl::Init()
{
    setHeaderHidden(true);
    setColumnCount(1);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setRootIsDecorated(true);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setUniformRowHeights(true);
    clear();
    FillRoot();
    return true;
}

bool CDirTreeCtrl::FillRoot()
{
    clear();
    // clear has just deleted the items these entries point to, so the entries must go with them.
    rootEntries.clear();
    rootItem = new QTreeWidgetItem(this, QStringList(tr("Computer")));
    rootItem->setIcon(0, kx::DesktopIcon("computer", kx::Glyph::Computer));
    rootItem->setFlags(rootItem->flags() | Qt::ItemIsUserCheckable);
    rootItem->setCheckState(0, Qt::Unchecked);

    const std::vector<RootFolder> folders = rootSource ? rootSource() : std::vector<RootFolder>();
    if (folders.empty()) {
        lastError = "Error Getting Logical DriveStrings!";
        return false;
    }
    for (const RootFolder& folder : folders) {
        auto* item = new QTreeWidgetItem(rootItem, QStringList(folder.displayName));
        QIcon icon = kx::DesktopIcon("drive-harddisk", kx::Glyph::Drive);
        if (folder.kind == RootKind::Desktop)
            icon = kx::DesktopIcon("user-desktop", kx::Glyph::Desktop);
        else if (folder.kind == RootKind::Documents)
            icon = kx::DesktopIcon("folder-documents", kx::Glyph::Folder);
        item->setIcon(0, icon);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(0, Qt::Unchecked);
        // Items at this level carry no kNameRole data; GetItemPath finds their path through this
        // entry.
        rootEntries.push_back({item, folder.path, folder.displayName});
        if (HasSubFolders(folder.path))
            AddPlaceholder(item);
    }
    return true;
}

// Decides whether an item gets an expand button, stopping at the first subfolder. A folder that
// cannot be opened counts as having none.
bool CDirTreeCtrl::HasSubFolders(const std::string& path)
{
    const int fd = open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return false;
    DIR* dir = fdopendir(fd);
    // After a successful fdopendir, closedir also closes fd; only on failure is it still ours to
    // close. The :: is needed because QWidget has a close of its own.
    if (!dir) {
        ::close(fd);
        return false;
    }
    bool found = false;
    while (const dirent* entry = readdir(dir)) {
        if (!IsDots(entry->d_name) && IsFolderEntry(fd, entry)) {
            found = true;
            break;
        }
    }
    closedir(dir);
    return found;
}

bool CDirTreeCtrl::HasPlaceholder(QTreeWidgetItem* hItem) const
{
    // A placeholder is known by its empty text, which no folder read from disk can have. This is
    // also the mark of an item whose children have not been read yet.
    return hItem && hItem->childCount() > 0 && hItem->child(0)->text(0).isEmpty();
}

bool CDirTreeCtrl::GetCheck(QTreeWidgetItem* hItem) const
{
    return hItem && hItem->checkState(0) == Qt::Checked;
}

void CDirTreeCtrl::AddPlaceholder(QTreeWidgetItem* item)
{
    // An empty child gives the item its expand button until it is read.
    auto* placeholder = new QTreeWidgetItem(item);
    // Without flags the row can be neither selected nor checked.
    placeholder->setFlags(Qt::NoItemFlags);
}

QTreeWidgetItem* CDirTreeCtrl::InsertFolderItem(QTreeWidgetItem* parent, const std::string& path)
{
    struct stat st;
    // The folder may have gone since it was listed; FillChildren skips the null. lstat looks at
    // the entry itself, not at a link's target.
    if (lstat(path.c_str(), &st) != 0) {
        lastError = "Error Gettting SystemFileInfo!";
        return nullptr;
    }
    static const QIcon folderIcon = kx::DesktopIcon("folder", kx::Glyph::Folder);
    const std::string name = LastComponent(path);
    auto* item = new QTreeWidgetItem(parent, QStringList(QFile::decodeName(name.c_str())));
    item->setData(0, kNameRole, QByteArray::fromStdString(name));
    item->setIcon(0, folderIcon);
    item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
    item->setCheckState(0, Qt::Unchecked);
    return item;
}

void CDirTreeCtrl::FillChildren(QTreeWidgetItem* hItem, const std::string& path)
{
    // FillRoot deletes every item, hItem included, so nothing may use hItem after this call.
    if (hItem == rootItem) {
        FillRoot();
        return;
    }
    // All names are collected and the folder closed before items are made, as the loop below opens
    // each subfolder in turn.
    std::vector<std::string> names;
    if (const int fd = open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC); fd >= 0) {
        if (DIR* dir = fdopendir(fd)) {
            while (const dirent* entry = readdir(dir)) {
                if (!IsDots(entry->d_name) && IsFolderEntry(fd, entry))
                    names.emplace_back(entry->d_name);
            }
            closedir(dir);
        } else {
            ::close(fd);
        }
    }
    // Linux lists a folder in hash order; a person looks for a name.
    std::sort(names.begin(), names.end(), [](const std::string& a, const std::string& b) {
        const int c = QString::compare(QFile::decodeName(a.c_str()), QFile::decodeName(b.c_str()),
                                       Qt::CaseInsensitive);
        // Names equal but for case are ordered by their bytes, so "Music" comes before "music"
        // however the folder was listed.
        return c != 0 ? c < 0 : a < b;
    });

    QApplication::setOverrideCursor(Qt::WaitCursor);
    // Holds back repainting while the rows are added one by one.
    setUpdatesEnabled(false);
    for (const std::string& name : names) {
        const std::string folder = JoinPath(path, name);
        QTreeWidgetItem* item = InsertFolderItem(hItem, folder);
        // Looks one level ahead, so a folder without subfolders shows no expand button.
        if (item && HasSubFolders(folder))
            AddPlaceholder(item);
    }
    setUpdatesEnabled(true);
    QApplication::restoreOverrideCursor();
}

void CDirTreeCtrl::OnItemExpanded(QTreeWidgetItem* item)
{
    if (!HasPlaceholder(item))
        return; // read once; opening it again reads nothing
    // The placeholder must go before the fill; left as first child, it would make the item look
    // unread and be filled again at the next expansion.
    qDeleteAll(item->takeChildren());
    FillChildren(item, GetItemPath(item));
}

void CDirTreeCtrl::ExpandItem(QTreeWidgetItem* hItem)
{
    if (!hItem)
        return;
    // An unread item only has its children read here and is not opened; one without a placeholder
    // is opened.
    if (HasPlaceholder(hItem)) {
        qDeleteAll(hItem->takeChildren());
        FillChildren(hItem, GetItemPath(hItem));
    } else {
        hItem->setExpanded(true);
    }
}

// Climbs from the item towards the computer, putting each name in front of tail, until a root
// entry supplies the start. For "user" in "home" below "/", tail grows from "user/" to
// "home/user/", the entry makes it "/home/user/", and the last slash is dropped. The computer, a
// placeholder and null all give an empty path.
std::string CDirTreeCtrl::GetItemPath(QTreeWidgetItem* hItem) const
{
    if (!hItem || hItem->text(0).isEmpty())
        return std::string();
    std::string tail;
    std::string result;
    for (QTreeWidgetItem* item = hItem; item; item = item->parent()) {
        if (item == rootItem) {
            result = tail;
            break;
        }
        if (item->parent() == rootItem) {
            for (const RootEntry& entry : rootEntries) {
                if (entry.hItem == item) {
                    result = entry.path;
                    // An entry "/" already ends in a slash; one such as "/media/usb" needs it
                    // before tail.
                    if (result.empty() || result.back() != '/')
                        result += '/';
                    result += tail;
                    break;
                }
            }
            break;
        }
        const QByteArray name = item->data(0, kNameRole).toByteArray();
        if (!name.isEmpty())
            tail = name.toStdString() + "/" + tail;
    }
    // The size test keeps "/" itself whole.
    if (result.size() > 1 && result.back() == '/')
        result.pop_back();
    return result;
}

// upperText must already be in upper case, since only the child's text is converted. Where several
// children match, the first in tree order is taken.
QTreeWidgetItem* CDirTreeCtrl::FindChildItem(QTreeWidgetItem* parent, const QString& upperText) const
{
    for (int i = 0; i < parent->childCount(); ++i) {
        QTreeWidgetItem* child = parent->child(i);
        if (child->text(0).toUpper() == upperText)
            return child;
    }
    return nullptr;
}

// Walks down one component at a time, reading each folder on the way, and selects the last. A path
// that fits no root entry, an empty one for instance, selects the computer.
void CDirTreeCtrl::SelectPath(const std::string& path)
{
    QApplication::setOverrideCursor(Qt::WaitCursor);
    QTreeWidgetItem* current = rootItem;
    ExpandItem(rootItem);

    const QString upper = QFile::decodeName(path.c_str()).toUpper();
    QStringList components = upper.split('/', Qt::SkipEmptyParts);

    // The first folder below the computer whose path leads the given one
    // (on Linux that is "/" for every absolute path) takes its components.
    for (const RootEntry& entry : rootEntries) {
        const QStringList rootParts = QFile::decodeName(entry.path.c_str()).toUpper().split('/', Qt::SkipEmptyParts);
        // The size test also guards std::equal below, which would otherwise read past the end of
        // components.
        if (!upper.startsWith('/') || rootParts.size() > components.size())
            continue;
        if (std::equal(rootParts.begin(), rootParts.end(), components.begin())) {
            current = entry.hItem;
            ExpandItem(current);
            // Drops the components the entry covers. "/" has none, so "/home/user" still leaves
            // HOME and USER to find.
            components = components.mid(rootParts.size());
            break;
        }
    }
    if (current != rootItem) {
        for (const QString& component : components) {
            current = FindChildItem(current, component);
            if (!current) {
                // A missing folder leaves the selection as it was. Override cursors stack, so this
                // early return must restore its own too.
                QApplication::restoreOverrideCursor();
                return;
            }
            // Must come before the next lookup: an unread folder holds only its placeholder, and
            // the next component would not be found.
            ExpandItem(current);
        }
    }
    setCurrentItem(current);
    QApplication::restoreOverrideCursor();
}
