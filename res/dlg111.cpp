// Match set dialog.
#include "res/Templates.h"
using namespace kx;
static const ControlTemplate c[] = {
    {-1, Ctl::Custom, "", 0, 0, 0, 0, S_Hidden},
};
const DialogTemplate res::kDlg111 = {111, "Match set", 316, 145, c, 0};
