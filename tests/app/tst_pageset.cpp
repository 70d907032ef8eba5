#include "app/PageSet.h"
#include "base/Utils.h"
#include "platform/Autostart.h"
#include "res/ids/SetIds.h"
#include "tests/common/FakeContext.h"

#include <QCheckBox>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>
#include <algorithm>

class TestPageSet : public QObject {
    Q_OBJECT
    QTemporaryDir xdg;
    std::unique_ptr<FakeContext> fx;
    QString entry() const { return xdg.filePath("autostart/Korvex.desktop"); }

private slots:
    void initTestCase()
    {
        // Never the user's real autostart folder.
        qputenv("XDG_CONFIG_HOME", xdg.path().toUtf8());
        QCOMPARE(QString::fromStdString(kx::AutostartEntryPath()), entry());
    }

    void init()
    {
        fx = std::make_unique<FakeContext>();
        AppSettingsRecord& s = fx->settings;
        s = AppSettingsRecord{};
        s.bTimer = s.bHash = s.bDelete = s.bMedia = s.bSet = s.bAbout = 1;
    }

    void showsTheSettings()
    {
        fx->settings.bHotKey = 1;
        fx->settings.bDelete = 0;
        CPageSet page(*fx, KorvexPages(), nullptr);
        page.Create();
        QVERIFY(page.Item<QCheckBox>(1060)->isChecked());
        QVERIFY(!page.Item<QCheckBox>(1059)->isChecked());
        QVERIFY(page.Item<QCheckBox>(1061)->isChecked());
        QVERIFY(!page.Item<QCheckBox>(1063)->isChecked());
        QCOMPARE(page.Item<QCheckBox>(1060)->text(), QStringLiteral("Show/Hide use hot key \"Alt+F5\""));
    }

    // Where Alt+F5 cannot be had the box does nothing: it is disabled and a
    // note beside it says why, whether that is known before the page is
    // built or after. The setting itself is kept.
    void hotKeyAvailability_data()
    {
        QTest::addColumn<bool>("beforeCreate");
        QTest::newRow("told before the page is built") << true;
        QTest::newRow("told after") << false;
    }
    void hotKeyAvailability()
    {
        QFETCH(bool, beforeCreate);
        fx->settings.bHotKey = 1;
        CPageSet page(*fx, KorvexPages(), nullptr);
        if (beforeCreate)
            fx->hotKey.Set(false);
        page.Create();
        if (!beforeCreate) {
            QVERIFY(page.Item<QCheckBox>(1060)->isEnabled());
            QVERIFY(page.GetDlgItem(1090)->isHidden());
            fx->hotKey.Set(false);
        }
        QVERIFY(!page.Item<QCheckBox>(1060)->isEnabled());
        QVERIFY(page.Item<QCheckBox>(1060)->isChecked());
        QVERIFY(!page.GetDlgItem(1090)->isHidden());
        QCOMPARE(qobject_cast<QLabel*>(page.GetDlgItem(1090))->text(),
                 QString("Not available on this desktop: no X11 key grab, no global shortcuts portal."));
        fx->hotKey.Set(true);
        QVERIFY(page.Item<QCheckBox>(1060)->isEnabled());
        QVERIFY(page.GetDlgItem(1090)->isHidden());
        QCOMPARE(fx->settings.bHotKey, 1);
    }

    void autostartEntryWrittenAndRemovedAtOnce()
    {
        CPageSet page(*fx, KorvexPages(), nullptr);
        page.Create();
        QCheckBox* box = page.Item<QCheckBox>(1059);
        box->click();
        QCOMPARE(fx->settings.bStartUp, 1);
        QVERIFY(QFile::exists(entry()));
        QFile f(entry());
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QString text = QString::fromUtf8(f.readAll());
        QVERIFY(text.startsWith("[Desktop Entry]\n"));
        QVERIFY2(text.contains("\nExec=\"" + QCoreApplication::applicationFilePath() + "\"\n"), qPrintable(text));
        QVERIFY(text.contains("\nType=Application\n"));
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
        QTest::newRow("dollar and quote") << "/x/$y\"z" << "\"/x/\\\\$y\\\\\"z\"";
        QTest::newRow("backslash") << "/x\\y" << "\"/x\\\\\\\\y\"";
        QTest::newRow("percent") << "/x/100%" << "\"/x/100%%\"";
    }
    // clang-format on
    void execQuoting()
    {
        QFETCH(QString, path);
        QFETCH(QString, exec);
        QCOMPARE(QString::fromStdString(kx::DesktopExecValue(path.toStdString())), exec);
    }

    void failedWriteKeepsTheChoice()
    {
        // A file where the folder should be: the entry cannot be written.
        QTemporaryDir blocked;
        QFile block(blocked.filePath("autostart"));
        QVERIFY(block.open(QIODevice::WriteOnly));
        block.close();
        qputenv("XDG_CONFIG_HOME", blocked.path().toUtf8());
        CPageSet page(*fx, KorvexPages(), nullptr);
        page.Create();
        page.Item<QCheckBox>(1059)->click();
        QCOMPARE(fx->settings.bStartUp, 1);
        QVERIFY(page.Item<QCheckBox>(1059)->isChecked());
        qputenv("XDG_CONFIG_HOME", xdg.path().toUtf8());
    }

    void hotKeyAndPageFlagsChangeTheSettings()
    {
        CPageSet page(*fx, KorvexPages(), nullptr);
        page.Create();
        page.Item<QCheckBox>(1060)->click();
        QCOMPARE(fx->settings.bHotKey, 1);
        const int boxes[] = {1061, 1062, 1063, 1064};
        for (int id : boxes)
            page.Item<QCheckBox>(id)->click();
        QCOMPARE(fx->settings.bTimer, 0);
        QCOMPARE(fx->settings.bHash, 0);
        QCOMPARE(fx->settings.bDelete, 0);
        QCOMPARE(fx->settings.bMedia, 0);
        page.Item<QCheckBox>(1062)->click();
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
        if (!rowInTable)
            table.erase(std::remove_if(table.begin(), table.end(),
                                       [box](const PageRow& row) { return row.settingsBox == box; }),
                        table.end());
        const AppSettingKey* flag = FindAppSettingKey(key.toLatin1().constData());
        QVERIFY(flag);
        int& setting = fx->settings.*(flag->field);
        CPageSet page(*fx, table, nullptr);
        page.Create();
        QCOMPARE(page.Item<QCheckBox>(box)->isChecked(), rowInTable);
        QCOMPARE(page.Item<QCheckBox>(box)->isEnabled(), rowInTable);
        page.Item<QCheckBox>(box)->click();
        QCOMPARE(setting, rowInTable ? 0 : 1);
        // The other page switches are untouched.
        int on = 0;
        for (const char* other : {"bTimer", "bHash", "bDelete", "bMedia"})
            on += fx->settings.*(FindAppSettingKey(other)->field);
        QCOMPARE(on, rowInTable ? 3 : 4);
    }

    void groupBoxesWidenWithThePage()
    {
        CPageSet page(*fx, KorvexPages(), nullptr);
        page.Create();
        page.show();
        QWidget* normal = page.GetDlgItem(1057);
        QWidget* box = page.GetDlgItem(1059);
        const QRect before = normal->geometry();
        const QRect boxBefore = box->geometry();
        page.resize(page.width() + 40, page.height() + 30);
        QCOMPARE(normal->geometry(), before.adjusted(0, 0, 40, 0));
        QCOMPARE(box->geometry(), boxBefore);
    }

    // Apply leaves the ending and the new start to the application.
    void applyAsksForARestart()
    {
        CPageSet page(*fx, KorvexPages(), nullptr);
        page.Create();
        page.Item<QPushButton>(1089)->click();
        QCOMPARE(fx->application.restarts, 1);
        QVERIFY(fx->boxes.boxes.empty());
    }
};

QTEST_MAIN(TestPageSet)
#include "tst_pageset.moc"
