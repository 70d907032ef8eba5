// SPDX-FileCopyrightText: 2024-2026 The Korvex developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The two controls of the player page with behaviour of their own: the
// silver status area and the play list that takes files dropped on it.
#include <QByteArray>
#include <QList>
#include <QListWidget>
#include <QString>
#include <QStringList>
#include <QWidget>

// Silver with teal text: the clip's texts on the left, "position / duration"
// on the right, in two rectangles that overlap in the middle third.
class CStatusArea : public QWidget {
    Q_OBJECT
public:
    using QWidget::QWidget;
    void SetTexts(const QString& left, const QString& right);
    QString LeftText() const { return left; }
    QString RightText() const { return right; }

protected:
    void paintEvent(QPaintEvent* e) override;

private:
    QString left, right;
};

// The play list box; local files and folders dropped from a file manager
// come out of FilesDropped as the file system's own bytes, in the order
// dropped, with the addresses that name none (another computer's, a web
// address, a file gone) as text.
class CPlayListBox : public QListWidget {
    Q_OBJECT
public:
    explicit CPlayListBox(QWidget* parent = nullptr);
    struct Drop {
        QList<QByteArray> paths;
        QStringList refused;
    };
    // Read from the raw URI list: a name that is not UTF-8 survives only
    // there.
    static Drop DroppedFiles(const class QMimeData* data);

signals:
    void FilesDropped(const QList<QByteArray>& paths, const QStringList& refused);

protected:
    void dragEnterEvent(QDragEnterEvent* e) override;
    void dragMoveEvent(QDragMoveEvent* e) override;
    void dropEvent(QDropEvent* e) override;
};
