// SPDX-FileCopyrightText: 2024-2026 The Korvex developers
// SPDX-License-Identifier: GPL-3.0-or-later
// Paths longer than the 259 bytes of old fixed buffers, made for real.
#pragma once

#include <QDir>
#include <QString>

// A path of exactly length bytes under base (ASCII), its folders made; the
// file itself is left to the caller. Folder names of 200 bytes: file
// systems take 255. Empty when a folder cannot be made.
inline QString LongPath(const QString& base, int length)
{
    QString path = base;
    while (length - path.size() > 202) {
        path += QLatin1Char('/') + QString(200, QLatin1Char('d'));
        if (!QDir().mkpath(path))
            return {};
    }
    return path + QLatin1Char('/') + QString(length - path.size() - 1, QLatin1Char('f'));
}
