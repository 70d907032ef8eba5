// SPDX-FileCopyrightText: 2024-2026 The Korvex developers
// SPDX-License-Identifier: GPL-3.0-or-later
// Apply's restart keeps the window: its place and size, the page shown and
// what was typed on the hash page reach the new process through its
// environment, never through the settings files.
#include "app/KorvexApp.h"
#include "app/PageSet.h"
#include "app/PageTable.h"
#include "app/RestartState.h"
#include "res/Templates.h"
#include "res/ids/HashIds.h"
#include "res/ids/SetIds.h"
#include "tests/common/AppFolders.h"
#include "tests/common/PlaceholderPage.h"
#include "tests/common/StandInPages.h"
#include "tests/common/TestHooks.h"

#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>

#include <functional>

namespace {
// Stand-ins built from the real templates; the settings page is the real
// one, whose Apply asks the application for the restart.
PageTable placeholders()
{
    return WithMaker(KorvexPages(), [](int id, const kx::AppContext& context, QWidget* parent) -> CPageBase* {
        if (id == IDD_SET)
            return new CPageSet(context, KorvexPages(), parent);
        return new CPlaceholderPage(context, id, nullptr, parent);
    });
}

CKorvexDlg* mainWindow()
{
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* d = qobject_cast<CKorvexDlg*>(w); d && d->isVisible())
            return d;
    return nullptr;
}

QLineEdit* hashBox(CKorvexDlg* dlg, int id)
{
    return qobject_cast<QLineEdit*>(kx::FindControl(dlg->Page(ID_PAGE_HASH), id));
}

QString readAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

// Runs one start of the application in exeDir; during the run, once the
// window is up, does what the user does. A run not ended within 10 s fails.
bool RunOnce(CKorvexApp& app, const std::function<void(CKorvexDlg*)>& user)
{
    bool stuck = false, acted = false;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        CKorvexDlg* dlg = mainWindow();
        if (!dlg || acted)
            return;
        acted = true;
        user(dlg);
    });
    poll.start(20);
    QTimer watchdog;
    watchdog.setSingleShot(true);
    QObject::connect(&watchdog, &QTimer::timeout, [&] {
        stuck = true;
        if (CKorvexDlg* dlg = mainWindow())
            dlg->EndDialog(kx::IDCANCEL);
    });
    watchdog.start(10000);
    app.InitInstance();
    app.ExitInstance();
    return acted && !stuck;
}
} // namespace

class TestRestart : public QObject {
    Q_OBJECT
    QTemporaryDir runtime;

private slots:
    void initTestCase() { UseAsRuntimeFolder(runtime); }

    // What one process writes the next reads back whole; a damaged or
    // hand-made value gives no more than it says.
    // clang-format off
    void stateTravelsWhole_data()
    {
        QTest::addColumn<QByteArray>("encoded");
        QTest::addColumn<QRect>("frame");
        QTest::addColumn<bool>("maximized");
        QTest::addColumn<int>("page");
        QTest::addColumn<QStringList>("texts"); // "template control text"
        QTest::newRow("nothing") << QByteArray() << QRect() << false << 0 << QStringList();
        QTest::newRow("place, page, texts")
            << RestartState{QRect(151, 170, 900, 600), false, int(ID_PAGE_SET),
                            {{IDD_HASH, HashIds::IDC_INPUT, "/tmp/a b.iso"}, {IDD_HASH, HashIds::IDC_COMPARE, "e3b0"}}}
                   .Encode()
            << QRect(151, 170, 900, 600) << false << int(ID_PAGE_SET)
            << QStringList{"106 1032 /tmp/a b.iso", "106 1081 e3b0"};
        QTest::newRow("text with new lines and other scripts")
            << RestartState{{}, false, 0, {{IDD_HASH, HashIds::IDC_INPUT, "line\nframe 1 2 3 4 0\n\u00e9\u6f22"}}}.Encode()
            << QRect() << false << 0 << QStringList{"106 1032 line\nframe 1 2 3 4 0\n\u00e9\u6f22"};
        QTest::newRow("maximized, left of the first screen")
            << RestartState{QRect(-1200, 40, 640, 480), true, 0, {}}.Encode()
            << QRect(-1200, 40, 640, 480) << true << 0 << QStringList();
        QTest::newRow("a text too long to carry is left out")
            << RestartState{{}, false, 0, {{IDD_HASH, HashIds::IDC_INPUT, QString(RestartState::kMaxText + 1, 'x')}}}.Encode()
            << QRect() << false << 0 << QStringList();
        QTest::newRow("damaged lines are skipped")
            << QByteArray("frame 1 2 0 5 0\nframe 1 2\npage x\ntext 106 1032 !!!\nwhat 1\npage 1130\n")
            << QRect() << false << 1130 << QStringList();
        QTest::newRow("a size no window has") << QByteArray("frame 0 0 99999999 600 0\n") << QRect() << false << 0
                                              << QStringList();
    }
    // clang-format on
    void stateTravelsWhole()
    {
        QFETCH(QByteArray, encoded);
        QFETCH(QRect, frame);
        QFETCH(bool, maximized);
        QFETCH(int, page);
        QFETCH(QStringList, texts);
        const RestartState s = RestartState::Decode(encoded);
        QCOMPARE(s.frame, frame);
        QCOMPARE(s.maximized, maximized);
        QCOMPARE(s.page, page);
        QStringList got;
        for (const KeptText& t : s.texts)
            got << QStringLiteral("%1 %2 %3").arg(t.templateId).arg(t.controlId).arg(t.text);
        QCOMPARE(got, texts);
    }

    // Apply through the real settings page and the application's restart:
    // the next start, handed what this one left, shows the window where it
    // was, on the page it was, with the hash page's boxes as typed.
    void applyKeepsTheWindow()
    {
        QTemporaryDir exeDir;
        QVERIFY(QFile::copy(QCoreApplication::applicationDirPath() + "/../bin/libplosk.so",
                            exeDir.filePath("libplosk.so")));
        const QRect place(151, 170, 900, 600);
        QByteArray handed;
        {
            CKorvexApp app(exeDir.path().toStdString(), placeholders());
            QVERIFY(RunOnce(app, [&](CKorvexDlg* dlg) {
                dlg->resize(place.size());
                dlg->move(place.topLeft());
                dlg->ShowPage(ID_PAGE_HASH);
                QTest::keyClicks(hashBox(dlg, HashIds::IDC_INPUT), "typed text");
                QTest::keyClicks(hashBox(dlg, HashIds::IDC_COMPARE), "ab12");
                dlg->ShowPage(ID_PAGE_SET);
                qobject_cast<QPushButton*>(kx::FindControl(dlg->Page(ID_PAGE_SET), SetIds::IDC_APPLY))->click();
            }));
            QVERIFY(app.RestartRequested());
            handed = app.StateForRestart().Encode();
        }
        // Not a setting: nothing of it is in the settings files.
        for (const QString& f : QDir(exeDir.filePath("config")).entryList(QDir::Files))
            QVERIFY2(!readAll(exeDir.filePath("config/" + f)).contains("typed text"), qPrintable(f));

        // The new process finds it in its environment and takes it out.
        qputenv(RestartState::kVariable, handed);
        CKorvexApp next(exeDir.path().toStdString(), placeholders());
        next.SetRestartState(RestartState::Take());
        QVERIFY(!qEnvironmentVariableIsSet(RestartState::kVariable));
        QRect shownAt;
        int shownPage = -1;
        QString input, compare;
        QVERIFY(RunOnce(next, [&](CKorvexDlg* dlg) {
            shownAt = QRect(dlg->pos(), dlg->size());
            shownPage = dlg->CurrentPage();
            dlg->ShowPage(ID_PAGE_HASH); // built only now: the texts wait for it
            input = hashBox(dlg, HashIds::IDC_INPUT)->text();
            compare = hashBox(dlg, HashIds::IDC_COMPARE)->text();
            dlg->close();
        }));
        QCOMPARE(shownAt, place);
        const PageRow* set = nullptr;
        for (const PageRow& row : KorvexPages())
            if (row.command == ID_PAGE_SET)
                set = &row;
        QCOMPARE(shownPage, set->number);
        QCOMPARE(input, QStringLiteral("typed text"));
        QCOMPARE(compare, QStringLiteral("ab12"));
        // Ended by its close box, not by Apply: nothing to hand on.
        QVERIFY(!next.RestartRequested());
    }
};

QTEST_MAIN(TestRestart)
#include "tst_restart.moc"
