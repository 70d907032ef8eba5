// SPDX-FileCopyrightText: 2024-2026 The Korvex developers
// SPDX-License-Identifier: GPL-3.0-or-later
// Every way Korvex ends runs the pages' close and then writes config.xml,
// also when a termination request meets open dialogs and message boxes.
#include "app/KorvexApp.h"
#include "app/PageSet.h"
#include "app/PageTable.h"
#include "base/AppSettings.h"
#include "platform/MessageBox.h"
#include "res/Templates.h"
#include "res/ids/SetIds.h"
#include "tests/common/AppFolders.h"
#include "tests/common/PlaceholderPage.h"
#include "tests/common/StandInPages.h"

#include <QFile>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>
#include <csignal>
#include <unistd.h>

namespace {
std::vector<int> closed;

// Each close counts into a settings value, so config.xml shows whether the
// pages closed before it was written.
void recordClose(AppSettingsRecord& settings, int templateId)
{
    closed.push_back(templateId);
    settings.setnum = int(closed.size());
}

class RecordingPage : public CPlaceholderPage {
public:
    RecordingPage(const kx::AppContext& context, int id, QWidget* parent)
        : CPlaceholderPage(context, id, nullptr, parent), id(id)
    {
    }
    void OnClose() override { recordClose(Settings(), id); }
    int id;
};

class RecordingSetPage : public CPageSet {
public:
    using CPageSet::CPageSet;
    void OnClose() override { recordClose(Settings(), IDD_SET); }
};

// The real table, with pages that record their close; the settings page is
// the real one, whose Apply asks the application for the restart.
PageTable recordingPages()
{
    return WithMaker(KorvexPages(), [](int id, const kx::AppContext& context, QWidget* parent) -> CPageBase* {
        if (id == IDD_SET)
            return new RecordingSetPage(context, KorvexPages(), parent);
        return new RecordingPage(context, id, parent);
    });
}

CKorvexDlg* mainWindow()
{
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* d = qobject_cast<CKorvexDlg*>(w))
            return d;
    return nullptr;
}

// What the modal steps of a way out answered.
struct Answers {
    int dialog = -100;
    int box = -100;
    int laterBox = -100;
};

enum Way {
    CloseBox,
    TrayExit,
    Sigterm,
    Sigint,
    Sighup,
    SigtermInBox,
    SigtermInDialogAndBox,
    SigtermThenLaterBox,
    Apply
};

void terminate(int sig)
{
    ::kill(::getpid(), sig);
}

void takeWayOut(Way way, Answers& answers)
{
    CKorvexDlg* dlg = mainWindow();
    // A user who has opened every page: each has something to save.
    for (int page : {ID_PAGE_HASH, ID_PAGE_DELETE, ID_PAGE_MEDIA, ID_PAGE_SET, ID_PAGE_ABOUT, ID_PAGE_TIME})
        dlg->ShowPage(page);
    switch (way) {
    case CloseBox: dlg->close(); break;
    case TrayExit: dlg->OnCommand(ID_TRAY_EXIT); break;
    case Sigterm: terminate(SIGTERM); break;
    case Sigint: terminate(SIGINT); break;
    case Sighup: terminate(SIGHUP); break;
    case SigtermInBox:
        QTimer::singleShot(50, [] { terminate(SIGTERM); });
        answers.box = kx::DesktopMessageBox().Show(dlg, "Delete?", "Korvex", kx::MB_YESNO | kx::MB_ICONQUESTION);
        break;
    case SigtermInDialogAndBox: {
        QDialog dialog(dlg);
        QTimer::singleShot(50, &dialog, [&] {
            QTimer::singleShot(50, [] { terminate(SIGTERM); });
            answers.box = kx::DesktopMessageBox().Show(&dialog, "Sure?", "Korvex", kx::MB_OKCANCEL);
        });
        answers.dialog = dialog.exec();
        break;
    }
    case SigtermThenLaterBox:
        QTimer::singleShot(50, [] { terminate(SIGTERM); });
        answers.box = kx::DesktopMessageBox().Show(dlg, "First", "Korvex", kx::MB_OK);
        // A page goes on after its box and asks again: the request stands.
        answers.laterBox = kx::DesktopMessageBox().Show(dlg, "Second", "Korvex", kx::MB_OKCANCEL);
        break;
    case Apply:
        if (auto* apply = qobject_cast<QPushButton*>(kx::FindControl(dlg->Page(ID_PAGE_SET), SetIds::IDC_APPLY)))
            apply->click();
        break;
    }
}

} // namespace

class TestShutdown : public QObject {
    Q_OBJECT
    QTemporaryDir runtime;

private slots:
    void initTestCase() { UseAsRuntimeFolder(runtime); }

    // Apply is the last row: its posted quit ends every later event loop of
    // this process.
    void everyWayOutClosesThePagesThenSaves_data()
    {
        QTest::addColumn<int>("way");
        QTest::addColumn<int>("dialog");
        QTest::addColumn<int>("box");
        QTest::addColumn<int>("laterBox");
        const int none = -100;
        QTest::newRow("close box") << int(CloseBox) << none << none << none;
        QTest::newRow("tray Exit") << int(TrayExit) << none << none << none;
        QTest::newRow("SIGTERM") << int(Sigterm) << none << none << none;
        QTest::newRow("SIGINT") << int(Sigint) << none << none << none;
        QTest::newRow("SIGHUP (its terminal closed)") << int(Sighup) << none << none << none;
        QTest::newRow("SIGTERM over a yes/no box") << int(SigtermInBox) << none << int(kx::IDNO) << none;
        QTest::newRow("SIGTERM over a box on a dialog")
            << int(SigtermInDialogAndBox) << int(QDialog::Rejected) << int(kx::IDCANCEL) << none;
        QTest::newRow("SIGTERM, then a page opens another box")
            << int(SigtermThenLaterBox) << none << int(kx::IDCANCEL) << int(kx::IDCANCEL);
        QTest::newRow("Apply") << int(Apply) << none << none << none;
    }
    void everyWayOutClosesThePagesThenSaves()
    {
        QFETCH(int, way);
        QFETCH(int, dialog);
        QFETCH(int, box);
        QFETCH(int, laterBox);
        QTemporaryDir exeDir;
        QVERIFY(QFile::copy(QCoreApplication::applicationDirPath() + "/../bin/libplosk.so",
                            exeDir.filePath("libplosk.so")));
        closed.clear();
        Answers answers;
        bool stuck = false;
        QTimer::singleShot(100, [&] { takeWayOut(Way(way), answers); });
        // A way out that does not end the run within 10 s fails the row; the
        // fallback cancels what is open so the test itself ends.
        QTimer watchdog;
        watchdog.setSingleShot(true);
        connect(&watchdog, &QTimer::timeout, [&] {
            stuck = true;
            for (QWidget* w : QApplication::topLevelWidgets())
                if (auto* d = qobject_cast<QDialog*>(w); d && d->isVisible())
                    d->done(QDialog::Rejected);
            if (CKorvexDlg* dlg = mainWindow())
                dlg->EndDialog(kx::IDCANCEL);
            watchdog.start(1000);
        });
        watchdog.start(10000);

        CKorvexApp app(exeDir.path().toStdString(), recordingPages());
        app.InitInstance();
        QCOMPARE(app.ExitInstance(), 0);
        watchdog.stop();
        const bool restart = app.RestartRequested();

        QVERIFY2(!stuck, "the way out did not end the run");
        QCOMPARE(answers.dialog, dialog);
        QCOMPARE(answers.box, box);
        QCOMPARE(answers.laterBox, laterBox);
        QCOMPARE(closed, (std::vector<int>{IDD_TIME, IDD_HASH, IDD_DELFILE, IDD_MEDIA, IDD_SET, IDD_ABOUT}));
        QVERIFY2(ReadPortableConfig(exeDir).contains("<setnum>6</setnum>"),
                 "config.xml was written before the pages closed");
        QCOMPARE(restart, Way(way) == Apply);
        QVERIFY(!app.Termination().Requested()); // a later run starts afresh
    }
};

QTEST_MAIN(TestShutdown)
#include "tst_shutdown.moc"
