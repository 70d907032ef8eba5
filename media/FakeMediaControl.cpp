// SPDX-FileCopyrightText: 2024-2026 The Korvex developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "media/FakeMediaControl.h"

namespace kx {

// Plays clips from a script held in memory, driven by a test instead of a clock. SetFileName picks
// the outcome from the failures and clips maps, and Run, Pause and Stop move one State value that
// decides what the position reads. Advance adds time and passes each clip end to ReachEnd, which
// uses up repetitionsLeft until playing stops. The action and setter methods in this code log
// themselves first, so refused calls show up too.
bool FakeMediaControl::SetFileName(const std::string& path)
{
    calls.push_back("open " + path);
    engineReady = true;
    fileName.clear();
    clip = Clip{};
    state = State::Idle;
    position = 0.0;
    lastError.clear();

    auto failed = failures.find(path);
    auto known = clips.find(path);
    // A path listed in both maps fails, and an empty path fails even when unknown paths are
    // accepted.
    if (failed != failures.end() || (known == clips.end() && refuseUnknown) || path.empty()) {
        lastError = failed != failures.end() ? failed->second : "cannot open " + path;
        return false;
    }
    fileName = path;
    if (known != clips.end())
        clip = known->second;
    state = State::Stopped;
    repetitionsLeft = playCount;
    if (autoStart)
        Run();
    return true;
}

bool FakeMediaControl::Run()
{
    calls.push_back("run");
    if (fileName.empty()) {
        lastError = "no file is open";
        return false;
    }
    if (state != State::Paused) {
        // Stop and the last ReachEnd leave 0 here, so a fresh Run plays the full playCount again;
        // resuming from Paused keeps both count and position.
        if (repetitionsLeft < 1)
            repetitionsLeft = playCount;
        position = kStartPosition;
    }
    state = State::Running;
    return true;
}

bool FakeMediaControl::Pause()
{
    calls.push_back("pause");
    if (fileName.empty()) {
        lastError = "no file is open";
        return false;
    }
    if (state == State::Running)
        state = State::Paused;
    return true;
}

bool FakeMediaControl::Stop()
{
    calls.push_back("stop");
    if (!fileName.empty())
        state = State::Stopped;
    position = 0.0;
    repetitionsLeft = 0;
    return true;
}

double FakeMediaControl::CurrentPosition() const
{
    if (fileName.empty() || state == State::Stopped || state == State::Idle)
        return 0.0;
    return position;
}

bool FakeMediaControl::SetCurrentPosition(double seconds)
{
    calls.push_back("seek " + std::to_string(seconds));
    if (fileName.empty()) {
        lastError = "no file is open";
        return false;
    }
    if (seconds < 0)
        seconds = 0;
    if (seconds > clip.duration)
        seconds = clip.duration;
    // A seek while stopped succeeds but is not remembered, since Run starts over at
    // kStartPosition.
    if (state == State::Running || state == State::Paused)
        position = seconds > 0 ? seconds : kStartPosition;
    return true;
}

void FakeMediaControl::SetPlayCount(int n)
{
    calls.push_back("count " + std::to_string(n));
    playCount = n < 1 ? 1 : n;
}

bool FakeMediaControl::SetVolume(int hundredthsDb)
{
    calls.push_back("volume " + std::to_string(hundredthsDb));
    volume = hundredthsDb > 0 ? 0 : hundredthsDb;
    return true;
}

void FakeMediaControl::Advance(double seconds)
{
    if (state != State::Running)
        return;
    position += seconds;
    // One step may cross several ends. With a 60 s clip, 3 repetitions and position 0,
    // Advance(130) leaves 70, then 10 s into the last one.
    while (state == State::Running && position >= clip.duration) {
        double over = position - clip.duration;
        ReachEnd();
        if (state == State::Running)
            position = over > 0 ? over : kStartPosition;
    }
}

void FakeMediaControl::ReachEnd()
{
    if (state != State::Running)
        return;
    if (--repetitionsLeft > 0) {
        position = kStartPosition;
        return;
    }
    repetitionsLeft = 0;
    position = 0.0;
    // Without AutoRewind the clip stays at its end, which still reads as 0
    // to callers: they only ever see an ended clip as idle.
    state = State::Stopped;
}

} // namespace kx
