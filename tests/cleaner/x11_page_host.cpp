// SPDX-FileCopyrightText: 2024-2026 The Korvex developers
// SPDX-License-Identifier: GPL-3.0-or-later
// The delete page alone in a window of its own, for x11_cleaner_page.sh: real
// keys and clicks from xdotool reach it through the X server and the window
// manager, and its outside effects are the real ones (the system's address
// opener, message boxes). The folder tree shows FOLDER, ticked, and "List
// filename" is on. One line on standard output for each thing the script
// waits for:
//   window ID                  the top-level window, once exposed
//   match X Y                  the match box, in window coordinates
//   status TEXT                the status line, each time it changes
//   row X Y                    the first result row, once there is one
#include "base/AppContext.h"
#include "core/ProgramFolders.h"
#include "base/AppSettings.h"
#include "cleaner/PageDelFile.h"
#include "cleaner/Trash.h"
#include "platform/FileDialog.h"
#include "platform/MessageBox.h"
#include "platform/OpenUrl.h"
#include "res/ids/DelFileIds.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QTimer>
#include <QTreeWidget>
#include <QWindow>

#include <cstdio>

namespace {

void Say(const QString& line)
{
    std::printf("%s\n", line.toLocal8Bit().constData());
    std::fflush(stdout);
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    if (argc != 3) {
        std::fprintf(stderr, "usage: x11_page_host CONFIG_FOLDER FOLDER\n");
        return 2;
    }
    const std::string folder = argv[2];
    AppSettingsRecord settings;
    kx::DesktopMessageBox messageBox;
    kx::DesktopFileDialog fileDialog;
    kx::DesktopUrlOpener urlOpener;
    kx::ShowingModalRunner modalRunner;
    CSettingsErrorBox settingsErrors(messageBox);
    kx::AppContext context;
    context.settings = &settings;
    context.configDir = argv[1];
    context.settingsErrors = &settingsErrors;
    context.trash = [] { return TrashRemoval(); };
    context.trashFolders = [] { return TrashFolderTest(TrashPlaces::Real()); };
    context.ui.messageBox = &messageBox;
    context.ui.fileDialog = &fileDialog;
    context.ui.urlOpener = &urlOpener;
    context.ui.modal = &modalRunner;
    context.ui.helpFolder = kx::RunningFolders().help;
    CPageDelFile page(context, nullptr, [folder] {
        return std::vector<CDirTreeCtrl::RootFolder>{{folder, "walk", CDirTreeCtrl::RootKind::Volume}};
    });
    if (!page.Create())
        return 1;
    page.setWindowTitle("Korvex delete page");
    page.resize(720, 520);
    page.dirTree->RootItem()->child(0)->setCheckState(0, Qt::Checked);
    page.Item<QCheckBox>(DelFileIds::IDC_LIST_FILENAME)->setChecked(true);
    page.OnListFilename();
    page.show();

    bool placed = false, rowSaid = false;
    QString lastStatus;
    QTimer watch;
    watch.setInterval(20);
    QObject::connect(&watch, &QTimer::timeout, [&] {
        QWindow* window = page.windowHandle();
        if (!placed && window && window->isExposed()) {
            placed = true;
            Say(QString("window %1").arg(page.winId()));
            const QWidget* match = page.Item<QComboBox>(DelFileIds::IDC_MATCH);
            const QPoint p = match->mapTo(&page, match->rect().center());
            Say(QString("match %1 %2").arg(p.x()).arg(p.y()));
        }
        const QString status = page.Item<QLabel>(DelFileIds::IDC_STATUS)->text();
        if (status != lastStatus && !page.running) {
            lastStatus = status;
            Say("status " + status);
        }
        if (!rowSaid && page.resultList->topLevelItemCount() > 0 && !page.running) {
            rowSaid = true;
            QTreeWidgetItem* row = page.resultList->topLevelItem(0);
            const QRect r = page.resultList->visualItemRect(row);
            const QPoint p = page.resultList->viewport()->mapTo(&page, QPoint(r.left() + 30, r.center().y()));
            Say(QString("row %1 %2").arg(p.x()).arg(p.y()));
        }
    });
    watch.start();
    return app.exec();
}
