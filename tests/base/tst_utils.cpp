// SPDX-FileCopyrightText: 2024-2026 The Korvex developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "base/Utils.h"
#include "platform/DialogBuilder.h"

#include <QWidget>
#include <QtTest>

// Checks the helpers that move controls when a window is resized, split and join paths, and group
// digits. Most tests come in pairs: a function ending in _data fills a table, and Qt Test calls
// the slot of the same name once for each row. The anchor tests work on real widgets and pass the
// last known size in and out of the call, so they can see both the new geometry and what was
// recorded. Output strings start with a marker text to show whether a helper overwrites them or
// leaves them alone.
class TestUtils : public QObject {
    Q_OBJECT
private slots:
    // Expected values follow from the change in window size. Going from 200x100 to 250x130 gives
    // 50 and 30: moving adds them to the position, so x goes from 10 to 60, and sizing adds them
    // to the extent, so the width goes from 50 to 100.
    void anchor_data()
    {
        QTest::addColumn<int>("flags");
        QTest::addColumn<int>("percent");
        QTest::addColumn<int>("sizeType");
        QTest::addColumn<QSize>("newSize");
        QTest::addColumn<QRect>("expected");
        QTest::addColumn<QSize>("recorded");
        // The control starts at 10,20 50x30 in a 200x100 window.
        QTest::newRow("move x") << int(ANCHOR_MOVE_X) << 100 << 0 << QSize(250, 130) << QRect(60, 20, 50, 30)
                                << QSize(250, 130);
        QTest::newRow("move y") << int(ANCHOR_MOVE_Y) << 100 << 0 << QSize(250, 130) << QRect(10, 50, 50, 30)
                                << QSize(250, 130);
        QTest::newRow("move xy") << int(ANCHOR_MOVE_XY) << 100 << 0 << QSize(250, 130) << QRect(60, 50, 50, 30)
                                 << QSize(250, 130);
        QTest::newRow("size x") << int(ANCHOR_SIZE_X) << 100 << 0 << QSize(250, 130) << QRect(10, 20, 100, 30)
                                << QSize(250, 130);
        QTest::newRow("size y") << int(ANCHOR_SIZE_Y) << 100 << 0 << QSize(250, 130) << QRect(10, 20, 50, 60)
                                << QSize(250, 130);
        QTest::newRow("move down, widen") << int(ANCHOR_MOVE_Y | ANCHOR_SIZE_X) << 100 << 0 << QSize(250, 130)
                                          << QRect(10, 50, 100, 30) << QSize(250, 130);
        // The change is -10 and -5, so 50x30 becomes 40x25.
        QTest::newRow("shrinking") << int(ANCHOR_SIZE_XY) << 100 << 0 << QSize(190, 95) << QRect(10, 20, 40, 25)
                                   << QSize(190, 95);
        // Half of -1 is -0.5, which becomes 0, so x stays at 10. The new width is recorded all the
        // same, so the lost half is not made up later.
        QTest::newRow("half, truncated toward zero")
            << int(ANCHOR_MOVE_X) << 50 << 0 << QSize(199, 100) << QRect(10, 20, 50, 30) << QSize(199, 100);
        // Half of -3 is -1.5 and becomes -1, which puts x at 9; rounding down would give 8.
        QTest::newRow("half of -3 is -1")
            << int(ANCHOR_MOVE_X) << 50 << 0 << QSize(197, 100) << QRect(9, 20, 50, 30) << QSize(197, 100);
        // The old size stays recorded, so the next change is still measured from 200x100.
        QTest::newRow("minimised changes nothing") << int(ANCHOR_SIZE_XY) << 100 << int(SIZE_MINIMIZED) << QSize(0, 0)
                                                   << QRect(10, 20, 50, 30) << QSize(200, 100);
        QTest::newRow("other mode values ignored")
            << 0x303 << 100 << 0 << QSize(250, 130) << QRect(10, 20, 50, 30) << QSize(250, 130);
        // The control stays put, but the new size is recorded as it is for a valid row.
        QTest::newRow("percent over 100 skips the row")
            << int(ANCHOR_SIZE_XY) << 101 << 0 << QSize(250, 130) << QRect(10, 20, 50, 30) << QSize(250, 130);
    }
    void anchor()
    {
        QFETCH(int, flags);
        QFETCH(int, percent);
        QFETCH(int, sizeType);
        QFETCH(QSize, newSize);
        QFETCH(QRect, expected);
        QFETCH(QSize, recorded);
        QWidget window;
        window.resize(200, 100);
        QWidget child(&window);
        // The table refers to controls by number, and this object name is what ties the child to
        // number 7.
        child.setObjectName(kx::ControlName(7));
        child.setGeometry(10, 20, 50, 30);
        // No child carries number 99. That row must be passed over without disturbing the first
        // one or the return value.
        const AnchorEntry table[] = {{7, flags, percent, percent}, {99, ANCHOR_SIZE_X, 100, 100}};
        int lastW = 200, lastH = 100;
        QCOMPARE(AnchorControls(table, 2, sizeType, newSize.width(), newSize.height(), lastW, lastH, &window), 1);
        QCOMPARE(child.geometry(), expected);
        QCOMPARE(QSize(lastW, lastH), recorded);
    }

    // If minimising were recorded as 0x0, the restore would count as a growth of 130 and give a
    // width of 140. With 100 kept, the growth is 30 and the width 40.
    void restoreAfterMinimiseAppliesTheWholeChange()
    {
        QWidget window;
        QWidget child(&window);
        child.setObjectName(kx::ControlName(1));
        child.setGeometry(0, 0, 10, 10);
        const AnchorEntry table[] = {{1, ANCHOR_SIZE_X, 100, 100}};
        int w = 100, h = 100;
        AnchorControls(table, 1, SIZE_MINIMIZED, 0, 0, w, h, &window);
        AnchorControls(table, 1, SIZE_RESTORED, 130, 100, w, h, &window);
        QCOMPARE(child.width(), 40);
    }

    void anchorWithoutTableOrWindow()
    {
        int w = 1, h = 2;
        // The count of 3 does not match the null table on purpose: nothing may be read from it,
        // and the last size must stay as it was.
        QCOMPARE(AnchorControls(nullptr, 3, 0, 50, 50, w, h, nullptr), 1);
        QCOMPARE(w, 1);
        QCOMPARE(h, 2);
    }

    // clang-format off
    void pathDir_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("dir");
        QTest::addColumn<int>("length");
        // The length is that of the folder part without its separator, here the 11 characters of
        // /opt/korvex.
        QTest::newRow("file in folder") << "/opt/korvex/korvex" << "/opt/korvex" << 11;
        QTest::newRow("backslashes") << "C:\\a\\b.exe" << "C:\\a" << 4;
        QTest::newRow("mixed, last wins") << "a\\b/c" << "a\\b" << 3;
        // A separator at the very start leaves an empty folder, whereas GetParentPath keeps the
        // slash for such a path.
        QTest::newRow("only separator first") << "/korvex" << "" << 0;
        QTest::newRow("bare name") << "korvex" << "" << 0;
        QTest::newRow("empty") << "" << "" << 0;
    }
    // clang-format on
    void pathDir()
    {
        QFETCH(QString, path);
        QFETCH(QString, dir);
        QFETCH(int, length);
        // The old content must be gone even when the result is empty.
        std::string out = "junk";
        QCOMPARE(GetPathDir(out, path.toStdString()), length);
        QCOMPARE(QString::fromStdString(out), dir);
    }

    // clang-format off
    void parentAndFileName_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("parent");
        QTest::addColumn<QString>("name");
        QTest::newRow("nested") << "/home/u/x.tmp" << "/home/u" << "x.tmp";
        QTest::newRow("in root keeps the slash") << "/x" << "/" << "x";
        // Without a slash the parent output is not touched, so the caller's earlier text comes
        // back, while the name is the whole input.
        QTest::newRow("no slash") << "x.tmp" << "unchanged" << "x.tmp";
        QTest::newRow("trailing slash") << "/a/b/" << "/a/b" << "";
    }
    // clang-format on
    void parentAndFileName()
    {
        QFETCH(QString, path);
        QFETCH(QString, parent);
        QFETCH(QString, name);
        std::string p = "unchanged", n = "junk";
        QCOMPARE(QString::fromStdString(GetParentPath(path.toStdString(), p)), parent);
        QCOMPARE(QString::fromStdString(GetFileName(path.toStdString(), n)), name);
    }

    // clang-format off
    void groupDigits_data()
    {
        QTest::addColumn<QString>("in");
        QTest::addColumn<QString>("out");
        QTest::newRow("empty") << "" << "";
        QTest::newRow("two") << "12" << "12";
        QTest::newRow("three") << "123" << "123";
        QTest::newRow("four") << "1234" << "1,234";
        QTest::newRow("six") << "123456" << "123,456";
        QTest::newRow("seven") << "1234567" << "1,234,567";
        // The largest unsigned 64-bit number has 20 digits: a first group of two, then six groups
        // of three, so six commas.
        QTest::newRow("64-bit") << "18446744073709551615" << "18,446,744,073,709,551,615";
    }
    // clang-format on
    void groupDigits()
    {
        QFETCH(QString, in);
        QFETCH(QString, out);
        std::string s = in.toStdString();
        QCOMPARE(QString::fromStdString(GroupDigits(s)), out);
        // The string passed in is changed in place as well as returned, so both are compared.
        QCOMPARE(QString::fromStdString(s), out);
    }

    // clang-format off
    void joinPath_data()
    {
        QTest::addColumn<QString>("dir");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("joined");
        QTest::newRow("plain") << "/opt/k" << "config/config.xml" << "/opt/k/config/config.xml";
        QTest::newRow("root") << "/" << "x" << "/x";
        // A folder that already ends in a slash gets no second one.
        QTest::newRow("trailing slash") << "/a/" << "b" << "/a/b";
    }
    // clang-format on
    void joinPath()
    {
        QFETCH(QString, dir);
        QFETCH(QString, name);
        QFETCH(QString, joined);
        QCOMPARE(QString::fromStdString(JoinPath(dir.toStdString(), name.toStdString())), joined);
    }

    void exeDirIsThisTestsFolder()
    {
        QCOMPARE(QString::fromStdString(GetExeDir()), QCoreApplication::applicationDirPath());
    }
};

// Since Qt Widgets is in use, this creates a QApplication before the slots run; the widgets above
// and applicationDirPath both need it.
QTEST_MAIN(TestUtils)
#include "tst_utils.moc"
