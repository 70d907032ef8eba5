// SPDX-FileCopyrightText: 2024-2026 The Korvex developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "player/MediaHost.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <exception>

namespace kx {

std::string ClockText(std::uint32_t seconds)
{
    const unsigned h = seconds / 3600, m = seconds % 3600 / 60, c = seconds % 60;
    char text[32];
    if (h == 0)
        std::snprintf(text, sizeof text, "%02u:%02u", m, c);
    else
        std::snprintf(text, sizeof text, "%u:%02u:%02u", h, m, c);
    return text;
}

std::int32_t TruncatedQuotient(double a, double b)
{
    const double q = a / b;
    // Outside the 64-bit range the conversion would be undefined.
    if (!std::isfinite(q) || std::fabs(q) >= 9.2e18)
        return 0;
    return std::int32_t(std::uint32_t(std::uint64_t(std::int64_t(q))));
}

int SliderToVolume(int slider)
{
    // The slider's range: a hand-edited media.xml must not turn the gain
    // above full or into an overflow.
    return -20 * std::clamp(slider, 0, 100);
}

MediaHost::MediaHost(MediaControlFactory factory) : factory(std::move(factory)) {}

bool MediaHost::CreatePlayer()
{
    if (player)
        return true;
    if (lost || !factory)
        return false;
    try {
        player = factory();
        if (!player) {
            lost = true;
            return false;
        }
        // The page detects the end of a clip by the position going back to
        // 0, and a clip starts as soon as it is loaded.
        player->SetAutoStart(true);
        player->SetAutoRewind(true);
        player->SetVolume(SliderToVolume(pendingVolume));
        return true;
    } catch (...) {
        player.reset();
        lost = true;
        return false;
    }
}

IMediaControl* MediaHost::Ready()
{
    return CreatePlayer() ? player.get() : nullptr;
}

bool MediaHost::Guarded(const std::function<bool(IMediaControl&)>& call)
{
    IMediaControl* p = Ready();
    if (!p)
        return false;
    try {
        return call(*p);
    } catch (...) {
        // A control that threw is not trusted again; it is not destroyed
        // either, as its state is unknown.
        (void)player.release();
        lost = true;
        return false;
    }
}

bool MediaHost::OpenFile(const std::string& path, std::string* reason)
{
    std::string why;
    const bool ok = Guarded([&](IMediaControl& p) {
        if (p.SetFileName(path))
            return true;
        why = p.LastError();
        return false;
    });
    if (!ok && reason) {
        if (why.empty())
            why = lost ? "The sound engine is not available." : "Cannot open " + path;
        *reason = why;
    }
    return ok;
}

int MediaHost::RunPlayer()
{
    // The control's own refusal (no file open) is no fault: the page goes on
    // as after a success.
    return Guarded([](IMediaControl& p) {
        p.Run();
        return true;
    })
               ? 1
               : 0;
}

int MediaHost::PausePlayer()
{
    return Guarded([](IMediaControl& p) {
        p.Pause();
        return true;
    })
               ? 1
               : 0;
}

int MediaHost::StopPlayer()
{
    if (!player) // nothing to stop: no need to make the player for it
        return lost ? 0 : 1;
    return Guarded([](IMediaControl& p) {
        p.Stop();
        return true;
    })
               ? 1
               : 0;
}

void MediaHost::SetPlayerVolume(int slider)
{
    pendingVolume = slider;
    if (!player)
        return;
    Guarded([slider](IMediaControl& p) {
        p.SetVolume(SliderToVolume(slider));
        return true;
    });
}

void MediaHost::SeekPermille(std::uint32_t permille)
{
    if (!player)
        return;
    Guarded([permille](IMediaControl& p) {
        p.SetCurrentPosition(p.Duration() * permille / 1000.0);
        return true;
    });
}

bool MediaHost::SeekSeconds(double seconds)
{
    if (!player)
        return false;
    return Guarded([seconds](IMediaControl& p) { return !p.FileName().empty() && p.SetCurrentPosition(seconds); });
}

double MediaHost::PositionSeconds()
{
    double position = 0.0;
    if (player)
        Guarded([&position](IMediaControl& p) {
            position = p.CurrentPosition();
            return true;
        });
    return position;
}

bool MediaHost::SupportedMimeTypes(std::vector<std::string>& types)
{
    // Made here if need be: a control costs nothing until it opens a file.
    return Guarded([&types](IMediaControl& p) { return p.SupportedMimeTypes(types); });
}

void MediaHost::GetClipInfo(ClipInfo& info)
{
    info = ClipInfo{};
    if (player) {
        Guarded([&info](IMediaControl& p) {
            info.author = p.Author();
            info.copyright = p.Copyright();
            info.fileName = p.FileName();
            info.rating = p.Rating();
            info.title = p.Title();
            info.durationText = ClockText(std::uint32_t(TruncatedQuotient(p.Duration(), p.Rate())));
            info.positionText = ClockText(std::uint32_t(TruncatedQuotient(p.CurrentPosition(), p.Rate())));
            info.positionPermille = TruncatedQuotient(p.CurrentPosition() * 1000, p.Duration());
            info.position = p.CurrentPosition();
            info.duration = p.Duration();
            return true;
        });
    }
    // Without a player, the times of an empty clip.
    if (info.durationText.empty())
        info.durationText = info.positionText = ClockText(0);
}

void MediaHost::ClosePlayer()
{
    if (!player)
        return;
    try {
        player->Stop();
    } catch (...) {
    }
    player.reset();
}

} // namespace kx
