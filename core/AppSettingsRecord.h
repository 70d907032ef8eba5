// SPDX-FileCopyrightText: 2024-2026 The Korvex developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The sixteen application settings of config/config.xml, section "SYSTEM".
// The application owns the one record of a run and hands it to every page
// in its context; the file is read and written by base/AppSettings.h.

struct AppSettingsRecord {
    int bStartUp = 0;
    int bStartHide = 0;
    int bHotKey = 0;
    int crcnum = 0;
    int md5num = 0;
    int delnum = 0;
    int setnum = 0;
    int aboutnum = 0;
    int bTimer = 0;
    int bHash = 0;
    int bDelete = 0;
    int bMedia = 0;
    int bSet = 0;
    int bAbout = 0;
    int hash_intype = 0;
    int hash_arith = 0;
};

struct AppSettingKey {
    const char* name;
    int AppSettingsRecord::*field;
    int defaultValue;
    bool fixed = false; // always the default, whatever the file says
};

// The keys in file order, with their defaults.
const AppSettingKey* AppSettingKeys(int* count);
// The key of that name, or null.
const AppSettingKey* FindAppSettingKey(const char* name);
