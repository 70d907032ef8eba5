#pragma once
// An empty page of a template's size, for a tool whose page is not built in.
#include "app/PageBase.h"

class CPlaceholderPage : public CPageBase {
    Q_OBJECT
public:
    CPlaceholderPage(int templateId, const char* topic, QWidget* parent) : CPageBase(templateId, parent)
    {
        helpTopic = topic;
    }
};
