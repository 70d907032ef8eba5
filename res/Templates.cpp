#include "res/Templates.h"

const kx::DialogTemplate* FindDialogTemplate(int id)
{
    static const kx::DialogTemplate* const all[] = {
        &res::kDlg102, &res::kDlg103, &res::kDlg105, &res::kDlg106, &res::kDlg107,
        &res::kDlg109, &res::kDlg111, &res::kDlg112, &res::kDlg113,
    };
    for (const kx::DialogTemplate* t : all)
        if (t->id == id)
            return t;
    return nullptr;
}
