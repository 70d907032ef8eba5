// SPDX-FileCopyrightText: 2024-2026 The Korvex developers
// SPDX-License-Identifier: GPL-3.0-or-later
// The folder tree: lazy reading, placeholders, paths and selection.
#include "cleaner/DirTreeCtrl.h"

#include <QtTest>

namespace {

// The control takes and returns paths as std::string while the fixture builds them as QString, so
// expected paths pass through here as UTF-8.
std::string S(const QString& s)
{
    return s.toStdString();
}

// Lists the direct children in display order, so one comparison checks both the set and the
// sorting. A placeholder left behind would show up as an extra entry.
QStringList ChildTexts(QTreeWidgetItem* item)
{
    QStringList texts;
    for (int i = 0; i < item->childCount(); ++i)
        texts << item->child(i)->text(0);
    return texts;
}

// Compares the text exactly, case included, and looks at direct children only. Null means the
// folder is not in the tree, which is how the absence of "late" is checked.
QTreeWidgetItem* Child(QTreeWidgetItem* item, const QString& text)
{
    for (int i = 0; i < item->childCount(); ++i)
        if (item->child(i)->text(0) == text)
            return item->child(i);
    return nullptr;
}

} // namespace

class TestCleanerTree : public QObject {
    Q_OBJECT

private slots:
    void init();
    void rootAndPlaceholders();
    void childrenReadOnceAndSorted();
    void itemPaths();
    void selectPath();
    void rootFolderOfTheSystem();
    void noRootFolders();

private:
    // Declared before the tree, so on destruction the tree goes first and the folder on disk after
    // it.
    std::unique_ptr<QTemporaryDir> tmp;
    std::unique_ptr<CDirTreeCtrl> tree;
    QString a, b;
};

// Qt Test runs this before each test function, so each starts with fresh folders and a tree in
// which nothing has been opened or selected.
void TestCleanerTree::init()
{
    tmp = std::make_unique<QTemporaryDir>();
    QVERIFY(tmp->isValid());
    a = tmp->path() + "/a";
    b = tmp->path() + "/b";
    // "x" has a subfolder and so needs an expand button; "beta" next to "Files-only" tells sorting
    // without case from byte order; b has no subfolder at all.
    for (const QString& dir : {a + "/x/y", a + "/.hidden", a + "/Files-only", a + "/beta", b})
        QVERIFY(QDir().mkpath(dir));
    QFile f(a + "/Files-only/f.txt");
    QVERIFY(f.open(QIODevice::WriteOnly));
    QVERIFY(QFile::link(a + "/x", a + "/link")); // a link is no folder of the tree

    // The callback captures copies of the paths, so it does not depend on the fixture's members.
    // Its list order fixes the indexes used below: child 0 is a, child 1 is b.
    const std::string pa = S(a), pb = S(b);
    tree = std::make_unique<CDirTreeCtrl>([pa, pb] {
        return std::vector<CDirTreeCtrl::RootFolder>{
            {pa, "Volume A", CDirTreeCtrl::RootKind::Volume},
            {pb, "Desktop", CDirTreeCtrl::RootKind::Desktop},
        };
    });
    QVERIFY(tree->Init());
}

void TestCleanerTree::rootAndPlaceholders()
{
    QTreeWidgetItem* root = tree->RootItem();
    QVERIFY(root);
    QCOMPARE(tree->topLevelItemCount(), 1);
    QCOMPARE(ChildTexts(root), (QStringList{"Volume A", "Desktop"}));
    QCOMPARE(tree->RootEntries().size(), size_t(2));
    QCOMPARE(tree->RootEntries()[0].path, S(a));
    QVERIFY(tree->HasPlaceholder(root->child(0)));
    QCOMPARE(root->child(1)->childCount(), 0); // no subfolder, no expand button
    QVERIFY(tree->lastError.isEmpty());
    // Every item can be ticked; ticking does not reach the children.
    root->child(0)->setCheckState(0, Qt::Checked);
    // Expanding after the tick matters: the children are created under a ticked parent and must
    // still start unticked.
    tree->ExpandItem(root->child(0));
    QVERIFY(tree->GetCheck(root->child(0)));
    for (int i = 0; i < root->child(0)->childCount(); ++i) {
        QTreeWidgetItem* child = root->child(0)->child(i);
        QVERIFY(child->flags() & Qt::ItemIsUserCheckable);
        QVERIFY(!tree->GetCheck(child));
    }
}

void TestCleanerTree::childrenReadOnceAndSorted()
{
    QTreeWidgetItem* volume = tree->RootItem()->child(0);
    volume->setExpanded(true); // the user opens it
    QVERIFY(!tree->HasPlaceholder(volume));
    // Byte order would put "Files-only" before "beta". The hidden folder is listed and the
    // symbolic link is not.
    QCOMPARE(ChildTexts(volume), (QStringList{".hidden", "beta", "Files-only", "x"}));
    QVERIFY(tree->HasPlaceholder(Child(volume, "x")));
    QCOMPARE(Child(volume, "Files-only")->childCount(), 0); // files only: no button
    QCOMPARE(Child(volume, ".hidden")->childCount(), 0);

    // Made after the first read; closing and opening the item again must not bring it in.
    QVERIFY(QDir().mkpath(a + "/late"));
    volume->setExpanded(false);
    volume->setExpanded(true);
    QVERIFY(!Child(volume, "late")); // read once, never refreshed

    Child(volume, "x")->setExpanded(true);
    QCOMPARE(ChildTexts(Child(volume, "x")), QStringList{"y"});
}

void TestCleanerTree::itemPaths()
{
    QTreeWidgetItem* root = tree->RootItem();
    QTreeWidgetItem* volume = root->child(0);
    QCOMPARE(tree->GetItemPath(root), std::string());
    // Has to come before ExpandItem, which replaces the placeholder with real folders, after which
    // child 0 would have a path.
    QCOMPARE(tree->GetItemPath(volume->child(0)), std::string()); // the placeholder
    QCOMPARE(tree->GetItemPath(volume), S(a));
    QCOMPARE(tree->GetItemPath(root->child(1)), S(b));
    tree->ExpandItem(volume);
    QTreeWidgetItem* x = Child(volume, "x");
    QVERIFY(x);
    // The path starts from the root folder's path, not from its label: "Volume A" is nowhere in
    // it.
    QCOMPARE(tree->GetItemPath(x), S(a + "/x"));
    tree->ExpandItem(x);
    QCOMPARE(tree->GetItemPath(Child(x, "y")), S(a + "/x/y"));
}

void TestCleanerTree::selectPath()
{
    // Nothing has been expanded yet, so the lookup itself has to read a and then x to reach y.
    tree->SelectPath(S(a + "/x/y"));
    QVERIFY(tree->currentItem());
    QCOMPARE(tree->currentItem()->text(0), QString("y"));
    QCOMPARE(tree->GetItemPath(tree->currentItem()), S(a + "/x/y"));

    // Case does not matter when a path is looked up.
    tree->SelectPath(S(a + "/BETA"));
    // The item keeps the spelling found on disk, not the one that was asked for.
    QCOMPARE(tree->GetItemPath(tree->currentItem()), S(a + "/beta"));

    // A missing component selects nothing, but what lay on the way was read.
    QTreeWidgetItem* before = tree->currentItem();
    tree->SelectPath(S(b + "/nothing/here"));
    QCOMPARE(tree->currentItem(), before);
    QVERIFY(!tree->HasPlaceholder(tree->RootItem()->child(1)));
}

void TestCleanerTree::rootFolderOfTheSystem()
{
    // This tree reads the machine's real "/", so the test needs a real /tmp folder there.
    CDirTreeCtrl system([] {
        return std::vector<CDirTreeCtrl::RootFolder>{{"/", "/", CDirTreeCtrl::RootKind::Volume}};
    });
    QVERIFY(system.Init());
    QTreeWidgetItem* slash = system.RootItem()->child(0);
    QCOMPARE(system.GetItemPath(slash), std::string("/"));

    // The start-up path: "/" is found, its folders read, and it stays closed.
    system.SelectPath("/");
    QCOMPARE(system.currentItem(), slash);
    QVERIFY(!system.HasPlaceholder(slash));
    QVERIFY(!slash->isExpanded());
    QTreeWidgetItem* tmpItem = Child(slash, "tmp");
    QVERIFY(tmpItem);
    // The root path already ends in a slash; joining with another one would give "//tmp".
    QCOMPARE(system.GetItemPath(tmpItem), std::string("/tmp")); // one slash
}

void TestCleanerTree::noRootFolders()
{
    // An empty list is no failure of Init: the root item exists without children, and the message
    // is left in lastError.
    CDirTreeCtrl empty([] { return std::vector<CDirTreeCtrl::RootFolder>(); });
    QVERIFY(empty.Init());
    QCOMPARE(empty.lastError, QString("Error Getting Logical DriveStrings!"));
    QCOMPARE(empty.topLevelItemCount(), 1);
    QCOMPARE(empty.RootItem()->childCount(), 0);

    // The real list starts with "/".
    const auto folders = CDirTreeCtrl::SystemRootFolders();
    QVERIFY(!folders.empty());
    QCOMPARE(folders.front().path, std::string("/"));
}

QTEST_MAIN(TestCleanerTree)
#include "tst_cleaner_tree.moc"
