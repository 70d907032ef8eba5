// SPDX-FileCopyrightText: 2024-2026 The Korvex developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "player/MediaPlayerCore.h"

#include "player/MediaSettings.h"
#include "player/PathText.h"

#include <algorithm>
#include <cstdlib>
#include <unordered_set>

namespace kx {

// Turns the page's requests into calls on the host and decides, from a repeated poll, when a clip
// has ended and what plays next. The ways to play settle currentFile and playState and then meet
// in Start, which opens the file; those that skip go through TryEntries, which calls Start until
// an entry opens. playState steers Start: PLAY_PAUSED resumes, any other value loads currentFile.
// Changes to the list, the options or the volume are saved at once through Changed.
MediaPlayerCore::MediaPlayerCore(IHostProvider& hosts, const IClock& clock, std::string settingsPath,
                                 IXmlErrorReporter& settingsErrors)
    : hosts(hosts), clock(clock), settingsPath(std::move(settingsPath)), settingsErrors(settingsErrors)
{
}

void MediaPlayerCore::LoadSettings()
{
    if (settingsPath.empty())
        return;
    MediaSettings stored = LoadMediaSettings(settingsPath, SettingsErrors());
    // Any number but 0 counts as on. SaveSettings writes 1 for it, so a stored 5 becomes 1 at the
    // next save.
    repeatOn = stored.repeat != 0;
    randomOn = stored.random != 0;
    playList = std::move(stored.list);
    volume = stored.volumn;
}

bool MediaPlayerCore::SaveSettings() const
{
    // With no file there is nothing that could fail, so this counts as success.
    if (settingsPath.empty())
        return true;
    MediaSettings stored;
    stored.repeat = repeatOn ? 1 : 0;
    stored.random = randomOn ? 1 : 0;
    stored.volumn = volume;
    stored.list = playList;
    return SaveMediaSettings(settingsPath, stored, SettingsErrors());
}

// The result of the save is dropped: when the file cannot be written, the change still holds in
// memory.
void MediaPlayerCore::Changed() const
{
    SaveSettings();
}

// The first equal text wins. In a list a, b, a the current file a gives 0, whichever of the two
// was started.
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
    // Only a paused clip is resumed. Callers that want another file loaded must move playState off
    // PLAY_PAUSED first, or currentFile would be ignored here.
    if (playState != PLAY_PAUSED) {
        host->StopPlayer();
        if (!host->OpenFile(currentFile, reason))
            return false;
    }
    host->RunPlayer();
    playState = PLAY_RUNNING;
    // Set on a resume as well as on a load, so that a position of 0 read just afterwards is not
    // taken by Poll for the end.
    startGuard = true;
    startedAt = clock.TickMs();
    return true;
}

bool MediaPlayerCore::StartPlay(std::string* reason)
{
    // Cleared here and not in Start, because TryEntries calls Start for each entry and writes the
    // note itself.
    skipNote.clear();
    return Start(reason);
}

void MediaPlayerCore::StopPlay()
{
    // Host, not EnsureHost: a stop must not create a player. Without a host the state stays as it
    // was.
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
    // Asked for before currentFile changes, so without a host the current file and state are kept.
    IPlayerHost* host = hosts.EnsureHost();
    if (!host)
        return false;
    currentFile = path;
    // Start would otherwise resume a paused clip instead of loading path.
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
    // index is not checked here: the callers take it from a list they have found not empty.
    currentFile = playList[size_t(index)];
    // A paused clip would be resumed instead of the chosen entry loaded.
    if (playState == PLAY_PAUSED)
        playState = PLAY_STOPPED;
    return StartPlay(reason);
}

bool MediaPlayerCore::PlayPrevious(std::string* reason, OnFailure failure)
{
    if (playList.empty())
        return false;
    const int last = int(playList.size()) - 1;
    const int i = IndexOf(currentFile);
    // Wraps at the top: of three entries, 2 leads to 1 and 0 leads to 2. A current file that is
    // not in the list leads to 0.
    const int chosen = i < 0 ? 0 : i == 0 ? last : i - 1;
    if (failure == OnFailure::Skip)
        return TryEntries(chosen, -1, int(playList.size()), 0, {}, {});
    return PlayEntry(chosen, reason);
}

bool MediaPlayerCore::PlayNext(std::string* reason, OnFailure failure)
{
    if (playList.empty())
        return false;
    const int last = int(playList.size()) - 1;
    const int i = IndexOf(currentFile);
    const int chosen = i < 0 || i == last ? 0 : i + 1;
    if (failure == OnFailure::Skip)
        return TryEntries(chosen, +1, int(playList.size()), 0, {}, {});
    return PlayEntry(chosen, reason);
}

bool MediaPlayerCore::StartPlaySkipping()
{
    std::string reason;
    skipNote.clear();
    if (Start(&reason))
        return true;
    const int i = IndexOf(currentFile);
    // There is no other entry to go on to. With 0 tries TryEntries only writes the note and stops.
    if (i < 0 || playList.size() < 2)
        return TryEntries(0, +1, 0, 1, currentFile, reason);
    const int count = int(playList.size());
    // The entry that has just failed is left out: of five entries with the last one current, the
    // tries are 0, 1, 2 and 3.
    return TryEntries((i + 1) % count, +1, count - 1, 1, currentFile, reason);
}

// lastPath is taken by value because callers pass currentFile, which the loop overwrites.
bool MediaPlayerCore::TryEntries(int first, int step, int tries, int skipped, std::string lastPath,
                                 std::string lastReason)
{
    const int count = int(playList.size());
    for (int k = 0; k < tries; ++k) {
        // The remainder of a negative number is negative in C++, so count is added and the
        // remainder taken again. With four entries, first 1 and step -1 the order is 1, 0, 3, 2;
        // the third try gives -1, then 3. An empty list comes only with 0 tries, so nothing is
        // divided by 0.
        const int index = ((first + k * step) % count + count) % count;
        currentFile = playList[size_t(index)];
        if (playState == PLAY_PAUSED)
            playState = PLAY_STOPPED;
        std::string reason;
        if (Start(&reason)) {
            skipNote = skipped ? SkipText(skipped, lastPath, ReasonWithoutPath(lastReason, lastPath)) : "";
            return true;
        }
        ++skipped;
        lastPath = currentFile;
        lastReason = reason;
    }
    skipNote = skipped ? SkipText(skipped, lastPath, ReasonWithoutPath(lastReason, lastPath)) : "";
    // Not one entry plays: stop, instead of retrying every second.
    if (IPlayerHost* host = hosts.Host())
        host->StopPlayer();
    playState = PLAY_STOPPED;
    startGuard = false;
    return false;
}

std::vector<std::string> MediaPlayerCore::AddFiles(const std::vector<std::string>& paths)
{
    // A set, not a search of the list for each: a dropped folder brings
    // thousands.
    std::unordered_set<std::string> present(playList.begin(), playList.end());
    std::vector<std::string> added;
    for (const std::string& path : paths) {
        // Each path accepted joins the set, so one that comes twice in paths is appended once.
        if (path.empty() || !present.insert(path).second)
            continue;
        playList.push_back(path);
        added.push_back(path);
    }
    // One save for the whole batch, and none when nothing was new.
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
    // currentFile is left alone. Once its only entry is gone IndexOf gives -1, and PlayNext then
    // begins at the top.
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

bool MediaPlayerCore::SeekTo(double seconds)
{
    IPlayerHost* host = hosts.Host();
    return host && ClipLoaded() && host->SeekSeconds(seconds);
}

bool MediaPlayerCore::StartGuard() const
{
    // True up to 4999 ms after the start, false from 5000 on.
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
    // Seen under way, a clip that reads 0 again has ended, however short.
    if (startGuard && (!StartGuard() || info.position > 0.0))
        startGuard = false;
    // The comparison with exactly 0 relies on the host giving that value for an ended clip. A clip
    // seen at 2.1 seconds that then reads 0 has ended; one that has read 0 since its start counts
    // as starting until the guard runs out.
    if (info.position == 0.0 && !startGuard) {
        if (repeatOn)
            AdvanceAfterEnd();
        else
            playState = PLAY_STOPPED; // ended: "Start" (or Play) plays it again
    }
    return true;
}

bool MediaPlayerCore::AdvanceAfterEnd()
{
    if (playList.empty()) {
        // Nothing to go on to: the clip that ended plays once more.
        skipNote.clear();
        std::string reason;
        if (Start(&reason))
            return true;
        return TryEntries(0, +1, 0, 1, currentFile, reason);
    }
    const int count = int(playList.size());
    int first;
    if (randomOn) {
        // Seeded from the clock at each advance. The draw covers the whole list, so the entry that
        // just ended can come up again.
        std::srand(unsigned(clock.TickMs()));
        first = std::rand() % count;
    } else {
        const int i = IndexOf(currentFile);
        first = i < 0 || i == count - 1 ? 0 : i + 1;
    }
    // Each entry is tried once, going on in list order from the choice.
    return TryEntries(first, +1, count, 0, {}, {});
}

PlayButtons MediaPlayerCore::Buttons() const
{
    PlayButtons b;
    // In PLAY_NONE, before the first start, all three of these stay off.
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
    // The note hides the clip's texts until a later start clears or replaces it.
    if (!skipNote.empty())
        s.left = skipNote;
    else
        s.left = info.author + " " + info.copyright + " " + info.title + " " + info.rating;
    s.right = info.positionText + " / " + info.durationText;
    return s;
}

} // namespace kx
