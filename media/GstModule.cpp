// SPDX-FileCopyrightText: 2024-2026 The Korvex developers
// SPDX-License-Identifier: GPL-3.0-or-later
// The entries of libkorvex_gst.so: the only symbols the module exports, so
// the program reaches GStreamer through these alone.
#include "media/ActiveMovie3.h"
#include "media/MediaLoader.h"

#include <new>
#include <type_traits>

extern "C" __attribute__((visibility("default"))) kx::IMediaControl* korvex_new_media_control()
{
    // No exception may cross into a caller that only expects null.
    try {
        return new kx::CActiveMovie3();
    } catch (...) {
        return nullptr;
    }
}

// Any thread, once the window is up: GStreamer's set-up and common plugins,
// so the first sound starts as fast as later ones. 1 when GStreamer works.
extern "C" __attribute__((visibility("default"))) int korvex_prepare_media()
{
    try {
        return kx::CActiveMovie3::Prepare() ? 1 : 0;
    } catch (...) {
        return 0;
    }
}

// The loader calls the entries through these types.
static_assert(std::is_same_v<decltype(&korvex_new_media_control), kx::NewMediaControlFn>);
static_assert(std::is_same_v<decltype(&korvex_prepare_media), kx::PrepareMediaFn>);
