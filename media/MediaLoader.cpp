// SPDX-FileCopyrightText: 2024-2026 The Korvex developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "media/MediaLoader.h"

#include "core/Module.h"
#include "core/ProgramFolders.h"

#include <optional>

namespace kx {

// Hands out controls that put off loading the GStreamer module until a file is opened.
// LazyMediaControl gives idle answers and stores options until Create has made the real control,
// then forwards each call to it. Create gets the maker function from LoadMediaModule and keeps the
// reason when that fails. MediaPreparer runs the same loading plus the engine's set-up on its own
// thread and reports back through two atomics.
bool ModuleLoaded(const std::string& folder);

namespace {

const char kCannotPlay[] = "Sound cannot play: ";

// Options given before the first open wait here, then go to the control the
// module makes; from then on every call goes to that control.
class LazyMediaControl final : public IMediaControl {
public:
    explicit LazyMediaControl(std::string folder) : folder(std::move(folder)) {}

    bool SetFileName(const std::string& path) override
    {
        // A failed Create leaves real null, so the next open goes through Create again and error
        // holds the latest reason.
        if (!real && !Create())
            return false;
        return real->SetFileName(path);
    }
    std::string FileName() const override { return real ? real->FileName() : std::string(); }
    bool Run() override { return real ? real->Run() : NoFile(); }
    bool Pause() override { return real ? real->Pause() : NoFile(); }
    // Stopping with no control made yet counts as success, unlike Run and Pause, because nothing
    // is playing.
    bool Stop() override { return real ? real->Stop() : true; }
    double CurrentPosition() const override { return real ? real->CurrentPosition() : 0.0; }
    bool SetCurrentPosition(double seconds) override { return real ? real->SetCurrentPosition(seconds) : NoFile(); }
    double Duration() const override { return real ? real->Duration() : 0.0; }
    double Rate() const override { return real ? real->Rate() : 1.0; }
    void SetPlayCount(int n) override
    {
        if (real)
            real->SetPlayCount(n);
        else
            playCount = n;
    }
    bool SetVolume(int hundredthsDb) override
    {
        if (real)
            return real->SetVolume(hundredthsDb);
        volume = hundredthsDb;
        return true;
    }
    void SetAutoStart(bool on) override
    {
        if (real)
            real->SetAutoStart(on);
        else
            autoStart = on;
    }
    void SetAutoRewind(bool on) override
    {
        if (real)
            real->SetAutoRewind(on);
        else
            autoRewind = on;
    }
    std::string Author() const override { return real ? real->Author() : std::string(); }
    std::string Title() const override { return real ? real->Title() : std::string(); }
    std::string Copyright() const override { return real ? real->Copyright() : std::string(); }
    std::string Rating() const override { return real ? real->Rating() : std::string(); }
    std::string LastError() const override { return real ? real->LastError() : error; }
    bool SupportedMimeTypes(std::vector<std::string>& types) override
    {
        // Only a module already loaded (by a sound or the set-up after
        // start-up) is asked: this question alone never loads GStreamer.
        if (!real && (!ModuleLoaded(folder) || !Create()))
            return false;
        return real->SupportedMimeTypes(types);
    }

private:
    std::string folder;
    std::unique_ptr<IMediaControl> real;
    std::string error;
    // Empty means the owner never set the option, which differs from setting it to 0 or false.
    std::optional<int> playCount, volume;
    std::optional<bool> autoStart, autoRewind;

    bool NoFile()
    {
        // The module's reason stays: it is why no file could be opened.
        if (error.empty())
            error = "No file is open";
        return false;
    }

    bool Create()
    {
        std::string why;
        NewMediaControlFn make = LoadMediaModule(folder, why);
        if (!make) {
            error = why;
            return false;
        }
        real.reset(make());
        if (!real) {
            error = std::string(kCannotPlay) + "the sound engine could not be made";
            return false;
        }
        // The stored options must reach the new control before SetFileName is forwarded, because
        // the play count and auto start take effect at the open. Unset ones are skipped, so the
        // control keeps its own defaults.
        if (playCount)
            real->SetPlayCount(*playCount);
        if (volume)
            real->SetVolume(*volume);
        if (autoStart)
            real->SetAutoStart(*autoStart);
        if (autoRewind)
            real->SetAutoRewind(*autoRewind);
        return true;
    }
};

} // namespace

std::string MediaModulePath(const std::string& folder)
{
    // "/opt/m" and "/opt/m/" both give "/opt/m/libkorvex_gst.so"; an empty folder gives the bare
    // file name.
    return (folder.empty() || folder.back() == '/' ? folder : folder + "/") + kMediaModuleFile;
}

bool ModuleLoaded(const std::string& folder)
{
    return Module::Loaded(MediaModulePath(folder));
}

NewMediaControlFn LoadMediaModule(const std::string& folder, std::string& why)
{
    // The cast is unchecked here; the module's static_assert on the entry's type keeps both sides
    // in step.
    return reinterpret_cast<NewMediaControlFn>(
        ModuleEntry(folder, kMediaModuleFile, kMediaModuleEntry, kCannotPlay, why));
}

bool PrepareMediaModule(const std::string& folder, std::string& why)
{
    if (!LoadMediaModule(folder, why))
        return false;
    // The module is loaded and checked by now: this only finds it again.
    const std::string path = MediaModulePath(folder);
    Module module = Module::File(path);
    PrepareMediaFn prepare = nullptr;
    if (!module.IsOpen()) {
        why = std::string(kCannotPlay) + module.Error();
        return false;
    }
    // The entry is called only if the lookup succeeded. On failure, a null prepare tells a module
    // without the entry from an engine that did not start.
    const bool ok = module.Symbol(kMediaPrepareEntry, prepare) && prepare() == 1;
    if (!ok)
        why = std::string(kCannotPlay) + (prepare ? "GStreamer cannot start" : "the module has no preparation");
    return ok;
}

MediaPreparer::MediaPreparer(std::string folder) : folder(std::move(folder)) {}

MediaPreparer::~MediaPreparer()
{
    // The thread uses this object's members, so they must outlive it. Destroying a std::thread
    // that is still joinable would end the process; without a Start there is nothing to join.
    if (thread.joinable())
        thread.join();
}

void MediaPreparer::Start()
{
    // A thread stays joinable after its work has ended, until it is joined, so a second Start does
    // nothing even then.
    if (thread.joinable())
        return;
    thread = std::thread([this] {
        std::string why;
        // Stored before finished, so whoever sees Finished() true reads the final result from
        // Succeeded().
        succeeded.store(PrepareMediaModule(folder, why));
        finished.store(true);
    });
}

std::unique_ptr<IMediaControl> NewMediaControlIn(const std::string& folder)
{
    return std::make_unique<LazyMediaControl>(folder);
}

} // namespace kx
