// SPDX-FileCopyrightText: 2024-2026 The Korvex developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What the mini player page asks of its playback host: the guarded transport
// calls, the volume, the seek by thousandths, the clip's texts and times.
// MediaHost is that host's logic over an IMediaControl; the host window
// (CDlgMedia) only adds a window around it. No Qt, main thread only.
#include "media/MediaControl.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace kx {

struct ClipInfo {
    std::string author;
    std::string title;
    std::string copyright;
    std::string rating;
    std::string fileName;
    std::string durationText;
    std::string positionText;
    std::int32_t positionPermille = 0;
    double position = 0.0; // seconds; exactly 0 when idle, stopped or ended
    double duration = 0.0; // seconds, as the control reports it (for MPRIS)
};

// "mm:ss" below an hour, "h:mm:ss" from an hour on.
std::string ClockText(std::uint32_t seconds);
// a / b truncated toward zero, low 32 bits of the 64-bit result; 0 when the
// quotient is not a finite number (b of 0) or does not fit 64 bits.
std::int32_t TruncatedQuotient(double a, double b);
// Volume slider 0..100 (0 at the top, loudest) to hundredths of a decibel.
int SliderToVolume(int slider);

class IPlayerHost {
public:
    virtual ~IPlayerHost() = default;
    // Loads path into the player (which starts it: AutoStart is on). False
    // with the player's own reason when it cannot be opened or there is no
    // player.
    virtual bool OpenFile(const std::string& path, std::string* reason) = 0;
    // 1 on success, 0 after a fault or without a player.
    virtual int RunPlayer() = 0;
    virtual int PausePlayer() = 0;
    virtual int StopPlayer() = 0;
    virtual void SetPlayerVolume(int slider) = 0;
    virtual void SeekPermille(std::uint32_t permille) = 0;
    // Moves to seconds from the clip's start; false without a clip.
    virtual bool SeekSeconds(double seconds) = 0;
    virtual void GetClipInfo(ClipInfo& info) = 0;
    // The player's position now (0 without a player); cheaper than GetClipInfo.
    virtual double PositionSeconds() = 0;
    // What the player's engine plays; false while it is not set up.
    virtual bool SupportedMimeTypes(std::vector<std::string>& types) = 0;
};

class MediaHost : public IPlayerHost {
public:
    // The player is made by factory when first needed, not here, so a host
    // costs nothing until something is played.
    explicit MediaHost(MediaControlFactory factory);

    bool OpenFile(const std::string& path, std::string* reason) override;
    int RunPlayer() override;
    int PausePlayer() override;
    int StopPlayer() override;
    void SetPlayerVolume(int slider) override;
    void SeekPermille(std::uint32_t permille) override;
    bool SeekSeconds(double seconds) override;
    void GetClipInfo(ClipInfo& info) override;
    double PositionSeconds() override;
    bool SupportedMimeTypes(std::vector<std::string>& types) override;

    // Makes the player now unless it exists or was lost; false without one.
    bool CreatePlayer();
    // Stops and drops the player (the host is closing).
    void ClosePlayer();
    // Set once a fault has removed the player: it is not made again.
    bool PlayerLost() const { return lost; }
    IMediaControl* Player() const { return player.get(); }

private:
    IMediaControl* Ready();
    // Runs call; an exception out of the control removes the player.
    bool Guarded(const std::function<bool(IMediaControl&)>& call);

    MediaControlFactory factory;
    std::unique_ptr<IMediaControl> player;
    bool lost = false;
    // The volume given before the player exists, put when it is made.
    int pendingVolume = 0;
};

} // namespace kx
