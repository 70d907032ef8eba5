// The alarm clock page offscreen, with a fixed clock, fake sound controls,
// a power-off recorder and answered dialogs. Nothing is powered off and
// nothing rings.
#include "clock/ClockDialogs.h"
#include "clock/ClockTime.h"
#include "clock/PageTime.h"
#include "config/XmlErrorReporter.h"
#include "media/FakeMediaControl.h"
#include "tests/clock/ClockFakes.h"
#include "tests/common/FakeContext.h"
#include "tests/common/ModalAnswer.h"
#include "tests/common/TestHooks.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTreeWidget>
#include <QtTest>

#include <memory>
#include <vector>

namespace {

// One page over a private timer.xml, its clock and its fakes.
struct Rig {
    FakeContext fx;
    SettingsErrorRecorder& xmlErrors = fx.settingsErrors;
    MessageBoxRecorder& boxes = fx.boxes;  // no box ever waits for an answer
    FakeClock clock;
    PowerOffRecorder powerOff;
    std::vector<kx::FakeMediaControl*> controls;  // owned by the page and its dialogs
    std::unique_ptr<QWidget> window;              // stands for the main window
    CPageTime* page = nullptr;
    int unexpectedDialogs = 0;

    explicit Rig(std::int64_t now, const QByteArray& timerXml = QByteArray())
    {
        clock.now = now;
        if (!timerXml.isNull()) {
            QFile f(Path());
            if (f.open(QIODevice::WriteOnly))
                f.write(timerXml);
        }
        window = std::make_unique<QWidget>();
        fx.context.clock = &clock;
        fx.context.powerOff = &powerOff;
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
            [fn](CDlgAlarmSet& dlg) { return fn(dlg.values) ? int(kx::IDOK) : int(kx::IDCANCEL); },
            &unexpectedDialogs);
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
    QTreeWidget* Cities() const { return page->Item<QTreeWidget>(1038); }
    QTreeWidget* Alarms() const { return page->Item<QTreeWidget>(1043); }
    QString Line(int id) const { return page->Item<QLineEdit>(id)->text(); }
    bool StopShown() const { return !page->Item<QPushButton>(1047)->isHidden(); }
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
        QCOMPARE(r.Line(1042), QString("[SHUT DOWN TIME] 08:00:00    [DISABLE SHUTDOWN]"));
        QCOMPARE(r.Line(1037), QString("[LOCAL TIME]   07:04:09   Wednesday   2008-03-05  "));
        QVERIFY(QFile::exists(r.Path()));
        QVERIFY(!r.StopShown());
        QVERIFY(r.page->Timer1().IsActive());
        QCOMPARE(r.page->Item<QPushButton>(1041)->isHidden(), true);
    }

    // A broken timer.xml is reported through the settings file's error box;
    // the page starts from the defaults and its next change writes a
    // readable file.
    void brokenFile()
    {
        Rig r(Local("2024-01-08 06:00:00"), "<xmlRoot><TIMER><city_num>2</city_num><city01>5");
        QCOMPARE(r.xmlErrors.reports.size(), size_t(1));
        QCOMPARE(r.page->Cities().Count(), 0);
        QCOMPARE(r.Line(1042), QString("[SHUT DOWN TIME] 01:00:00    [DISABLE SHUTDOWN]"));
        r.AddCity(130);
        QVERIFY(r.File().contains("<city01>131</city01>"));
    }

    // City times from each city's zone, the list rebuilt from the numbers,
    // each change written at once.
    void cities()
    {
        Rig r(Utc("2024-01-10 23:30:00"));
        r.AddCity(130);  // Tokyo
        r.AddCity(1);    // Honolulu
        r.AddCity(111);  // Mumbai
        r.AddCity(56);   // London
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
        QCOMPARE(r.Line(1037), QString("[LOCAL TIME]   13:00:05   Monday   2024-07-01  "));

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
            return true;  // the default selection: Dublin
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
        r.AddCity(140);  // new
        r.AddCity(55);   // already there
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
        ModalAnswer answer;
        r.page->SetModalRunner(&answer);

        answer.answer = ModalAnswer::For<CDlgTimeZoneSet>([](CDlgTimeZoneSet& dlg) {
            auto* list = dlg.Item<QComboBox>(1023);
            if (!list || list->currentIndex() != 55)
                return dlg.Press(kx::IDCANCEL);
            list->setCurrentIndex(130);
            return dlg.Press(kx::IDOK);
        }, &unexpected);
        r.page->OnAddCity();
        QCOMPARE(r.page->Cities().Numbers(), std::vector<int>({131}));

        answer.answer = ModalAnswer::For<CDlgAlarmSet>([](CDlgAlarmSet& dlg) {
            dlg.Item<QDateTimeEdit>(1009)->setTime(QTime(7, 15, 0));
            dlg.Item<QCheckBox>(1015)->setChecked(false);  // Saturday
            dlg.Item<QComboBox>(1017)->setCurrentIndex(kx::RING_TWICE);
            dlg.Item<QLineEdit>(1018)->setText("/snd/c.wav");
            return dlg.Press(kx::IDOK);
        }, &unexpected);
        r.page->OnAddAlarm();
        QCOMPARE(r.Row(r.Alarms(), 0), QStringList({"07:15:00", "Mo:Tu:We:Th:Fr:Su", "/snd/c.wav", "Twice"}));
        QCOMPARE(r.page->Scheduler().Alarms()[0].time, std::uint32_t(Local("2024-01-08 07:15:00")));

        answer.answer = ModalAnswer::For<CDlgTimerSet>([](CDlgTimerSet& dlg) {
            dlg.Item<QCheckBox>(1010)->setChecked(true);
            dlg.Item<QDateTimeEdit>(1009)->setTime(QTime(23, 5, 10));
            return dlg.Press(kx::IDOK);
        }, &unexpected);
        r.page->OnShutdownSetting();
        r.Tick(Local("2024-01-08 09:00:01"));
        QCOMPARE(r.Line(1042), QString("[SHUT DOWN TIME] 23:05:10    [ENABLE  SHUTDOWN]"));
        QCOMPARE(unexpected, 0);
        QCOMPARE(answer.shown.size(), size_t(3));
    }

    // Add, ring on the set weekdays only, StopAlarm, edit, delete; the list
    // and the file follow each change.
    void alarms()
    {
        Rig r(Local("2024-01-07 12:00:00"));  // a Sunday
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
        r.page->OnEditAlarm();  // no row selected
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
                  "<alarm01.time>" + QByteArray::number(Local("2024-01-01 07:30:45")) + "</alarm01.time>"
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
    void lateTicks_data()
    {
        QTest::addColumn<QString>("before");
        QTest::addColumn<QString>("after");
        QTest::addColumn<bool>("rings");
        QTest::newRow("one second skipped") << "07:29:59" << "07:30:01" << true;
        QTest::newRow("thirty seconds late") << "07:29:50" << "07:30:20" << true;
        QTest::newRow("an hour asleep") << "06:45:00" << "07:45:00" << false;
    }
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
                  "<alarm01.check>1</alarm01.check><alarm01.time>" + QByteArray::number(Local("2024-01-01 21:00:00"))
                  + "</alarm01.time><alarm01.mode>65</alarm01.mode><alarm01.sound_type>7</alarm01.sound_type>"
                    "<alarm01.sound>/snd/late.wav</alarm01.sound>"
                    "<alarm02.check>0</alarm02.check><alarm02.time>" + QByteArray::number(Local("2024-01-01 06:30:00"))
                  + "</alarm02.time><alarm02.mode>16</alarm02.mode><alarm02.sound_type>4</alarm02.sound_type>"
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
        QCOMPARE(r.Line(1042), QString("[SHUT DOWN TIME] 22:30:00    [ENABLE  SHUTDOWN]"));
        QVERIFY(r.File().contains("<shut_enable>1</shut_enable>"));

        r.window->hide();  // in the tray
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

        // An answer that comes later (logind asked the user) is told too.
        r.page->OnPowerOffAnswer(false, "No answer from logind within 120 seconds.");
        QCOMPARE(boxes.boxes.size(), size_t(2));
        r.page->OnPowerOffAnswer(true, "");
        QCOMPARE(boxes.boxes.size(), size_t(2));
    }

    // Closing the warning by its close box is a Cancel: no power-off that
    // day, none asked.
    void warningClosedByItsBox()
    {
        Rig r(Local("2024-01-08 22:29:59"), Xml("<shut_enable>1</shut_enable><shut_time>"
                                                 + QByteArray::number(Local("2024-01-01 22:30:00")) + "</shut_time>"));
        r.Tick(Local("2024-01-08 22:30:00"));
        QVERIFY(r.page->Warning());
        r.page->Warning()->close();
        QTRY_VERIFY(!r.page->Warning());
        r.TickThrough(Local("2024-01-08 22:30:01"), Local("2024-01-08 22:31:30"));
        QVERIFY(!r.page->Warning());
        QCOMPARE(r.powerOff.calls, 0);
    }

    // A start after that day's time waits for the next day; a start before
    // it powers off that day.
    void powerOffAfterStart_data()
    {
        QTest::addColumn<QString>("start");
        QTest::addColumn<QString>("until");
        QTest::addColumn<bool>("due");
        QTest::newRow("started at 23:00, ticks to 23:10") << "2024-01-08 23:00:00" << "2024-01-08 23:10:00" << false;
        QTest::newRow("started at 22:29:50") << "2024-01-08 22:29:50" << "2024-01-08 22:30:00" << true;
        QTest::newRow("started at 23:00, next day") << "2024-01-08 23:00:00" << "2024-01-09 22:30:00" << true;
    }
    void powerOffAfterStart()
    {
        QFETCH(QString, start);
        QFETCH(QString, until);
        QFETCH(bool, due);
        const std::int64_t from = Local(start.toLatin1().constData());
        Rig r(from, Xml("<shut_enable>1</shut_enable><shut_time>"
                        + QByteArray::number(Local("2024-01-01 22:30:00")) + "</shut_time>"));
        r.TickThrough(from, Local(until.toLatin1().constData()));
        QCOMPARE(bool(r.page->Warning()), due);
        QCOMPARE(r.powerOff.calls, 0);
    }

    // The dialog's Cancel leaves the setting; OK switching it off shows
    // DISABLE at the next tick and closes a warning on screen.
    void powerOffSettingOff()
    {
        Rig r(Local("2024-01-08 22:29:59"), Xml("<shut_enable>1</shut_enable><shut_time>"
                                                 + QByteArray::number(Local("2024-01-01 22:30:00")) + "</shut_time>"));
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
        QCOMPARE(r.Line(1042), QString("[SHUT DOWN TIME] 22:30:00    [DISABLE SHUTDOWN]"));
        QCOMPARE(r.powerOff.calls, 0);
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
        const QList<QByteArray> order = {"<city_num>2", "<city01>5", "<city02>131", "<alarm_num>1",
                                         "<alarm01.check>1", "<alarm01.time>", "<alarm01.mode>2<",
                                         "<alarm01.sound_type>1<", "<alarm01.sound>/snd/x.wav<",
                                         "<shut_enable>0", "<shut_time>0"};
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
