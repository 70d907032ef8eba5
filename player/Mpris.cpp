// SPDX-FileCopyrightText: 2024-2026 The Korvex developers
// SPDX-License-Identifier: GPL-3.0-or-later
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
#include <sys/stat.h>
#include <unistd.h>

namespace kx {

// Publishes the player on D-Bus under the MPRIS interfaces and passes clients' calls to
// IMprisPlayer. Two adaptors attached to MprisService answer for the two interfaces: properties
// are read and written at once, while transport calls go through Later and run from the event loop
// after the reply. Nothing is announced until Register has succeeded. From then on Update compares
// the present values with those last sent and signals the differences, so it has to run after a
// change for clients to hear of it.
const char* const MprisService::kObjectPath = "/org/mpris/MediaPlayer2";

namespace {

// These two must equal the names in the Q_CLASSINFO lines below, or the change signals would name
// an interface that the object does not export.
const char kRootInterface[] = "org.mpris.MediaPlayer2";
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
    // The service is the adaptor's parent and so deletes it; the pointer kept here cannot outlive
    // its target.
    explicit MprisRootAdaptor(MprisService* service) : QDBusAbstractAdaptor(service), service(service) {}
    bool CanQuit() const { return false; }
    bool CanRaise() const { return true; }
    bool HasTrackList() const { return false; }
    QString Identity() const { return QStringLiteral("Korvex"); }
    QString DesktopEntry() const { return QStringLiteral("korvex"); }
    // OpenUri takes local files only.
    QStringList SupportedUriSchemes() const { return {QStringLiteral("file")}; }
    QStringList SupportedMimeTypes() const { return service->MimeTypes(); }

public slots:
    void Raise() { service->Player().MprisRaise(); }
    void Quit() {} // CanQuit is false: the player is part of a larger program

private:
    MprisService* service;
};

} // namespace

// org.mpris.MediaPlayer2.Player: transport, status and the current track.
class MprisPlayerAdaptor : public QDBusAbstractAdaptor {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.mpris.MediaPlayer2.Player")
    Q_PROPERTY(QString PlaybackStatus READ PlaybackStatus)
    Q_PROPERTY(QString LoopStatus READ LoopStatus WRITE SetLoopStatus)
    Q_PROPERTY(bool Shuffle READ Shuffle WRITE SetShuffle)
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
    Q_PROPERTY(bool CanSeek READ CanSeek)
    Q_PROPERTY(bool CanControl READ Yes)
public:
    explicit MprisPlayerAdaptor(MprisService* service) : QDBusAbstractAdaptor(service), service(service) {}
    QString PlaybackStatus() const { return service->Player().MprisStatus(); }
    // Repeat goes round the list: "Playlist". The page has no repeat of one
    // track, so "Track" leaves the setting as it is.
    QString LoopStatus() const
    {
        return service->Player().MprisRepeat() ? QStringLiteral("Playlist") : QStringLiteral("None");
    }
    void SetLoopStatus(const QString& status)
    {
        if (status != QLatin1String("None") && status != QLatin1String("Playlist"))
            return;
        IMprisPlayer& p = service->Player();
        // Both options are set in one call, so the one not meant to change is read and passed
        // back.
        p.MprisSetOptions(status == QLatin1String("Playlist"), p.MprisRandom());
        service->Update();
    }
    bool Shuffle() const { return service->Player().MprisRandom(); }
    void SetShuffle(bool on)
    {
        IMprisPlayer& p = service->Player();
        p.MprisSetOptions(p.MprisRepeat(), on);
        service->Update();
    }
    double Rate() const { return 1.0; }
    void SetRate(double) {} // only normal speed is offered
    QVariantMap Metadata() const { return service->Metadata(); }
    double Volume() const { return service->Volume(); }
    void SetVolume(double v)
    {
        // NaN would pass through clamp, and lround has no defined result for it.
        if (!std::isfinite(v))
            return;
        // The scales run opposite ways: 1.0 is loudest here, 0 on the slider. 0.75 gives 25, and
        // 1.4 is clamped to 1.0 and gives 0.
        service->Player().MprisSetVolumeSlider(int(std::lround((1.0 - std::clamp(v, 0.0, 1.0)) * 100)));
        service->Update();
    }
    qlonglong Position() const { return Microseconds(service->Player().MprisPositionSeconds()); }
    // One answer serves both CanGoNext and CanGoPrevious.
    bool CanGo() const { return service->Player().MprisCanGoNext(); }
    bool CanSeek() const { return service->Player().MprisCanSeek(); }
    bool Yes() const { return true; }

    // D-Bus clients count in microseconds: 1.5 seconds give 1500000. Negative, NaN and infinite
    // values give 0.
    static qlonglong Microseconds(double seconds)
    {
        return std::isfinite(seconds) && seconds > 0 ? qlonglong(std::llround(seconds * 1e6)) : 0;
    }

public slots:
    void Play() { Run(&IMprisPlayer::MprisPlay); }
    void Pause() { Run(&IMprisPlayer::MprisPause); }
    void PlayPause() { Run(&IMprisPlayer::MprisPlayPause); }
    void Stop() { Run(&IMprisPlayer::MprisStop); }
    void Next() { Run(&IMprisPlayer::MprisNext); }
    void Previous() { Run(&IMprisPlayer::MprisPrevious); }
    void Seek(qlonglong offset)
    {
        Later([offset](MprisService* s) { s->SeekBy(offset); });
    }
    void SetPosition(const QDBusObjectPath& track, qlonglong position)
    {
        // The path is copied, because track is gone by the time the call runs.
        Later([id = track.path(), position](MprisService* s) { s->SetPositionOf(id, position); });
    }
    void OpenUri(const QString& uri, const QDBusMessage& message)
    {
        std::string path;
        QString error, why;
        if (!MprisService::FileFromUri(uri, path, error, why)) {
            // Keeps Qt from sending its own empty reply when the slot returns, so the error below
            // is the one answer the caller gets.
            message.setDelayedReply(true);
            service->Bus().send(message.createErrorReply(error, why));
            return;
        }
        // The address has been checked by now, but the file is opened after the reply. A failure
        // to open it therefore cannot be reported to the caller as a D-Bus error.
        Later([path](MprisService* s) { s->Player().MprisOpenFile(path); });
    }

signals:
    // Sent through AnnounceSeek after a jump. Clients work out the position between jumps
    // themselves, from the status and the rate.
    void Seeked(qlonglong position);

private:
    // The caller (the desktop's media key handler) gets its answer first:
    // the call runs from the event loop once this slot has returned, so
    // neither a slow open nor anything the player does can hold the reply.
    template <class F> void Later(F call)
    {
        // The service is the timer's context: a call left over when it goes
        // away is dropped.
        QTimer::singleShot(0, service, [s = service, call] {
            call(s);
            s->Update();
        });
    }
    void Run(void (IMprisPlayer::*call)())
    {
        Later([call](MprisService* s) { (s->Player().*call)(); });
    }
    MprisService* service;
};

// The same path gives the same id throughout a run, which SetPositionOf needs in order to
// recognise the current track.
QString MprisService::TrackId(const std::string& path)
{
    // Object paths take [A-Za-z0-9_] only: the path's hash names the track.
    return QStringLiteral("/org/korvex/track/%1").arg(qHash(QString::fromStdString(path)), 0, 16);
}

// On false, error holds a D-Bus error name and why the text for the user. path may have been
// filled even then, so callers must go by the result.
bool MprisService::FileFromUri(const QString& uri, std::string& path, QString& error, QString& why)
{
    // The address is ASCII by its rules; a client that sent raw text gets
    // its UTF-8 bytes.
    const QByteArray bytes = uri.toUtf8();
    const int colon = bytes.indexOf(':');
    // Without a colon, or with one in front, the scheme is empty and the address is refused as not
    // supported.
    const QByteArray scheme = colon > 0 ? bytes.left(colon).toLower() : QByteArray();
    if (scheme != "file") {
        error = QStringLiteral("org.freedesktop.DBus.Error.NotSupported");
        why = QStringLiteral("Only file:// addresses can be opened, not %1").arg(uri);
        return false;
    }
    // Set ahead for the checks below; only the missing file puts another name in its place. It
    // stays set on success too.
    error = QStringLiteral("org.freedesktop.DBus.Error.InvalidArgs");
    if (!bytes.mid(colon).startsWith("://")) {
        why = QStringLiteral("Not a file address: %1").arg(uri);
        return false;
    }
    const QByteArray rest = bytes.mid(colon + 3);
    const int slash = rest.indexOf('/');
    const QByteArray host = slash < 0 ? rest : rest.left(slash);
    if (slash < 0 || (!host.isEmpty() && host.toLower() != "localhost")) {
        why = QStringLiteral("Only files on this computer can be opened: %1").arg(uri);
        return false;
    }
    // A query or fragment is no part of a file's name; '?' and '#' in one
    // come percent-encoded.
    QByteArray encoded = rest.mid(slash);
    const int end = encoded.indexOf('?') >= 0 ? encoded.indexOf('?') : encoded.indexOf('#');
    if (end >= 0)
        encoded.truncate(end);
    // Decoded only after the cut: the other way round, a %23 in a name would become '#' and the
    // name would end there.
    const QByteArray decoded = QByteArray::fromPercentEncoding(encoded);
    // stat reads a C string and would test the shorter name in front of the NUL.
    if (decoded.contains('\0')) {
        why = QStringLiteral("No file name holds a NUL byte: %1").arg(uri);
        return false;
    }
    path = decoded.toStdString();
    struct stat st {};
    if (stat(path.c_str(), &st) != 0) {
        error = QStringLiteral("org.freedesktop.DBus.Error.FileNotFound");
        why = QStringLiteral("No such file: %1").arg(uri);
        return false;
    }
    // Folders and devices are refused. stat follows links, so a link to a regular file passes.
    if (!S_ISREG(st.st_mode)) {
        why = QStringLiteral("Not a file: %1").arg(uri);
        return false;
    }
    return true;
}

// bus starts as a connection that is not connected; Register puts the real one in its place.
MprisService::MprisService(IMprisPlayer& player, QObject* parent) : QObject(parent), player(player), bus(QString())
{
    // Not stored, since the parent owns it. Both adaptors must exist before Register exports the
    // object with its adaptors.
    new MprisRootAdaptor(this);
    playerAdaptor = new MprisPlayerAdaptor(this);
}

MprisService::~MprisService()
{
    // Done here while the adaptors still exist: they are children, deleted later by the QObject
    // destructor.
    Unregister();
}

bool MprisService::Register(const QDBusConnection& connection)
{
    // A second call first gives up the name and object of the one before.
    Unregister();
    if (!connection.isConnected())
        return false;
    bus = connection;
    QString name = QStringLiteral("org.mpris.MediaPlayer2.korvex");
    if (!bus.registerService(name)) {
        // The plain name is taken, as by another running instance. Process 1234 then asks for the
        // name ending in ".korvex.instance1234".
        name += QStringLiteral(".instance%1").arg(getpid());
        if (!bus.registerService(name))
            return false;
    }
    if (!bus.registerObject(kObjectPath, this, QDBusConnection::ExportAdaptors)) {
        // The name is given back, so a failure leaves nothing on the bus.
        bus.unregisterService(name);
        return false;
    }
    serviceName = name;
    registered = true;
    // With nothing remembered, the Update below sends every property once.
    lastProperties.clear();
    lastRootProperties.clear();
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
    // MPRIS reserves this track id for "no track"; no other key goes with it.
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
    // An unknown length is left out of the map, not sent as 0.
    if (track.lengthSeconds > 0 && std::isfinite(track.lengthSeconds))
        map.insert("mpris:length", qlonglong(track.lengthSeconds * 1e6));
    return map;
}

QStringList MprisService::MimeTypes() const
{
    QStringList types;
    // Whatever a failed call may have put into the list is thrown away.
    if (!player.MprisMimeTypes(types))
        types.clear();
    return types;
}

void MprisService::AnnounceSeek()
{
    if (registered)
        emit playerAdaptor->Seeked(MprisPlayerAdaptor::Microseconds(player.MprisPositionSeconds()));
}

void MprisService::SeekBy(qint64 offsetUs)
{
    if (!player.MprisCanSeek())
        return;
    const double length = player.MprisCurrentTrack().lengthSeconds;
    const double target = player.MprisPositionSeconds() + offsetUs / 1e6;
    // A jump past the end goes to the next track, as MPRIS asks: at 190 of 200 seconds, an offset
    // of 15000000 gives 205. A length of 0 means unknown and turns the test off.
    if (length > 0 && target > length) {
        player.MprisNext();
        return;
    }
    // A jump back beyond the start lands on it: 5 seconds with an offset of -8000000 gives -3, so
    // 0.
    player.MprisSeekTo(std::max(target, 0.0));
    AnnounceSeek();
}

void MprisService::SetPositionOf(const QString& trackId, qint64 positionUs)
{
    // Unlike SeekBy, a position out of range is ignored here, not moved to the nearest end.
    if (!player.MprisCanSeek() || positionUs < 0)
        return;
    const MprisTrack track = player.MprisCurrentTrack();
    // A request made for the clip before: the user has moved on since.
    if (track.path.empty() || trackId != TrackId(track.path))
        return;
    if (track.lengthSeconds > 0 && positionUs > qint64(std::llround(track.lengthSeconds * 1e6)))
        return;
    player.MprisSeekTo(positionUs / 1e6);
    AnnounceSeek();
}

double MprisService::Volume() const
{
    // The reverse of the adaptor's SetVolume: slider 25 gives 0.75.
    return 1.0 - std::clamp(player.MprisVolumeSlider(), 0, 100) / 100.0;
}

void MprisService::Update()
{
    if (!registered)
        return;
    // Position is left out on purpose: it changes all the time, and MPRIS has clients read it or
    // follow Seeked instead.
    QVariantMap now;
    now.insert("PlaybackStatus", player.MprisStatus());
    now.insert("Metadata", Metadata());
    now.insert("CanGoNext", player.MprisCanGoNext());
    now.insert("CanGoPrevious", player.MprisCanGoNext());
    now.insert("Volume", Volume());
    now.insert("LoopStatus", playerAdaptor->LoopStatus());
    now.insert("Shuffle", player.MprisRandom());
    now.insert("CanSeek", player.MprisCanSeek());
    Announce(kPlayerInterface, now, lastProperties);
    // Known once the sound engine is set up.
    QVariantMap root;
    // Announced separately, because a PropertiesChanged signal carries the name of one interface.
    root.insert("SupportedMimeTypes", MimeTypes());
    Announce(kRootInterface, root, lastRootProperties);
}

void MprisService::Announce(const char* interface, const QVariantMap& now, QVariantMap& last)
{
    QVariantMap changed;
    for (auto it = now.cbegin(); it != now.cend(); ++it) {
        // A key that last does not hold yields an invalid QVariant, which differs from the value
        // and so counts as changed.
        if (last.value(it.key()) != it.value())
            changed.insert(it.key(), it.value());
    }
    last = now;
    // No difference, no signal, so Update can be called freely, even when nothing may have
    // changed.
    if (changed.isEmpty())
        return;
    QDBusMessage signal =
        QDBusMessage::createSignal(kObjectPath, "org.freedesktop.DBus.Properties", "PropertiesChanged");
    // The empty list at the end is for properties named as changed without a value; here the
    // values are sent.
    signal << QString(interface) << changed << QStringList();
    bus.send(signal);
}

} // namespace kx

#include "Mpris.moc"
