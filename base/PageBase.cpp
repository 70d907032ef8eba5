// SPDX-FileCopyrightText: 2024-2026 The Korvex developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "base/PageBase.h"
#include "platform/MessageBox.h"
#include "platform/OpenUrl.h"
#include "res/Templates.h"

#include <QAbstractButton>
#include <QCloseEvent>
#include <QResizeEvent>
#include <QShortcut>
#include <cstdio>

int CDialogParts::RunModal(CModalDialog& dialog)
{
    return ModalRunner().Run(dialog);
}

const kx::DialogTemplate* CDialogParts::Template(const QWidget* host, int templateId)
{
    const kx::DialogTemplate* tpl = FindDialogTemplate(templateId);
    if (!tpl)
        std::fprintf(stderr, "korvex: no dialog template %d; the window %s is not created\n", templateId,
                     host->metaObject()->className());
    return tpl;
}

bool CDialogParts::Build(QWidget* host, int templateId, const kx::ControlFactory& factory)
{
    const kx::DialogTemplate* tpl = Template(host, templateId);
    if (!tpl)
        return false;
    controls = kx::BuildDialog(host, *tpl, factory);
    lastWidth = host->width();
    lastHeight = host->height();
    created = true;
    return true;
}

void CDialogParts::Anchor(QWidget* host, int sizeType, int cx, int cy)
{
    if (created)
        AnchorControls(anchors.data(), int(anchors.size()), sizeType, cx, cy, lastWidth, lastHeight, host);
}

CPageBase::CPageBase(const kx::AppContext& ctx, int id, QWidget* parent)
    : QWidget(parent), CDialogParts(ctx.ui), context(ctx), templateId(id)
{
    auto* help = new QShortcut(QKeySequence(Qt::Key_F1), this);
    help->setContext(Qt::WidgetWithChildrenShortcut);
    connect(help, &QShortcut::activated, this, [this] { OnHelpInfo(); });
}

bool CPageBase::Create()
{
    if (created)
        return true;
    if (!Build(this, templateId, [this](const kx::ControlTemplate& c, QWidget* p) { return CreateControl(c, p); }))
        return false;
    OnInitDialog();
    return true;
}

QSize CPageBase::DesignSize() const
{
    if (created)
        return {lastWidth, lastHeight};
    const kx::DialogTemplate* tpl = FindDialogTemplate(templateId);
    if (!tpl)
        return {};
    const kx::DialogUnits du = kx::DialogUnits::ForFont(font());
    return {du.X(tpl->cx), du.Y(tpl->cy)};
}

void CPageBase::OnHelpInfo()
{
    ShowHelpTopic(helpTopic, UrlOpener());
}

void CPageBase::resizeEvent(QResizeEvent* e)
{
    QWidget::resizeEvent(e);
    Anchor(this, SIZE_RESTORED, e->size().width(), e->size().height());
}

CModalDialog::CModalDialog(int id, const kx::Services& s, QWidget* parent)
    : QDialog(parent), CDialogParts(s), templateId(id)
{
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    auto* help = new QShortcut(QKeySequence(Qt::Key_F1), this);
    connect(help, &QShortcut::activated, this, [this] { OnHelpInfo(); });
}

bool CModalDialog::Create()
{
    if (created)
        return true;
    if (!Build(this, templateId, [this](const kx::ControlTemplate& c, QWidget* p) { return CreateControl(c, p); }))
        return false;
    if (auto* ok = Item<QAbstractButton>(kx::IDOK))
        connect(ok, &QAbstractButton::clicked, this, [this] { OnOK(); });
    if (auto* cancel = Item<QAbstractButton>(kx::IDCANCEL))
        connect(cancel, &QAbstractButton::clicked, this, [this] { OnCancel(); });
    OnInitDialog();
    return true;
}

int CModalDialog::DoModal()
{
    if (!Create())
        return -1;
    return exec();
}

int CModalDialog::Press(int id)
{
    setResult(0);
    if (id == kx::IDOK)
        OnOK();
    else if (id == kx::IDCANCEL)
        OnCancel();
    return result();
}

void CModalDialog::OnHelpInfo()
{
    if (helpTopic)
        ShowHelpTopic(helpTopic, UrlOpener());
}

void CModalDialog::resizeEvent(QResizeEvent* e)
{
    QDialog::resizeEvent(e);
    Anchor(this, SIZE_RESTORED, e->size().width(), e->size().height());
}

CModelessWindow::CModelessWindow(int id, const kx::Services& s, QWidget* owner)
    : QWidget(owner, Qt::Window), CDialogParts(s), templateId(id)
{
    setAttribute(Qt::WA_DeleteOnClose);
    auto* help = new QShortcut(QKeySequence(Qt::Key_F1), this);
    connect(help, &QShortcut::activated, this, [this] { OnHelpInfo(); });
}

bool CModelessWindow::Create()
{
    if (created)
        return true;
    if (!Build(this, templateId, [this](const kx::ControlTemplate& c, QWidget* p) { return CreateControl(c, p); }))
        return false;
    OnInitDialog();
    return true;
}

void CModelessWindow::OnHelpInfo()
{
    if (helpTopic)
        ShowHelpTopic(helpTopic, UrlOpener());
}

void CModelessWindow::closeEvent(QCloseEvent* e)
{
    // Qt may ask twice (a close while closing); release and tell once.
    if (!closing) {
        closing = true;
        OnClose();
        emit Closed();
    }
    e->accept(); // WA_DeleteOnClose then deletes the window
}

void CModelessWindow::resizeEvent(QResizeEvent* e)
{
    QWidget::resizeEvent(e);
    Anchor(this, SIZE_RESTORED, e->size().width(), e->size().height());
}
