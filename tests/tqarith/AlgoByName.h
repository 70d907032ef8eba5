// SPDX-FileCopyrightText: 2024-2026 The Korvex developers
// SPDX-License-Identifier: GPL-3.0-or-later
// The engine's algorithm of a name as the known answers give it.
#pragma once

#include "tqarith/Digest.h"

#include <QString>

inline tqarith::Algo AlgoByName(const QString& name)
{
    for (int id = 1; id <= 16; ++id) {
        if (const char* n = tqarith::AlgoName(id); n && name == QLatin1String(n))
            return static_cast<tqarith::Algo>(id);
    }
    return static_cast<tqarith::Algo>(0);
}
