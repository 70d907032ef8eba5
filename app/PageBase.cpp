/*
 * Builds the controls of a page or dialog from a numbered template and keeps them placed as the
 * window is resized. Create hands Build the template number and a callback for custom widgets,
 * connects what it needs and then calls the virtual OnInitDialog. Later resize events reach
 * Anchor, which works from the size Build recorded. The created flag joins these steps: once set,
 * another Create does nothing, and until it is set no anchoring takes place.
 */
#include "app/PageBase.h"
#include "res/Templates.h"

#include <QAbstractButton>
#include <QResizeEvent>
#include <QShortcut>
#include <cstdio>

void CDialogParts::Build(QWidget* host, int templateId, const kx::ControlFactory& factory)
{
    const kx::DialogTemplate* tpl = FindDialogTemplate(templateId);
    if (!tpl) {
        std::fprintf(stderr, "korvex: no dialog template %d\n", templateId);
        return;
    }
    controls = kx::BuildDialog(host, *tpl, factory);
    // Starting size for the first Anchor: built at width 400 and resized to 500, AnchorControls
    // receives cx 500 and lastWidth 400.
    lastWidth = host->width();
    lastHeight = host->height();
    created = true;
}

void CDialogParts::Anchor(QWidget* host, int sizeType, int cx, int cy)
{
    // Qt can deliver a resize before Create has run, when there is neither a control to move nor a
    // recorded size.
    if (created)
        AnchorControls(anchors.data(), int(anchors.size()), sizeType, cx, cy, lastWidth, lastHeight, host);
}

CPageBase::CPageBase(int id, QWidget* parent) : QWidget(parent), templateId(id)
{
    auto* help = new QShortcut(QKeySequence(Qt::Key_F1), this);
    // With the default window-wide context, two pages visible in one window would both claim F1
    // and Qt would treat the key as ambiguous.
    help->setContext(Qt::WidgetWithChildrenShortcut);
    connect(help, &QShortcut::activated, this, [this] { OnHelpInfo(); });
}

void CPageBase::Create()
{
    if (created)
        return;
    // Must stay out of the constructor: there CreateControl and OnInitDialog would resolve to the
    // base versions instead of the derived page's.
    Build(this, templateId, [this](const kx::ControlTemplate& c, QWidget* p) { return CreateControl(c, p); });
    OnInitDialog();
}

void CPageBase::OnHelpInfo() { ShowHelpTopic(helpTopic); }

void CPageBase::resizeEvent(QResizeEvent* e)
{
    QWidget::resizeEvent(e);
    Anchor(this, SIZE_RESTORED, e->size().width(), e->size().height());
}

CModalDialog::CModalDialog(int id, QWidget* parent) : QDialog(parent), templateId(id)
{
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    auto* help = new QShortcut(QKeySequence(Qt::Key_F1), this);
    connect(help, &QShortcut::activated, this, [this] { OnHelpInfo(); });
}

void CModalDialog::Create()
{
    if (created)
        return;
    Build(this, templateId, [this](const kx::ControlTemplate& c, QWidget* p) { return CreateControl(c, p); });
    if (auto* ok = Item<QAbstractButton>(kx::IDOK))
        connect(ok, &QAbstractButton::clicked, this, [this] { OnOK(); });
    if (auto* cancel = Item<QAbstractButton>(kx::IDCANCEL))
        connect(cancel, &QAbstractButton::clicked, this, [this] { OnCancel(); });
    OnInitDialog();
}

int CModalDialog::DoModal()
{
    // On a second DoModal this returns at once, so the controls keep their state and are not
    // connected twice.
    Create();
    return exec();
}

void CModalDialog::OnHelpInfo()
{
    if (helpTopic)
        ShowHelpTopic(helpTopic);
}

void CModalDialog::resizeEvent(QResizeEvent* e)
{
    QDialog::resizeEvent(e);
    Anchor(this, SIZE_RESTORED, e->size().width(), e->size().height());
}
