// SPDX-FileCopyrightText: 2024-2026 The Korvex developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Opens an address or a local file in the desktop's default application,
// never through a shell command line. Whatever opens addresses takes an
// IUrlOpener (tests hand in a recorder); DesktopUrlOpener is the real one.
#include <string>

namespace kx {

// Launch results in the classic form: above 32 = opened; else an error code
// (2 = file not found, 31 = no application for it).
enum { OPEN_OK = 33, OPEN_FILE_NOT_FOUND = 2, OPEN_NO_ASSOCIATION = 31 };

class IUrlOpener {
public:
    virtual ~IUrlOpener() = default;
    virtual int Open(const std::string& address) = 0;
};

class DesktopUrlOpener : public IUrlOpener {
public:
    int Open(const std::string& address) override;
};

} // namespace kx
