// Alarm clock page; its controls come with the alarm clock.
#include "res/Templates.h"
using namespace kx;
static const ControlTemplate c[] = {
    {-1, Ctl::Custom, "", 0, 0, 0, 0, S_Hidden},
};
const DialogTemplate res::kDlg109 = {109, "", 378, 235, c, 0};
