// SPDX-FileCopyrightText: 2024-2026 The Korvex developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "player/PageMedia.h"

#include "base/AppSettings.h"
#include "base/Utils.h"
#include "platform/FileDialog.h"
#include "platform/MessageBox.h"
#include "player/DroppedFolders.h"
#include "player/MediaWidgets.h"
#include "player/PathText.h"
#include "res/Templates.h"
#include "res/ids/MediaIds.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QFile>
#include <QSlider>

#include <algorithm>

#include <dirent.h>
#include <sys/stat.h>

using namespace MediaIds;

namespace {

// Runs the player page: it turns button clicks, slider moves, dropped files and media key calls
// from the bus into calls on the player core, and shows the result. Actions end mostly in Changed,
// which sets the buttons, draws a skip note and tells the bus what changed. A poll timer does the
// same while the core has news, and moves the position slider. The page hands itself to the core
// and to the bus service, so both call back into it. The core exists only from OnInitDialog on,
// and the actions rely on it.
const AnchorEntry kAnchors[] = {
    {IDC_LIST_FRAME, ANCHOR_SIZE_Y, 100, 100},
    {IDC_LIST, ANCHOR_SIZE_Y, 100, 100},
};

// The formats of the design first; every other file the engine may play
// (Ogg, Opus, FLAC) through the second.
const char kMusicFilter[] = "(*.mp3;*.wav;*.cda;*.mid)|*.mp3;*.wav;*.cda;*.mid|All files (*.*)|*.*|";

// For display only: rows are matched to play list entries by their number, not by this text, so a
// name that cannot be shown exactly still plays.
QString RowText(const std::string& path)
{
    return QString::fromStdString(kx::DisplayPath(path));
}

// "1 file", "10,000 files".
std::string Count(std::size_t n, const char* what)
{
    std::string digits = std::to_string(n);
    return GroupDigits(digits) + " " + what + (n == 1 ? "" : "s");
}

// lstat does not follow links, so a link whose target is gone still counts as existing and its
// name is kept.
bool Exists(const std::string& path)
{
    struct stat st {};
    return lstat(path.c_str(), &st) == 0;
}

// The file dialog hands back text: a name that is not UTF-8 comes back with
// replacement characters and names no file. Each such part of the path is
// found again among its folder's entries by the same decoding; a part that
// matches no entry, or more than one, is left as it is.
std::string FileSystemPath(const std::string& chosen)
{
    // A path that exists as given is returned at once; the folder search below is only for names
    // the decoding changed. Relative paths are not resolved.
    if (chosen.empty() || chosen[0] != '/' || Exists(chosen))
        return chosen;
    std::string done;
    // Starts after the leading slash. For "/a/b", from is 1 and gives "a", then 3 and gives "b",
    // then 5, past the size of 4, which ends the loop.
    size_t from = 1;
    while (from <= chosen.size()) {
        size_t slash = chosen.find('/', from);
        if (slash == std::string::npos)
            slash = chosen.size();
        std::string part = chosen.substr(from, slash - from);
        std::string next = done + "/" + part;
        // An empty part, from a doubled or trailing slash, is not looked up. done already holds
        // the real names of the folders above, so a second undecodable part is searched for in the
        // right folder.
        if (!part.empty() && !Exists(next)) {
            // done is still empty for the first part, whose folder is the root. A folder that
            // cannot be opened leaves the part as it was chosen.
            if (DIR* dir = opendir(done.empty() ? "/" : done.c_str())) {
                std::string found;
                int matches = 0;
                while (dirent* e = readdir(dir)) {
                    // Compares decoded text but keeps the entry's raw bytes in found. Two names
                    // with different bad bytes can decode to the same text, hence the count: with
                    // two matches there is no telling which one was meant.
                    if (QFile::decodeName(QByteArray(e->d_name)).toStdString() == part) {
                        found = e->d_name;
                        ++matches;
                    }
                }
                closedir(dir);
                if (matches == 1)
                    next = done + "/" + found;
            }
        }
        done = next;
        from = slash + 1;
    }
    return done;
}

} // namespace

CPageMedia::CPageMedia(const kx::AppContext& context, QWidget* parent) : CPageBase(context, IDD_MEDIA, parent)
{
    anchors.assign(std::begin(kAnchors), std::end(kAnchors));
    helpTopic = kHelpTopic;
    prepareEngine = bool(Context().prepareMedia);
    mpris = std::make_unique<kx::MprisService>(*this);
    // Only the interval is set here; the timer starts in OnInitDialog, because OnTimer needs the
    // core.
    pollTimer.setInterval(kPollMs);
    connect(&pollTimer, &QTimer::timeout, this, &CPageMedia::OnTimer);
}

CPageMedia::~CPageMedia()
{
    prepareTimer.stop();
    // The bus service goes first, as it holds a reference to this page and reads the core and the
    // host through it. The host window follows while the page's other members are still alive.
    mpris.reset();
    if (host)
        delete host.data();
}

std::string CPageMedia::SettingsPath() const
{
    return JoinPath(Context().configDir, "media.xml");
}

// The two custom controls are kept in status and list as well as returned, as later methods use
// them directly. For other ids the result is null.
QWidget* CPageMedia::CreateControl(const kx::ControlTemplate& c, QWidget* parent)
{
    if (c.id == IDC_STATUS)
        return status = new CStatusArea(parent);
    if (c.id == IDC_LIST)
        return list = new CPlayListBox(parent);
    return nullptr;
}

void CPageMedia::OnInitDialog()
{
    // The order matters: the settings fill the play list, the volume and the options that the
    // following steps show, and the host must exist before ConnectSliders, which passes the stored
    // volume to it.
    core = std::make_unique<kx::MediaPlayerCore>(*this, kx::Need(Context().clock, "clock"), SettingsPath(),
                                                 SettingsErrors());
    core->LoadSettings();
    EnsureHost();
    ShowList();
    ConnectSliders();
    ConnectButtons();

    UpdatePlayButtons();
    pollTimer.start();
    // setChecked does not emit clicked, so restoring the boxes does not run OnOptions and write
    // half-restored options back.
    if (auto* repeat = Item<QCheckBox>(IDC_REPEAT))
        repeat->setChecked(core->RepeatOn());
    if (auto* random = Item<QCheckBox>(IDC_RANDOM))
        random->setChecked(core->RandomOn());

    // The bus is optional. The result of registering is not looked at, so the page works the same
    // without media keys.
    if (Context().sessionBus)
        RegisterMpris(Context().sessionBus());
    if (prepareEngine)
        PrepareEngineWhenShown();
}

void CPageMedia::ConnectSliders()
{
    auto* volume = Item<QSlider>(IDC_VOLUME);
    auto* position = Item<QSlider>(IDC_POSITION);
    if (volume) {
        volume->setRange(0, 100);
        // 0 at the top, as the design has it: the loudest end.
        volume->setInvertedAppearance(true);
        // Turns keys and wheel round together with the look, so that "up" still moves towards the
        // top, which is 0.
        volume->setInvertedControls(true);
        if (host) {
            volume->setValue(core->Volume());
            host->SetPlayerVolume(core->Volume());
        }
        connect(volume, &QSlider::sliderReleased, this, &CPageMedia::OnVolumeReleased);
        // Keys, wheel and clicks in the groove give no sliderReleased. The signal comes before the
        // slider's value is updated, so the handler is put off to the next turn of the event loop,
        // where value() is the new one. Drags are left to the release.
        connect(volume, &QSlider::actionTriggered, this, [this](int action) {
            if (action != QAbstractSlider::SliderMove)
                QTimer::singleShot(0, this, &CPageMedia::OnVolumeReleased);
        });
    }
    if (position) {
        // The slider counts in thousandths of the clip: 30 seconds into a 120 second clip is 250.
        // A page step of 50 is a twentieth of the length, whatever the clip.
        position->setRange(0, 1000);
        position->setPageStep(50);
        connect(position, &QSlider::sliderReleased, this, &CPageMedia::OnPositionReleased);
        connect(position, &QSlider::actionTriggered, this, [this](int action) {
            if (action != QAbstractSlider::SliderMove)
                QTimer::singleShot(0, this, &CPageMedia::OnPositionReleased);
        });
    }
}

void CPageMedia::ConnectButtons()
{
    // These handlers take no arguments, so Repeat and Random can share OnOptions, which reads both
    // boxes afresh.
    const std::pair<int, void (CPageMedia::*)()> buttons[] = {
        {IDC_OPEN, &CPageMedia::OpenAndPlay},
        {IDC_START, &CPageMedia::StartPlay},
        {IDC_PAUSE, &CPageMedia::PausePlay},
        {IDC_STOP, &CPageMedia::StopPlay},
        {IDC_PREVIOUS, &CPageMedia::PlayPrevious},
        {IDC_NEXT, &CPageMedia::PlayNext},
        {IDC_ADD, &CPageMedia::AddFiles},
        {IDC_REMOVE, &CPageMedia::RemoveSelected},
        {IDC_SHOW_HOST, &CPageMedia::ToggleHostWindow},
        {IDC_REPEAT, &CPageMedia::OnOptions},
        {IDC_RANDOM, &CPageMedia::OnOptions},
    };
    for (const auto& [id, handler] : buttons) {
        if (auto* b = Item<QAbstractButton>(id))
            connect(b, &QAbstractButton::clicked, this, handler);
    }
    if (list) {
        connect(list, &QListWidget::itemDoubleClicked, this, [this] { PlaySelected(); });
        connect(list, &CPlayListBox::FilesDropped, this, &CPageMedia::AddDroppedFiles);
    }
}

// Once the window is up and the start-up work is done, the sound engine is
// set up on a thread of its own, so the first sound (a click or an alarm)
// starts as fast as later ones. A window kept hidden at start gets it a
// little later all the same.
void CPageMedia::PrepareEngineWhenShown()
{
    prepareTimer.setInterval(kPrepareCheckMs);
    connect(&prepareTimer, &QTimer::timeout, this, [this] {
        // The timer works in two stages. While preparer is empty, ticks wait for the window, or
        // for the hidden limit to be reached, and then start the preparation. Once preparer is
        // set, later ticks only ask whether the engine can name its types.
        if (!preparer) {
            if (!window()->isVisible() && ++prepareChecks < kPrepareChecksHidden)
                return;
            preparer = Context().prepareMedia();
            return;
        }
        // Set up, the engine tells the desktop what it plays.
        QStringList types;
        // The types are asked for first, so only failed checks are counted. The limit ends the
        // polling when the engine never becomes ready; the bus is updated in both cases.
        if (MprisMimeTypes(types) || ++typeChecks >= kTypeChecks) {
            prepareTimer.stop();
            mpris->Update();
        }
    });
    prepareTimer.start();
}

bool CPageMedia::RegisterMpris(const QDBusConnection& bus)
{
    return mpris->Register(bus);
}

// Gives the present host or null and never creates one; EnsureHost is the one that does.
kx::IPlayerHost* CPageMedia::Host()
{
    return host.data();
}

kx::IPlayerHost* CPageMedia::EnsureHost()
{
    if (!host) {
        auto* window = new CDlgMedia(this, Services(), Context().media);
        // host is set only after Create has succeeded, so a failed window is deleted here and the
        // next call tries again. After Closed has cleared host, a later call makes a new window.
        if (!window->Create()) {
            delete window;
            return nullptr;
        }
        // The window deletes itself once closed; Closed comes first, so the
        // page never calls a host that is going away.
        connect(window, &CDlgMedia::Closed, this, [this] { host = nullptr; });
        window->ShowWindow(false);
        host = window;
    }
    return host.data();
}

// Adds the rows in the order of the core's play list. Row numbers are passed to the core as entry
// numbers, so any change to one must be made to the other too.
void CPageMedia::ShowList()
{
    if (!list)
        return;
    list->clear();
    for (const std::string& path : core->PlayList())
        list->addItem(RowText(path));
}

void CPageMedia::Report(bool started, const std::string& reason)
{
    if (!started && !reason.empty())
        MessageBox(this, reason, "Mini Player", kx::MB_ICONERROR);
}

void CPageMedia::Changed()
{
    UpdatePlayButtons();
    // What a skipping start passed over shows at once, also when nothing
    // plays now and no poll will draw it.
    if (status && !core->SkipNote().empty() && status->LeftText().toStdString() != core->SkipNote())
        DrawStatus(lastInfo);
    mpris->Update();
}

void CPageMedia::StartPlay()
{
    std::string reason;
    // Report takes reason by reference, so it reads the text the core has just written, in
    // whatever order the arguments are evaluated.
    Report(core->StartPlay(&reason), reason);
    Changed();
}

void CPageMedia::PausePlay()
{
    core->PausePlay();
    Changed();
}

void CPageMedia::StopPlay()
{
    core->StopPlay();
    Changed();
}

void CPageMedia::OpenAndPlay()
{
    kx::OpenFileRequest request;
    request.filter = kMusicFilter;
    request.initialName = "Music Files";
    std::vector<std::string> chosen;
    if (!FileDialog().GetOpenFileNames(this, request, chosen) || chosen.empty())
        return;
    std::string reason;
    // The dialog's text is turned back into the file's own bytes before the core gets it, or a
    // name that is not UTF-8 could not be opened.
    Report(core->OpenAndPlay(FileSystemPath(chosen.front()), &reason), reason);
    Changed();
}

void CPageMedia::PlaySelected()
{
    if (!list || list->selectedItems().isEmpty())
        return;
    std::string reason;
    Report(core->PlaySelected(list->row(list->selectedItems().first()), &reason), reason);
    Changed();
}

void CPageMedia::PlayPrevious()
{
    std::string reason;
    const bool ok = core->PlayPrevious(&reason);
    // With an empty play list there is nothing to go to, so the failure is passed off as success
    // and no box appears. PlayNext does the same.
    Report(ok || core->PlayList().empty(), reason);
    Changed();
}

void CPageMedia::PlayNext()
{
    std::string reason;
    const bool ok = core->PlayNext(&reason);
    Report(ok || core->PlayList().empty(), reason);
    Changed();
}

void CPageMedia::AddFiles()
{
    kx::OpenFileRequest request;
    request.filter = kMusicFilter;
    request.multiple = true;
    std::vector<std::string> chosen;
    if (!FileDialog().GetOpenFileNames(this, request, chosen))
        return;
    for (std::string& path : chosen)
        path = FileSystemPath(path);
    // The core returns only the entries it really added, and just those get a row, which keeps
    // rows and entries in step.
    for (const std::string& path : core->AddFiles(chosen))
        list->addItem(RowText(path));
    Changed();
}

void CPageMedia::AddDroppedFiles(const QList<QByteArray>& paths, const QStringList& refused)
{
    std::vector<std::string> dropped;
    for (const QByteArray& p : paths)
        dropped.push_back(p.toStdString());
    const kx::DropWalk walk = kx::ExpandDrop(dropped);
    const std::vector<std::string> added = core->AddFiles(walk.files);
    for (const std::string& path : added)
        list->addItem(RowText(path));
    // Whatever was not added is said.
    std::vector<std::string> left;
    if (walk.stopped)
        left.push_back("stopped at " + Count(kx::kMaxDroppedFiles, "file") + ", the rest was not added");
    if (walk.notSound)
        left.push_back(Count(std::size_t(walk.notSound), "file") + " left out, not sound files");
    // The core's result is shorter when it passed over files it already had: 5 found and 3 added
    // gives "Added 3 files; 2 files already in the list". The test also keeps the unsigned
    // subtraction from wrapping.
    if (walk.files.size() > added.size())
        left.push_back(Count(walk.files.size() - added.size(), "file") + " already in the list");
    if (walk.unreadable)
        left.push_back(Count(std::size_t(walk.unreadable), "folder") + " could not be read");
    if (!refused.isEmpty()) {
        // Only the first refused item is named, to keep the note short; three refused items end in
        // "and 2 more".
        std::string text = "not a file here: " + refused.first().toStdString();
        if (refused.size() > 1)
            text += " and " + std::to_string(refused.size() - 1) + " more";
        left.push_back(text);
    }
    if (!left.empty()) {
        std::string note = "Added " + Count(added.size(), "file");
        for (const std::string& part : left)
            note += "; " + part;
        ShowNote(note);
    }
    Changed();
}

void CPageMedia::ShowNote(const std::string& note)
{
    core->ShowNote(note);
    // Redraws with the clip data of the last poll, so the note shows at once even when no poll is
    // bringing news.
    DrawStatus(lastInfo);
}

// Asks the host now, where lastInfo may be as old as the last poll. Without a host the result is
// an empty ClipInfo, whose file name matches no loaded clip.
kx::ClipInfo CPageMedia::LiveInfo() const
{
    kx::ClipInfo info;
    if (host)
        host.data()->GetClipInfo(info);
    return info;
}

void CPageMedia::RemoveSelected()
{
    if (!list || list->selectedItems().isEmpty())
        return;
    const int row = list->row(list->selectedItems().first());
    // The row goes only if the core dropped the entry. takeItem hands the item over to the caller,
    // so it has to be deleted here.
    if (core->RemoveSelected(row))
        delete list->takeItem(row);
    Changed();
}

void CPageMedia::OnOptions()
{
    auto* repeat = Item<QCheckBox>(IDC_REPEAT);
    auto* random = Item<QCheckBox>(IDC_RANDOM);
    core->SetOptions(repeat && repeat->isChecked(), random && random->isChecked());
    Changed();
}

void CPageMedia::OnPositionReleased()
{
    auto* position = Item<QSlider>(IDC_POSITION);
    if (!position)
        return;
    core->SeekPermille(position->value());
    // Seeked is sent only for a loaded clip; without one the position has not moved.
    if (core->ClipLoaded())
        mpris->AnnounceSeek();
}

void CPageMedia::OnVolumeReleased()
{
    if (auto* volume = Item<QSlider>(IDC_VOLUME))
        core->SetVolume(volume->value());
    mpris->Update();
}

void CPageMedia::ToggleHostWindow()
{
    if (host)
        host->ShowWindow(!host->isVisible());
}

void CPageMedia::OnTimer()
{
    kx::ClipInfo info;
    // False means there is nothing to draw, and the page stays as it is.
    if (!core->Poll(info))
        return;
    lastInfo = info;
    if (auto* position = Item<QSlider>(IDC_POSITION)) {
        // Not under the user's hand: the release seeks there.
        if (!position->isSliderDown())
            position->setValue(info.positionPermille);
    }
    DrawStatus(info);
    Changed();
}

void CPageMedia::OnClose()
{
    core->SaveSettings();
}

void CPageMedia::UpdatePlayButtons()
{
    const kx::PlayButtons b = core->Buttons();
    const std::pair<int, bool> states[] = {
        {IDC_START, b.start}, {IDC_PAUSE, b.pause}, {IDC_STOP, b.stop}, {IDC_PREVIOUS, b.previous}, {IDC_NEXT, b.next},
    };
    for (const auto& [id, on] : states) {
        if (QWidget* w = GetDlgItem(id))
            w->setEnabled(on);
    }
    // The core may name a row to select. A negative one, or one past the end of the list, leaves
    // the user's selection alone.
    if (list && b.selectRow >= 0 && b.selectRow < list->count())
        list->setCurrentRow(b.selectRow);
}

void CPageMedia::DrawStatus(const kx::ClipInfo& info)
{
    if (!status)
        return;
    const kx::StatusTexts texts = core->Status(info);
    status->SetTexts(QString::fromStdString(texts.left), QString::fromStdString(texts.right));
}

// The desktop's media keys: a file that cannot be opened never brings up a
// box (nobody may be looking); it is passed over as after the end of a track
// and named in the status area.
void CPageMedia::MprisPlay()
{
    if (core->State() == kx::PLAY_RUNNING)
        return;
    // Four cases: running is left alone above, no current file starts from the list, paused
    // resumes, and stopped starts the current file, passing over what cannot be opened. No reason
    // is asked for, so no box can come up.
    if (core->CurrentFile().empty())
        core->PlayNext(nullptr, kx::OnFailure::Skip); // the first entry
    else if (core->State() == kx::PLAY_PAUSED)
        core->StartPlay();
    else
        core->StartPlaySkipping();
    Changed();
}

void CPageMedia::MprisPause()
{
    // Pause acts only on a running clip; pressed when paused or stopped it changes nothing.
    if (core->State() == kx::PLAY_RUNNING)
        PausePlay();
}

void CPageMedia::MprisPlayPause()
{
    if (core->State() == kx::PLAY_RUNNING)
        PausePlay();
    else
        MprisPlay();
}

void CPageMedia::MprisStop()
{
    StopPlay();
}

void CPageMedia::MprisNext()
{
    core->PlayNext(nullptr, kx::OnFailure::Skip);
    Changed();
}

void CPageMedia::MprisPrevious()
{
    core->PlayPrevious(nullptr, kx::OnFailure::Skip);
    Changed();
}

void CPageMedia::MprisRaise()
{
    QWidget* top = window();
    top->showNormal();
    top->raise();
    top->activateWindow();
}

QString CPageMedia::MprisStatus() const
{
    switch (core->State()) {
    case kx::PLAY_RUNNING:
        // With Repeat on, playing goes on past the end of each clip (the
        // next poll starts the next one). Without it, a clip that has ended
        // is stopped, though the page reads running until its next poll.
        if (core->RepeatOn())
            return "Playing";
        // Relies on the host giving exactly 0 once the clip has ended. No host counts as stopped
        // too.
        return host && host.data()->PositionSeconds() != 0.0 ? "Playing" : "Stopped";
    case kx::PLAY_PAUSED: return "Paused";
    default: return "Stopped";
    }
}

kx::MprisTrack CPageMedia::MprisCurrentTrack() const
{
    kx::MprisTrack track;
    if (core->State() == kx::PLAY_NONE)
        return track;
    track.path = core->CurrentFile();
    const kx::ClipInfo info = LiveInfo();
    // The details are taken only if the host's clip is the core's current file. Otherwise the
    // track carries its path alone, with no title or artist and a length of 0, rather than another
    // clip's data.
    if (info.fileName == track.path) {
        track.title = info.title;
        track.artist = info.author;
        track.lengthSeconds = info.duration;
    }
    return track;
}

double CPageMedia::MprisPositionSeconds() const
{
    // From the player itself: 0 once stopped, the held position while paused.
    if (!core->ClipLoaded() || !host)
        return 0.0;
    return host.data()->PositionSeconds();
}

bool CPageMedia::MprisRepeat() const
{
    return core->RepeatOn();
}

bool CPageMedia::MprisRandom() const
{
    return core->RandomOn();
}

void CPageMedia::MprisSetOptions(bool repeat, bool random)
{
    if (auto* box = Item<QCheckBox>(IDC_REPEAT))
        box->setChecked(repeat);
    if (auto* box = Item<QCheckBox>(IDC_RANDOM))
        box->setChecked(random);
    // Setting the boxes from code does not emit clicked, so OnOptions does not run and the core
    // has to be told here.
    core->SetOptions(repeat, random);
}

bool CPageMedia::MprisCanSeek() const
{
    if (!core->ClipLoaded())
        return false;
    const kx::ClipInfo info = LiveInfo();
    // The host must hold the very clip the core calls current. The test for an empty name keeps
    // two empty names from passing as a match.
    return !info.fileName.empty() && info.fileName == core->CurrentFile();
}

void CPageMedia::MprisSeekTo(double seconds)
{
    if (!core->SeekTo(seconds))
        return;
    // Reads the position back after the seek and moves the slider at once, without waiting for a
    // poll, unless the user is dragging it.
    const kx::ClipInfo info = LiveInfo();
    if (auto* position = Item<QSlider>(IDC_POSITION); position && !position->isSliderDown())
        position->setValue(info.positionPermille);
}

void CPageMedia::MprisOpenFile(const std::string& path)
{
    for (const std::string& added : core->AddFiles({path}))
        list->addItem(RowText(added));
    const auto& entries = core->PlayList();
    // The file is looked up instead of taking the last row, since AddFiles adds nothing for one
    // already listed: if it is the third entry, row is 2 and that entry plays.
    const int row = int(std::find(entries.begin(), entries.end(), path) - entries.begin());
    std::string reason;
    // Nobody may be looking: no box, the reason in the status area.
    if (!core->PlaySelected(row, &reason))
        ShowNote("Cannot play " + kx::DisplayPath(kx::BaseName(path)) + ": " + kx::ReasonWithoutPath(reason, path));
    Changed();
}

bool CPageMedia::MprisMimeTypes(QStringList& types) const
{
    std::vector<std::string> found;
    // Uses the host only if there is one and does not call EnsureHost, so a property read creates
    // no window. types is changed only on success.
    if (!host || !host.data()->SupportedMimeTypes(found))
        return false;
    types.clear();
    for (const std::string& t : found)
        types << QString::fromStdString(t);
    return true;
}

bool CPageMedia::MprisCanGoNext() const
{
    return !core->PlayList().empty();
}

int CPageMedia::MprisVolumeSlider() const
{
    return core->Volume();
}

void CPageMedia::MprisSetVolumeSlider(int slider)
{
    if (auto* volume = Item<QSlider>(IDC_VOLUME))
        volume->setValue(slider);
    // setValue does not trigger OnVolumeReleased, so the core is given the volume directly.
    core->SetVolume(slider);
}
