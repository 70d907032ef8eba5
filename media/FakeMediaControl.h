// SPDX-FileCopyrightText: 2024-2026 The Korvex developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A media control for tests: keeps the contract of IMediaControl without
// sound or time. Time moves only when the test says so (Advance, ReachEnd).
#include "media/MediaControl.h"

#include <map>
#include <string>
#include <vector>

namespace kx {

class FakeMediaControl : public IMediaControl {
public:
    struct Clip {
        double duration = 60.0;
        std::string author, title, copyright, rating;
    };

    // What the fake plays: a path not listed opens as a 60 s clip unless
    // RefuseUnknown is on; a path listed in failures fails with that reason.
    void AddClip(const std::string& path, Clip clip) { clips[path] = std::move(clip); }
    void FailOpen(const std::string& path, const std::string& reason) { failures[path] = reason; }
    void RefuseUnknown(bool on) { refuseUnknown = on; }

    // Moves the play position on by seconds; a clip that passes its end
    // behaves as ReachEnd.
    void Advance(double seconds);
    // The current repetition ends: the next one starts, or, after the last,
    // the position goes to 0 and playing stops.
    void ReachEnd();
    // Forces what CurrentPosition reports while a clip is open.
    void ReportPosition(double seconds) { position = seconds; }

    bool Playing() const { return state == State::Running; }
    bool Paused() const { return state == State::Paused; }
    int Volume() const { return volume; }
    int PlayCount() const { return playCount; }
    bool AutoStart() const { return autoStart; }
    bool AutoRewind() const { return autoRewind; }
    // Every call in order, e.g. "open /a.mp3", "run", "stop", "volume -800".
    const std::vector<std::string>& Calls() const { return calls; }
    void ClearCalls() { calls.clear(); }

    bool SetFileName(const std::string& path) override;
    std::string FileName() const override { return fileName; }
    bool Run() override;
    bool Pause() override;
    bool Stop() override;
    double CurrentPosition() const override;
    bool SetCurrentPosition(double seconds) override;
    double Duration() const override { return fileName.empty() ? 0.0 : clip.duration; }
    double Rate() const override { return 1.0; }
    void SetPlayCount(int n) override;
    bool SetVolume(int hundredthsDb) override;
    void SetAutoStart(bool on) override { autoStart = on; }
    void SetAutoRewind(bool on) override { autoRewind = on; }
    std::string Author() const override { return clip.author; }
    std::string Title() const override { return clip.title; }
    std::string Copyright() const override { return clip.copyright; }
    std::string Rating() const override { return clip.rating; }
    std::string LastError() const override { return lastError; }
    bool SupportedMimeTypes(std::vector<std::string>& types) override
    {
        types = mimeTypes;
        return engineReady;
    }
    // What SupportedMimeTypes answers; the engine counts as set up once a
    // file has been opened.
    void SetMimeTypes(std::vector<std::string> types) { mimeTypes = std::move(types); }

private:
    enum class State { Idle, Stopped, Paused, Running };
    // A position that reads non-zero from the first instant of playing.
    static constexpr double kStartPosition = 0.001;

    std::map<std::string, Clip> clips;
    std::map<std::string, std::string> failures;
    bool refuseUnknown = false;

    std::string fileName;
    Clip clip;
    State state = State::Idle;
    double position = 0.0;
    int playCount = 1;
    int repetitionsLeft = 0;
    int volume = 0;
    bool autoStart = false;
    bool autoRewind = true;
    std::string lastError;
    std::vector<std::string> calls;
    std::vector<std::string> mimeTypes{"audio/mpeg", "audio/x-wav"};
    bool engineReady = false;
};

} // namespace kx
