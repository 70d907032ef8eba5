// SPDX-FileCopyrightText: 2024-2026 The Korvex developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/Autostart.h"

#include "core/AtomicFile.h"

#include <QDir>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include <sys/stat.h>
#include <unistd.h>

namespace kx {

// Turns start at log-on on or off by writing or deleting one desktop entry file. SetAutostartEntry
// takes the location from AutostartEntryPath, which falls back to ~/.config when XDG_CONFIG_HOME
// is empty or relative. It then makes the folders, lets DesktopExecValue encode the program's path
// and hands the finished text to AtomicFile. The location is worked out anew on each call, so a
// changed variable leads to another file.
std::string AutostartEntryPath()
{
    QString base = qEnvironmentVariable("XDG_CONFIG_HOME");
    if (base.isEmpty() || !QDir::isAbsolutePath(base))
        base = QDir::homePath() + QStringLiteral("/.config");
    return (base + QStringLiteral("/autostart/Korvex.desktop")).toStdString();
}

// The order of the two passes matters, as the second must also double the backslashes the first
// one added: $ becomes \$ and then \\$, and a single backslash ends up as four.
std::string DesktopExecValue(const std::string& executable)
{
    // Quote the argument, escaping " ` $ \ inside the quotes; then escape
    // the backslashes once more, as every string value requires; % doubles.
    std::string quoted = "\"";
    for (char c : executable) {
        if (c == '"' || c == '`' || c == '$' || c == '\\')
            quoted += '\\';
        quoted += c;
    }
    quoted += '"';
    std::string out;
    // A raw line break would end the Exec line early and turn the rest of the path into a line of
    // its own.
    for (char c : quoted) {
        if (c == '\\')
            out += "\\\\";
        else if (c == '%')
            out += "%%";
        else if (c == '\n')
            out += "\\n";
        else
            out += c;
    }
    return out;
}

bool SetAutostartEntry(bool on, const std::string& executable, std::string* why)
{
    const std::string entry = AutostartEntryPath();
    auto fail = [why](const std::string& reason) {
        if (why)
            *why = reason;
        return false;
    };
    if (!on) {
        // An entry that is already gone counts as success, so switching off twice is harmless.
        if (::unlink(entry.c_str()) == 0 || errno == ENOENT)
            return true;
        return fail(std::strerror(errno));
    }

    // The folders one by one, so that the reason of a failure is known.
    const std::string folder = entry.substr(0, entry.rfind('/'));
    // Starting at 1 skips the root slash. /home/u/.config gives /home, /home/u and
    // /home/u/.config; after the last slash find returns npos, which min cuts to the full length,
    // and the loop ends.
    for (size_t at = 1; at <= folder.size(); ++at) {
        at = std::min(folder.find('/', at), folder.size());
        const std::string part = folder.substr(0, at);
        if (::mkdir(part.c_str(), 0755) == 0)
            continue;
        // Kept before stat can overwrite errno.
        const int err = errno;
        struct stat st {};
        if (::stat(part.c_str(), &st) == 0 && S_ISDIR(st.st_mode))
            continue;
        // EEXIST at this point means the name is held by something that is not a folder, and "File
        // exists" would mislead.
        return fail(std::strerror(err == EEXIST ? ENOTDIR : err));
    }
    const std::string text = "[Desktop Entry]\n"
                             "Type=Application\n"
                             "Name=Korvex\n"
                             "Comment=Alarm clock, hash calculator, file cleaner and mini player\n"
                             "Exec=" +
                             DesktopExecValue(executable) +
                             "\n"
                             "Icon=korvex\n"
                             "Terminal=false\n"
                             "X-GNOME-Autostart-enabled=true\n";
    AtomicFile file(entry);
    switch (file.Write(text)) {
    case AtomicFile::Result::Written:
    case AtomicFile::Result::Unchanged: return true;
    case AtomicFile::Result::ReadOnlyFile: return fail(std::strerror(EACCES));
    case AtomicFile::Result::ReadOnlyFolder: return fail(std::strerror(EACCES));
    case AtomicFile::Result::NotAFile: {
        struct stat st {};
        const bool folder = ::stat(entry.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
        return fail(folder ? std::strerror(EISDIR) : "Not a regular file");
    }
    case AtomicFile::Result::Failed: break;
    }
    return fail(file.Error());
}

} // namespace kx
