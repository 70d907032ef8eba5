// SPDX-FileCopyrightText: 2024-2026 The Korvex developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "player/DlgMedia.h"
#include "player/PageMedia.h"

#include "res/Templates.h"
#include "res/ids/MediaHostIds.h"

using namespace MediaHostIds;

namespace {
const AnchorEntry kAnchors[] = {
    {IDC_PLAYER, ANCHOR_SIZE_XY, 100, 100},
};
}

CDlgMedia::CDlgMedia(QWidget* owner, const kx::Services& services, kx::MediaControlFactory factory)
    : CModelessWindow(IDD_MEDIA_HOST, services, owner), host(std::move(factory))
{
    anchors.assign(std::begin(kAnchors), std::end(kAnchors));
    helpTopic = CPageMedia::kHelpTopic;
}

CDlgMedia::~CDlgMedia()
{
    host.ClosePlayer();
}

void CDlgMedia::OnInitDialog()
{
    // The player itself is made by the first call that needs it, so the
    // sound engine costs nothing until something is played.
}

void CDlgMedia::OnClose()
{
    host.ClosePlayer();
}
