// SPDX-FileCopyrightText: 2024-2026 The Korvex developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "about/HyperLink.h"
#include "about/PageAbout.h"
#include "base/Utils.h"
#include "res/ids/AboutIds.h"
#include "tests/common/FakeContext.h"
#include "tests/common/TestHooks.h"

#include <QEnterEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QtTest>

// Checks the link widget on its own first, then inside the about page. The link tests hand it
// recorders in place of the browser and the message box, so a click leaves a list of addresses,
// boxes and beeps to compare. The page tests get the same recorders through FakeContext and reach
// the link through the page. Each test builds its own objects, so no test depends on another
// having run. Slots ending in _data supply the rows for the slot of the same name.
class TestAbout : public QObject {
    Q_OBJECT
private slots:
    // Codes 14 and -3 have no message of their own, so their rows expect the number itself in the
    // text, sign included.
    void errorTexts_data()
    {
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("text");
        // The space after the full stop belongs to the expected text, because the comparison is
        // exact.
        QTest::newRow("sharing violation") << 26 << "Unable to open hyperlink:\n\nA sharing violation occurred. ";
        QTest::newRow("no association")
            << 31
            << "Unable to open hyperlink:\n\nThere is no application associated\nwith the given filename extension.";
        QTest::newRow("out of memory")
            << 0 << "Unable to open hyperlink:\n\nThe operating system is out\nof memory or resources.";
        QTest::newRow("file not found") << 2 << "Unable to open hyperlink:\n\nThe specified file was not found.";
        QTest::newRow("unknown") << 14 << "Unable to open hyperlink:\n\nUnknown Error (14) occurred.";
        QTest::newRow("negative") << -3 << "Unable to open hyperlink:\n\nUnknown Error (-3) occurred.";
    }
    void errorTexts()
    {
        QFETCH(int, code);
        QFETCH(QString, text);
        QCOMPARE(QString::fromStdString(CHyperLink::OpenErrorText(code)), text);
    }

    // Calls the click handler directly, so neither a shown window nor a mouse event is needed.
    void successfulClickTurnsVisited()
    {
        OpenUrlRecorder urls(kx::OPEN_OK);
        MessageBoxRecorder boxes;
        CHyperLink link(urls, boxes);
        link.SetAddress("https://example.org/x");
        // The colour before the click is checked too, so the later check proves a change and not
        // just a fixed colour.
        QCOMPARE(link.CurrentColour(), QColor(0, 0, 238));
        QCOMPARE(link.toolTip(), QStringLiteral("https://example.org/x"));
        link.OnClicked();
        QCOMPARE(urls.opened, std::vector<std::string>{"https://example.org/x"});
        QVERIFY(link.isVisited);
        QCOMPARE(link.CurrentColour(), QColor(85, 26, 139));
        QVERIFY(boxes.boxes.empty());
    }

    void failedClickBeepsAndSaysWhy()
    {
        OpenUrlRecorder urls(kx::OPEN_NO_ASSOCIATION);
        MessageBoxRecorder boxes;
        CHyperLink link(urls, boxes);
        link.SetAddress("https://example.org/");
        link.isVisited = true; // a failed click sets it back
        link.OnClicked();
        QCOMPARE(boxes.beeps, 1);
        QVERIFY(!link.isVisited);
        QCOMPARE(boxes.boxes.size(), size_t(1));
        // Code 31 is the "no association" row above, so this ties the named result given to the
        // recorder to that message.
        QCOMPARE(boxes.boxes[0].text, CHyperLink::OpenErrorText(31));
        QCOMPARE(boxes.boxes[0].type, unsigned(kx::MB_ICONEXCLAMATION));
    }

    void underline_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<bool>("underlinedAway");
        QTest::addColumn<bool>("underlinedOver");
        // Only this row expects different values away from and over the link, so it is the one
        // that shows the font following the pointer.
        QTest::newRow("hover") << int(CHyperLink::UNDERLINE_HOVER) << false << true;
        QTest::newRow("always") << int(CHyperLink::UNDERLINE_ALWAYS) << true << true;
        QTest::newRow("none") << int(CHyperLink::UNDERLINE_NONE) << false << false;
    }
    void underline()
    {
        QFETCH(int, mode);
        QFETCH(bool, underlinedAway);
        QFETCH(bool, underlinedOver);
        OpenUrlRecorder urls;
        MessageBoxRecorder boxes;
        CHyperLink link(urls, boxes);
        link.SetAddress("https://example.org/");
        link.SetUnderlineMode(mode);
        // Checked before any enter event, to catch a mode that takes effect only after the first
        // hover.
        QCOMPARE(link.font().underline(), underlinedAway);
        QEnterEvent enter(QPointF(1, 1), QPointF(1, 1), QPointF(1, 1));
        // The event is delivered directly and handled before the call returns, so the test needs
        // neither a real pointer nor a visible link.
        QApplication::sendEvent(&link, &enter);
        QVERIFY(link.isOver);
        // The hover colour is expected in all three modes, even where the underline never appears.
        QCOMPARE(link.CurrentColour(), QColor(255, 0, 0));
        QCOMPARE(link.font().underline(), underlinedOver);
        QEvent leave(QEvent::Leave);
        QApplication::sendEvent(&link, &leave);
        QVERIFY(!link.isOver);
        QCOMPARE(link.font().underline(), underlinedAway);
    }

    // A keyboard user reaches the link with Tab, sees where the focus is,
    // and opens it with Return, Enter or Space; other keys do nothing.
    // clang-format off
    void keyboardOpensTheLink_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<bool>("opens");
        QTest::newRow("Return") << int(Qt::Key_Return) << int(Qt::NoModifier) << true;
        // The keypad key arrives with a modifier set and must still open the link, while
        // Ctrl+Return must not, so a plain "no modifiers" test in the link would fail here.
        QTest::newRow("keypad Enter") << int(Qt::Key_Enter) << int(Qt::KeypadModifier) << true;
        QTest::newRow("Space") << int(Qt::Key_Space) << int(Qt::NoModifier) << true;
        QTest::newRow("a letter") << int(Qt::Key_A) << int(Qt::NoModifier) << false;
        QTest::newRow("Ctrl+Return") << int(Qt::Key_Return) << int(Qt::ControlModifier) << false;
    }
    // clang-format on
    void keyboardOpensTheLink()
    {
        QFETCH(int, key);
        QFETCH(int, modifiers);
        QFETCH(bool, opens);
        FakeContext fx;
        CPageAbout page(fx, nullptr);
        page.Create();
        page.show();
        QApplication::setActiveWindow(&page);
        // Keyboard focus needs an active window; without this wait the focus checks below could
        // fail for reasons unrelated to the link.
        QVERIFY(QTest::qWaitForWindowActive(&page));
        CHyperLink* link = page.websiteLink;
        QVERIFY(link);
        // Tab from the page's other stop reaches the link, and Shift+Tab leaves it.
        page.Item<QPlainTextEdit>(AboutIds::IDC_NOTES)->setFocus();
        QVERIFY(!link->hasFocus());
        // The picture without focus is the reference: it must differ once the link has focus and
        // match again after Shift+Tab.
        const QImage away = link->grab().toImage();
        // Each Tab goes to whichever widget has the focus at that moment. The limit of six turns a
        // broken tab order into a failed comparison instead of an endless loop.
        for (int i = 0; i < 6 && QApplication::focusWidget() != link; ++i)
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(link));
        QVERIFY(link->grab().toImage() != away); // the focus frame shows
        QTest::keyClick(link, Qt::Key_Backtab, Qt::ShiftModifier);
        QVERIFY(!link->hasFocus());
        QCOMPARE(link->grab().toImage(), away);
        // Shift+Tab has just moved the focus away, so it is put back before the key under test is
        // sent.
        link->setFocus(Qt::TabFocusReason);

        QTest::keyClick(link, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
        // Rows that must not open anything are checked as well: they expect zero addresses, not
        // merely a missing one.
        QCOMPARE(fx.urls.opened.size(), size_t(opens ? 1 : 0));
        if (opens) {
            QCOMPARE(fx.urls.opened[0], std::string(WebSiteAddress()));
            QVERIFY(link->isVisited);
        }
        // A held key opens it once.
        QKeyEvent repeat(QEvent::KeyPress, key, Qt::KeyboardModifiers(modifiers), QString(), true);
        // The last constructor argument marks the event as auto-repeat. The count must stay as it
        // was: 1 for keys that open the link, 0 for the others.
        QApplication::sendEvent(link, &repeat);
        QCOMPARE(fx.urls.opened.size(), size_t(opens ? 1 : 0));
        QVERIFY(fx.boxes.boxes.empty());
        QVERIFY(link->hasFocus());
    }

    // A click opens the link without taking the focus: no frame is left.
    void clickLeavesNoFocusFrame()
    {
        FakeContext fx;
        CPageAbout page(fx, nullptr);
        page.Create();
        page.show();
        QApplication::setActiveWindow(&page);
        QVERIFY(QTest::qWaitForWindowActive(&page));
        // The focus starts on the notes, so a link that took it on the click would be noticed.
        page.Item<QPlainTextEdit>(AboutIds::IDC_NOTES)->setFocus();
        QTest::mouseClick(page.websiteLink, Qt::LeftButton, Qt::NoModifier, QPoint(3, 3));
        // Proves that the click really hit the link; otherwise the focus check after it would pass
        // for a click that missed.
        QCOMPARE(fx.urls.opened.size(), size_t(1));
        QVERIFY(!page.websiteLink->hasFocus());
    }

    void aboutPage()
    {
        FakeContext fx;
        CPageAbout page(fx, nullptr);
        page.Create();
        QCOMPARE(page.Item<QLabel>(AboutIds::IDC_VERSION)->text(), QStringLiteral("Korvex version1.13"));
        QVERIFY(page.websiteLink);
        QCOMPARE(page.websiteLink->Address(), std::string(WebSiteAddress()));
        QCOMPARE(page.websiteLink->UnderlineMode(), int(CHyperLink::UNDERLINE_ALWAYS));
        // No enter event has been sent, so the underline must come from the mode alone.
        QVERIFY(page.websiteLink->font().underline());
        QVERIFY(page.websiteLink->cursor().shape() == Qt::PointingHandCursor);
        // Two blocks joined by one line break; the second starts with 53 hyphens.
        const std::string& text = page.aboutText;
        const size_t dashes = text.find(std::string(53, '-'));
        QVERIFY(dashes != std::string::npos);
        // The first block ends with its own CR LF and the joining line break adds the last LF,
        // which makes the three characters before the hyphens.
        QCOMPARE(text.substr(dashes - 3, 3), std::string("\r\n\n"));
        QVERIFY(text.find(WebSiteAddress()) != std::string::npos);
        // The licence must be named in the first block, so its position has to be smaller than
        // that of the hyphens.
        QVERIFY(text.find("GPL-3.0-or-later") < dashes);
        QVERIFY(page.Item<QPlainTextEdit>(AboutIds::IDC_NOTES)->isReadOnly());
        page.show();
        QApplication::setActiveWindow(&page);
        page.Item<QPlainTextEdit>(AboutIds::IDC_NOTES)->setFocus();
        // F1 is sent to the notes and not to the page, since that is where the focus is when a
        // user presses it.
        QTest::keyClick(page.Item<QPlainTextEdit>(AboutIds::IDC_NOTES), Qt::Key_F1);
        QCOMPARE(fx.urls.opened.size(), size_t(1));
        // Only the end of the address is compared, which leaves open where the help files are
        // installed.
        QVERIFY(QString::fromStdString(fx.urls.opened[0]).endsWith("/help/Korvex/source/About.htm"));
        // The link opens through the page's services too.
        page.websiteLink->OnClicked();
        // The F1 press already recorded one address, so the link's own is the second, at index 1.
        QCOMPARE(fx.urls.opened.size(), size_t(2));
        QCOMPARE(fx.urls.opened[1], std::string(WebSiteAddress()));
    }
};

// Supplies a main that creates the QApplication these widgets need. The moc file is included after
// it because the Q_OBJECT class is defined in this source file.
QTEST_MAIN(TestAbout)
#include "tst_about.moc"
