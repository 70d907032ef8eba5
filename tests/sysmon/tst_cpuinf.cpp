// SPDX-FileCopyrightText: 2024-2026 The Korvex developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "sysmon/CpuInf.h"

#include <QFile>
#include <QVector>

#include <QTemporaryDir>
#include <QtTest>
#include <array>

class TestCpuInf : public QObject {
    Q_OBJECT
    QTemporaryDir dir;
    QString stat() const { return dir.filePath("stat"); }
    // The first line's ten counters: user nice system idle iowait irq
    // softirq steal guest guest_nice.
    using Counters = std::array<unsigned long long, 10>;
    void writeStat(const Counters& c)
    {
        QString line = QStringLiteral("cpu ");
        for (unsigned long long v : c)
            line += QLatin1Char(' ') + QString::number(v);
        QFile f(stat());
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write((line + QStringLiteral("\ncpu0 1 2 3 4 5 6 7 8 0 0\nintr 1\n")).toLatin1());
    }
    void writeStat(unsigned long long user, unsigned long long idle, unsigned long long iowait = 0)
    {
        writeStat(Counters{user, 0, 0, idle, iowait, 0, 0, 0, 0, 0});
    }

private slots:
    // Every counter starts non-zero, so a column left out or counted twice
    // changes the answer.
    // clang-format off
    void usageOverTheInterval_data()
    {
        QTest::addColumn<QVector<int>>("deltas"); // of the ten counters, in file order
        QTest::addColumn<int>("expected");
        //                                     user nice sys idle iowait irq softirq steal guest gnice
        QTest::newRow("all idle")           << QVector<int>{0,   0,   0,   1000, 0,   0,   0,   0,   0,   0} << 0;
        QTest::newRow("no idle")            << QVector<int>{1000, 0,  0,   0,    0,   0,   0,   0,   0,   0} << 100;
        QTest::newRow("42.5 goes up")       << QVector<int>{425, 0,   0,   575,  0,   0,   0,   0,   0,   0} << 43;
        QTest::newRow("42.4 stays")         << QVector<int>{424, 0,   0,   576,  0,   0,   0,   0,   0,   0} << 42;
        QTest::newRow("iowait counts as idle") << QVector<int>{500, 0, 0,  250,  250, 0,   0,   0,   0,   0} << 50;
        QTest::newRow("nice and system are busy") << QVector<int>{100, 150, 150, 600, 0, 0, 0,   0,   0,   0} << 40;
        // Interrupts and time taken by the hypervisor are busy time.
        QTest::newRow("irq is busy")        << QVector<int>{0,   0,   0,   500,  0,   500, 0,   0,   0,   0} << 50;
        QTest::newRow("softirq is busy")    << QVector<int>{0,   0,   0,   500,  0,   0,   500, 0,   0,   0} << 50;
        QTest::newRow("steal is busy")      << QVector<int>{0,   0,   0,   500,  0,   0,   0,   500, 0,   0} << 50;
        QTest::newRow("irq, softirq, steal and idle") << QVector<int>{100, 0, 0, 400, 100, 150, 150, 100, 0, 0} << 50;
        // Guest time is already inside user and nice: not counted again.
        QTest::newRow("guest inside user")  << QVector<int>{400, 0,   0,   600,  0,   0,   0,   0,   300, 0} << 40;
        QTest::newRow("guest nice inside nice") << QVector<int>{0, 400, 0, 600,  0,   0,   0,   0,   0,   300} << 40;
        QTest::newRow("no time passed")     << QVector<int>{0,   0,   0,   0,    0,   0,   0,   0,   0,   0} << 0;
    }
    // clang-format on
    void usageOverTheInterval()
    {
        QFETCH(QVector<int>, deltas);
        QFETCH(int, expected);
        QCOMPARE(deltas.size(), 10);
        Counters c = {5000, 700, 3000, 90000, 100, 400, 300, 200, 900, 50};
        writeStat(c);
        CCPUInf cpu(stat().toStdString());
        QCOMPARE(cpu.GetCpuUsage(), 0); // the first call only records
        for (int i = 0; i < 10; ++i)
            c[size_t(i)] += unsigned(deltas[i]);
        writeStat(c);
        QCOMPARE(cpu.GetCpuUsage(), expected);
    }

    void failureGivesZeroAndKeepsThePreviousSample()
    {
        writeStat(1000, 1000);
        CCPUInf cpu(stat().toStdString());
        cpu.GetCpuUsage();
        QFile::remove(stat());
        QCOMPARE(cpu.GetCpuUsage(), 0);
        writeStat(1600, 1400); // measured from the last good sample: 600 busy of 1000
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
