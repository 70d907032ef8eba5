#include "cleaner/PageDelFile.h"

#include "cleaner/DlgMatch.h"
#include "cleaner/MatchConfig.h"
#include "platform/MessageBox.h"
#include "platform/OpenUrl.h"
#include "res/Templates.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>

#include <cerrno>
#include <cinttypes>
#include <cstring>

namespace {

const AnchorEntry kAnchors[] = {
    {1025, ANCHOR_SIZE_X, 100, 100},
    {1026, ANCHOR_SIZE_X, 100, 100},
    {1063, ANCHOR_SIZE_X, 100, 100},
    {1065, ANCHOR_SIZE_X, 100, 100},
    {1032, ANCHOR_MOVE_X, 100, 100},
    {1030, ANCHOR_MOVE_X, 100, 100},
    {1031, ANCHOR_MOVE_X, 100, 100},
    {1027, ANCHOR_SIZE_XY, 100, 100},
};

// Role of a result row holding the errno of a failed removal.
constexpr int kErrorRole = Qt::UserRole + 1;

int MoveToTrash(const std::string& path)
{
    return QFile::moveToTrash(QFile::decodeName(path.c_str())) ? 0 : EIO;
}

// The combo box list is sorted, as its template says; QComboBox keeps
// insertion order, so entries go in at their place.
void AddSorted(QComboBox* combo, const QString& text)
{
    int at = 0;
    while (at < combo->count() && QString::compare(combo->itemText(at), text, Qt::CaseInsensitive) <= 0)
        ++at;
    combo->insertItem(at, text);
}

} // namespace

CPageDelFile::CPageDelFile(QWidget* parent, std::string configFolder, CDirTreeCtrl::RootSource roots)
    : CPageBase(IDD_DELFILE, parent)
    , trashFile(&MoveToTrash)
    , configDir(std::move(configFolder))
    , rootSource(std::move(roots))
{
    anchors.assign(std::begin(kAnchors), std::end(kAnchors));
    helpTopic = HelpTopic::Delete;
    timer1.setInterval(100);
    connect(&timer1, &QTimer::timeout, this, [this] { OnTimer(); });
}

CPageDelFile::~CPageDelFile()
{
    StopWalk();
    WaitForWorker();
}

std::string CPageDelFile::ConfigPath() const
{
    const std::string dir = configDir.empty() ? JoinPath(GetExeDir(), "config") : configDir;
    return JoinPath(dir, "autodel.xml");
}

void CPageDelFile::LoadMatchConfig()
{
    const MatchConfig config = LoadMatchConfigFile(ConfigPath());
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
    SaveMatchConfigFile(ConfigPath(), config);
}

QWidget* CPageDelFile::CreateControl(const kx::ControlTemplate& c, QWidget* parent)
{
    if (c.id == 1025) {
        auto* tree = new CDirTreeCtrl(parent);
        if (rootSource)
            tree->SetRootSource(rootSource);
        return tree;
    }
    return nullptr;
}

void CPageDelFile::FillMatchCombo()
{
    auto* combo = Item<QComboBox>(1026);
    for (const std::string& entry : matchList)
        AddSorted(combo, QString::fromStdString(entry));
    combo->setCurrentIndex(matchCurrent >= 0 && matchCurrent < combo->count() ? matchCurrent : -1);
}

void CPageDelFile::OnInitDialog()
{
    LoadMatchConfig();
    FillMatchCombo();
    // The one saved box; the exchange below would otherwise take it back.
    Item<QCheckBox>(1052)->setChecked(moveToTrash);

    resultList = Item<QTreeWidget>(1027);
    resultList->clear();
    resultList->setSelectionMode(QAbstractItemView::SingleSelection);
    resultList->setColumnCount(3);
    resultList->setHeaderLabels({"FileName", "Path", "FileSize"});
    resultList->headerItem()->setTextAlignment(2, Qt::AlignRight | Qt::AlignVCenter);
    resultList->setColumnWidth(0, 120);
    resultList->setColumnWidth(1, 320);
    resultList->setColumnWidth(2, 60);

    UpdateData(true);
    resultList->setEnabled(listFileName);
    resultList->clear();

    dirTree = qobject_cast<CDirTreeCtrl*>(GetDlgItem(1025));
    dirTree->Init();
    // The root of the current folder, which on Linux is always "/".
    dirTree->SelectPath("/");
    UpdateData(false);

    connect(Item<QPushButton>(1030), &QPushButton::clicked, this, [this] { OnSearch(); });
    connect(Item<QPushButton>(1031), &QPushButton::clicked, this, [this] { OnDelete(); });
    connect(Item<QPushButton>(1032), &QPushButton::clicked, this, [this] { OnSetMatch(); });
    connect(Item<QCheckBox>(1051), &QCheckBox::clicked, this, [this] { OnListFilename(); });
    connect(Item<QCheckBox>(1052), &QCheckBox::clicked, this, [this] { OnMoveToTrash(); });
    connect(resultList, &QTreeWidget::itemDoubleClicked, this,
            [this](QTreeWidgetItem* item, int) { OnDblclkResult(item); });
}

void CPageDelFile::UpdateData(bool save)
{
    auto* combo = Item<QComboBox>(1026);
    auto* status = Item<QLabel>(1063);
    auto* path = Item<QLabel>(1065);
    auto* list = Item<QCheckBox>(1051);
    auto* trash = Item<QCheckBox>(1052);
    if (save) {
        matchText = combo->currentText();
        statusText = status->text();
        currentPathText = path->text();
        listFileName = list->isChecked();
        moveToTrash = trash->isChecked();
        listRows.store(listFileName);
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
    QString text = QString::asprintf(format, c.folders, c.allFiles, c.found,
                                     static_cast<int32_t>(c.foundSize >> 20));
    if (mode == CLEAN_DELETE && c.failed > 0)
        text += QString::asprintf(" NotDeleted:%d", c.failed);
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
        Item<QPushButton>(1030)->setText("Search");
        Item<QPushButton>(1031)->setEnabled(true);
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
        Item<QPushButton>(1031)->setText("Delete");
        Item<QPushButton>(1030)->setEnabled(true);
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
    // The record is the previous worker's until it has ended; a stopped one
    // never waits for this window, so this wait is short.
    WaitForWorker();
    cleaner.Reset();
    cleaner.dirs = CollectTickedDirs();
    if (cleaner.dirs.empty()) {
        kx::MessageBox(this, "No directories select!", "Info", kx::MB_ICONINFORMATION);
        return;
    }
    cleaner.matchText = matchText.toStdString();
    if (cleaner.matchText.empty()) {
        kx::MessageBox(this, "Delete file name is null", "Info", kx::MB_ICONINFORMATION);
        return;
    }
    cleaner.state.store(CLEAN_RUNNING);
    cleaner.mode = mode;
    cleaner.notify = &CPageDelFile::OnCleanerNotify;
    cleaner.notifyContext = this;
    cleaner.removeFile = (mode == CLEAN_DELETE && moveToTrash) ? trashFile : CleanerRemoveProc();

    timer1.start();
    running = true;
    auto* search = Item<QPushButton>(1030);
    auto* del = Item<QPushButton>(1031);
    if (mode == CLEAN_SEARCH) {
        search->setText("StopSearch");
        del->setEnabled(false);
    } else {
        search->setEnabled(false);
        del->setText("StopDelete");
    }
    resultList->clear();

    {
        std::lock_guard<std::mutex> guard(handover.lock);
        ++handover.walkId;
        handover.stopped = false;
        handover.progressNew = false;
    }
    cleaner.Start(); // a worker that cannot start leaves the page waiting for "Stop"
}

void CPageDelFile::StopWalk()
{
    {
        std::lock_guard<std::mutex> guard(handover.lock);
        handover.stopped = true;
    }
    handover.handled.notify_all(); // a worker waiting for this window goes on
    cleaner.RequestStop();
}

void CPageDelFile::WaitForWorker()
{
    cleaner.Join();
}

void CPageDelFile::OnTimer()
{
    ShowStatus();
    UpdateData(false);
}

void CPageDelFile::ShowStatus()
{
    std::lock_guard<std::mutex> guard(handover.lock);
    if (handover.stopped || !handover.progressNew)
        return;
    handover.progressNew = false;
    statusText = StatusFormat(handover.mode, handover.counters);
    currentPathText = QFile::decodeName(handover.currentPath.c_str());
}

// Worker thread. Progress goes into the hand-over under its lock and is shown
// by the timer; rows and the end run on the window's thread while the worker
// waits. After a stop nothing reaches the window.
int32_t CPageDelFile::OnCleanerNotify(uint32_t code, void* context, CFileCleaner* cleaner, void*)
{
    auto* page = static_cast<CPageDelFile*>(context);
    switch (code) {
    case NOTIFY_SEARCH_PROGRESS:
    case NOTIFY_DELETE_PROGRESS: {
        std::lock_guard<std::mutex> guard(page->handover.lock);
        if (page->handover.stopped)
            break;
        const bool deleting = code == NOTIFY_DELETE_PROGRESS;
        page->handover.mode = deleting ? CLEAN_DELETE : CLEAN_SEARCH;
        page->handover.counters = deleting ? cleaner->deleteCounters : cleaner->searchCounters;
        page->handover.currentPath.assign(cleaner->currentPath);
        page->handover.progressNew = true;
        break;
    }
    case NOTIFY_FOUND:
    case NOTIFY_DELETED: {
        // A failure is worth a row even when it is the only news.
        if (!page->listRows.load())
            break;
        page->RunOnWindowThread([page, file = cleaner->lastFile, size = cleaner->lastFileSize,
                                 error = code == NOTIFY_DELETED ? cleaner->lastFileError : 0] {
            page->AddResultRow(file, size, error);
        });
        break;
    }
    case NOTIFY_DONE:
        page->RunOnWindowThread([page] { page->OnCleanDone(); });
        break;
    default:
        break;
    }
    return 1;
}

void CPageDelFile::RunOnWindowThread(std::function<void()> fn)
{
    std::unique_lock<std::mutex> guard(handover.lock);
    if (handover.stopped)
        return;
    const uint64_t ticket = ++handover.nextTicket;
    const uint64_t walk = handover.walkId;
    guard.unlock();

    QMetaObject::invokeMethod(
        this,
        [this, ticket, walk, fn = std::move(fn)] {
            bool live;
            {
                std::lock_guard<std::mutex> g(handover.lock);
                live = !handover.stopped && handover.walkId == walk;
            }
            // Only this thread stops a walk, so it stays live while fn runs.
            if (live)
                fn();
            {
                std::lock_guard<std::mutex> g(handover.lock);
                if (ticket > handover.lastHandled)
                    handover.lastHandled = ticket;
            }
            handover.handled.notify_all();
        },
        Qt::QueuedConnection);

    guard.lock();
    handover.handled.wait(guard, [&] { return handover.stopped || handover.lastHandled >= ticket; });
}

void CPageDelFile::AddResultRow(const std::string& file, uint64_t size, int error)
{
    if (!listFileName)
        return;
    std::string name, folder, digits = std::to_string(size);
    GetFileName(file, name);
    GetParentPath(file, folder);
    GroupDigits(digits);
    auto* row = new QTreeWidgetItem(resultList);
    row->setText(0, QFile::decodeName(name.c_str()));
    row->setText(1, QFile::decodeName(folder.c_str()));
    row->setText(2, QString::fromStdString(digits));
    row->setTextAlignment(2, Qt::AlignRight | Qt::AlignVCenter);
    if (error != 0) {
        const QString reason = QString("Not deleted: %1").arg(QString::fromLocal8Bit(std::strerror(error)));
        row->setData(0, kErrorRole, error);
        for (int column = 0; column < 3; ++column) {
            row->setForeground(column, QBrush(Qt::red));
            row->setToolTip(column, reason);
        }
    }
}

void CPageDelFile::OnCleanDone()
{
    // The worker waits while this runs, so its counters hold still.
    {
        std::lock_guard<std::mutex> guard(handover.lock);
        handover.stopped = true; // this walk has nothing more to show
        handover.progressNew = false;
    }
    running = false;
    currentPathText.clear();
    auto* search = Item<QPushButton>(1030);
    auto* del = Item<QPushButton>(1031);
    search->setText("Search");
    search->setEnabled(true);
    del->setText("Delete");
    del->setEnabled(true);
    Item<QLabel>(1065)->clear();
    timer1.stop();
    statusText = StatusFormat(cleaner.mode,
                              cleaner.mode == CLEAN_DELETE ? cleaner.deleteCounters : cleaner.searchCounters);
    Item<QLabel>(1063)->setText(statusText);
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
    CDlgMatchSet dlg(this);
    dlg.matchList = matchList; // a copy: Cancel leaves the page's list alone
    if (RunModal(dlg) != kx::IDOK)
        return;
    matchList = dlg.matchList;
    auto* combo = Item<QComboBox>(1026);
    for (int i = combo->count() - 1; i >= 0; --i)
        combo->removeItem(i);
    FillMatchCombo();
    SaveMatchConfig();
}

void CPageDelFile::OnDblclkResult(QTreeWidgetItem* item)
{
    const QString folder = item ? item->text(1) : QString();
    kx::OpenUrl(QFile::encodeName(folder).toStdString());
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
