// SPDX-FileCopyrightText: 2024-2026 The Korvex developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/GuiWidgets.h"
#include "base/PageBase.h"

#include <QHBoxLayout>
#include <QResizeEvent>
#include <QStyleOptionToolButton>
#include <QStylePainter>
#include <QVBoxLayout>
#include <algorithm>

CGuiToolButton::CGuiToolButton(QWidget* parent) : QToolButton(parent)
{
    setAutoRaise(true);
    setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
}

void CGuiToolButton::SetCaption(const QString& text)
{
    // Kept with its padding for paintEvent, while the button's text and the size hint use the
    // trimmed form.
    caption = text;
    setText(text.trimmed()); // for accessibility and tests of the shown text
    updateGeometry();
    update();
}

QSize CGuiToolButton::sizeHint() const
{
    const QFontMetrics fm(font());
    // A 16-pixel icon and 50 pixels of text give 16 + 12 + 50 = 78. Padding is left out, so a
    // padded caption does not ask for more room.
    const int w = iconSize().width() + 12 + fm.horizontalAdvance(caption.trimmed());
    return {w, std::max(iconSize().height(), fm.height()) + 8};
}

void CGuiToolButton::paintEvent(QPaintEvent*)
{
    QStylePainter p(this);
    QStyleOptionToolButton opt;
    initStyleOption(&opt);
    // With text and icon emptied, the style draws only the button's background and frame. Both are
    // then painted by hand, to keep the text left-aligned with its padding.
    opt.text.clear();
    opt.icon = QIcon();
    p.drawComplexControl(QStyle::CC_ToolButton, opt);
    int x = 4;
    if (!icon().isNull()) {
        const QSize is = iconSize();
        icon().paint(&p, QRect(x, (height() - is.height()) / 2, is.width(), is.height()));
        x += is.width() + 4;
    }
    // Set after the icon is drawn, so it holds back only the caption, two pixels short of the
    // right edge.
    p.setClipRect(rect().adjusted(0, 0, -2, 0));
    p.drawText(QRect(x, 0, width() - x, height()), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, caption);
}

CGuiMiniTool::CGuiMiniTool(QWidget* parent) : QWidget(parent), layout(new QHBoxLayout(this))
{
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(1);
    // AddButton inserts before this item and counts on it being there: with no buttons count() is
    // 1, so the first one goes in at index 0.
    layout->addStretch(1);
}

CGuiToolButton* CGuiMiniTool::AddButton(const QIcon& icon, int command, const QString& caption, const QString& tooltip,
                                        bool stretch)
{
    auto* b = new CGuiToolButton(this);
    b->setIcon(icon);
    b->setIconSize({16, 16});
    b->SetCaption(caption);
    b->setToolTip(tooltip);
    // Only a label on the button: a click sends the id captured below, so changing the property
    // later does not change the command.
    b->setProperty("command", command);
    connect(b, &QToolButton::clicked, this, [this, command] { emit Command(command); });
    if (stretch)
        b->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    // Keep the trailing stretch last, unless this button takes the space.
    layout->insertWidget(layout->count() - 1, b, stretch ? 1 : 0);
    buttons.emplace_back(command, b);
    return b;
}

CGuiToolButton* CGuiMiniTool::FindButton(int command) const
{
    // If a command was added twice, the button added first is returned.
    for (auto& [id, b] : buttons)
        if (id == command)
            return b;
    return nullptr;
}

CGuiPanelAccess::CGuiPanelAccess(QWidget* parent) : QWidget(parent), layout(new QVBoxLayout(this))
{
    layout->setContentsMargins(4, 6, 4, 6);
    layout->setSpacing(6);
    // Pushes the buttons to the top; AddButton inserts each new one ahead of it.
    layout->addStretch(1);
    setBackgroundRole(QPalette::Base);
    // A plain child widget does not fill its background by itself; without this the Base colour
    // would not be painted.
    setAutoFillBackground(true);
}

QToolButton* CGuiPanelAccess::AddButton(int command, const QIcon& icon, const QString& caption)
{
    auto* b = new QToolButton(this);
    b->setIcon(icon);
    b->setIconSize({32, 32});
    b->setText(caption);
    b->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    b->setAutoRaise(true);
    // Ignoring the width hint lets the panel become narrower than its longest caption.
    b->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    b->setProperty("command", command);
    connect(b, &QToolButton::clicked, this, [this, command] { emit Command(command); });
    layout->insertWidget(layout->count() - 1, b);
    buttons.emplace_back(command, b);
    return b;
}

QToolButton* CGuiPanelAccess::FindButton(int command) const
{
    for (auto& [id, b] : buttons)
        if (id == command)
            return b;
    return nullptr;
}

CGuiFolder::CGuiFolder(QWidget* parent) : QWidget(parent), layout(new QVBoxLayout(this))
{
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(1);
}

void CGuiFolder::AddFolder(CGuiPanelAccess* panel, const QString& caption)
{
    auto* bar = new QToolButton(this);
    bar->setText(caption);
    bar->setToolButtonStyle(Qt::ToolButtonTextOnly);
    bar->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    bar->setCheckable(true);
    // The new folder's position, captured by the click handler. It stays right because folders are
    // only ever appended.
    const int index = int(folders.size());
    connect(bar, &QToolButton::clicked, this, [this, index] { SelectFolder(index); });
    panel->setParent(this);
    layout->addWidget(bar);
    layout->addWidget(panel, 1);
    // Has to come before SelectFolder, which rejects an index outside the list. Adding a second
    // folder opens index 1 and hides panel 0.
    folders.push_back({bar, panel});
    SelectFolder(index);
}

void CGuiFolder::SelectFolder(int index)
{
    // A bad index leaves the open folder as it is.
    if (index < 0 || index >= int(folders.size()))
        return;
    open = index;
    for (int i = 0; i < int(folders.size()); ++i) {
        // Hidden panels take no space in the layout, so the caption bars stay visible and the open
        // panel gets the remaining height.
        folders[size_t(i)].panel->setVisible(i == index);
        // Clicking a checkable button toggles it, so a click on the open folder's bar would
        // uncheck it; this checks it again.
        folders[size_t(i)].caption->setChecked(i == index);
    }
}

CGuiPanelAccess* CGuiFolder::Panel(int index) const
{
    return index >= 0 && index < int(folders.size()) ? folders[size_t(index)].panel : nullptr;
}

CGuiSheet::CGuiSheet(QWidget* parent) : QWidget(parent)
{
    ShowActivePage();
}

bool CGuiSheet::Contains(CPageBase* page) const
{
    return std::find(pages.begin(), pages.end(), page) != pages.end();
}

void CGuiSheet::AddPage(CPageBase* page)
{
    // A page listed twice would get its OnClose twice in ClosePages.
    if (!page || Contains(page))
        return;
    page->setParent(this);
    page->setGeometry(rect());
    page->hide();
    pages.push_back(page);
}

void CGuiSheet::SetActivePage(CPageBase* page)
{
    // A null or unlisted page leaves the active one unchanged, and that one is shown again.
    if (Contains(page))
        active = page;
    ShowActivePage();
}

void CGuiSheet::ShowActivePage()
{
    if (pages.empty())
        return;
    // Covers the first showing, when active is still null: the page added first is taken.
    if (!Contains(active))
        active = pages.front();
    // A page is built when first shown; it then takes the container's size.
    if (!active->IsCreated() && active->Create())
        active->setGeometry(rect());
    // The new page is shown and raised before the others are hidden, so the container is not left
    // bare in between.
    active->show();
    active->raise();
    for (CPageBase* p : pages)
        if (p != active && !p->isHidden())
            p->hide();
}

void CGuiSheet::ClosePages()
{
    // A page never shown loaded nothing, so it has nothing to save.
    for (CPageBase* p : pages)
        if (p->IsCreated())
            p->OnClose();
}

void CGuiSheet::resizeEvent(QResizeEvent* e)
{
    // Hidden pages are resized as well, so a page already has the right size when it is switched
    // to.
    for (CPageBase* p : pages)
        p->setGeometry(0, 0, e->size().width(), e->size().height());
    QWidget::resizeEvent(e);
}
