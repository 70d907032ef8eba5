#include "app/PageSet.h"
#include "base/AppSettings.h"
#include "platform/Autostart.h"
#include "res/Templates.h"
#include "res/ids/SetIds.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QLabel>
#include <QPushButton>

using namespace SetIds;

namespace {
const AnchorEntry kAnchors[] = {
    {IDC_NORMAL_GROUP, ANCHOR_SIZE_X, 100, 100},
    {IDC_PAGE_GROUP, ANCHOR_SIZE_X, 100, 100},
};
const int kBoxes[] = {IDC_AUTO_RUN, IDC_HOT_KEY, IDC_TIMER_PAGE, IDC_HASH_PAGE, IDC_DELETE_PAGE, IDC_MEDIA_PAGE};
} // namespace

bool SetAutoRun(bool on, std::string* why)
{
    const std::string exe = QCoreApplication::applicationFilePath().toStdString();
    return kx::SetAutostartEntry(on, exe, why);
}

CPageSet::CPageSet(const kx::AppContext& context, QWidget* parent) : CPageBase(context, IDD_SET, parent)
{
    anchors.assign(std::begin(kAnchors), std::end(kAnchors));
    helpTopic = HelpTopic::Set;
}

void CPageSet::OnInitDialog()
{
    const AppSettingsRecord& s = Settings();
    autoRun = s.bStartUp;
    hotKey = s.bHotKey;
    timerPage = s.bTimer;
    hashPage = s.bHash;
    deletePage = s.bDelete;
    mediaPage = s.bMedia;
    UpdateData(false);
    ShowHotKeyAvailability();

    connect(Item<QCheckBox>(IDC_AUTO_RUN), &QCheckBox::clicked, this, [this] { OnAutoRun(); });
    connect(Item<QCheckBox>(IDC_HOT_KEY), &QCheckBox::clicked, this, [this] { OnHotKey(); });
    for (int id : {IDC_TIMER_PAGE, IDC_HASH_PAGE, IDC_DELETE_PAGE, IDC_MEDIA_PAGE})
        connect(Item<QCheckBox>(id), &QCheckBox::clicked, this, [this, id] { OnPageFlag(id); });
    connect(Item<QPushButton>(IDC_APPLY), &QPushButton::clicked, this, [this] { OnApply(); });
}

const char* const CPageSet::kHotKeyTakenText = "Alt+F5 is taken by another program";
const char* const CPageSet::kHotKeyUnsupportedText =
    "Not available on this desktop: no X11 key grab, no global shortcuts portal.";

void CPageSet::SetHotKeyState(HotKeyState state)
{
    hotKeyState = state;
    ShowHotKeyAvailability();
}

void CPageSet::ShowHotKeyAvailability()
{
    QCheckBox* box = Item<QCheckBox>(IDC_HOT_KEY);
    QWidget* note = GetDlgItem(IDC_HOT_KEY_NOTE);
    if (!box || !note)
        return; // not built yet: OnInitDialog shows it
    // The setting itself is kept: it applies again on a desktop that has the key.
    const bool available = hotKeyState == HotKeyState::Available;
    box->setEnabled(available);
    if (auto* label = qobject_cast<QLabel*>(note))
        label->setText(
            QString::fromUtf8(hotKeyState == HotKeyState::Taken ? kHotKeyTakenText : kHotKeyUnsupportedText));
    note->setVisible(!available);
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
    std::string why;
    if (!SetAutoRun(autoRun != 0, &why)) {
        // The box and the setting say what the next log-on will do.
        const std::string entry = kx::AutostartEntryPath();
        const std::string text =
            autoRun ? "Korvex cannot start at log-on: " + entry + " cannot be written (" + why + ")."
                    : "Korvex will still start at log-on: " + entry + " cannot be removed (" + why + ").";
        autoRun = autoRun ? 0 : 1;
        UpdateData(false);
        Settings().bStartUp = autoRun;
        MessageBox(this, text, "Info", kx::MB_ICONEXCLAMATION);
        return;
    }
    Settings().bStartUp = autoRun;
}

void CPageSet::OnHotKey()
{
    UpdateData(true);
    Settings().bHotKey = hotKey;
}

void CPageSet::OnPageFlag(int control)
{
    UpdateData(true);
    AppSettingsRecord& s = Settings();
    switch (control) {
    case IDC_TIMER_PAGE: s.bTimer = timerPage; break;
    case IDC_HASH_PAGE: s.bHash = hashPage; break;
    case IDC_DELETE_PAGE: s.bDelete = deletePage; break;
    case IDC_MEDIA_PAGE: s.bMedia = mediaPage; break;
    default: break;
    }
}

void CPageSet::OnApply()
{
    kx::Need(Context().application, "application").RequestRestart();
}
