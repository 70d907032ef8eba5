// SPDX-FileCopyrightText: 2024-2026 The Korvex developers
// SPDX-License-Identifier: GPL-3.0-or-later
// Korvex's desktop pieces on a real X display, as a user meets them: the hot
// key held by another program, the tray tooltip while the pointer rests on
// the icon, and the about page's link reached and opened with real keys.
// Run by x11_desktop.sh on Xvfb with openbox and a tray (trayer); the keys
// come from xdotool, the other program's grab from a connection of its own.
#include "about/HyperLink.h"
#include "about/PageAbout.h"
#include "app/KorvexDlg.h"
#include "app/PageSet.h"
#include "app/PageTable.h"
#include "app/TrayIcon.h"
#include "base/Utils.h"
#include "platform/HotKey.h"
#include "res/Templates.h"
#include "res/ids/AboutIds.h"
#include "res/ids/SetIds.h"
#include "tests/common/FakeContext.h"
#include "tests/common/PlaceholderPage.h"
#include "tests/common/StandInPages.h"

#include <QCheckBox>
#include <QLabel>
#include <QPainter>
#include <QPlainTextEdit>
#include <QProcess>
#include <QSystemTrayIcon>
#include <QTimer>
#include <QToolTip>
#include <QtTest>

#include <X11/Xlib.h>
#include <X11/keysym.h>
#undef None // Xlib's, which HotKeyRoute::None would meet

namespace {

// Real key presses through the X server, as a user's keyboard gives them.
bool Keys(const QString& keys)
{
    return QProcess::execute(QStringLiteral("xdotool"), {QStringLiteral("key"), keys}) == 0;
}

// Another program that holds Alt+F5 on its own connection to the display.
class OtherGrab {
public:
    OtherGrab() : display(XOpenDisplay(nullptr))
    {
        if (!display)
            return;
        keycode = XKeysymToKeycode(display, XK_F5);
        XGrabKey(display, keycode, Mod1Mask, DefaultRootWindow(display), True, GrabModeAsync, GrabModeAsync);
        XSync(display, False);
    }
    ~OtherGrab() { Release(); }
    bool Ok() const { return display && keycode; }
    void Release()
    {
        if (!display)
            return;
        XUngrabKey(display, keycode, Mod1Mask, DefaultRootWindow(display));
        // Done before Korvex's own connection asks for the key.
        XSync(display, False);
        XCloseDisplay(display);
        display = nullptr;
    }

private:
    Display* display;
    KeyCode keycode = 0;
};

// The centre of the tray icon's window on the screen, from the X server;
// null while it is not docked.
QPoint IconCentre()
{
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (qstrcmp(w->metaObject()->className(), "QSystemTrayIconSys") != 0 || !w->isVisible())
            continue;
        auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
        Display* d = x11 ? x11->display() : nullptr;
        if (!d)
            return {};
        int x = 0, y = 0;
        Window child = 0;
        if (!XTranslateCoordinates(d, Window(w->winId()), DefaultRootWindow(d), 0, 0, &x, &y, &child) || (!x && !y))
            return {};
        return QPoint(x + w->width() / 2, y + w->height() / 2);
    }
    return {};
}

// Moves the real pointer, as a mouse does.
bool Pointer(QPoint at)
{
    return QProcess::execute(QStringLiteral("xdotool"),
                             {QStringLiteral("mousemove"), QString::number(at.x()), QString::number(at.y())}) == 0;
}

QIcon Square(QColor colour)
{
    QPixmap p(22, 22);
    p.fill(colour);
    return QIcon(p);
}

} // namespace

class TestX11Desktop : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { QCOMPARE(QGuiApplication::platformName(), QStringLiteral("xcb")); }

    // Taken by another program: Register says so; once the other lets go
    // the grab works and real Alt+F5 presses reach the handler.
    void hotKeyHeldByAnotherProgram()
    {
        OtherGrab other;
        QVERIFY(other.Ok());
        int presses = 0;
        kx::GlobalHotKey key([&](unsigned mods, unsigned vk) {
            if (mods == kx::MOD_ALT && vk == kx::VK_F5)
                ++presses;
        });
        QVERIFY(!key.Register());
        QVERIFY(key.Taken());
        QVERIFY(!key.IsRegistered());
        other.Release();
        QVERIFY(key.Register());
        QVERIFY(!key.Taken());
        QVERIFY(Keys("alt+F5"));
        QTRY_COMPARE_WITH_TIMEOUT(presses, 1, 10000);
    }

    // The main window tells its settings page why Alt+F5 does nothing.
    void settingsPageSaysTheKeyIsTaken()
    {
        OtherGrab other;
        QVERIFY(other.Ok());
        FakeContext fx;
        fx.settings.bHotKey = 1;
        fx.settings.bSet = fx.settings.bAbout = 1;
        auto maker = [](int id, const kx::AppContext& context, QWidget* parent) -> CPageBase* {
            if (id == IDD_SET)
                return new CPageSet(context, KorvexPages(), parent);
            return new CPlaceholderPage(context, id, "", parent);
        };
        CKorvexDlg dlg(nullptr, fx, WithMaker(KorvexPages(), maker), {});
        dlg.OnInitDialog();
        QString note;
        bool noteShown = false, boxEnabled = true;
        QTimer::singleShot(0, &dlg, [&] {
            static_cast<void>(
                QTest::qWaitFor([&] { return dlg.HotKeyAvailability() != CKorvexDlg::HotKeyRoute::Pending; }, 10000));
            dlg.ShowPage(ID_PAGE_SET);
            if (CPageBase* set = dlg.Page(ID_PAGE_SET)) {
                boxEnabled = set->Item<QCheckBox>(SetIds::IDC_HOT_KEY)->isEnabled();
                noteShown = !set->GetDlgItem(SetIds::IDC_HOT_KEY_NOTE)->isHidden();
                note = set->Item<QLabel>(SetIds::IDC_HOT_KEY_NOTE)->text();
            }
            dlg.EndDialog(kx::IDCANCEL);
        });
        QTimer::singleShot(30000, &dlg, [&] { dlg.EndDialog(-1); });
        QCOMPARE(dlg.DoModal(), int(kx::IDCANCEL));
        QCOMPARE(int(dlg.HotKeyAvailability()), int(CKorvexDlg::HotKeyRoute::None));
        QVERIFY(noteShown);
        QVERIFY(!boxEnabled);
        QCOMPARE(note, QStringLiteral("Alt+F5 is taken by another program"));
        QCOMPARE(fx.settings.bHotKey, 1);
    }

    // The tip on show follows the gauge while the pointer rests on the icon,
    // and still goes when the pointer leaves.
    void trayTooltipFollowsWhileShown()
    {
        QTRY_VERIFY_WITH_TIMEOUT(QSystemTrayIcon::isSystemTrayAvailable(), 20000);
        QWidget owner;
        CTrayIcon tray;
        QVERIFY(tray.AddTrayIcon(&owner, Square(Qt::darkGreen), [](unsigned, unsigned) {}));
        tray.SetTooltip(QStringLiteral("CPU Usage: 18%"));
        // The pointer comes to rest on the icon: its window, docked in the
        // tray, is where the X server says (Qt knows only its place in the
        // tray's window). The tray may still be laying its icons out: the
        // place is asked again, and the pointer moved again, until the tip
        // shows.
        QPoint at;
        int moves = 0;
        const bool tip = QTest::qWaitFor(
            [&] {
                at = IconCentre();
                if (at.isNull() || !Pointer(at + QPoint(moves++ % 2, 0)))
                    return false;
                return QTest::qWaitFor(
                    [] { return QToolTip::isVisible() && QToolTip::text() == QStringLiteral("CPU Usage: 18%"); }, 2500);
            },
            30000);
        QVERIFY2(tip, qPrintable(QStringLiteral("no tip at %1,%2 after %3 moves").arg(at.x()).arg(at.y()).arg(moves)));
        // Three ticks of the gauge, the pointer still.
        for (const char* text : {"CPU Usage: 42%", "CPU Usage: 7%", "CPU Usage: 100%"}) {
            tray.SetTooltip(QString::fromLatin1(text));
            QTRY_COMPARE_WITH_TIMEOUT(QToolTip::text(), QString::fromLatin1(text), 5000);
            QVERIFY(QToolTip::isVisible());
        }
        QVERIFY(Pointer(QPoint(5, 5)));
        QTRY_VERIFY_WITH_TIMEOUT(!QToolTip::isVisible(), 15000);
        // Nothing is shown for a change made with no tip on show.
        tray.SetTooltip(QStringLiteral("CPU Usage: 3%"));
        QVERIFY(!QToolTip::isVisible());
    }

    // Tab reaches the link, which shows a focus frame; Return and Space,
    // typed on the keyboard, open its address.
    void aboutLinkWithRealKeys()
    {
        FakeContext fx;
        CPageAbout page(fx, nullptr);
        page.Create();
        page.show();
        page.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&page, 15000));
        CHyperLink* link = page.websiteLink;
        QVERIFY(link);
        page.Item<QPlainTextEdit>(AboutIds::IDC_NOTES)->setFocus();
        QTRY_VERIFY_WITH_TIMEOUT(page.Item<QPlainTextEdit>(AboutIds::IDC_NOTES)->hasFocus(), 5000);
        const QImage away = link->grab().toImage();
        for (int i = 0; i < 6 && !link->hasFocus(); ++i) {
            QWidget* before = QApplication::focusWidget();
            QVERIFY(Keys("Tab"));
            QTRY_VERIFY_WITH_TIMEOUT(QApplication::focusWidget() != before, 5000);
        }
        QVERIFY(link->hasFocus());
        QVERIFY(link->grab().toImage() != away);
        QVERIFY(Keys("Return"));
        QTRY_COMPARE_WITH_TIMEOUT(fx.urls.opened.size(), size_t(1), 5000);
        QVERIFY(Keys("space"));
        QTRY_COMPARE_WITH_TIMEOUT(fx.urls.opened.size(), size_t(2), 5000);
        QVERIFY(Keys("KP_Enter"));
        QTRY_COMPARE_WITH_TIMEOUT(fx.urls.opened.size(), size_t(3), 5000);
        for (const std::string& url : fx.urls.opened)
            QCOMPARE(url, std::string(WebSiteAddress()));
        QVERIFY(fx.boxes.boxes.empty());
    }
};

QTEST_MAIN(TestX11Desktop)
#include "tst_x11_desktop.moc"
