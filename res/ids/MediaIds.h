// SPDX-FileCopyrightText: 2024-2026 The Korvex developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Control ids of the mini player page (template IDD_MEDIA).
namespace MediaIds {
enum : int {
    IDC_REMOVE = 1031,
    IDC_SHOW_HOST = 1032,
    IDC_START = 1036,
    IDC_STOP = 1037,
    IDC_PAUSE = 1038,
    IDC_PREVIOUS = 1041,
    IDC_NEXT = 1042,
    IDC_ADD = 1066,
    IDC_OPEN = 1074,
    IDC_TRANSPORT_GROUP = 1076,
    IDC_LIST = 1077,
    IDC_LIST_FRAME = 1078,
    IDC_OPTIONS_GROUP = 1079,
    IDC_POSITION = 1082,
    IDC_VOLUME = 1083,
    IDC_REPEAT = 1084,
    IDC_RANDOM = 1085,
    IDC_STATUS = 1087,
};
}
