#include "player/Mpris.h"

#include <QCoreApplication>
#include <QDBusAbstractAdaptor>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QFileInfo>
#include <QStringList>
#include <QTimer>

#include <algorithm>
#include <cmath>
#include <unistd.h>

namespace kx {

const char* const MprisService::kObjectPath = "/org/mpris/MediaPlayer2";

namespace {

const char kPlayerInterface[] = "org.mpris.MediaPlayer2.Player";

// org.mpris.MediaPlayer2: identity and what the program can do as a whole.
class MprisRootAdaptor : public QDBusAbstractAdaptor {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.mpris.MediaPlayer2")
    Q_PROPERTY(bool CanQuit READ CanQuit)
    Q_PROPERTY(bool CanRaise READ CanRaise)
    Q_PROPERTY(bool HasTrackList READ HasTrackList)
    Q_PROPERTY(QString Identity READ Identity)
    Q_PROPERTY(QString DesktopEntry READ DesktopEntry)
    Q_PROPERTY(QStringList SupportedUriSchemes READ SupportedUriSchemes)
    Q_PROPERTY(QStringList SupportedMimeTypes READ SupportedMimeTypes)
public:
    explicit MprisRootAdaptor(MprisService* service) : QDBusAbstractAdaptor(service), service(service) {}
    bool CanQuit() const { return false; }
    bool CanRaise() const { return true; }
    bool HasTrackList() const { return false; }
    QString Identity() const { return QStringLiteral("Korvex"); }
    QString DesktopEntry() const { return QStringLiteral("korvex"); }
    QStringList SupportedUriSchemes() const { return {}; }
    QStringList SupportedMimeTypes() const { return {}; }

public slots:
    void Raise() { service->Player().MprisRaise(); }
    void Quit() {} // CanQuit is false: the player is part of a larger program

private:
    MprisService* service;
};

// org.mpris.MediaPlayer2.Player: transport, status and the current track.
class MprisPlayerAdaptor : public QDBusAbstractAdaptor {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.mpris.MediaPlayer2.Player")
    Q_PROPERTY(QString PlaybackStatus READ PlaybackStatus)
    Q_PROPERTY(double Rate READ Rate WRITE SetRate)
    Q_PROPERTY(QVariantMap Metadata READ Metadata)
    Q_PROPERTY(double Volume READ Volume WRITE SetVolume)
    Q_PROPERTY(qlonglong Position READ Position)
    Q_PROPERTY(double MinimumRate READ Rate)
    Q_PROPERTY(double MaximumRate READ Rate)
    Q_PROPERTY(bool CanGoNext READ CanGo)
    Q_PROPERTY(bool CanGoPrevious READ CanGo)
    Q_PROPERTY(bool CanPlay READ Yes)
    Q_PROPERTY(bool CanPause READ Yes)
    Q_PROPERTY(bool CanSeek READ No)
    Q_PROPERTY(bool CanControl READ Yes)
public:
    explicit MprisPlayerAdaptor(MprisService* service) : QDBusAbstractAdaptor(service), service(service) {}
    QString PlaybackStatus() const { return service->Player().MprisStatus(); }
    double Rate() const { return 1.0; }
    void SetRate(double) {} // only normal speed is offered
    QVariantMap Metadata() const { return service->Metadata(); }
    double Volume() const { return service->Volume(); }
    void SetVolume(double v)
    {
        if (!std::isfinite(v))
            return;
        service->Player().MprisSetVolumeSlider(int(std::lround((1.0 - std::clamp(v, 0.0, 1.0)) * 100)));
        service->Update();
    }
    qlonglong Position() const { return qlonglong(service->Player().MprisPositionSeconds() * 1e6); }
    bool CanGo() const { return service->Player().MprisCanGoNext(); }
    bool Yes() const { return true; }
    bool No() const { return false; }

public slots:
    void Play() { Run(&IMprisPlayer::MprisPlay); }
    void Pause() { Run(&IMprisPlayer::MprisPause); }
    void PlayPause() { Run(&IMprisPlayer::MprisPlayPause); }
    void Stop() { Run(&IMprisPlayer::MprisStop); }
    void Next() { Run(&IMprisPlayer::MprisNext); }
    void Previous() { Run(&IMprisPlayer::MprisPrevious); }
    // CanSeek is false: these have no effect, as the interface asks.
    void Seek(qlonglong) {}
    void SetPosition(const QDBusObjectPath&, qlonglong) {}
    void OpenUri(const QString&) {}

signals:
    void Seeked(qlonglong position);

private:
    // The caller (the desktop's media key handler) gets its answer first:
    // the call runs from the event loop once this slot has returned, so
    // neither a slow open nor anything the player does can hold the reply.
    void Run(void (IMprisPlayer::*call)())
    {
        // The service is the timer's context: a call left over when it goes
        // away is dropped.
        QTimer::singleShot(0, service, [s = service, call] {
            (s->Player().*call)();
            s->Update();
        });
    }
    MprisService* service;
};

QString TrackId(const std::string& path)
{
    // Object paths take [A-Za-z0-9_] only: the path's hash names the track.
    return QStringLiteral("/org/korvex/track/%1").arg(qHash(QString::fromStdString(path)), 0, 16);
}

} // namespace

MprisService::MprisService(IMprisPlayer& player, QObject* parent) : QObject(parent), player(player), bus(QString())
{
    new MprisRootAdaptor(this);
    new MprisPlayerAdaptor(this);
}

MprisService::~MprisService()
{
    Unregister();
}

bool MprisService::Register(const QDBusConnection& connection)
{
    Unregister();
    if (!connection.isConnected())
        return false;
    bus = connection;
    QString name = QStringLiteral("org.mpris.MediaPlayer2.korvex");
    if (!bus.registerService(name)) {
        name += QStringLiteral(".instance%1").arg(getpid());
        if (!bus.registerService(name))
            return false;
    }
    if (!bus.registerObject(kObjectPath, this, QDBusConnection::ExportAdaptors)) {
        bus.unregisterService(name);
        return false;
    }
    serviceName = name;
    registered = true;
    lastProperties.clear();
    Update();
    return true;
}

void MprisService::Unregister()
{
    if (!registered)
        return;
    bus.unregisterObject(kObjectPath);
    bus.unregisterService(serviceName);
    registered = false;
    serviceName.clear();
}

QVariantMap MprisService::Metadata() const
{
    const MprisTrack track = player.MprisCurrentTrack();
    QVariantMap map;
    if (track.path.empty()) {
        map.insert("mpris:trackid", QVariant::fromValue(QDBusObjectPath("/org/mpris/MediaPlayer2/TrackList/NoTrack")));
        return map;
    }
    map.insert("mpris:trackid", QVariant::fromValue(QDBusObjectPath(TrackId(track.path))));
    QString title = QString::fromStdString(track.title);
    if (title.isEmpty())
        title = QFileInfo(QString::fromStdString(track.path)).fileName();
    map.insert("xesam:title", title);
    if (!track.artist.empty())
        map.insert("xesam:artist", QStringList{QString::fromStdString(track.artist)});
    // From the path's bytes: text would turn a name that is not UTF-8 into
    // one that names no file.
    map.insert("xesam:url",
               QString::fromLatin1("file://" + QByteArray::fromStdString(track.path).toPercentEncoding("/")));
    if (track.lengthSeconds > 0 && std::isfinite(track.lengthSeconds))
        map.insert("mpris:length", qlonglong(track.lengthSeconds * 1e6));
    return map;
}

double MprisService::Volume() const
{
    return 1.0 - std::clamp(player.MprisVolumeSlider(), 0, 100) / 100.0;
}

void MprisService::Update()
{
    if (!registered)
        return;
    QVariantMap now;
    now.insert("PlaybackStatus", player.MprisStatus());
    now.insert("Metadata", Metadata());
    now.insert("CanGoNext", player.MprisCanGoNext());
    now.insert("CanGoPrevious", player.MprisCanGoNext());
    now.insert("Volume", Volume());
    QVariantMap changed;
    for (auto it = now.cbegin(); it != now.cend(); ++it) {
        if (lastProperties.value(it.key()) != it.value())
            changed.insert(it.key(), it.value());
    }
    lastProperties = now;
    if (changed.isEmpty())
        return;
    QDBusMessage signal =
        QDBusMessage::createSignal(kObjectPath, "org.freedesktop.DBus.Properties", "PropertiesChanged");
    signal << QString(kPlayerInterface) << changed << QStringList();
    bus.send(signal);
}

} // namespace kx

#include "Mpris.moc"
