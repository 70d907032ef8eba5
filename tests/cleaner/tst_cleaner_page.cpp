// SPDX-FileCopyrightText: 2024-2026 The Korvex developers
// SPDX-License-Identifier: GPL-3.0-or-later
// The "Delete File" page: messages, button states, the hand-over between the
// worker and the window, stopping, autodel.xml and the "Move to Trash" box.
#include "cleaner/DlgMatch.h"
#include "cleaner/MatchConfig.h"
#include "cleaner/PageDelFile.h"
#include "cleaner/Trash.h"
#include "res/ids/DelFileIds.h"
#include "tests/common/FakeContext.h"
#include "tests/common/ModalAnswer.h"
#include "tests/common/TestHooks.h"

#include <QtTest>

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using List = std::vector<std::string>;

// Gives UTF-8. Bytes that are not valid UTF-8 cannot come from a QString, so
// doubleClickFolderNotUtf8 appends them to the result.
std::string S(const QString& s)
{
    return s.toStdString();
}

// Makes the parent folders as needed. The size is set by resize() without writing data, so the 3
// GiB file of init() takes little room where the file system keeps sparse files.
void MakeFile(const QString& path, qint64 size = 0)
{
    QVERIFY(QDir().mkpath(QFileInfo(path).absolutePath()));
    QFile f(path);
    QVERIFY2(f.open(QIODevice::WriteOnly), qPrintable(path));
    if (size > 0)
        QVERIFY(f.resize(size));
}

// Uses lstat, so a symbolic link counts as there even when its target is gone.
bool Exists(const QString& path)
{
    struct stat st;
    return lstat(path.toLocal8Bit().constData(), &st) == 0;
}

// Collects the texts of reports so that a test can count them and see that none went to a message
// box.
struct ErrorRecorder : IXmlErrorReporter {
    std::vector<std::string> texts;
    void ReportXmlError(const std::string& text, const std::string&) override { texts.push_back(text); }
};

} // namespace

// Drives a real page with a real worker over a small tree. init() prepares the files and the
// context but no page: a test first writes the autodel.xml it wants, then calls MakePage(), which
// reads it. Clicks act at once in the window's thread, while rows, progress and the end of a walk
// arrive through the event loop. That is why the tests wait with QTRY_VERIFY for the end, and why
// the checks straight after a click still see the page as running.
class TestCleanerPage : public QObject {
    Q_OBJECT

private slots:
    // Qt Test runs this once, before the first test; init() and cleanup() run around each test and
    // each data row.
    void initTestCase();
    void init();
    void cleanup();
    void startUp();
    void refusals_data();
    void refusals();
    void searchToTheEnd();
    void listFilenameOff();
    void stopSearch();
    void stopDeleteMidFile();
    void deleteFailureShown();
    void moveToTrash();
    void comboExchange();
    void setMatch();
    void closeSavesAndStops();
    void doubleClickOpensFolder();
    void doubleClickFolderNotUtf8();
    void typedPrefixNotWidened();
    void enterInFolderTreeSearches();
    void longHandEditedListAndBrokenFile();
    void statusFormat_data();
    void statusFormat();
    void unlistedFolderShown();

private:
    // The page member owns the result; the pointer is good until the next page.reset() or
    // MakePage().
    CPageDelFile* MakePage(IXmlErrorReporter* errors = nullptr);
    // Returns null when the path leads to no item in the folder tree.
    QTreeWidgetItem* Tick(const QString& path);
    QPushButton* Button(int id) { return page->Item<QPushButton>(id); }
    // Replaces the text in the box as typing would, without picking a saved entry.
    void SetMatchText(const QString& text) { page->Item<QComboBox>(DelFileIds::IDC_MATCH)->setEditText(text); }
    void SetListFilename(bool on)
    {
        page->Item<QCheckBox>(DelFileIds::IDC_LIST_FILENAME)->setChecked(on);
        // setChecked() emits no clicked(), so the handler is called directly.
        page->OnListFilename();
    }
    // Checks what a page without a walk must show; used before a walk, after its end and right
    // after a stop.
    void ExpectIdle();

    // Declared first and so destroyed last, after the page that works in this folder.
    std::unique_ptr<QTemporaryDir> tmp;
    QString config, tree, outside;
    std::unique_ptr<FakeContext> fx;
    // The removal of the context's trash; none unless a test gives one.
    // Runs on the worker.
    CleanerRemoveProc trashFile;
    // Declared last and so destroyed first: its destructor joins the worker, which may still be
    // calling trashFile or using the context.
    std::unique_ptr<CPageDelFile> page;
};

void TestCleanerPage::initTestCase()
{
    // The trash of these tests lives in their own temporary folder.
    static QTemporaryDir dataHome;
    QVERIFY(dataHome.isValid());
    // Set before any page exists, so that the trash lookups of all tests land here and not in the
    // home of whoever runs them. The folder is static because it must outlive this function.
    qputenv("XDG_DATA_HOME", dataHome.path().toLocal8Bit());
}

// Builds the same tree for each test: four files, one subfolder. "*.tmp" finds three of them,
// d.TMP included, since case does not count. Their sizes are 1.5 MiB, 3072 MiB and 0, together
// 3073.5 MiB, which the status line shows as 3073M. Changing a file here changes the numbers
// expected in many tests below.
void TestCleanerPage::init()
{
    tmp = std::make_unique<QTemporaryDir>();
    QVERIFY(tmp->isValid());
    config = tmp->path() + "/config";
    tree = tmp->path() + "/tree";
    QVERIFY(QDir().mkpath(config));
    MakeFile(tree + "/a.tmp", 1572864);
    // Larger than 32 bits can hold, so a size cut short anywhere on the way to the list or the
    // total would show.
    MakeFile(tree + "/big.tmp", qint64(3221225472));
    MakeFile(tree + "/sub/c.txt", 10);
    MakeFile(tree + "/sub/d.TMP", 0);
    // Drops the previous test's removal, whose lambda may refer to local variables of a function
    // that has returned.
    trashFile = nullptr;
    fx = std::make_unique<FakeContext>();
    fx->context.configDir = S(config);
    // The trash folders of the test's own home.
    fx->context.trashFolders = [] { return TrashFolderTest(TrashPlaces::Real()); };
    // The context hands out a removal that looks at trashFile on each call, so a test may set
    // trashFile before or after MakePage(), as long as no delete is running. With none set, a move
    // to the trash fails with ENOTSUP and the file stays.
    fx->context.trash = [this] {
        return CleanerRemoveProc([this](const CleanerTarget& target, std::string& reason) {
            if (trashFile)
                return trashFile(target, reason);
            reason = "no trash in this test";
            return ENOTSUP;
        });
    };
}

// The page goes first: it was built on *fx, and its destructor waits for the worker, which may
// still use the context.
void TestCleanerPage::cleanup()
{
    page.reset();
    fx.reset();
}

// Write autodel.xml before calling this, since the page loads it while it is being made. A
// reporter passed in replaces the context's own and must outlive the page's use of it.
CPageDelFile* TestCleanerPage::MakePage(IXmlErrorReporter* errors)
{
    const std::string root = S(tree);
    if (errors)
        fx->context.settingsErrors = errors;
    // The folder tree gets one root, the test's own, so that no test can tick a folder of the real
    // machine. The path is captured by value because the page may ask for the roots after this
    // function has returned.
    page = std::make_unique<CPageDelFile>(*fx, nullptr, [root] {
        return std::vector<CDirTreeCtrl::RootFolder>{{root, "Tree", CDirTreeCtrl::RootKind::Volume}};
    });
    page->Create();
    return page.get();
}

// Goes through the tree's selection, so the item of a deeper folder is reached by its path and
// then ticked. It also leaves that item as the current one.
QTreeWidgetItem* TestCleanerPage::Tick(const QString& path)
{
    page->dirTree->SelectPath(S(path));
    QTreeWidgetItem* item = page->dirTree->currentItem();
    if (item)
        item->setCheckState(0, Qt::Checked);
    return item;
}

void TestCleanerPage::ExpectIdle()
{
    QVERIFY(!page->running);
    QCOMPARE(Button(DelFileIds::IDC_SEARCH)->text(), QString("Search"));
    QCOMPARE(Button(DelFileIds::IDC_DELETE)->text(), QString("Delete"));
    QVERIFY(Button(DelFileIds::IDC_SEARCH)->isEnabled());
    QVERIFY(Button(DelFileIds::IDC_DELETE)->isEnabled());
    // A timer left running would go on refreshing the status of a walk that is over.
    QVERIFY(!page->timer1.isActive());
}

// matchCurrent is an index into the sorted box, not into the saved list: {"b", "a"} is shown as a,
// b, so index 1 selects "b", although the saved list has "a" there.
void TestCleanerPage::startUp()
{
    MatchConfig saved;
    saved.matchList = {"b", "a"};
    saved.matchCurrent = 1;
    saved.moveToTrash = true;
    SaveMatchConfigFile(S(config + "/autodel.xml"), saved, XmlErrorsToStderr());
    MakePage();

    auto* combo = page->Item<QComboBox>(DelFileIds::IDC_MATCH);
    QCOMPARE(combo->count(), 2);
    QCOMPARE(combo->itemText(0), QString("a"));   // the list is sorted
    QCOMPARE(combo->currentText(), QString("b")); // index 1 of the sorted list
    // The result list follows the "list filename" box, which starts unticked.
    QVERIFY(page->resultList->isEnabled() == false);
    QCOMPARE(page->resultList->headerItem()->text(0), QString("FileName"));
    QCOMPARE(page->resultList->headerItem()->text(1), QString("Path"));
    QCOMPARE(page->resultList->headerItem()->text(2), QString("FileSize"));
    QVERIFY(!page->Item<QCheckBox>(DelFileIds::IDC_LIST_FILENAME)->isChecked());
    QVERIFY(page->Item<QCheckBox>(DelFileIds::IDC_MOVE_TO_TRASH)->isChecked());
    QCOMPARE(page->Item<QCheckBox>(DelFileIds::IDC_MOVE_TO_TRASH)->text(), QString("Move to Trash"));
    ExpectIdle();
    // The top item stands for the computer; the root handed in by MakePage() is its first child.
    QCOMPARE(page->dirTree->RootItem()->child(0)->text(0), QString("Tree"));
}

// clang-format off
void TestCleanerPage::refusals_data()
{
    QTest::addColumn<QString>("tick"); // "", "computer" or "tree"
    QTest::addColumn<QString>("match");
    QTest::addColumn<QString>("message");
    QTest::newRow("nothing ticked") << "" << "*.tmp" << "No directories select!";
    // The top item has no folder of its own, so ticking it alone counts as ticking nothing.
    QTest::newRow("only the computer") << "computer" << "*.tmp" << "No directories select!";
    QTest::newRow("empty match text") << "tree" << "" << "Delete file name is null";
}
// clang-format on

void TestCleanerPage::refusals()
{
    QFETCH(QString, tick);
    QFETCH(QString, match);
    QFETCH(QString, message);
    MessageBoxRecorder& boxes = fx->boxes;
    MakePage();
    // An empty tick matches neither branch and leaves the tree untouched.
    if (tick == "computer")
        page->dirTree->RootItem()->setCheckState(0, Qt::Checked);
    else if (tick == "tree")
        Tick(tree);
    SetMatchText(match);
    // Both buttons must refuse in the same way and leave the page idle, which makes one box per
    // click and two in all.
    for (int button : {DelFileIds::IDC_SEARCH, DelFileIds::IDC_DELETE}) {
        QTest::mouseClick(Button(button), Qt::LeftButton);
        ExpectIdle();
    }
    QCOMPARE(boxes.boxes.size(), size_t(2));
    for (const ShownBox& box : boxes.boxes) {
        QCOMPARE(QString::fromStdString(box.text), message);
        QCOMPARE(box.caption, std::string("Info"));
        QCOMPARE(box.type, unsigned(kx::MB_ICONINFORMATION));
    }
    QVERIFY(Exists(tree + "/a.tmp"));
}

// One search from click to end, with the state of the page checked during and after it.
void TestCleanerPage::searchToTheEnd()
{
    MakePage();
    Tick(tree);
    QTreeWidgetItem* sub = Tick(tree + "/sub"); // hidden by the ticked parent
    QVERIFY(sub);
    // A ticked folder covers everything below it. Were sub returned as well, its files would be
    // walked and counted twice.
    QCOMPARE(page->CollectTickedDirs(), List{S(tree)});
    SetMatchText("*.tmp");
    SetListFilename(true);
    QTest::mouseClick(Button(DelFileIds::IDC_SEARCH), Qt::LeftButton);
    // Holds however fast the worker is: its end is a queued event, and no event has been handled
    // since the click.
    QVERIFY(page->running);
    QCOMPARE(Button(DelFileIds::IDC_SEARCH)->text(), QString("StopSearch"));
    QVERIFY(!Button(DelFileIds::IDC_DELETE)->isEnabled());
    QVERIFY(page->timer1.isActive());

    QTRY_VERIFY(!page->running);
    ExpectIdle();
    // The ticked folder itself is not counted, so sub makes 1. c.txt counts among the 4 files but
    // not among the 3 found. 1572864 + 3221225472 bytes are 3073.5 MiB, cut to 3073.
    QCOMPARE(page->Item<QLabel>(DelFileIds::IDC_STATUS)->text(),
             QString("[Search] Foloder:1 AllFile:4 Find:3 Size:3073M"));
    QCOMPARE(page->Item<QLabel>(DelFileIds::IDC_CURRENT_PATH)->text(), QString());
    QCOMPARE(page->resultList->topLevelItemCount(), 3);
    QStringList sizes;
    for (int i = 0; i < 3; ++i) {
        QTreeWidgetItem* row = page->resultList->topLevelItem(i);
        sizes << row->text(2);
        if (row->text(0) == "d.TMP")
            QCOMPARE(row->text(1), tree + "/sub");
    }
    // Sorted because the order in which a walk meets the files is not fixed.
    sizes.sort();
    QCOMPARE(sizes, (QStringList{"0", "1,572,864", "3,221,225,472"}));
    QVERIFY(Exists(tree + "/a.tmp"));
    QVERIFY(page->cleaner.WorkerEnded());
}

// Turning the rows off changes only the list: the counters are the same as in searchToTheEnd.
void TestCleanerPage::listFilenameOff()
{
    MakePage();
    Tick(tree);
    SetMatchText("*.tmp");
    QTest::mouseClick(Button(DelFileIds::IDC_SEARCH), Qt::LeftButton);
    QTRY_VERIFY(!page->running);
    QCOMPARE(page->resultList->topLevelItemCount(), 0);
    QVERIFY(!page->resultList->isEnabled());
    QCOMPARE(page->Item<QLabel>(DelFileIds::IDC_STATUS)->text(),
             QString("[Search] Foloder:1 AllFile:4 Find:3 Size:3073M"));
}

// A stop takes effect in the window at once and for good: whatever the worker had already queued
// must not appear afterwards, and the next walk must not be disturbed by it.
void TestCleanerPage::stopSearch()
{
    MakePage();
    Tick(tree);
    SetMatchText("*");
    SetListFilename(true);
    // A marker text: it would be gone if the stop, or a late announcement, wrote to the status
    // line.
    page->Item<QLabel>(DelFileIds::IDC_STATUS)->setText("last shown");
    QTest::mouseClick(Button(DelFileIds::IDC_SEARCH), Qt::LeftButton);
    // No event has run yet: the worker waits for its first row, or its end
    // is queued. Either way the stop decides.
    QTest::mouseClick(Button(DelFileIds::IDC_SEARCH), Qt::LeftButton);
    ExpectIdle();
    QCOMPARE(page->Item<QLabel>(DelFileIds::IDC_CURRENT_PATH)->text(), QString());
    // Waiting here also runs the event loop, which gives late announcements their chance to arrive
    // before the checks that they changed nothing.
    QTRY_VERIFY(page->cleaner.WorkerEnded());
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents();
    QCOMPARE(page->resultList->topLevelItemCount(), 0);
    QCOMPARE(page->Item<QLabel>(DelFileIds::IDC_STATUS)->text(), QString("last shown")); // keeps what it showed
    ExpectIdle();

    // The next walk runs normally on the same record.
    QTest::mouseClick(Button(DelFileIds::IDC_SEARCH), Qt::LeftButton);
    QTRY_VERIFY(!page->running);
    // "*" takes all four files, c.txt included.
    QCOMPARE(page->resultList->topLevelItemCount(), 4);
}

// Stops a delete while the worker is inside a removal. The window must be idle at once, without
// waiting for that removal, and the worker must not begin another.
void TestCleanerPage::stopDeleteMidFile()
{
    MakePage();
    Tick(tree);
    SetMatchText("*.tmp");
    // With the box ticked the delete goes through trashFile, where the test can hold the worker;
    // unticked, it would remove the files for good.
    page->Item<QCheckBox>(DelFileIds::IDC_MOVE_TO_TRASH)->setChecked(true);
    page->OnMoveToTrash();
    SetListFilename(true);
    // Written in one thread and read in the other, hence atomic.
    std::atomic<bool> entered{false}, release{false};
    std::atomic<int> calls{0};
    trashFile = [&](const CleanerTarget&, std::string&) {
        ++calls;
        entered = true;
        while (!release)
            QThread::usleep(200);
        return 0; // pretend it went to the trash
    };
    QTest::mouseClick(Button(DelFileIds::IDC_DELETE), Qt::LeftButton);
    QCOMPARE(Button(DelFileIds::IDC_DELETE)->text(), QString("StopDelete"));
    QVERIFY(!Button(DelFileIds::IDC_SEARCH)->isEnabled());
    // A plain sleep loop, not QTRY: no event is handled here, so the window has seen nothing from
    // the worker when the stop comes.
    while (!entered)
        QThread::usleep(200);
    QTest::mouseClick(Button(DelFileIds::IDC_DELETE), Qt::LeftButton); // while the worker is inside a removal
    ExpectIdle();
    // Only now can the worker leave the removal; the checks above ran while it was still held.
    release = true;
    QTRY_VERIFY(page->cleaner.WorkerEnded());
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
    // Three files match, so a worker that went on after the stop would have made more calls.
    QCOMPARE(calls.load(), 1); // the entry in hand was finished, nothing more
    QCOMPARE(page->resultList->topLevelItemCount(), 0);
    // Still empty: the one removal that finished after the stop must not bring a status line
    // either.
    QCOMPARE(page->Item<QLabel>(DelFileIds::IDC_STATUS)->text(), QString());
    ExpectIdle();
}

// One refused file among four: the walk goes on with the others, and the refusal shows both in the
// status line and at its row.
void TestCleanerPage::deleteFailureShown()
{
    MakeFile(tree + "/keep.tmp", 5);
    MakePage();
    Tick(tree);
    SetMatchText("*.tmp");
    page->Item<QCheckBox>(DelFileIds::IDC_MOVE_TO_TRASH)->setChecked(true);
    page->OnMoveToTrash();
    SetListFilename(true);
    trashFile = [](const CleanerTarget& target, std::string& reason) {
        if (target.path.find("keep") != std::string::npos) {
            reason = "the trash folder is full of kept files";
            return EACCES;
        }
        // Removes the file for real, so the checks on disk can tell the removed files from the
        // kept one.
        return UnlinkAt(target);
    };
    QTest::mouseClick(Button(DelFileIds::IDC_DELETE), Qt::LeftButton);
    QTRY_VERIFY(!page->running);
    // keep.tmp makes it 5 files and 4 found; a file that could not be removed still counts as
    // found and is counted again under NotDeleted.
    QCOMPARE(page->Item<QLabel>(DelFileIds::IDC_STATUS)->text(),
             QString("[Delete] Foloder:1 AllFile:5 Find:4 Size:3073M NotDeleted:1"));
    QVERIFY(Exists(tree + "/keep.tmp"));
    QVERIFY(!Exists(tree + "/a.tmp"));
    QVERIFY(Exists(tree + "/sub/c.txt"));
    int marked = 0;
    for (int i = 0; i < page->resultList->topLevelItemCount(); ++i) {
        QTreeWidgetItem* row = page->resultList->topLevelItem(i);
        // A tooltip is the mark of a failed row, so rows of removed files must have none.
        const bool failed = !row->toolTip(0).isEmpty();
        QCOMPARE(failed, row->text(0) == "keep.tmp");
        if (failed) // the removal's own words, not a generic errno text
            QCOMPARE(row->toolTip(0), QString("Not deleted: the trash folder is full of kept files"));
        marked += failed;
    }
    QCOMPARE(marked, 1);
}

// The same delete with the box off and then on. sub alone is ticked, so the large files of the
// tree stay out of it.
void TestCleanerPage::moveToTrash()
{
    const QString trash = qEnvironmentVariable("XDG_DATA_HOME") + "/Trash/files";
    trashFile = TrashRemoval(); // the real trash, in this test's own data folder
    MakePage();
    Tick(tree + "/sub");
    SetMatchText("*.tmp");
    QTest::mouseClick(Button(DelFileIds::IDC_DELETE), Qt::LeftButton); // box unticked: removed for good
    QTRY_VERIFY(!page->running);
    QVERIFY(!Exists(tree + "/sub/d.TMP"));
    // The trash is available here, so a file removed for good must not turn up in it.
    QVERIFY(!Exists(trash + "/d.TMP"));

    MakeFile(tree + "/sub/e.tmp", 3);
    // A real click, which unlike setChecked() also has to reach the page's handler.
    QTest::mouseClick(page->Item<QCheckBox>(DelFileIds::IDC_MOVE_TO_TRASH), Qt::LeftButton);
    QVERIFY(page->moveToTrash);
    QTest::mouseClick(Button(DelFileIds::IDC_DELETE), Qt::LeftButton);
    QTRY_VERIFY(!page->running);
    QVERIFY(!Exists(tree + "/sub/e.tmp"));
    QVERIFY(Exists(trash + "/e.tmp"));
    QCOMPARE(page->cleaner.Report().deleteCounters.failed, 0);

    // Closing writes the box's state to autodel.xml, where the next page finds it.
    page->OnClose();
    QVERIFY(LoadMatchConfigFile(S(config + "/autodel.xml"), XmlErrorsToStderr()).moveToTrash);
}

// The text box and matchText are exchanged by UpdateData(): true reads the controls, false writes
// them back. Neither the timer during a walk nor a round trip may change what the user typed,
// unless it equals a saved entry but for case.
void TestCleanerPage::comboExchange()
{
    MatchConfig saved;
    saved.matchList = {"*.tmp;*.bak", "*.log"};
    SaveMatchConfigFile(S(config + "/autodel.xml"), saved, XmlErrorsToStderr());
    MakePage();
    Tick(tree);
    // A prefix of the saved "*.tmp;*.bak", the case in which a lookup by prefix would pick that
    // entry.
    SetMatchText("*.tm");
    SetListFilename(true);
    QTest::mouseClick(Button(DelFileIds::IDC_SEARCH), Qt::LeftButton);
    QCOMPARE(page->cleaner.Request().matchText, std::string("*.tm")); // the walk keeps its text
    // Called by hand so that the exchange surely happens during the walk, however short that is.
    page->OnTimer();
    // A typed prefix of a saved entry is not widened to that entry: the
    // next walk (it could be a delete) uses what the user typed.
    QCOMPARE(page->Item<QComboBox>(DelFileIds::IDC_MATCH)->currentText(), QString("*.tm"));
    QTRY_VERIFY(!page->running);
    // The typed "*.tm" finds the three .tmp files by itself: the pattern need not reach the end of
    // the name.
    QCOMPARE(page->resultList->topLevelItemCount(), 3);
    page->UpdateData(true);
    QCOMPARE(page->matchText, QString("*.tm"));

    SetMatchText("*.LOG"); // an entry equal but for case is that entry
    page->UpdateData(true);
    page->UpdateData(false);
    QCOMPARE(page->Item<QComboBox>(DelFileIds::IDC_MATCH)->currentText(), QString("*.log"));

    // A text that fits no entry stays in the box as it is and is not replaced or emptied.
    SetMatchText("*.zip");
    page->UpdateData(true);
    page->UpdateData(false);
    QCOMPARE(page->Item<QComboBox>(DelFileIds::IDC_MATCH)->currentText(), QString("*.zip"));
}

void TestCleanerPage::setMatch()
{
    MatchConfig saved;
    saved.matchList = {"a"};
    const std::string file = S(config + "/autodel.xml");
    SaveMatchConfigFile(file, saved, XmlErrorsToStderr());
    MakePage();
    List offered;
    int answerWith = kx::IDCANCEL;
    ModalAnswer& runner = fx->dialogs; // the page's runner
    // Captures answerWith by reference, so changing the variable changes the answer of the next
    // dialog.
    runner.answer = ModalAnswer::For<CDlgMatchSet>([&](CDlgMatchSet& dlg) {
        offered = dlg.matchList;
        dlg.matchList = {"z", "b"};
        return answerWith;
    });
    QTest::mouseClick(Button(DelFileIds::IDC_SET_MATCH), Qt::LeftButton);
    QCOMPARE(runner.shown, std::vector<QString>{"Match set"});
    // The dialog is offered the page's current list, here the one loaded from the file.
    QCOMPARE(offered, List{"a"});
    QCOMPARE(page->matchList, List{"a"});
    QCOMPARE(LoadMatchConfigFile(file, XmlErrorsToStderr()).matchList, List{"a"});

    answerWith = kx::IDOK;
    QTest::mouseClick(Button(DelFileIds::IDC_SET_MATCH), Qt::LeftButton);
    // The page and the file keep the dialog's order, z before b; only the box shows them sorted.
    QCOMPARE(page->matchList, (List{"z", "b"}));
    auto* combo = page->Item<QComboBox>(DelFileIds::IDC_MATCH);
    QCOMPARE(combo->count(), 2);
    QCOMPARE(combo->itemText(0), QString("b"));
    QCOMPARE(combo->currentText(), QString("b")); // index matchCurrent 0
    QCOMPARE(LoadMatchConfigFile(file, XmlErrorsToStderr()).matchList, (List{"z", "b"}));
}

void TestCleanerPage::closeSavesAndStops()
{
    MakePage();
    page->matchList = {"*.tmp"};
    page->OnClose();
    QCOMPARE(LoadMatchConfigFile(S(config + "/autodel.xml"), XmlErrorsToStderr()).matchList, List{"*.tmp"});

    // Closing or destroying in the middle of a walk neither hangs nor leaves
    // a worker behind, even while the worker waits for a row.
    for (int i = 0; i < 50; ++i)
        MakeFile(tree + QString("/many/f%1.tmp").arg(i), 1);
    Tick(tree);
    SetMatchText("*.tmp");
    SetListFilename(true);
    QTest::mouseClick(Button(DelFileIds::IDC_SEARCH), Qt::LeftButton);
    // Lets the window handle what is queued so far, so that the close can fall into a walk that is
    // already under way.
    QCoreApplication::processEvents();
    page->OnClose();
    // Checked without waiting: OnClose() must itself have waited for the worker.
    QVERIFY(page->cleaner.WorkerEnded());
    QVERIFY(!page->timer1.isActive());

    // The page can still start a walk after OnClose(), and this one is ended by the destructor
    // instead.
    QTest::mouseClick(Button(DelFileIds::IDC_SEARCH), Qt::LeftButton);
    QVERIFY(page->running);
    // Reset here and not left to cleanup(), while the walk checked above is still marked as
    // running.
    page.reset(); // the destructor stops and joins
}

// A double click opens the folder that holds the file, not the file.
void TestCleanerPage::doubleClickOpensFolder()
{
    OpenUrlRecorder& opened = fx->urls;
    MakePage();
    Tick(tree + "/sub");
    SetMatchText("d.tmp");
    SetListFilename(true);
    QTest::mouseClick(Button(DelFileIds::IDC_SEARCH), Qt::LeftButton);
    QTRY_VERIFY(!page->running);
    QCOMPARE(page->resultList->topLevelItemCount(), 1);
    page->OnDblclkResult(page->resultList->topLevelItem(0));
    QCOMPARE(opened.opened, List{S(tree + "/sub")});
}

void TestCleanerPage::doubleClickFolderNotUtf8()
{
    OpenUrlRecorder& opened = fx->urls;
    // Neither 0xff nor 0xfe can occur in UTF-8, so a path that passed through a QString on its way
    // from the row to the opener would come out changed.
    const std::string odd = S(tree) + "/odd\xff\xfe";
    // Made with the system calls, which take the bytes as they are; Qt's file classes would need
    // the name as a QString.
    QCOMPARE(::mkdir(odd.c_str(), 0700), 0);
    const std::string file = odd + "/x.tmp";
    const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT, 0600);
    QVERIFY(fd >= 0);
    ::close(fd);
    // Qt cannot name these bytes, so the temporary folder's clean-up could not.
    struct Remove {
        // A destructor, because a failed QVERIFY or QCOMPARE returns from the test early and the
        // clean-up must run then too. The file goes first, since rmdir takes only an empty folder.
        std::string file, folder;
        ~Remove()
        {
            ::unlink(file.c_str());
            ::rmdir(folder.c_str());
        }
    } remove{file, odd};
    MakePage();
    Tick(tree);
    SetMatchText("/x.tmp");
    SetListFilename(true);
    QTest::mouseClick(Button(DelFileIds::IDC_SEARCH), Qt::LeftButton);
    QTRY_VERIFY(!page->running);
    QCOMPARE(page->resultList->topLevelItemCount(), 1);
    page->OnDblclkResult(page->resultList->topLevelItem(0));
    QCOMPARE(opened.opened, List{odd}); // the folder's own bytes
}

// The inline completion of an editable combo box widened a typed prefix to
// a saved entry, and the walk then used patterns nobody typed.
void TestCleanerPage::typedPrefixNotWidened()
{
    // The witness: the saved entry would find old.bak, the typed text does not.
    MakeFile(tree + "/old.bak", 1);
    MatchConfig saved;
    saved.matchList = {"/b*.tmp ; *.bak"};
    saved.matchCurrent = -1;
    SaveMatchConfigFile(S(config + "/autodel.xml"), saved, XmlErrorsToStderr());
    MakePage();
    Tick(tree);
    SetListFilename(true);
    auto* combo = page->Item<QComboBox>(DelFileIds::IDC_MATCH);
    // The page must be visible and the edit line focused, or the completion would never act and
    // the test would pass without proving anything.
    page->show(); // completion acts only in a focused box
    QVERIFY(QTest::qWaitForWindowExposed(page.get()));
    page->activateWindow();
    combo->lineEdit()->setFocus();
    QTRY_VERIFY(combo->lineEdit()->hasFocus());
    combo->lineEdit()->clear();
    // Sends one key at a time, so the completion gets its chance after each letter, as with real
    // typing.
    QTest::keyClicks(combo->lineEdit(), "/b*.tm");
    QCOMPARE(combo->currentText(), QString("/b*.tm"));
    QTest::keyClick(combo->lineEdit(), Qt::Key_Return); // Enter presses "Search"
    QCOMPARE(page->cleaner.Request().matchText, std::string("/b*.tm"));
    QCOMPARE(page->cleaner.Request().mode, int32_t(CLEAN_SEARCH));
    QTRY_VERIFY(!page->running);
    // big.tmp alone; with the saved entry the walk would have found old.bak as well, two rows.
    QCOMPARE(page->resultList->topLevelItemCount(), 1);
    QCOMPARE(page->resultList->topLevelItem(0)->text(0), QString("big.tmp"));
    QCOMPARE(combo->count(), 1); // Enter added no entry
}

// Enter in the folder tree acts as "Search", whichever of the two Enter keys it is, and must not
// start, stop or replace a delete.
void TestCleanerPage::enterInFolderTreeSearches()
{
    MakePage();
    Tick(tree);
    SetMatchText("*.tmp");
    QTest::keyClick(page->dirTree, Qt::Key_Enter);
    QCOMPARE(page->cleaner.Request().mode, int32_t(CLEAN_SEARCH));
    QTRY_VERIFY(!page->running);
    QCOMPARE(page->Item<QLabel>(DelFileIds::IDC_STATUS)->text(),
             QString("[Search] Foloder:1 AllFile:4 Find:3 Size:3073M"));
    QVERIFY(Exists(tree + "/a.tmp")); // searched, nothing deleted

    // While a delete runs "Search" is disabled, and Enter does nothing.
    std::atomic<bool> release{false};
    page->Item<QCheckBox>(DelFileIds::IDC_MOVE_TO_TRASH)->setChecked(true);
    page->OnMoveToTrash();
    // Holds the worker in its first removal, so that the delete is surely still running when the
    // key arrives. The refusal afterwards keeps the files in place for the last check.
    trashFile = [&](const CleanerTarget&, std::string&) {
        while (!release)
            QThread::usleep(200);
        return EACCES;
    };
    QTest::mouseClick(Button(DelFileIds::IDC_DELETE), Qt::LeftButton);
    QTest::keyClick(page->dirTree, Qt::Key_Return);
    // Still the delete's request: the key started no search over it.
    QCOMPARE(page->cleaner.Request().mode, int32_t(CLEAN_DELETE));
    QVERIFY(page->running);
    release = true;
    QTRY_VERIFY(!page->running);
    QVERIFY(Exists(tree + "/a.tmp"));
}

// A hand-edited autodel.xml: a count of two thousand million over the
// entries present, and fifty thousand of them. The page reads what is there
// and comes up; the ctest time limit catches a quadratic fill.
void TestCleanerPage::longHandEditedListAndBrokenFile()
{
    const int entries = 50000;
    QByteArray text = "<?xml version=\"1.0\"?>\n<xmlRoot><AUTODEL>";
    // The key number has at least two digits, match07 or match49999, as the loader expects; the
    // value has five, so that sorting by text gives the order of the numbers.
    for (int i = entries - 1; i >= 0; --i) // reversed, so the sort has work
        text += QString("<match%1>*.e%2</match%1>").arg(i, 2, 10, QChar('0')).arg(i, 5, 10, QChar('0')).toUtf8();
    text += "<match_num>2000000000</match_num><match_current>0</match_current></AUTODEL></xmlRoot>\n";
    {
        // The inner block closes the file, and so writes it out, before the page reads it.
        QFile f(config + "/autodel.xml");
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(text);
    }
    ErrorRecorder errors;
    MakePage(&errors);
    QVERIFY(errors.texts.empty());
    // All entries present are read, though the count promises far more; a load that trusted the
    // count would not come to an end in time.
    QCOMPARE(int(page->matchList.size()), entries);
    auto* combo = page->Item<QComboBox>(DelFileIds::IDC_MATCH);
    QCOMPARE(combo->count(), entries);
    QCOMPARE(combo->itemText(0), QString("*.e00000"));
    QCOMPARE(combo->itemText(entries - 1), QString("*.e49999"));
    page.reset();

    // A broken file goes to the reporter handed in, not to a box.
    {
        QFile f(config + "/autodel.xml");
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        // Cut off inside match00, so it cannot be parsed.
        f.write("<xmlRoot><AUTODEL><match00>");
    }
    MessageBoxRecorder& boxes = fx->boxes;
    ErrorRecorder broken;
    MakePage(&broken);
    QCOMPARE(broken.texts.size(), size_t(1));
    QVERIFY(boxes.boxes.empty());
    QVERIFY(page->matchList.empty());
}

void TestCleanerPage::statusFormat_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<quint64>("size");
    QTest::addColumn<int>("failed");
    QTest::addColumn<int>("unlisted");
    QTest::addColumn<QString>("expected");
    // 1572864 bytes are 1.5 MiB, shown as 1M.
    QTest::newRow("search, whole MiB rounded down")
        << int(CLEAN_SEARCH) << quint64(1572864) << 0 << 0 << "[Search] Foloder:2 AllFile:30 Find:4 Size:1M";
    // One byte short of a MiB shows as 0M: the size is cut, not rounded to the nearest.
    QTest::newRow("delete, all removed") << int(CLEAN_DELETE) << quint64(1048575) << 0 << 0
                                         << "[Delete] Foloder:2 AllFile:30 Find:4 Size:0M";
    // 5 GiB are 5120 MiB. The cast comes before the shift because 5 << 30 does not fit an int.
    QTest::newRow("delete with failures") << int(CLEAN_DELETE) << (quint64(5) << 30) << 3 << 0
                                          << "[Delete] Foloder:2 AllFile:30 Find:4 Size:5120M NotDeleted:3";
    QTest::newRow("search, folders not listed")
        << int(CLEAN_SEARCH) << quint64(0) << 0 << 7 << "[Search] Foloder:2 AllFile:30 Find:4 Size:0M NotListed:7";
    // Each part appears only when its count is not zero, NotDeleted before NotListed.
    QTest::newRow("delete, both") << int(CLEAN_DELETE) << quint64(0) << 1 << 2
                                  << "[Delete] Foloder:2 AllFile:30 Find:4 Size:0M NotDeleted:1 NotListed:2";
}

// StatusFormat() is static, so no page is made; the folder, file and found counts are the same for
// each row.
void TestCleanerPage::statusFormat()
{
    QFETCH(int, mode);
    QFETCH(quint64, size);
    QFETCH(int, failed);
    QFETCH(int, unlisted);
    QFETCH(QString, expected);
    CleanerCounters c;
    c.folders = 2;
    c.allFiles = 30;
    c.found = 4;
    c.foundSize = size;
    c.failed = failed;
    c.unlisted = unlisted;
    QCOMPARE(CPageDelFile::StatusFormat(mode, c), expected);
}

// A folder the walk could not open is counted in the status line, and the
// line's tooltip names it with the reason; the next walk starts clean.
void TestCleanerPage::unlistedFolderShown()
{
    MakePage();
    Tick(tree + "/sub");
    // The tree item keeps its tick although the folder is gone, so the walk is sent to a path it
    // cannot open.
    QVERIFY(QDir(tree + "/sub").removeRecursively()); // gone once ticked
    SetMatchText("*.tmp");
    QTest::mouseClick(Button(DelFileIds::IDC_SEARCH), Qt::LeftButton);
    QTRY_VERIFY(!page->running);
    auto* status = page->Item<QLabel>(DelFileIds::IDC_STATUS);
    // The folder that could not be opened counts under NotListed only, not as a folder walked.
    QCOMPARE(status->text(), QString("[Search] Foloder:0 AllFile:0 Find:0 Size:0M NotListed:1"));
    QCOMPARE(status->toolTip(), QString("Folders not searched:\n%1/sub: %2").arg(tree, strerror(ENOENT)));

    Tick(tree); // holds the ticked sub, which is not walked again
    QTest::mouseClick(Button(DelFileIds::IDC_SEARCH), Qt::LeftButton);
    QTRY_VERIFY(!page->running);
    // sub and its two files are gone, which leaves a.tmp and big.tmp: 1.5 + 3072 MiB, shown as
    // 3073M. The count and tooltip of the walk before are gone too.
    QCOMPARE(status->text(), QString("[Search] Foloder:0 AllFile:2 Find:2 Size:3073M"));
    QCOMPARE(status->toolTip(), QString());

    // Past the folders named, the tooltip says how many more.
    std::vector<UnlistedFolder> many(CleanerReport::kMaxUnlistedKept, UnlistedFolder{"/x", EMFILE, ""});
    // The second argument is the full number of folders, which may exceed those kept: 20 named out
    // of 25 leaves "and 5 more". The heading, 20 folder lines and that last line make 22 lines, so
    // 21 line breaks, one more than the folders named.
    const QString text = CPageDelFile::UnlistedText(many, 25);
    QCOMPARE(text.count('\n'), int(CleanerReport::kMaxUnlistedKept) + 1);
    QVERIFY(text.endsWith("and 5 more"));
    QVERIFY(text.contains(QString("/x: %1").arg(strerror(EMFILE))));

    // A folder passed over on purpose (a trash, a mount inside itself) is
    // named with the walk's own reason instead of an error's.
    QCOMPARE(CPageDelFile::UnlistedText({UnlistedFolder{"/h/Trash", 0, "a trash folder"}}, 1),
             QString("Folders not searched:\n/h/Trash: a trash folder"));
}

// Makes a full QApplication, which the page's widgets need.
QTEST_MAIN(TestCleanerPage)
#include "tst_cleaner_page.moc"
