// SPDX-FileCopyrightText: 2024-2026 The Korvex developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/HotKeyRouter.h"
#include "app/IconLibrary.h"
#include "app/KorvexDlg.h"
#include "app/PageSet.h"
#include "app/PageTable.h"
#include "app/ShowWatch.h"
#include "base/HotKeyAvailability.h"
#include "platform/HotKey.h"
#include "platform/ShortcutPortal.h"
#include "res/Templates.h"
#include "res/ids/MainIds.h"
#include "res/ids/SetIds.h"
#include "tests/common/FakeContext.h"
#include "tests/common/PlaceholderPage.h"
#include "tests/common/PrivateBus.h"
#include "tests/common/StandInPages.h"
#include "tests/common/StandInPortal.h"
#include "tests/common/TestHooks.h"

#include <QAction>
#include <QCheckBox>
#include <QMenu>
#include <QtTest>

#include <algorithm>
#include <memory>
#include <set>

namespace {
// While this is null, RecordingPage::OnClose records nothing. waysOutCloseEveryPageOnce points it
// at a local vector and sets it back to null before that vector goes out of scope.
std::vector<int>* closedLog = nullptr;

// Stands in for each real page and keeps the template id it was made for, so a test can tell by
// number which page is shown. Its help topic is the same for each id, "::/page.htm", which
// f1AsksThePageWithTheFocusFirst expects to see opened as /help/page.htm.
class RecordingPage : public CPlaceholderPage {
public:
    RecordingPage(int id, const kx::AppContext& context, QWidget* parent)
        : CPlaceholderPage(context, id, "::/page.htm", parent), templateId(id)
    {
        // StrongFocus takes the focus by Tab and by click. The F1 test gives a page the focus and
        // then sends the key to whatever widget holds it.
        setFocusPolicy(Qt::StrongFocus);
    }
    void OnClose() override
    {
        // Appends in the order of the calls, so the log shows both the order of closing and a page
        // closed twice.
        if (closedLog)
            closedLog->push_back(templateId);
    }
    int templateId;
};

// The real page table with stand-in pages, over a context of fakes.
std::unique_ptr<FakeContext> fx;
// Makes a new table at each call and returns it by value. pagesComeFromTheTable relies on this
// when it erases a row from its copy.
PageTable recordingPages()
{
    return WithMaker(KorvexPages(), [](int id, const kx::AppContext& context, QWidget* parent) {
        return new RecordingPage(id, context, parent);
    });
}

// The cast is not checked at run time, so call this only for pages made by RecordingPage.
// hotKeyRoute mixes in a real CPageSet and therefore does not use it. A null page gives 0, which
// none of the expected ids equals.
int templateOf(CPageBase* p)
{
    return p ? static_cast<RecordingPage*>(p)->templateId : 0;
}

// Starts from a fresh record, so a field set earlier, such as bHotKey, is lost: call this first
// and set other fields afterwards. The settings and about pages stay on whatever the arguments
// are. Called before OnInitDialog it decides which pages the window starts with; trayMenu calls it
// later on purpose. It needs the fx that init() makes.
void setFlags(int timer, int hash, int del, int media)
{
    AppSettingsRecord& s = fx->settings;
    s = AppSettingsRecord{};
    s.bTimer = timer;
    s.bHash = hash;
    s.bDelete = del;
    s.bMedia = media;
    s.bSet = s.bAbout = 1;
}

// A separator becomes "-", so one list comparison checks the texts, their order and the place of
// the separator.
QStringList menuTexts(QMenu& menu)
{
    QStringList out;
    for (QAction* a : menu.actions())
        out << (a->isSeparator() ? QStringLiteral("-") : a->text());
    return out;
}

// Panel 0 holds the tool pages, panel 1 the settings and about buttons. The texts come in the
// order findChildren meets the buttons, so comparing the list checks the order too.
QStringList panelButtons(CGuiFolder* folder, int index)
{
    QStringList out;
    for (QToolButton* b : folder->Panel(index)->findChildren<QToolButton*>())
        out << b->text();
    return out;
}
} // namespace

// Each window test builds a CKorvexDlg over the fakes in fx, calls OnInitDialog, sends it commands
// or keys and reads the result back from the sheet, the folder bar and the title button. The later
// tests use the show watch, the hot key router and the icon library directly, without the dialog.
class TestMainWindow : public QObject {
    Q_OBJECT
private slots:
    // Qt Test calls this before each test function and again for each data row, so recorded
    // addresses and message boxes start empty every time. Tools, settings and about are all
    // switched on unless the test calls setFlags again.
    void init()
    {
        fx = std::make_unique<FakeContext>();
        setFlags(1, 1, 1, 1);
    }
    // Runs after a failed check as well. The dialogs are locals of the test functions, so they are
    // gone before the context they refer to is destroyed.
    void cleanup() { fx.reset(); }

    void startsOnTheAlarmClockWithToolsOpen()
    {
        CKorvexDlg dlg(nullptr, *fx, recordingPages(), {});
        dlg.OnInitDialog();
        QCOMPARE(dlg.Sheet()->Pages().size(), size_t(6));
        // Container order: alarm, hash, delete, media, settings, about.
        std::vector<int> order;
        for (CPageBase* p : dlg.Sheet()->Pages())
            order.push_back(templateOf(p));
        QCOMPARE(order, (std::vector<int>{109, 106, 105, 113, 107, 103}));
        QCOMPARE(templateOf(dlg.Sheet()->ActivePage()), 109);
        // What CurrentPage returns depends on the way a page was reached and not just on the page:
        // 0 at the start here, 1 after the hash button, 6 after Ctrl+Numpad6 and 2 after the
        // tray's alarm clock item.
        QCOMPARE(dlg.CurrentPage(), 0);
        QCOMPARE(dlg.TitleButton()->Caption().trimmed(), QStringLiteral("Alarm Clock"));
        // The caption is padded with white space to 200 characters, which is why the tests trim it
        // before comparing the text.
        QCOMPARE(dlg.TitleButton()->Caption().size(), 200);
        QCOMPARE(dlg.Folder()->OpenFolder(), 0);
        QCOMPARE(panelButtons(dlg.Folder(), 0),
                 (QStringList{"Alarm Clock", "Hash Calculate", "Delete File", "Mini Player"}));
        QCOMPARE(panelButtons(dlg.Folder(), 1), (QStringList{"Setting", "About"}));
        QCOMPARE(dlg.NavWidth(), 110);
    }

    void pageFlags_data()
    {
        QTest::addColumn<int>("timer");
        QTest::addColumn<int>("hash");
        QTest::addColumn<int>("first");
        // Number of buttons expected in the tools panel; the settings and about buttons are in the
        // other panel and do not count.
        QTest::addColumn<int>("toolButtons");
        QTest::newRow("no alarm clock: hash first") << 0 << 1 << 106 << 3;
        QTest::newRow("no tools: settings first") << 0 << 0 << 107 << 0;
    }
    void pageFlags()
    {
        QFETCH(int, timer);
        QFETCH(int, hash);
        QFETCH(int, first);
        QFETCH(int, toolButtons);
        // The one hash value also drives the delete and media flags. With timer 0 and hash 1 three
        // tool buttons remain and 106 comes first; with both 0 the tools panel is empty and the
        // settings page, 107, comes first.
        setFlags(timer, hash, hash, hash);
        CKorvexDlg dlg(nullptr, *fx, recordingPages(), {});
        dlg.OnInitDialog();
        QCOMPARE(templateOf(dlg.Sheet()->ActivePage()), first);
        QCOMPARE(dlg.Folder()->Panel(0)->ButtonCount(), toolButtons);
        // The timer flag is 0 in both rows, and a page that is switched off is reported as null.
        QCOMPARE(dlg.Page(ID_PAGE_TIME), nullptr);
    }

    // The window reads its pages from the table alone: without the hash row
    // there is no hash button, page or tray item, and Ctrl+Numpad2 shows the
    // row that is now second.
    void pagesComeFromTheTable()
    {
        PageTable table = recordingPages();
        // Index 1 is the hash row, as the order is alarm clock, hash, delete, media, settings,
        // about. Five rows are left.
        table.erase(table.begin() + 1);
        CKorvexDlg dlg(nullptr, *fx, table, {});
        dlg.OnInitDialog();
        QCOMPARE(panelButtons(dlg.Folder(), 0), (QStringList{"Alarm Clock", "Delete File", "Mini Player"}));
        QCOMPARE(dlg.Sheet()->Pages().size(), size_t(5));
        QVERIFY(!dlg.Page(ID_PAGE_HASH));
        QMenu menu;
        dlg.BuildTrayMenu(menu);
        // The tray says "Mini player" where the button says "Mini Player": a row carries its tray
        // text apart from its caption, so the two lists are not interchangeable.
        QCOMPARE(menuTexts(menu),
                 (QStringList{"Alarm Clock", "Delete File", "Mini player", "-", "Show Window", "Exit"}));
        // ID_ACCEL_FIRST + 1 stands for the second row of the table. With the hash row gone that
        // is Delete File, template 105, and no longer 106.
        dlg.OnCommand(ID_ACCEL_FIRST + 1);
        QCOMPARE(templateOf(dlg.Sheet()->ActivePage()), 105);
        QCOMPARE(dlg.TitleButton()->Caption().trimmed(), QStringLiteral("Delete File"));
    }

    // The navigation bar opens the folder of the page shown: at start and
    // after every change of page, whichever way it came.
    void folderFollowsTheShownPage_data()
    {
        QTest::addColumn<int>("tools"); // the four tool page flags
        QTest::addColumn<QList<int>>("commands");
        QTest::addColumn<int>("page");
        QTest::addColumn<int>("folder");
        QTest::newRow("start: alarm clock") << 1 << QList<int>{} << 109 << 0;
        QTest::newRow("start without tool pages: settings") << 0 << QList<int>{} << 107 << 1;
        QTest::newRow("Ctrl+Numpad6: about") << 1 << QList<int>{ID_ACCEL_FIRST + 5} << 103 << 1;
        // The fifth row is the settings page, which opens folder 1; the second is the hash page,
        // which must bring folder 0 back.
        QTest::newRow("Ctrl+Numpad5, then Ctrl+Numpad2")
            << 1 << QList<int>{ID_ACCEL_FIRST + 4, ID_ACCEL_FIRST + 1} << 106 << 0;
        QTest::newRow("about, then the tray's Mini player")
            << 1 << QList<int>{ID_PAGE_ABOUT, ID_TRAY_MEDIA} << 113 << 0;
        QTest::newRow("Setting button") << 1 << QList<int>{ID_PAGE_SET} << 107 << 1;
        // With the tools off, the second command asks for the alarm clock, which has no page. The
        // about page stays shown, and so does its folder, 1.
        QTest::newRow("a page switched off keeps the shown one's folder")
            << 0 << QList<int>{ID_PAGE_ABOUT, ID_ACCEL_FIRST} << 103 << 1;
    }
    void folderFollowsTheShownPage()
    {
        QFETCH(int, tools);
        QFETCH(QList<int>, commands);
        QFETCH(int, page);
        QFETCH(int, folder);
        setFlags(tools, tools, tools, tools);
        CKorvexDlg dlg(nullptr, *fx, recordingPages(), {});
        dlg.OnInitDialog();
        for (int command : commands)
            dlg.OnCommand(command);
        QCOMPARE(templateOf(dlg.Sheet()->ActivePage()), page);
        QCOMPARE(dlg.Folder()->OpenFolder(), folder);
        // The dialog is never shown in this test, so isVisible() would be false for both panels.
        // isHidden() tells whether the panel itself was hidden and works without a shown window.
        QVERIFY(!dlg.Folder()->Panel(folder)->isHidden());
        QVERIFY(dlg.Folder()->Panel(1 - folder)->isHidden());
    }

    void navigation()
    {
        CKorvexDlg dlg(nullptr, *fx, recordingPages(), {});
        dlg.OnInitDialog();
        dlg.OnCommand(ID_PAGE_HASH);
        QCOMPARE(templateOf(dlg.Sheet()->ActivePage()), 106);
        // The hash button gives 1 here, while Ctrl+Numpad6 below gives 6 for the sixth page.
        QCOMPARE(dlg.CurrentPage(), 1);
        QCOMPARE(dlg.TitleButton()->Caption().trimmed(), QStringLiteral("Hash Calculate"));
        dlg.OnCommand(ID_ACCEL_FIRST + 5); // Ctrl+Numpad6: about
        QCOMPARE(templateOf(dlg.Sheet()->ActivePage()), 103);
        QCOMPARE(dlg.TitleButton()->Caption().trimmed(), QStringLiteral("About Korvex"));
        QCOMPARE(dlg.CurrentPage(), 6);
        // Counts pages that are not hidden, again without showing the dialog. Exactly one must be
        // left after two changes of page, so the page left behind has to be hidden too.
        int visible = 0;
        for (CPageBase* p : dlg.Sheet()->Pages())
            visible += p->isHidden() ? 0 : 1;
        QCOMPARE(visible, 1);
    }

    void numpadShortcuts()
    {
        CKorvexDlg dlg(nullptr, *fx, recordingPages(), {});
        dlg.OnInitDialog();
        dlg.show();
        // Key handling depends on the active window, so the test waits until the dialog is active
        // before it sends a key.
        QApplication::setActiveWindow(&dlg);
        QVERIFY(QTest::qWaitForWindowActive(&dlg));
        QTest::keyClick(&dlg, Qt::Key_3, Qt::ControlModifier | Qt::KeypadModifier);
        QCOMPARE(templateOf(dlg.Sheet()->ActivePage()), 105);
        QCOMPARE(dlg.CurrentPage(), 3);
        // From a child with the focus, too.
        dlg.Folder()->setFocus();
        // The key goes to the folder bar and not to the dialog, yet must still select the fifth
        // page, 107.
        QTest::keyClick(dlg.Folder(), Qt::Key_5, Qt::ControlModifier | Qt::KeypadModifier);
        QCOMPARE(templateOf(dlg.Sheet()->ActivePage()), 107);
        // The digit 0 selects no page; it minimises the window.
        QTest::keyClick(&dlg, Qt::Key_0, Qt::ControlModifier | Qt::KeypadModifier);
        QVERIFY(dlg.isMinimized());
    }

    // How X11 delivers keypad keys: the keysym tells, whatever the flags.
    void numpadKeys_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<quint32>("keysym");
        // The digit of the command, or -1 when the key press is not one.
        QTest::addColumn<int>("digit");
        const int ctrl = Qt::ControlModifier, kp = Qt::KeypadModifier;
        QTest::newRow("flag only, as tests send it") << int(Qt::Key_2) << (ctrl | kp) << 0u << 2;
        QTest::newRow("KP_1, no keypad flag") << int(Qt::Key_1) << ctrl << 0xffb1u << 1;
        // With Num Lock off the same physical key arrives as KP_End, keysym 0xff9c. It has to keep
        // its meaning as End and not select page 1.
        QTest::newRow("KP_End, Num Lock off: stays End") << int(Qt::Key_End) << ctrl << 0xff9cu << -1;
        QTest::newRow("KP_0") << int(Qt::Key_0) << ctrl << 0xffb0u << 0;
        // Shift does not get in the way of the command, while Alt, three rows further down, turns
        // it off.
        QTest::newRow("KP_1 with Shift") << int(Qt::Key_1) << (ctrl | kp | int(Qt::ShiftModifier)) << 0xffb1u << 1;
        QTest::newRow("KP_7: no page") << int(Qt::Key_7) << (ctrl | kp) << 0xffb7u << -1;
        QTest::newRow("KP_1 without Ctrl") << int(Qt::Key_1) << kp << 0xffb1u << -1;
        QTest::newRow("KP_1 with Ctrl+Alt") << int(Qt::Key_1) << (ctrl | kp | int(Qt::AltModifier)) << 0xffb1u << -1;
        // Key and modifiers are the same as in the "KP_1, no keypad flag" row. Only the keysym,
        // 0x31 here and 0xffb1 there, tells the main row from the keypad.
        QTest::newRow("main row 1") << int(Qt::Key_1) << ctrl << 0x31u << -1;
        QTest::newRow("End, not the keypad") << int(Qt::Key_End) << ctrl << 0xff57u << -1;
    }
    void numpadKeys()
    {
        QFETCH(int, key);
        QFETCH(int, modifiers);
        QFETCH(quint32, keysym);
        QFETCH(int, digit);
        // Asks whether keysyms can be read at all: where 0xffb1 does not give the digit 1, rows
        // that carry a keysym are skipped. The first row has keysym 0 and runs everywhere.
        if (keysym && kx::KeypadDigit(0xffb1) != 1)
            QSKIP("keysyms are read only with X11");
        // The last three arguments are the native scan code, virtual key and modifiers. The keysym
        // goes in as the virtual key, the place where Qt's X11 platform puts it.
        QKeyEvent e(QEvent::KeyPress, key, Qt::KeyboardModifiers(modifiers), 0, keysym, 0);
        QCOMPARE(CKorvexDlg::NumpadCommandKey(e), digit);
    }

    void disabledPageKeepsTheShownPage()
    {
        setFlags(0, 1, 1, 1);
        CKorvexDlg dlg(nullptr, *fx, recordingPages(), {});
        dlg.OnInitDialog();
        dlg.OnCommand(ID_PAGE_DELETE);
        dlg.OnCommand(ID_ACCEL_FIRST); // Ctrl+Numpad1: the disabled alarm clock
        QCOMPARE(templateOf(dlg.Sheet()->ActivePage()), 105);
        // The title already names the page asked for although the sheet still shows Delete File,
        // 105. The two can differ when the chosen page is switched off.
        QCOMPARE(dlg.TitleButton()->Caption().trimmed(), QStringLiteral("Alarm Clock"));
        QCOMPARE(dlg.CurrentPage(), 2);
    }

    void helpFollowsTheChosenPage()
    {
        OpenUrlRecorder& urls = fx->urls;
        CKorvexDlg dlg(nullptr, *fx, recordingPages(), {});
        dlg.OnInitDialog();
        // No page has been chosen yet, so help opens the quick start page even though the alarm
        // clock is the page shown. After the hash command it opens that page's own topic.
        dlg.OnCommand(ID_HELP);
        dlg.OnCommand(ID_PAGE_HASH);
        dlg.OnCommand(ID_HELP);
        // A failed QCOMPARE returns from the test, so the indexes below are used only when two
        // addresses were recorded.
        QCOMPARE(urls.opened.size(), size_t(2));
        QVERIFY(QString::fromStdString(urls.opened[0]).endsWith("/help/Korvex/source/QuickStart.htm"));
        QVERIFY(QString::fromStdString(urls.opened[1]).endsWith("/help/Korvex/source/Help_Hash.htm"));
    }

    // A row is all the shell knows of a page: each real row has its
    // template, captions, an image, a help page that exists, and names only
    // a key of config.xml and a box the settings template has.
    void everyRowIsComplete()
    {
        // The help folder is looked up relative to the test program, in the bin/ folder beside the
        // test's own.
        const QString help = QCoreApplication::applicationDirPath() + "/../bin/help/";
        const kx::DialogTemplate* settings = FindDialogTemplate(IDD_SET);
        QVERIFY(settings);
        std::set<int> commands;
        for (const PageRow& row : KorvexPages()) {
            const QString name = QString::fromLatin1(row.caption);
            // insert() reports false for a value already in the set, so a command used by two rows
            // fails at the second one.
            QVERIFY2(commands.insert(row.command).second, qPrintable(name));
            QVERIFY2(FindDialogTemplate(row.templateId), qPrintable(name));
            QVERIFY2(*row.caption && *row.title, qPrintable(name));
            QVERIFY2(row.image.themeName && *row.image.themeName, qPrintable(name));
            QVERIFY2(row.help && QString::fromLatin1(row.help).startsWith("::/"), qPrintable(name));
            // Skips the three characters of "::/", so "::/page.htm" becomes "page.htm" under the
            // help folder. The check before it has made sure that the pointer is not null and the
            // prefix is there.
            const QString page = help + QString::fromLatin1(row.help + 3);
            QVERIFY2(QFile::exists(page), qPrintable(page));
            // A row may do without a tray item, but one with a tray command needs the text to show
            // for it.
            QVERIFY2(!row.trayCommand || row.trayText, qPrintable(name));
            QVERIFY2(row.make, qPrintable(name));
            // Rows without a box on the settings page skip this part. A row that names a box must
            // also name its flag.
            if (row.settingsBox) {
                QVERIFY2(row.flag, qPrintable(name));
                const kx::ControlTemplate* end = settings->controls + settings->count;
                // Looks for the id and the kind together, so a label or button that happened to
                // have this id would not satisfy the row.
                QVERIFY2(std::find_if(settings->controls, end,
                                      [&](const kx::ControlTemplate& c) {
                                          return c.id == row.settingsBox && c.kind == kx::Ctl::CheckBox;
                                      }) != end,
                         qPrintable(name));
            }
        }
    }

    void f1AsksThePageWithTheFocusFirst()
    {
        OpenUrlRecorder& urls = fx->urls;
        CKorvexDlg dlg(nullptr, *fx, recordingPages(), {});
        dlg.OnInitDialog();
        dlg.show();
        QApplication::setActiveWindow(&dlg);
        QVERIFY(QTest::qWaitForWindowActive(&dlg));
        dlg.Sheet()->ActivePage()->setFocus();
        // focusWidget() is null unless a window of the program is active, hence the wait above.
        // The first F1 goes to the page, which opens its own topic; the second is sent with the
        // focus on the folder bar, and the dialog answers with its quick start page.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_F1);
        dlg.Folder()->setFocus();
        QTest::keyClick(&dlg, Qt::Key_F1);
        QCOMPARE(urls.opened.size(), size_t(2));
        QVERIFY(QString::fromStdString(urls.opened[0]).endsWith("/help/page.htm"));
        QVERIFY(QString::fromStdString(urls.opened[1]).endsWith("/help/Korvex/source/QuickStart.htm"));
    }

    void webButtonOpensTheAddress()
    {
        OpenUrlRecorder& urls = fx->urls;
        CKorvexDlg dlg(nullptr, *fx, recordingPages(), {});
        dlg.OnInitDialog();
        dlg.OnCommand(ID_WEB);
        // Comparing the whole list also checks that the command opened the address once and
        // nothing else.
        QCOMPARE(urls.opened, std::vector<std::string>{WebSiteAddress()});
    }

    void foldAndUnfold()
    {
        CKorvexDlg dlg(nullptr, *fx, recordingPages(), {});
        dlg.OnInitDialog();
        dlg.show();
        dlg.OnCommand(ID_SIZE);
        QVERIFY(dlg.NavWidth() <= 9);
        dlg.OnCommand(ID_SIZE);
        QCOMPARE(dlg.NavWidth(), 110);
        // A width of 8 set from outside counts as folded, so the next ID_SIZE opens the bar to 110
        // and does not fold it again.
        dlg.SetNavWidth(8);
        dlg.OnCommand(ID_SIZE);
        QCOMPARE(dlg.NavWidth(), 110);
    }

    void keepsItsStartSizeAsMinimum()
    {
        CKorvexDlg dlg(nullptr, *fx, recordingPages(), {});
        dlg.OnInitDialog();
        const QSize start = dlg.size();
        QCOMPARE(dlg.minimumSize(), start);
        dlg.show();
        // Grows the window once before measuring, so that the comparison is between two sizes
        // above the minimum. The second resize adds 60 by 30 (160 - 100 and 80 - 50), and the
        // frame must take up all of it.
        dlg.resize(start.width() + 100, start.height() + 50);
        QWidget* frame = kx::FindControl(&dlg, MainIds::IDC_STATIC_FRAME);
        QWidget* strip = kx::FindControl(&dlg, MainIds::IDC_STATIC_MINI);
        const QSize frameBefore = frame->size();
        dlg.resize(start.width() + 160, start.height() + 80);
        QCOMPARE(frame->size(), frameBefore + QSize(60, 30));
        QCOMPARE(strip->height(), kx::FindControl(&dlg, MainIds::IDC_STATIC_MINI)->height());
    }

    // Both end the run; the run's end closes every built page once, in
    // order. A page is built the first time it is shown, apart from the two
    // that work while hidden (alarm clock, player).
    void waysOutCloseEveryPageOnce_data()
    {
        // 0 stands for the close box, as there is no command for it; other values are sent through
        // OnCommand.
        QTest::addColumn<int>("command");
        QTest::addColumn<bool>("openAll");
        QTest::addColumn<std::vector<int>>("expected");
        const std::vector<int> all{109, 106, 105, 113, 107, 103};
        const std::vector<int> atStart{109, 113};
        QTest::newRow("close box, every page opened") << 0 << true << all;
        QTest::newRow("tray Exit, every page opened") << int(ID_TRAY_EXIT) << true << all;
        QTest::newRow("close box, none opened") << 0 << false << atStart;
        QTest::newRow("tray Exit, none opened") << int(ID_TRAY_EXIT) << false << atStart;
    }
    void waysOutCloseEveryPageOnce()
    {
        QFETCH(int, command);
        QFETCH(bool, openAll);
        QFETCH(std::vector<int>, expected);
        std::vector<int> closed;
        closedLog = &closed;
        {
            CKorvexDlg dlg(nullptr, *fx, recordingPages(), {});
            dlg.OnInitDialog();
            // The pages are opened in a different order from the table's, so the expected list
            // shows that closing follows the table and not the order of opening.
            if (openAll)
                for (int id : {ID_PAGE_ABOUT, ID_PAGE_SET, ID_PAGE_HASH, ID_PAGE_DELETE})
                    dlg.ShowPage(id);
            // Fires once DoModal runs its event loop. A QVERIFY in here marks the test as failed
            // but leaves just the lambda, not the test function.
            QTimer::singleShot(0, &dlg, [&] {
                if (command)
                    dlg.OnCommand(command);
                else
                    dlg.close();
                QVERIFY(closed.empty()); // not from inside the handler
            });
            // Ends a run that does not stop by itself. DoModal then returns -1, which fails the
            // comparison below instead of hanging the test.
            QTimer::singleShot(10000, &dlg, [&] { dlg.EndDialog(-1); });
            QCOMPARE(dlg.DoModal(), int(kx::IDCANCEL));
            QVERIFY(!dlg.Tray().iconAdded);
            dlg.ClosePages(); // a second call changes nothing
        }
        // Checked after the block has destroyed the dialog, so a page closed once more on
        // destruction would show up as an extra entry.
        QCOMPARE(closed, expected);
        closedLog = nullptr;
    }

    void trayMenu_data()
    {
        // One bit for each tool page: 1 alarm clock, 2 hash, 4 delete, 8 media. So 0x2 gives
        // setFlags(0, 1, 0, 0) and leaves the hash item alone above the separator.
        QTest::addColumn<int>("flags");
        QTest::addColumn<QStringList>("items");
        QTest::newRow("all") << 0xF << QStringList{"Alarm Clock", "Hash Calculate", "Delete File", "Mini player",
                                                   "-",           "Show Window",    "Exit"};
        QTest::newRow("none") << 0 << QStringList{"-", "Show Window", "Exit"};
        QTest::newRow("hash only") << 0x2 << QStringList{"Hash Calculate", "-", "Show Window", "Exit"};
    }
    void trayMenu()
    {
        QFETCH(int, flags);
        QFETCH(QStringList, items);
        CKorvexDlg dlg(nullptr, *fx, recordingPages(), {});
        dlg.OnInitDialog();
        // The menu follows the settings at each right click, not the start.
        setFlags(flags & 1, (flags >> 1) & 1, (flags >> 2) & 1, (flags >> 3) & 1);
        QMenu menu;
        dlg.BuildTrayMenu(menu);
        QCOMPARE(menuTexts(menu), items);
    }

    void trayPageCommandShowsWindowWithToolsOpen()
    {
        CKorvexDlg dlg(nullptr, *fx, recordingPages(), {});
        dlg.OnInitDialog();
        dlg.hide();
        // The window is hidden at this point. The tray command has to show it as well as choose
        // the page.
        dlg.OnCommand(ID_TRAY_TIME);
        QVERIFY(dlg.isVisible());
        QCOMPARE(dlg.Folder()->OpenFolder(), 0);
        QCOMPARE(templateOf(dlg.Sheet()->ActivePage()), 109);
        QCOMPARE(dlg.CurrentPage(), 2);
    }

    void trayClicks()
    {
        CKorvexDlg dlg(nullptr, *fx, recordingPages(), {});
        dlg.OnInitDialog();
        dlg.hide();
        // The first argument is the icon's id. A notification for an id other than TRAY_ICON_ID
        // must leave the window hidden.
        dlg.OnTrayNotification(131, WM_LBUTTONUP); // another icon: nothing
        QVERIFY(!dlg.isVisible());
        dlg.OnTrayNotification(TRAY_ICON_ID, WM_LBUTTONDBLCLK);
        QVERIFY(dlg.isVisible());
    }

    // A window manager that maps the window iconified anyway (a state left
    // from before it was hidden): the show is asserted again.
    void showOutlastsALateIconify()
    {
        CKorvexDlg dlg(nullptr, *fx, recordingPages(), {});
        dlg.OnInitDialog();
        dlg.hide();
        dlg.ShowMainWindow();
        // Plays the window manager's part: the window is iconified right after the show, before it
        // could settle.
        dlg.setWindowState(Qt::WindowMinimized);
        QTRY_VERIFY_WITH_TIMEOUT(!dlg.isMinimized(), 1000);
        QVERIFY(dlg.isVisible());
        // Once shown and focused, a minimise is the user's and stays.
        QTRY_VERIFY_WITH_TIMEOUT(dlg.isActiveWindow(), 1000);
        // Leaves time for a check still pending to run and find the window active. The longer wait
        // after the minimise would then reveal a watch that was still going and brought the window
        // back.
        QTest::qWait(150);
        dlg.setWindowState(Qt::WindowMinimized);
        QTest::qWait(300);
        QVERIFY(dlg.isMinimized());
    }

    // Called back while the user is in another window: the show is done as
    // soon as the window is focused, or minimised once it was up, so a
    // minimise the user makes then is not undone by the next check. A
    // minimise before it was up is the window manager's late iconify, and
    // the watch goes on to undo it.
    // clang-format off
    void showWatchEndsOnTheUsersWord_data()
    {
        QTest::addColumn<bool>("exposed");  // the window manager mapped it since the show
        QTest::addColumn<bool>("minimise"); // else: it gets the focus
        QTest::addColumn<bool>("watching");
        QTest::newRow("focused") << false << false << false;
        QTest::newRow("minimised once up") << true << true << false;
        QTest::newRow("minimised before it was up") << false << true << true;
    }
    // clang-format on
    void showWatchEndsOnTheUsersWord()
    {
        QFETCH(bool, exposed);
        QFETCH(bool, minimise);
        QFETCH(bool, watching);
        QWidget front, window;
        front.show();
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&front));
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        // The other window gets the focus first; otherwise the watched one could be active
        // already, and the watch would have nothing to wait for.
        QApplication::setActiveWindow(&front);
        CShowWatch watch(window);
        watch.Show();
        QVERIFY(watch.Watching());
        // What the window manager and the user do next, before any check
        // runs (no event is processed from here on).
        if (exposed) {
            // Both windows were exposed before the watch began, and that does not count: the last
            // data row expects the watch to go on without this event. It is sent and not posted,
            // so it arrives before Watching() is asked.
            QExposeEvent expose(QRegion(window.rect()));
            QCoreApplication::sendEvent(window.windowHandle(), &expose);
        }
        if (minimise)
            window.setWindowState(Qt::WindowMinimized);
        else
            QApplication::setActiveWindow(&window);
        QCOMPARE(watch.Watching(), watching);
    }

    void hotKey()
    {
        CKorvexDlg dlg(nullptr, *fx, recordingPages(), {});
        dlg.OnInitDialog();
        dlg.show();
        // Changed after OnInitDialog, so this also shows that the setting is read when the key is
        // pressed and not once at the start.
        fx->settings.bHotKey = 0;
        dlg.OnHotKey(kx::MOD_ALT, kx::VK_F5);
        QVERIFY(!dlg.isMinimized());
        fx->settings.bHotKey = 1;
        dlg.OnHotKey(kx::MOD_ALT | kx::MOD_CONTROL, kx::VK_F5); // not exactly Alt
        QVERIFY(!dlg.isMinimized());
        // No tray here: hiding only minimises, and the next press restores,
        // so the key keeps toggling.
        for (int round = 0; round < 2; ++round) {
            dlg.OnHotKey(kx::MOD_ALT, kx::VK_F5);
            QVERIFY(dlg.isMinimized());
            // Qt still calls a minimised window visible. The two checks together tell minimised
            // from hidden.
            QVERIFY(dlg.isVisible());
            dlg.OnHotKey(kx::MOD_ALT, kx::VK_F5);
            QVERIFY(dlg.isVisible());
            QVERIFY(!dlg.isMinimized());
        }
        // From hidden, a single press has to bring the window back, neither minimising it nor
        // leaving it away.
        dlg.hide();
        dlg.OnHotKey(kx::MOD_ALT, kx::VK_F5);
        QVERIFY(dlg.isVisible());
        QVERIFY(!dlg.isMinimized());
    }

    // Without a tray: minimised where the desktop gives the window back;
    // hidden where it cannot, and then the first hide by Back (not by the
    // key, which is itself the way back) says how to bring it back, once.
    // clang-format off
    void hidingWithoutATray_data()
    {
        QTest::addColumn<bool>("minimizes");
        QTest::addColumn<bool>("byKey");
        QTest::addColumn<int>("hotKey");
        QTest::addColumn<QString>("told"); // the box's text; empty: none
        const QString withKey = "Korvex goes on running without a window, as this desktop has no tray.\n"
                                "Press Alt+F5 or start Korvex again to bring the window back.";
        const QString without = "Korvex goes on running without a window, as this desktop has no tray.\n"
                                "Start Korvex again to bring the window back.";
        QTest::newRow("X11: minimised, nothing said") << true << false << 1 << QString();
        QTest::newRow("Wayland, Back, hot key on") << false << false << 1 << withKey;
        QTest::newRow("Wayland, Back, hot key off") << false << false << 0 << without;
        QTest::newRow("Wayland, Alt+F5") << false << true << 1 << QString();
    }
    // clang-format on
    void hidingWithoutATray()
    {
        QFETCH(bool, minimizes);
        QFETCH(bool, byKey);
        QFETCH(int, hotKey);
        QFETCH(QString, told);
        fx->settings.bHotKey = hotKey;
        CKorvexDlg dlg(nullptr, *fx, recordingPages(), {});
        // Set before OnInitDialog, and given by the test so that both kinds of desktop can be
        // tried on one platform.
        dlg.SetMinimizeWithoutTray(minimizes);
        dlg.OnInitDialog();
        // Three rounds of showing and hiding: the box must have come up once in total, not once
        // for each hide.
        for (int round = 0; round < 3; ++round) {
            dlg.ShowMainWindow();
            QVERIFY(QTest::qWaitForWindowExposed(&dlg));
            if (byKey)
                dlg.OnHotKey(kx::MOD_ALT, kx::VK_F5);
            else
                dlg.OnCommand(ID_BACK);
            if (minimizes) {
                QVERIFY(dlg.isMinimized());
                QVERIFY(dlg.isVisible());
            } else {
                QVERIFY(dlg.isHidden());
            }
        }
        QCOMPARE(fx->boxes.boxes.size(), size_t(told.isEmpty() ? 0 : 1));
        if (!told.isEmpty()) {
            QCOMPARE(QString::fromStdString(fx->boxes.boxes[0].text), told);
            QCOMPARE(fx->boxes.boxes[0].caption, std::string("Korvex"));
            QCOMPARE(fx->boxes.boxes[0].type, unsigned(kx::MB_ICONINFORMATION));
        }
    }

    // No X11 grab here: Alt+F5 comes from the desktop's shortcut portal
    // when it binds it, and the settings page says so when nothing can.
    void hotKeyRoute_data()
    {
        QTest::addColumn<int>("portal"); // a StandInPortal::Mode, or -1: no portal at all
        QTest::addColumn<int>("route");
        QTest::newRow("no portal") << -1 << int(CKorvexDlg::HotKeyRoute::None);
        QTest::newRow("portal binds Alt+F5") << int(StandInPortal::Mode::Bind) << int(CKorvexDlg::HotKeyRoute::Portal);
        QTest::newRow("portal refuses") << int(StandInPortal::Mode::CancelBind) << int(CKorvexDlg::HotKeyRoute::None);
    }
    void hotKeyRoute()
    {
        QFETCH(int, portal);
        QFETCH(int, route);
        std::unique_ptr<PrivateBus> bus;
        std::unique_ptr<StandInPortal> desktop;
        auto factory = [](int id, const kx::AppContext& context, QWidget* parent) -> CPageBase* {
            if (id == IDD_SET)
                return new CPageSet(context, KorvexPages(), parent);
            return new RecordingPage(id, context, parent);
        };
        // Left empty for -1, which is how the dialog is told that there is no portal.
        CKorvexDlg::ShortcutPortalFactory portals;
        if (portal >= 0) {
            bus = std::make_unique<PrivateBus>();
            QVERIFY2(bus->Ok(), qPrintable(bus->Error()));
            desktop = std::make_unique<StandInPortal>(bus->Connect("desktop"), StandInPortal::Mode(portal));
            const QDBusConnection client = bus->Connect("korvex");
            // Captures the connection by value, as the dialog calls the factory after this block
            // has ended.
            portals = [client] { return std::make_unique<kx::ShortcutPortal>(client); };
        }
        CKorvexDlg dlg(nullptr, *fx, WithMaker(KorvexPages(), factory), portals);
        fx->settings.bHotKey = 1;
        dlg.OnInitDialog();

        int settled = -1;
        bool toggled = false, boxEnabled = false, noteShown = false;
        // Runs inside DoModal's event loop, and the nested waits keep that loop's events flowing,
        // so the portal's answers can arrive. Results are kept in locals and checked after the
        // dialog has ended.
        QTimer::singleShot(0, &dlg, [&] {
            // The route is checked below, whether or not it settled in time.
            static_cast<void>(
                QTest::qWaitFor([&] { return dlg.HotKeyAvailability() != CKorvexDlg::HotKeyRoute::Pending; }, 10000));
            settled = int(dlg.HotKeyAvailability());
            if (desktop && settled == int(CKorvexDlg::HotKeyRoute::Portal)) {
                // The desktop's Activated does what Alt+F5 does: away and back.
                desktop->Press();
                const bool away = QTest::qWaitFor([&] { return dlg.isMinimized(); }, 10000);
                desktop->Press();
                toggled = away && QTest::qWaitFor([&] { return dlg.isVisible() && !dlg.isMinimized(); }, 10000);
            }
            // The settings page is opened only after the route has settled, so its box and note
            // are read in their final state.
            dlg.ShowPage(ID_PAGE_SET);
            if (CPageBase* set = dlg.Page(ID_PAGE_SET)) {
                boxEnabled = set->Item<QCheckBox>(SetIds::IDC_HOT_KEY)->isEnabled();
                noteShown = !set->GetDlgItem(SetIds::IDC_HOT_KEY_NOTE)->isHidden();
            }
            dlg.EndDialog(kx::IDCANCEL);
        });
        QTimer::singleShot(30000, &dlg, [&] { dlg.EndDialog(-1); });
        QCOMPARE(dlg.DoModal(), int(kx::IDCANCEL));
        QCOMPARE(settled, route);
        // The three checks below follow from this one value: with a route the key toggles the
        // window, the box is enabled and the note is hidden; without one it is the other way
        // round.
        const bool available = route != int(CKorvexDlg::HotKeyRoute::None);
        QCOMPARE(toggled, available);
        QCOMPARE(boxEnabled, available);
        QCOMPARE(noteShown, !available);
        QCOMPARE(fx->settings.bHotKey, 1); // the setting is kept either way
    }

    // The portal's bus calls wait for the window's first paint and start at
    // it. The fallback for a window never painted is put out of reach here,
    // so only the expose can start them.
    void portalAskedAtFirstExpose()
    {
        QWidget window;
        window.resize(200, 100);
        // winId() creates the native window, so windowHandle() in the factory below is not null.
        window.winId(); // a native window, not yet shown
        kx::HotKeyAvailability availability;
        int asked = 0;
        bool exposedWhenAsked = false;
        // The last argument is the fallback delay in milliseconds: 3600 * 1000 is one hour, far
        // longer than the test runs.
        CHotKeyRouter router(
            window,
            [&]() -> std::unique_ptr<kx::ShortcutPortal> {
                ++asked;
                // Noted at the moment of the call, since the window is exposed in any case by the
                // time the checks run.
                exposedWhenAsked = window.windowHandle()->isExposed();
                return nullptr;
            },
            availability, [] {}, 3600 * 1000);
        router.Start();
        // Gives a call made too early the chance to happen, so the zero below means something.
        QCoreApplication::processEvents();
        QCOMPARE(asked, 0); // not before the window is painted
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QVERIFY(QTest::qWaitFor([&] { return asked > 0; }, 10000));
        QCOMPARE(asked, 1);
        QVERIFY(exposedWhenAsked);
        // No portal: the settings page is told the key cannot be had.
        QCOMPARE(router.GetRoute(), CHotKeyRouter::Route::None);
        QCOMPARE(availability.Get(), kx::HotKeyAvailability::State::Unsupported);
    }

    void hotKeyRegistrationFailsSilentlyOffscreen()
    {
        int calls = 0;
        kx::GlobalHotKey key([&](unsigned, unsigned) { ++calls; });
        // The offscreen platform has no X server to grab the key from. Registering has to return
        // false and leave the object unregistered.
        QVERIFY(!key.Register());
        QVERIFY(!key.IsRegistered());
    }

    void cpuIcons_data()
    {
        QTest::addColumn<int>("usage");
        QTest::addColumn<int>("icon");
        // The rows fit 102 + usage / 10 in whole numbers for 1 to 100: 9 gives 102, 55 gives 107,
        // 99 gives 111 and 100 gives 112. Icon 101 is kept for 0 and for values out of range, such
        // as -1 and 101.
        QTest::newRow("0") << 0 << 101;
        QTest::newRow("1") << 1 << 102;
        QTest::newRow("9") << 9 << 102;
        QTest::newRow("10") << 10 << 103;
        QTest::newRow("55") << 55 << 107;
        QTest::newRow("99") << 99 << 111;
        QTest::newRow("100") << 100 << 112;
        QTest::newRow("-1") << -1 << 101;
        QTest::newRow("101") << 101 << 101;
    }
    void cpuIcons()
    {
        QFETCH(int, usage);
        QFETCH(int, icon);
        QCOMPARE(CpuIconId(usage), icon);
    }

    void companionLibraryDrawsTwelveDistinctGauges()
    {
        CIconLibrary lib;
        // A failed load must leave the object usable: icons come back null, and the same object
        // can load the real library next.
        QVERIFY(!lib.Load("/nonexistent/libplosk.so"));
        QVERIFY(lib.Icon(101).isNull());
        QVERIFY2(lib.Load((QCoreApplication::applicationDirPath() + "/../bin/libplosk.so").toStdString()),
                 "libplosk.so is built beside korvex");
        // 100 and 113 lie just outside the range 101 to 112 and must give null icons.
        QVERIFY(lib.Icon(100).isNull());
        QVERIFY(lib.Icon(113).isNull());
        QSet<QByteArray> images;
        for (int id = 101; id <= 112; ++id) {
            const QImage img = lib.Icon(id).pixmap(32, 32).toImage();
            QVERIFY(!img.isNull());
            // Copies the pixels, because img is gone at the end of each round. Two equal pictures
            // would fall together in the set, so a size of 12 means that each gauge differs from
            // the others.
            images.insert(QByteArray(reinterpret_cast<const char*>(img.constBits()), int(img.sizeInBytes())));
        }
        QCOMPARE(images.size(), 12);
    }
};

// Makes a QApplication before the tests run; the widgets need one.
QTEST_MAIN(TestMainWindow)
#include "tst_mainwindow.moc"
