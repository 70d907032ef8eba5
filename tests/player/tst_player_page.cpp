// SPDX-FileCopyrightText: 2024-2026 The Korvex developers
// SPDX-License-Identifier: GPL-3.0-or-later
// The player page on the offscreen platform with the fake media control:
// what each control does, what the page shows, what reaches media.xml.
#include "config/XmlFile.h"
#include "player/MediaSettings.h"
#include "player/MediaWidgets.h"
#include "player/PageMedia.h"
#include "res/ids/MediaIds.h"
#include "tests/common/FakeContext.h"
#include "tests/common/TestHooks.h"
#include "tests/player/PlayerFakes.h"
#include "tests/common/XmlErrorsToStderr.h"

#include <QApplication>
#include <QCheckBox>
#include <QDBusConnection>
#include <QDir>
#include <QDropEvent>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QListWidget>
#include <QMimeData>
#include <QProcess>
#include <QPushButton>
#include <QScopeGuard>
#include <QSlider>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimer>
#include <QUrl>
#include <QtTest>

#include <memory>

#include <fcntl.h>
#include <unistd.h>

using namespace kx;

namespace {

// Sets up a page over fakes in a folder of its own; media.xml can be
// written before the page starts.
struct Page {
    FakeContext fx; // no session bus: MPRIS only where a test registers it
    TickClock clock;
    std::vector<RateFake*> controls; // one per host made
    std::function<void(RateFake&)> setUp;
    MessageBoxRecorder& boxes = fx.boxes;
    FileDialogAnswer& dialog = fx.files; // set its files before pressing "+" or Open
    std::unique_ptr<CPageMedia> page;

    void WriteSettings(const MediaSettings& s) { QVERIFY(SaveMediaSettings(Path(), s, XmlErrorsToStderr())); }
    std::string Path() const { return fx.Path("media.xml").toStdString(); }
    void Create()
    {
        fx.context.clock = &clock;
        fx.context.media = [this] {
            auto control = std::make_unique<RateFake>();
            controls.push_back(control.get());
            if (setUp)
                setUp(*control);
            return std::unique_ptr<IMediaControl>(std::move(control));
        };
        page = std::make_unique<CPageMedia>(fx, nullptr);
        QVERIFY(page->Create());
    }
    RateFake* fake() const { return controls.empty() ? nullptr : controls.back(); }
    QPushButton* button(int id) const { return page->Item<QPushButton>(id); }
    QListWidget* list() const { return page->Item<QListWidget>(MediaIds::IDC_LIST); }
    QSlider* slider(int id) const { return page->Item<QSlider>(id); }
    CStatusArea* status() const { return qobject_cast<CStatusArea*>(page->GetDlgItem(MediaIds::IDC_STATUS)); }
    QStringList rows() const
    {
        QStringList out;
        for (int i = 0; i < list()->count(); ++i)
            out << list()->item(i)->text();
        return out;
    }
    QString enabled() const // Start, Pause, Stop, <<, >>
    {
        QString out;
        for (int id :
             {MediaIds::IDC_START, MediaIds::IDC_PAUSE, MediaIds::IDC_STOP, MediaIds::IDC_PREVIOUS, MediaIds::IDC_NEXT})
            out += button(id)->isEnabled() ? '1' : '0';
        return out;
    }
    void doubleClick(int row)
    {
        list()->setCurrentRow(row);
        emit list()->itemDoubleClicked(list()->item(row));
    }
};

// A message box nobody answers: it holds its caller for ten seconds.
struct BlockingBoxes : MessageBoxRecorder {
    int Show(QWidget* owner, const std::string& text, const std::string& caption, unsigned type) override
    {
        MessageBoxRecorder::Show(owner, text, caption, type);
        QEventLoop loop;
        QTimer::singleShot(10000, &loop, &QEventLoop::quit);
        loop.exec();
        return answer;
    }
};

} // namespace

class TestPlayerPage : public QObject {
    Q_OBJECT

private slots:
    void startsFromMediaXml()
    {
        Page p;
        MediaSettings s;
        s.list = {"/m/a.mp3", "/m/b.mp3"};
        s.repeat = 1;
        s.volumn = 40;
        p.WriteSettings(s);
        p.Create();
        QCOMPARE(p.rows(), (QStringList{"/m/a.mp3", "/m/b.mp3"}));
        QVERIFY(p.page->Item<QCheckBox>(MediaIds::IDC_REPEAT)->isChecked());
        QVERIFY(!p.page->Item<QCheckBox>(MediaIds::IDC_RANDOM)->isChecked());
        QCOMPARE(p.slider(MediaIds::IDC_VOLUME)->value(), 40);
        QCOMPARE(p.slider(MediaIds::IDC_POSITION)->maximum(), 1000);
        QCOMPARE(p.slider(MediaIds::IDC_POSITION)->pageStep(), 50);
        QCOMPARE(p.enabled(), QString("00011"));
        // A host exists, but the engine is not made before something plays.
        QVERIFY(p.page->HostWindow());
        QVERIFY(!p.page->HostWindow()->isVisible());
        QVERIFY(p.controls.empty());
        p.doubleClick(1);
        QVERIFY(p.fake());
        QCOMPARE(p.fake()->Volume(), -800);
        QCOMPARE(p.fake()->FileName(), std::string("/m/b.mp3"));
        QCOMPARE(p.enabled(), QString("01111"));
    }

    // A broken media.xml: the settings file's box through the page's message
    // box, an empty list, and the file kept aside instead of lost.
    void brokenMediaXml()
    {
        Page p;
        {
            QFile f(QString::fromStdString(p.Path()));
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("<xmlRoot><MEDIA><media000>/m/a.mp3</MEDIA>");
        }
        p.Create();
        // To the context's settings error box, not through a box of the page's.
        QVERIFY(p.boxes.boxes.empty());
        QCOMPARE(p.fx.settingsErrors.reports.size(), size_t(1));
        QVERIFY(QString::fromStdString(p.fx.settingsErrors.reports[0]).contains(".bad"));
        QVERIFY(p.rows().isEmpty());
        QVERIFY(QFile::exists(QString::fromStdString(p.Path()) + ".bad"));
    }

    void addAndRemove()
    {
        Page p;
        p.Create();
        p.dialog.files = {"/m/a.mp3", "/m/A.mp3", "/m/a.mp3"};
        p.button(MediaIds::IDC_ADD)->click();
        QCOMPARE(p.dialog.requests.size(), size_t(1));
        QVERIFY(p.dialog.requests[0].multiple);
        QVERIFY(p.dialog.requests[0].filter.rfind("(*.mp3;*.wav;*.cda;*.mid)|*.mp3;*.wav;*.cda;*.mid|", 0) == 0);
        p.button(MediaIds::IDC_ADD)->click(); // the same choice again adds nothing
        QCOMPARE(p.rows(), (QStringList{"/m/a.mp3", "/m/A.mp3"}));
        QCOMPARE(LoadMediaSettings(p.Path(), XmlErrorsToStderr()).list.size(), size_t(2));
        QVERIFY(p.controls.empty()); // added files do not start

        p.list()->clearSelection();
        p.button(MediaIds::IDC_REMOVE)->click(); // "--" with no selection
        QCOMPARE(p.rows(), (QStringList{"/m/a.mp3", "/m/A.mp3"}));
        QCOMPARE(Join(p.page->Core().PlayList()), QString("/m/a.mp3,/m/A.mp3"));

        p.list()->setCurrentRow(0);
        p.button(MediaIds::IDC_REMOVE)->click();
        QCOMPARE(p.rows(), (QStringList{"/m/A.mp3"}));
        QCOMPARE(LoadMediaSettings(p.Path(), XmlErrorsToStderr()).list, std::vector<std::string>{"/m/A.mp3"});
    }

    void dropFromFileManager()
    {
        Page p;
        p.Create();
        const QString file = p.fx.dir.filePath("song.ogg");
        QFile f(file);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.close();
        QMimeData data;
        data.setUrls({QUrl::fromLocalFile(file), QUrl::fromLocalFile(p.fx.dir.path()),
                      QUrl("https://example.org/x.mp3"), QUrl::fromLocalFile(file)});
        QWidget* target = p.list()->viewport();
        QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(target, &enter);
        QVERIFY(enter.isAccepted());
        QDropEvent drop(QPointF(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(target, &drop);
        // The folder's one sound file is that file: no web address, no duplicate.
        QCOMPARE(p.rows(), QStringList{file});
        QCOMPARE(p.enabled().right(2), QString("11"));
        QVERIFY2(p.status()->LeftText().contains("not a file here: https://example.org/x.mp3"),
                 qPrintable(p.status()->LeftText()));
    }

    // A folder tree dropped: its sound files, as a file manager lists them
    // (folders first, natural order, letter case ignored, hidden entries
    // and links to folders left out), and what was left out is said.
    void dropFolderTree()
    {
        Page p;
        p.Create();
        QTemporaryDir tree;
        const QString root = tree.filePath("Music");
        for (const char* folder : {"Music/album 2", "Music/Album 10", "Music/.hidden", "Music/album 2/Disc 1"})
            QVERIFY(QDir(tree.path()).mkpath(folder));
        const char* files[] = {"Music/album 2/track10.wav",
                               "Music/album 2/Track2.wav",
                               "Music/album 2/cover.jpg",
                               "Music/album 2/Disc 1/01.mid",
                               "Music/Album 10/01 b.mp3",
                               "Music/.hidden/x.mp3",
                               "Music/notes.txt",
                               "Music/loose.ogg",
                               "Music/B.flac",
                               "Music/a.MP3"};
        for (const char* name : files) {
            QFile f(tree.filePath(name));
            QVERIFY(f.open(QIODevice::WriteOnly));
        }
        QVERIFY(QFile::link(tree.filePath("Music/album 2"), tree.filePath("Music/again")));
        p.page->AddDroppedFiles({QFile::encodeName(root)});
        const QStringList expected{root + "/album 2/Disc 1/01.mid",
                                   root + "/album 2/Track2.wav",
                                   root + "/album 2/track10.wav",
                                   root + "/Album 10/01 b.mp3",
                                   root + "/a.MP3",
                                   root + "/B.flac",
                                   root + "/loose.ogg"};
        QCOMPARE(p.rows(), expected);
        QCOMPARE(p.status()->LeftText(), QString("Added 7 files; 2 files left out, not sound files"));
        QCOMPARE(LoadMediaSettings(p.Path(), XmlErrorsToStderr()).list.size(), size_t(7));
        // The same drop again adds nothing, and says so.
        p.page->AddDroppedFiles({QFile::encodeName(root)});
        QCOMPARE(p.rows(), expected);
        QCOMPARE(p.status()->LeftText(),
                 QString("Added 0 files; 2 files left out, not sound files; 7 files already in the list"));
    }

    // A drop stops at 10,000 files, and says so.
    void dropIsBounded()
    {
        Page p;
        p.Create();
        QTemporaryDir tree;
        for (int i = 0; i <= 10000; ++i) {
            QFile f(tree.filePath(QString("t%1.wav").arg(i)));
            QVERIFY(f.open(QIODevice::WriteOnly));
        }
        p.page->AddDroppedFiles({QFile::encodeName(tree.path())});
        QCOMPARE(p.list()->count(), 10000);
        QCOMPARE(p.rows().first(), tree.filePath("t0.wav"));
        QCOMPARE(p.rows().last(), tree.filePath("t9999.wav"));
        QCOMPARE(p.status()->LeftText(),
                 QString("Added 10,000 files; stopped at 10,000 files, the rest was not added"));
    }

    // Names with a line break or bytes that are not UTF-8 reach the player
    // byte for byte from a drop, the file dialog and media.xml, and each
    // shows as one unambiguous row.
    void oddFileNames()
    {
        Page p;
        p.Create();
        const QByteArray folder = QFile::encodeName(p.fx.dir.path());
        const QByteArray latin = folder + "/caf\xe9.wav", twoLines = folder + "/two\nlines.wav",
                         chosen = folder + "/\xff\xfe.wav";
        // QTemporaryDir cannot remove a name that is not UTF-8.
        auto remove = qScopeGuard([&] {
            for (const QByteArray& name : {latin, twoLines, chosen})
                ::unlink(name.constData());
        });
        for (const QByteArray& name : {latin, twoLines, chosen}) {
            const int fd = ::open(name.constData(), O_WRONLY | O_CREAT | O_EXCL, 0600);
            QVERIFY2(fd >= 0, name.constData());
            ::close(fd);
        }
        QMimeData data;
        data.setData("text/uri-list", "file://" + latin.toPercentEncoding("/") + "\r\nfile://" +
                                          twoLines.toPercentEncoding("/") + "\r\n");
        QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(p.list()->viewport(), &enter);
        QVERIFY(enter.isAccepted());
        QDropEvent drop(QPointF(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(p.list()->viewport(), &drop);
        // The file dialog speaks text: the bytes it cannot show come back as
        // replacement characters.
        p.dialog.files = {QFile::decodeName(chosen).toStdString()};
        p.button(MediaIds::IDC_ADD)->click();
        const std::vector<std::string> expected{latin.toStdString(), twoLines.toStdString(), chosen.toStdString()};
        QCOMPARE(p.page->Core().PlayList(), expected);
        const QString shown = QFile::decodeName(folder).replace('\\', "\\\\");
        QCOMPARE(p.rows(),
                 (QStringList{shown + "/caf\\xE9.wav", shown + "/two\\nlines.wav", shown + "/\\xFF\\xFE.wav"}));
        p.doubleClick(1);
        QCOMPARE(p.fake()->FileName(), twoLines.toStdString());
        p.page->OnClose();

        Page again;
        QVERIFY(QFile::copy(QString::fromStdString(p.Path()), again.fx.dir.filePath("media.xml")));
        again.Create();
        QCOMPARE(again.page->Core().PlayList(), expected);
        again.doubleClick(0);
        QCOMPARE(again.fake()->FileName(), latin.toStdString());
    }

    void transport()
    {
        Page p;
        MediaSettings s;
        s.list = {"/m/a", "/m/b", "/m/c"};
        p.WriteSettings(s);
        p.Create();
        p.doubleClick(0);
        QCOMPARE(p.enabled(), QString("01111"));
        p.button(MediaIds::IDC_PAUSE)->click(); // Pause
        QVERIFY(p.fake()->Paused());
        QCOMPARE(p.enabled(), QString("10111"));
        p.button(MediaIds::IDC_NEXT)->click(); // ">>" while paused plays the next entry
        QCOMPARE(p.fake()->FileName(), std::string("/m/b"));
        QVERIFY(p.fake()->Playing());
        QCOMPARE(p.list()->currentRow(), 1);
        p.button(MediaIds::IDC_STOP)->click(); // Stop
        QVERIFY(!p.fake()->Playing());
        QCOMPARE(p.enabled(), QString("10011"));
        p.button(MediaIds::IDC_START)->click(); // Start loads the current file again
        QCOMPARE(p.fake()->FileName(), std::string("/m/b"));
        QVERIFY(p.fake()->Playing());
        p.list()->setCurrentRow(0);
        p.button(MediaIds::IDC_PREVIOUS)->click(); // "<<"
        QCOMPARE(p.fake()->FileName(), std::string("/m/a"));
        p.dialog.files = {"/x/open.wav"};
        p.button(MediaIds::IDC_OPEN)->click(); // Open
        QCOMPARE(p.dialog.requests.back().initialName, std::string("Music Files"));
        QVERIFY(!p.dialog.requests.back().multiple);
        QCOMPARE(p.fake()->FileName(), std::string("/x/open.wav"));
        QCOMPARE(p.rows().size(), 3);
    }

    void pollDrawsStatusAndSeeks()
    {
        Page p;
        p.setUp = [](RateFake& f) { f.AddClip("/m/a", {200.0, "Ann", "Song", "(c)", "R"}); };
        MediaSettings s;
        s.list = {"/m/a"};
        p.WriteSettings(s);
        p.Create();
        p.doubleClick(0);
        p.fake()->ReportPosition(50.0);
        p.page->OnTimer();
        QCOMPARE(p.slider(MediaIds::IDC_POSITION)->value(), 250);
        QCOMPARE(p.status()->LeftText(), QString("Ann (c) Song R"));
        QCOMPARE(p.status()->RightText(), QString("00:50 / 03:20"));
        const MprisTrack track = p.page->MprisCurrentTrack();
        QCOMPARE(track.title, std::string("Song"));
        QCOMPARE(track.artist, std::string("Ann"));
        QCOMPARE(track.lengthSeconds, 200.0);
        QCOMPARE(p.page->MprisPositionSeconds(), 50.0);
        p.slider(MediaIds::IDC_POSITION)->setValue(500);
        p.page->OnPositionReleased();
        QCOMPARE(p.fake()->Calls().back(), std::string("seek 100.000000"));
        // Paused: the poll leaves the status alone.
        p.button(MediaIds::IDC_PAUSE)->click();
        p.fake()->ReportPosition(70.0);
        p.page->OnTimer();
        QCOMPARE(p.status()->RightText(), QString("00:50 / 03:20"));
    }

    void endOfTrack()
    {
        Page p;
        p.setUp = [](RateFake& f) { f.FailOpen("/m/bad", "no audio in it"); };
        MediaSettings s;
        s.list = {"/m/a", "/m/bad", "/m/c"};
        p.WriteSettings(s);
        p.Create();
        const auto& boxes = p.boxes;
        p.doubleClick(0);
        p.fake()->ReachEnd();
        p.clock.ms += MediaPlayerCore::kStartGuardMs;
        // Repeat off: the clip has ended and the page says so.
        p.page->OnTimer();
        QCOMPARE(p.fake()->FileName(), std::string("/m/a"));
        QCOMPARE(p.enabled(), QString("10011"));
        QCOMPARE(p.status()->RightText(), QString("00:00 / 01:00"));
        QCOMPARE(p.page->MprisStatus(), QString("Stopped"));
        // "Start" plays it again.
        p.button(MediaIds::IDC_START)->click();
        QVERIFY(p.fake()->Playing());
        QCOMPARE(p.enabled(), QString("01111"));
        QCOMPARE(p.page->MprisStatus(), QString("Playing"));
        // Repeat on: the failing entry is skipped without a box.
        p.page->Item<QCheckBox>(MediaIds::IDC_REPEAT)->click();
        QVERIFY(p.page->Core().RepeatOn());
        QCOMPARE(LoadMediaSettings(p.Path(), XmlErrorsToStderr()).repeat, 1);
        p.fake()->ReachEnd();
        p.clock.ms += MediaPlayerCore::kStartGuardMs;
        p.page->OnTimer();
        QCOMPARE(p.fake()->FileName(), std::string("/m/c"));
        QVERIFY(boxes.boxes.empty());
        QCOMPARE(p.status()->LeftText(), QString("Skipped bad: no audio in it"));
        QCOMPARE(p.list()->currentRow(), 2);
        // Chosen by the user, the same file gives a box with the reason.
        p.doubleClick(1);
        QCOMPARE(boxes.boxes.size(), size_t(1));
        QCOMPARE(boxes.boxes[0].text, std::string("no audio in it"));
    }

    void hostClosedAndRemade()
    {
        Page p;
        MediaSettings s;
        s.list = {"/m/a"};
        p.WriteSettings(s);
        p.Create();
        p.doubleClick(0);
        QPointer<CDlgMedia> first = p.page->HostWindow();
        first->close();
        QVERIFY(!p.page->HostWindow());
        QTRY_VERIFY(!first);
        // No host: Stop and Pause change nothing, the volume stays.
        p.button(MediaIds::IDC_STOP)->click();
        QCOMPARE(p.page->Core().State(), PLAY_RUNNING);
        p.slider(MediaIds::IDC_VOLUME)->setValue(70);
        p.page->OnVolumeReleased();
        QCOMPARE(p.page->Core().Volume(), 0);
        p.page->OnTimer(); // harmless
        // A double click makes a new host, which loads the file again.
        p.doubleClick(0);
        QVERIFY(p.page->HostWindow());
        QCOMPARE(p.controls.size(), size_t(2));
        QCOMPARE(p.fake()->FileName(), std::string("/m/a"));
    }

    void toggleHost()
    {
        Page p;
        p.Create();
        QVERIFY(p.button(MediaIds::IDC_SHOW_HOST)->isHidden());
        p.page->ToggleHostWindow();
        QVERIFY(p.page->HostWindow()->isVisible());
        p.page->ToggleHostWindow();
        QVERIFY(!p.page->HostWindow()->isVisible());
    }

    void closeSavesEverything()
    {
        Page p;
        p.Create();
        p.dialog.files = {"/m/a", "/m/b", "/m/c"};
        p.button(MediaIds::IDC_ADD)->click();
        p.page->Item<QCheckBox>(MediaIds::IDC_RANDOM)->click();
        p.doubleClick(0); // a host with a player
        p.slider(MediaIds::IDC_VOLUME)->setValue(25);
        p.page->OnVolumeReleased();
        QCOMPARE(p.fake()->Volume(), -500);
        QFile::remove(QString::fromStdString(p.Path()));
        p.page->OnClose();
        CXMLFile xml(XmlErrorsToStderr());
        QVERIFY(xml.Open(p.Path()));
        QCOMPARE(xml.ReadInt("MEDIA", "media_num", -1), 3);
        QCOMPARE(xml.ReadString("MEDIA", "media000", ""), std::string("/m/a"));
        QCOMPARE(xml.ReadInt("MEDIA", "random", -1), 1);
        QCOMPARE(xml.ReadInt("MEDIA", "repeat", -1), 0);
        QCOMPARE(xml.ReadInt("MEDIA", "volumn", -1), 25);
    }

    void mprisControlsThePage()
    {
        Page p;
        p.setUp = [](RateFake& f) { f.FailOpen("/m/bad", "Cannot play /m/bad: it holds no sound"); };
        MediaSettings s;
        s.list = {"/m/a", "/m/b", "/m/bad", "/m/d"};
        p.WriteSettings(s);
        p.Create();
        QCOMPARE(p.page->MprisStatus(), QString("Stopped"));
        p.page->MprisPlayPause(); // nothing chosen yet: the first entry
        QCOMPARE(p.fake()->FileName(), std::string("/m/a"));
        QCOMPARE(p.page->MprisStatus(), QString("Playing"));
        QCOMPARE(p.page->MprisCurrentTrack().path, std::string("/m/a"));
        p.page->MprisPlayPause();
        QVERIFY(p.fake()->Paused());
        QCOMPARE(p.page->MprisStatus(), QString("Paused"));
        p.page->MprisNext();
        QCOMPARE(p.fake()->FileName(), std::string("/m/b"));
        p.page->MprisSetVolumeSlider(40);
        QCOMPARE(p.fake()->Volume(), -800);
        QCOMPARE(p.slider(MediaIds::IDC_VOLUME)->value(), 40);
        // Onto a file that cannot play: passed over, named in the status
        // area, never a box.
        p.page->MprisNext();
        QCOMPARE(p.fake()->FileName(), std::string("/m/d"));
        QVERIFY(p.fake()->Playing());
        QVERIFY(p.boxes.boxes.empty());
        QCOMPARE(p.status()->LeftText(), QString("Skipped bad: it holds no sound"));
        // The end without Repeat, then Play and PlayPause each play again.
        for (auto call : {&CPageMedia::MprisPlay, &CPageMedia::MprisPlayPause}) {
            p.fake()->ReachEnd();
            p.clock.ms += MediaPlayerCore::kStartGuardMs;
            p.page->OnTimer();
            QCOMPARE(p.page->MprisStatus(), QString("Stopped"));
            (p.page.get()->*call)();
            QCOMPARE(p.page->MprisStatus(), QString("Playing"));
            QVERIFY(p.fake()->Playing());
            QCOMPARE(p.fake()->FileName(), std::string("/m/d"));
        }
    }

    // The desktop's media key handler waits for the answer to its call: it
    // must come at once, even where the player would wait on a message box
    // that nobody closes.
    void mprisAnswersAtOnce()
    {
        const QString program = QStandardPaths::findExecutable("dbus-daemon");
        // busctl: dbus-send does not say hello on a bus given by address, so
        // no answer could ever reach it.
        const QString send = QStandardPaths::findExecutable("busctl");
        if (program.isEmpty() || send.isEmpty())
            QSKIP("dbus-daemon and busctl are needed");
        QProcess daemon;
        daemon.start(program, {"--session", "--print-address", "--nofork", "--nopidfile"});
        QVERIFY2(daemon.waitForStarted(10000), qPrintable(daemon.errorString()));
        auto stop = qScopeGuard([&] {
            daemon.terminate();
            if (!daemon.waitForFinished(5000))
                daemon.kill();
            daemon.waitForFinished(5000);
        });
        QTRY_VERIFY_WITH_TIMEOUT(daemon.canReadLine(), 10000);
        const QString address = QString::fromLocal8Bit(daemon.readLine().trimmed());

        Page p;
        BlockingBoxes blocking;
        p.setUp = [](RateFake& f) { f.FailOpen("/m/bad", "Cannot play /m/bad: it holds no sound"); };
        MediaSettings s;
        s.list = {"/m/a", "/m/bad", "/m/c"};
        p.WriteSettings(s);
        p.fx.context.ui.messageBox = &blocking;
        p.Create();
        p.doubleClick(0);
        {
            QDBusConnection bus = QDBusConnection::connectToBus(address, "kx-page");
            auto disconnect = qScopeGuard([] { QDBusConnection::disconnectFromBus("kx-page"); });
            QVERIFY(p.page->RegisterMpris(bus));

            QProcess call;
            QElapsedTimer took;
            took.start();
            call.start(send, {"--address=" + address, "--timeout=3", "call", p.page->Mpris().ServiceName(),
                              "/org/mpris/MediaPlayer2", "org.mpris.MediaPlayer2.Player", "Next"});
            QVERIFY(call.waitForStarted(10000));
            QTRY_VERIFY_WITH_TIMEOUT(call.state() == QProcess::NotRunning, 20000);
            QVERIFY2(call.exitCode() == 0, call.readAllStandardError().constData());
            QVERIFY2(took.elapsed() < 3000, QByteArray::number(took.elapsed()));
            // And the request was carried out: the broken entry passed over.
            QTRY_COMPARE(p.fake()->FileName(), std::string("/m/c"));
            QVERIFY(blocking.boxes.empty());
            QCOMPARE(p.status()->LeftText(), QString("Skipped bad: it holds no sound"));
            p.page->Mpris().Unregister();
        }
    }

private:
    static QString Join(const std::vector<std::string>& v)
    {
        QStringList out;
        for (const auto& s : v)
            out << QString::fromStdString(s);
        return out.join(',');
    }
};

QTEST_MAIN(TestPlayerPage)
#include "tst_player_page.moc"
