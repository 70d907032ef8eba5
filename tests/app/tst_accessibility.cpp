// SPDX-FileCopyrightText: 2024-2026 The Korvex developers
// SPDX-License-Identifier: GPL-3.0-or-later
// What a screen reader meets, read through Qt's accessibility tree: every
// focusable control of the six pages, the player's host window, the main
// window's navigation and every dialog template has a name made of words,
// and no two visible controls of one window are read alike.
#include "app/KorvexDlg.h"
#include "app/PageTable.h"
#include "hash/HashEngineLoader.h"
#include "media/FakeMediaControl.h"
#include "platform/DialogBuilder.h"
#include "res/Templates.h"
#include "tests/clock/ClockFakes.h"
#include "tests/common/FakeContext.h"
#include "tests/common/FakeNotifier.h"

#include <QAccessible>
#include <QApplication>
#include <QtTest>

#include <map>
#include <memory>
#include <vector>

namespace {

struct Control {
    QString who; // object name and class, for the message
    QAccessible::Role role;
    QString name; // what a screen reader says it is
};

// What a screen reader calls a control: the label it is labelled by (a
// buddy label), else its own name.
QString Heard(QAccessibleInterface* iface)
{
    for (const auto& [label, relation] : iface->relations(QAccessible::Label)) {
        if (label && !label->text(QAccessible::Name).isEmpty())
            return label->text(QAccessible::Name);
    }
    return iface->text(QAccessible::Name);
}

QString Describe(const QObject* o)
{
    return QStringLiteral("%1 (%2)").arg(o->objectName(), QString::fromLatin1(o->metaObject()->className()));
}

// The visible, focusable controls below iface, as a screen reader walks
// them. Rows and cells of lists are their list's, not controls of their own.
void Walk(QAccessibleInterface* iface, std::vector<Control>& out, int depth = 0)
{
    if (!iface || !iface->isValid() || depth > 64)
        return;
    const QAccessible::State state = iface->state();
    if (state.invisible)
        return;
    auto* widget = qobject_cast<QWidget*>(iface->object());
    if (widget && state.focusable && !widget->isWindow())
        out.push_back({Describe(widget), iface->role(), Heard(iface)});
    for (int i = 0; i < iface->childCount(); ++i)
        Walk(iface->child(i), out, depth + 1);
}

std::vector<Control> Controls(QWidget* window)
{
    std::vector<Control> out;
    Walk(QAccessible::queryAccessibleInterface(window), out);
    return out;
}

// A name read aloud says something: "<<", "..." or "--" do not.
bool Speakable(const QString& name)
{
    for (const QChar c : name)
        if (c.isLetterOrNumber())
            return true;
    return false;
}

// What a screen reader user would stumble on in window: a control without
// a name, one read as punctuation, two visible ones read alike.
QStringList Problems(QWidget* window)
{
    QStringList problems;
    std::map<std::pair<int, QString>, QString> heard;
    for (const Control& c : Controls(window)) {
        if (!Speakable(c.name)) {
            problems << QStringLiteral("%1 is read as \"%2\"").arg(c.who, c.name);
            continue;
        }
        const auto [it, first] = heard.emplace(std::make_pair(int(c.role), c.name), c.who);
        if (!first)
            problems << QStringLiteral("%1 and %2 are both read as \"%3\"").arg(it->second, c.who, c.name);
    }
    return problems;
}

QString NameOf(QWidget* w)
{
    QAccessibleInterface* iface = w ? QAccessible::queryAccessibleInterface(w) : nullptr;
    return iface ? Heard(iface) : QStringLiteral("<no control>");
}

std::unique_ptr<tqarith::IHashEngine> BuiltEngine(std::string& why)
{
    return kx::NewHashEngineIn(KX_MODULE_DIR, why);
}

} // namespace

class TestAccessibility : public QObject {
    Q_OBJECT
    // The real pages in the real window, over fakes.
    FakeContext fx;
    FakeClock clock;
    PowerOffRecorder powerOff;
    FakeNotifier notices;
    std::unique_ptr<CKorvexDlg> window;

    QWidget* PlayerHost() const
    {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w != window.get() && w->inherits("CModelessWindow"))
                return w;
        return nullptr;
    }

private slots:
    void initTestCase()
    {
        fx.settings.bTimer = fx.settings.bHash = fx.settings.bDelete = fx.settings.bMedia = 1;
        fx.settings.bSet = fx.settings.bAbout = 1;
        clock.now = 1766000000;
        fx.context.clock = &clock;
        fx.context.powerOff = &powerOff;
        fx.context.notifier = &notices;
        fx.context.media = [] { return std::unique_ptr<kx::IMediaControl>(std::make_unique<kx::FakeMediaControl>()); };
        fx.context.hashEngine = BuiltEngine;
        window = std::make_unique<CKorvexDlg>(nullptr, fx.context, KorvexPages(), CKorvexDlg::ShortcutPortalFactory{});
        window->OnInitDialog();
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    }

    void cleanupTestCase()
    {
        window->ClosePages();
        window.reset();
    }

    // Each page in the window, with the navigation beside it; the controls
    // listed must be among those read, under these names (a label names
    // the control it stands beside).
    // clang-format off
    void pagesAreReadByName_data()
    {
        QTest::addColumn<int>("page");
        QTest::addColumn<QStringList>("expected"); // "control id=name"
        QTest::newRow("alarm clock") << int(ID_PAGE_TIME) << QStringList{
            "1037=Local time", "1038=World clock", "1043=Alarms", "1042=Daily shut down",
            "1040=Add city", "1044=Add alarm", "1048=Shut down setting"};
        QTest::newRow("hash") << int(ID_PAGE_HASH) << QStringList{
            "1034=Type:", "1032=FileName:", "1081=Compare:", "1084=Digest", "1019=Browse"};
        QTest::newRow("delete file") << int(ID_PAGE_DELETE) << QStringList{
            "1025=Select directory:", "1026=Match file name:", "1027=Found files"};
        QTest::newRow("player") << int(ID_PAGE_MEDIA) << QStringList{
            "1041=Previous", "1042=Next", "1066=Add files", "1031=Remove", "1082=Position", "1083=Volume",
            "1077=Play list"};
        QTest::newRow("settings") << int(ID_PAGE_SET) << QStringList{"1089=Apply"};
        QTest::newRow("about") << int(ID_PAGE_ABOUT) << QStringList{"1002=About Korvex", "1005=Website:"};
    }
    // clang-format on
    void pagesAreReadByName()
    {
        QFETCH(int, page);
        QFETCH(QStringList, expected);
        window->ShowPage(page);
        CPageBase* shown = window->Page(page);
        QVERIFY(shown && shown->isVisible());
        const QStringList problems = Problems(window.get());
        QVERIFY2(problems.isEmpty(), qPrintable(problems.join(QLatin1Char('\n'))));
        // The walk reached the page's controls and the navigation.
        QStringList heard;
        for (const Control& c : Controls(window.get()))
            heard << c.who + QLatin1Char('=') + c.name;
        for (const QString& e : expected) {
            const int id = e.section(QLatin1Char('='), 0, 0).toInt();
            QWidget* control = kx::FindControl(shown, id);
            QVERIFY2(control, qPrintable(e));
            QCOMPARE(NameOf(control), e.section(QLatin1Char('='), 1));
            QVERIFY2(heard.contains(Describe(control) + QLatin1Char('=') + NameOf(control)),
                     qPrintable(e + QStringLiteral(" is not reached:\n") + heard.join(QLatin1Char('\n'))));
        }
        for (const char* nav : {"Tools", "Config", "Back"})
            QVERIFY2(std::any_of(heard.begin(), heard.end(),
                                 [nav](const QString& h) { return h.endsWith(QLatin1Char('=') + nav); }),
                     nav);
    }

    // The player's host window, shown as its "V" button shows it.
    void playerHostWindow()
    {
        window->ShowPage(ID_PAGE_MEDIA);
        QWidget* host = PlayerHost();
        QVERIFY(host);
        host->show();
        QVERIFY(QTest::qWaitForWindowExposed(host));
        const QStringList problems = Problems(host);
        host->hide();
        QVERIFY2(problems.isEmpty(), qPrintable(problems.join(QLatin1Char('\n'))));
    }

    // Every template as the builder makes it: the modal dialogs have no
    // page of their own to build them here.
    void everyTemplate_data()
    {
        QTest::addColumn<int>("tpl");
        for (int i = 0; i < res::kTemplateCount; ++i)
            QTest::newRow(qPrintable(QString::number(res::kTemplates[i].fileId))) << res::kTemplates[i].fileId;
    }
    void everyTemplate()
    {
        QFETCH(int, tpl);
        QWidget host;
        const kx::DialogControls controls = kx::BuildDialog(&host, *FindDialogTemplate(tpl));
        host.show();
        QVERIFY(QTest::qWaitForWindowExposed(&host));
        const QStringList problems = Problems(&host);
        QVERIFY2(problems.isEmpty(), qPrintable(problems.join(QLatin1Char('\n'))));
        // Every label that names a control names one of this template.
        const kx::DialogTemplate& t = *FindDialogTemplate(tpl);
        for (int c = 0; c < t.count; ++c)
            if (t.controls[c].buddy) {
                QVERIFY2(controls.Item(t.controls[c].buddy), qPrintable(QString::number(t.controls[c].buddy)));
                QCOMPARE(NameOf(controls.Item(t.controls[c].buddy)), QString::fromUtf8(t.controls[c].text));
            }
    }
};

QTEST_MAIN(TestAccessibility)
#include "tst_accessibility.moc"
