#include "app/KorvexApp.h"
#include "app/Utils.h"

#include <QApplication>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Korvex"));
    QApplication::setDesktopFileName(QStringLiteral("korvex"));
    // The window hides to the tray; closing a dialog must not end the program.
    QApplication::setQuitOnLastWindowClosed(false);
    CKorvexApp::WatchTermination();
    CKorvexApp theApp(GetExeDir(), CreateKorvexPage);
    return theApp.Run();
}
