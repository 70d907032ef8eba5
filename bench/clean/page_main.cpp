// SPDX-FileCopyrightText: 2024-2026 The Korvex developers
// SPDX-License-Identifier: GPL-3.0-or-later
// korvex-clean-page: one search walk through the "Delete File" page, as the
// benchmark's figure for the page: "List filename" off, or with --list on and
// the page shown as a user has it.
#include "base/AppContext.h"
#include "base/AppSettings.h"
#include "cleaner/PageDelFile.h"
#include "platform/MessageBox.h"
#include "res/ids/DelFileIds.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QTemporaryDir>

#include <QTreeWidget>

#include <cstdio>
#include <cstring>

// Drives the page as a user would, without one: it builds the page on a temporary configuration
// folder, ticks a single folder, fills in the match text, starts the search and runs the event
// loop until the page is no longer running. The clock covers only the search, not the building or
// first showing of the page. The exit code is 2 for wrong usage and 1 when there is no temporary
// folder or the search is refused.
int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    bool list = false;
    int arg = 1;
    if (arg < argc && std::strcmp(argv[arg], "--list") == 0) {
        list = true;
        ++arg;
    }
    if (argc - arg != 2) {
        std::fprintf(stderr, "usage: korvex-clean-page [--list] MATCHTEXT FOLDER\n"
                             "  prints the milliseconds of one search walk, the page's status line\n"
                             "  and, with --list, the rows listed\n");
        return 2;
    }
    const char* matchText = argv[arg];
    // Made absolute against the current folder; the Qt calls convert the name from the file
    // system's encoding and back.
    const std::string folder =
        QFile::encodeName(QFileInfo(QFile::decodeName(argv[arg + 1])).absoluteFilePath()).toStdString();
    QTemporaryDir config; // the page's autodel.xml stays out of the way
    if (!config.isValid()) {
        std::fprintf(stderr, "korvex-clean-page: no temporary folder\n");
        return 1;
    }
    // The context holds plain pointers to these objects, so they are declared before the page and
    // outlive it.
    AppSettingsRecord settings;
    kx::DesktopMessageBox messageBox;
    CSettingsErrorBox settingsErrors(messageBox);
    kx::AppContext context;
    context.settings = &settings;
    context.configDir = config.path().toStdString();
    context.settingsErrors = &settingsErrors;
    context.ui.messageBox = &messageBox;
    CPageDelFile page(context, nullptr, [folder] {
        return std::vector<CDirTreeCtrl::RootFolder>{{folder, "bench", CDirTreeCtrl::RootKind::Volume}};
    });
    // Must come before the lines below, which reach into controls that exist only once this has
    // run.
    page.Create();
    // The root's first child is the one folder given above.
    page.dirTree->RootItem()->child(0)->setCheckState(0, Qt::Checked);
    page.Item<QComboBox>(DelFileIds::IDC_MATCH)->setEditText(QString::fromLocal8Bit(matchText));
    page.Item<QCheckBox>(DelFileIds::IDC_LIST_FILENAME)->setChecked(list);
    page.OnListFilename();
    if (list) {
        page.resize(640, 480);
        page.show();
        // Handles the pending show and layout events now, so they do not count in the measured
        // time.
        QCoreApplication::processEvents();
    }

    QElapsedTimer clock;
    clock.start();
    page.OnSearch();
    if (!page.running)
        return 1; // refused: the message box said why
    // Sleeps until an event arrives instead of spinning, so the waiting takes no processor time
    // from the walk.
    while (page.running)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    const qint64 ms = clock.elapsed();
    std::printf("%lld ms  %s", static_cast<long long>(ms),
                page.Item<QLabel>(DelFileIds::IDC_STATUS)->text().toLocal8Bit().constData());
    if (list)
        std::printf("  rows: %d", page.resultList->topLevelItemCount());
    std::printf("\n");
    return 0;
}
