// SPDX-FileCopyrightText: 2024-2026 The Korvex developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "about/PageAbout.h"
#include "about/HyperLink.h"
#include "platform/Icons.h"
#include "res/Templates.h"
#include "res/ids/AboutIds.h"

#include <QLabel>
#include <QPlainTextEdit>

using namespace AboutIds;

#ifndef KORVEX_COPYRIGHT
// A build can define this beforehand. The value must be a string literal, because QStringLiteral
// below accepts nothing else.
#define KORVEX_COPYRIGHT ""
#endif

namespace {
const AnchorEntry kAnchors[] = {
    {IDC_LINE, ANCHOR_SIZE_X, 100, 100},
    {IDC_NOTES, ANCHOR_SIZE_XY, 100, 100},
};
}

CPageAbout::CPageAbout(const kx::AppContext& context, QWidget* parent) : CPageBase(context, IDD_ABOUT, parent)
{
    anchors.assign(std::begin(kAnchors), std::end(kAnchors));
    helpTopic = kHelpTopic;
}

// Makes a control for the link alone and returns null for other ids. The parent widget owns the
// link; websiteLink just points to it, and must be set before OnInitDialog runs.
QWidget* CPageAbout::CreateControl(const kx::ControlTemplate& c, QWidget* parent)
{
    if (c.id == IDC_LINK) {
        websiteLink = new CHyperLink(UrlOpener(), Boxes(), parent);
        return websiteLink;
    }
    return nullptr;
}

std::string CPageAbout::FormatAboutText()
{
    const std::string terms = "Korvex is free software under the GNU General Public License, version 3\r\n"
                              "or any later version (GPL-3.0-or-later): you may share and change it\r\n"
                              "under its terms. It comes with no warranty, as far as the law allows.\r\n";
    const std::string update = std::string(53, '-') +
                               "\r\n"
                               "Thank you for using Korvex!\r\n"
                               "Please keep your copy up to date: new versions are\r\n"
                               "published at " +
                               std::string(WebSiteAddress()) +
                               " from time to time.\r\n"
                               "\r\n";
    char buf[1024];
    // The terms already end in a line break, so the bare \n between the parts yields an empty line
    // above the 53 dashes. Text beyond 1023 characters would be cut off.
    std::snprintf(buf, sizeof buf, "%s\n%s", terms.c_str(), update.c_str());
    return buf;
}

void CPageAbout::OnInitDialog()
{
    // The link is built before its geometry is known: take over again now.
    websiteLink->Attach();
    // Replaces both the address and the text that Attach settled on.
    websiteLink->SetAddress(WebSiteAddress());
    // Comes after Attach, which would put the mode back to UNDERLINE_HOVER.
    websiteLink->SetUnderlineMode(CHyperLink::UNDERLINE_ALWAYS);
    if (auto* icon = Item<QLabel>(IDC_LOGO))
        icon->setPixmap(kx::DrawnIcon(kx::Glyph::App).pixmap(32, 32));
    if (auto* copyright = Item<QLabel>(IDC_COPYRIGHT))
        copyright->setText(QStringLiteral(KORVEX_COPYRIGHT));
    // The member keeps its \r\n line ends; the conversion below touches only the copy shown in the
    // notes box.
    aboutText = FormatAboutText();
    QString shown = QString::fromStdString(aboutText);
    shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    Item<QPlainTextEdit>(IDC_NOTES)->setPlainText(shown);
}
