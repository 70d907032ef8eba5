// Match edit dialog.
#include "res/Templates.h"
using namespace kx;
static const ControlTemplate c[] = {
    {-1, Ctl::Custom, "", 0, 0, 0, 0, S_Hidden},
};
const DialogTemplate res::kDlg112 = {112, "Match edit", 286, 51, c, 0};
