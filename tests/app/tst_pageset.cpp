// SPDX-FileCopyrightText: 2024-2026 The Korvex developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/PageSet.h"
#include "base/Utils.h"
#include "platform/Autostart.h"
#include "res/ids/SetIds.h"
#include "tests/common/AsUser.h"
#include "tests/common/FakeContext.h"

#include <QCheckBox>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>
#include <algorithm>

#include <fcntl.h>
#include <grp.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using kxtest::kNobody;

// "1" or "0 <reason>" from writing the entry as the current user, or as
// root from a child that has become nobody and owns tree (given back
// after). "failed: ..." when the child could not answer.
QString AutostartAsUser(const QString& tree)
{
    // Used only by the direct path. The child's lambda declares its own why, since the reason has
    // to come back from there as part of a string.
    std::string why;
    // Without root the folder's mode bits already bind this process, so the entry is written right
    // here and no owner is changed.
    if (::geteuid() != 0)
        return kx::SetAutostartEntry(true, "/opt/korvex/korvex", &why) ? QStringLiteral("1")
                                                                       : "0 " + QString::fromStdString(why);
    const QByteArray t = QFile::encodeName(tree);
    const QByteArray a = QFile::encodeName(tree + "/autostart");
    // Both folders change hands: a QTemporaryDir is open to its owner alone, so nobody could not
    // even reach autostart inside it. As the owner of both, the child is held back only by the
    // mode the caller has set. The autostart folder has to exist already or this chown fails.
    if (::chown(t.constData(), kNobody, kNobody) != 0 || ::chown(a.constData(), kNobody, kNobody) != 0)
        return QStringLiteral("failed: chown");
    // The answer comes back as one string, "1" or "0 " and the reason, the same form the direct
    // path gives, so a caller compares one value whichever way the entry was tried.
    const std::optional<std::string> answer = kxtest::RunAsUser(kNobody, [] {
        std::string why;
        return kx::SetAutostartEntry(true, "/opt/korvex/korvex", &why) ? std::string("1") : "0 " + why;
    });
    // Given back before the answer is looked at, so a child that did not answer does not leave the
    // tree owned by nobody.
    if (::chown(a.constData(), 0, 0) != 0 || ::chown(t.constData(), 0, 0) != 0)
        return QStringLiteral("failed: chown back");
    if (!answer)
        return QStringLiteral("failed: the child did not answer");
    return QString::fromStdString(*answer);
}

} // namespace

// Qt Test runs initTestCase once, then init before each test function and each data row. The xdg
// folder and XDG_CONFIG_HOME last for the whole run, so a test that points the variable elsewhere
// must put it back. The context in fx is new for every row.
class TestPageSet : public QObject {
    Q_OBJECT
    QTemporaryDir xdg;
    // Pages are built on *fx and are locals of the test functions, so they are gone before init
    // replaces the context.
    std::unique_ptr<FakeContext> fx;
    QString entry() const { return xdg.filePath("autostart/Korvex.desktop"); }

private slots:
    void initTestCase()
    {
        // Never the user's real autostart folder.
        qputenv("XDG_CONFIG_HOME", xdg.path().toUtf8());
        // Proves that the redirection took hold before any test writes an entry. A failure in
        // initTestCase keeps the test functions from running at all.
        QCOMPARE(QString::fromStdString(kx::AutostartEntryPath()), entry());
    }

    void init()
    {
        fx = std::make_unique<FakeContext>();
        AppSettingsRecord& s = fx->settings;
        // Starts from a default record and then turns the page flags on. The tests count on this:
        // one click on a page box clears its flag, and one click on the hot key or autostart box
        // sets it.
        s = AppSettingsRecord{};
        s.bTimer = s.bHash = s.bDelete = s.bMedia = s.bSet = s.bAbout = 1;
    }

    void showsTheSettings()
    {
        // One setting is moved off its starting value in each direction, so a page that showed
        // fixed defaults would fail.
        fx->settings.bHotKey = 1;
        fx->settings.bDelete = 0;
        CPageSet page(*fx, KorvexPages(), nullptr);
        page.Create();
        QVERIFY(page.Item<QCheckBox>(SetIds::IDC_HOT_KEY)->isChecked());
        QVERIFY(!page.Item<QCheckBox>(SetIds::IDC_AUTO_RUN)->isChecked());
        QVERIFY(page.Item<QCheckBox>(SetIds::IDC_TIMER_PAGE)->isChecked());
        QVERIFY(!page.Item<QCheckBox>(SetIds::IDC_DELETE_PAGE)->isChecked());
        QCOMPARE(page.Item<QCheckBox>(SetIds::IDC_HOT_KEY)->text(), QStringLiteral("Show/Hide use hot key \"Alt+F5\""));
    }

    // Where Alt+F5 cannot be had the box does nothing: it is disabled and a
    // note beside it says why, whether that is known before the page is
    // built or after. The setting itself is kept.
    // The note tells a key held by another program from a desktop that has
    // no way to the key at all.
    void hotKeyAvailability_data()
    {
        QTest::addColumn<bool>("beforeCreate");
        // The state travels as an int and is cast back in the test, so the enum needs no meta-type
        // declaration to be a column.
        QTest::addColumn<int>("state");
        QTest::addColumn<QString>("note");
        const int unsupported = int(kx::HotKeyAvailability::State::Unsupported);
        const int taken = int(kx::HotKeyAvailability::State::Taken);
        const QString none = "Not available on this desktop: no X11 key grab, no global shortcuts portal.";
        const QString held = "Alt+F5 is taken by another program";
        QTest::newRow("no way, told before the page is built") << true << unsupported << none;
        QTest::newRow("no way, told after") << false << unsupported << none;
        QTest::newRow("taken, told before the page is built") << true << taken << held;
        QTest::newRow("taken, told after") << false << taken << held;
    }
    void hotKeyAvailability()
    {
        QFETCH(bool, beforeCreate);
        QFETCH(int, state);
        QFETCH(QString, note);
        fx->settings.bHotKey = 1;
        CPageSet page(*fx, KorvexPages(), nullptr);
        // Here the page has to pick the state up while it is being built. In the other rows it is
        // built with the key still available and has to follow the later change.
        if (beforeCreate)
            fx->hotKey.Set(kx::HotKeyAvailability::State(state));
        page.Create();
        if (!beforeCreate) {
            QVERIFY(page.Item<QCheckBox>(SetIds::IDC_HOT_KEY)->isEnabled());
            // The page has not been shown yet, so isVisible would be false for every child.
            // isHidden tells whether the note itself was hidden.
            QVERIFY(page.GetDlgItem(SetIds::IDC_HOT_KEY_NOTE)->isHidden());
            fx->hotKey.Set(kx::HotKeyAvailability::State(state));
        }
        QVERIFY(!page.Item<QCheckBox>(SetIds::IDC_HOT_KEY)->isEnabled());
        // The box is disabled but still checked: losing the key must not look like the user's
        // choice being cleared.
        QVERIFY(page.Item<QCheckBox>(SetIds::IDC_HOT_KEY)->isChecked());
        QVERIFY(!page.GetDlgItem(SetIds::IDC_HOT_KEY_NOTE)->isHidden());
        QCOMPARE(qobject_cast<QLabel*>(page.GetDlgItem(SetIds::IDC_HOT_KEY_NOTE))->text(), note);
        // The whole note is readable beside the box.
        page.show();
        QLabel* label = qobject_cast<QLabel*>(page.GetDlgItem(SetIds::IDC_HOT_KEY_NOTE));
        // Compares the width of the text with the room inside the label. On failure the label's
        // width is printed.
        QVERIFY2(label->fontMetrics().horizontalAdvance(note) <= label->contentsRect().width(),
                 qPrintable(QString::number(label->contentsRect().width())));
        // Getting the key back must undo both changes on the same page, with bHotKey still 1 after
        // the round trip.
        fx->hotKey.Set(kx::HotKeyAvailability::State::Available);
        QVERIFY(page.Item<QCheckBox>(SetIds::IDC_HOT_KEY)->isEnabled());
        QVERIFY(page.GetDlgItem(SetIds::IDC_HOT_KEY_NOTE)->isHidden());
        QCOMPARE(fx->settings.bHotKey, 1);
    }

    void autostartEntryWrittenAndRemovedAtOnce()
    {
        CPageSet page(*fx, KorvexPages(), nullptr);
        page.Create();
        QCheckBox* box = page.Item<QCheckBox>(SetIds::IDC_AUTO_RUN);
        // The click alone must write the entry; Apply is not pressed in this test.
        box->click();
        QCOMPARE(fx->settings.bStartUp, 1);
        QVERIFY(QFile::exists(entry()));
        QFile f(entry());
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QString text = QString::fromUtf8(f.readAll());
        QVERIFY(text.startsWith("[Desktop Entry]\n"));
        // The line breaks on both sides make this match a whole line. The path is expected
        // unchanged between the quotes, which holds while it has no character that needs escaping;
        // execQuoting covers those.
        QVERIFY2(text.contains("\nExec=\"" + QCoreApplication::applicationFilePath() + "\"\n"), qPrintable(text));
        QVERIFY(text.contains("\nType=Application\n"));
        // The entry is still open in f here. Removing it takes away only the name, so the open
        // file does not stand in the way.
        box->click();
        QCOMPARE(fx->settings.bStartUp, 0);
        QVERIFY(!QFile::exists(entry()));
        SetAutoRun(false); // a second clear is harmless
        QVERIFY(!QFile::exists(entry()));
    }

    // clang-format off
    void execQuoting_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("exec");
        QTest::newRow("plain") << "/opt/korvex/korvex" << "\"/opt/korvex/korvex\"";
        QTest::newRow("space") << "/home/a b/korvex" << "\"/home/a b/korvex\"";
        // Two layers of escaping meet here. Quoting puts a backslash before the dollar and the
        // inner quote, and the string rules of desktop files double that backslash. The path
        // /x/$y"z therefore becomes "/x/\\$y\\"z", outer quotes included.
        QTest::newRow("dollar and quote") << "/x/$y\"z" << "\"/x/\\\\$y\\\\\"z\"";
        // One backslash in the path becomes two by quoting and four by the string rules.
        QTest::newRow("backslash") << "/x\\y" << "\"/x\\\\\\\\y\"";
        // A percent sign starts a field code in an Exec line, so a literal one is doubled.
        QTest::newRow("percent") << "/x/100%" << "\"/x/100%%\"";
    }
    // clang-format on
    void execQuoting()
    {
        QFETCH(QString, path);
        QFETCH(QString, exec);
        QCOMPARE(QString::fromStdString(kx::DesktopExecValue(path.toStdString())), exec);
    }

    // An entry that cannot be written or removed: the page says so, and
    // the box and the setting show what the next log-on will do.
    // clang-format off
    void failedChangeSaysSoAndShowsWhatHolds_data()
    {
        // The last part of the path is made as a file and the parts before it as folders.
        // "autostart" thus puts a file where the folder belongs, while
        // "autostart/Korvex.desktop/x" makes the entry itself a folder that is not empty, which
        // can be neither overwritten nor unlinked.
        QTest::addColumn<QString>("blocker"); // what stands at autostart/ or the entry
        QTest::addColumn<bool>("wasOn");
        QTest::addColumn<QString>("message");
        QTest::newRow("a file in place of the folder") << "autostart" << false
            << "Korvex cannot start at log-on: %1 cannot be written (Not a directory).";
        QTest::newRow("a folder in place of the entry") << "autostart/Korvex.desktop/x" << false
            << "Korvex cannot start at log-on: %1 cannot be written (Is a directory).";
        QTest::newRow("an entry that cannot be removed") << "autostart/Korvex.desktop/x" << true
            << "Korvex will still start at log-on: %1 cannot be removed (Is a directory).";
    }
    // clang-format on
    void failedChangeSaysSoAndShowsWhatHolds()
    {
        QFETCH(QString, blocker);
        QFETCH(bool, wasOn);
        QFETCH(QString, message);
        QTemporaryDir blocked;
        QVERIFY(blocked.isValid());
        // Makes the folders above the blocker. For "autostart" that is the temporary folder
        // itself, which is already there, and mkpath still succeeds.
        QVERIFY(QDir(blocked.path()).mkpath(QFileInfo(blocked.filePath(blocker)).path()));
        QFile block(blocked.filePath(blocker));
        QVERIFY(block.open(QIODevice::WriteOnly));
        block.close();
        qputenv("XDG_CONFIG_HOME", blocked.path().toUtf8());
        fx->settings.bStartUp = wasOn;
        CPageSet page(*fx, KorvexPages(), nullptr);
        page.Create();
        QCheckBox* box = page.Item<QCheckBox>(SetIds::IDC_AUTO_RUN);
        // The last two rows have the same folder at the entry and differ only in bStartUp, so the
        // box has to show the setting and not whether something exists at that path.
        QCOMPARE(box->isChecked(), wasOn);
        box->click();
        // Put back before the checks, because a failing QCOMPARE returns at once and would leave
        // later tests pointed at a deleted folder.
        qputenv("XDG_CONFIG_HOME", xdg.path().toUtf8());
        // The click flipped the box, so the page must have flipped it back after the failure.
        // Setting the box back must not count as another change either: exactly one message is
        // expected below.
        QCOMPARE(box->isChecked(), wasOn);
        QCOMPARE(fx->settings.bStartUp, int(wasOn));
        QCOMPARE(fx->boxes.boxes.size(), size_t(1));
        QCOMPARE(QString::fromStdString(fx->boxes.boxes[0].text),
                 message.arg(blocked.filePath("autostart/Korvex.desktop")));
        QCOMPARE(fx->boxes.boxes[0].type, unsigned(kx::MB_ICONEXCLAMATION));
        // Nothing was left behind in the blocked place.
        QCOMPARE(QDir(blocked.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                 QStringList{"autostart"});
    }

    // A read-only autostart folder. Root writes there whatever the mode
    // says, so as root the entry is written by an unprivileged child that
    // owns the config folder, as the user would.
    void readOnlyAutostartFolder()
    {
        QTemporaryDir home;
        QVERIFY(home.isValid());
        QVERIFY(QDir(home.path()).mkdir("autostart"));
        const QByteArray folder = QFile::encodeName(home.filePath("autostart"));
        // Read and enter, but no write: the folder can be listed while no file can be created in
        // it.
        QCOMPARE(::chmod(folder.constData(), 0555), 0);
        // Set before the call, as SetAutostartEntry is given no folder and finds it through this
        // variable.
        qputenv("XDG_CONFIG_HOME", home.path().toUtf8());
        const QString answer = AutostartAsUser(home.path());
        // The variable and the mode are both restored before the first check that could leave the
        // function early.
        qputenv("XDG_CONFIG_HOME", xdg.path().toUtf8());
        ::chmod(folder.constData(), 0755);
        QCOMPARE(answer, QStringLiteral("0 Permission denied"));
        QVERIFY(!QFile::exists(home.filePath("autostart/Korvex.desktop")));
        // Hidden names are listed too, so a leftover temporary file would show up as well.
        QCOMPARE(QDir(home.filePath("autostart")).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                 QStringList());
    }

    void hotKeyAndPageFlagsChangeTheSettings()
    {
        CPageSet page(*fx, KorvexPages(), nullptr);
        page.Create();
        page.Item<QCheckBox>(SetIds::IDC_HOT_KEY)->click();
        QCOMPARE(fx->settings.bHotKey, 1);
        const int boxes[] = {SetIds::IDC_TIMER_PAGE, SetIds::IDC_HASH_PAGE, SetIds::IDC_DELETE_PAGE,
                             SetIds::IDC_MEDIA_PAGE};
        for (int id : boxes)
            page.Item<QCheckBox>(id)->click();
        QCOMPARE(fx->settings.bTimer, 0);
        QCOMPARE(fx->settings.bHash, 0);
        QCOMPARE(fx->settings.bDelete, 0);
        QCOMPARE(fx->settings.bMedia, 0);
        // A second click sets the flag again, so the box works in both directions.
        page.Item<QCheckBox>(SetIds::IDC_HASH_PAGE)->click();
        QCOMPARE(fx->settings.bHash, 1);
    }

    // The page boxes are the table's: each switches the key its row names,
    // and a box whose row is not in the table is disabled and switches
    // nothing.
    // clang-format off
    void pageBoxesFollowTheTable_data()
    {
        QTest::addColumn<int>("box");
        QTest::addColumn<QString>("key");
        QTest::addColumn<bool>("rowInTable");
        // The ids are cast because Qt Test checks the type of each value against its column, and
        // an enum is not an int there.
        QTest::newRow("timer")              << int(SetIds::IDC_TIMER_PAGE)  << "bTimer"  << true;
        QTest::newRow("hash")               << int(SetIds::IDC_HASH_PAGE)   << "bHash"   << true;
        QTest::newRow("delete")             << int(SetIds::IDC_DELETE_PAGE) << "bDelete" << true;
        QTest::newRow("media")              << int(SetIds::IDC_MEDIA_PAGE)  << "bMedia"  << true;
        QTest::newRow("hash row left out")  << int(SetIds::IDC_HASH_PAGE)   << "bHash"   << false;
        QTest::newRow("media row left out") << int(SetIds::IDC_MEDIA_PAGE)  << "bMedia"  << false;
    }
    // clang-format on
    void pageBoxesFollowTheTable()
    {
        QFETCH(int, box);
        QFETCH(QString, key);
        QFETCH(bool, rowInTable);
        PageTable table = KorvexPages();
        // The table is a copy, so dropping the row whose settingsBox is this box changes it for
        // this page only.
        if (!rowInTable)
            table.erase(std::remove_if(table.begin(), table.end(),
                                       [box](const PageRow& row) { return row.settingsBox == box; }),
                        table.end());
        const AppSettingKey* flag = FindAppSettingKey(key.toLatin1().constData());
        QVERIFY(flag);
        // A reference into the live settings through the key's member pointer, so the comparison
        // after the click reads the new value.
        int& setting = fx->settings.*(flag->field);
        CPageSet page(*fx, table, nullptr);
        page.Create();
        // The flag is 1 in every row, yet a box without its row must show unchecked: the table
        // decides before the setting does.
        QCOMPARE(page.Item<QCheckBox>(box)->isChecked(), rowInTable);
        QCOMPARE(page.Item<QCheckBox>(box)->isEnabled(), rowInTable);
        // click does nothing on a disabled button, so without the row the flag has to stay 1.
        page.Item<QCheckBox>(box)->click();
        QCOMPARE(setting, rowInTable ? 0 : 1);
        // The other page switches are untouched.
        int on = 0;
        for (const char* other : {"bTimer", "bHash", "bDelete", "bMedia"})
            on += fx->settings.*(FindAppSettingKey(other)->field);
        // All four flags start at 1. With the row the clicked one drops to 0 and the sum is 3;
        // without it the sum stays 4. Together with the check on setting, this shows the other
        // three are still on.
        QCOMPARE(on, rowInTable ? 3 : 4);
    }

    void groupBoxesWidenWithThePage()
    {
        CPageSet page(*fx, KorvexPages(), nullptr);
        page.Create();
        page.show();
        QWidget* normal = page.GetDlgItem(SetIds::IDC_NORMAL_GROUP);
        QWidget* box = page.GetDlgItem(SetIds::IDC_AUTO_RUN);
        const QRect before = normal->geometry();
        const QRect boxBefore = box->geometry();
        page.resize(page.width() + 40, page.height() + 30);
        // Only the right edge moves, by the 40 pixels the page gained. The 30 extra pixels of
        // height must not reach the group box, and the check box keeps its place and size.
        QCOMPARE(normal->geometry(), before.adjusted(0, 0, 40, 0));
        QCOMPARE(box->geometry(), boxBefore);
    }

    // Apply leaves the ending and the new start to the application.
    void applyAsksForARestart()
    {
        CPageSet page(*fx, KorvexPages(), nullptr);
        page.Create();
        page.Item<QPushButton>(SetIds::IDC_APPLY)->click();
        // The fake application only counts the request, so the test can go on after Apply. One
        // press must ask exactly once, and without a message box.
        QCOMPARE(fx->application.restarts, 1);
        QVERIFY(fx->boxes.boxes.empty());
    }
};

// Supplies main with the application object that widgets need. The moc output is included after it
// because a class with Q_OBJECT is defined in this source file and not in a header.
QTEST_MAIN(TestPageSet)
#include "tst_pageset.moc"
