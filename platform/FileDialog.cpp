// SPDX-FileCopyrightText: 2024-2026 The Korvex developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/FileDialog.h"
#include "platform/DialogBuilder.h"

#include <QFileDialog>

namespace kx {

bool DesktopFileDialog::GetOpenFileNames(QWidget* owner, const OpenFileRequest& request,
                                         std::vector<std::string>& chosen)
{
    chosen.clear();
    QFileDialog dlg(owner, QString::fromStdString(request.title), QString::fromStdString(request.initialDir),
                    ConvertFilter(QString::fromStdString(request.filter)));
    dlg.setFileMode(request.multiple ? QFileDialog::ExistingFiles : QFileDialog::ExistingFile);
    dlg.setAcceptMode(QFileDialog::AcceptOpen);
    // A preset such as "(all files)" is a hint, not a file to select.
    if (!request.initialName.empty() && request.initialName.front() != '(')
        dlg.selectFile(QString::fromStdString(request.initialName));
    if (dlg.exec() != QDialog::Accepted)
        return false;
    for (const QString& f : dlg.selectedFiles())
        chosen.push_back(f.toStdString());
    return !chosen.empty();
}

} // namespace kx
