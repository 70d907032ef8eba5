// SPDX-FileCopyrightText: 2024-2026 The Korvex developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/AppSettingsRecord.h"

#include <cstring>
#include <iterator>

namespace {
// Ties each setting's text name to its int member in AppSettingsRecord through a member pointer,
// with its default, so settings can be walked or looked up without naming members in code. Both
// functions hand out pointers into this one constant table, so callers must not free them.
const AppSettingKey kKeys[] = {
    {"bStartUp", &AppSettingsRecord::bStartUp, 0},
    {"bStartHide", &AppSettingsRecord::bStartHide, 0},
    {"bHotKey", &AppSettingsRecord::bHotKey, 0},
    {"crcnum", &AppSettingsRecord::crcnum, 0},
    {"md5num", &AppSettingsRecord::md5num, 0},
    {"delnum", &AppSettingsRecord::delnum, 0},
    {"setnum", &AppSettingsRecord::setnum, 0},
    {"aboutnum", &AppSettingsRecord::aboutnum, 0},
    {"bTimer", &AppSettingsRecord::bTimer, 1},
    {"bHash", &AppSettingsRecord::bHash, 1},
    {"bDelete", &AppSettingsRecord::bDelete, 1},
    {"bMedia", &AppSettingsRecord::bMedia, 1},
    // The settings and about pages cannot be switched off.
    {"bSet", &AppSettingsRecord::bSet, 1, true},
    {"bAbout", &AppSettingsRecord::bAbout, 1, true},
    {"hash_intype", &AppSettingsRecord::hash_intype, 0},
    {"hash_arith", &AppSettingsRecord::hash_arith, 0},
};
} // namespace

const AppSettingKey* AppSettingKeys(int* count)
{
    if (count)
        *count = int(std::size(kKeys));
    return kKeys;
}

// Scans from the front; strcmp makes case count, so "bset" does not find "bSet", and name must not
// be null.
const AppSettingKey* FindAppSettingKey(const char* name)
{
    for (const AppSettingKey& k : kKeys)
        if (std::strcmp(k.name, name) == 0)
            return &k;
    return nullptr;
}
