#include "player/MediaWidgets.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QPainter>

#include <sys/stat.h>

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

QList<QByteArray> CPlayListBox::DroppedFiles(const QMimeData* data)
{
    QList<QByteArray> files;
    if (!data)
        return files;
    const QByteArray uriList = data->data(QStringLiteral("text/uri-list"));
    for (QByteArray line : uriList.split('\n')) {
        line = line.trimmed();
        if (line.isEmpty() || line.startsWith('#') || !line.toLower().startsWith("file://"))
            continue;
        // "file://host/path": only this machine's files.
        const int slash = line.indexOf('/', 7);
        if (slash < 0)
            continue;
        const QByteArray host = line.mid(7, slash - 7);
        if (!host.isEmpty() && host != "localhost")
            continue;
        const QByteArray path = QByteArray::fromPercentEncoding(line.mid(slash));
        struct stat st {};
        if (path.isEmpty() || path.contains('\0') || stat(path.constData(), &st) != 0 || S_ISDIR(st.st_mode))
            continue;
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
    const QList<QByteArray> files = DroppedFiles(e->mimeData());
    if (files.isEmpty()) {
        e->ignore();
        return;
    }
    e->acceptProposedAction();
    emit FilesDropped(files);
}
