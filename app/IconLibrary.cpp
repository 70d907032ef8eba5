// SPDX-FileCopyrightText: 2024-2026 The Korvex developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/IconLibrary.h"

#include "core/Module.h"

#include <QIconEngine>
#include <QImage>
#include <QPainter>
#include <QPixmap>
#include <algorithm>

const char* const CIconLibrary::kFileName = "libplosk.so";

CIconLibrary::CIconLibrary() = default;
CIconLibrary::~CIconLibrary()
{
    Unload();
}

bool CIconLibrary::Load(const std::string& path)
{
    Unload();
    kx::Module lib = kx::Module::File(path);
    return lib.IsOpen() && lib.Symbol("plosk_draw_icon", draw);
}

bool CIconLibrary::IsLoaded() const
{
    return draw != nullptr;
}

void CIconLibrary::Unload()
{
    draw = nullptr;
    cache.clear();
}

namespace {
// A gauge image drawn by the library at the size it is shown: the tray asks
// for one size, and drawing every size at once cost milliseconds per image.
class GaugeEngine : public QIconEngine {
public:
    GaugeEngine(int (*draw)(int, int, unsigned*), int id) : draw(draw), id(id) {}
    QIconEngine* clone() const override { return new GaugeEngine(draw, id); }
    void paint(QPainter* p, const QRect& rect, QIcon::Mode mode, QIcon::State state) override
    {
        p->drawPixmap(rect, pixmap(rect.size(), mode, state));
    }
    QPixmap pixmap(const QSize& size, QIcon::Mode, QIcon::State) override
    {
        const int side = std::clamp(std::min(size.width(), size.height()), 8, 512);
        auto it = drawn.constFind(side);
        if (it != drawn.constEnd())
            return *it;
        QImage img(side, side, QImage::Format_ARGB32_Premultiplied);
        QPixmap pm;
        if (draw(id, side, reinterpret_cast<unsigned*>(img.bits())) == 0)
            pm = QPixmap::fromImage(img);
        drawn.insert(side, pm);
        return pm;
    }

private:
    int (*draw)(int, int, unsigned*);
    int id;
    QHash<int, QPixmap> drawn;
};
} // namespace

QIcon CIconLibrary::Icon(int id) const
{
    if (!IsLoaded())
        return {};
    if (auto it = cache.constFind(id); it != cache.constEnd())
        return *it;
    // The smallest size tells whether the library knows the id.
    QImage probe(16, 16, QImage::Format_ARGB32_Premultiplied);
    if (draw(id, 16, reinterpret_cast<unsigned*>(probe.bits())) != 0)
        return {};
    QIcon icon(new GaugeEngine(draw, id));
    cache.insert(id, icon);
    return icon;
}

int CpuIconId(int u)
{
    if (u == 100)
        return 112;
    if (u >= 1 && u <= 99)
        return 102 + u / 10;
    return 101;
}
