// SPDX-FileCopyrightText: 2024-2026 The Korvex developers
// SPDX-License-Identifier: GPL-3.0-or-later
// The alarm clock page offscreen, with a fixed clock, fake sound controls,
// a power-off recorder and answered dialogs. Nothing is powered off and
// nothing rings.
#include "clock/ClockDialogs.h"
#include "clock/ClockTime.h"
#include "clock/PageTime.h"
#include "config/XmlErrorReporter.h"
#include "media/FakeMediaControl.h"
#include "res/ids/AlarmSetIds.h"
#include "res/ids/TimeIds.h"
#include "res/ids/TimeZoneIds.h"
#include "res/ids/TimerSetIds.h"
#include "tests/clock/ClockFakes.h"
#include "tests/common/FakeContext.h"
#include "tests/common/FakeNotifier.h"
#include "tests/common/ModalAnswer.h"
#include "tests/common/TestHooks.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QTreeWidget>
#include <QtTest>

#include <algorithm>
#include <memory>
#include <vector>

namespace {

// One page over a private timer.xml, its clock and its fakes.
struct Rig {
    FakeContext fx;
    SettingsErrorRecorder& xmlErrors = fx.settingsErrors;
    MessageBoxRecorder& boxes = fx.boxes; // no box ever waits for an answer
    FakeClock clock;
    PowerOffRecorder powerOff;
    FakeNotifier notices;                        // the desktop's notifications
    std::vector<kx::FakeMediaControl*> controls; // owned by the page and its dialogs
    std::unique_ptr<QWidget> window;             // stands for the main window
    CPageTime* page = nullptr;
    int unexpectedDialogs = 0;

    enum Where { AFile, FolderInstead };
    explicit Rig(std::int64_t now, const QByteArray& timerXml = QByteArray(), Where where = AFile)
    {
        clock.now = now;
        if (where == FolderInstead)
            QDir().mkpath(Path());
        if (!timerXml.isNull()) {
            QFile f(Path());
            if (f.open(QIODevice::WriteOnly))
                f.write(timerXml);
        }
        window = std::make_unique<QWidget>();
        fx.context.clock = &clock;
        fx.context.powerOff = &powerOff;
        fx.context.notifier = &notices;
        fx.context.media = [this] {
            auto control = std::make_unique<kx::FakeMediaControl>();
            controls.push_back(control.get());
            return std::unique_ptr<kx::IMediaControl>(std::move(control));
        };
        page = new CPageTime(fx, window.get());
        page->Create();
    }
    ~Rig() { QCOMPARE(unexpectedDialogs, 0); }

    // The next dialogs of the page are answered by fn with the dialog's
    // values; true is OK.
    void AnswerTimeZone(std::function<bool(int& selIndex)> fn)
    {
        fx.dialogs.answer = ModalAnswer::For<CDlgTimeZoneSet>(
            [fn](CDlgTimeZoneSet& dlg) { return fn(dlg.selIndex) ? int(kx::IDOK) : int(kx::IDCANCEL); },
            &unexpectedDialogs);
    }
    void AnswerAlarm(std::function<bool(kx::AlarmDialogValues& values)> fn)
    {
        fx.dialogs.answer = ModalAnswer::For<CDlgAlarmSet>(
            [fn](CDlgAlarmSet& dlg) { return fn(dlg.values) ? int(kx::IDOK) : int(kx::IDCANCEL); }, &unexpectedDialogs);
    }
    void AnswerTimer(std::function<bool(std::int32_t& enable, std::int64_t& time)> fn)
    {
        fx.dialogs.answer = ModalAnswer::For<CDlgTimerSet>(
            [fn](CDlgTimerSet& dlg) { return fn(dlg.enable, dlg.time) ? int(kx::IDOK) : int(kx::IDCANCEL); },
            &unexpectedDialogs);
    }
    QString Path() const { return fx.Path("timer.xml"); }
    QByteArray File() const
    {
        QFile f(Path());
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    kx::FakeMediaControl& Player() const { return *controls.at(0); }
    QTreeWidget* Cities() const { return page->Item<QTreeWidget>(TimeIds::IDC_CITIES); }
    QTreeWidget* Alarms() const { return page->Item<QTreeWidget>(TimeIds::IDC_ALARMS); }
    QString Line(int id) const { return page->Item<QLineEdit>(id)->text(); }
    bool StopShown() const { return !page->Item<QPushButton>(TimeIds::IDC_STOP_ALARM)->isHidden(); }
    void Tick(std::int64_t utc)
    {
        clock.now = utc;
        page->OnTimer();
    }
    // Ticks every second from `from` to `to`, both included.
    void TickThrough(std::int64_t from, std::int64_t to)
    {
        for (std::int64_t t = from; t <= to; ++t)
            Tick(t);
    }
    void AddCity(int row)
    {
        AnswerTimeZone([row](int& sel) {
            sel = row;
            return true;
        });
        page->OnAddCity();
    }
    void Select(QTreeWidget* list, int row)
    {
        list->clearSelection();
        if (row >= 0)
            list->topLevelItem(row)->setSelected(true);
    }
    QStringList Row(QTreeWidget* list, int row) const
    {
        QStringList texts;
        for (int c = 0; c < list->columnCount(); ++c)
            texts << list->topLevelItem(row)->text(c);
        return texts;
    }
};

constexpr std::uint32_t kMonToFri = 0x3e;

kx::AlarmDialogValues AlarmValues(const char* local, std::uint32_t days, int mode, const char* sound)
{
    kx::AlarmDialogValues v;
    v.alarmTime = Local(local);
    v.dayChecks = kx::ChecksFromDays(days);
    v.ringMode = mode;
    v.soundFile = sound;
    return v;
}

QByteArray Xml(const char* keys)
{
    return QByteArray("<?xml version=\"1.0\" ?><xmlRoot><TIMER>") + keys + "</TIMER></xmlRoot>";
}

} // namespace

class TestClockPage : public QObject {
    Q_OBJECT
    std::unique_ptr<ScopedTz> tz;

private slots:
    void initTestCase() { tz = std::make_unique<ScopedTz>("Europe/London"); }
    void cleanupTestCase() { tz.reset(); }

    // No timer.xml: empty lists, the power-off line of time value 0 (08:00:00
    // at UTC+8) switched off, and the file made at once.
    void firstRun()
    {
        ScopedTz china("Asia/Shanghai");
        Rig r(Utc("2008-03-04 23:04:09"));
        QCOMPARE(r.Cities()->topLevelItemCount(), 0);
        QCOMPARE(r.Alarms()->topLevelItemCount(), 0);
        QCOMPARE(r.Line(TimeIds::IDC_SHUTDOWN_LINE), QString("[SHUT DOWN TIME] 08:00:00    [DISABLE SHUTDOWN]"));
        QCOMPARE(r.Line(TimeIds::IDC_LOCAL_TIME), QString("[LOCAL TIME]   07:04:09   Wednesday   2008-03-05  "));
        QVERIFY(QFile::exists(r.Path()));
        QVERIFY(!r.StopShown());
        QVERIFY(r.page->Timer1().IsActive());
        QCOMPARE(r.page->Item<QPushButton>(TimeIds::IDC_ZONE_SETTING)->isHidden(), true);
    }

    // A broken timer.xml is reported through the settings file's error box;
    // the page starts from the defaults and its next change writes a
    // readable file.
    void brokenFile()
    {
        Rig r(Local("2024-01-08 06:00:00"), "<xmlRoot><TIMER><city_num>2</city_num><city01>5");
        QCOMPARE(r.xmlErrors.reports.size(), size_t(1));
        QCOMPARE(r.page->Cities().Count(), 0);
        QCOMPARE(r.Line(TimeIds::IDC_SHUTDOWN_LINE), QString("[SHUT DOWN TIME] 01:00:00    [DISABLE SHUTDOWN]"));
        r.AddCity(130);
        QVERIFY(r.File().contains("<city01>131</city01>"));
    }

    // City times from each city's zone, the list rebuilt from the numbers,
    // each change written at once.
    void cities()
    {
        Rig r(Utc("2024-01-10 23:30:00"));
        r.AddCity(130); // Tokyo
        r.AddCity(1);   // Honolulu
        r.AddCity(111); // Mumbai
        r.AddCity(56);  // London
        QCOMPARE(r.Row(r.Cities(), 0), QStringList({"Japan", "Tokyo", "08:30:00", "2024-01-11"}));
        QCOMPARE(r.Row(r.Cities(), 1), QStringList({"USA", "Honolulu", "13:30:00", "2024-01-10"}));
        QCOMPARE(r.Row(r.Cities(), 2), QStringList({"India", "Mumbai", "05:00:00", "2024-01-11"}));
        QCOMPARE(r.Row(r.Cities(), 3), QStringList({"England", "London", "23:30:00", "2024-01-10"}));
        for (const char* key : {"<city_num>4</city_num>", "<city01>131</city01>", "<city02>2</city02>",
                                "<city03>112</city03>", "<city04>57</city04>"})
            QVERIFY2(r.File().contains(key), key);

        // Each second rewrites the times; in July London is UTC+1.
        r.Tick(Utc("2024-07-01 12:00:05"));
        QCOMPARE(r.Row(r.Cities(), 3), QStringList({"England", "London", "13:00:05", "2024-07-01"}));
        QCOMPARE(r.Line(TimeIds::IDC_LOCAL_TIME), QString("[LOCAL TIME]   13:00:05   Monday   2024-07-01  "));

        // Deleting the first leaves the others in order, nothing selected.
        r.Select(r.Cities(), 0);
        r.page->OnDeleteCity();
        QCOMPARE(r.Cities()->topLevelItemCount(), 3);
        QCOMPARE(r.Cities()->topLevelItem(0)->text(1), QString("Honolulu"));
        QCOMPARE(r.Cities()->topLevelItem(2)->text(1), QString("London"));
        QVERIFY(r.Cities()->selectedItems().isEmpty());
        QVERIFY(r.File().contains("<city_num>3</city_num>"));
        QVERIFY(r.File().contains("<city01>2</city01>"));

        // No row selected: nothing.
        r.page->OnDeleteCity();
        QCOMPARE(r.page->Cities().Count(), 3);
    }

    // Add: the picker opens at line 55; a duplicate says so; a full list and
    // Cancel change nothing and say nothing.
    void addCityRules()
    {
        Rig r(Utc("2024-01-10 12:00:00"));
        const MessageBoxRecorder& boxes = r.boxes;
        int offered = -1;
        r.AnswerTimeZone([&](int& sel) {
            offered = sel;
            return true; // the default selection: Dublin
        });
        r.page->OnAddCity();
        QCOMPARE(offered, 55);
        QCOMPARE(r.page->Cities().Numbers(), std::vector<int>({56}));

        r.page->OnAddCity();
        QCOMPARE(boxes.boxes.size(), size_t(1));
        QCOMPARE(boxes.boxes[0].text, std::string("The item already in list"));
        QCOMPARE(r.page->Cities().Count(), 1);

        r.AnswerTimeZone([](int& sel) {
            sel = 3;
            return false;
        });
        r.page->OnAddCity();
        QCOMPARE(r.page->Cities().Count(), 1);

        for (int row = 0; r.page->Cities().Count() < 10; ++row)
            r.AddCity(row);
        const QByteArray saved = r.File();
        r.AddCity(140); // new
        r.AddCity(55);  // already there
        QCOMPARE(r.page->Cities().Count(), 10);
        QCOMPARE(r.Cities()->topLevelItemCount(), 10);
        QCOMPARE(boxes.boxes.size(), size_t(1));
        QCOMPARE(r.File(), saved);
    }

    // The page's own dialogs, answered through the modal seam: what each
    // opens with and what its OK brings back to the page.
    void throughTheDialogs()
    {
        Rig r(Local("2024-01-08 09:00:00"));
        int unexpected = 0;
        ModalAnswer& answer = r.fx.dialogs; // the page's runner

        answer.answer = ModalAnswer::For<CDlgTimeZoneSet>(
            [](CDlgTimeZoneSet& dlg) {
                auto* list = dlg.Item<QComboBox>(TimeZoneIds::IDC_ZONES);
                if (!list || list->currentIndex() != 55)
                    return dlg.Press(kx::IDCANCEL);
                list->setCurrentIndex(130);
                return dlg.Press(kx::IDOK);
            },
            &unexpected);
        r.page->OnAddCity();
        QCOMPARE(r.page->Cities().Numbers(), std::vector<int>({131}));

        answer.answer = ModalAnswer::For<CDlgAlarmSet>(
            [](CDlgAlarmSet& dlg) {
                dlg.Item<QDateTimeEdit>(AlarmSetIds::IDC_TIME)->setTime(QTime(7, 15, 0));
                dlg.Item<QCheckBox>(AlarmSetIds::IDC_SATURDAY)->setChecked(false); // Saturday
                dlg.Item<QComboBox>(AlarmSetIds::IDC_RING_MODE)->setCurrentIndex(kx::RING_TWICE);
                dlg.Item<QLineEdit>(AlarmSetIds::IDC_SOUND_FILE)->setText("/snd/c.wav");
                return dlg.Press(kx::IDOK);
            },
            &unexpected);
        r.page->OnAddAlarm();
        QCOMPARE(r.Row(r.Alarms(), 0), QStringList({"07:15:00", "Mo:Tu:We:Th:Fr:Su", "/snd/c.wav", "Twice"}));
        QCOMPARE(r.page->Scheduler().Alarms()[0].time, std::uint32_t(Local("2024-01-08 07:15:00")));

        answer.answer = ModalAnswer::For<CDlgTimerSet>(
            [](CDlgTimerSet& dlg) {
                dlg.Item<QCheckBox>(TimerSetIds::IDC_ENABLE)->setChecked(true);
                dlg.Item<QDateTimeEdit>(TimerSetIds::IDC_TIME)->setTime(QTime(23, 5, 10));
                return dlg.Press(kx::IDOK);
            },
            &unexpected);
        r.page->OnShutdownSetting();
        r.Tick(Local("2024-01-08 09:00:01"));
        QCOMPARE(r.Line(TimeIds::IDC_SHUTDOWN_LINE), QString("[SHUT DOWN TIME] 23:05:10    [ENABLE  SHUTDOWN]"));
        QCOMPARE(unexpected, 0);
        QCOMPARE(answer.shown.size(), size_t(3));
    }

    // Add, ring on the set weekdays only, StopAlarm, edit, delete; the list
    // and the file follow each change.
    void alarms()
    {
        Rig r(Local("2024-01-07 12:00:00")); // a Sunday
        kx::AlarmDialogValues offered;
        r.AnswerAlarm([&](kx::AlarmDialogValues& v) {
            offered = v;
            v = AlarmValues("2024-01-07 07:30:00", kMonToFri, kx::RING_ONCE, "/snd/a.wav");
            return true;
        });
        r.page->OnAddAlarm();
        QCOMPARE(offered.alarmTime, Local("2024-01-07 12:00:00"));
        QCOMPARE(offered.dayChecks, kx::DayChecks({1, 1, 1, 1, 1, 1, 1}));
        QCOMPARE(offered.ringMode, 0);
        QCOMPARE(offered.soundFile, std::string());
        QCOMPARE(r.Row(r.Alarms(), 0), QStringList({"07:30:00", "Mo:Tu:We:Th:Fr", "/snd/a.wav", "Once"}));
        QCOMPARE(r.Alarms()->topLevelItem(0)->checkState(0), Qt::Checked);
        QVERIFY(r.File().contains("<alarm_num>1</alarm_num><alarm01.check>1</alarm01.check>"));

        // Saturday: nothing; Monday 07:30:00: rings once, "StopAlarm" shows.
        r.TickThrough(Local("2024-01-13 07:29:58"), Local("2024-01-13 07:30:02"));
        QVERIFY(!r.Player().Playing());
        QVERIFY(!r.StopShown());
        r.TickThrough(Local("2024-01-15 07:29:58"), Local("2024-01-15 07:30:00"));
        QVERIFY(r.Player().Playing());
        QCOMPARE(r.Player().FileName(), std::string("/snd/a.wav"));
        QCOMPARE(r.Player().PlayCount(), 1);
        QVERIFY(r.StopShown());
        r.page->OnStopAlarm();
        QVERIFY(!r.Player().Playing());
        QVERIFY(!r.StopShown());

        // Edit opens with the alarm's own values; an emptied file box keeps
        // the sound.
        r.AnswerAlarm([&](kx::AlarmDialogValues& v) {
            offered = v;
            v = AlarmValues("2024-01-07 06:15:00", 0x22, kx::RING_1MIN, "");
            return true;
        });
        r.page->OnEditAlarm(); // no row selected
        QCOMPARE(r.Row(r.Alarms(), 0).at(0), QString("07:30:00"));
        r.Select(r.Alarms(), 0);
        r.page->OnEditAlarm();
        QCOMPARE(offered.dayChecks, kx::ChecksFromDays(kMonToFri));
        QCOMPARE(offered.soundFile, std::string("/snd/a.wav"));
        QCOMPARE(r.Row(r.Alarms(), 0), QStringList({"06:15:00", "Mo:Fr", "/snd/a.wav", "1 Minute"}));
        QVERIFY(r.File().contains("<alarm01.mode>34</alarm01.mode><alarm01.sound_type>2</alarm01.sound_type>"));

        // A second edit: days 0x22 open as Monday and Friday only.
        r.Select(r.Alarms(), 0);
        r.AnswerAlarm([&](kx::AlarmDialogValues& v) {
            offered = v;
            return false;
        });
        r.page->OnEditAlarm();
        QCOMPARE(offered.dayChecks, kx::DayChecks({1, 0, 0, 0, 1, 0, 0}));

        r.Select(r.Alarms(), 0);
        r.page->OnDeleteAlarm();
        QCOMPARE(r.Alarms()->topLevelItemCount(), 0);
        QVERIFY(r.File().contains("<alarm_num>0</alarm_num>"));
    }

    // A "1 Minute" alarm rings on with the page hidden and the window in the
    // tray, and stops itself at 07:31:45.
    void timedAlarmWhileHidden()
    {
        Rig r(Local("2024-01-08 07:00:00"),
              Xml("<alarm_num>1</alarm_num><alarm01.check>1</alarm01.check>"
                  "<alarm01.time>" +
                  QByteArray::number(Local("2024-01-01 07:30:45")) +
                  "</alarm01.time>"
                  "<alarm01.mode>127</alarm01.mode><alarm01.sound_type>2</alarm01.sound_type>"
                  "<alarm01.sound>/snd/b.wav</alarm01.sound>"));
        r.page->hide();
        r.window->hide();
        QVERIFY(r.page->Timer1().IsActive());
        r.TickThrough(Local("2024-01-08 07:30:44"), Local("2024-01-08 07:30:45"));
        QVERIFY(r.Player().Playing());
        QCOMPARE(r.Player().PlayCount(), 20);
        r.TickThrough(Local("2024-01-08 07:30:46"), Local("2024-01-08 07:31:44"));
        QVERIFY(r.Player().Playing());
        r.Tick(Local("2024-01-08 07:31:45"));
        QVERIFY(!r.Player().Playing());
        QVERIFY(!r.StopShown());
    }

    // A tick that skipped the alarm's second rings late; after an hour's
    // gap (the computer slept) it does not.
    // clang-format off
    void lateTicks_data()
    {
        QTest::addColumn<QString>("before");
        QTest::addColumn<QString>("after");
        QTest::addColumn<bool>("rings");
        QTest::newRow("one second skipped") << "07:29:59" << "07:30:01" << true;
        QTest::newRow("thirty seconds late") << "07:29:50" << "07:30:20" << true;
        QTest::newRow("an hour asleep") << "06:45:00" << "07:45:00" << false;
    }
    // clang-format on
    void lateTicks()
    {
        QFETCH(QString, before);
        QFETCH(QString, after);
        QFETCH(bool, rings);
        Rig r(Local("2024-01-08 06:00:00"));
        r.AnswerAlarm([](kx::AlarmDialogValues& v) {
            v = AlarmValues("2024-01-08 07:30:00", 0x7f, kx::RING_ONCE, "/snd/a.wav");
            return true;
        });
        r.page->OnAddAlarm();
        r.Tick(Local(("2024-01-08 " + before).toLatin1().constData()));
        QVERIFY(!r.Player().Playing());
        r.Tick(Local(("2024-01-08 " + after).toLatin1().constData()));
        QCOMPARE(r.Player().Playing(), rings);
        QCOMPARE(r.StopShown(), rings);
    }

    // Hand-edited ring mode 7 is shown as "Once" and written back as 0; the
    // alarms come sorted by their time of day.
    void storedAlarms()
    {
        Rig r(Local("2024-01-08 06:00:00"),
              Xml("<alarm_num>2</alarm_num>"
                  "<alarm01.check>1</alarm01.check><alarm01.time>" +
                  QByteArray::number(Local("2024-01-01 21:00:00")) +
                  "</alarm01.time><alarm01.mode>65</alarm01.mode><alarm01.sound_type>7</alarm01.sound_type>"
                  "<alarm01.sound>/snd/late.wav</alarm01.sound>"
                  "<alarm02.check>0</alarm02.check><alarm02.time>" +
                  QByteArray::number(Local("2024-01-01 06:30:00")) +
                  "</alarm02.time><alarm02.mode>16</alarm02.mode><alarm02.sound_type>4</alarm02.sound_type>"
                  "<alarm02.sound>/snd/early.wav</alarm02.sound>"));
        QCOMPARE(r.Row(r.Alarms(), 0), QStringList({"06:30:00", ":Th", "/snd/early.wav", "5 Minute"}));
        QCOMPARE(r.Alarms()->topLevelItem(0)->checkState(0), Qt::Unchecked);
        QCOMPARE(r.Row(r.Alarms(), 1), QStringList({"21:00:00", ":Sa:Su", "/snd/late.wav", "Once"}));
        r.page->OnClose();
        QVERIFY(r.File().contains("<alarm02.sound_type>0</alarm02.sound_type>"));
    }

    // The daily power-off: set through the dialog, due when 22:30:00 comes,
    // a warning on top counting down 60 s even with the window in the tray.
    void powerOff()
    {
        Rig r(Local("2024-01-08 22:00:00"));
        std::int32_t offeredEnable = -1;
        r.AnswerTimer([&](std::int32_t& enable, std::int64_t& time) {
            offeredEnable = enable;
            enable = 1;
            time = kx::WithLocalTimeOfDay(time, 22, 30, 0);
            return true;
        });
        r.page->OnShutdownSetting();
        QCOMPARE(offeredEnable, 0);
        r.Tick(Local("2024-01-08 22:29:58"));
        QCOMPARE(r.Line(TimeIds::IDC_SHUTDOWN_LINE), QString("[SHUT DOWN TIME] 22:30:00    [ENABLE  SHUTDOWN]"));
        QVERIFY(r.File().contains("<shut_enable>1</shut_enable>"));

        r.window->hide(); // in the tray
        r.Tick(Local("2024-01-08 22:29:59"));
        QVERIFY(!r.page->Warning());
        r.Tick(Local("2024-01-08 22:30:00"));
        QPointer<CPowerOffWarning> warning = r.page->Warning();
        QVERIFY(warning);
        QVERIFY(warning->isVisible());
        QVERIFY(warning->windowFlags() & Qt::WindowStaysOnTopHint);
        QCOMPARE(warning->Text(), QString("The computer will power off in 60 seconds."));
        QCOMPARE(warning->PowerOffNowButton()->text(), QString("Power off now"));
        QCOMPARE(warning->CancelButton()->text(), QString("Cancel"));
        r.TickThrough(Local("2024-01-08 22:30:01"), Local("2024-01-08 22:30:59"));
        QCOMPARE(warning->Text(), QString("The computer will power off in 1 second."));
        QCOMPARE(r.powerOff.calls, 0);
        r.Tick(Local("2024-01-08 22:31:00"));
        QCOMPARE(r.powerOff.calls, 1);
        QTRY_VERIFY(!warning);

        // Cancel skips that day; the next day it is due again.
        r.TickThrough(Local("2024-01-09 22:29:58"), Local("2024-01-09 22:30:00"));
        QVERIFY(r.page->Warning());
        QTest::mouseClick(r.page->Warning()->CancelButton(), Qt::LeftButton);
        QTRY_VERIFY(!r.page->Warning());
        r.TickThrough(Local("2024-01-09 22:30:01"), Local("2024-01-09 22:32:00"));
        QCOMPARE(r.powerOff.calls, 1);
        QVERIFY(!r.page->Warning());
        r.TickThrough(Local("2024-01-10 22:29:59"), Local("2024-01-10 22:30:00"));
        QVERIFY(r.page->Warning());

        // "Power off now" asks at once; a refusal is told.
        const MessageBoxRecorder& boxes = r.boxes;
        QCOMPARE(boxes.boxes.size(), size_t(0));
        r.powerOff.accept = false;
        r.powerOff.refusal = "The power-off was refused: Permission denied";
        QTest::mouseClick(r.page->Warning()->PowerOffNowButton(), Qt::LeftButton);
        QCOMPARE(r.powerOff.calls, 2);
        QTRY_VERIFY(!r.page->Warning());
        QCOMPARE(boxes.boxes.size(), size_t(1));
        QCOMPARE(boxes.boxes[0].text, r.powerOff.refusal);
        // The line says it too, and, the window being in the tray, a notice.
        const QString line = "[SHUT DOWN TIME] 22:30:00    [ENABLE  SHUTDOWN]    ";
        QCOMPARE(r.Line(TimeIds::IDC_SHUTDOWN_LINE), line + "Not powered off at 22:30:00: " + QString::fromStdString(r.powerOff.refusal));
        QVERIFY(r.notices.Last()->open);
        QCOMPARE(r.notices.Last()->summary, std::string("Power off"));
        QCOMPARE(r.notices.Last()->body, "Not powered off at 22:30:00: " + r.powerOff.refusal);

        // An answer that comes later (logind asked the user) is told too.
        r.page->OnPowerOffAnswer(false, "No answer from logind within 120 seconds.");
        QCOMPARE(boxes.boxes.size(), size_t(2));
        QCOMPARE(r.Line(TimeIds::IDC_SHUTDOWN_LINE), line + "Not powered off at 22:30:00: No answer from logind within 120 seconds.");
        QCOMPARE(r.notices.Last()->body,
                 std::string("Not powered off at 22:30:00: No answer from logind within 120 seconds."));
        QCOMPARE(r.notices.OpenCount(), 1);
        r.page->OnPowerOffAnswer(true, "");
        QCOMPARE(boxes.boxes.size(), size_t(2));
    }

    // One table of wall-clock steps for both daily rules, through the page's
    // tick: an alarm ("Once", every day) and the power-off, both at `due`.
    // The page starts 30 s before it and ticks once a second of the
    // monotonic clock, so the due second is tick 30; after tick `at` the wall
    // clock jumps by `step` seconds (a sleep jumps it alike: CLOCK_MONOTONIC
    // stands still while the computer is suspended). Then it ticks on until
    // the wall clock has passed the due time again. What happened, by tick:
    // each date rings and powers off at most once, and the countdown lasts
    // 60 monotonic seconds whatever the wall clock did.
    // clang-format off
    void wallClockSteps_data()
    {
        QTest::addColumn<QString>("due");
        QTest::addColumn<int>("at");
        QTest::addColumn<int>("step");
        QTest::addColumn<QStringList>("events");
        const QString due = "2024-01-08 22:30:00";
        const QStringList onTime = {"30 alarm", "30 warning", "51 The computer will power off in 39 seconds.",
                                    "90 power-off"};
        const int after = 50, before = 10, hours2 = 7200, sleep = 8 * 3600;
        QTest::newRow("back 20 s after") << due << after << -20 << onTime;
        QTest::newRow("back 60 s after") << due << after << -60 << onTime;
        QTest::newRow("back 80 s after") << due << after << -80 << onTime;
        QTest::newRow("back 2 h after") << due << after << -hours2 << onTime;
        QTest::newRow("back 2 h after, across midnight") << "2024-01-09 00:00:10" << after << -hours2 << onTime;
        QTest::newRow("forward 45 s after") << due << after << 45 << onTime;
        QTest::newRow("forward 2 min after") << due << after << 120 << onTime;
        QTest::newRow("sleep 8 h after") << due << after << sleep << onTime;
        QTest::newRow("back 20 s before") << due << before << -20
                                          << QStringList{"50 alarm", "50 warning", "110 power-off"};
        QTest::newRow("back 60 s before") << due << before << -60
                                          << QStringList{"90 alarm", "90 warning", "150 power-off"};
        QTest::newRow("back 80 s before") << due << before << -80
                                          << QStringList{"110 alarm", "110 warning", "170 power-off"};
        QTest::newRow("back 2 h before") << due << before << -hours2
                                         << QStringList{"7230 alarm", "7230 warning", "7290 power-off"};
        QTest::newRow("forward 45 s before") << due << before << 45
                                             << QStringList{"11 alarm", "11 warning",
                                                            "11 The computer will power off in 60 seconds.",
                                                            "71 power-off"};
        QTest::newRow("forward 2 min before") << due << before << 120 << QStringList{"11 told"};
        QTest::newRow("sleep 8 h before") << due << before << sleep << QStringList{"11 told"};
    }
    // clang-format on
    void wallClockSteps()
    {
        QFETCH(QString, due);
        QFETCH(int, at);
        QFETCH(int, step);
        QFETCH(QStringList, events);
        const std::int64_t dueAt = Local(due.toLatin1().constData());
        const QByteArray time = QByteArray::number(dueAt);
        Rig r(dueAt - 30, Xml("<shut_enable>1</shut_enable><shut_time>" + time +
                              "</shut_time><alarm_num>1</alarm_num>"
                              "<alarm01.check>1</alarm01.check><alarm01.time>" +
                              time +
                              "</alarm01.time>"
                              "<alarm01.mode>127</alarm01.mode><alarm01.sound_type>0</alarm01.sound_type>"
                              "<alarm01.sound>/snd/a.wav</alarm01.sound>"));
        QStringList got;
        long rings = 0;
        int powerOffs = 0;
        bool warned = false, told = false;
        for (int tick = 1; tick <= 200 || r.clock.now <= dueAt + 120; ++tick) {
            if (tick == at + 1)
                r.clock.Jump(step);
            r.Tick(r.clock.now + 1);
            const QString n = QString::number(tick);
            const auto& calls = r.Player().Calls();
            if (const long opened = std::count(calls.begin(), calls.end(), "open /snd/a.wav"); opened != rings) {
                rings = opened;
                got << n + " alarm";
                r.Player().ReachEnd(); // a sound still playing would hide a second ring
            }
            const bool shown = r.page->Warning() && r.page->Warning()->isVisible();
            if (shown && !warned)
                got << n + " warning";
            warned = shown;
            if (shown && tick == at + 1)
                got << n + " " + r.page->Warning()->Text();
            if (r.powerOff.calls != powerOffs) {
                powerOffs = r.powerOff.calls;
                got << n + " power-off";
            }
            if (r.Line(TimeIds::IDC_SHUTDOWN_LINE).contains("Not powered off") && !told) {
                told = true;
                got << n + " told";
            }
        }
        QCOMPARE(got, events);
    }

    // Closing the warning by its close box is a Cancel: no power-off that
    // day, none asked.
    void warningClosedByItsBox()
    {
        Rig r(Local("2024-01-08 22:29:59"), Xml("<shut_enable>1</shut_enable><shut_time>" +
                                                QByteArray::number(Local("2024-01-01 22:30:00")) + "</shut_time>"));
        r.Tick(Local("2024-01-08 22:30:00"));
        QVERIFY(r.page->Warning());
        r.page->Warning()->close();
        QTRY_VERIFY(!r.page->Warning());
        r.TickThrough(Local("2024-01-08 22:30:01"), Local("2024-01-08 22:31:30"));
        QVERIFY(!r.page->Warning());
        QCOMPARE(r.powerOff.calls, 0);
    }

    // No key a user presses can power off: Cancel holds the focus and is the
    // default, "Power off now" takes no focus and is no default; Return,
    // keypad Enter, Space and Escape cancel, also after a Tab.
    void warningKeys_data()
    {
        QTest::addColumn<QList<int>>("keys");
        QTest::newRow("Return") << QList<int>{Qt::Key_Return};
        QTest::newRow("keypad Enter") << QList<int>{Qt::Key_Enter};
        QTest::newRow("Escape") << QList<int>{Qt::Key_Escape};
        QTest::newRow("Space") << QList<int>{Qt::Key_Space};
        QTest::newRow("Tab, Space") << QList<int>{Qt::Key_Tab, Qt::Key_Space};
        QTest::newRow("Tab, Tab, Return") << QList<int>{Qt::Key_Tab, Qt::Key_Tab, Qt::Key_Return};
    }
    void warningKeys()
    {
        QFETCH(QList<int>, keys);
        Rig r(Local("2024-01-08 22:29:59"), Xml("<shut_enable>1</shut_enable><shut_time>" +
                                                QByteArray::number(Local("2024-01-01 22:30:00")) + "</shut_time>"));
        r.Tick(Local("2024-01-08 22:30:00"));
        QPointer<CPowerOffWarning> warning = r.page->Warning();
        QVERIFY(warning);
        QVERIFY(warning->CancelButton()->isDefault());
        QVERIFY(!warning->PowerOffNowButton()->isDefault());
        QVERIFY(!warning->PowerOffNowButton()->autoDefault());
        QCOMPARE(warning->PowerOffNowButton()->focusPolicy(), Qt::NoFocus);
        // Shown without taking the keyboard, it still takes it when the
        // user switches to it (the window manager activates it), then the
        // keys are pressed.
        QVERIFY(warning->testAttribute(Qt::WA_ShowWithoutActivating));
        QTRY_VERIFY(!(warning->windowHandle()->flags() & Qt::WindowDoesNotAcceptFocus));
        warning->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(warning));
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(warning->CancelButton()));
        for (int key : keys) {
            if (!warning)
                break;
            QWidget* to = QApplication::focusWidget() ? QApplication::focusWidget() : warning.data();
            QTest::keyClick(to, Qt::Key(key), key == Qt::Key_Enter ? Qt::KeypadModifier : Qt::NoModifier);
        }
        QTRY_VERIFY(!warning);
        r.TickThrough(Local("2024-01-08 22:30:01"), Local("2024-01-08 22:31:30"));
        QVERIFY(!r.page->Warning());
        QCOMPARE(r.powerOff.calls, 0);
    }

    // A user typing in another window when the warning appears: the typing
    // stays there, and nothing typed reaches "Power off now".
    void typingElsewhereWhenTheWarningAppears()
    {
        Rig r(Local("2024-01-08 22:29:59"), Xml("<shut_enable>1</shut_enable><shut_time>" +
                                                QByteArray::number(Local("2024-01-01 22:30:00")) + "</shut_time>"));
        QLineEdit editor;
        editor.show();
        QApplication::setActiveWindow(&editor);
        QVERIFY(QTest::qWaitForWindowActive(&editor));
        editor.setFocus();
        r.Tick(Local("2024-01-08 22:30:00"));
        QVERIFY(r.page->Warning());
        QVERIFY(r.page->Warning()->testAttribute(Qt::WA_ShowWithoutActivating));
        // Whatever holds the keyboard now gets the rest of the typing.
        for (const char* text : {"see you ", "tomorrow \n", " "}) {
            for (const char* c = text; *c; ++c) {
                QWidget* to = QApplication::focusWidget() ? QApplication::focusWidget() : &editor;
                const Qt::Key key = *c == ' '    ? Qt::Key_Space
                                    : *c == '\n' ? Qt::Key_Return
                                                 : Qt::Key(QChar(*c).toUpper().unicode());
                QTest::keyClick(to, key, Qt::NoModifier);
            }
        }
        QCOMPARE(r.powerOff.calls, 0);
        r.TickThrough(Local("2024-01-08 22:30:01"), Local("2024-01-08 22:30:59"));
        QCOMPARE(r.powerOff.calls, 0);
    }

    // The warning comes while the time zone picker (a modal dialog) is open:
    // it is the top of the modal stack, so a click on its Cancel works; the
    // picker stays open and nothing is powered off when the 60 s are over.
    // A modal box opened after it does not block it either.
    void warningOverAModalDialog_data()
    {
        QTest::addColumn<bool>("laterBox");
        QTest::newRow("picker open") << false;
        QTest::newRow("picker open, then a box over the warning") << true;
    }
    void warningOverAModalDialog()
    {
        QFETCH(bool, laterBox);
        Rig r(Local("2024-01-08 22:29:59"), Xml("<shut_enable>1</shut_enable><shut_time>" +
                                                QByteArray::number(Local("2024-01-01 22:30:00")) + "</shut_time>"));
        r.window->show();
        bool pickerOpen = false, warningOnTop = false, clicked = false, gone = false, pickerStillOpen = false;
        std::unique_ptr<QDialog> box;
        // The steps run inside the picker's own modal loop.
        QTimer::singleShot(0, r.page, [&] {
            auto* picker = qobject_cast<CDlgTimeZoneSet*>(QApplication::activeModalWidget());
            pickerOpen = picker && picker->isVisible();
            r.Tick(Local("2024-01-08 22:30:00"));
            QPointer<CPowerOffWarning> warning = r.page->Warning();
            if (warning && laterBox) {
                box = std::make_unique<QDialog>(r.window.get());
                box->setWindowModality(Qt::ApplicationModal);
                box->show();
                r.Tick(Local("2024-01-08 22:30:01"));
            }
            warningOnTop = warning && QApplication::activeModalWidget() == warning;
            if (warning) {
                // Through the window, as a real click comes: a blocked
                // window would drop it.
                QPushButton* cancel = warning->CancelButton();
                QTest::mouseClick(warning->windowHandle(), Qt::LeftButton, {},
                                  cancel->mapTo(warning, cancel->rect().center()));
                clicked = true;
            }
            QTest::qWait(0);
            gone = QTest::qWaitFor([&] { return !warning; }, 2000);
            r.TickThrough(Local("2024-01-08 22:30:02"), Local("2024-01-08 22:31:30"));
            if (box)
                box->close();
            pickerStillOpen = picker && picker->isVisible();
            if (picker)
                picker->done(QDialog::Rejected);
        });
        // Whatever happens, the picker ends.
        QTimer fallback;
        fallback.setSingleShot(true);
        connect(&fallback, &QTimer::timeout, [] {
            for (QWidget* w : QApplication::topLevelWidgets())
                if (auto* d = qobject_cast<QDialog*>(w); d && d->isVisible())
                    d->reject();
        });
        fallback.start(20000);
        r.fx.dialogs.answer = [](CModalDialog& dlg) { return dlg.DoModal(); };
        r.page->OnAddCity(); // the real picker, run modally
        fallback.stop();
        QVERIFY(pickerOpen);
        QVERIFY(warningOnTop);
        QVERIFY(clicked);
        QVERIFY(gone);
        QVERIFY(pickerStillOpen);
        QVERIFY(!r.page->Warning());
        QCOMPARE(r.powerOff.calls, 0);
        QCOMPARE(r.page->Cities().Count(), 0);
    }

    // A folder where timer.xml should be: told at start, and each later
    // change that cannot be written either says the same (the error box
    // shows it once).
    void folderInPlaceOfTheFile()
    {
        Rig r(Local("2024-01-08 06:00:00"), QByteArray(), Rig::FolderInstead);
        QCOMPARE(r.xmlErrors.reports.size(), size_t(1));
        r.AddCity(130);
        r.AnswerAlarm([](kx::AlarmDialogValues& v) {
            v = AlarmValues("2024-01-08 07:00:00", 0x7f, kx::RING_ONCE, "/snd/x.wav");
            return true;
        });
        r.page->OnAddAlarm();
        r.Select(r.Cities(), 0);
        r.page->OnDeleteCity();
        r.page->OnClose();
        QCOMPARE(r.page->Cities().Count(), 0);
        QCOMPARE(r.page->Scheduler().Count(), 1);
        const auto& told = r.xmlErrors.reports;
        QVERIFY(std::all_of(told.begin(), told.end(), [&](const std::string& t) { return t == told.front(); }));
        QVERIFY(QFileInfo(r.Path()).isDir());
    }

    // The Sound column cuts a long path in its middle, so the file name
    // shows; the whole path is the cell's tooltip.
    void soundColumn()
    {
        Rig r(Local("2024-01-08 06:00:00"));
        const std::string path = "/home/someone/Music/a folder with a long name/another level/wake up.mp3";
        r.AnswerAlarm([&](kx::AlarmDialogValues& v) {
            v = AlarmValues("2024-01-08 07:00:00", 0x7f, kx::RING_ONCE, path.c_str());
            return true;
        });
        r.page->OnAddAlarm();
        QCOMPARE(r.Alarms()->textElideMode(), Qt::ElideMiddle);
        QCOMPARE(r.Alarms()->topLevelItem(0)->text(2), QString::fromStdString(path));
        QCOMPARE(r.Alarms()->topLevelItem(0)->toolTip(2), QString::fromStdString(path));
    }

    // A start after that day's time waits for the next day; a start before
    // it powers off that day.
    // clang-format off
    void powerOffAfterStart_data()
    {
        QTest::addColumn<QString>("start");
        QTest::addColumn<QString>("until");
        QTest::addColumn<bool>("due");
        QTest::newRow("started at 23:00, ticks to 23:10") << "2024-01-08 23:00:00" << "2024-01-08 23:10:00" << false;
        QTest::newRow("started at 22:29:50") << "2024-01-08 22:29:50" << "2024-01-08 22:30:00" << true;
        QTest::newRow("started at 23:00, next day") << "2024-01-08 23:00:00" << "2024-01-09 22:30:00" << true;
    }
    // clang-format on
    void powerOffAfterStart()
    {
        QFETCH(QString, start);
        QFETCH(QString, until);
        QFETCH(bool, due);
        const std::int64_t from = Local(start.toLatin1().constData());
        Rig r(from, Xml("<shut_enable>1</shut_enable><shut_time>" + QByteArray::number(Local("2024-01-01 22:30:00")) +
                        "</shut_time>"));
        r.TickThrough(from, Local(until.toLatin1().constData()));
        QCOMPARE(bool(r.page->Warning()), due);
        QCOMPARE(r.powerOff.calls, 0);
    }

    // The dialog's Cancel leaves the setting; OK switching it off shows
    // DISABLE at the next tick and closes a warning on screen.
    void powerOffSettingOff()
    {
        Rig r(Local("2024-01-08 22:29:59"), Xml("<shut_enable>1</shut_enable><shut_time>" +
                                                QByteArray::number(Local("2024-01-01 22:30:00")) + "</shut_time>"));
        r.Tick(Local("2024-01-08 22:30:00"));
        QVERIFY(r.page->Warning());
        r.AnswerTimer([](std::int32_t& enable, std::int64_t&) {
            enable = 0;
            return false;
        });
        r.page->OnShutdownSetting();
        QVERIFY(r.page->Warning());
        r.AnswerTimer([](std::int32_t& enable, std::int64_t&) {
            enable = 0;
            return true;
        });
        r.page->OnShutdownSetting();
        QTRY_VERIFY(!r.page->Warning());
        r.TickThrough(Local("2024-01-08 22:30:01"), Local("2024-01-08 22:31:30"));
        QCOMPARE(r.Line(TimeIds::IDC_SHUTDOWN_LINE), QString("[SHUT DOWN TIME] 22:30:00    [DISABLE SHUTDOWN]"));
        QCOMPARE(r.powerOff.calls, 0);
    }

    // A ring while the user is elsewhere is told on the desktop, with a
    // button that stops it; in front of the user the page is enough.
    void alarmNoticeWhenAway_data()
    {
        QTest::addColumn<QString>("window");
        QTest::addColumn<bool>("notice");
        QTest::newRow("hidden in the tray") << "hidden" << true;
        QTest::newRow("minimised") << "minimised" << true;
        QTest::newRow("behind another window") << "inactive" << true;
        QTest::newRow("in front, active") << "active" << false;
    }
    void alarmNoticeWhenAway()
    {
        QFETCH(QString, window);
        QFETCH(bool, notice);
        Rig r(Local("2024-01-08 07:00:00"), Xml("<alarm_num>1</alarm_num><alarm01.check>1</alarm01.check>"
                                                "<alarm01.time>" +
                                                QByteArray::number(Local("2024-01-01 07:30:00")) +
                                                "</alarm01.time><alarm01.mode>127</alarm01.mode>"
                                                "<alarm01.sound_type>0</alarm01.sound_type>"
                                                "<alarm01.sound>/snd/a.wav</alarm01.sound>"));
        QWidget other;
        if (window == "minimised") {
            r.window->showMinimized();
            QTRY_VERIFY(r.window->isMinimized());
        } else if (window != "hidden") {
            r.window->show();
            QWidget* front = window == "active" ? r.window.get() : &other;
            front->show();
            front->activateWindow();
            QTRY_VERIFY(front->isActiveWindow());
        }
        r.Tick(Local("2024-01-08 07:30:00"));
        QVERIFY(r.Player().Playing());
        QCOMPARE(r.notices.OpenCount(), notice ? 1 : 0);
        if (!notice)
            return;
        const FakeNotifier::Notice& n = *r.notices.Last();
        QCOMPARE(n.summary, std::string("Alarm Clock"));
        QCOMPARE(n.body, std::string("Alarm 07:30:00: /snd/a.wav"));
        QCOMPARE(n.actions.size(), size_t(1));
        QCOMPARE(n.actions[0].key, std::string("stop"));
        QCOMPARE(n.actions[0].label, std::string("Stop"));
        // "Stop" on the desktop does what StopAlarm does, and the notice goes.
        QVERIFY(r.notices.Choose(n.handle, "stop"));
        QVERIFY(!r.Player().Playing());
        QVERIFY(!r.StopShown());
        QCOMPARE(r.notices.OpenCount(), 0);
    }

    // The notice lasts as long as the ring, however the ring ends.
    void alarmNoticeEndsWithTheRing_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<QString>("end");
        QTest::newRow("StopAlarm on the page") << int(kx::RING_ONCE) << "button";
        QTest::newRow("a sound played once runs out") << int(kx::RING_ONCE) << "sound";
        QTest::newRow("a timed ring stops by its time") << int(kx::RING_1MIN) << "time";
    }
    void alarmNoticeEndsWithTheRing()
    {
        QFETCH(int, mode);
        QFETCH(QString, end);
        Rig r(Local("2024-01-08 07:00:00"),
              Xml("<alarm_num>1</alarm_num><alarm01.check>1</alarm01.check>"
                  "<alarm01.time>" +
                  QByteArray::number(Local("2024-01-01 07:30:00")) +
                  "</alarm01.time><alarm01.mode>127</alarm01.mode><alarm01.sound_type>" + QByteArray::number(mode) +
                  "</alarm01.sound_type>"
                  "<alarm01.sound>/snd/a.wav</alarm01.sound>"));
        r.Tick(Local("2024-01-08 07:30:00"));
        QVERIFY(r.Player().Playing());
        QCOMPARE(r.notices.OpenCount(), 1);
        r.Tick(Local("2024-01-08 07:30:01"));
        QCOMPARE(r.notices.OpenCount(), 1); // still ringing
        if (end == "button") {
            r.page->OnStopAlarm();
        } else if (end == "sound") {
            r.Player().ReachEnd();
            r.Tick(Local("2024-01-08 07:30:02"));
            QVERIFY(r.StopShown()); // the button stays; the ring is over
        } else {
            r.TickThrough(Local("2024-01-08 07:30:02"), Local("2024-01-08 07:31:00"));
            QVERIFY(!r.Player().Playing());
        }
        QCOMPARE(r.notices.OpenCount(), 0);
        QCOMPARE(r.notices.notices.size(), size_t(1));
    }

    // The power-off countdown, told with a "Cancel" that cancels it; the
    // notice goes when the countdown ends, however it ends.
    void powerOffNotice_data()
    {
        QTest::addColumn<QString>("end");
        QTest::addColumn<int>("powerOffs");
        QTest::newRow("Cancel on the desktop") << "notice" << 0;
        QTest::newRow("Cancel in the warning") << "warning" << 0;
        QTest::newRow("the countdown runs out") << "time" << 1;
        QTest::newRow("Power off now") << "now" << 1;
    }
    void powerOffNotice()
    {
        QFETCH(QString, end);
        QFETCH(int, powerOffs);
        Rig r(Local("2024-01-08 22:29:59"), Xml("<shut_enable>1</shut_enable><shut_time>" +
                                                QByteArray::number(Local("2024-01-01 22:30:00")) + "</shut_time>"));
        r.Tick(Local("2024-01-08 22:30:00"));
        QVERIFY(r.page->Warning());
        QCOMPARE(r.notices.OpenCount(), 1);
        const FakeNotifier::Notice& n = *r.notices.Last();
        QCOMPARE(n.summary, std::string("Power off"));
        QCOMPARE(n.body, std::string("The computer will power off in 60 seconds."));
        QCOMPARE(n.actions.size(), size_t(1));
        QCOMPARE(n.actions[0].key, std::string("cancel"));
        QCOMPARE(n.actions[0].label, std::string("Cancel"));
        if (end == "notice") {
            QVERIFY(r.notices.Choose(n.handle, "cancel"));
            QTRY_VERIFY(!r.page->Warning());
        } else if (end == "warning") {
            QTest::mouseClick(r.page->Warning()->CancelButton(), Qt::LeftButton);
            QTRY_VERIFY(!r.page->Warning());
            r.Tick(Local("2024-01-08 22:30:01"));
        } else if (end == "now") {
            QTest::mouseClick(r.page->Warning()->PowerOffNowButton(), Qt::LeftButton);
        }
        if (end != "now")
            r.TickThrough(Local("2024-01-08 22:30:02"), Local("2024-01-08 22:31:30"));
        QCOMPARE(r.powerOff.calls, powerOffs);
        QCOMPARE(r.notices.OpenCount(), 0);
        QCOMPARE(r.notices.notices.size(), size_t(1));
        if (end != "time")
            return;
        // It counted down with the warning, in place: every five seconds,
        // then each of the last five.
        std::vector<std::string> counted;
        for (int left : {60, 55, 50, 45, 40, 35, 30, 25, 20, 15, 10, 5, 4, 3, 2, 1})
            counted.push_back("The computer will power off in " + std::to_string(left) +
                              (left == 1 ? " second." : " seconds."));
        QCOMPARE(r.notices.notices[0].bodies, counted);
    }

    // No notification server: the ring and the warning go on as before.
    void noNotificationServer()
    {
        Rig r(Local("2024-01-08 22:29:59"),
              Xml("<shut_enable>1</shut_enable><shut_time>" + QByteArray::number(Local("2024-01-01 22:30:00")) +
                  "</shut_time>"
                  "<alarm_num>1</alarm_num><alarm01.check>1</alarm01.check>"
                  "<alarm01.time>" +
                  QByteArray::number(Local("2024-01-01 22:30:00")) +
                  "</alarm01.time><alarm01.mode>127</alarm01.mode>"
                  "<alarm01.sound_type>0</alarm01.sound_type>"
                  "<alarm01.sound>/snd/a.wav</alarm01.sound>"));
        r.notices.server = false;
        r.Tick(Local("2024-01-08 22:30:00"));
        QVERIFY(r.Player().Playing());
        QVERIFY(r.StopShown());
        QVERIFY(r.page->Warning());
        r.page->OnStopAlarm();
        r.TickThrough(Local("2024-01-08 22:30:01"), Local("2024-01-08 22:31:00"));
        QCOMPARE(r.powerOff.calls, 1);
        QCOMPARE(r.notices.notices.size(), size_t(0));
    }

    // Every way out calls OnClose: the file holds the keys in their order,
    // leftovers of a longer list untouched.
    void closeWritesTheFile()
    {
        Rig r(Local("2024-01-08 06:00:00"),
              Xml("<city_num>1</city_num><city01>5</city01><city02>9</city02><city03>7</city03>"));
        r.AddCity(130);
        QVERIFY(r.File().contains("<city_num>2</city_num><city01>5</city01><city02>131</city02><city03>7</city03>"));
        r.AnswerAlarm([](kx::AlarmDialogValues& v) {
            v = AlarmValues("2024-01-08 07:00:00", 0x02, kx::RING_TWICE, "/snd/x.wav");
            return true;
        });
        r.page->OnAddAlarm();
        QVERIFY(QFile::remove(r.Path()));
        r.page->OnClose();
        const QByteArray file = r.File();
        const QList<QByteArray> order = {"<city_num>2",
                                         "<city01>5",
                                         "<city02>131",
                                         "<alarm_num>1",
                                         "<alarm01.check>1",
                                         "<alarm01.time>",
                                         "<alarm01.mode>2<",
                                         "<alarm01.sound_type>1<",
                                         "<alarm01.sound>/snd/x.wav<",
                                         "<shut_enable>0",
                                         "<shut_time>0"};
        int at = 0;
        for (const QByteArray& key : order) {
            const int found = file.indexOf(key, at);
            QVERIFY2(found >= 0, key.constData());
            at = found;
        }
    }
};

QTEST_MAIN(TestClockPage)
#include "tst_clock_page.moc"
