#include "res/Templates.h"

const kx::DialogTemplate* FindDialogTemplate(int id)
{
    for (int i = 0; i < res::kTemplateCount; ++i)
        if (res::kTemplates[i].tpl->id == id)
            return res::kTemplates[i].tpl;
    return nullptr;
}
