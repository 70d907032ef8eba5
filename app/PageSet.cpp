#include "app/PageSet.h"
#include "app/AppSettings.h"
#include "platform/Autostart.h"
#include "res/Templates.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QLabel>
#include <QPushButton>
#include <QTimer>

namespace {
const AnchorEntry kAnchors[] = {
    {1057, ANCHOR_SIZE_X, 100, 100},
    {1058, ANCHOR_SIZE_X, 100, 100},
};
const int kBoxes[] = {1059, 1060, 1061, 1062, 1063, 1064};
} // namespace

void SetAutoRun(bool on)
{
    const std::string exe = QCoreApplication::applicationFilePath().toStdString();
    kx::SetAutostartEntry(on, exe);  // results ignored: the box keeps the user's choice
}

CPageSet::CPageSet(QWidget* parent) : CPageBase(IDD_SET, parent)
{
    anchors.assign(std::begin(kAnchors), std::end(kAnchors));
    helpTopic = HelpTopic::Set;
}

void CPageSet::OnInitDialog()
{
    const AppSettingsRecord& s = AppSettings();
    autoRun = s.bStartUp;
    hotKey = s.bHotKey;
    timerPage = s.bTimer;
    hashPage = s.bHash;
    deletePage = s.bDelete;
    mediaPage = s.bMedia;
    UpdateData(false);
    ShowHotKeyAvailability();

    connect(Item<QCheckBox>(1059), &QCheckBox::clicked, this, [this] { OnAutoRun(); });
    connect(Item<QCheckBox>(1060), &QCheckBox::clicked, this, [this] { OnHotKey(); });
    for (int id : {1061, 1062, 1063, 1064})
        connect(Item<QCheckBox>(id), &QCheckBox::clicked, this, [this, id] { OnPageFlag(id); });
    connect(Item<QPushButton>(1089), &QPushButton::clicked, this, [this] { OnApply(); });
}

void CPageSet::SetHotKeyAvailable(bool available)
{
    hotKeyAvailable = available;
    ShowHotKeyAvailability();
}

void CPageSet::ShowHotKeyAvailability()
{
    QCheckBox* box = Item<QCheckBox>(1060);
    QWidget* note = GetDlgItem(1090);
    if (!box || !note)
        return; // not built yet: OnInitDialog shows it
    // The setting itself is kept: it applies again on a desktop that has the key.
    box->setEnabled(hotKeyAvailable);
    note->setVisible(!hotKeyAvailable);
}

void CPageSet::UpdateData(bool save)
{
    int* members[] = {&autoRun, &hotKey, &timerPage, &hashPage, &deletePage, &mediaPage};
    for (int i = 0; i < 6; ++i) {
        QCheckBox* box = Item<QCheckBox>(kBoxes[i]);
        if (save)
            *members[i] = box->isChecked() ? 1 : 0;
        else
            box->setChecked(*members[i] != 0);
    }
}

void CPageSet::OnAutoRun()
{
    UpdateData(true);
    SetAutoRun(autoRun != 0);
    AppSettings().bStartUp = autoRun;
}

void CPageSet::OnHotKey()
{
    UpdateData(true);
    AppSettings().bHotKey = hotKey;
}

void CPageSet::OnPageFlag(int control)
{
    UpdateData(true);
    AppSettingsRecord& s = AppSettings();
    switch (control) {
    case 1061: s.bTimer = timerPage; break;
    case 1062: s.bHash = hashPage; break;
    case 1063: s.bDelete = deletePage; break;
    case 1064: s.bMedia = mediaPage; break;
    default: break;
    }
}

void CPageSet::OnApply()
{
    // Posted: the main window's loop ends once this handler has returned.
    QTimer::singleShot(0, qApp, [] { QCoreApplication::exit(0); });
    RestartSelf();
}
