// Mini player page: transport buttons top left, options and volume top
// right, position and status across the middle, the play list below.
#include "res/Templates.h"
#include <iterator>
using namespace kx;
static const ControlTemplate c[] = {
    {1076, Ctl::GroupBox, "", 5, 0, 252, 30, S_None},
    {1074, Ctl::Button, "Open", 11, 10, 36, 14, S_None},
    {1036, Ctl::Button, "Start", 51, 10, 36, 14, S_None},
    {1038, Ctl::Button, "Pause", 91, 10, 36, 14, S_None},
    {1041, Ctl::Button, "<<", 131, 10, 36, 14, S_None},
    {1042, Ctl::Button, ">>", 171, 10, 36, 14, S_None},
    {1037, Ctl::Button, "Stop", 211, 10, 40, 14, S_None},
    {1079, Ctl::GroupBox, "", 261, 0, 80, 30, S_None},
    {1084, Ctl::CheckBox, "Repeat", 268, 7, 60, 10, S_None},
    {1085, Ctl::CheckBox, "Random", 268, 17, 60, 10, S_None},
    {1083, Ctl::Trackbar, "", 349, 3, 20, 66, S_Vertical | S_NoTicks},
    {-1, Ctl::GroupBox, "", 5, 32, 336, 40, S_None},
    {1082, Ctl::Trackbar, "", 10, 39, 326, 12, S_NoTicks},
    {1087, Ctl::Frame, "", 11, 53, 324, 14, S_Border},
    {1078, Ctl::GroupBox, "file list", 5, 74, 367, 157, S_None},
    {1066, Ctl::Button, "+", 346, 86, 22, 14, S_None},
    {1031, Ctl::Button, "--", 346, 104, 22, 14, S_None},
    {1032, Ctl::Button, "V", 346, 122, 22, 14, S_Hidden},
    {1077, Ctl::ListBox, "", 11, 86, 330, 140, S_VScroll},
};
const DialogTemplate res::kDlg113 = {113, "", 378, 235, c, int(std::size(c))};
