// SPDX-FileCopyrightText: 2024-2026 The Korvex developers
// SPDX-License-Identifier: GPL-3.0-or-later
// The floors Korvex's start-up is measured against: an empty Qt window of
// the given title and size, shown as soon as the application exists; given
// a text too, the same window showing that text in one label, which adds
// what the first text of any Qt program costs (fontconfig and Qt's font
// list).
#include <QApplication>
#include <QLabel>
#include <QWidget>
#include <cstdlib>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    if (argc < 4)
        return 2;
    QWidget window;
    window.setWindowTitle(QString::fromLocal8Bit(argv[1]));
    window.resize(std::atoi(argv[2]), std::atoi(argv[3]));
    if (argc > 4)
        new QLabel(QString::fromLocal8Bit(argv[4]), &window);
    window.show();
    return app.exec();
}
