#include "player/MediaPlayerCore.h"

#include "player/MediaSettings.h"

#include <algorithm>
#include <cstdlib>

namespace kx {

namespace {

std::string BaseName(const std::string& path)
{
    const auto slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

} // namespace

MediaPlayerCore::MediaPlayerCore(IHostProvider& hosts, const IClock& clock, std::string settingsPath)
    : hosts(hosts), clock(clock), settingsPath(std::move(settingsPath))
{
}

void MediaPlayerCore::LoadSettings()
{
    if (settingsPath.empty())
        return;
    MediaSettings stored = LoadMediaSettings(settingsPath, SettingsErrors());
    repeatOn = stored.repeat != 0;
    randomOn = stored.random != 0;
    playList = std::move(stored.list);
    volume = stored.volumn;
}

bool MediaPlayerCore::SaveSettings() const
{
    if (settingsPath.empty())
        return true;
    MediaSettings stored;
    stored.repeat = repeatOn ? 1 : 0;
    stored.random = randomOn ? 1 : 0;
    stored.volumn = volume;
    stored.list = playList;
    return SaveMediaSettings(settingsPath, stored, SettingsErrors());
}

void MediaPlayerCore::Changed() const
{
    SaveSettings();
}

int MediaPlayerCore::IndexOf(const std::string& path) const
{
    const auto it = std::find(playList.begin(), playList.end(), path);
    return it == playList.end() ? -1 : int(it - playList.begin());
}

bool MediaPlayerCore::Start(std::string* reason)
{
    IPlayerHost* host = hosts.EnsureHost();
    if (!host) {
        if (reason)
            *reason = "The sound engine is not available.";
        return false;
    }
    if (playState != PLAY_PAUSED) {
        host->StopPlayer();
        if (!host->OpenFile(currentFile, reason))
            return false;
    }
    host->RunPlayer();
    playState = PLAY_RUNNING;
    startGuard = true;
    startedAt = clock.TickMs();
    return true;
}

bool MediaPlayerCore::StartPlay(std::string* reason)
{
    skipNote.clear();
    return Start(reason);
}

void MediaPlayerCore::StopPlay()
{
    if (IPlayerHost* host = hosts.Host()) {
        host->StopPlayer();
        playState = PLAY_STOPPED;
    }
}

void MediaPlayerCore::PausePlay()
{
    if (IPlayerHost* host = hosts.Host()) {
        host->PausePlayer();
        playState = PLAY_PAUSED;
    }
}

bool MediaPlayerCore::OpenAndPlay(const std::string& path, std::string* reason)
{
    IPlayerHost* host = hosts.EnsureHost();
    if (!host)
        return false;
    currentFile = path;
    playState = PLAY_STOPPED;
    host->StopPlayer();
    return StartPlay(reason);
}

bool MediaPlayerCore::PlaySelected(int row, std::string* reason)
{
    if (row < 0 || row >= int(playList.size()))
        return false;
    if (!hosts.EnsureHost())
        return false;
    currentFile = playList[size_t(row)];
    playState = PLAY_STOPPED;
    return StartPlay(reason);
}

bool MediaPlayerCore::PlayEntry(int index, std::string* reason)
{
    currentFile = playList[size_t(index)];
    // A paused clip would be resumed instead of the chosen entry loaded.
    if (playState == PLAY_PAUSED)
        playState = PLAY_STOPPED;
    return StartPlay(reason);
}

bool MediaPlayerCore::PlayPrevious(std::string* reason)
{
    if (playList.empty())
        return false;
    const int last = int(playList.size()) - 1;
    const int i = IndexOf(currentFile);
    return PlayEntry(i < 0 ? 0 : i == 0 ? last : i - 1, reason);
}

bool MediaPlayerCore::PlayNext(std::string* reason)
{
    if (playList.empty())
        return false;
    const int last = int(playList.size()) - 1;
    const int i = IndexOf(currentFile);
    return PlayEntry(i < 0 || i == last ? 0 : i + 1, reason);
}

std::vector<std::string> MediaPlayerCore::AddFiles(const std::vector<std::string>& paths)
{
    std::vector<std::string> added;
    for (const std::string& path : paths) {
        if (path.empty() || IndexOf(path) >= 0)
            continue;
        playList.push_back(path);
        added.push_back(path);
    }
    if (!added.empty())
        Changed();
    return added;
}

bool MediaPlayerCore::RemoveSelected(int row)
{
    // By index, not by the first equal text: with duplicates from the file
    // the list box and the play list would otherwise part ways.
    if (row < 0 || row >= int(playList.size()))
        return false;
    playList.erase(playList.begin() + row);
    Changed();
    return true;
}

void MediaPlayerCore::SetOptions(bool repeat, bool random)
{
    if (repeat == repeatOn && random == randomOn)
        return;
    repeatOn = repeat;
    randomOn = random;
    Changed();
}

bool MediaPlayerCore::SetVolume(int slider)
{
    IPlayerHost* host = hosts.Host();
    if (!host)
        return false;
    volume = slider;
    host->SetPlayerVolume(volume);
    Changed();
    return true;
}

void MediaPlayerCore::SeekPermille(int sliderPosition)
{
    if (IPlayerHost* host = hosts.Host())
        host->SeekPermille(std::uint32_t(sliderPosition));
}

bool MediaPlayerCore::StartGuard() const
{
    return startGuard && clock.TickMs() - startedAt < kStartGuardMs;
}

bool MediaPlayerCore::Poll(ClipInfo& info)
{
    if (playState != PLAY_RUNNING)
        return false;
    IPlayerHost* host = hosts.Host();
    if (!host)
        return false;
    host->GetClipInfo(info);
    if (startGuard && !StartGuard())
        startGuard = false;
    if (info.position == 0.0 && !startGuard && repeatOn)
        AdvanceAfterEnd();
    return true;
}

bool MediaPlayerCore::AdvanceAfterEnd()
{
    std::string reason;
    if (playList.empty()) {
        // Nothing to go on to: the clip that ended plays once more.
        skipNote.clear();
        if (Start(&reason))
            return true;
        skipNote = BaseName(currentFile) + ": " + reason;
    } else {
        const int count = int(playList.size());
        int first;
        if (randomOn) {
            std::srand(unsigned(clock.TickMs()));
            first = std::rand() % count;
        } else {
            const int i = IndexOf(currentFile);
            first = i < 0 || i == count - 1 ? 0 : i + 1;
        }
        std::string note;
        // Each entry is tried once, going on in list order from the choice.
        for (int k = 0; k < count; ++k) {
            const int index = (first + k) % count;
            currentFile = playList[size_t(index)];
            if (Start(&reason)) {
                skipNote = note;
                return true;
            }
            note = "Skipped " + BaseName(currentFile) + ": " + reason;
        }
        skipNote = note;
    }
    // Not one entry plays: stop, instead of retrying every second.
    if (IPlayerHost* host = hosts.Host())
        host->StopPlayer();
    playState = PLAY_STOPPED;
    startGuard = false;
    return false;
}

PlayButtons MediaPlayerCore::Buttons() const
{
    PlayButtons b;
    b.start = playState == PLAY_STOPPED || playState == PLAY_PAUSED;
    b.pause = playState == PLAY_RUNNING;
    b.stop = playState == PLAY_RUNNING || playState == PLAY_PAUSED;
    b.previous = b.next = !playList.empty();
    if (!currentFile.empty())
        b.selectRow = IndexOf(currentFile);
    return b;
}

StatusTexts MediaPlayerCore::Status(const ClipInfo& info) const
{
    StatusTexts s;
    if (!skipNote.empty())
        s.left = skipNote;
    else
        s.left = info.author + " " + info.copyright + " " + info.title + " " + info.rating;
    s.right = info.positionText + " / " + info.durationText;
    return s;
}

} // namespace kx
