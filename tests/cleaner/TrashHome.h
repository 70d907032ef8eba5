// What the trash suites share: a home of the test's own, so the real one's
// trash is never reached, and small files to move.
#pragma once

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

// Call before anything reads the home: GLib keeps the first one it sees.
inline bool UseTestHome(const QTemporaryDir& dir)
{
    qputenv("HOME", QFile::encodeName(dir.path() + "/home"));
    qunsetenv("XDG_DATA_HOME");
    return QDir().mkpath(dir.path() + "/home");
}

inline void MakeFile(const QString& path)
{
    QFile f(path);
    QVERIFY2(f.open(QIODevice::WriteOnly), qPrintable(path));
    f.write("x");
}
