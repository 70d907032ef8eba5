#pragma once
#include "core/DialogTemplate.h"

// Dialog template ids.
enum {
    IDD_MAIN = 102,
    IDD_ABOUT = 103,
    IDD_ALARM_SET = 104,
    IDD_DELFILE = 105,
    IDD_HASH = 106,
    IDD_SET = 107,
    IDD_TIMER_SET = 108,
    IDD_TIME = 109,
    IDD_TIMEZONE = 110,
    IDD_MATCH_SET = 111,
    IDD_MATCH_EDIT = 112,
    IDD_MEDIA = 113,
    IDD_MEDIA_HOST = 114,
};

// The template with that id, or nullptr.
const kx::DialogTemplate* FindDialogTemplate(int id);

// Each template is defined in its own dlgNNN.cpp.
namespace res {
extern const kx::DialogTemplate kDlg102, kDlg103, kDlg105, kDlg106, kDlg107, kDlg109,
    kDlg111, kDlg112, kDlg113;
}
