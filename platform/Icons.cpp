// SPDX-FileCopyrightText: 2024-2026 The Korvex developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/Icons.h"

#include <QGuiApplication>
#include <QIconEngine>
#include <QPainter>
#include <QPainterPath>
#include <QPalette>
#include <QPixmapCache>
#include <QTransform>
#include <algorithm>

namespace kx {

namespace {

// Shapes are drawn on a 16 by 16 grid (the program's icon on 64 by 64),
// scaled to the size asked for.
class GlyphEngine : public QIconEngine {
public:
    explicit GlyphEngine(Glyph g) : glyph(g) {}

    // The glyph is the engine's whole state, so a new engine built from it is a full copy. The
    // caller owns the result.
    QIconEngine* clone() const override { return new GlyphEngine(glyph); }
    QString key() const override { return QStringLiteral("korvex-glyph"); }

    // Draws the glyph in the largest square that fits, centred in rect. The glyph functions change
    // pen, brush and font freely; the save and restore here keep that from reaching the caller's
    // painter.
    void paint(QPainter* p, const QRect& rect, QIcon::Mode mode, QIcon::State) override
    {
        p->save();
        p->setRenderHint(QPainter::Antialiasing);
        // Multiplied into the opacity already set, so a painter at 0.5 goes to 0.2 and not up to
        // 0.4.
        if (mode == QIcon::Disabled)
            p->setOpacity(p->opacity() * 0.4);
        const double grid = glyph == Glyph::App ? 64.0 : 16.0;
        const int side = std::min(rect.width(), rect.height());
        // The move comes before the scaling, so it counts in the caller's units. A 32 by 20 rect
        // at the origin gives side 20, a shift of 6 to the right and, on the 16 grid, a scale of
        // 1.25.
        p->translate(rect.x() + (rect.width() - side) / 2.0, rect.y() + (rect.height() - side) / 2.0);
        p->scale(side / grid, side / grid);
        Draw(*p);
        p->restore();
    }

    // The window manager gets the program's icon at these sizes and scales
    // it; with no list Qt draws it up to 128 pixels before the window shows.
    QList<QSize> availableSizes(QIcon::Mode, QIcon::State) override
    {
        if (glyph != Glyph::App)
            return {};
        return {{16, 16}, {32, 32}, {48, 48}, {64, 64}};
    }

    // The key holds what tells two drawings apart here: glyph, size and mode. Alarm at 16 by 16 in
    // normal mode is kx-glyph-1-16x16-0. The state is left out because paint ignores it.
    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override
    {
        // Toolbars ask again on every repaint.
        const QString cacheKey =
            QStringLiteral("kx-glyph-%1-%2x%3-%4").arg(int(glyph)).arg(size.width()).arg(size.height()).arg(int(mode));
        QPixmap pm;
        if (QPixmapCache::find(cacheKey, &pm))
            return pm;
        pm = QPixmap(size);
        // A new pixmap's contents are undefined, and the shapes don't cover the corners.
        pm.fill(Qt::transparent);
        {
            // The painter must end before the pixmap is cached and returned, hence the inner
            // block.
            QPainter p(&pm);
            paint(&p, QRect(QPoint(0, 0), size), mode, state);
        }
        // The cache may decline or later drop a pixmap; the result is ignored, as the next request
        // simply draws it again.
        QPixmapCache::insert(cacheKey, pm);
        return pm;
    }

private:
    void Draw(QPainter& p) const;

    Glyph glyph;
};

// Outline pen in the palette's window text colour, looked up on each call, so it needs the
// application object. Widths are in grid units: 1.0 on the 16 grid is 2 pixels in a 32 pixel icon.
QPen Ink(double width = 1.0)
{
    QPen pen(QGuiApplication::palette().color(QPalette::WindowText), width);
    pen.setCapStyle(Qt::RoundCap);
    pen.setJoinStyle(Qt::RoundJoin);
    return pen;
}

// The same round pen in a fixed colour, for shapes that don't take theirs from the palette.
QPen Line(QColor c, double width)
{
    QPen pen(c, width);
    pen.setCapStyle(Qt::RoundCap);
    pen.setJoinStyle(Qt::RoundJoin);
    return pen;
}

const QColor kBlue(0x34, 0x65, 0xa4);
const QColor kSky(0x72, 0x9f, 0xcf);
const QColor kGreen(0x4e, 0x9a, 0x06);
const QColor kRed(0xcc, 0x3b, 0x2b);
const QColor kGold(0xd4, 0xa0, 0x17);
const QColor kSteel(0xba, 0xbd, 0xb6);
const QColor kPaper(0xf4, 0xf7, 0xfa);

void Arrow(QPainter& p, bool down)
{
    QPolygonF shape({{8, 14.5}, {2, 8}, {5.5, 8}, {5.5, 1.5}, {10.5, 1.5}, {10.5, 8}, {14, 8}});
    // Qt applies the last call first: centre to the origin, quarter turn anticlockwise, then back.
    // The tip (8, 14.5) becomes (0, 6.5), then (6.5, 0), then (14.5, 8), pointing right.
    if (!down)
        shape = QTransform().translate(8, 8).rotate(-90).translate(-8, -8).map(shape);
    p.setPen(Line(kGreen.darker(140), 1));
    p.setBrush(kGreen);
    p.drawPolygon(shape);
}

void Badge(QPainter& p, const QString& letter)
{
    p.setPen(Line(kBlue.darker(140), 1));
    p.setBrush(kBlue);
    p.drawEllipse(QPointF(8, 8), 7, 7);
    QFont f = p.font();
    f.setBold(true);
    // Pixel size is scaled with the grid, so the letter keeps its proportion to the disc: 11 here
    // is 22 pixels in a 32 pixel icon.
    f.setPixelSize(11);
    p.setFont(f);
    p.setPen(Qt::white);
    p.drawText(QRectF(0, 0, 16, 16), Qt::AlignCenter, letter);
}

// The program's icon, on its 64 by 64 grid: a stopwatch.
void DrawApp(QPainter& p)
{
    const QColor deep(0x0d, 0x35, 0x50);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0x1f, 0x5f, 0x8b));
    p.drawRoundedRect(QRectF(3, 3, 58, 58), 12, 12);
    p.setBrush(kPaper);
    p.drawRoundedRect(QRectF(22, 6, 20, 6), 3, 3);
    p.setPen(Line(deep, 3));
    // The face is filled with the paper brush still set from the bar above it.
    p.drawEllipse(QPointF(32, 33), 20, 20);
    p.setPen(Line(deep, 4));
    p.drawLine(QPointF(32, 33), QPointF(32, 18));
    p.setPen(Line(QColor(0xe0, 0x53, 0x3d), 4));
    p.drawLine(QPointF(32, 33), QPointF(43, 39));
    p.setPen(Qt::NoPen);
    p.setBrush(deep);
    // Drawn last, so the hub covers the ends of both hands.
    p.drawEllipse(QPointF(32, 33), 3, 3);
}

void DrawAlarm(QPainter& p)
{
    p.setPen(Ink());
    p.setBrush(kRed);
    // Qt counts angles in sixteenths of a degree, anticlockwise from three o'clock. This half disc
    // runs from 45 to 225 degrees and so faces the upper left; the next runs from -45 to 135 and
    // faces the upper right.
    p.drawPie(QRectF(0.5, 0.5, 6, 6), 45 * 16, 180 * 16);
    p.drawPie(QRectF(9.5, 0.5, 6, 6), -45 * 16, 180 * 16);
    p.drawLine(QPointF(4.5, 13.5), QPointF(3, 15.5));
    p.drawLine(QPointF(11.5, 13.5), QPointF(13, 15.5));
    p.setBrush(kPaper);
    // The face goes over the bells and feet, hiding their inner ends.
    p.drawEllipse(QPointF(8, 9), 5.7, 5.7);
    p.setPen(Ink(1.3));
    p.drawLine(QPointF(8, 9), QPointF(8, 5.5));
    p.drawLine(QPointF(8, 9), QPointF(10.5, 10.5));
}

void DrawKey(QPainter& p)
{
    QPainterPath key;
    key.addEllipse(QPointF(4.5, 8), 3.5, 3.5);
    key.addRect(QRectF(7.5, 7, 8, 2.2));
    key.addRect(QRectF(11.5, 9, 1.6, 2.8));
    key.addRect(QRectF(13.9, 9, 1.6, 2));
    // The parts overlap (the bow reaches x = 8, the shaft starts at 7.5). Merging them leaves one
    // outline, with no pen lines across the joins.
    key = key.simplified();
    QPainterPath hole;
    hole.addEllipse(QPointF(3.8, 8), 1.1, 1.1);
    p.setPen(Line(kGold.darker(160), 0.9));
    p.setBrush(kGold);
    // The hole is cut out of the path instead of painted over, so the background shows through.
    p.drawPath(key.subtracted(hole));
}

void DrawTrash(QPainter& p)
{
    p.setPen(Ink());
    p.setBrush(kSteel);
    p.drawPolygon(QPolygonF({{3.5, 4.5}, {12.5, 4.5}, {11.5, 15}, {4.5, 15}}));
    p.drawLine(QPointF(6.3, 6.8), QPointF(6.6, 12.8));
    p.drawLine(QPointF(8, 6.8), QPointF(8, 12.8));
    p.drawLine(QPointF(9.7, 6.8), QPointF(9.4, 12.8));
    // The steel brush would otherwise fill the handle, which is an outline only.
    p.setBrush(Qt::NoBrush);
    p.drawRect(QRectF(6, 1.5, 4, 2));
    p.setPen(Ink(1.4));
    p.drawLine(QPointF(2, 3.7), QPointF(14, 3.7));
}

void DrawNote(QPainter& p)
{
    p.setPen(Qt::NoPen);
    p.setBrush(kBlue);
    p.drawEllipse(QPointF(4.5, 12.5), 2.4, 1.8);
    p.drawEllipse(QPointF(11.5, 11), 2.4, 1.8);
    p.drawPolygon(QPolygonF({{6.1, 3.8}, {13.9, 1.5}, {13.9, 4}, {6.1, 6.3}}));
    p.setPen(Line(kBlue, 1.2));
    p.drawLine(QPointF(6.3, 12.3), QPointF(6.3, 4.5));
    p.drawLine(QPointF(13.3, 10.8), QPointF(13.3, 2.5));
}

void DrawGear(QPainter& p)
{
    QPainterPath gear;
    gear.addEllipse(QPointF(8, 8), 5, 5);
    for (int i = 0; i < 8; ++i) {
        QPainterPath tooth;
        tooth.addRect(QRectF(6.8, 0.8, 2.4, 3.5));
        // Each turn starts from the same upright tooth: i = 2 turns it 90 degrees, from the top to
        // three o'clock. The tooth reaches down to y = 4.3, past the body's edge at y = 3, so the
        // union is one shape with a single outline.
        gear |= QTransform().translate(8, 8).rotate(45.0 * i).translate(-8, -8).map(tooth);
    }
    QPainterPath hole;
    hole.addEllipse(QPointF(8, 8), 2.2, 2.2);
    p.setPen(Ink(0.8));
    p.setBrush(QColor(0x88, 0x8a, 0x85));
    p.drawPath(gear.subtracted(hole));
}

void DrawRestore(QPainter& p)
{
    p.setPen(Ink());
    p.setBrush(kPaper);
    p.drawRect(QRectF(5.5, 1.5, 9, 7.5));
    // The second window is drawn later and so lies in front. The first one's title bar ends at y =
    // 3.5, above this window, so both bars can be filled last.
    p.drawRect(QRectF(1.5, 6.5, 9, 8));
    p.setPen(Qt::NoPen);
    p.setBrush(kBlue);
    p.drawRect(QRectF(5.5, 1.5, 9, 2));
    p.drawRect(QRectF(1.5, 6.5, 9, 2));
}

void DrawGlobe(QPainter& p)
{
    p.setPen(Ink());
    p.setBrush(kSky);
    p.drawEllipse(QPointF(8, 8), 6.5, 6.5);
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(QPointF(8, 8), 3, 6.5);
    p.drawLine(QPointF(1.5, 8), QPointF(14.5, 8));
    // At this height the circle is about 5.7 to either side of the centre; the line stops at 5.2,
    // inside the outline.
    p.drawLine(QPointF(2.8, 4.8), QPointF(13.2, 4.8));
    p.drawLine(QPointF(2.8, 11.2), QPointF(13.2, 11.2));
}

void DrawComputer(QPainter& p)
{
    p.setPen(Ink());
    p.setBrush(kSteel);
    p.drawRoundedRect(QRectF(1.5, 2, 13, 9.5), 1, 1);
    p.drawRect(QRectF(6.5, 11.5, 3, 2));
    p.drawLine(QPointF(4, 14.5), QPointF(12, 14.5));
    p.setPen(Qt::NoPen);
    p.setBrush(kBlue);
    p.drawRect(QRectF(3, 3.5, 10, 6.5));
}

void DrawDrive(QPainter& p)
{
    p.setPen(Ink());
    p.setBrush(kSteel);
    p.drawRoundedRect(QRectF(1.5, 5, 13, 6.5), 1.5, 1.5);
    p.drawLine(QPointF(3.5, 8.3), QPointF(9, 8.3));
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0x73, 0xd2, 0x16));
    p.drawEllipse(QPointF(12, 8.3), 1, 1);
}

void DrawDesktop(QPainter& p)
{
    p.setPen(Ink());
    p.setBrush(kSky);
    p.drawRect(QRectF(1.5, 2.5, 13, 11));
    p.setBrush(QColor(0x55, 0x57, 0x53));
    p.drawRect(QRectF(1.5, 11.5, 13, 2));
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::white);
    p.drawRect(QRectF(3.5, 4.5, 2, 2));
    p.drawRect(QRectF(3.5, 7.5, 2, 2));
}

void DrawFolder(QPainter& p)
{
    const QColor edge(0x8f, 0x59, 0x02);
    p.setPen(Line(edge, 1));
    p.setBrush(QColor(0xe9, 0xb9, 0x6e));
    p.drawPolygon(QPolygonF({{1.5, 3}, {6, 3}, {7.5, 4.5}, {14.5, 4.5}, {14.5, 13.5}, {1.5, 13.5}}));
    p.setBrush(QColor(0xfc, 0xaf, 0x3e));
    p.drawRect(QRectF(1.5, 6.5, 13, 7));
}

void GlyphEngine::Draw(QPainter& p) const
{
    // There is no default: a glyph added to the enum needs a case here, or its icon stays
    // transparent.
    switch (glyph) {
    case Glyph::App: DrawApp(p); break;
    case Glyph::Alarm: DrawAlarm(p); break;
    case Glyph::Key: DrawKey(p); break;
    case Glyph::Trash: DrawTrash(p); break;
    case Glyph::Note: DrawNote(p); break;
    case Glyph::Gear: DrawGear(p); break;
    case Glyph::Info: Badge(p, QStringLiteral("i")); break;
    case Glyph::Help: Badge(p, QStringLiteral("?")); break;
    case Glyph::ArrowDown: Arrow(p, true); break;
    case Glyph::ArrowRight: Arrow(p, false); break;
    case Glyph::Restore: DrawRestore(p); break;
    case Glyph::Globe: DrawGlobe(p); break;
    case Glyph::Computer: DrawComputer(p); break;
    case Glyph::Drive: DrawDrive(p); break;
    case Glyph::Desktop: DrawDesktop(p); break;
    case Glyph::Folder: DrawFolder(p); break;
    }
}

} // namespace

QIcon DrawnIcon(Glyph glyph)
{
    // QIcon takes ownership of the engine.
    return QIcon(new GlyphEngine(glyph));
}

QIcon DesktopIcon(const char* themeName, Glyph glyph)
{
    const QString theme = QIcon::themeName();
    if (theme.isEmpty() || theme == QLatin1String("hicolor"))
        return DrawnIcon(glyph);
    // The drawn icon is the fallback for a name the theme lacks.
    return QIcon::fromTheme(QString::fromLatin1(themeName), DrawnIcon(glyph));
}

} // namespace kx
