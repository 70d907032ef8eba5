// SPDX-FileCopyrightText: 2024-2026 The Korvex developers
// SPDX-License-Identifier: GPL-3.0-or-later
// The page framework: the template registry, the control kinds the builder
// makes, the owned top-level window, the modal seam and a missing template.
#include "app/GuiWidgets.h"
#include "app/KorvexDlg.h"
#include "app/PageTable.h"
#include "base/PageBase.h"
#include "res/Templates.h"
#include "res/ids/MatchEditIds.h"
#include "tests/common/FakeContext.h"
#include "tests/common/ModalAnswer.h"
#include "tests/common/StandInPages.h"

#include <QtTest>

#include <QCheckBox>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QFrame>
#include <QHeaderView>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QSlider>
#include <QStyleOptionButton>
#include <QTemporaryFile>
#include <QTreeWidget>

#include <set>
#include <unistd.h>

using namespace kx;

namespace {

// The tests below search the output for the literal "999", so a new value here has to change there
// too. registryListsEveryTemplateOnce checks that the registry has no such id.
constexpr int kNoSuchTemplate = 999;

// What fd 2 received while fn ran.
QByteArray CaptureStderr(const std::function<void()>& fn)
{
    QTemporaryFile file;
    if (!file.open())
        return "(no temporary file)";
    // Text still buffered belongs to the real stderr; flushed later, it would end up in the
    // capture.
    std::fflush(stderr);
    const int saved = dup(2);
    // Swapping the descriptor rather than the FILE catches text whichever way it is written to fd
    // 2. The saved duplicate is the only way back to the old target.
    dup2(file.handle(), 2);
    fn();
    // Flush again before the descriptor is restored, or buffered output of fn would miss the file.
    std::fflush(stderr);
    dup2(saved, 2);
    close(saved);
    // After dup2 both descriptors share one file offset, which the writes left at the end. Without
    // the seek, readAll would find nothing.
    file.seek(0);
    return file.readAll();
}

// The pages' context: fakes throughout.
FakeContext& SharedFakes()
{
    // Built on first use and kept for the whole run, so anything a test changes here is seen by
    // later tests. Tests that need their own settings or runner make a local FakeContext instead.
    static FakeContext fakes;
    return fakes;
}

// Counts what the bases run, so a test sees whether OnInitDialog ran.
class CountingPage : public CPageBase {
public:
    CountingPage(int id, QWidget* parent, const kx::AppContext& context = SharedFakes())
        : CPageBase(context, id, parent)
    {
    }
    int inits = 0;
    int editResult = 0;
    void RunEdit()
    {
        // The dialog gets this page's Services(), which is how the runner of the page's context
        // reaches it. It lives on the stack and is gone before the page that is its parent.
        CModalDialog dlg(IDD_MATCH_EDIT, Services(), this);
        editResult = RunModal(dlg);
    }

protected:
    void OnInitDialog() override { ++inits; }
};

class CountingDialog : public CModalDialog {
public:
    using CModalDialog::CModalDialog;
    int inits = 0;
    int nestedResult = 0;
    // Called from the runner's answer while this dialog is itself being run, so the inner dialog
    // is truly nested. The inner one takes its services from this dialog, not from the page.
    void RunNested()
    {
        CModalDialog inner(IDD_MATCH_EDIT, Services(), this);
        nestedResult = RunModal(inner);
    }

protected:
    void OnInitDialog() override { ++inits; }
};

class CountingWindow : public CModelessWindow {
public:
    // The close count lives in the test, not in the window, because it is read after the window
    // has been deleted. The int must outlive the window.
    CountingWindow(int id, QWidget* owner, int* closes) : CModelessWindow(id, kx::Services{}, owner), closes(closes) {}
    int inits = 0;

protected:
    void OnInitDialog() override { ++inits; }
    void OnClose() override { ++*closes; }

private:
    int* closes;
};

// The result points at c and does not copy it, so c must live until BuildDialog is done with the
// template. The callers keep it in a local for that reason.
DialogTemplate OneControl(const ControlTemplate& c)
{
    return {900, "", 100, 50, &c, 1};
}

} // namespace

// Qt Test runs each private slot as a test; a slot ending in _data supplies the rows for the slot
// of the same name without the suffix.
class TestFramework : public QObject {
    Q_OBJECT

private slots:
    void registryListsEveryTemplateOnce();
    void templateKinds_data();
    void templateKinds();
    void trackbars_data();
    void trackbars();
    void leftTextCheckBox();
    void listHeaderKeepsTheViewDefaults();
    void timePickerKeepsTheDate_data();
    void timePickerKeepsTheDate();
    void modelessWindowLifetime();
    void modelessWindowGoesWithItsOwner();
    void modalSeamReachesNestedDialogs();
    void missingTemplateFailsLoudly();
    void mainWindowLeavesOutAPageWithoutTemplate();
};

void TestFramework::registryListsEveryTemplateOnce()
{
    std::set<int> ids;
    for (int i = 0; i < res::kTemplateCount; ++i) {
        const DialogTemplate* t = res::kTemplates[i].tpl;
        QCOMPARE(t->id, res::kTemplates[i].fileId); // dlgNNN.cpp holds template NNN
        // insert() reports false for an id already in the set, so a duplicate fails here and the
        // message names it.
        QVERIFY2(ids.insert(t->id).second, qPrintable(QString::number(t->id)));
        // Compares addresses: the lookup must return the registered object itself, not an equal
        // one.
        QCOMPARE(FindDialogTemplate(t->id), t);
        QVERIFY(t->count >= 0);
        for (int c = 0; c < t->count; ++c) {
            const ControlTemplate& ct = t->controls[c];
            // A combo box's height is that of its open list, which may overhang.
            const bool combo = ct.kind == Ctl::DropList || ct.kind == Ctl::DropDown;
            // Edges may touch: in a template 100 wide, a control at x 90 may be 10 wide but not
            // 11. A combo box is excused from the lower edge only.
            QVERIFY2(ct.x >= 0 && ct.y >= 0 && ct.x + ct.cx <= t->cx && (combo || ct.y + ct.cy <= t->cy),
                     qPrintable(QStringLiteral("template %1 control %2").arg(t->id).arg(ct.id)));
        }
    }
    // Walks the ids as plain numbers, so they must stay consecutive from IDD_MAIN to
    // IDD_MEDIA_HOST; a gap in the range fails as a missing template.
    for (int id = IDD_MAIN; id <= IDD_MEDIA_HOST; ++id)
        QVERIFY2(FindDialogTemplate(id), qPrintable(QString::number(id)));
    QVERIFY(!FindDialogTemplate(kNoSuchTemplate));
}

// clang-format off
void TestFramework::templateKinds_data()
{
    QTest::addColumn<int>("tpl");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<int>("control");
    QTest::addColumn<QString>("className");
    // Compared for buttons and check boxes only; for the other classes the cell is left empty and
    // not looked at.
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("visible");
    // Alarm dialog.
    QTest::newRow("104 time") << 104 << "Set Alarm Time" << 1009 << "QDateTimeEdit" << "" << true;
    QTest::newRow("104 Monday") << 104 << "Set Alarm Time" << 1010 << "QCheckBox" << "Monday" << true;
    QTest::newRow("104 Sunday") << 104 << "Set Alarm Time" << 1016 << "QCheckBox" << "Sunday" << true;
    QTest::newRow("104 mode") << 104 << "Set Alarm Time" << 1017 << "QComboBox" << "" << true;
    QTest::newRow("104 file") << 104 << "Set Alarm Time" << 1018 << "QLineEdit" << "" << true;
    QTest::newRow("104 browse") << 104 << "Set Alarm Time" << 1019 << "QPushButton" << "..." << true;
    QTest::newRow("104 preview") << 104 << "Set Alarm Time" << 1020 << "QLabel" << "" << false;
    // A cell must have exactly the type of its column, hence the cast to int.
    QTest::newRow("104 OK") << 104 << "Set Alarm Time" << int(IDOK) << "QPushButton" << "OK" << true;
    QTest::newRow("104 Cancel") << 104 << "Set Alarm Time" << int(IDCANCEL) << "QPushButton" << "Cancel" << true;
    // Shut-down time dialog.
    QTest::newRow("108 enable") << 108 << "Set Shut Down Time" << 1010 << "QCheckBox" << "Enable Shut Down:" << true;
    QTest::newRow("108 time") << 108 << "Set Shut Down Time" << 1009 << "QDateTimeEdit" << "" << true;
    QTest::newRow("108 OK") << 108 << "Set Shut Down Time" << int(IDOK) << "QPushButton" << "OK" << true;
    // Time zone picker.
    QTest::newRow("110 zones") << 110 << "Select timezone" << 1023 << "QComboBox" << "" << true;
    QTest::newRow("110 Cancel") << 110 << "Select timezone" << int(IDCANCEL) << "QPushButton" << "Cancel" << true;
    // Player host.
    QTest::newRow("114 place") << 114 << "Mini Player" << 1072 << "QFrame" << "" << false;
}
// clang-format on

void TestFramework::templateKinds()
{
    QFETCH(int, tpl);
    QFETCH(QString, caption);
    QFETCH(int, control);
    QFETCH(QString, className);
    QFETCH(QString, text);
    QFETCH(bool, visible);
    QWidget host;
    // The lookup gives null for an unknown id and is dereferenced unchecked, so each row must name
    // a registered template.
    const DialogControls controls = BuildDialog(&host, *FindDialogTemplate(tpl));
    QCOMPARE(host.windowTitle(), caption);
    QWidget* w = controls.Item(control);
    QVERIFY(w);
    // An exact match on the most derived class that has Q_OBJECT: a subclass declaring its own
    // would fail here even though it is still a QCheckBox or QLabel.
    QCOMPARE(QString(w->metaObject()->className()), className);
    if (auto* b = qobject_cast<QAbstractButton*>(w))
        QCOMPARE(b->text(), text);
    if (auto* combo = qobject_cast<QComboBox*>(w))
        QVERIFY(!combo->isEditable()); // drop-down lists pick only
    // The host is never shown, so isVisible() would be false for every control. isVisibleTo()
    // tells whether the control would appear once the host does.
    QCOMPARE(w->isVisibleTo(&host), visible);
}

void TestFramework::trackbars_data()
{
    QTest::addColumn<unsigned>("style");
    QTest::addColumn<int>("orientation");
    QTest::addColumn<int>("ticks");
    QTest::newRow("plain") << unsigned(S_None) << int(Qt::Horizontal) << int(QSlider::TicksBelow);
    QTest::newRow("no ticks") << unsigned(S_NoTicks) << int(Qt::Horizontal) << int(QSlider::NoTicks);
    // Qt gives TicksRight the same value as TicksBelow, so this row differs from the plain one in
    // its orientation only.
    QTest::newRow("vertical") << unsigned(S_Vertical) << int(Qt::Vertical) << int(QSlider::TicksRight);
    QTest::newRow("vertical, no ticks") << unsigned(S_Vertical | S_NoTicks) << int(Qt::Vertical)
                                        << int(QSlider::NoTicks);
}

void TestFramework::trackbars()
{
    QFETCH(unsigned, style);
    QFETCH(int, orientation);
    QFETCH(int, ticks);
    const ControlTemplate c{1083, Ctl::Trackbar, "", 0, 0, 20, 40, style};
    QWidget host;
    // The returned DialogControls is gone after this statement; the slider stays usable because it
    // lives in host.
    auto* slider = BuildDialog(&host, OneControl(c)).Get<QSlider>(1083);
    QVERIFY(slider);
    QCOMPARE(int(slider->orientation()), orientation);
    QCOMPARE(int(slider->tickPosition()), ticks);
}

void TestFramework::leftTextCheckBox()
{
    // Where the style draws the box relative to the text, for both kinds.
    auto boxRightOfText = [](unsigned style) {
        const ControlTemplate c{1010, Ctl::CheckBox, "Enable Shut Down:", 0, 0, 80, 10, style};
        QWidget host;
        auto* box = BuildDialog(&host, OneControl(c)).Get<QCheckBox>(1010);
        if (!box)
            return -1;
        QStyleOptionButton opt;
        // initFrom() copies the widget's layout direction into the option, and the style mirrors
        // its rectangles by it. The text is not copied and has to be set by hand.
        opt.initFrom(box);
        opt.text = box->text();
        opt.rect = box->rect();
        const QRect mark = box->style()->subElementRect(QStyle::SE_CheckBoxIndicator, &opt, box);
        const QRect label = box->style()->subElementRect(QStyle::SE_CheckBoxContents, &opt, box);
        // A mark starting at x 66 beside a label ending at 63 gives 1; a mark starting at 0 lies
        // before the label's end and gives 0.
        return mark.left() >= label.right() ? 1 : 0;
    };
    QCOMPARE(boxRightOfText(S_LeftText), 1);
    QCOMPARE(boxRightOfText(S_None), 0);

    // The text itself is not mirrored.
    QWidget host;
    auto* box = BuildDialog(&host, *FindDialogTemplate(IDD_TIMER_SET)).Get<QCheckBox>(1010);
    QCOMPARE(box->text(), QStringLiteral("Enable Shut Down:"));
    // The right-to-left direction alone moves the box to the other side; the caption is stored as
    // written.
    QCOMPARE(box->layoutDirection(), Qt::RightToLeft);
}

void TestFramework::listHeaderKeepsTheViewDefaults()
{
    // The list's own header replaces the view's: what the view set up on its
    // header stays, and every caption fits.
    const ControlTemplate c{1020, Ctl::ListView, "", 0, 0, 200, 80, S_None};
    QWidget host;
    auto* list = BuildDialog(&host, OneControl(c)).Get<QTreeWidget>(1020);
    QVERIFY(list);
    // An untouched tree serves as the reference, so the expected values are whatever Qt itself
    // sets up and not constants copied here.
    QTreeWidget plain;
    QHeaderView* header = list->header();
    QCOMPARE(header->parent(), list);
    QCOMPARE(header->orientation(), Qt::Horizontal);
    QCOMPARE(header->stretchLastSection(), plain.header()->stretchLastSection());
    QCOMPARE(header->sectionsMovable(), plain.header()->sectionsMovable());
    QCOMPARE(header->defaultAlignment(), plain.header()->defaultAlignment());
    QVERIFY(!header->highlightSections());

    const QString caption = QStringLiteral("Alarm Time and Message");
    // The labels come before the resize mode because they create the columns, and a mode can only
    // be set on a section that exists.
    list->setHeaderLabels({caption, QStringLiteral("Next")});
    header->setSectionResizeMode(0, QHeaderView::ResizeToContents);
    QVERIFY(header->sizeHint().height() >= header->fontMetrics().height());
    // ResizeToContents takes the width from the header's own measurement, so a header that
    // measures its captions too small fails here.
    QVERIFY(header->sectionSize(0) >= header->fontMetrics().horizontalAdvance(caption));
}

void TestFramework::timePickerKeepsTheDate_data()
{
    QTest::addColumn<QDateTime>("given");
    QTest::addColumn<int>("hourSteps"); // what the user does: hours up (+) or down (-)
    QTest::addColumn<QTime>("shown");
    QTest::newRow("same time") << QDateTime(QDate(2004, 2, 29), QTime(7, 30, 5)) << 0 << QTime(7, 30, 5);
    QTest::newRow("hour up") << QDateTime(QDate(2004, 2, 29), QTime(7, 30, 5)) << 2 << QTime(9, 30, 5);
    QTest::newRow("past midnight stays on the day")
        << QDateTime(QDate(1999, 12, 31), QTime(23, 0, 0)) << 3 << QTime(23, 0, 0);
    QTest::newRow("before midnight stays on the day")
        << QDateTime(QDate(2000, 1, 1), QTime(1, 0, 0)) << -3 << QTime(0, 0, 0);
    // The seconds since the epoch are negative here; the sign must survive both SetPickerTime and
    // PickerTime.
    QTest::newRow("before 1970") << QDateTime(QDate(1969, 7, 20), QTime(20, 17, 0)) << 1 << QTime(21, 17, 0);
}

void TestFramework::timePickerKeepsTheDate()
{
    QFETCH(QDateTime, given);
    QFETCH(int, hourSteps);
    QFETCH(QTime, shown);
    QWidget host;
    auto* picker = BuildDialog(&host, *FindDialogTemplate(IDD_ALARM_SET)).Get<QDateTimeEdit>(1009);
    QVERIFY(picker);
    QVERIFY(!picker->displayFormat().contains('d')); // a time of day on screen
    SetPickerTime(picker, given.toSecsSinceEpoch());
    // stepBy() changes the current section, so without this line the steps might go to the minutes
    // or seconds.
    picker->setCurrentSection(QDateTimeEdit::HourSection);
    picker->stepBy(hourSteps);
    QCOMPARE(picker->time(), shown);
    // fromSecsSinceEpoch() gives local time, as the rows' QDateTime values are, so date and time
    // can be compared directly.
    const QDateTime back = QDateTime::fromSecsSinceEpoch(PickerTime(picker));
    QCOMPARE(back.date(), given.date());
    QCOMPARE(back.time(), shown);
}

void TestFramework::modelessWindowLifetime()
{
    QWidget owner;
    int closes = 0;
    // The QPointer turns null when the window is deleted, which lets the test observe a deletion
    // it does not perform itself.
    QPointer<CountingWindow> window = new CountingWindow(IDD_MEDIA_HOST, &owner, &closes);
    int told = 0;
    connect(window, &CModelessWindow::Closed, this, [&] {
        ++told;
        QCOMPARE(closes, 1); // released before the owner hears of it
    });
    QVERIFY(window->Create());
    QCOMPARE(window->inits, 1);
    // It has a parent and is still a top-level window: the parent owns it but does not contain it.
    QVERIFY(window->isWindow());
    QCOMPARE(window->parentWidget(), &owner);
    QCOMPARE(window->windowTitle(), QStringLiteral("Mini Player"));
    // Showing a widget also shows its ordinary children, so this proves the owned window does not
    // come up with its owner.
    owner.show();
    QVERIFY(!window->isVisible()); // created hidden
    window->ShowWindow(true);
    QVERIFY(window->isVisible());
    window->ShowWindow(false);
    QVERIFY(!window->isVisible());
    // Hiding is not closing: the object survives and can be shown again.
    QVERIFY(window);

    window->ShowWindow(true);
    QVERIFY(window->close()); // as the close box does
    QCOMPARE(told, 1);
    // The closed window is deleted by a posted event. No event loop runs in this test, so the
    // event is delivered by hand.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(window.isNull());
    QCOMPARE(closes, 1);
}

void TestFramework::modelessWindowGoesWithItsOwner()
{
    auto* owner = new QWidget;
    int closes = 0;
    QPointer<CountingWindow> window = new CountingWindow(IDD_MEDIA_HOST, owner, &closes);
    QVERIFY(window->Create());
    // Deleting a QObject deletes its children in the same call, so the window is gone at once,
    // without any posted event.
    delete owner;
    QVERIFY(window.isNull());
    QCOMPARE(closes, 0); // an exit, not a close: nothing is told
}

void TestFramework::modalSeamReachesNestedDialogs()
{
    // The page hands its runner to the dialog it runs, and that dialog to its own.
    ModalAnswer runner([](CModalDialog& dlg) {
        // One answer serves every dialog. Only the outer one is a CountingDialog; the nested one
        // is a plain CModalDialog, so the cast gives null and the code below handles it.
        if (auto* d = dynamic_cast<CountingDialog*>(&dlg)) {
            // Re-enters this same answer for the inner dialog before the outer one is pressed. The
            // inner ends with IDCANCEL and the outer with IDOK, so mixed-up results would show.
            d->RunNested();
            return d->Press(IDOK);
        }
        dlg.Item<QLineEdit>(MatchEditIds::IDC_PATTERN)->setText("typed");
        return dlg.Press(IDCANCEL);
    });
    FakeContext fx;
    // Set before the page is made, so the page has this runner from the start.
    fx.context.ui.modal = &runner;
    CountingPage page(IDD_SET, nullptr, fx);
    QVERIFY(page.Create());
    CountingDialog outer(IDD_MATCH_SET, page.Services(), &page);
    QCOMPARE(page.RunModal(outer), int(IDOK));
    QCOMPARE(outer.inits, 1);
    QCOMPARE(outer.nestedResult, int(IDCANCEL));
    // Captions in the order the dialogs were shown: the outer one is noted before the one it
    // opens.
    QCOMPARE(runner.shown, (std::vector<QString>{"Match set", "Match edit"}));

    page.RunEdit();
    QCOMPARE(page.editResult, int(IDCANCEL));
    QCOMPARE(runner.shown.size(), size_t(3));

    // A page runs its dialogs through its context's runner.
    CountingPage plain(IDD_SET, nullptr);
    QCOMPARE(&plain.ModalRunner(), static_cast<kx::IModalRunner*>(&SharedFakes().dialogs));
}

void TestFramework::missingTemplateFailsLoudly()
{
    CountingPage page(kNoSuchTemplate, nullptr);
    // Starts as true, so the false checked below can only come from Create().
    bool made = true;
    QByteArray said = CaptureStderr([&] { made = page.Create(); });
    QVERIFY(!made);
    QVERIFY(!page.IsCreated());
    QCOMPARE(page.inits, 0);
    QVERIFY2(said.contains("no dialog template 999"), said.constData());

    CountingDialog dlg(kNoSuchTemplate, kx::Services{}, nullptr);
    int result = 0;
    said = CaptureStderr([&] { result = dlg.DoModal(); }); // returns at once, shows nothing
    QCOMPARE(result, -1);
    QCOMPARE(dlg.inits, 0);
    QVERIFY(!dlg.isVisible());
    QVERIFY2(said.contains("no dialog template 999"), said.constData());

    // Through the seam as well: the answer is never asked.
    bool asked = false;
    ModalAnswer runner([&](CModalDialog&) {
        asked = true;
        return int(IDOK);
    });
    FakeContext fx;
    fx.context.ui.modal = &runner;
    CountingPage seamPage(kNoSuchTemplate, nullptr, fx);
    CountingDialog viaSeam(kNoSuchTemplate, seamPage.Services(), &seamPage);
    CaptureStderr([&] { result = seamPage.RunModal(viaSeam); });
    QCOMPARE(result, -1);
    QVERIFY(!asked);

    int closes = 0;
    CountingWindow window(kNoSuchTemplate, nullptr, &closes);
    said = CaptureStderr([&] { made = window.Create(); });
    QVERIFY(!made);
    QCOMPARE(window.inits, 0);
    QVERIFY2(said.contains("no dialog template 999"), said.constData());
}

void TestFramework::mainWindowLeavesOutAPageWithoutTemplate()
{
    FakeContext fx;
    AppSettingsRecord& s = fx.settings;
    // Six flags are on, so the maker is expected to run six times, and five pages remain once the
    // one without a template is dropped.
    s.bTimer = s.bHash = s.bDelete = s.bMedia = s.bSet = s.bAbout = 1;
    // Does not own the pages, and only its size is read later; the surviving pages are reached
    // through the sheet.
    std::vector<CountingPage*> made;
    // The hash page asks for a template that does not exist.
    auto factory = [&](int id, const kx::AppContext& context, QWidget* parent) -> CPageBase* {
        auto* page = new CountingPage(id == IDD_HASH ? kNoSuchTemplate : id, parent, context);
        made.push_back(page);
        return page;
    };
    CKorvexDlg dlg(nullptr, fx, WithMaker(KorvexPages(), factory), {});
    QByteArray said = CaptureStderr([&] { dlg.OnInitDialog(); });
    QVERIFY2(said.contains("no dialog template 999"), said.constData());
    QCOMPARE(made.size(), size_t(6));
    QCOMPARE(dlg.Sheet()->Pages().size(), size_t(5));
    QVERIFY(!dlg.Page(ID_PAGE_HASH));
    // Alarms and playback work while hidden: those two are built at once,
    // every other page the first time it is shown, and only then.
    for (CPageBase* page : dlg.Sheet()->Pages()) {
        const bool atStart = page == dlg.Page(ID_PAGE_TIME) || page == dlg.Page(ID_PAGE_MEDIA);
        // The cast holds because factory makes every page of this dialog as a CountingPage.
        QCOMPARE(static_cast<CountingPage*>(page)->inits, atStart ? 1 : 0);
    }
    // The first round builds the pages that were put off; the second shows them again, and a count
    // still at 1 proves that nothing is built twice. ID_PAGE_HASH is not in the list because it
    // has no page.
    for (int round = 0; round < 2; ++round)
        for (int command : {ID_PAGE_DELETE, ID_PAGE_SET, ID_PAGE_ABOUT, ID_PAGE_MEDIA, ID_PAGE_TIME})
            dlg.ShowPage(command);
    for (CPageBase* page : dlg.Sheet()->Pages())
        QCOMPARE(static_cast<CountingPage*>(page)->inits, 1);
    // Built late, a page still fills the container.
    QCOMPARE(dlg.Page(ID_PAGE_ABOUT)->size(), dlg.Sheet()->size());
}

// Widgets need a QApplication, which QTEST_MAIN creates; a main without a GUI would not be enough
// here.
QTEST_MAIN(TestFramework)
#include "tst_framework.moc"
