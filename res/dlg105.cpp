// Delete file page.
#include "res/Templates.h"
using namespace kx;
static const ControlTemplate c[] = {
    {-1, Ctl::Custom, "", 0, 0, 0, 0, S_Hidden},
};
const DialogTemplate res::kDlg105 = {105, "", 378, 235, c, 0};
