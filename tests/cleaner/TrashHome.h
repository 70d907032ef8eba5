// SPDX-FileCopyrightText: 2024-2026 The Korvex developers
// SPDX-License-Identifier: GPL-3.0-or-later
// What the trash suites share: a home of the test's own, so the real one's
// trash is never reached, small files to move, and the walk that moves them.
#pragma once

#include "cleaner/FileCleaner.h"
#include "cleaner/Trash.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <utility>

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

// A delete walk over folder for "*.tmp" that sends each match to the trash.
inline void RunTrashWalk(CFileCleaner& cleaner, const QString& folder)
{
    CleanerRequest request;
    request.dirs = {QFile::encodeName(folder).toStdString()};
    request.matchText = "*.tmp";
    request.mode = CLEAN_DELETE;
    request.removeFile = TrashRemoval();
    request.isTrash = TrashFolderTest(TrashPlaces::Real());
    QVERIFY(cleaner.Start(std::move(request)));
    cleaner.Join();
}
