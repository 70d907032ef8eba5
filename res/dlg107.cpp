// Settings page.
#include "res/Templates.h"
#include <iterator>
using namespace kx;
static const ControlTemplate c[] = {
    {1057, Ctl::GroupBox, "Normal", 5, 0, 367, 63, S_None},
    {1059, Ctl::CheckBox, "Auto Run at windows start ", 13, 18, 103, 10, S_None},
    {1060, Ctl::CheckBox, "Show/Hide use hot key \"Alt+F5\"", 13, 31, 119, 10, S_None},
    // Shown only where Alt+F5 cannot be had on this desktop.
    {1090, Ctl::Text, "Not available on this desktop: no X11 key grab, no global shortcuts portal.", 25, 43, 340, 10,
     S_None},
    {1058, Ctl::GroupBox, "Page", 5, 68, 367, 105, S_None},
    {1061, Ctl::CheckBox, "Alarm Clock Page", 13, 82, 71, 10, S_None},
    {1062, Ctl::CheckBox, "Hash Calculate Page", 13, 94, 81, 10, S_None},
    {1063, Ctl::CheckBox, "Delete File Page", 13, 106, 67, 10, S_None},
    {1064, Ctl::CheckBox, "Mini Player Page", 13, 119, 68, 10, S_None},
    {1089, Ctl::Button, "Apply", 13, 156, 50, 14, S_None},
};
const DialogTemplate res::kDlg107 = {107, "", 378, 235, c, int(std::size(c))};
