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

#include <sys/stat.h>

namespace kxtest {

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
