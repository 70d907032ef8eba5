// SPDX-FileCopyrightText: 2024-2026 The Korvex developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Lays an unusable module in a test's folder, for the loaders' tables of
// unusable modules: what lies there under the module's name.
//   ""         nothing (missing)
//   "text"     a text file
//   "cut"      the real module's first page only: its headers describe
//              segments past the end, which dlopen itself dies on
//   "fifo"     a FIFO, which a blocking open would wait on
//   "folder"   a folder
//   "library"  another shared library, without the entry
#include <QByteArray>
#include <QFile>
#include <QString>
#include <QtTest>

#include <sys/stat.h>

namespace kxtest {

// The loaders' one table of unusable modules: columns "content" (what
// LayUnusableModule lays as the module; "no folder": the loader is given no
// folder) and "reason" (a piece of the error), for the module file and its
// entry point.
inline void UnusableModuleRows(const QString& file, const char* entry)
{
    QTest::addColumn<QString>("content");
    QTest::addColumn<QString>("reason");
    // clang-format off
    QTest::newRow("missing")       << ""          << "/" + file + " is missing";
    QTest::newRow("not a library") << "text"      << "/" + file;
    QTest::newRow("cut short")     << "cut"       << "/" + file + " is cut short (4096 of ";
    QTest::newRow("a FIFO")        << "fifo"      << "/" + file + " is not a file";
    QTest::newRow("no entry")      << "library"   << QString::fromLatin1(entry);
    QTest::newRow("no folder")     << "no folder" << "the folder of " + file + " is unknown";
    // clang-format on
}

// False when the file could not be made.
inline bool LayUnusableModule(const QString& content, const QString& module, const QString& realModule,
                              const QString& otherLibrary)
{
    if (content == "text" || content == "cut") {
        QByteArray bytes = QByteArray("not a shared object\n").repeated(50);
        if (content == "cut") {
            QFile real(realModule);
            if (!real.open(QIODevice::ReadOnly))
                return false;
            bytes = real.read(4096);
            if (bytes.size() != 4096)
                return false;
        }
        QFile f(module);
        return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
    }
    if (content == "fifo")
        return mkfifo(QFile::encodeName(module).constData(), 0600) == 0;
    if (content == "folder")
        return ::mkdir(QFile::encodeName(module).constData(), 0755) == 0;
    if (content == "library")
        return QFile::copy(otherLibrary, module);
    return true;
}

} // namespace kxtest
