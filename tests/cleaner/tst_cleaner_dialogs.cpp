// SPDX-FileCopyrightText: 2024-2026 The Korvex developers
// SPDX-License-Identifier: GPL-3.0-or-later
// The "Match set" and "Match edit" dialogs.
#include "cleaner/DlgMatch.h"
#include "res/ids/MatchEditIds.h"
#include "res/ids/MatchSetIds.h"
#include "tests/common/ModalAnswer.h"
#include "tests/common/TestHooks.h"

#include <QtTest>

#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>

namespace {

using List = std::vector<std::string>;

List Rows(const CDlgMatchSet& dlg)
{
    List rows;
    for (int i = 0; i < dlg.List()->topLevelItemCount(); ++i)
        rows.push_back(dlg.List()->topLevelItem(i)->text(0).toStdString());
    return rows;
}

// Answers the edit dialog as a user would, with a fixed result and text,
// recording the text it opened with.
struct EditAnswer {
    int result = kx::IDOK;
    std::string text;
    std::vector<std::string> shown;
    // The callback reads result and text each time a dialog opens, so a test can change them
    // between two openings. It holds a pointer to this object, so an EditAnswer must stay where it
    // was made and not be copied.
    ModalAnswer runner{ModalAnswer::For<CDlgMatchEdit>([this](CDlgMatchEdit& dlg) {
        auto* box = dlg.Item<QLineEdit>(MatchEditIds::IDC_PATTERN);
        shown.push_back(box->text().toStdString());
        if (result != kx::IDOK)
            return dlg.Press(kx::IDCANCEL);
        box->setText(QString::fromStdString(text));
        return dlg.Press(kx::IDOK);
    })};
};

} // namespace

class TestCleanerDialogs : public QObject {
    Q_OBJECT

private slots:
    void openingShowsEntries();
    void add_data();
    void add();
    void addBeyondTenRows();
    void nothingSelected();
    void removeAndEdit();
    void okAndCancel();
    void realEditDialog();
};

void TestCleanerDialogs::openingShowsEntries()
{
    CDlgMatchSet dlg(nullptr, Fakes(nullptr));
    // The first entry contains a semicolon and must still appear as one row, not two.
    dlg.matchList = {"*.tmp;*.bak", "~*"};
    dlg.Create();
    QCOMPARE(dlg.windowTitle(), QString("Match set"));
    QCOMPARE(Rows(dlg), dlg.matchList);
    QCOMPARE(dlg.List()->headerItem()->text(0), QString("Match"));
    QCOMPARE(dlg.List()->columnWidth(0), 400);
    QCOMPARE(dlg.List()->selectionMode(), QAbstractItemView::SingleSelection);
}

void TestCleanerDialogs::add_data()
{
    QTest::addColumn<int>("result");
    QTest::addColumn<QString>("text");
    QTest::addColumn<List>("rows");
    QTest::newRow("OK appends") << int(kx::IDOK) << "*.log" << List{"a", "*.log"};
    QTest::newRow("empty text ignored") << int(kx::IDOK) << "" << List{"a"};
    QTest::newRow("Cancel adds nothing") << int(kx::IDCANCEL) << "*.log" << List{"a"};
}

void TestCleanerDialogs::add()
{
    QFETCH(int, result);
    QFETCH(QString, text);
    QFETCH(List, rows);
    MessageBoxRecorder boxes;
    // The braces fill result, text and shown in that order; runner is left to its default, so a
    // new member placed before it would shift these values.
    EditAnswer answer{result, text.toStdString(), {}};
    CDlgMatchSet dlg(nullptr, Fakes(&boxes, nullptr, nullptr, &answer.runner));
    dlg.matchList = {"a"};
    dlg.Create();
    QTest::mouseClick(dlg.Item<QPushButton>(MatchSetIds::IDC_ADD), Qt::LeftButton);
    // A list with one empty string means that the dialog opened once with an empty box. An empty
    // list would mean that it never opened.
    QCOMPARE(answer.shown, List{""}); // a new entry starts empty
    QCOMPARE(Rows(dlg), rows);
    QVERIFY(boxes.boxes.empty());
}

// Ten rows, *.0 to *.9, fill the list to its limit. The limit is checked only after the edit
// dialog closes with OK, so the typed text is dropped and the message appears afterwards.
void TestCleanerDialogs::addBeyondTenRows()
{
    MessageBoxRecorder boxes;
    EditAnswer answer{kx::IDOK, "*.new", {}};
    CDlgMatchSet dlg(nullptr, Fakes(&boxes, nullptr, nullptr, &answer.runner));
    for (int i = 0; i < 10; ++i)
        dlg.matchList.push_back("*." + std::to_string(i));
    dlg.Create();
    dlg.OnAdd();
    QCOMPARE(answer.shown.size(), size_t(1)); // the edit dialog still opens
    QCOMPARE(boxes.boxes.size(), size_t(1));
    // The wording is compared exactly as the dialog shows it, so any change to the message has to
    // be made here too.
    QCOMPARE(boxes.boxes[0].text, std::string("More then 10 item!"));
    QCOMPARE(boxes.boxes[0].caption, std::string("Info"));
    QCOMPARE(boxes.boxes[0].type, unsigned(kx::MB_ICONINFORMATION));
    QCOMPARE(Rows(dlg).size(), size_t(10));

    // A cancelled edit shows nothing, even at the limit.
    answer.result = kx::IDCANCEL;
    dlg.OnAdd();
    QCOMPARE(boxes.boxes.size(), size_t(1));
}

void TestCleanerDialogs::nothingSelected()
{
    MessageBoxRecorder boxes;
    EditAnswer answer;
    CDlgMatchSet dlg(nullptr, Fakes(&boxes, nullptr, nullptr, &answer.runner));
    dlg.matchList = {"a", "b"};
    dlg.Create();
    QTest::mouseClick(dlg.Item<QPushButton>(MatchSetIds::IDC_DELETE), Qt::LeftButton);
    QTest::mouseClick(dlg.Item<QPushButton>(MatchSetIds::IDC_EDIT), Qt::LeftButton);
    // One box from each of the two buttons.
    QCOMPARE(boxes.boxes.size(), size_t(2));
    for (const ShownBox& box : boxes.boxes) {
        QCOMPARE(box.text, std::string("No item selected!"));
        QCOMPARE(box.caption, std::string("Info"));
        QCOMPARE(box.type, unsigned(kx::MB_ICONINFORMATION));
    }
    // Edit must stop at the message and not open its dialog for a row that does not exist.
    QVERIFY(answer.shown.empty());
    // The extra parentheses keep the comma inside the list from being taken as a separator between
    // the macro's arguments.
    QCOMPARE(Rows(dlg), (List{"a", "b"}));
}

void TestCleanerDialogs::removeAndEdit()
{
    MessageBoxRecorder boxes;
    EditAnswer answer{kx::IDOK, "B2", {}};
    CDlgMatchSet dlg(nullptr, Fakes(&boxes, nullptr, nullptr, &answer.runner));
    dlg.matchList = {"a", "b", "c"};
    dlg.Create();

    // The selection stays on this row after the edit, so the second edit and the removal below act
    // on it without selecting again.
    dlg.List()->topLevelItem(1)->setSelected(true);
    dlg.OnEdit();
    QCOMPARE(answer.shown, List{"b"}); // preset with the row's text
    QCOMPARE(Rows(dlg), (List{"a", "B2", "c"}));

    answer.text = ""; // an empty edit leaves the row as it was
    dlg.OnEdit();
    QCOMPARE(Rows(dlg), (List{"a", "B2", "c"}));

    dlg.OnRemove(); // no question asked
    QCOMPARE(Rows(dlg), (List{"a", "c"}));
    QVERIFY(boxes.boxes.empty());
}

// The rows are a working copy: the first block shows OK storing them, the second shows Cancel
// throwing them away.
void TestCleanerDialogs::okAndCancel()
{
    {
        EditAnswer answer{kx::IDOK, "z", {}};
        CDlgMatchSet dlg(nullptr, Fakes(nullptr, nullptr, nullptr, &answer.runner));
        dlg.matchList = {"a"};
        dlg.Create();
        dlg.OnAdd();
        QTest::mouseClick(dlg.Item<QPushButton>(kx::IDOK), Qt::LeftButton);
        QCOMPARE(dlg.result(), int(kx::IDOK));
        QCOMPARE(dlg.matchList, (List{"a", "z"}));
    }
    {
        EditAnswer answer{kx::IDOK, "z", {}};
        CDlgMatchSet dlg(nullptr, Fakes(nullptr, nullptr, nullptr, &answer.runner));
        dlg.matchList = {"a", "b"};
        dlg.Create();
        dlg.OnAdd();
        dlg.List()->topLevelItem(0)->setSelected(true);
        // The rows now hold only z, so a matchList of a and b after Cancel proves that nothing was
        // written back.
        dlg.OnRemove();
        QTest::mouseClick(dlg.Item<QPushButton>(kx::IDCANCEL), Qt::LeftButton);
        QCOMPARE(dlg.result(), int(kx::IDCANCEL));
        QCOMPARE(dlg.matchList, (List{"a", "b"}));
    }
}

// Lets the edit dialog run for real inside OnEdit, then checks the same dialog on its own.
void TestCleanerDialogs::realEditDialog()
{
    // The nested "Match edit" window, answered as a user would.
    MessageBoxRecorder boxes;
    // the nested dialog really runs
    kx::ShowingModalRunner showing;
    CDlgMatchSet dlg(nullptr, Fakes(&boxes, nullptr, nullptr, &showing));
    dlg.matchList = {"old"};
    dlg.Create();
    dlg.List()->topLevelItem(0)->setSelected(true);
    QString shown;
    bool answered = false;
    // Queued before OnEdit, because that call does not return until the nested dialog closes. The
    // timer fires in the dialog's own event loop.
    QTimer::singleShot(0, this, [&] {
        auto* edit = qobject_cast<CDlgMatchEdit*>(QApplication::activeModalWidget());
        // With no edit dialog on screen, answered stays false and the check after OnEdit fails. A
        // failed QCOMPARE below likewise leaves only the lambda, with the same effect.
        if (!edit)
            return;
        QCOMPARE(edit->windowTitle(), QString("Match edit"));
        auto* box = edit->Item<QLineEdit>(MatchEditIds::IDC_PATTERN);
        shown = box->text();
        box->setText("*.new");
        QTest::mouseClick(edit->Item<QPushButton>(kx::IDOK), Qt::LeftButton);
        answered = true;
    });
    // If the first timer did not answer the dialog, this closes it after five seconds so that
    // OnEdit can return. With no modal window open it does nothing.
    QTimer::singleShot(5000, this, [] { // never hang the run
        if (QWidget* w = QApplication::activeModalWidget())
            w->close();
    });
    dlg.OnEdit();
    QVERIFY(answered);
    QCOMPARE(shown, QString("old"));
    QCOMPARE(Rows(dlg), List{"*.new"});

    // Create copies text into the box and OK copies it back, even when empty. Ignoring an empty
    // entry is therefore up to the "Match set" dialog, as the add and edit tests show.
    CDlgMatchEdit edit(nullptr, Fakes(nullptr));
    edit.text = "x";
    edit.Create();
    QCOMPARE(edit.Item<QLineEdit>(MatchEditIds::IDC_PATTERN)->text(), QString("x"));
    edit.Item<QLineEdit>(MatchEditIds::IDC_PATTERN)->setText("");
    QTest::mouseClick(edit.Item<QPushButton>(kx::IDOK), Qt::LeftButton);
    QCOMPARE(edit.text, std::string()); // the dialog checks nothing
}

QTEST_MAIN(TestCleanerDialogs)
#include "tst_cleaner_dialogs.moc"
