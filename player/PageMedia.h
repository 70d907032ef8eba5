// SPDX-FileCopyrightText: 2024-2026 The Korvex developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The "Mini Player" page (template 113): a thin window over
// MediaPlayerCore. Each control's event goes to the core under the handler
// name of the design; the page shows what comes back (buttons, selection,
// sliders, the status area) and announces it over MPRIS.
#include "base/PageBase.h"
#include "core/Clock.h"
#include "player/DlgMedia.h"
#include "player/MediaPlayerCore.h"
#include "player/Mpris.h"

#include <QDBusConnection>
#include <QPointer>
#include <QTimer>

#include <memory>
#include <string>

class CStatusArea;
class CPlayListBox;
class QSlider;

class CPageMedia : public CPageBase, public kx::IHostProvider, public kx::IMprisPlayer {
    Q_OBJECT
public:
    // Its help page (F1; the page table names it for the "Help" button).
    static constexpr const char* kHelpTopic = "::/Korvex/source/Help_Media.htm";
    enum { TIMER_POLL = 1 };
    static constexpr int kPollMs = 1000;

    // The hosts' sound controls, the config folder (media.xml), the clock of
    // the start guard and the session bus for MPRIS come from context.
    CPageMedia(const kx::AppContext& context, QWidget* parent);
    ~CPageMedia() override;

    // The handlers, one per control event.
    void OpenAndPlay();
    void StartPlay();
    void PausePlay();
    void StopPlay();
    void PlayPrevious();
    void PlayNext();
    void PlaySelected();
    void AddFiles();
    // The files' and folders' own bytes, and what named none.
    void AddDroppedFiles(const QList<QByteArray>& paths, const QStringList& refused = {});
    void RemoveSelected();
    void OnOptions();          // either check box
    void OnPositionReleased(); // the position slider let go
    void OnVolumeReleased();   // the volume slider let go
    void ToggleHostWindow();
    void OnTimer(); // TIMER_POLL
    void OnClose() override;

    void UpdatePlayButtons();
    void DrawStatus(const kx::ClipInfo& info);

    // IHostProvider: the host window, made when needed.
    kx::IPlayerHost* Host() override;
    kx::IPlayerHost* EnsureHost() override;
    CDlgMedia* HostWindow() const { return host; }

    // Made by the initialisation, with the clock of the services then set.
    kx::MediaPlayerCore& Core() { return *core; }
    // Puts MPRIS on bus (tests hand a private one); false when it refuses.
    bool RegisterMpris(const QDBusConnection& bus);
    kx::MprisService& Mpris() { return *mpris; }

    // IMprisPlayer: the desktop's media keys and widget.
    void MprisPlay() override;
    void MprisPause() override;
    void MprisPlayPause() override;
    void MprisStop() override;
    void MprisNext() override;
    void MprisPrevious() override;
    void MprisRaise() override;
    QString MprisStatus() const override;
    kx::MprisTrack MprisCurrentTrack() const override;
    double MprisPositionSeconds() const override;
    bool MprisCanGoNext() const override;
    int MprisVolumeSlider() const override;
    void MprisSetVolumeSlider(int slider) override;
    bool MprisRepeat() const override;
    bool MprisRandom() const override;
    void MprisSetOptions(bool repeat, bool random) override;
    bool MprisCanSeek() const override;
    void MprisSeekTo(double seconds) override;
    void MprisOpenFile(const std::string& path) override;
    bool MprisMimeTypes(QStringList& types) const override;

    std::string SettingsPath() const;

protected:
    void OnInitDialog() override;
    QWidget* CreateControl(const kx::ControlTemplate& c, QWidget* parent) override;

private:
    // Shows the player's reason when a start the user asked for failed.
    void Report(bool started, const std::string& reason);
    void ShowList();
    void ConnectSliders();
    void ConnectButtons();
    void PrepareEngineWhenShown();
    void Changed();
    // Says a note of the page's own in the status area at once.
    void ShowNote(const std::string& note);
    // The clip as the host reads it now (empty without a host).
    kx::ClipInfo LiveInfo() const;

    std::unique_ptr<kx::MediaPlayerCore> core;
    std::unique_ptr<kx::MprisService> mpris;
    QPointer<CDlgMedia> host;
    QTimer pollTimer;
    kx::ClipInfo lastInfo; // what the last poll read

    // Sets the sound engine up after start-up (the real control only).
    static constexpr int kPrepareCheckMs = 250;
    static constexpr int kPrepareChecksHidden = 20;
    static constexpr int kTypeChecks = 40;
    bool prepareEngine = false;
    int prepareChecks = 0;
    int typeChecks = 0; // after the set-up, until the engine's MIME types are known
    QTimer prepareTimer;
    std::shared_ptr<void> preparer; // a MediaPreparer where the build has GStreamer

    CStatusArea* status = nullptr;
    CPlayListBox* list = nullptr;
};
