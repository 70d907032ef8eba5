// Delete file page.
#include "res/Templates.h"
#include <iterator>
using namespace kx;
static const ControlTemplate c[] = {
    {1049, Ctl::Text, "Select directory:", 5, 6, 71, 8, S_None},
    {1025, Ctl::TreeView, "", 5, 17, 368, 89, S_Border},
    {1050, Ctl::Text, "Match file name:", 5, 114, 181, 8, S_None},
    {1026, Ctl::DropDown, "", 5, 125, 314, 30, S_Sorted | S_VScroll},
    {1032, Ctl::Button, "SetMatch", 323, 125, 50, 14, S_None},
    {1063, Ctl::Text, "", 5, 141, 314, 13, S_None},
    {1030, Ctl::DefButton, "Search", 323, 141, 50, 14, S_None},
    {1065, Ctl::Text, "", 5, 158, 314, 13, S_None},
    {1031, Ctl::Button, "Delete", 323, 158, 50, 14, S_None},
    {1051, Ctl::CheckBox, "List filename", 5, 178, 55, 10, S_None},
    {1052, Ctl::CheckBox, "Move to Trash", 70, 178, 65, 10, S_None},
    {1027, Ctl::ListView, "", 5, 190, 368, 37, S_Border},
};
const DialogTemplate res::kDlg105 = {105, "", 378, 235, c, int(std::size(c))};
