// SPDX-FileCopyrightText: 2024-2026 The Korvex developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Settings-file errors of a test that expects none go to stderr.
#include "config/XmlErrorReporter.h"

inline IXmlErrorReporter& XmlErrorsToStderr()
{
    static StderrXmlErrors errors;
    return errors;
}
