// SPDX-FileCopyrightText: 2024-2026 The Korvex developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "cleaner/DlgMatch.h"

#include "platform/MessageBox.h"
#include "res/Templates.h"
#include "res/ids/MatchEditIds.h"
#include "res/ids/MatchSetIds.h"

#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>

namespace {
// OnAdd compares this with the row count before it inserts: with nine rows a tenth is accepted,
// with ten the next is refused. Filling the list from matchList does not check it, so a longer
// list is shown whole.
constexpr int kMaxEntries = 10;
}

CDlgMatchEdit::CDlgMatchEdit(QWidget* parent, const kx::Services& services)
    : CModalDialog(IDD_MATCH_EDIT, services, parent)
{
}

void CDlgMatchEdit::OnInitDialog()
{
    UpdateData(false);
}

// Moves the entry between text and the edit field: false fills the field, true reads it back into
// text.
void CDlgMatchEdit::UpdateData(bool save)
{
    auto* edit = Item<QLineEdit>(MatchEditIds::IDC_PATTERN);
    if (save)
        text = edit->text().toStdString();
    else
        edit->setText(QString::fromStdString(text));
}

void CDlgMatchEdit::OnOK()
{
    // Must come before EndDialog returns control to RunEdit, which takes the typed entry from
    // dlg.text.
    UpdateData(true);
    EndDialog(kx::IDOK);
}

CDlgMatchSet::CDlgMatchSet(QWidget* parent, const kx::Services& services)
    : CModalDialog(IDD_MATCH_SET, services, parent)
{
    helpTopic = HelpTopic::QuickStart;
}

QTreeWidget* CDlgMatchSet::List() const
{
    return Item<QTreeWidget>(MatchSetIds::IDC_ENTRIES);
}

void CDlgMatchSet::OnInitDialog()
{
    QTreeWidget* list = List();
    list->clear();
    list->setSelectionMode(QAbstractItemView::SingleSelection);
    list->setSelectionBehavior(QAbstractItemView::SelectRows);
    list->setColumnCount(1);
    list->setHeaderLabels({"Match"});
    list->setColumnWidth(0, 400);
    // Constructing an item with the list as parent appends it as the last row and gives the list
    // ownership, so no pointer is kept.
    for (const std::string& entry : matchList)
        new QTreeWidgetItem(list, QStringList(QString::fromStdString(entry)));

    connect(Item<QPushButton>(MatchSetIds::IDC_ADD), &QPushButton::clicked, this, [this] { OnAdd(); });
    connect(Item<QPushButton>(MatchSetIds::IDC_DELETE), &QPushButton::clicked, this, [this] { OnRemove(); });
    connect(Item<QPushButton>(MatchSetIds::IDC_EDIT), &QPushButton::clicked, this, [this] { OnEdit(); });
}

// text goes in as the initial entry and is overwritten only when the dialog ends with IDOK; any
// other result leaves the caller's string as it was.
int CDlgMatchSet::RunEdit(std::string& text)
{
    CDlgMatchEdit dlg(this, Services());
    dlg.text = text;
    const int result = RunModal(dlg);
    if (result == kx::IDOK)
        text = dlg.text;
    return result;
}

// Leaves text untouched when it returns -1. The row is an index into the current list, so it holds
// only until rows are added or removed.
int CDlgMatchSet::GetSelectedEntry(std::string& text) const
{
    QTreeWidget* list = List();
    for (int row = 0; row < list->topLevelItemCount(); ++row) {
        QTreeWidgetItem* item = list->topLevelItem(row);
        if (item->isSelected()) {
            text = item->text(0).toStdString();
            return row;
        }
    }
    return -1;
}

void CDlgMatchSet::OnAdd()
{
    std::string text;
    if (RunEdit(text) != kx::IDOK)
        return;
    // The limit is checked after the entry was typed, as users know it.
    QTreeWidget* list = List();
    if (list->topLevelItemCount() >= kMaxEntries) {
        MessageBox(this, "More then 10 item!", "Info", kx::MB_ICONINFORMATION);
        return;
    }
    // An empty entry confirmed with OK adds no row and shows no message.
    if (!text.empty())
        new QTreeWidgetItem(list, QStringList(QString::fromStdString(text)));
}

void CDlgMatchSet::OnRemove()
{
    std::string text;
    const int row = GetSelectedEntry(text);
    if (row < 0) {
        MessageBox(this, "No item selected!", "Info", kx::MB_ICONINFORMATION);
        return;
    }
    // takeTopLevelItem detaches the item and hands its ownership to the caller, so it has to be
    // deleted here.
    delete List()->takeTopLevelItem(row);
}

void CDlgMatchSet::OnEdit()
{
    std::string text;
    const int row = GetSelectedEntry(text);
    if (row < 0) {
        MessageBox(this, "No item selected!", "Info", kx::MB_ICONINFORMATION);
        return;
    }
    // An entry edited down to nothing keeps its old text; only OnRemove takes a row away.
    if (RunEdit(text) == kx::IDOK && !text.empty())
        List()->topLevelItem(row)->setText(0, QString::fromStdString(text));
}

// Adding, removing and editing change only the rows; matchList is rebuilt from them here, in row
// order.
void CDlgMatchSet::OnOK()
{
    matchList.clear();
    QTreeWidget* list = List();
    for (int row = 0; row < list->topLevelItemCount(); ++row) {
        const std::string text = list->topLevelItem(row)->text(0).toStdString();
        // Blank rows can come from matchList itself: rows "a", "", "b" are stored as "a", "b".
        if (!text.empty())
            matchList.push_back(text);
    }
    EndDialog(kx::IDOK);
}

void CDlgMatchSet::OnHelpInfo()
{
    ShowHelpTopic(HelpTopic::QuickStart, Services());
}
