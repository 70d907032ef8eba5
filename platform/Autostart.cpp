#include "platform/Autostart.h"

#include "core/AtomicFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace kx {

std::string AutostartEntryPath()
{
    QString base = qEnvironmentVariable("XDG_CONFIG_HOME");
    if (base.isEmpty() || !QDir::isAbsolutePath(base))
        base = QDir::homePath() + QStringLiteral("/.config");
    return (base + QStringLiteral("/autostart/Korvex.desktop")).toStdString();
}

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

bool SetAutostartEntry(bool on, const std::string& executable)
{
    const std::string entry = AutostartEntryPath();
    const QString path = QString::fromStdString(entry);
    if (!on)
        return !QFile::exists(path) || QFile::remove(path);

    if (!QDir().mkpath(QFileInfo(path).absolutePath()))
        return false;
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
    const AtomicFile::Result written = AtomicFile(entry).Write(text);
    return written == AtomicFile::Result::Written || written == AtomicFile::Result::Unchanged;
}

} // namespace kx
