// SPDX-FileCopyrightText: 2024-2026 The Korvex developers
// SPDX-License-Identifier: GPL-3.0-or-later
// The folder tree of the delete page: "/" and the other mounted file systems
// a user browses, then the desktop and documents folders, each folder read the
// first time it is opened. Every item has a check box; ticking one never
// changes its children. User interface thread only.
#pragma once

#include <QString>
#include <QTreeWidget>

#include <functional>
#include <string>
#include <vector>

class CDirTreeCtrl : public QTreeWidget {
    Q_OBJECT
public:
    enum class RootKind { Volume, Desktop, Documents };
    // One folder directly below the computer item.
    struct RootFolder {
        std::string path; // "/" or an absolute path without a trailing "/"
        QString displayName;
        RootKind kind = RootKind::Volume;
    };
    struct RootEntry {
        QTreeWidgetItem* hItem = nullptr;
        std::string path;
        QString displayName;
    };
    // Lists the folders below the computer item; tests give their own.
    using RootSource = std::function<std::vector<RootFolder>()>;

    // roots: where the folders below the computer item come from (empty:
    // none).
    explicit CDirTreeCtrl(RootSource roots, QWidget* parent = nullptr);

    // The real list: "/", other mounted volumes, desktop, documents.
    static std::vector<RootFolder> SystemRootFolders();

    bool Init();
    bool FillRoot();
    void FillChildren(QTreeWidgetItem* hItem, const std::string& path);
    void ExpandItem(QTreeWidgetItem* hItem);
    void SelectPath(const std::string& path);
    // The file system path of an item, without a trailing "/" except for
    // "/" itself; empty for the computer item and for placeholders.
    std::string GetItemPath(QTreeWidgetItem* hItem) const;

    static bool HasSubFolders(const std::string& path);
    bool HasPlaceholder(QTreeWidgetItem* hItem) const;
    bool GetCheck(QTreeWidgetItem* hItem) const;
    QTreeWidgetItem* RootItem() const { return rootItem; }
    const std::vector<RootEntry>& RootEntries() const { return rootEntries; }

    QString lastError;

private:
    void OnItemExpanded(QTreeWidgetItem* item);
    QTreeWidgetItem* InsertFolderItem(QTreeWidgetItem* parent, const std::string& path);
    QTreeWidgetItem* FindChildItem(QTreeWidgetItem* parent, const QString& upperText) const;
    static void AddPlaceholder(QTreeWidgetItem* item);

    RootSource rootSource;
    std::vector<RootEntry> rootEntries;
    QTreeWidgetItem* rootItem = nullptr;
};
