// About page.
#include "res/Templates.h"
#include <iterator>
using namespace kx;
static const ControlTemplate c[] = {
    {1003, Ctl::Icon, "", 10, 10, 24, 24, S_None},
    {1004, Ctl::Text, "Korvex version1.13", 42, 10, 200, 9, S_None},
    {1007, Ctl::Text, "", 42, 22, 300, 9, S_None},
    {1006, Ctl::Text, "Website:", 42, 34, 34, 9, S_None},
    {1005, Ctl::Text, "", 78, 34, 150, 9, S_None},
    {1008, Ctl::EtchedLine, "", 7, 50, 341, 2, S_None},
    {1002, Ctl::Edit, "", 7, 57, 341, 154, S_MultiLine | S_ReadOnly | S_HScroll | S_Border},
};
const DialogTemplate res::kDlg103 = {103, "", 355, 218, c, int(std::size(c))};
