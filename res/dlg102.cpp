// Main window.
#include "res/Templates.h"
#include <iterator>
using namespace kx;
static const ControlTemplate c[] = {
    {1000, Ctl::Custom, "IDC_STATIC_MINI", 0, 0, 437, 18, S_None},
    {1001, Ctl::Custom, "IDC_STATIC_FRAME", 5, 20, 425, 228, S_None},
};
const DialogTemplate res::kDlg102 = {102, "Korvex", 437, 254, c, int(std::size(c))};
