// SPDX-FileCopyrightText: 2024-2026 The Korvex developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The window-control kit of the main window: the outlook-style navigation
// bar, the tool strips and the page container.
#include <QToolButton>
#include <QWidget>
#include <functional>
#include <vector>

class QVBoxLayout;
class QHBoxLayout;
class CPageBase;

// A tool button whose caption may be padded with spaces: drawn left-aligned
// and clipped, so a long padded caption shows what fits.
class CGuiToolButton : public QToolButton {
    Q_OBJECT
public:
    explicit CGuiToolButton(QWidget* parent = nullptr);
    void SetCaption(const QString& text);
    QString Caption() const { return caption; }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return {0, QToolButton::minimumSizeHint().height()}; }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    QString caption;
};

// A strip of small buttons that send a command id.
class CGuiMiniTool : public QWidget {
    Q_OBJECT
public:
    explicit CGuiMiniTool(QWidget* parent = nullptr);
    CGuiToolButton* AddButton(const QIcon& icon, int command, const QString& caption, const QString& tooltip,
                              bool stretch = false);
    CGuiToolButton* FindButton(int command) const;

signals:
    void Command(int id);

private:
    QHBoxLayout* layout;
    std::vector<std::pair<int, CGuiToolButton*>> buttons;
};

// A panel of large buttons inside one folder of the navigation bar.
class CGuiPanelAccess : public QWidget {
    Q_OBJECT
public:
    explicit CGuiPanelAccess(QWidget* parent = nullptr);
    QToolButton* AddButton(int command, const QIcon& icon, const QString& caption);
    QToolButton* FindButton(int command) const;
    int ButtonCount() const { return int(buttons.size()); }

signals:
    void Command(int id);

private:
    QVBoxLayout* layout;
    std::vector<std::pair<int, QToolButton*>> buttons;
};

// The navigation bar: folders with a caption bar each; one folder is open.
class CGuiFolder : public QWidget {
    Q_OBJECT
public:
    explicit CGuiFolder(QWidget* parent = nullptr);
    // The folder added last is the open one.
    void AddFolder(CGuiPanelAccess* panel, const QString& caption);
    void SelectFolder(int index);
    int OpenFolder() const { return open; }
    CGuiPanelAccess* Panel(int index) const;
    QSize minimumSizeHint() const override { return {0, 0}; }

private:
    struct Folder {
        QToolButton* caption;
        CGuiPanelAccess* panel;
    };
    QVBoxLayout* layout;
    std::vector<Folder> folders;
    int open = -1;
};

// The page container: shows one page at a time, builds a page the first
// time it shows it, fills its client area with every page, and passes the
// close to each built page in order.
class CGuiSheet : public QWidget {
    Q_OBJECT
public:
    explicit CGuiSheet(QWidget* parent = nullptr);
    void AddPage(CPageBase* page);
    void SetActivePage(CPageBase* page);
    void ShowActivePage();
    CPageBase* ActivePage() const { return active; }
    const std::vector<CPageBase*>& Pages() const { return pages; }
    // Sends the close to every page in list order.
    void ClosePages();

protected:
    void resizeEvent(QResizeEvent* e) override;

private:
    bool Contains(CPageBase* page) const;
    std::vector<CPageBase*> pages;
    CPageBase* active = nullptr;
};
