// SPDX-FileCopyrightText: 2024-2026 The Korvex developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Folders of a test that runs the application itself.
#include <QFile>
#include <QString>
#include <QTemporaryDir>
#include <QtGlobal>

// dir becomes this process's runtime folder (XDG_RUNTIME_DIR), private as
// the real one is: the single-instance lock and socket never meet a running
// Korvex's.
inline void UseAsRuntimeFolder(const QTemporaryDir& dir)
{
    qputenv("XDG_RUNTIME_DIR", dir.path().toUtf8());
    QFile::setPermissions(dir.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

// config.xml of a portable program in exeDir, or "" when it cannot be read.
inline QString ReadPortableConfig(const QTemporaryDir& exeDir)
{
    QFile f(exeDir.filePath("config/config.xml"));
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}
