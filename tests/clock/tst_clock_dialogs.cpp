// SPDX-FileCopyrightText: 2024-2026 The Korvex developers
// SPDX-License-Identifier: GPL-3.0-or-later
// The alarm clock's three dialogs offscreen: what they show on opening and
// what OK leaves in their members. Sound controls and file dialogs are fakes.
#include "clock/ClockDialogs.h"
#include "clock/ClockTime.h"
#include "clock/WorldClock.h"
#include "media/FakeMediaControl.h"
#include "res/ids/AlarmSetIds.h"
#include "res/ids/TimeZoneIds.h"
#include "res/ids/TimerSetIds.h"
#include "tests/clock/ClockFakes.h"
#include "tests/common/TestHooks.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QDir>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

namespace {

// Hands out fake controls and keeps a pointer to the last one.
struct Controls {
    kx::FakeMediaControl* last = nullptr;
    std::string failing, reason;
    kx::MediaControlFactory Factory()
    {
        return [this] {
            auto c = std::make_unique<kx::FakeMediaControl>();
            if (!failing.empty())
                c->FailOpen(failing, reason);
            last = c.get();
            return std::unique_ptr<kx::IMediaControl>(std::move(c));
        };
    }
};

void Click(CModalDialog& dlg, int id)
{
    auto* b = dlg.Item<QAbstractButton>(id);
    QVERIFY(b);
    b->click();
}

} // namespace

class TestClockDialogs : public QObject {
    Q_OBJECT
    std::unique_ptr<ScopedTz> tz;

private slots:
    void initTestCase() { tz = std::make_unique<ScopedTz>("Europe/Berlin"); }
    void cleanupTestCase() { tz.reset(); }

    // 143 lines in table order with the zone's offset of the day; line 55
    // selected whatever selIndex held; OK reads the chosen line back.
    void timeZoneSet()
    {
        CDlgTimeZoneSet dlg(nullptr, Fakes(nullptr), Utc("2024-01-10 12:00:00"));
        dlg.selIndex = 7;
        dlg.Create();
        auto* list = dlg.Item<QComboBox>(TimeZoneIds::IDC_ZONES);
        QVERIFY(list);
        QCOMPARE(list->count(), 143);
        QCOMPARE(list->itemText(0), QString("GMT-11:00   USA          Samoan      "));
        QCOMPARE(list->itemText(111), QString::fromStdString(kx::PickerLine(111, Utc("2024-01-10 12:00:00"))));
        QVERIFY(list->itemText(111).startsWith("GMT+05:30"));
        QCOMPARE(list->currentIndex(), 55);
        list->setCurrentIndex(130);
        Click(dlg, kx::IDOK);
        QCOMPARE(dlg.result(), int(kx::IDOK));
        QCOMPARE(dlg.selIndex, 130);

        CDlgTimeZoneSet cancelled(nullptr, Fakes(nullptr), 0);
        cancelled.Create();
        Click(cancelled, kx::IDCANCEL);
        QCOMPARE(cancelled.result(), int(kx::IDCANCEL));
    }

    // Opening shows the members; OK takes the controls back, keeping the
    // date part of the time and changing only its time of day.
    void alarmSetExchange()
    {
        Controls controls;
        MessageBoxRecorder boxes;
        CDlgAlarmSet dlg(nullptr, Fakes(&boxes), controls.Factory());
        dlg.values.alarmTime = Local("2023-06-01 07:30:45");
        dlg.values.dayChecks = kx::ChecksFromDays(0x22);
        dlg.values.ringMode = kx::RING_2MIN;
        dlg.values.soundFile = "/snd/a.wav";
        dlg.Create();
        QVERIFY(controls.last);
        QCOMPARE(controls.last->FileName(), std::string("/snd/a.wav")); // the preview has it
        auto* picker = dlg.Item<QDateTimeEdit>(AlarmSetIds::IDC_TIME);
        QVERIFY(picker);
        QCOMPARE(picker->time(), QTime(7, 30, 45));
        const char* days[7] = {"Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday", "Sunday"};
        for (int i = 0; i < 7; ++i) {
            auto* box = dlg.Item<QCheckBox>(AlarmSetIds::IDC_MONDAY + i);
            QVERIFY(box);
            QCOMPARE(box->text(), QString(days[i]));
            QCOMPARE(box->isChecked(), i == 0 || i == 4);
        }
        auto* modes = dlg.Item<QComboBox>(AlarmSetIds::IDC_RING_MODE);
        QCOMPARE(modes->count(), 5);
        QCOMPARE(modes->itemText(2), QString("One minute"));
        QCOMPARE(modes->currentIndex(), 3);
        QCOMPARE(dlg.Item<QLineEdit>(AlarmSetIds::IDC_SOUND_FILE)->text(), QString("/snd/a.wav"));

        picker->setTime(QTime(6, 5, 0));
        dlg.Item<QCheckBox>(AlarmSetIds::IDC_SUNDAY)->setChecked(true);
        dlg.Item<QCheckBox>(AlarmSetIds::IDC_MONDAY)->setChecked(false);
        modes->setCurrentIndex(4);
        QCOMPARE(dlg.values.ringMode, 4); // a new selection is kept at once
        Click(dlg, kx::IDOK);
        QCOMPARE(dlg.result(), int(kx::IDOK));
        QCOMPARE(dlg.values.alarmTime, Local("2023-06-01 06:05:00"));
        QCOMPARE(kx::DaysFromChecks(dlg.values.dayChecks), std::uint32_t(0x21));
        QCOMPARE(dlg.values.ringMode, 4);
        QVERIFY(boxes.boxes.empty());
    }

    // OK warns without refusing: no file, a file the player cannot play (its
    // reason); an emptied box on an alarm that had a sound keeps it, no warning.
    // clang-format off
    void alarmSetWarnings_data()
    {
        QTest::addColumn<QString>("opened");  // soundFile when the dialog opens
        QTest::addColumn<QString>("typed");   // the box's text at OK
        QTest::addColumn<QString>("warning");
        QTest::newRow("no file") << "" << "" << "This alarm will not ring without a sound file";
        QTest::newRow("unplayable") << "" << "/snd/broken.wav" << "Not an audio file";
        QTest::newRow("playable") << "" << "/snd/good.wav" << "";
        QTest::newRow("emptied on edit") << "/snd/good.wav" << "" << "";
    }
    // clang-format on
    void alarmSetWarnings()
    {
        QFETCH(QString, opened);
        QFETCH(QString, typed);
        QFETCH(QString, warning);
        Controls controls;
        controls.failing = "/snd/broken.wav";
        controls.reason = "Not an audio file";
        MessageBoxRecorder boxes;
        CDlgAlarmSet dlg(nullptr, Fakes(&boxes), controls.Factory());
        dlg.values = kx::NewAlarmValues(Local("2024-01-08 09:00:00"));
        dlg.values.soundFile = opened.toStdString();
        dlg.Create();
        dlg.Item<QLineEdit>(AlarmSetIds::IDC_SOUND_FILE)->setText(typed);
        Click(dlg, kx::IDOK);
        QCOMPARE(dlg.result(), int(kx::IDOK));
        QCOMPARE(dlg.values.soundFile, typed.toStdString());
        if (warning.isEmpty()) {
            QVERIFY(boxes.boxes.empty());
        } else {
            QCOMPARE(boxes.boxes.size(), size_t(1));
            QCOMPARE(boxes.boxes[0].text, warning.toStdString());
            QCOMPARE(boxes.boxes[0].caption, std::string("Info"));
            QCOMPARE(boxes.boxes[0].type, unsigned(kx::MB_OK | kx::MB_ICONEXCLAMATION));
        }
        QVERIFY(!controls.last->Playing());
    }

    // "...": the file dialog with the page's filter and "All files", opening
    // where the sound is, else in the user's music folder, else at home; the
    // chosen file goes to the box and the preview.
    // clang-format off
    void alarmSetBrowse_data()
    {
        QTest::addColumn<bool>("musicFolder");  // the home folder has a Music folder
        QTest::addColumn<QString>("sound");     // the box's sound, under the home folder
        QTest::addColumn<QString>("opensIn");   // under the home folder
        QTest::newRow("new alarm") << true << "" << "Music";
        QTest::newRow("new alarm, no music folder") << false << "" << "";
        QTest::newRow("its sound's folder") << true << "sounds/bell.wav" << "sounds";
        QTest::newRow("its sound's folder is gone") << true << "gone/bell.wav" << "Music";
    }
    // clang-format on
    void alarmSetBrowse()
    {
        QFETCH(bool, musicFolder);
        QFETCH(QString, sound);
        QFETCH(QString, opensIn);
        QTemporaryDir home;
        QVERIFY(QDir(home.path()).mkpath("sounds"));
        if (musicFolder)
            QVERIFY(QDir(home.path()).mkpath("Music"));
        const QByteArray oldHome = qgetenv("HOME"), oldConfig = qgetenv("XDG_CONFIG_HOME");
        qputenv("HOME", home.path().toUtf8());
        qputenv("XDG_CONFIG_HOME", (home.path() + "/.config").toUtf8()); // no user-dirs.dirs there

        Controls controls;
        FileDialogAnswer answer({"/music/wake up.mp3"});
        CDlgAlarmSet dlg(nullptr, Fakes(nullptr, nullptr, &answer), controls.Factory());
        dlg.values = kx::NewAlarmValues(Local("2024-01-08 09:00:00"));
        if (!sound.isEmpty())
            dlg.values.soundFile = QDir(home.path()).filePath(sound).toStdString();
        dlg.Create();
        Click(dlg, AlarmSetIds::IDC_BROWSE);
        qputenv("HOME", oldHome);
        qputenv("XDG_CONFIG_HOME", oldConfig);
        if (oldConfig.isNull())
            qunsetenv("XDG_CONFIG_HOME");

        QCOMPARE(answer.requests.size(), size_t(1));
        QCOMPARE(answer.requests[0].initialName, std::string("Music Files"));
        QCOMPARE(answer.requests[0].filter,
                 std::string("(*.mp3;*.wav;*.cda;*.mid)|*.mp3;*.wav;*.cda;*.mid|All files|*|"));
        QCOMPARE(QString::fromStdString(answer.requests[0].initialDir),
                 QDir::cleanPath(QDir(home.path()).filePath(opensIn)));
        QCOMPARE(dlg.Item<QLineEdit>(AlarmSetIds::IDC_SOUND_FILE)->text(), QString("/music/wake up.mp3"));
        QCOMPARE(controls.last->FileName(), std::string("/music/wake up.mp3"));
        QCOMPARE(dlg.values.soundFile, std::string("/music/wake up.mp3"));
    }

    // First use: box cleared, picker at the local time of time value 0
    // (08:00:00 at UTC+8); OK keeps the date part and takes the time of day.
    void timerSet()
    {
        ScopedTz china("Asia/Shanghai");
        CDlgTimerSet dlg(nullptr, Fakes(nullptr));
        dlg.enable = 0;
        dlg.time = 0;
        dlg.Create();
        auto* box = dlg.Item<QCheckBox>(TimerSetIds::IDC_ENABLE);
        auto* picker = dlg.Item<QDateTimeEdit>(TimerSetIds::IDC_TIME);
        QVERIFY(box && picker);
        QVERIFY(!box->isChecked());
        QCOMPARE(picker->time(), QTime(8, 0, 0));
        box->setChecked(true);
        picker->setTime(QTime(22, 30, 0));
        Click(dlg, kx::IDOK);
        QCOMPARE(dlg.result(), int(kx::IDOK));
        QCOMPARE(dlg.enable, 1);
        QCOMPARE(dlg.time, std::int64_t(14 * 3600 + 30 * 60)); // 1970-01-01 22:30:00 at UTC+8
    }
};

QTEST_MAIN(TestClockDialogs)
#include "tst_clock_dialogs.moc"
