#pragma once
// The sixteen application settings of config/config.xml, section "SYSTEM".
// Every part reads and changes them in place through AppSettings(); the
// file is read and written by app/AppSettings.h.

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
};

// The keys in file order, with their defaults.
const AppSettingKey* AppSettingKeys(int* count);

// The one settings record of the running program.
AppSettingsRecord& AppSettings();
