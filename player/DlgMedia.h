// SPDX-FileCopyrightText: 2024-2026 The Korvex developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The player's hidden host window (template 114): owns the media control on
// behalf of the player page and wraps the calls the page makes. The logic
// is MediaHost's; this class adds the window. The page keeps a guarded
// pointer to it and learns of its closing through Closed().
#include "base/PageBase.h"
#include "player/MediaHost.h"

class CDlgMedia : public CModelessWindow, public kx::IPlayerHost {
    Q_OBJECT
public:
    CDlgMedia(QWidget* owner, const kx::Services& services, kx::MediaControlFactory factory);
    ~CDlgMedia() override;

    bool OpenFile(const std::string& path, std::string* reason) override { return host.OpenFile(path, reason); }
    int RunPlayer() override { return host.RunPlayer(); }
    int PausePlayer() override { return host.PausePlayer(); }
    int StopPlayer() override { return host.StopPlayer(); }
    void SetPlayerVolume(int slider) override { host.SetPlayerVolume(slider); }
    void SeekPermille(std::uint32_t permille) override { host.SeekPermille(permille); }
    bool SeekSeconds(double seconds) override { return host.SeekSeconds(seconds); }
    void GetClipInfo(kx::ClipInfo& info) override { host.GetClipInfo(info); }
    double PositionSeconds() override { return host.PositionSeconds(); }
    bool SupportedMimeTypes(std::vector<std::string>& types) override { return host.SupportedMimeTypes(types); }

protected:
    void OnInitDialog() override;
    void OnClose() override;

private:
    kx::MediaHost host;
};
