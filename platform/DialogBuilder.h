// SPDX-FileCopyrightText: 2024-2026 The Korvex developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include "core/DialogTemplate.h"

#include <QPoint>
#include <QSize>
#include <QString>
#include <QWidget>
#include <cstdint>
#include <functional>
#include <map>

class QWidget;
class QFont;
class QDateTimeEdit;

namespace kx {

// Pixels per dialog unit for a font: x * avgCharWidth / 4, y * height / 8.
struct DialogUnits {
    double baseX = 6, baseY = 13;
    static DialogUnits ForFont(const QFont& font);
    int X(int du) const;
    int Y(int du) const;
};

// Makes the widget of one control when the owner wants its own class;
// nullptr falls back to the standard widget of the control's kind.
using ControlFactory = std::function<QWidget*(const ControlTemplate&, QWidget* parent)>;

// The controls of one built dialog, found by id.
class DialogControls {
public:
    QWidget* Item(int id) const;
    template <class T> T* Get(int id) const { return qobject_cast<T*>(Item(id)); }
    void Add(int id, QWidget* w) { items[id] = w; }

private:
    std::map<int, QWidget*> items;
};

// Object name given to every built control, so AnchorControls and tests can
// find a control by id.
QString ControlName(int id);
QWidget* FindControl(QWidget* parent, int id);

// Builds every control of the template as a child of host and resizes host
// to the template's client size. Returns the controls by id.
DialogControls BuildDialog(QWidget* host, const DialogTemplate& tpl, const ControlFactory& factory = {});

// A time picker's value as seconds since 1970 (UTC); the date part of what
// was set comes back unchanged, only the time of day is edited.
void SetPickerTime(QDateTimeEdit* picker, std::int64_t seconds);
std::int64_t PickerTime(const QDateTimeEdit* picker);

// Converts "desc|patterns|desc|patterns||" into Qt's filter form.
QString ConvertFilter(const QString& filter);

} // namespace kx
