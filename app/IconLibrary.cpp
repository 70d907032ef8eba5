#include "app/IconLibrary.h"

#include <QImage>
#include <QLibrary>
#include <QPixmap>

const char* const CIconLibrary::kFileName = "libplosk.so";

CIconLibrary::CIconLibrary() = default;
CIconLibrary::~CIconLibrary() { Unload(); }

bool CIconLibrary::Load(const std::string& path)
{
    Unload();
    auto l = std::make_unique<QLibrary>(QString::fromStdString(path));
    if (!l->load())
        return false;
    draw = reinterpret_cast<int (*)(int, int, unsigned*)>(l->resolve("plosk_draw_icon"));
    if (!draw) {
        l->unload();
        return false;
    }
    lib = std::move(l);
    return true;
}

bool CIconLibrary::IsLoaded() const { return lib && draw; }

void CIconLibrary::Unload()
{
    draw = nullptr;
    cache.clear();
    if (lib)
        lib->unload();
    lib.reset();
}

QIcon CIconLibrary::Icon(int id) const
{
    if (!IsLoaded())
        return {};
    if (auto it = cache.constFind(id); it != cache.constEnd())
        return *it;
    QIcon icon;
    for (int size : {16, 22, 24, 32, 48, 64}) {
        QImage img(size, size, QImage::Format_ARGB32_Premultiplied);
        if (draw(id, size, reinterpret_cast<unsigned*>(img.bits())) != 0)
            return {};
        icon.addPixmap(QPixmap::fromImage(img));
    }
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
