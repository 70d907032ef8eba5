// SPDX-FileCopyrightText: 2024-2026 The Korvex developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The mini player's logic without widgets: the play list and its rules, the
// play order, the playback state, the end-of-track test with its start
// guard, and media.xml. The page (CPageMedia) is a thin window over it: it
// forwards each control's event here and shows what comes back.
//
// Main thread only. The host comes through IHostProvider, the time through
// IClock, so tests drive it with FakeMediaControl and a clock of their own.
#include "config/XmlErrorReporter.h"
#include "core/Clock.h"
#include "player/MediaHost.h"

#include <cstdint>
#include <string>
#include <vector>

namespace kx {

enum PlayState : int { PLAY_NONE = 0, PLAY_STOPPED = 1, PLAY_RUNNING = 2, PLAY_PAUSED = 3 };

// The page's link to its host window: Host() is the present one or null
// (never made, or closed); EnsureHost() makes one when there is none and
// returns null when that fails.
class IHostProvider {
public:
    virtual ~IHostProvider() = default;
    virtual IPlayerHost* Host() = 0;
    virtual IPlayerHost* EnsureHost() = 0;
};

struct PlayButtons {
    bool start = false, pause = false, stop = false;
    bool previous = false, next = false; // "<<" and ">>"
    int selectRow = -1;                  // the row to select; -1 leaves the selection
};

struct StatusTexts {
    std::string left;  // the clip's texts, or why entries were skipped
    std::string right; // "position / duration"
};

// What a start that fails does: a request the user made at the window
// reports the reason (the page shows it in a box); one from elsewhere (the
// desktop's media keys) skips to the next entry that plays, as the advance
// after the end of a track does, and notes what it skipped.
enum class OnFailure { Report, Skip };

class MediaPlayerCore {
public:
    // A freshly started clip may still report position 0 this long (unless
    // a poll has seen it under way).
    static constexpr std::uint64_t kStartGuardMs = 5000;

    // settingsPath: media.xml; empty keeps the settings in memory only.
    // settingsErrors: where a media.xml that cannot be used is reported.
    MediaPlayerCore(IHostProvider& hosts, const IClock& clock, std::string settingsPath,
                    IXmlErrorReporter& settingsErrors);

    void LoadSettings();
    bool SaveSettings() const;

    // The starts return false with the player's reason when the file cannot
    // be opened; playState and the start guard then keep their values.
    bool StartPlay(std::string* reason = nullptr);
    void StopPlay();
    void PausePlay();
    // path comes from the open dialog; it is played, not added to the list.
    bool OpenAndPlay(const std::string& path, std::string* reason = nullptr);
    // row: the list's selected row (its index in the play list).
    bool PlaySelected(int row, std::string* reason = nullptr);
    // While paused they load and play the chosen entry, not resume the old.
    // With Skip, "<<" goes on backwards and ">>" forwards past entries that
    // cannot be opened, each tried once.
    bool PlayPrevious(std::string* reason = nullptr, OnFailure failure = OnFailure::Report);
    bool PlayNext(std::string* reason = nullptr, OnFailure failure = OnFailure::Report);
    // StartPlay that skips: a current file that cannot be opened is noted
    // and the entries after it are tried, as after the end of a track.
    bool StartPlaySkipping();

    // The "+" rule: a path already in the list (exact text) is skipped.
    // Returns the paths appended, in order.
    std::vector<std::string> AddFiles(const std::vector<std::string>& paths);
    // Removes the entry at row; false (nothing changes) for -1 or a row out
    // of range. The entry playing goes on playing.
    bool RemoveSelected(int row);

    void SetOptions(bool repeat, bool random);
    // The volume slider was released: false, and nothing changes, without
    // a host.
    bool SetVolume(int slider);
    void SeekPermille(int sliderPosition);
    // Moves the clip loaded (playing or paused) to seconds; false when none
    // is loaded.
    bool SeekTo(double seconds);
    bool ClipLoaded() const { return playState == PLAY_RUNNING || playState == PLAY_PAUSED; }

    // The once-a-second poll. True when it read the clip into info (the page
    // then moves the position slider and draws the status); it also runs the
    // end-of-track test: with Repeat on, AdvanceAfterEnd; with it off the
    // state becomes PLAY_STOPPED, so a start plays the clip again.
    bool Poll(ClipInfo& info);
    // Plays the entry after the one that ended (or a random one); an entry
    // that cannot be opened is skipped for the next, its reason kept for the
    // status area. When none can be played, playing stops (PLAY_STOPPED).
    bool AdvanceAfterEnd();

    bool StartGuard() const;
    PlayButtons Buttons() const;
    StatusTexts Status(const ClipInfo& info) const;

    const std::vector<std::string>& PlayList() const { return playList; }
    const std::string& CurrentFile() const { return currentFile; }
    PlayState State() const { return playState; }
    bool RepeatOn() const { return repeatOn; }
    bool RandomOn() const { return randomOn; }
    int Volume() const { return volume; }
    // Which entries were skipped and why (names, never whole paths); ""
    // after a clean start.
    const std::string& SkipNote() const { return skipNote; }
    // A note of the page's own for the status area (what a drop or an
    // address could not add); the next start clears it.
    void ShowNote(std::string note) { skipNote = std::move(note); }

private:
    bool Start(std::string* reason);
    bool PlayEntry(int index, std::string* reason);
    // Starts the first of `tries` entries from first (going by step, with
    // wrap-around) that opens; `skipped` entries already failed, the last
    // being lastPath for lastReason. Sets skipNote; when none opens, stops.
    bool TryEntries(int first, int step, int tries, int skipped, std::string lastPath, std::string lastReason);
    int IndexOf(const std::string& path) const;
    void Changed() const;
    IXmlErrorReporter& SettingsErrors() const { return settingsErrors; }

    IHostProvider& hosts;
    const IClock& clock;
    std::string settingsPath;
    IXmlErrorReporter& settingsErrors;

    std::vector<std::string> playList;
    std::string currentFile;
    PlayState playState = PLAY_NONE;
    bool repeatOn = false;
    bool randomOn = false;
    int volume = 0;
    bool startGuard = false;
    std::uint64_t startedAt = 0;
    std::string skipNote;
};

} // namespace kx
