// SPDX-FileCopyrightText: 2024-2026 The Korvex developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// MPRIS: the player on the session bus as org.mpris.MediaPlayer2 and
// org.mpris.MediaPlayer2.Player, so the desktop's media keys and media
// widget control it. Main thread only; calls from the bus arrive through the
// event loop and go to the IMprisPlayer handed in.
#include <QDBusConnection>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <string>

namespace kx {

struct MprisTrack {
    std::string path;  // "" when nothing is loaded
    std::string title; // the clip's title, else the file's name
    std::string artist;
    double lengthSeconds = 0.0;
};

class IMprisPlayer {
public:
    virtual ~IMprisPlayer() = default;
    virtual void MprisPlay() = 0;
    virtual void MprisPause() = 0;
    virtual void MprisPlayPause() = 0;
    virtual void MprisStop() = 0;
    virtual void MprisNext() = 0;
    virtual void MprisPrevious() = 0;
    virtual void MprisRaise() = 0;
    // "Playing", "Paused" or "Stopped".
    virtual QString MprisStatus() const = 0;
    virtual MprisTrack MprisCurrentTrack() const = 0;
    virtual double MprisPositionSeconds() const = 0;
    virtual bool MprisCanGoNext() const = 0; // also Previous: both need a list
    // The volume slider, 0 (loudest) to 100.
    virtual int MprisVolumeSlider() const = 0;
    virtual void MprisSetVolumeSlider(int slider) = 0;
    // The page's Repeat and Random boxes.
    virtual bool MprisRepeat() const = 0;
    virtual bool MprisRandom() const = 0;
    virtual void MprisSetOptions(bool repeat, bool random) = 0;
    // A clip is loaded (playing or paused), so the position can move.
    virtual bool MprisCanSeek() const = 0;
    // Moves the loaded clip to seconds (0 to its length).
    virtual void MprisSeekTo(double seconds) = 0;
    // path: a file's own bytes; it joins the play list and plays.
    virtual void MprisOpenFile(const std::string& path) = 0;
    // The MIME types the sound engine plays; false, at once, while the
    // engine is not set up (reading never sets it up).
    virtual bool MprisMimeTypes(QStringList& types) const = 0;
};

class MprisPlayerAdaptor;

class MprisService : public QObject {
    Q_OBJECT
public:
    static const char* const kObjectPath; // "/org/mpris/MediaPlayer2"

    explicit MprisService(IMprisPlayer& player, QObject* parent = nullptr);
    ~MprisService() override;

    // Takes the name org.mpris.MediaPlayer2.korvex (with ".instance<pid>"
    // when another holds it) and exports the object. False, and nothing
    // exported, when the bus is not connected or refuses.
    bool Register(const QDBusConnection& bus);
    void Unregister();
    bool Registered() const { return registered; }
    QString ServiceName() const { return serviceName; }

    // Tells the bus which properties changed since the last call; the owner
    // calls it after each action and poll. Cheap when nothing changed.
    void Update();
    // Sends Seeked with the position now: after any seek, the page's own
    // slider included.
    void AnnounceSeek();

    // Seek and SetPosition as the interface has them (microseconds): a
    // relative seek past the end goes on to the next entry, one before the
    // start goes to 0; an absolute one is ignored for a track id that is
    // not the current clip's or a position outside the clip.
    void SeekBy(qint64 offsetUs);
    void SetPositionOf(const QString& trackId, qint64 positionUs);

    // The clip's id in Metadata ("mpris:trackid"); SetPosition names it.
    static QString TrackId(const std::string& path);
    // OpenUri's address as a file's bytes: "file://" with no host (or
    // "localhost"), percent-decoded. False with why (and the D-Bus error's
    // name) for any other scheme or a path no file can have.
    static bool FileFromUri(const QString& uri, std::string& path, QString& error, QString& why);

    // What the adaptors read.
    IMprisPlayer& Player() const { return player; }
    QDBusConnection Bus() const { return bus; }
    QVariantMap Metadata() const;
    double Volume() const;
    QStringList MimeTypes() const;

private:
    void Announce(const char* interface, const QVariantMap& now, QVariantMap& last);

    IMprisPlayer& player;
    QDBusConnection bus;
    bool registered = false;
    QString serviceName;
    QVariantMap lastProperties;
    QVariantMap lastRootProperties;
    MprisPlayerAdaptor* playerAdaptor = nullptr;
};

} // namespace kx
