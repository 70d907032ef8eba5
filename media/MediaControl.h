// SPDX-FileCopyrightText: 2024-2026 The Korvex developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The media playback control: what the alarms and the mini player ask of
// the sound engine. One implementation plays through GStreamer; tests use
// FakeMediaControl. Every call is made on the owner's thread and never throws;
// a call that fails returns false and leaves its reason in LastError().
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace kx {

class IMediaControl {
public:
    virtual ~IMediaControl() = default;

    // Opens path synchronously: when this returns true the clip is ready
    // (Duration and the tags are known) and, with AutoStart, already playing.
    // False for a missing file, a file with no playable audio (text, image,
    // video without sound) or one the engine cannot decode; the previous clip
    // is gone either way, and the position reads 0.
    virtual bool SetFileName(const std::string& path) = 0;
    virtual std::string FileName() const = 0; // "" before a file or after a failed open

    // Start or resume; hold the position; stop (the position goes back to 0).
    virtual bool Run() = 0;
    virtual bool Pause() = 0;
    virtual bool Stop() = 0;

    // Seconds. Exactly 0 before any file, after Stop and after the last
    // repetition has ended (callers tell idle and ended sound by this alone);
    // never 0 while playing, the first instant included. While paused it is
    // the held position.
    virtual double CurrentPosition() const = 0;
    virtual bool SetCurrentPosition(double seconds) = 0;
    virtual double Duration() const = 0; // seconds, 0 when unknown
    virtual double Rate() const = 0;     // 1.0 = normal speed

    // The next SetFileName's clip plays n times in a row (n < 1 counts as 1).
    virtual void SetPlayCount(int n) = 0;
    // Hundredths of a decibel on the stream's own gain: 0 = full, -2000 = -20 dB.
    virtual bool SetVolume(int hundredthsDb) = 0;
    // Options put once at creation.
    virtual void SetAutoStart(bool on) = 0;
    virtual void SetAutoRewind(bool on) = 0;

    // Tag texts of the open clip; "" when the clip carries none.
    virtual std::string Author() const = 0;
    virtual std::string Title() const = 0;
    virtual std::string Copyright() const = 0;
    virtual std::string Rating() const = 0;

    // Why the last failing call failed, in words a user can read.
    virtual std::string LastError() const = 0;

    // The MIME types the engine's installed decoders and demuxers take, in
    // order, without repeats. False, at once, while the engine is not set
    // up yet: asking never sets it up.
    virtual bool SupportedMimeTypes(std::vector<std::string>& types) = 0;
};

// Makes a new control: each alarm dialog, the page and the player's host
// own one.
using MediaControlFactory = std::function<std::unique_ptr<IMediaControl>()>;

} // namespace kx
