// SPDX-FileCopyrightText: 2024-2026 The Korvex developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The GStreamer control lives in a module of its own (libkorvex_gst.so in
// the module folder), so a start that plays no sound never loads GStreamer. The
// module is opened on the first SetFileName of the first control that needs
// it, once per process, and stays loaded.
#include "media/MediaControl.h"

#include <atomic>
#include <memory>
#include <string>
#include <thread>

namespace kx {

constexpr char kMediaModuleFile[] = "libkorvex_gst.so";
// The module's one exported function: a new control, or null when none could
// be made. The caller owns it and deletes it through IMediaControl.
constexpr char kMediaModuleEntry[] = "korvex_new_media_control";
using NewMediaControlFn = IMediaControl* (*)();
// Its second: sets the engine up ahead of the first open (any thread);
// 1 when the engine works.
constexpr char kMediaPrepareEntry[] = "korvex_prepare_media";
using PrepareMediaFn = int (*)();

// A control on the module in folder (the program's module folder, or a
// test's own). Never null. Until its first SetFileName it only keeps the
// options it is given; when the module cannot be loaded every open fails
// and LastError says why (the file looked for, or the loader's own words).
std::unique_ptr<IMediaControl> NewMediaControlIn(const std::string& folder);

// Loads the module in folder now (or finds it loaded already). Null with the
// reason in why when it cannot be used; the answer for a folder never changes.
NewMediaControlFn LoadMediaModule(const std::string& folder, std::string& why);

// The module's file in folder, and whether this process has it loaded.
std::string MediaModulePath(const std::string& folder);
bool ModuleLoaded(const std::string& folder);

// Loads the module in folder and sets the sound engine up, so that the
// first open is as quick as later ones. Blocks for as long as that takes
// (a tenth of a second or so); any thread. False with why when it cannot.
bool PrepareMediaModule(const std::string& folder, std::string& why);

// PrepareMediaModule on a thread of its own, started once by Start. The
// engine's set-up cannot be interrupted: the destructor waits for it.
class MediaPreparer {
public:
    explicit MediaPreparer(std::string folder);
    ~MediaPreparer();
    MediaPreparer(const MediaPreparer&) = delete;
    MediaPreparer& operator=(const MediaPreparer&) = delete;

    void Start(); // later calls do nothing
    bool Started() const { return thread.joinable(); }
    bool Finished() const { return finished.load(); }
    bool Succeeded() const { return succeeded.load(); }

private:
    std::string folder;
    std::thread thread;
    std::atomic<bool> finished{false};
    std::atomic<bool> succeeded{false};
};

} // namespace kx
