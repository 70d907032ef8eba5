#pragma once
// The about page: icon, version, copyright, the web address as a link and
// the distribution notice.
#include "base/PageBase.h"

class CHyperLink;

class CPageAbout : public CPageBase {
    Q_OBJECT
public:
    CPageAbout(const kx::AppContext& context, QWidget* parent);
    CHyperLink* websiteLink = nullptr;
    std::string aboutText;
    static std::string FormatAboutText();

protected:
    void OnInitDialog() override;
    QWidget* CreateControl(const kx::ControlTemplate& c, QWidget* parent) override;
};
