// SPDX-FileCopyrightText: 2024-2026 The Korvex developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/DialogBuilder.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QFontMetricsF>
#include <QFrame>
#include <QGroupBox>
#include <QHeaderView>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QStyleOptionHeader>
#include <QTreeWidget>
#include <algorithm>
#include <cmath>
#include <vector>

namespace kx {

DialogUnits DialogUnits::ForFont(const QFont& font)
{
    QFontMetricsF fm(font);
    DialogUnits u;
    static const QString alphabet = QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz");
    u.baseX = std::round(fm.horizontalAdvance(alphabet) / 52.0);
    u.baseY = std::round(fm.height());
    if (u.baseX < 1)
        u.baseX = 6;
    if (u.baseY < 1)
        u.baseY = 13;
    return u;
}

int DialogUnits::X(int du) const
{
    return int(std::lround(du * baseX / 4.0));
}
int DialogUnits::Y(int du) const
{
    return int(std::lround(du * baseY / 8.0));
}

QWidget* DialogControls::Item(int id) const
{
    auto it = items.find(id);
    return it == items.end() ? nullptr : it->second;
}

QString ControlName(int id)
{
    return QStringLiteral("ctl%1").arg(id);
}

QWidget* FindControl(QWidget* parent, int id)
{
    return parent ? parent->findChild<QWidget*>(ControlName(id), Qt::FindDirectChildrenOnly) : nullptr;
}

namespace {

// A list's header measured in the list's own font. QHeaderView measures every
// section in bold, to leave room for a highlighted one; these lists never
// highlight a section, and the bold face would be loaded before the window
// first shows for nothing but that.
class ListHeader : public QHeaderView {
public:
    explicit ListHeader(const QHeaderView* like, QWidget* parent) : QHeaderView(Qt::Horizontal, parent)
    {
        setSectionsMovable(like->sectionsMovable());
        setStretchLastSection(like->stretchLastSection());
        setDefaultAlignment(like->defaultAlignment());
        setHighlightSections(false);
    }

protected:
    QSize sectionSizeFromContents(int logicalIndex) const override
    {
        if (!model())
            return {};
        QStyleOptionHeader opt;
        initStyleOption(&opt);
        opt.section = logicalIndex;
        opt.text = model()->headerData(logicalIndex, orientation(), Qt::DisplayRole).toString();
        opt.icon = model()->headerData(logicalIndex, orientation(), Qt::DecorationRole).value<QIcon>();
        if (isSortIndicatorShown())
            opt.sortIndicator = QStyleOptionHeader::SortDown;
        QSize size = style()->sizeFromContents(QStyle::CT_HeaderSection, &opt, QSize(), this);
        const QVariant hint = model()->headerData(logicalIndex, orientation(), Qt::SizeHintRole);
        if (hint.isValid())
            size = size.expandedTo(hint.toSize());
        return size;
    }
};

QWidget* makeLabel(const ControlTemplate& c, const QString& text, QWidget* parent)
{
    auto* l = new QLabel(text, parent);
    l->setTextFormat(Qt::PlainText);
    Qt::Alignment a = Qt::AlignTop;
    a |= (c.style & S_Right) ? Qt::AlignRight : (c.style & S_Center) ? Qt::AlignHCenter : Qt::AlignLeft;
    l->setAlignment(a);
    if (c.style & S_Border)
        l->setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
    return l;
}

// An etched line, a plain frame or a group box.
QWidget* makeFrame(const ControlTemplate& c, const QString& text, QWidget* parent)
{
    if (c.kind == Ctl::GroupBox)
        return new QGroupBox(text, parent);
    auto* f = new QFrame(parent);
    if (c.kind == Ctl::EtchedLine) {
        f->setFrameShape(QFrame::HLine);
        f->setFrameShadow(QFrame::Sunken);
    } else {
        f->setFrameStyle(QFrame::StyledPanel | QFrame::Plain);
    }
    return f;
}

QWidget* makeButton(const ControlTemplate& c, const QString& text, QWidget* parent)
{
    auto* b = new QPushButton(text, parent);
    b->setAutoDefault(false);
    b->setDefault(c.kind == Ctl::DefButton);
    return b;
}

QWidget* makeCheckBox(const ControlTemplate& c, const QString& text, QWidget* parent)
{
    auto* b = new QCheckBox(text, parent);
    // Right-to-left puts the box after its text; the text itself still
    // reads left to right.
    if (c.style & S_LeftText)
        b->setLayoutDirection(Qt::RightToLeft);
    return b;
}

// A radio button joins the group of the run it is in; S_Group, or no run
// before it, starts a new group.
QWidget* makeRadio(const ControlTemplate& c, const QString& text, QWidget* parent, QButtonGroup*& radios)
{
    auto* r = new QRadioButton(text, parent);
    r->setAutoExclusive(false);
    if ((c.style & S_Group) || !radios) {
        radios = new QButtonGroup(parent);
        radios->setExclusive(true);
    }
    radios->addButton(r);
    return r;
}

QWidget* makeEdit(const ControlTemplate& c, const QString& text, QWidget* parent)
{
    if (c.style & S_MultiLine) {
        auto* e = new QPlainTextEdit(parent);
        e->setReadOnly(c.style & S_ReadOnly);
        e->setLineWrapMode((c.style & S_HScroll) ? QPlainTextEdit::NoWrap : QPlainTextEdit::WidgetWidth);
        e->setPlainText(text);
        return e;
    }
    auto* e = new QLineEdit(text, parent);
    e->setReadOnly(c.style & S_ReadOnly);
    if (c.style & S_Password)
        e->setEchoMode(QLineEdit::Password);
    return e;
}

QWidget* makeCombo(const ControlTemplate& c, QWidget* parent)
{
    auto* cb = new QComboBox(parent);
    cb->setEditable(c.kind == Ctl::DropDown);
    if (c.kind == Ctl::DropDown)
        cb->setInsertPolicy(QComboBox::NoInsert);
    return cb;
}

// A list box, a list of columns (a tree without branches) or a tree.
QWidget* makeList(const ControlTemplate& c, QWidget* parent)
{
    if (c.kind == Ctl::ListBox) {
        auto* l = new QListWidget(parent);
        l->setSortingEnabled(c.style & S_Sorted);
        return l;
    }
    auto* t = new QTreeWidget(parent);
    if (c.kind == Ctl::TreeView) {
        t->setHeaderHidden(true);
        return t;
    }
    t->setHeader(new ListHeader(t->header(), t));
    t->setRootIsDecorated(false);
    t->setUniformRowHeights(true);
    t->setAllColumnsShowFocus(true);
    t->setSelectionBehavior(QAbstractItemView::SelectRows);
    return t;
}

QWidget* makeSlider(const ControlTemplate& c, QWidget* parent)
{
    const bool vertical = c.style & S_Vertical;
    auto* s = new QSlider(vertical ? Qt::Vertical : Qt::Horizontal, parent);
    if (c.style & S_NoTicks)
        s->setTickPosition(QSlider::NoTicks);
    else
        s->setTickPosition(vertical ? QSlider::TicksRight : QSlider::TicksBelow);
    return s;
}

QWidget* makeTimePicker(QWidget* parent)
{
    // A QTimeEdit would drop the date; the values exchanged keep theirs.
    auto* e = new QDateTimeEdit(parent);
    e->setDisplayFormat(QStringLiteral("HH:mm:ss"));
    e->setTimeSpec(Qt::LocalTime);
    return e;
}

QWidget* makeStandard(const ControlTemplate& c, QWidget* parent, QButtonGroup*& radios)
{
    const QString text = QString::fromUtf8(c.text ? c.text : "");
    switch (c.kind) {
    case Ctl::Text: return makeLabel(c, text, parent);
    case Ctl::Icon: return new QLabel(parent);
    case Ctl::EtchedLine:
    case Ctl::Frame:
    case Ctl::GroupBox: return makeFrame(c, text, parent);
    case Ctl::Button:
    case Ctl::DefButton: return makeButton(c, text, parent);
    case Ctl::CheckBox: return makeCheckBox(c, text, parent);
    case Ctl::Radio: return makeRadio(c, text, parent, radios);
    case Ctl::Edit: return makeEdit(c, text, parent);
    case Ctl::DropList:
    case Ctl::DropDown: return makeCombo(c, parent);
    case Ctl::ListBox:
    case Ctl::ListView:
    case Ctl::TreeView: return makeList(c, parent);
    case Ctl::Progress: return new QProgressBar(parent);
    case Ctl::Trackbar: return makeSlider(c, parent);
    case Ctl::TimePicker: return makeTimePicker(parent);
    case Ctl::Custom: return new QWidget(parent);
    }
    return new QWidget(parent);
}

} // namespace

// The buddy label is the control's "labelled by" relation, which a screen
// reader reads first; Qt also names a line edit, a slider or a time picker
// by the label's text as it reads at the time (a combo box is named by its
// entry, the label standing beside it through the relation). Lists and
// trees, and the line edit inside an editable combo box (a control of its
// own, which the relation does not reach), take the label's text, as it
// reads now, as their own name.
static void NameAfterLabel(QLabel* label, QWidget* control)
{
    if (!control)
        return;
    label->setBuddy(control);
    QWidget* unnamed = nullptr;
    if (qobject_cast<QAbstractItemView*>(control))
        unnamed = control;
    else if (auto* combo = qobject_cast<QComboBox*>(control))
        unnamed = combo->lineEdit();
    if (unnamed && unnamed->accessibleName().isEmpty())
        unnamed->setAccessibleName(label->text());
}

DialogControls BuildDialog(QWidget* host, const DialogTemplate& tpl, const ControlFactory& factory)
{
    // The controls are made before the dialog units are measured: making them
    // needs no font, and the first font of the program may still be loading
    // on another thread (main.cpp).
    DialogControls controls;
    std::vector<QWidget*> made;
    made.reserve(tpl.count);
    QButtonGroup* radios = nullptr;
    for (int i = 0; i < tpl.count; ++i) {
        const ControlTemplate& c = tpl.controls[i];
        QWidget* w = factory ? factory(c, host) : nullptr;
        if (!w)
            w = makeStandard(c, host, radios);
        if (c.kind != Ctl::Radio)
            radios = nullptr; // a run of radio buttons forms one group
        w->setObjectName(ControlName(c.id));
        w->setProperty("ctlId", c.id);
        if (c.style & S_Disabled)
            w->setEnabled(false);
        w->setVisible(!(c.style & S_Hidden));
        if (c.name)
            w->setAccessibleName(QString::fromUtf8(c.name));
        if (c.description)
            w->setAccessibleDescription(QString::fromUtf8(c.description));
        controls.Add(c.id, w);
        made.push_back(w);
    }
    // Once every control exists: a label may stand before or after the
    // control it names. Qt names a control without a name of its own after
    // its label, and follows the label's text when a page changes it.
    for (int i = 0; i < tpl.count; ++i)
        if (tpl.controls[i].buddy)
            if (auto* label = qobject_cast<QLabel*>(made[i]))
                NameAfterLabel(label, controls.Item(tpl.controls[i].buddy));
    const DialogUnits du = DialogUnits::ForFont(host->font());
    for (int i = 0; i < tpl.count; ++i) {
        const ControlTemplate& c = tpl.controls[i];
        QWidget* w = made[i];
        int height = du.Y(c.cy);
        // A combo box's template height is that of its drop-down list.
        if (c.kind == Ctl::DropList || c.kind == Ctl::DropDown)
            height = w->sizeHint().height();
        int width = du.X(c.cx);
        // The desktop font may be wider than the one the layout was drawn
        // with: a check box or radio button never cuts its own caption.
        if (c.kind == Ctl::CheckBox || c.kind == Ctl::Radio)
            width = std::max(width, w->sizeHint().width());
        w->setGeometry(du.X(c.x), du.Y(c.y), width, height);
    }
    host->resize(du.X(tpl.cx), du.Y(tpl.cy));
    if (tpl.caption && *tpl.caption)
        host->setWindowTitle(QString::fromUtf8(tpl.caption));
    return controls;
}

void SetPickerTime(QDateTimeEdit* picker, std::int64_t seconds)
{
    if (picker)
        picker->setDateTime(QDateTime::fromSecsSinceEpoch(seconds));
}

std::int64_t PickerTime(const QDateTimeEdit* picker)
{
    return picker ? picker->dateTime().toSecsSinceEpoch() : 0;
}

QString ConvertFilter(const QString& filter)
{
    const QStringList parts = filter.split(QLatin1Char('|'));
    QStringList out;
    for (int i = 0; i + 1 < parts.size(); i += 2) {
        if (parts[i].isEmpty())
            break;
        QStringList patterns = parts[i + 1].split(QLatin1Char(';'), Qt::SkipEmptyParts);
        for (QString& p : patterns) {
            p = p.trimmed();
            if (p == QLatin1String("*.*"))
                p = QStringLiteral("*"); // Linux names need no dot
        }
        QString desc = parts[i];
        // Qt reads the patterns from the last parentheses of the description.
        desc.replace(QLatin1Char('('), QLatin1Char('[')).replace(QLatin1Char(')'), QLatin1Char(']'));
        out << QStringLiteral("%1 (%2)").arg(desc, patterns.join(QLatin1Char(' ')));
    }
    return out.join(QStringLiteral(";;"));
}

} // namespace kx
