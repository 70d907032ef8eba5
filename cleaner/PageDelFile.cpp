// SPDX-FileCopyrightText: 2024-2026 The Korvex developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "cleaner/PageDelFile.h"

#include "cleaner/DlgMatch.h"
#include "cleaner/MatchConfig.h"
#include "platform/MessageBox.h"
#include "platform/OpenUrl.h"
#include "res/Templates.h"
#include "res/ids/DelFileIds.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>

#include <algorithm>
#include <cerrno>
#include <cinttypes>
#include <cstring>
#include <utility>

using namespace DelFileIds;

namespace {

const AnchorEntry kAnchors[] = {
    {IDC_DIR_TREE, ANCHOR_SIZE_X, 100, 100},  {IDC_MATCH, ANCHOR_SIZE_X, 100, 100},
    {IDC_STATUS, ANCHOR_SIZE_X, 100, 100},    {IDC_CURRENT_PATH, ANCHOR_SIZE_X, 100, 100},
    {IDC_SET_MATCH, ANCHOR_MOVE_X, 100, 100}, {IDC_SEARCH, ANCHOR_MOVE_X, 100, 100},
    {IDC_DELETE, ANCHOR_MOVE_X, 100, 100},    {IDC_RESULTS, ANCHOR_SIZE_XY, 100, 100},
};

// Role of a result row holding the errno of a failed removal.
constexpr int kErrorRole = Qt::UserRole + 1;
// Role of a result row holding its folder's bytes: a name that is not valid
// UTF-8 does not survive the text shown.
constexpr int kFolderRole = Qt::UserRole + 2;

} // namespace

CPageDelFile::CPageDelFile(const kx::AppContext& context, QWidget* parent, CDirTreeCtrl::RootSource roots)
    : CPageBase(context, IDD_DELFILE, parent), rootSource(std::move(roots))
{
    anchors.assign(std::begin(kAnchors), std::end(kAnchors));
    helpTopic = kHelpTopic;
    timer1.setInterval(100);
    connect(&timer1, &QTimer::timeout, this, [this] { OnTimer(); });
    connect(&handover, &CCleanerHandover::rowsReady, this, [this] { ShowRows(); });
    connect(&handover, &CCleanerHandover::walkDone, this, [this] { OnCleanDone(); });
}

CPageDelFile::~CPageDelFile()
{
    StopWalk();
    WaitForWorker();
}

std::string CPageDelFile::ConfigPath() const
{
    return JoinPath(Context().configDir, "autodel.xml");
}

void CPageDelFile::LoadMatchConfig()
{
    const MatchConfig config = LoadMatchConfigFile(ConfigPath(), SettingsErrors());
    matchList = config.matchList;
    matchCurrent = config.matchCurrent;
    moveToTrash = config.moveToTrash;
}

void CPageDelFile::SaveMatchConfig()
{
    MatchConfig config;
    config.matchList = matchList;
    config.matchCurrent = matchCurrent;
    config.moveToTrash = moveToTrash;
    SaveMatchConfigFile(ConfigPath(), config, SettingsErrors());
}

QWidget* CPageDelFile::CreateControl(const kx::ControlTemplate& c, QWidget* parent)
{
    if (c.id == IDC_DIR_TREE) {
        auto* tree = new CDirTreeCtrl(parent);
        if (rootSource)
            tree->SetRootSource(rootSource);
        return tree;
    }
    return nullptr;
}

void CPageDelFile::FillMatchCombo()
{
    // The list is sorted, as its template says; sorted once and added in one
    // go, so a long hand-edited list costs no insertion per entry.
    auto* combo = Item<QComboBox>(IDC_MATCH);
    QStringList entries;
    entries.reserve(static_cast<qsizetype>(matchList.size()));
    for (const std::string& entry : matchList)
        entries.append(QString::fromStdString(entry));
    std::stable_sort(entries.begin(), entries.end(), [](const QString& a, const QString& b) {
        return QString::compare(a, b, Qt::CaseInsensitive) < 0;
    });
    combo->addItems(entries);
    combo->setCurrentIndex(matchCurrent >= 0 && matchCurrent < combo->count() ? matchCurrent : -1);
}

void CPageDelFile::OnInitDialog()
{
    LoadMatchConfig();
    FillMatchCombo();
    // The one saved box; the exchange below would otherwise take it back.
    Item<QCheckBox>(IDC_MOVE_TO_TRASH)->setChecked(moveToTrash);

    resultList = Item<QTreeWidget>(IDC_RESULTS);
    resultList->clear();
    resultList->setSelectionMode(QAbstractItemView::SingleSelection);
    resultList->setColumnCount(3);
    resultList->setHeaderLabels({"FileName", "Path", "FileSize"});
    resultList->headerItem()->setTextAlignment(2, Qt::AlignRight | Qt::AlignVCenter);
    resultList->setColumnWidth(0, 120);
    resultList->setColumnWidth(1, 320);
    resultList->setColumnWidth(2, 60);
    // Rows arrive in batches by the thousand: no per-row measuring (the
    // columns keep the widths set above, never sized to their contents).
    resultList->setUniformRowHeights(true);

    UpdateData(true);
    resultList->setEnabled(listFileName);
    resultList->clear();

    dirTree = qobject_cast<CDirTreeCtrl*>(GetDlgItem(IDC_DIR_TREE));
    dirTree->Init();
    // The root of the current folder, which on Linux is always "/".
    dirTree->SelectPath("/");
    UpdateData(false);

    // The typed text is what the walk uses: no inline completion turning a
    // prefix into a longer saved entry. The drop-down lists the saved ones.
    auto* combo = Item<QComboBox>(IDC_MATCH);
    combo->setCompleter(nullptr);
    // "Search" is the default button: Enter in the match box or the folder
    // tree presses it.
    Item<QPushButton>(IDC_SEARCH)->setDefault(true);
    combo->installEventFilter(this);
    combo->lineEdit()->installEventFilter(this);
    dirTree->installEventFilter(this);

    connect(Item<QPushButton>(IDC_SEARCH), &QPushButton::clicked, this, [this] { OnSearch(); });
    connect(Item<QPushButton>(IDC_DELETE), &QPushButton::clicked, this, [this] { OnDelete(); });
    connect(Item<QPushButton>(IDC_SET_MATCH), &QPushButton::clicked, this, [this] { OnSetMatch(); });
    connect(Item<QCheckBox>(IDC_LIST_FILENAME), &QCheckBox::clicked, this, [this] { OnListFilename(); });
    connect(Item<QCheckBox>(IDC_MOVE_TO_TRASH), &QCheckBox::clicked, this, [this] { OnMoveToTrash(); });
    connect(resultList, &QTreeWidget::itemDoubleClicked, this,
            [this](QTreeWidgetItem* item, int) { OnDblclkResult(item); });
}

void CPageDelFile::UpdateData(bool save)
{
    auto* combo = Item<QComboBox>(IDC_MATCH);
    auto* status = Item<QLabel>(IDC_STATUS);
    auto* path = Item<QLabel>(IDC_CURRENT_PATH);
    auto* list = Item<QCheckBox>(IDC_LIST_FILENAME);
    auto* trash = Item<QCheckBox>(IDC_MOVE_TO_TRASH);
    if (save) {
        matchText = combo->currentText();
        statusText = status->text();
        currentPathText = path->text();
        listFileName = list->isChecked();
        moveToTrash = trash->isChecked();
        handover.SetListRows(listFileName);
        return;
    }
    // Only an entry equal to the text stands for it. Completing a typed
    // prefix to a longer saved entry would make the next walk, maybe a
    // delete, use patterns the user never typed.
    int match = -1;
    for (int i = 0; i < combo->count(); ++i) {
        if (combo->itemText(i).compare(matchText, Qt::CaseInsensitive) == 0) {
            match = i;
            break;
        }
    }
    if (match >= 0) {
        combo->setCurrentIndex(match);
        combo->setEditText(combo->itemText(match));
    } else {
        combo->setEditText(matchText);
    }
    status->setText(statusText);
    path->setText(currentPathText);
    list->setChecked(listFileName);
    trash->setChecked(moveToTrash);
}

QString CPageDelFile::StatusFormat(int32_t mode, const CleanerCounters& c)
{
    const char* format = mode == CLEAN_DELETE ? "[Delete] Foloder:%d AllFile:%d Find:%d Size:%dM"
                                              : "[Search] Foloder:%d AllFile:%d Find:%d Size:%dM";
    QString text = QString::asprintf(format, c.folders, c.allFiles, c.found, static_cast<int32_t>(c.foundSize >> 20));
    if (mode == CLEAN_DELETE && c.failed > 0)
        text += QString::asprintf(" NotDeleted:%d", c.failed);
    if (c.unlisted > 0)
        text += QString::asprintf(" NotListed:%d", c.unlisted);
    return text;
}

std::vector<std::string> CPageDelFile::CollectTickedDirs()
{
    std::vector<std::string> dirs;
    std::function<void(QTreeWidgetItem*)> visit = [&](QTreeWidgetItem* item) {
        if (dirTree->GetCheck(item)) {
            const std::string path = dirTree->GetItemPath(item);
            if (!path.empty())
                dirs.push_back(path);
            return; // a ticked folder holds the ticked ones below it
        }
        for (int i = 0; i < item->childCount(); ++i)
            visit(item->child(i));
    };
    if (dirTree && dirTree->topLevelItemCount() > 0)
        visit(dirTree->topLevelItem(0));
    return dirs;
}

void CPageDelFile::OnSearch()
{
    if (running) {
        running = false;
        Item<QPushButton>(IDC_SEARCH)->setText("Search");
        Item<QPushButton>(IDC_DELETE)->setEnabled(true);
        StopWalk();
        timer1.stop();
        currentPathText.clear();
        UpdateData(false);
        return;
    }
    StartWalk(CLEAN_SEARCH);
}

void CPageDelFile::OnDelete()
{
    if (running) {
        running = false;
        Item<QPushButton>(IDC_DELETE)->setText("Delete");
        Item<QPushButton>(IDC_SEARCH)->setEnabled(true);
        StopWalk();
        timer1.stop();
        currentPathText.clear();
        UpdateData(false);
        return;
    }
    StartWalk(CLEAN_DELETE);
}

void CPageDelFile::StartWalk(int32_t mode)
{
    UpdateData(true);
    // The previous worker may still be ending; a stopped one never waits for
    // this window, so this wait is short. Its late notifications must not
    // reach the hand-over once it has begun the new walk.
    WaitForWorker();
    CleanerRequest request;
    request.dirs = CollectTickedDirs();
    if (request.dirs.empty()) {
        MessageBox(this, "No directories select!", "Info", kx::MB_ICONINFORMATION);
        return;
    }
    request.matchText = matchText.toStdString();
    if (request.matchText.empty()) {
        MessageBox(this, "Delete file name is null", "Info", kx::MB_ICONINFORMATION);
        return;
    }
    request.mode = mode;
    request.notify = &CCleanerHandover::Notify;
    request.notifyContext = &handover;
    request.isTrash = kx::Need(Context().trashFolders, "trash folders")();
    if (mode == CLEAN_DELETE && moveToTrash) {
        request.removeFile = kx::Need(Context().trash, "trash")();
    }

    timer1.start();
    running = true;
    auto* search = Item<QPushButton>(IDC_SEARCH);
    auto* del = Item<QPushButton>(IDC_DELETE);
    if (mode == CLEAN_SEARCH) {
        search->setText("StopSearch");
        del->setEnabled(false);
    } else {
        search->setEnabled(false);
        del->setText("StopDelete");
    }
    resultList->clear();
    Item<QLabel>(IDC_STATUS)->setToolTip(QString());

    handover.Begin(listFileName);
    cleaner.Start(std::move(request)); // a worker that cannot start leaves the page waiting for "Stop"
}

void CPageDelFile::StopWalk()
{
    handover.Stop(); // a worker waiting for this window goes on
    cleaner.RequestStop();
}

void CPageDelFile::WaitForWorker()
{
    cleaner.Join();
}

void CPageDelFile::OnTimer()
{
    ShowRows();
    ShowStatus();
    UpdateData(false);
}

void CPageDelFile::ShowStatus()
{
    int32_t mode = 0;
    CleanerCounters counters;
    std::string path;
    if (!handover.TakeProgress(mode, counters, path))
        return;
    statusText = StatusFormat(mode, counters);
    currentPathText = QFile::decodeName(path.c_str());
}

void CPageDelFile::ShowRows()
{
    std::vector<CleanerRow> rows = handover.TakeRows();
    if (rows.empty() || !listFileName)
        return;
    QList<QTreeWidgetItem*> items;
    items.reserve(static_cast<qsizetype>(rows.size()));
    std::string name, folder, digits;
    for (const CleanerRow& r : rows) {
        GetFileName(r.file, name);
        GetParentPath(r.file, folder);
        digits = std::to_string(r.size);
        GroupDigits(digits);
        auto* row = new QTreeWidgetItem;
        row->setText(0, QFile::decodeName(name.c_str()));
        row->setText(1, QFile::decodeName(folder.c_str()));
        row->setText(2, QString::fromStdString(digits));
        row->setData(1, kFolderRole, QByteArray::fromStdString(folder));
        row->setTextAlignment(2, Qt::AlignRight | Qt::AlignVCenter);
        if (r.error != 0) {
            const std::string why = r.reason.empty() ? std::strerror(r.error) : r.reason;
            const QString reason = QString("Not deleted: %1").arg(QString::fromLocal8Bit(why.c_str()));
            row->setData(0, kErrorRole, r.error);
            for (int column = 0; column < 3; ++column) {
                row->setForeground(column, QBrush(Qt::red));
                row->setToolTip(column, reason);
            }
        }
        items.append(row);
    }
    resultList->addTopLevelItems(items);
}

void CPageDelFile::OnCleanDone()
{
    // The worker has ended: its counters hold still. The last rows first.
    ShowRows();
    handover.Stop(); // this walk has nothing more to show
    running = false;
    currentPathText.clear();
    auto* search = Item<QPushButton>(IDC_SEARCH);
    auto* del = Item<QPushButton>(IDC_DELETE);
    search->setText("Search");
    search->setEnabled(true);
    del->setText("Delete");
    del->setEnabled(true);
    Item<QLabel>(IDC_CURRENT_PATH)->clear();
    timer1.stop();
    const int32_t mode = cleaner.Request().mode;
    const CleanerReport& report = cleaner.Report();
    const CleanerCounters& counters = mode == CLEAN_DELETE ? report.deleteCounters : report.searchCounters;
    statusText = StatusFormat(mode, counters);
    Item<QLabel>(IDC_STATUS)->setText(statusText);
    Item<QLabel>(IDC_STATUS)->setToolTip(UnlistedText(report.unlistedFolders, counters.unlisted));
}

QString CPageDelFile::UnlistedText(const std::vector<UnlistedFolder>& folders, int32_t count)
{
    if (folders.empty())
        return QString();
    QStringList lines{QString("Folders not searched:")};
    for (const UnlistedFolder& f : folders)
        lines << QString("%1: %2").arg(QFile::decodeName(f.path.c_str()),
                                       f.why.empty() ? QString::fromLocal8Bit(std::strerror(f.error))
                                                     : QFile::decodeName(f.why.c_str()));
    if (count > static_cast<int32_t>(folders.size()))
        lines << QString("and %1 more").arg(count - static_cast<int32_t>(folders.size()));
    return lines.join('\n');
}

void CPageDelFile::OnListFilename()
{
    UpdateData(true);
    resultList->setEnabled(listFileName);
    resultList->clear();
}

void CPageDelFile::OnMoveToTrash()
{
    UpdateData(true); // takes effect from the next delete walk
}

void CPageDelFile::OnSetMatch()
{
    CDlgMatchSet dlg(this, Services());
    dlg.matchList = matchList; // a copy: Cancel leaves the page's list alone
    if (RunModal(dlg) != kx::IDOK)
        return;
    matchList = dlg.matchList;
    auto* combo = Item<QComboBox>(IDC_MATCH);
    for (int i = combo->count() - 1; i >= 0; --i)
        combo->removeItem(i);
    FillMatchCombo();
    SaveMatchConfig();
}

void CPageDelFile::OnDblclkResult(QTreeWidgetItem* item)
{
    if (!item)
        return;
    // The folder's own bytes: re-encoding the text shown would turn a name
    // that is not valid UTF-8 into another, missing one.
    const QVariant bytes = item->data(1, kFolderRole);
    const std::string folder =
        bytes.isValid() ? bytes.toByteArray().toStdString() : QFile::encodeName(item->text(1)).toStdString();
    OpenUrl(folder);
}

void CPageDelFile::PressDefaultButton()
{
    auto* search = Item<QPushButton>(IDC_SEARCH);
    if (search->isEnabled())
        search->click();
}

bool CPageDelFile::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        // A real key reaches the combo box, the focus proxy of its line
        // edit; a key sent to the line edit itself comes there.
        auto* combo = Item<QComboBox>(IDC_MATCH);
        if ((key == Qt::Key_Return || key == Qt::Key_Enter) &&
            (watched == dirTree || watched == combo || watched == combo->lineEdit())) {
            PressDefaultButton();
            return true;
        }
    }
    return CPageBase::eventFilter(watched, event);
}

void CPageDelFile::OnClose()
{
    SaveMatchConfig();
    // The program is closing: no walk may outlive the window.
    if (running) {
        running = false;
        timer1.stop();
    }
    StopWalk();
    WaitForWorker();
}
