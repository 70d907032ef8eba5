// SPDX-FileCopyrightText: 2024-2026 The Korvex developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/KorvexDlg.h"
#include "app/IconLibrary.h"
#include "base/AppSettings.h"
#include "platform/HotKey.h"
#include "platform/Icons.h"
#include "res/Templates.h"
#include "res/ids/MainIds.h"

#include <QApplication>
#include <QCloseEvent>
#include <QCursor>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QSplitter>
#include <QVBoxLayout>
#include <QWindow>
#include <algorithm>

using namespace MainIds;

namespace {
const AnchorEntry kAnchors[] = {
    {IDC_STATIC_MINI, ANCHOR_SIZE_X, 100, 100},
    {IDC_STATIC_FRAME, ANCHOR_SIZE_XY, 100, 100},
};

QString padTitle(const char* title)
{
    return QString::asprintf("%-200s", title);
}

// The command bar's images: the desktop's icons, or Korvex's own.
QIcon barImage(const char* themeName, kx::Glyph glyph)
{
    return kx::DesktopIcon(themeName, glyph);
}
} // namespace

CKorvexDlg::CKorvexDlg(CIconLibrary* iconLib, const kx::AppContext& ctx, PageTable rows, ShortcutPortalFactory portals,
                       QWidget* parent)
    : QWidget(parent, Qt::Window), icons(iconLib), context(ctx), table(std::move(rows)), pages(table.size()),
      hotKeys(*this, std::move(portals), kx::Need(ctx.hotKey, "hot key availability"),
              [this] { OnHotKey(kx::MOD_ALT, kx::VK_F5); }),
      showWatch(*this), minimizeWithoutTray(!QGuiApplication::platformName().startsWith(QLatin1String("wayland")))
{
    setWindowIcon(kx::DrawnIcon(kx::Glyph::App));
    setAttribute(Qt::WA_DeleteOnClose, false);
}

CKorvexDlg::~CKorvexDlg()
{
    cpuTimer.stop();
    tray.Remove();
}

void CKorvexDlg::OnInitDialog()
{
    // The pages come first: the first view's page has the most controls to
    // make, which needs no font, and the first font is still being read on
    // another thread (main.cpp) when we get here. The sheet joins the layout
    // below.
    sheet = new CGuiSheet(this);
    MakePages();
    const kx::DialogTemplate* tpl = FindDialogTemplate(IDD_MAIN);
    controls = kx::BuildDialog(this, *tpl);
    BuildLayout();

    cpuTimer.setInterval(900);
    connect(&cpuTimer, &QTimer::timeout, this, &CKorvexDlg::RefreshCpuDisplay);
    cpuTimer.start();
}

void CKorvexDlg::BuildLayout()
{
    setMinimumSize(size());
    clientWidth = width();
    clientHeight = height();

    QWidget* frame = controls.Item(IDC_STATIC_FRAME);
    BuildNavigation(frame);
    FitLargestPage(frame);
    BuildCommandStrip(controls.Item(IDC_STATIC_MINI));

    // Ctrl+Numpad1..6 choose the pages, Ctrl+Numpad0 hides the window. Real
    // X11 key events do not always carry the keypad flag a shortcut would
    // need, so the keys are matched here, by their keysym too.
    qApp->installEventFilter(this);
}

void CKorvexDlg::BuildNavigation(QWidget* frame)
{
    splitter = new QSplitter(Qt::Horizontal, frame);
    splitter->setChildrenCollapsible(false);
    auto* frameLayout = new QVBoxLayout(frame);
    frameLayout->setContentsMargins(0, 0, 0, 0);
    frameLayout->addWidget(splitter);

    folder = new CGuiFolder(splitter);
    auto* tools = new CGuiPanelAccess;
    auto* config = new CGuiPanelAccess;
    tools->setObjectName(QStringLiteral("panelTools"));
    config->setObjectName(QStringLiteral("panelConfig"));
    const AppSettingsRecord& s = Settings();
    for (const PageRow& row : table) {
        if (!row.On(s))
            continue;
        CGuiPanelAccess* panel = row.tools ? tools : config;
        panel->AddButton(row.command, barImage(row.image.themeName, row.image.glyph), QString::fromLatin1(row.caption));
    }
    connect(tools, &CGuiPanelAccess::Command, this, &CKorvexDlg::OnCommand);
    connect(config, &CGuiPanelAccess::Command, this, &CKorvexDlg::OnCommand);
    folder->AddFolder(tools, QStringLiteral("Tools"));
    folder->AddFolder(config, QStringLiteral("Config"));

    for (CPageBase* p : pages)
        sheet->AddPage(p);
    sheet->SetActivePage(pages.empty() ? nullptr : pages.front());
    OpenFolderOfShownPage();

    splitter->addWidget(folder);
    splitter->addWidget(sheet);
    splitter->setStretchFactor(1, 1);
    splitter->resize(frame->size()); // the layout runs only when shown
    SetNavWidth(110);
}

// The navigation bar is wider than the template left room for: grow the
// window so the largest page fits at its designed size instead of being cut
// at the right.
void CKorvexDlg::FitLargestPage(const QWidget* frame)
{
    int pageWidth = 0, pageHeight = 0;
    for (CPageBase* p : sheet->Pages()) {
        const QSize design = p->DesignSize();
        pageWidth = std::max(pageWidth, design.width());
        pageHeight = std::max(pageHeight, design.height());
    }
    const QSize grow(std::max(0, pageWidth - (frame->width() - NavWidth() - splitter->handleWidth())),
                     std::max(0, pageHeight - frame->height()));
    if (!grow.isNull()) {
        resize(size() + grow);
        setMinimumSize(size());
    }
}

void CKorvexDlg::BuildCommandStrip(QWidget* strip)
{
    auto* stripLayout = new QHBoxLayout(strip);
    stripLayout->setContentsMargins(0, 0, 0, 0);
    stripLayout->setSpacing(0);
    commandBar = new CGuiMiniTool(strip);
    titleBar = new CGuiMiniTool(strip);
    commandBar->setFixedWidth(240);
    stripLayout->addWidget(commandBar);
    stripLayout->addWidget(titleBar, 1);
    using kx::Glyph;
    commandBar->AddButton(barImage("go-down", Glyph::ArrowDown), ID_BACK, QStringLiteral("Back  "),
                          QStringLiteral("Back ground"));
    commandBar->AddButton(barImage("view-restore", Glyph::Restore), ID_SIZE, QStringLiteral("Size  "),
                          QStringLiteral("Size"));
    commandBar->AddButton(barImage("help-contents", Glyph::Help), ID_HELP, QStringLiteral("Help  "),
                          QStringLiteral("Help"));
    commandBar->AddButton(barImage("internet-web-browser", Glyph::Globe), ID_WEB, QStringLiteral("Web   "),
                          QStringLiteral("Website"));
    titleBar->AddButton(barImage("go-next", Glyph::ArrowRight), ID_TITLE, QStringLiteral("Title  "),
                        QStringLiteral("Title"), true);
    TitleButton()->SetCaption(padTitle(table.empty() ? "" : table.front().title));
    // The title names the page shown; it does nothing when pressed, so the
    // keyboard and a screen reader pass it by, and do not meet the page's
    // name twice (its navigation button has it too).
    TitleButton()->setFocusPolicy(Qt::NoFocus);
    connect(commandBar, &CGuiMiniTool::Command, this, &CKorvexDlg::OnCommand);
}

void CKorvexDlg::MakePages()
{
    std::vector<size_t> order(table.size());
    for (size_t i = 0; i < order.size(); ++i)
        order[i] = i;
    std::stable_sort(order.begin(), order.end(),
                     [this](size_t a, size_t b) { return table[a].makeOrder < table[b].makeOrder; });
    for (size_t i : order)
        pages[i] = MakePage(table[i]);
}

CPageBase* CKorvexDlg::MakePage(const PageRow& row)
{
    if (!row.On(Settings()) || !row.make)
        return nullptr;
    CPageBase* page = row.make(context, sheet);
    if (!page)
        return nullptr;
    // The pages that work while hidden (alarms, playback) are built now; the
    // others when first shown, so the first view waits for none of them.
    if (!(row.atStart ? page->Create() : page->CanCreate())) {
        delete page; // no controls to run on: leave the page out
        page = nullptr;
    }
    return page;
}

const PageRow* CKorvexDlg::Row(int command) const
{
    for (const PageRow& row : table)
        if (row.command == command)
            return &row;
    return nullptr;
}

CPageBase* CKorvexDlg::Page(int command) const
{
    for (size_t i = 0; i < table.size(); ++i)
        if (table[i].command == command)
            return pages[i];
    return nullptr;
}

CGuiToolButton* CKorvexDlg::TitleButton() const
{
    return titleBar ? titleBar->FindButton(ID_TITLE) : nullptr;
}

int CKorvexDlg::NavWidth() const
{
    return splitter ? splitter->sizes().value(0) : 0;
}

void CKorvexDlg::SetNavWidth(int w)
{
    if (!splitter)
        return;
    const int total = std::max(splitter->width(), w + splitter->handleWidth() + 1);
    w = std::min(w, total);
    splitter->setSizes({w, std::max(1, total - w - splitter->handleWidth())});
}

void CKorvexDlg::AddDesktopHooks()
{
    tray.AddTrayIcon(this, windowIcon(), [this](unsigned id, unsigned msg) { OnTrayNotification(id, msg); });
    if (icons)
        tray.SetImage(icons->Icon(101));
    hotKeys.Start();
}

int CKorvexDlg::DoModal()
{
    show();
    // The tray icon and the hot key come once the window is up: both are
    // round trips to the desktop the first view does not need.
    QTimer::singleShot(0, this, [this] {
        if (loop)
            AddDesktopHooks();
    });
    QEventLoop l;
    loop = &l;
    if (!ended)
        l.exec();
    loop = nullptr;
    showWatch.Stop();
    stateAtEnd = CurrentState();
    hide();
    ClosePages();
    return result;
}

void CKorvexDlg::ClosePages()
{
    if (pagesClosed || !sheet)
        return;
    pagesClosed = true;
    sheet->ClosePages();
}

void CKorvexDlg::EndDialog(int r)
{
    result = r;
    ended = true;
    if (loop)
        loop->exit(r);
}

void CKorvexDlg::OnCommand(int id)
{
    if (id >= ID_ACCEL_FIRST && id <= ID_ACCEL_LAST) {
        const size_t row = size_t(id - ID_ACCEL_FIRST);
        if (row < table.size())
            ShowPage(table[row].command);
        return;
    }
    if (Row(id)) {
        ShowPage(id);
        return;
    }
    for (const PageRow& row : table)
        if (row.trayCommand && row.trayCommand == id) {
            ShowMainWindow();
            folder->SelectFolder(row.tools ? 0 : 1);
            ShowPage(row.command);
            return;
        }
    switch (id) {
    case ID_BACK:
    case ID_ACCEL_BACK: HideToTray(); break;
    case ID_SIZE: SetNavWidth(NavWidth() > 9 ? 5 : 110); break;
    case ID_HELP: ShowHelpForPage(); break;
    case ID_WEB: OpenWebSite(UrlOpener()); break;
    case ID_TRAY_SHOW: ShowMainWindow(); break;
    case ID_TRAY_EXIT:
        tray.Remove();
        EndDialog(kx::IDCANCEL);
        break;
    default: break;
    }
}

void CKorvexDlg::ShowPage(int command)
{
    const PageRow* info = Row(command);
    if (!info)
        return;
    currentPage = info->number;
    // A disabled page has no object: the container keeps the page it shows.
    sheet->SetActivePage(Page(command));
    RestoreKeptTexts();
    OpenFolderOfShownPage();
    if (CGuiToolButton* title = TitleButton())
        title->SetCaption(padTitle(info->title));
    titleBar->update();
}

namespace {
// The boxes of a template whose typed text is kept over a restart.
template <class F> void ForKeptBoxes(int templateId, QWidget* page, F f)
{
    const kx::DialogTemplate* tpl = FindDialogTemplate(templateId);
    for (int i = 0; tpl && i < tpl->count; ++i)
        if (tpl->controls[i].style & kx::S_KeepOnRestart)
            if (auto* box = qobject_cast<QLineEdit*>(kx::FindControl(page, tpl->controls[i].id)))
                f(tpl->controls[i].id, box);
}
} // namespace

RestartState CKorvexDlg::CurrentState() const
{
    RestartState s;
    // Where move() and resize() put it back: the frame's corner, the
    // client's size.
    s.maximized = isMaximized();
    const QRect normal = s.maximized ? normalGeometry() : QRect(pos(), size());
    s.frame = normal;
    for (const PageRow& row : table)
        if (row.number == currentPage && Page(row.command))
            s.page = row.command;
    for (size_t i = 0; i < table.size(); ++i)
        if (pages[i] && pages[i]->IsCreated())
            ForKeptBoxes(table[i].templateId, pages[i], [&](int id, QLineEdit* box) {
                if (!box->text().isEmpty())
                    s.texts.push_back({table[i].templateId, id, box->text()});
            });
    // Texts of pages that were never built in this run go on as they came.
    s.texts.insert(s.texts.end(), keptTexts.begin(), keptTexts.end());
    return s;
}

void CKorvexDlg::Restore(const RestartState& state)
{
    if (!state.frame.isEmpty()) {
        resize(state.frame.size().expandedTo(minimumSize()));
        move(state.frame.topLeft());
    }
    if (state.maximized)
        setWindowState(windowState() | Qt::WindowMaximized);
    keptTexts.clear();
    for (const KeptText& t : state.texts) {
        const kx::DialogTemplate* tpl = FindDialogTemplate(t.templateId);
        for (int i = 0; tpl && i < tpl->count; ++i)
            if (tpl->controls[i].id == t.controlId && (tpl->controls[i].style & kx::S_KeepOnRestart))
                keptTexts.push_back(t);
    }
    if (state.page && Page(state.page))
        ShowPage(state.page);
    else
        RestoreKeptTexts();
}

void CKorvexDlg::RestoreKeptTexts()
{
    for (size_t i = 0; i < table.size() && !keptTexts.empty(); ++i) {
        if (!pages[i] || !pages[i]->IsCreated())
            continue;
        ForKeptBoxes(table[i].templateId, pages[i], [&](int id, QLineEdit* box) {
            for (auto it = keptTexts.begin(); it != keptTexts.end(); ++it)
                if (it->templateId == table[i].templateId && it->controlId == id) {
                    box->setText(it->text); // as if typed: the page reacts as it does to typing
                    keptTexts.erase(it);
                    break;
                }
        });
    }
}

void CKorvexDlg::OpenFolderOfShownPage()
{
    // The navigation bar shows where the page is: a user sees the button of
    // the page in front of them, and its neighbours.
    CPageBase* shown = sheet ? sheet->ActivePage() : nullptr;
    if (!shown || !folder)
        return;
    for (size_t i = 0; i < table.size(); ++i)
        if (pages[i] == shown)
            folder->SelectFolder(table[i].tools ? 0 : 1);
}

void CKorvexDlg::ShowHelpForPage()
{
    for (const PageRow& row : table)
        if (row.number == currentPage) {
            ShowHelpTopic(row.help, context.ui);
            return;
        }
    ShowHelpTopic(HelpTopic::QuickStart, context.ui);
}

void CKorvexDlg::HideToTray()
{
    showWatch.Stop();
    // Without a tray icon, on X11 the window only goes to the task bar,
    // where the user finds it again. A Wayland compositor neither tells a
    // program that its window is minimised nor restores it when asked, so
    // Alt+F5 could not bring it back: there it is hidden, and comes back
    // through Alt+F5 or by starting Korvex again.
    if (!tray.iconAdded && minimizeWithoutTray) {
        showMinimized();
        return;
    }
    if (!tray.iconAdded && !toldWayBack) {
        toldWayBack = true;
        const bool hotKey = Settings().bHotKey && hotKeys.GetRoute() != HotKeyRoute::None;
        kx::Need(context.ui.messageBox, "message box")
            .Show(this,
                  hotKey ? "Korvex goes on running without a window, as this desktop has no tray.\n"
                           "Press Alt+F5 or start Korvex again to bring the window back."
                         : "Korvex goes on running without a window, as this desktop has no tray.\n"
                           "Start Korvex again to bring the window back.",
                  "Korvex", kx::MB_ICONINFORMATION);
    }
    // Straight to the tray: an iconify sent just before hiding reaches the
    // window manager late and would iconify the window when it next shows.
    hide();
}

void CKorvexDlg::RefreshCpuDisplay()
{
    const int usage = cpu.GetCpuUsage();
    if (icons && tray.iconAdded) {
        QIcon icon = icons->Icon(CpuIconId(usage));
        if (!icon.isNull())
            tray.SetImage(icon);
    }
    tray.SetTooltip(QString::asprintf("CPU Usage: %d%%", usage));
}

void CKorvexDlg::BuildTrayMenu(QMenu& menu)
{
    menu.clear();
    const AppSettingsRecord& s = Settings();
    auto add = [&](int id, const char* text) {
        QAction* a = menu.addAction(QString::fromLatin1(text));
        a->setData(id);
        connect(a, &QAction::triggered, this, [this, id] { OnCommand(id); });
    };
    for (const PageRow& row : table)
        if (row.trayCommand && row.On(s))
            add(row.trayCommand, row.trayText);
    menu.addSeparator();
    add(ID_TRAY_SHOW, "Show Window");
    add(ID_TRAY_EXIT, "Exit");
}

void CKorvexDlg::OnTrayNotification(unsigned id, unsigned message)
{
    if (id != TRAY_ICON_ID)
        return;
    if (message == WM_LBUTTONUP || message == WM_LBUTTONDBLCLK) {
        OnCommand(ID_TRAY_SHOW);
    } else if (message == WM_RBUTTONUP) {
        QMenu menu;
        BuildTrayMenu(menu);
        menu.exec(QCursor::pos());
    }
}

void CKorvexDlg::OnHotKey(unsigned modifiers, unsigned key)
{
    if (!Settings().bHotKey)
        return;
    if (modifiers != kx::MOD_ALT || key != kx::VK_F5)
        return;
    // With a tray a minimised window counts as shown and goes to the tray;
    // without one, hiding only minimises, so a minimised window comes back.
    if (isVisible() && (tray.iconAdded || !isMinimized())) {
        toldWayBack = true; // hidden by the key, it knows the way back
        HideToTray();
    } else {
        ShowMainWindow();
    }
}

void CKorvexDlg::keyPressEvent(QKeyEvent* e)
{
    // A page with the focus answers F1 itself, through its own shortcut;
    // what reaches the window is F1 outside the pages.
    if (e->key() == Qt::Key_F1 && e->modifiers() == Qt::NoModifier) {
        ShowHelpForPage();
        return;
    }
    QWidget::keyPressEvent(e);
}

int CKorvexDlg::NumpadCommandKey(const QKeyEvent& e)
{
    if ((e.modifiers() & ~(Qt::KeypadModifier | Qt::ShiftModifier)) != Qt::ControlModifier)
        return -1;
    int digit = kx::KeypadDigit(e.nativeVirtualKey());
    if (digit < 0 && (e.modifiers() & Qt::KeypadModifier) && e.key() >= Qt::Key_0 && e.key() <= Qt::Key_9)
        digit = e.key() - Qt::Key_0;
    return digit <= 6 ? digit : -1;
}

bool CKorvexDlg::eventFilter(QObject* watched, QEvent* e)
{
    if (e->type() == QEvent::KeyPress && watched->isWidgetType() && static_cast<QWidget*>(watched)->window() == this) {
        const int digit = NumpadCommandKey(*static_cast<QKeyEvent*>(e));
        if (digit >= 0) {
            OnCommand(digit == 0 ? ID_ACCEL_BACK : ID_ACCEL_FIRST + digit - 1);
            return true;
        }
    }
    return QWidget::eventFilter(watched, e);
}

void CKorvexDlg::closeEvent(QCloseEvent* e)
{
    // The pages close once the run has ended, as on every other way out.
    EndDialog(kx::IDCANCEL);
    e->accept();
}

void CKorvexDlg::resizeEvent(QResizeEvent* e)
{
    QWidget::resizeEvent(e);
    if (clientWidth)
        AnchorControls(kAnchors, 2, isMinimized() ? SIZE_MINIMIZED : SIZE_RESTORED, width(), height(), clientWidth,
                       clientHeight, this);
}
