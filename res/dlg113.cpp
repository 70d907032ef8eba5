// Mini player page; its controls come with the player.
#include "res/Templates.h"
using namespace kx;
static const ControlTemplate c[] = {
    {-1, Ctl::Custom, "", 0, 0, 0, 0, S_Hidden},
};
const DialogTemplate res::kDlg113 = {113, "", 378, 235, c, 0};
