#include "player/MediaWidgets.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QMimeData>
#include <QPainter>
#include <QUrl>

void CStatusArea::SetTexts(const QString& l, const QString& r)
{
    left = l;
    right = r;
    update();
}

void CStatusArea::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    const QRect r = rect();
    const int w = r.width();
    p.fillRect(r, QColor(192, 192, 192));
    p.setPen(QColor(0, 128, 128));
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

QStringList CPlayListBox::DroppedFiles(const QMimeData* data)
{
    QStringList files;
    if (!data || !data->hasUrls())
        return files;
    for (const QUrl& url : data->urls()) {
        if (!url.isLocalFile())
            continue;
        const QString path = url.toLocalFile();
        if (!QFileInfo(path).isDir())
            files << path;
    }
    return files;
}

void CPlayListBox::dragEnterEvent(QDragEnterEvent* e)
{
    if (!DroppedFiles(e->mimeData()).isEmpty())
        e->acceptProposedAction();
    else
        e->ignore();
}

void CPlayListBox::dragMoveEvent(QDragMoveEvent* e)
{
    if (e->mimeData()->hasUrls())
        e->acceptProposedAction();
    else
        e->ignore();
}

void CPlayListBox::dropEvent(QDropEvent* e)
{
    const QStringList files = DroppedFiles(e->mimeData());
    if (files.isEmpty()) {
        e->ignore();
        return;
    }
    e->acceptProposedAction();
    emit FilesDropped(files);
}
