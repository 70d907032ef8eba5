#pragma once
// MPRIS: the player on the session bus as org.mpris.MediaPlayer2 and
// org.mpris.MediaPlayer2.Player, so the desktop's media keys and media
// widget control it. Main thread only; calls from the bus arrive through the
// event loop and go to the IMprisPlayer handed in.
#include <QDBusConnection>
#include <QObject>
#include <QString>
#include <QVariantMap>

#include <string>

namespace kx {

struct MprisTrack {
    std::string path;    // "" when nothing is loaded
    std::string title;   // the clip's title, else the file's name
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
    virtual bool MprisCanGoNext() const = 0;  // also Previous: both need a list
    // The volume slider, 0 (loudest) to 100.
    virtual int MprisVolumeSlider() const = 0;
    virtual void MprisSetVolumeSlider(int slider) = 0;
};

class MprisService : public QObject {
    Q_OBJECT
public:
    static const char* const kObjectPath;  // "/org/mpris/MediaPlayer2"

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

    // What the adaptors read.
    IMprisPlayer& Player() const { return player; }
    QVariantMap Metadata() const;
    double Volume() const;

private:
    IMprisPlayer& player;
    QDBusConnection bus;
    bool registered = false;
    QString serviceName;
    QVariantMap lastProperties;
};

} // namespace kx
