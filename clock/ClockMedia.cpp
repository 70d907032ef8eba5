// The sound control the page uses when none is handed in.
#include "clock/PageTime.h"

#include "media/MediaControl.h"

namespace {

// Stands where this build has no sound engine: every clip fails to open with
// a reason the alarm dialog shows, and the position stays 0, so the
// scheduler sees an idle player.
class NoSoundControl : public kx::IMediaControl {
public:
    bool SetFileName(const std::string&) override { return false; }
    std::string FileName() const override { return {}; }
    bool Run() override { return false; }
    bool Pause() override { return false; }
    bool Stop() override { return true; }
    double CurrentPosition() const override { return 0; }
    bool SetCurrentPosition(double) override { return false; }
    double Duration() const override { return 0; }
    double Rate() const override { return 1.0; }
    void SetPlayCount(int) override {}
    bool SetVolume(int) override { return false; }
    void SetAutoStart(bool) override {}
    void SetAutoRewind(bool) override {}
    std::string Author() const override { return {}; }
    std::string Title() const override { return {}; }
    std::string Copyright() const override { return {}; }
    std::string Rating() const override { return {}; }
    std::string LastError() const override { return "This build of Korvex cannot play sound."; }
};

} // namespace

MediaFactory DefaultMediaFactory()
{
    return [] { return std::unique_ptr<kx::IMediaControl>(new NoSoundControl); };
}
