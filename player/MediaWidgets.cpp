// SPDX-FileCopyrightText: 2024-2026 The Korvex developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "player/MediaWidgets.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QPainter>

#include <sys/stat.h>

// Draws the two status texts and turns files dropped on the play list into a signal. SetTexts
// stores the texts and asks for a repaint, and paintEvent draws from the stored copies. The list
// box adds no rows on a drop: dropEvent has DroppedFiles sort the addresses into paths and refused
// ones and hands both to whoever is connected to FilesDropped.
void CStatusArea::SetTexts(const QString& l, const QString& r)
{
    left = l;
    right = r;
    // The left rectangle holds two thirds of a line: the whole text is a
    // hover away.
    setToolTip(left.trimmed());
    update();
}

void CStatusArea::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    const QRect r = rect();
    const int w = r.width();
    p.fillRect(r, QColor(192, 192, 192));
    p.setPen(QColor(0, 128, 128));
    // At a width of 300 the left text has x from 3 to 200 and the right one from 100 to 296.
    p.drawText(QRect(QPoint(r.left() + 3, r.top() + 3), QPoint(r.left() + 2 * w / 3, r.bottom())),
               Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, left);
    p.drawText(QRect(QPoint(r.left() + w / 3, r.top() + 3), QPoint(r.right() - 3, r.bottom())),
               Qt::AlignRight | Qt::AlignTop | Qt::TextSingleLine, right);
}

CPlayListBox::CPlayListBox(QWidget* parent) : QListWidget(parent)
{
    setAcceptDrops(true);
    setDragDropMode(QAbstractItemView::DropOnly);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
}

CPlayListBox::Drop CPlayListBox::DroppedFiles(const QMimeData* data)
{
    Drop drop;
    if (!data)
        return drop;
    const QByteArray uriList = data->data(QStringLiteral("text/uri-list"));
    for (QByteArray line : uriList.split('\n')) {
        // The lines of a URI list end in CR LF, so this also takes off the CR.
        line = line.trimmed();
        if (line.isEmpty() || line.startsWith('#'))
            continue;
        // "file://host/path": only this machine's files.
        const int slash = line.indexOf('/', 7);
        const QByteArray host = slash < 0 ? QByteArray() : line.mid(7, slash - 7);
        const QByteArray path = slash < 0 ? QByteArray() : QByteArray::fromPercentEncoding(line.mid(slash));
        struct stat st {};
        // A NUL byte is refused before stat, which would read the name only up to it.
        if (!line.toLower().startsWith("file://") || slash < 0 || (!host.isEmpty() && host != "localhost") ||
            path.isEmpty() || path.contains('\0') || stat(path.constData(), &st) != 0) {
            drop.refused << QString::fromUtf8(QByteArray::fromPercentEncoding(line));
            continue;
        }
        drop.paths << path;
    }
    return drop;
}

void CPlayListBox::dragEnterEvent(QDragEnterEvent* e)
{
    // Whatever is dropped is taken, so what cannot be added can be said.
    if (e->mimeData()->hasUrls())
        e->acceptProposedAction();
    else
        e->ignore();
}

// The item view's own handler judges by what its model accepts, so the test is repeated here.
void CPlayListBox::dragMoveEvent(QDragMoveEvent* e)
{
    if (e->mimeData()->hasUrls())
        e->acceptProposedAction();
    else
        e->ignore();
}

void CPlayListBox::dropEvent(QDropEvent* e)
{
    const Drop drop = DroppedFiles(e->mimeData());
    // Nothing but blank or comment lines came.
    if (drop.paths.isEmpty() && drop.refused.isEmpty()) {
        e->ignore();
        return;
    }
    e->acceptProposedAction();
    emit FilesDropped(drop.paths, drop.refused);
}
