// SPDX-FileCopyrightText: 2024-2026 The Korvex developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Where a settings file that cannot be used is reported. The application
// hands in one that shows the error box; tests hand in a recorder.
#include <string>

class IXmlErrorReporter {
public:
    virtual ~IXmlErrorReporter() = default;
    // text: what is wrong, where, and what became of the file.
    // caption: CXMLFile::kErrorCaption.
    virtual void ReportXmlError(const std::string& text, const std::string& caption) = 0;
};

// Writes the report to standard error: for tools without a window, and the
// default of a CXMLFile that is handed no reporter.
IXmlErrorReporter& XmlErrorsToStderr();
