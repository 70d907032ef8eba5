// Hash page. The "Compare:" row (1080-1082) sits in the group under the digest.
#include "res/Templates.h"
#include <iterator>
using namespace kx;
static const ControlTemplate c[] = {
    {1057, Ctl::GroupBox, "Calculate MD5", 4, 0, 368, 90, S_None},
    {1059, Ctl::Text, "Type:", 12, 17, 41, 8, S_None},
    {1034, Ctl::DropList, "", 58, 15, 61, 30, S_VScroll},
    {1056, Ctl::Text, "Arithmetic:", 181, 17, 46, 8, S_None},
    {1031, Ctl::DropList, "", 227, 15, 60, 30, S_VScroll},
    {1052, Ctl::Text, "FileName:", 12, 38, 42, 8, S_None},
    {1032, Ctl::Edit, "", 58, 35, 279, 14, S_None},
    {1019, Ctl::Button, "...", 345, 35, 21, 14, S_None},
    {1053, Ctl::Text, "MD5:", 12, 60, 42, 8, S_None},
    {1033, Ctl::Edit, "", 58, 57, 279, 14, S_ReadOnly},
    {1080, Ctl::Text, "Compare:", 12, 77, 42, 8, S_None},
    {1081, Ctl::Edit, "", 58, 74, 184, 14, S_None},
    {1082, Ctl::Text, "", 248, 77, 118, 8, S_None},
    {1062, Ctl::Text, "", 4, 95, 314, 13, S_None},
    {1036, Ctl::Button, "Start", 322, 94, 50, 14, S_None},
};
const DialogTemplate res::kDlg106 = {106, "", 378, 218, c, int(std::size(c))};
