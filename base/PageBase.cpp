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

// Builds windows from dialog templates and gives pages, modal dialogs and modeless windows the
// same F1 help, control creation and resizing. The constructor only stores the template id and
// services and sets up F1; Create makes the controls, records the starting size and then runs the
// OnBuilt and OnInitDialog hooks. Resize events go to Anchor, which does nothing until Create has
// set created. DoModal calls Create itself before its loop starts.
CDialogParts::CDialogParts(QWidget* h, int id, const kx::Services& s) : host(h), templateId(id), services(s)
{
    // A page is a child of the main window: its F1 is for it and its
    // children only; what reaches the window outside the pages is the
    // window's own.
    auto* help = new QShortcut(QKeySequence(Qt::Key_F1), host);
    help->setContext(Qt::WidgetWithChildrenShortcut);
    QObject::connect(help, &QShortcut::activated, host, [this] { OnHelpInfo(); });
}

// With ShowingModalRunner this comes back to the dialog's DoModal; another runner may answer
// without showing it.
int CDialogParts::RunModal(CModalDialog& dialog)
{
    return ModalRunner().Run(dialog);
}

const kx::DialogTemplate* CDialogParts::Template() const
{
    const kx::DialogTemplate* tpl = FindDialogTemplate(templateId);
    if (!tpl)
        std::fprintf(stderr, "korvex: no dialog template %d; the window %s is not created\n", templateId,
                     host->metaObject()->className());
    return tpl;
}

bool CDialogParts::Create()
{
    if (created)
        return true;
    const kx::DialogTemplate* tpl = Template();
    if (!tpl)
        return false;
    controls =
        kx::BuildDialog(host, *tpl, [this](const kx::ControlTemplate& c, QWidget* p) { return CreateControl(c, p); });
    // The size after building is the baseline for anchoring; created is set before the hooks, so a
    // resize they cause is already anchored and a nested Create returns at once.
    lastWidth = host->width();
    lastHeight = host->height();
    created = true;
    OnBuilt();
    OnInitDialog();
    return true;
}

void CDialogParts::OnHelpInfo()
{
    if (helpTopic)
        ShowHelpTopic(helpTopic, services);
}

void CDialogParts::Anchor(const QSize& size)
{
    if (created)
        AnchorControls(anchors.data(), int(anchors.size()), SIZE_RESTORED, size.width(), size.height(), lastWidth,
                       lastHeight, host);
}

CPageBase::CPageBase(const kx::AppContext& ctx, int id, QWidget* parent)
    : QWidget(parent), CDialogParts(this, id, ctx.ui), context(ctx)
{
}

// Before Create the size comes from the template's dialog units in the page's current font;
// without a template it is an invalid QSize.
QSize CPageBase::DesignSize() const
{
    if (created)
        return {lastWidth, lastHeight};
    const kx::DialogTemplate* tpl = Template();
    if (!tpl)
        return {};
    const kx::DialogUnits du = kx::DialogUnits::ForFont(font());
    return {du.X(tpl->cx), du.Y(tpl->cy)};
}

void CPageBase::resizeEvent(QResizeEvent* e)
{
    QWidget::resizeEvent(e);
    Anchor(e->size());
}

CModalDialog::CModalDialog(int id, const kx::Services& s, QWidget* parent) : QDialog(parent), CDialogParts(this, id, s)
{
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
}

void CModalDialog::OnBuilt()
{
    if (auto* ok = Item<QAbstractButton>(kx::IDOK))
        connect(ok, &QAbstractButton::clicked, this, [this] { OnOK(); });
    if (auto* cancel = Item<QAbstractButton>(kx::IDCANCEL))
        connect(cancel, &QAbstractButton::clicked, this, [this] { OnCancel(); });
}

int CModalDialog::DoModal()
{
    // -1 tells a missing template apart from QDialog's Rejected (0) and Accepted (1).
    if (!Create())
        return -1;
    return exec();
}

int CModalDialog::Press(int id)
{
    // Clears the result of an earlier run: if the handler declines to finish, or id is neither
    // button, the caller gets 0.
    setResult(0);
    if (id == kx::IDOK)
        OnOK();
    else if (id == kx::IDCANCEL)
        OnCancel();
    return result();
}

void CModalDialog::resizeEvent(QResizeEvent* e)
{
    QDialog::resizeEvent(e);
    Anchor(e->size());
}

CModelessWindow::CModelessWindow(int id, const kx::Services& s, QWidget* owner)
    : QWidget(owner, Qt::Window), CDialogParts(this, id, s)
{
    // Closing frees the window, so it must be created with new and not used after Closed.
    setAttribute(Qt::WA_DeleteOnClose);
}

void CModelessWindow::closeEvent(QCloseEvent* e)
{
    // Qt may ask twice (a close while closing); release and tell once.
    if (!closing) {
        // Set before the calls below, so a close made from inside OnClose or a Closed slot does
        // not repeat them.
        closing = true;
        OnClose();
        emit Closed();
    }
    e->accept(); // WA_DeleteOnClose then deletes the window
}

void CModelessWindow::resizeEvent(QResizeEvent* e)
{
    QWidget::resizeEvent(e);
    Anchor(e->size());
}
