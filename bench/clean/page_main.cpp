// korvex-clean-page: one search walk through the "Delete File" page, with
// "List filename" off, as the benchmark's figure for the page.
#include "cleaner/PageDelFile.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QTemporaryDir>

#include <cstdio>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    if (argc != 3) {
        std::fprintf(stderr, "usage: korvex-clean-page MATCHTEXT FOLDER\n"
                             "  prints the milliseconds of one search walk and the page's status line\n");
        return 2;
    }
    const std::string folder = QFile::encodeName(QFileInfo(QFile::decodeName(argv[2])).absoluteFilePath()).toStdString();
    QTemporaryDir config; // the page's autodel.xml stays out of the way
    if (!config.isValid()) {
        std::fprintf(stderr, "korvex-clean-page: no temporary folder\n");
        return 1;
    }
    CPageDelFile page(nullptr, config.path().toStdString(), [folder] {
        return std::vector<CDirTreeCtrl::RootFolder>{{folder, "bench", CDirTreeCtrl::RootKind::Volume}};
    });
    page.Create();
    page.dirTree->RootItem()->child(0)->setCheckState(0, Qt::Checked);
    page.Item<QComboBox>(1026)->setEditText(QString::fromLocal8Bit(argv[1]));
    page.Item<QCheckBox>(1051)->setChecked(false);

    QElapsedTimer clock;
    clock.start();
    page.OnSearch();
    if (!page.running)
        return 1; // refused: the message box said why
    while (page.running)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    const qint64 ms = clock.elapsed();
    std::printf("%lld ms  %s\n", static_cast<long long>(ms),
                page.Item<QLabel>(1063)->text().toLocal8Bit().constData());
    return 0;
}
