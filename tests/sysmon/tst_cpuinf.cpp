#include "sysmon/CpuInf.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

class TestCpuInf : public QObject {
    Q_OBJECT
    QTemporaryDir dir;
    QString stat() const { return dir.filePath("stat"); }
    void writeStat(unsigned long long user, unsigned long long idle, unsigned long long iowait = 0)
    {
        QFile f(stat());
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(QStringLiteral("cpu  %1 0 0 %2 %3 0 0 0 0 0\ncpu0 1 2 3 4 5 6 7 8 0 0\nintr 1\n")
                    .arg(user).arg(idle).arg(iowait).toLatin1());
    }

private slots:
    void usageOverTheInterval_data()
    {
        QTest::addColumn<int>("busyDelta");
        QTest::addColumn<int>("idleDelta");
        QTest::addColumn<int>("iowaitDelta");
        QTest::addColumn<int>("expected");
        QTest::newRow("all idle") << 0 << 1000 << 0 << 0;
        QTest::newRow("no idle") << 1000 << 0 << 0 << 100;
        QTest::newRow("42.5 goes up") << 425 << 575 << 0 << 43;
        QTest::newRow("42.4 stays") << 424 << 576 << 0 << 42;
        QTest::newRow("iowait counts as idle") << 500 << 250 << 250 << 50;
        QTest::newRow("no time passed") << 0 << 0 << 0 << 0;
    }
    void usageOverTheInterval()
    {
        QFETCH(int, busyDelta);
        QFETCH(int, idleDelta);
        QFETCH(int, iowaitDelta);
        QFETCH(int, expected);
        writeStat(5000, 90000, 100);
        CCPUInf cpu(stat().toStdString());
        QCOMPARE(cpu.GetCpuUsage(), 0);  // the first call only records
        writeStat(5000 + busyDelta, 90000 + idleDelta, 100 + iowaitDelta);
        QCOMPARE(cpu.GetCpuUsage(), expected);
    }

    void failureGivesZeroAndKeepsThePreviousSample()
    {
        writeStat(1000, 1000);
        CCPUInf cpu(stat().toStdString());
        cpu.GetCpuUsage();
        QFile::remove(stat());
        QCOMPARE(cpu.GetCpuUsage(), 0);
        writeStat(1600, 1400);  // measured from the last good sample: 600 busy of 1000
        QCOMPARE(cpu.GetCpuUsage(), 60);
    }

    void malformedFileGivesZero()
    {
        QFile f(stat());
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write("intr 1 2 3\n");
        f.close();
        CCPUInf cpu(stat().toStdString());
        QCOMPARE(cpu.GetCpuUsage(), 0);
        QCOMPARE(cpu.GetCpuUsage(), 0);
    }

    void realCountersStayInRange()
    {
        CCPUInf cpu;
        QCOMPARE(cpu.GetCpuUsage(), 0);
        QTest::qWait(50);
        const int u = cpu.GetCpuUsage();
        QVERIFY2(u >= 0 && u <= 100, qPrintable(QString::number(u)));
    }
};

QTEST_GUILESS_MAIN(TestCpuInf)
#include "tst_cpuinf.moc"
