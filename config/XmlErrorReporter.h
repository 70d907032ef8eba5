// SPDX-FileCopyrightText: 2024-2026 The Korvex developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Where a settings file that cannot be used is reported. The application
// hands in one that shows the error box; tests hand in a recorder.
#include <cstdio>
#include <string>

class IXmlErrorReporter {
public:
    virtual ~IXmlErrorReporter() = default;
    // text: what is wrong, where, and what became of the file.
    // caption: CXMLFile::kErrorCaption.
    virtual void ReportXmlError(const std::string& text, const std::string& caption) = 0;
};

// Writes the report to standard error: for tools without a window.
class StderrXmlErrors : public IXmlErrorReporter {
public:
    void ReportXmlError(const std::string& text, const std::string& caption) override
    {
        std::fprintf(stderr, "%s: %s\n", caption.c_str(), text.c_str());
    }
};
