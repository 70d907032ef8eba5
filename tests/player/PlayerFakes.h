// SPDX-FileCopyrightText: 2024-2026 The Korvex developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What the player tests inject: a clock that moves only when told, and a
// host provider whose hosts play through FakeMediaControl.
#include "core/Clock.h"
#include "media/FakeMediaControl.h"
#include "player/MediaHost.h"
#include "player/MediaPlayerCore.h"

#include <memory>

struct TickClock : kx::IClock {
    std::uint64_t ms = 1000000;
    std::int64_t UtcSeconds() const override { return std::int64_t(ms / 1000); }
    std::int64_t UtcMs() const override { return std::int64_t(ms); }
    std::uint64_t TickMs() const override { return ms; }
};

// A fake whose rate can be set (the stock one always plays at 1.0).
struct RateFake : kx::FakeMediaControl {
    double rate = 1.0;
    double Rate() const override { return rate; }
};

// Makes a MediaHost over a RateFake; `fake` is the control of the present
// host once it has been made. Hosts can be closed and refused.
struct FakeHosts : kx::IHostProvider {
    std::unique_ptr<kx::MediaHost> host;
    RateFake* fake = nullptr;
    bool refuse = false;
    int made = 0;
    std::function<void(RateFake&)> setUp; // runs on each new control

    kx::IPlayerHost* Host() override { return host.get(); }
    kx::IPlayerHost* EnsureHost() override
    {
        if (!host && !refuse) {
            ++made;
            host = std::make_unique<kx::MediaHost>([this] {
                auto control = std::make_unique<RateFake>();
                fake = control.get();
                if (setUp)
                    setUp(*control);
                return control;
            });
        }
        return host.get();
    }
    void Close()
    {
        host.reset();
        fake = nullptr;
    }
    // The control, made now if the host has not needed it yet.
    RateFake& Control()
    {
        EnsureHost();
        host->CreatePlayer();
        return *fake;
    }
};
