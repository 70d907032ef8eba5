// Alarm clock page.
#include "res/Templates.h"
#include <iterator>
using namespace kx;
static const ControlTemplate c[] = {
    {1057, Ctl::GroupBox, "Time zone", 4, 0, 368, 116, S_None},
    {1037, Ctl::Edit, "", 10, 11, 303, 14, S_ReadOnly},
    {1038, Ctl::ListView, "", 10, 30, 303, 80, S_Border},
    {1040, Ctl::Button, "Add", 317, 66, 50, 14, S_None},
    {1039, Ctl::Button, "Delete", 317, 81, 50, 14, S_None},
    {1041, Ctl::Button, "Setting", 317, 96, 50, 14, S_Hidden},
    {1058, Ctl::GroupBox, "Alarm clock", 5, 121, 367, 85, S_None},
    {1043, Ctl::ListView, "", 10, 133, 303, 70, S_Border},
    {1047, Ctl::Button, "StopAlarm", 317, 144, 50, 14, S_None},
    {1044, Ctl::Button, "Add", 317, 159, 50, 14, S_None},
    {1045, Ctl::Button, "Delete", 317, 174, 50, 14, S_None},
    {1046, Ctl::Button, "Edit", 317, 189, 50, 14, S_None},
    {1042, Ctl::Edit, "", 10, 214, 303, 14, S_ReadOnly},
    {1048, Ctl::Button, "Setting", 317, 214, 50, 14, S_None},
};
const DialogTemplate res::kDlg109 = {109, "", 378, 235, c, int(std::size(c))};
