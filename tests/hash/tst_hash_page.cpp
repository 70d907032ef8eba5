// SPDX-FileCopyrightText: 2024-2026 The Korvex developers
// SPDX-License-Identifier: GPL-3.0-or-later
// The hash page on the offscreen platform, with the real engine.
#include "base/AppSettings.h"
#include "hash/HashEngineLoader.h"
#include "hash/PageHash.h"
#include "res/ids/HashIds.h"
#include "tests/common/FakeContext.h"
#include "tests/common/TestHooks.h"
#include "tests/tqarith/Bounded.h"
#include "tests/tqarith/LongPath.h"

#include <QClipboard>
#include <QComboBox>
#include <QCryptographicHash>
#include <QDropEvent>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QUrl>
#include <QtTest>

#include <atomic>
#include <condition_variable>
#include <cstdio>
#include <memory>
#include <mutex>
#include <thread>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Digests of the three bytes "abc" in lower case, since the tests compare them with the result box
// character by character. A test that wants upper case calls toUpper(). The whirlpool value is 512
// bits, so 128 hex digits split over two literals.
const char kMd5Abc[] = "900150983cd24fb0d6963f7d28e17f72";
const char kWhirlpoolAbc[] = "4e2448a4c6f486bb16b6562c73b4020bf3043e3a731bce721ae1b303d97e6d4c"
                             "7181eebdb6c57e277d0e34957114cbd6c797fc9d95d8b582d225292076d4eef5";
const char kSha256Abc[] = "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad";

// The context of every page of a test; its settings record stands for
// config.xml between one page and the next.
std::unique_ptr<FakeContext> fx;

// The engine from where korvex keeps it (the tests run from another folder).
std::unique_ptr<tqarith::IHashEngine> BuiltEngine(std::string& why)
{
    // On failure the pointer is null and why holds the reason, which the page then offers through
    // EngineError(). The engine belongs to whoever calls this, so each page has its own.
    return kx::NewHashEngineIn(KX_MODULE_DIR, why);
}

// Builds a working page on the current fx and drives it through its controls, which the accessors
// look up by id at each call. init() must have set fx first. After page.reset() the accessors have
// nothing to look in, so tests that close the page early must not use them again.
struct Page {
    std::unique_ptr<CPageHash> page;
    Page()
    {
        // Set before the page exists, so that the engine the page asks for while it is being built
        // comes from the module folder of the build.
        fx->context.hashEngine = BuiltEngine;
        page = std::make_unique<CPageHash>(*fx, nullptr);
        page->Create();
        // qFatal ends the whole test program. QVERIFY would not do here: it leaves just the
        // function it stands in, so the constructor would return and the test would go on with a
        // page that has no engine.
        if (!page->engine) // a clear stop rather than a null engine further on
            qFatal("no hashing engine: %s", qPrintable(page->EngineError()));
    }
    // Reaches the page's own members, as in p->busy or p->engine, while p.start() and the like
    // reach its controls.
    CPageHash* operator->() const { return page.get(); }
    QComboBox* arith() const { return page->Item<QComboBox>(HashIds::IDC_ARITH); }
    QComboBox* type() const { return page->Item<QComboBox>(HashIds::IDC_TYPE); }
    QLineEdit* input() const { return page->Item<QLineEdit>(HashIds::IDC_INPUT); }
    QLineEdit* result() const { return page->Item<QLineEdit>(HashIds::IDC_RESULT); }
    QLineEdit* compare() const { return page->Item<QLineEdit>(HashIds::IDC_COMPARE); }
    QLabel* mark() const { return page->Item<QLabel>(HashIds::IDC_COMPARE_MARK); }
    QLabel* progress() const { return page->Item<QLabel>(HashIds::IDC_PROGRESS); }
    QLabel* inputLabel() const { return page->Item<QLabel>(HashIds::IDC_INPUT_LABEL); }
    QLabel* resultLabel() const { return page->Item<QLabel>(HashIds::IDC_RESULT_LABEL); }
    QGroupBox* group() const { return page->Item<QGroupBox>(HashIds::IDC_GROUP); }
    QPushButton* browse() const { return page->Item<QPushButton>(HashIds::IDC_BROWSE); }
    QPushButton* start() const { return page->Item<QPushButton>(HashIds::IDC_START); }
    QPushButton* copy() const { return page->Item<QPushButton>(HashIds::IDC_COPY); }
    QPlainTextEdit* digest() const { return page->Item<QPlainTextEdit>(HashIds::IDC_DIGEST); }

    // As the user would: pick from the list.
    void chooseArith(const QString& name) const
    {
        // A QComboBox emits activated() when a user picks an entry, not when code sets the index,
        // so the signal is emitted by hand. The index is set first, so a slot that reads the box
        // sees the new choice. A name not in the list gives -1 and clears the selection.
        const int i = arith()->findText(name);
        arith()->setCurrentIndex(i);
        emit arith()->activated(i);
    }
    void chooseType(int i) const
    {
        // Index 0 is a file, 1 a text string. As in chooseArith(), the signal has to be emitted by
        // hand after the index is set.
        type()->setCurrentIndex(i);
        emit type()->activated(i);
    }
    // Start and let the 100 ms timer see the end.
    bool run() const
    {
        // qWaitFor keeps the event loop turning, without which the page's timer could not fire and
        // busy would stay 1. True means that no run is under way, not that there is a digest: a
        // failed run, or a Start that was refused, gives true as well, so callers check the result
        // box too.
        start()->click();
        return QTest::qWaitFor([this] { return page->busy == 0; }, 20000);
    }
};

bool WriteFile(const QString& path, const QByteArray& bytes)
{
    // A short write counts as a failure. QFile buffers what it is given, and its destructor
    // flushes and closes, so the file is complete for another reader once this function has
    // returned.
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

} // namespace

// Checks the page from outside: a test builds one or more Pages on the context from init(), acts
// on the controls and reads back the boxes, the labels and the stored settings. The engine works
// beside the event loop, so a test has to let the loop turn before the page can show a run's end.
// Where the moment matters, the run reads a FIFO, which holds it at a known point until the test
// writes. Calls that must come back during a run stand under a HangGuard.
class TestHashPage : public QObject {
    Q_OBJECT

private slots:
    // Qt Test calls init() and cleanup() around each test function and around each row of a
    // data-driven one, so a choice stored by one row cannot reach the next.
    void init()
    {
        fx = std::make_unique<FakeContext>();
        fx->settings.bHash = 1;
    }
    // By now the test's local pages are destroyed, so the context outlives the pages built on it.
    void cleanup() { fx.reset(); }

    // What a page shows on an untouched settings record: the first algorithm, the File type and
    // the labels that go with them. The list follows the engine's name table, which starts with
    // sha1 and ends with crc32.
    void firstStart()
    {
        Page p;
        QCOMPARE(p.arith()->count(), 15);
        QCOMPARE(p.arith()->itemText(0), QStringLiteral("sha1"));
        QCOMPARE(p.arith()->itemText(14), QStringLiteral("crc32"));
        QCOMPARE(p.arith()->currentIndex(), 0);
        QCOMPARE(p.type()->count(), 2);
        QCOMPARE(p.type()->itemText(0), QStringLiteral("File"));
        QCOMPARE(p.type()->itemText(1), QStringLiteral("Text string"));
        QCOMPARE(p.type()->currentIndex(), 0);
        QCOMPARE(p.group()->title(), QStringLiteral("Calcualte sha1"));
        QCOMPARE(p.resultLabel()->text(), QStringLiteral("sha1:"));
        QCOMPARE(p.inputLabel()->text(), QStringLiteral("FileName:"));
        // isHidden() rather than isVisible(): this page is never shown, so isVisible() would be
        // false for every control, while isHidden() tells whether the button itself was hidden.
        QVERIFY(!p.browse()->isHidden());
        QVERIFY(p.result()->isReadOnly());
        QVERIFY(p.start()->isEnabled());
        QCOMPARE(p->busy, 0);
    }

    void typeSwitchIsStoredAndRestored()
    {
        {
            // The inner block destroys this page before the next one is built, so the settings
            // record in fx is all that carries the choice over.
            Page p;
            p.chooseType(1);
            // Checked while the page is still alive: the choice is stored when it is made, not
            // when the page closes.
            QCOMPARE(fx->settings.hash_intype, 1);
            QVERIFY(p.browse()->isHidden());
            QCOMPARE(p.inputLabel()->text(), QStringLiteral("Text:"));
        }
        {
            Page p; // the next start
            QCOMPARE(p.type()->currentIndex(), 1);
            QVERIFY(p.browse()->isHidden());
            QCOMPARE(p.inputLabel()->text(), QStringLiteral("Text:"));
            p.chooseType(0);
            QCOMPARE(fx->settings.hash_intype, 0);
            QVERIFY(!p.browse()->isHidden());
            QCOMPARE(p.inputLabel()->text(), QStringLiteral("FileName:"));
        }
    }

    void arithChoiceIsStoredAndShown()
    {
        {
            Page p;
            p.chooseArith("whirlpool");
            // The setting holds the position in the list, counted from 0, not the engine's id. The
            // two differ: md5 stands at position 7 here, while its id in the name table is 10.
            QCOMPARE(fx->settings.hash_arith, 13);
            QCOMPARE(p.group()->title(), QStringLiteral("Calcualte whirlpool"));
            QCOMPARE(p.resultLabel()->text(), QStringLiteral("whirlpool:"));
        }
        Page p;
        QCOMPARE(p.arith()->currentText(), QStringLiteral("whirlpool"));
        QCOMPARE(p.group()->title(), QStringLiteral("Calcualte whirlpool"));
    }

    void storedArithOutOfRange()
    {
        // The list has positions 0 to 14, so 20 names nothing. The page selects no entry, writes
        // -1 back over the stored value and falls back to fixed texts for the frame and the label,
        // having no name to put there.
        fx->settings.hash_arith = 20;
        MessageBoxRecorder& boxes = fx->boxes;
        Page p;
        QCOMPARE(p.arith()->currentIndex(), -1);
        QCOMPARE(fx->settings.hash_arith, -1);
        QCOMPARE(p.group()->title(), QStringLiteral("Calculate MD5"));
        QCOMPARE(p.resultLabel()->text(), QStringLiteral("MD5:"));
        // With a path in the box, the missing algorithm is the one reason left for Start to do
        // nothing. The page must not turn busy, wake the engine or open a message box.
        p.input()->setText("/etc/hostname");
        p.start()->click();
        QCOMPARE(p->busy, 0);
        QVERIFY(p.start()->isEnabled());
        QCOMPARE(p->engine->State(), int(tqarith::IHashEngine::StateIdle));
        QVERIFY(boxes.boxes.empty());
    }

    void selectFileFirst()
    {
        MessageBoxRecorder& boxes = fx->boxes;
        Page p;
        // The type is File and the box is empty, so Start asks for a file in one message box and
        // no run begins. An empty box is refused for files alone: as a text string it is valid
        // input, as the "empty text" row of textDigests shows.
        p.start()->click();
        QCOMPARE(boxes.boxes.size(), size_t(1));
        QCOMPARE(boxes.boxes[0].text, std::string("Select file first"));
        QCOMPARE(boxes.boxes[0].caption, std::string("Info"));
        QCOMPARE(boxes.boxes[0].type, unsigned(kx::MB_ICONINFORMATION));
        QCOMPARE(p->busy, 0);
        QVERIFY(p.start()->isEnabled());
        QVERIFY(p->engine->State() != tqarith::IHashEngine::StateRunning);
    }

    // clang-format off
    void textDigests_data()
    {
        QTest::addColumn<QString>("algo");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("digest");
        QTest::newRow("md5 of abc") << "md5" << "abc" << kMd5Abc;
        // The MD5 of no bytes at all. A text of length zero has to reach the engine and be hashed
        // like any other.
        QTest::newRow("empty text") << "md5" << "" << "d41d8cd98f00b204e9800998ecf8427e";
        // The shortest digest in the list: 32 bits, so eight hex digits.
        QTest::newRow("crc32 of abc") << "crc32" << "abc" << "352441c2";
        // The text goes to the engine as UTF-8 bytes: sha1sum of c3 a9.
        QTest::newRow("utf-8 text") << "sha1" << QString::fromUtf8("\xc3\xa9")
                                    << "bf15be717ac1b080b4f1c456692825891ff5073d";
    }
    // clang-format on
    void textDigests()
    {
        QFETCH(QString, algo);
        QFETCH(QString, text);
        QFETCH(QString, digest);
        Page p;
        p.chooseType(1);
        p.chooseArith(algo);
        p.input()->setText(text);
        QVERIFY(p.run());
        QCOMPARE(p.result()->text(), digest);
        // The page keeps its own copy of the digest beside the box, and the two must agree. A good
        // run also leaves the progress line empty, so text there would point to a failure.
        QCOMPARE(p->resultText, digest);
        QCOMPARE(p.progress()->text(), QString());
        QVERIFY(p.start()->isEnabled());
    }

    void fileDigest()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString path = dir.filePath("abc.txt");
        QVERIFY(WriteFile(path, "abc"));
        Page p;
        // The type is not chosen here: a fresh settings record leaves it at File, so the box is
        // read as a path.
        p.chooseArith("md5");
        p.input()->setText(path);
        QVERIFY(p.run());
        QCOMPARE(p.result()->text(), QString(kMd5Abc));
        QCOMPARE(p.progress()->text(), QString());
    }

    // clang-format off
    void failingFileShowsReason_data()
    {
        QTest::addColumn<QString>("name"); // inside the temporary folder
        QTest::addColumn<QString>("reason");
        QTest::newRow("missing") << "nope.bin" << "No such file or directory";
        QTest::newRow("folder") << "sub" << "Is a directory";
    }
    // clang-format on
    void failingFileShowsReason()
    {
        QFETCH(QString, name);
        QFETCH(QString, reason);
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        // Made for both rows, so that "sub" names a real folder while "nope.bin" names nothing.
        // The expected reasons are the system's own texts for ENOENT and EISDIR.
        QVERIFY(QDir(dir.path()).mkdir("sub"));
        const QString path = dir.filePath(name);
        Page p;
        p.chooseArith("md5");
        // A digest from before must not stay on show.
        p.chooseType(1);
        p.input()->setText("abc");
        QVERIFY(p.run());
        QCOMPARE(p.result()->text(), QString(kMd5Abc));
        p.chooseType(0);
        p.input()->setText(path);
        // run() is true for a failed run too, as it waits just for busy to drop. The failure shows
        // in the emptied result box and in the progress line.
        QVERIFY(p.run());
        QCOMPARE(p.result()->text(), QString());
        // This path is short enough to appear whole. overlongPathKeepsTheReason covers one that
        // has to be shortened.
        QCOMPARE(p.progress()->text(), QStringLiteral("Cannot read %1: %2").arg(path, reason));
        QVERIFY(p.start()->isEnabled());
    }

    // No path is too long for the page: 600 bytes, as deep folders give.
    void longPathIsHashed()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        // Linux takes at most 255 bytes for one name, so 600 bytes need nested folders, and these
        // must exist before WriteFile can create the file. The length is checked in UTF-8 bytes
        // because the system's limits count bytes, not characters.
        const QString path = LongPath(dir.path(), 600);
        QCOMPARE(path.toUtf8().size(), 600);
        QVERIFY(WriteFile(path, "abc"));
        Page p;
        p.chooseArith("md5");
        p.input()->setText(path);
        QVERIFY(p.run());
        QCOMPARE(p.progress()->text(), QString());
        QCOMPARE(p.result()->text(), QString(kMd5Abc));
    }

    // /dev/zero never ends: the run lasts until the page goes.
    void startWhileRunningAndCloseDuringRun()
    {
        MessageBoxRecorder& boxes = fx->boxes;
        Page p;
        p.chooseArith("md2");
        p.input()->setText("/dev/zero");
        p.start()->click();
        QCOMPARE(p->busy, 1);
        QCOMPARE(p.start()->text(), QStringLiteral("Stop"));
        QCOMPARE(p->engine->State(), int(tqarith::IHashEngine::StateRunning));
        // The progress line follows the engine.
        QTRY_VERIFY_WITH_TIMEOUT(p.progress()->text().endsWith("/s"), 10000);
        // Called directly, because the button now reads "Stop" and a click would end the run.
        p->OnStart(); // ignored while busy
        QCOMPARE(p->busy, 1);
        QVERIFY(boxes.boxes.empty());
        // The lists stay usable and change the settings, not the run.
        p.chooseArith("sha1");
        // sha1 is at position 0. The setting changes at once, while the engine goes on with the
        // md2 run it was given.
        QCOMPARE(fx->settings.hash_arith, 0);
        QCOMPARE(p->engine->State(), int(tqarith::IHashEngine::StateRunning));
        HangGuard guard(5000, "closing the page during a run");
        // Destroyed by hand so that it happens under the guard. The pointer is null afterwards,
        // which leaves nothing for p's own destructor to do at the end of the test.
        p.page.reset(); // stops the run; must return
    }

    // Text typed while a run is under way stays in the box when it ends,
    // and the digest of the text handed over is not shown under it.
    void typingDuringRunIsKept()
    {
        Page p;
        p.chooseType(1);
        p.chooseArith("md5");
        p.input()->setText("abc");
        p.start()->click();
        // No event is handled between the click and this line, so the timer cannot have fired. The
        // page is still busy here even if the engine has long finished three bytes, which makes
        // the text count as typed during the run each time.
        p.input()->setText("typed meanwhile");
        QVERIFY(QTest::qWaitFor([&] { return p->busy == 0; }, 20000));
        QCOMPARE(p.result()->text(), QString());
        QCOMPARE(p.input()->text(), QStringLiteral("typed meanwhile"));
    }

    // The digest shown always belongs to the algorithm named beside it and
    // the input in the box. The run reads a FIFO, so a change can come
    // while it waits; the data arrives after the change. A change of
    // algorithm during the run leaves the run alone (algorithmChangeKeepsTheRun).
    void digestBelongsToWhatIsShown_data()
    {
        QTest::addColumn<QString>("change");
        QTest::addColumn<bool>("duringRun");
        // With nothing to change, the flag makes no difference. This row shows that a run fed
        // through the FIFO does give the digest, so an empty box in the other rows comes from the
        // change.
        QTest::newRow("no change") << "" << true;
        QTest::newRow("input during the run") << "input" << true;
        QTest::newRow("algorithm after the run") << "algorithm" << false;
        QTest::newRow("input after the run") << "input" << false;
        QTest::newRow("type after the run") << "type" << false;
    }
    void digestBelongsToWhatIsShown()
    {
        QFETCH(QString, change);
        QFETCH(bool, duringRun);
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString fifo = dir.filePath("fifo");
        QCOMPARE(mkfifo(fifo.toLocal8Bit().constData(), 0600), 0);
        Page p;
        p.chooseArith("md5");
        p.input()->setText(fifo);
        // Filled in beforehand, so that the mark has a match to show in the first row and a match
        // to lose in the rows that change something after the run.
        p.compare()->setText(kMd5Abc);
        p.start()->click();
        // This wait is needed for the open below as well: the progress text shows that the engine
        // has the FIFO open for reading, and a non-blocking open for writing fails with ENXIO
        // while there is no reader.
        QTRY_COMPARE_WITH_TIMEOUT(p.progress()->text(), QStringLiteral("waiting for data"), 10000);
        auto makeChange = [&] {
            if (change == "algorithm")
                p.chooseArith("sha1");
            else if (change == "input")
                p.input()->setText(fifo + "2");
            else if (change == "type")
                p.chooseType(1);
        };
        if (duringRun)
            makeChange();
        // O_NONBLOCK makes the open fail, and the test with it, if no reader is there. A plain
        // O_WRONLY open would block until one came.
        const int w = open(fifo.toLocal8Bit().constData(), O_WRONLY | O_NONBLOCK);
        QVERIFY(w >= 0);
        QCOMPARE(write(w, "abc", 3), ssize_t(3));
        // Closing the one writer is what ends the input: the engine reads "abc", then end of file,
        // and the run finishes.
        close(w);
        QVERIFY(QTest::qWaitFor([&] { return p->busy == 0; }, 10000));
        if (change.isEmpty()) {
            QCOMPARE(p.result()->text(), QString(kMd5Abc));
            QCOMPARE(p.mark()->text(), QString::fromUtf8(CPageHash::kMatchText));
            return;
        }
        // The digest must be on show before the change, or its absence afterwards would prove
        // nothing.
        if (!duringRun) {
            QCOMPARE(p.result()->text(), QString(kMd5Abc));
            makeChange();
        }
        QCOMPARE(p.result()->text(), QString());
        QCOMPARE(p->resultText, QString());
        QCOMPARE(p.digest()->toPlainText(), QString());
        // The compare box still holds 32 hex digits. Under sha1, which has 40, that is not a
        // digest of the right kind, and the mark says so even with no result on show. After a
        // change of input or type, md5 is still chosen and the expected value fits, but there is
        // nothing to compare it with, so the mark is empty.
        QCOMPARE(p.mark()->text(), change == "algorithm" ? QStringLiteral("not an sha1 digest") : QString());
        QCOMPARE(p.resultLabel()->text(), change == "algorithm" ? QStringLiteral("sha1:") : QStringLiteral("md5:"));
        QCOMPARE(p.progress()->text(), QString());
    }

    // A change of algorithm while a run goes does not touch the run: it goes
    // on, and its digest appears under the name of the algorithm it was
    // computed with. The frame names what is computed, so it follows the new
    // choice once the run is done; the next Start takes that choice. The run
    // reads a FIFO: it is still under way, half fed, when the choice changes.
    void algorithmChangeKeepsTheRun_data()
    {
        QTest::addColumn<QString>("first");
        QTest::addColumn<QString>("digest");
        QTest::addColumn<QString>("then"); // chosen during the run
        QTest::newRow("whirlpool, then sha256") << "whirlpool" << kWhirlpoolAbc << "sha256";
        QTest::newRow("md5, then crc32, twice") << "md5" << kMd5Abc << "crc32";
    }
    void algorithmChangeKeepsTheRun()
    {
        QFETCH(QString, first);
        QFETCH(QString, digest);
        QFETCH(QString, then);
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString fifo = dir.filePath("fifo");
        QCOMPARE(mkfifo(fifo.toLocal8Bit().constData(), 0600), 0);
        Page p;
        p.chooseArith(first);
        p.input()->setText(fifo);
        // In upper case, while the page shows lower case: the match at the end must not depend on
        // the case of the digits.
        p.compare()->setText(digest.toUpper());
        p.start()->click();
        QTRY_COMPARE_WITH_TIMEOUT(p.progress()->text(), QStringLiteral("waiting for data"), 10000);
        const int w = open(fifo.toLocal8Bit().constData(), O_WRONLY | O_NONBLOCK);
        QVERIFY(w >= 0);
        // The writer stays open after this byte. The engine has data but no end of file, so the
        // run is held halfway until "bc" and the close below. The progress text then has a part
        // before the comma, unlike the bare "waiting for data" of a run that has read nothing.
        QCOMPARE(write(w, "a", 1), ssize_t(1));
        // Under way: one byte read, the rest still to come.
        QTRY_VERIFY_WITH_TIMEOUT(p.progress()->text().endsWith(", waiting for data"), 10000);

        p.chooseArith(then);
        if (then == "crc32") { // and back and forth again
            p.chooseArith(first);
            p.chooseArith(then);
        }
        // The setting takes the new choice at once. Everything that describes the run, from the
        // frame to the label beside the result, keeps the first name as long as the run lasts.
        QCOMPARE(fx->settings.hash_arith, p.arith()->findText(then));
        QCOMPARE(p->busy, 1);
        QCOMPARE(p->engine->State(), int(tqarith::IHashEngine::StateRunning));
        QCOMPARE(p.start()->text(), QStringLiteral("Stop"));
        QCOMPARE(p.group()->title(), "Calcualte " + first);
        QCOMPARE(p.resultLabel()->text(), first + ":");
        QVERIFY(p.progress()->text().endsWith(", waiting for data"));

        // Completes "abc" after the change. If the change had restarted the run or switched its
        // algorithm, the digest could not be the first algorithm's digest of all three bytes.
        QCOMPARE(write(w, "bc", 2), ssize_t(2));
        close(w);
        QVERIFY(QTest::qWaitFor([&] { return p->busy == 0; }, 10000));
        QCOMPARE(p.result()->text(), digest);
        QCOMPARE(p.digest()->toPlainText(), digest);
        QCOMPARE(p.resultLabel()->text(), first + ":");
        // The frame and the result label part ways here: the frame names what the next Start will
        // compute, the label names what the digest on show was computed with.
        QCOMPARE(p.group()->title(), "Calcualte " + then);
        QCOMPARE(p.progress()->text(), QString());
        // Compared as what it is: a digest of the first algorithm.
        QCOMPARE(p.mark()->text(), QString::fromUtf8(CPageHash::kMatchText));

        // The next run computes the new choice.
        const QString path = dir.filePath("abc.txt");
        QVERIFY(WriteFile(path, "abc"));
        // New input drops the old digest, so the label has nothing left to describe and moves to
        // the new algorithm before any run.
        p.input()->setText(path);
        QCOMPARE(p.resultLabel()->text(), then + ":");
        QVERIFY(p.run());
        QCOMPARE(p.resultLabel()->text(), then + ":");
        QCOMPARE(p.group()->title(), "Calcualte " + then);
        QCOMPARE(p.result()->text(), then == "sha256" ? QString(kSha256Abc) : QStringLiteral("352441c2"));
    }

    // "not a/an ... digest" as the name is read out.
    // clang-format off
    void notADigestArticle_data()
    {
        QTest::addColumn<QString>("algo");
        QTest::addColumn<QString>("article");
        // The first sound decides: names starting with s, m or r are spelled out as "ess", "em"
        // and "ar" and take "an". The last three rows take "a".
        QTest::newRow("sha1") << "sha1" << "an";
        QTest::newRow("sha224") << "sha224" << "an";
        QTest::newRow("sha256") << "sha256" << "an";
        QTest::newRow("sha384") << "sha384" << "an";
        QTest::newRow("sha512") << "sha512" << "an";
        QTest::newRow("md2") << "md2" << "an";
        QTest::newRow("md4") << "md4" << "an";
        QTest::newRow("md5") << "md5" << "an";
        QTest::newRow("rmd128") << "rmd128" << "an";
        QTest::newRow("rmd160") << "rmd160" << "an";
        QTest::newRow("rmd256") << "rmd256" << "an";
        QTest::newRow("rmd320") << "rmd320" << "an";
        QTest::newRow("tiger") << "tiger" << "a";
        QTest::newRow("whirlpool") << "whirlpool" << "a";
        QTest::newRow("crc32") << "crc32" << "a";
    }
    // clang-format on
    void notADigestArticle()
    {
        QFETCH(QString, algo);
        QFETCH(QString, article);
        Page p;
        // Without this check, a name missing from the list would clear the selection in
        // chooseArith(), and the failure would show up as a puzzling mark text.
        QVERIFY(p.arith()->findText(algo) >= 0);
        p.chooseArith(algo);
        // Four digits fit none of the algorithms, the shortest digest being the eight of crc32, so
        // every row gets the "not a" text. No run is needed: the mark follows the box as it is
        // filled.
        p.compare()->setText("0123");
        QCOMPARE(p.mark()->text(), QStringLiteral("not %1 %2 digest").arg(article, algo));
    }

    // A path longer than the system takes: the line under the digest says
    // why in its own width; the path gives up its middle, not the reason.
    void overlongPathKeepsTheReason_data()
    {
        QTest::addColumn<int>("widen"); // pixels added to the page once the reason shows
        QTest::newRow("at the starting size") << 0;
        QTest::newRow("widened after") << 300;
    }
    void overlongPathKeepsTheReason()
    {
        QFETCH(int, widen);
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        // "/d" repeated 2100 times is 4200 bytes, past the 4096 that Linux takes for a path, while
        // each name in it is short. The folders are not created: the length alone makes the system
        // refuse the path.
        const QString path = dir.path() + QStringLiteral("/d").repeated(2100) + QStringLiteral("/end.iso");
        QVERIFY(path.toUtf8().size() > 4096);
        Page p;
        p->show();
        // How much of the path fits depends on the real width of the label, so the page has to be
        // shown and laid out before the run.
        QVERIFY(QTest::qWaitForWindowExposed(p.page.get()));
        p.chooseArith("md5");
        p.input()->setText(path);
        QVERIFY(p.run());
        QCOMPARE(p.result()->text(), QString());
        if (widen) {
            // The wider label has room for more of the path, so the line must be made anew from
            // the full text. processEvents() lets pending resize and layout events through before
            // the line is read.
            p->resize(p->width() + widen, p->height());
            QCoreApplication::processEvents();
        }
        const QLabel* line = p.progress();
        const QString shown = line->text();
        QVERIFY2(shown.startsWith("Cannot read " + dir.path()), qPrintable(shown));
        QVERIFY2(shown.endsWith("/end.iso: File name too long"), qPrintable(shown));
        // U+2026 is the single ellipsis character that stands for the part left out of the middle.
        QVERIFY(shown.contains(QChar(0x2026)));
        // Both bounds are measured in the label's own font. With 400 pixels of room, for example,
        // the line must be wider than 300 and no wider than 400.
        const int room = line->contentsRect().width();
        QVERIFY2(line->fontMetrics().horizontalAdvance(shown) <= room, qPrintable(shown));
        // And it uses the room it has: not cut to a stub.
        QVERIFY2(line->fontMetrics().horizontalAdvance(shown) > room * 3 / 4, qPrintable(shown));
    }

    void longTextIsHashedWhole()
    {
        Page p;
        p.chooseType(1);
        p.chooseArith("md5");
        QString text;
        // Builds "0 1 2 3 ..." until it reaches 40000 characters. The running numbers keep the
        // text from repeating, so a lost or doubled piece would change the digest.
        for (int i = 0; text.size() < 40000; ++i)
            text += QString::number(i) + QLatin1Char(' ');
        p.input()->setText(text);
        // A QLineEdit cuts its text at 32767 characters unless told otherwise, so this shows that
        // the box took all of it before the digest is looked at.
        QCOMPARE(p.input()->text().size(), text.size());
        QVERIFY(p.run());
        // The expected value comes from Qt's own MD5 over the same UTF-8 bytes, which is
        // independent of the engine under test.
        QCOMPARE(p.result()->text(),
                 QString::fromLatin1(QCryptographicHash::hash(text.toUtf8(), QCryptographicHash::Md5).toHex()));
    }

    // While a run goes, "Start" is "Stop"; a run waiting for data says so.
    void startBecomesStop()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString fifo = dir.filePath("fifo");
        // With no writer, the run can neither read nor reach an end of file, so it stays in the
        // waiting state until Stop is pressed.
        QCOMPARE(mkfifo(fifo.toLocal8Bit().constData(), 0600), 0);
        Page p;
        p.input()->setText(fifo);
        p.start()->click();
        QCOMPARE(p->busy, 1);
        QCOMPARE(p.start()->text(), QStringLiteral("Stop"));
        QVERIFY(p.start()->isEnabled());
        QTRY_COMPARE_WITH_TIMEOUT(p.progress()->text(), QStringLiteral("waiting for data"), 10000);
        {
            HangGuard guard(5000, "Stop on a FIFO with no writer");
            p.start()->click();
        }
        // Checked straight after the click, with no turn of the event loop: Stop returns with the
        // run already ended and the button back to "Start".
        QCOMPARE(p->busy, 0);
        QCOMPARE(p.start()->text(), QStringLiteral("Start"));
        QCOMPARE(p.progress()->text(), QStringLiteral("Stopped"));
        QCOMPARE(p.result()->text(), QString());
        // And it starts again.
        p.chooseType(1);
        p.chooseArith("md5");
        p.input()->setText("abc");
        // A stopped engine must be usable again: the same page now hashes a text, and neither
        // "Stopped" nor the FIFO run gets in the way.
        QVERIFY(p.run());
        QCOMPARE(p.result()->text(), QString(kMd5Abc));
    }

    // Closing Korvex while the page waits on a FIFO: the page goes at once.
    void closeWhileWaitingOnFifo_data()
    {
        QTest::addColumn<bool>("writer"); // one that never writes
        QTest::newRow("no writer") << false;
        QTest::newRow("silent writer") << true;
    }
    void closeWhileWaitingOnFifo()
    {
        QFETCH(bool, writer);
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString fifo = dir.filePath("fifo");
        QCOMPARE(mkfifo(fifo.toLocal8Bit().constData(), 0600), 0);
        // On Linux, opening a FIFO with O_RDWR succeeds at once even with no one at the other end.
        // It also counts as a writer, so the engine sees neither data nor end of file, which is a
        // different wait from a FIFO without any writer.
        const int w = writer ? open(fifo.toLocal8Bit().constData(), O_RDWR) : -1;
        Page p;
        p.input()->setText(fifo);
        p.start()->click();
        QTRY_COMPARE_WITH_TIMEOUT(p.progress()->text(), QStringLiteral("waiting for data"), 10000);
        {
            HangGuard guard(5000, "closing the page on a FIFO");
            p.page.reset();
        }
        // Closed after the page is gone. Closing it earlier would give the engine an end of file
        // and end the run by itself, so the test would no longer show that closing the page does
        // it.
        if (w >= 0)
            close(w);
    }

    // What users paste into "FileName:" is hashed as the file it names.
    void pastedPaths_data()
    {
        QTest::addColumn<QString>("pasted"); // %1: the file's full path
        QTest::addColumn<bool>("asAddress");
        // Spaces in front, a space and a tab behind: the kind of blanks that come along when a
        // path is copied out of other text.
        QTest::newRow("spaces around") << "  %1 \t" << false;
        QTest::newRow("in quotes") << "\"%1\"" << false;
        QTest::newRow("file address") << "" << true;
        QTest::newRow("file address, spaces around") << " %1 " << true;
    }
    void pastedPaths()
    {
        QFETCH(QString, pasted);
        QFETCH(bool, asAddress);
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        // A space, a percent sign and a letter outside ASCII: each is written differently in a
        // file address, the space as %20 and the percent sign as %25. A path taken from the
        // address without decoding would not name this file.
        const QString path = dir.filePath(QString::fromUtf8("a b%\xc3\xa9.txt"));
        QVERIFY(WriteFile(path, "abc"));
        const QString name = asAddress ? QString::fromLatin1(QUrl::fromLocalFile(path).toEncoded()) : path;
        QVERIFY(!asAddress || name.contains("%20"));
        Page p;
        p.chooseArith("md5");
        // An empty pattern stands for the name alone. The name goes in with a single arg() call,
        // which looks for %1 in the pattern and not in the inserted text, so the percent signs of
        // an encoded address stay as they are.
        p.input()->setText(pasted.isEmpty() ? name : pasted.arg(name));
        QVERIFY(p.run());
        QCOMPARE(p.result()->text(), QString(kMd5Abc));
        // The run also tidies the box: quotes, blanks and the address form are replaced by the
        // plain path.
        QCOMPARE(p.input()->text(), path);
    }

    // The longest digest is readable whole at the page's starting size and
    // copied in one click.
    void wholeDigestReadableAndCopied()
    {
        const QString whirlpoolAbc = kWhirlpoolAbc;
        Page p;
        p->show();
        QVERIFY(QTest::qWaitForWindowExposed(p.page.get()));
        // Without a digest there is nothing to copy, so the button is off until the run below has
        // given one.
        QVERIFY(!p.copy()->isEnabled());
        p.chooseType(1);
        p.chooseArith("whirlpool");
        p.input()->setText("abc");
        QVERIFY(p.run());
        QCOMPARE(p.result()->text(), whirlpoolAbc);
        QCOMPARE(p.digest()->toPlainText(), whirlpoolAbc);
        QVERIFY(p.digest()->isReadOnly());
        QCoreApplication::processEvents();
        QCOMPARE(p.digest()->verticalScrollBar()->maximum(), 0); // no line out of sight
        // The scroll bar shows that the text fits its box. This shows that the box itself lies
        // inside the page and is not cut off at the lower edge.
        QVERIFY(p.digest()->geometry().bottom() < p->height());
        QVERIFY(p.copy()->isEnabled());
        // Emptied first, so that text left by an earlier test cannot pass for the copied digest.
        QGuiApplication::clipboard()->clear();
        p.copy()->click();
        QCOMPARE(QGuiApplication::clipboard()->text(), whirlpoolAbc);
    }

    void browse()
    {
        Page p;
        FileDialogAnswer& answer = fx->files;
        // The fake dialog returns this list and notes each request, so no real dialog opens and
        // the test can read what the page asked for.
        answer.files = {"/some/where/file.iso"};
        p.browse()->click();
        QCOMPARE(answer.requests.size(), size_t(1));
        QCOMPARE(answer.requests[0].initialName, std::string("(all files)"));
        QCOMPARE(answer.requests[0].filter, std::string("All Files (*.*)|*.*||"));
        QCOMPARE(p.input()->text(), QStringLiteral("/some/where/file.iso"));
        QCOMPARE(p->inputText, QStringLiteral("/some/where/file.iso"));
        // An empty list stands for a cancelled dialog: the page asked a second time but must keep
        // the path it had.
        answer.files.clear(); // cancelled
        p.browse()->click();
        QCOMPARE(answer.requests.size(), size_t(2));
        QCOMPARE(p.input()->text(), QStringLiteral("/some/where/file.iso"));
    }

    void dropFile()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString path = dir.filePath("dropped.bin");
        QVERIFY(WriteFile(path, "abc"));
        Page p;
        // Starts as far from a file as the page can be, in text mode with text in the box, so that
        // the drop has to switch everything back.
        p.chooseType(1);
        p.input()->setText("some text");

        QMimeData folder;
        folder.setUrls({QUrl::fromLocalFile(dir.path())});
        // A folder cannot be hashed, so the page must refuse it while it is still being dragged.
        // sendEvent() delivers at once, so the answer can be read from the event on the next line.
        // The event refers to the mime data without owning it, so that object has to live longer.
        QDragEnterEvent enterFolder(QPoint(5, 5), Qt::CopyAction, &folder, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(p.page.get(), &enterFolder);
        QVERIFY(!enterFolder.isAccepted());

        QMimeData file;
        file.setUrls({QUrl::fromLocalFile(path)});
        QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, &file, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(p.page.get(), &enter);
        QVERIFY(enter.isAccepted());
        // Dropped on the path box, it is still a file, not text.
        QDropEvent drop(QPointF(5, 5), Qt::CopyAction, &file, Qt::LeftButton, Qt::NoModifier);
        // Sent to the box and not to the page, since Qt hands a drop to the widget under the
        // pointer, and a QLineEdit would take it as text by itself.
        QApplication::sendEvent(p.input(), &drop);
        QVERIFY(drop.isAccepted());
        QCOMPARE(p.input()->text(), path);
        QCOMPARE(p.type()->currentIndex(), 0);
        QCOMPARE(p.inputLabel()->text(), QStringLiteral("FileName:"));
        QVERIFY(!p.browse()->isHidden());
        // The switch to File made by the drop is stored just like one picked from the list.
        QCOMPARE(fx->settings.hash_intype, 0);

        p.chooseArith("md5");
        QVERIFY(p.run());
        QCOMPARE(p.result()->text(), QString(kMd5Abc));
    }

    // The parsing itself is tested with the text helpers; here, the verdicts.
    // clang-format off
    void compareDigests_data()
    {
        QTest::addColumn<QString>("expected");
        QTest::addColumn<QString>("digest");
        QTest::addColumn<QString>("algo");
        QTest::addColumn<QString>("hashedFile");
        QTest::addColumn<int>("result");
        // The verdicts travel as int because a test data column needs a type known to Qt's
        // meta-type system.
        const int none = int(CPageHash::CompareResult::None);
        const int match = int(CPageHash::CompareResult::Match);
        const int mismatch = int(CPageHash::CompareResult::Mismatch);
        const int notDigest = int(CPageHash::CompareResult::NotADigest);
        const int several = int(CPageHash::CompareResult::Several);
        const int severalForFile = int(CPageHash::CompareResult::SeveralForFile);
        // The second value differs from the MD5 of "abc" in its last digit alone, 3 for 2: the
        // smallest difference that must still count as a mismatch.
        const QString md5(kMd5Abc), other("900150983cd24fb0d6963f7d28e17f73");
        QTest::newRow("same") << md5 << md5 << "md5"
                              << "" << match;
        QTest::newRow("upper case, spaces around") << "  900150983CD24FB0D6963F7D28E17F72 \n"
                                                   << md5 << "md5"
                                                   << "" << match;
        QTest::newRow("sums line") << md5 + "  abc.txt" << md5 << "md5"
                                   << "/t/abc.txt" << match;
        QTest::newRow("one digit off") << other << md5 << "md5"
                                       << "" << mismatch;
        // Blanks inside a digest are dropped: 8 digits and 24 digits join to the 32 of an MD5.
        QTest::newRow("inner space") << "90015098 3cd24fb0d6963f7d28e17f72" << md5 << "md5"
                                     << "" << match;
        QTest::newRow("shorter") << "900150983cd24fb0" << md5 << "md5"
                                 << "" << notDigest;
        // There is no digest to compare with, yet the verdict is not None: 32 digits can never be
        // a sha256, which has 64, so this can be said before any run. In "no digest yet" the
        // expected value does fit the algorithm, and the verdict waits for a result.
        QTest::newRow("md5 digest, sha256 chosen") << md5 << ""
                                                   << "sha256"
                                                   << "" << notDigest;
        QTest::newRow("nothing expected") << "   " << md5 << "md5"
                                          << "" << none;
        QTest::newRow("no digest yet") << md5 << ""
                                       << "md5"
                                       << "" << none;
        QTest::newRow("no algorithm") << md5 << md5 << ""
                                      << "" << none;
        // A block: the first line matches, the line for the file does not.
        const QString block = md5 + "  a.txt\n" + other + "  b.txt\n";
        // Lines are matched by the last part of the path, so "/t/b.txt" finds "b.txt". That line
        // holds the other digest and gives a mismatch, although the line for a.txt equals the
        // digest on show.
        QTest::newRow("block, line for the file differs") << block << md5 << "md5"
                                                          << "/t/b.txt" << mismatch;
        QTest::newRow("block, line for the file matches") << block << md5 << "md5"
                                                          << "/t/a.txt" << match;
        // With more than one digest and none for this file, the page does not pick one, even
        // though the first line would match.
        QTest::newRow("block, no line for the file") << block << md5 << "md5"
                                                     << "/t/c.txt" << several;
        QTest::newRow("block, typed text") << block << md5 << "md5"
                                           << "" << several;
        // Two lines name the same file and disagree. The first one equals the digest, but taking
        // it would be a guess, so this has a verdict of its own.
        QTest::newRow("block, two lines for the file") << md5 + "  a.txt\n" + other + "  a.txt" << md5 << "md5"
                                                       << "/t/a.txt" << severalForFile;
    }
    // clang-format on
    void compareDigests()
    {
        QFETCH(QString, expected);
        QFETCH(QString, digest);
        QFETCH(QString, algo);
        QFETCH(QString, hashedFile);
        QFETCH(int, result);
        // A named variable, because the pointer from constData() is valid only while the byte
        // array lives. An empty name is passed as a null pointer, which stands for no algorithm
        // chosen.
        const QByteArray a = algo.toLatin1();
        QCOMPARE(int(CPageHash::CompareDigests(expected, digest, a.isEmpty() ? nullptr : a.constData(), hashedFile)),
                 result);
    }

    // A block pasted into the box: the page compares the line for the file
    // it hashed, and says so plainly when no line is for it.
    void comparePastedBlock()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        // The name holds spaces, brackets and an equals sign, the very characters that separate
        // the parts of a "SHA2-256(name)= digest" line. Cutting such a line at the first closing
        // bracket or equals sign would give the wrong name.
        const QString path = dir.filePath("report (final) = v2.txt");
        QVERIFY(WriteFile(path, "abc"));
        Page p;
        p.chooseArith("sha256");
        p.input()->setText(path);
        QVERIFY(p.run());
        const QString sha = "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad";
        // Another value of 64 digits, so it passes as a sha256 and serves as the digest that
        // differs from the one on show.
        const QString abd = "a52d159f262b2c6ddb724a61840befc36eb30c88877a4030b65cbe86298449c9";
        QCOMPARE(p.result()->text(), sha);

        // Puts the text in as a user would and returns the verdict, which is there at once without
        // a new run. The box is cleared first, because paste() adds to what it already holds.
        auto paste = [&p](const QString& text) {
            QGuiApplication::clipboard()->setText(text);
            p.compare()->clear();
            p.compare()->paste();
            return p.mark()->text();
        };
        const QString match = QString::fromUtf8(CPageHash::kMatchText);
        const QString mismatch = QString::fromUtf8(CPageHash::kMismatchText);
        QCOMPARE(paste(sha + "  report (final) = v2.txt"), match);
        QCOMPARE(paste("SHA2-256(report (final) = v2.txt)= " + sha), match);
        // The first line has the digest on show but is for other.txt. The second is for the hashed
        // file and has the other value, so the verdict is a mismatch. The next check swaps the
        // values and gets a match.
        QCOMPARE(paste(sha + "  other.txt\n" + abd + "  report (final) = v2.txt\n"), mismatch);
        QCOMPARE(paste(abd + "  other.txt\n" + sha + "  report (final) = v2.txt\n"), match);
        QCOMPARE(paste(sha + "  one.txt\n" + abd + "  two.txt\n"),
                 QStringLiteral("several digests, none for this file"));
        QVERIFY(p.mark()->toolTip().contains("report (final) = v2.txt"));
        // The star before the name is how the checksum tools mark a file read in binary mode. It
        // is not part of the name, so both lines are for this file.
        QCOMPARE(paste(sha + "  report (final) = v2.txt\n" + abd + " *report (final) = v2.txt"),
                 QStringLiteral("several digests for this file"));

        // A typed text is standard input to the tools.
        p.chooseType(1);
        p.input()->setText("abc");
        QVERIFY(p.run());
        // The tools write "-" as the name for standard input, so for a typed text the line ending
        // in "-" is the one compared. With no such line, as in the next check, the user is asked
        // to keep one digest.
        QCOMPARE(paste(abd + "  x\n" + sha + "  -\n"), match);
        QCOMPARE(paste(abd + "  x\n" + sha + "  y\n"), QStringLiteral("several digests: keep one"));
        // A lone digest needs no name to be compared. The tool tip must go too, so that no
        // explanation from an earlier verdict is left on a plain match.
        QCOMPARE(paste(sha), match);
        QCOMPARE(p.mark()->toolTip(), QString());
    }

    void compareBoxFollowsTheDigest()
    {
        Page p;
        p.chooseType(1);
        p.chooseArith("md5");
        p.input()->setText("abc");
        p.compare()->setText(QString(kMd5Abc).toUpper());
        QCOMPARE(p.mark()->text(), QString()); // no digest shown yet
        QVERIFY(p.run());
        // The compare box was not touched since before the run: the end of the run itself brings
        // the mark up to date.
        QCOMPARE(p.mark()->text(), QString::fromUtf8(CPageHash::kMatchText));
        QVERIFY(p.mark()->styleSheet().contains("#1b7f2a"));

        p.compare()->setText("900150983cd24fb0d6963f7d28e17f73"); // at once, no run
        QCOMPARE(p.mark()->text(), QString::fromUtf8(CPageHash::kMismatchText));
        QVERIFY(p.mark()->styleSheet().contains("#c0281e"));

        // The new text drops the old digest. After the run, the MD5 of "abd" is on show while the
        // box expects that of "abc", so the verdict is a mismatch. The blanks around the expected
        // value play no part in it.
        p.input()->setText("abd"); // a new run, a new verdict
        p.compare()->setText(" " + QString(kMd5Abc) + " ");
        QVERIFY(p.run());
        QCOMPARE(p.mark()->text(), QString::fromUtf8(CPageHash::kMismatchText));

        // The 32 digits alone would fit md5, but the prefix names sha256, so this is no md5 digest
        // whatever its length.
        p.compare()->setText("sha256:" + QString(kMd5Abc)); // what the page says, not "Mismatch"
        QCOMPARE(p.mark()->text(), QStringLiteral("not an md5 digest"));

        p.compare()->clear();
        QCOMPARE(p.mark()->text(), QString());
        // The compare box is never stored.
        QCOMPARE(fx->settings.hash_arith, 7);
        QCOMPARE(fx->settings.hash_intype, 1);
    }

    // The engine cannot be loaded: the page is built, says why, and Start
    // does nothing else; the stored choices survive for the next start.
    // clang-format off
    void engineUnusable_data()
    {
        QTest::addColumn<QString>("content"); // what lies in the folder as the module
        QTest::addColumn<QString>("reason");  // a piece of the progress line
        // Empty content means that no file is written, so the module is missing. The reasons start
        // with a slash because they are joined to the folder's path below, which shows that the
        // message names the full file.
        QTest::newRow("missing") << "" << "/libTqArith.so is missing";
        QTest::newRow("not a library") << "text" << "/libTqArith.so";
    }
    // clang-format on
    void engineUnusable()
    {
        QFETCH(QString, content);
        QFETCH(QString, reason);
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        if (!content.isEmpty())
            QVERIFY(WriteFile(dir.filePath("libTqArith.so"), "not a shared object\n"));
        // Stored before the page is built, so that a page without an engine has choices it could
        // lose.
        fx->settings.hash_arith = 7;
        fx->settings.hash_intype = 1;
        MessageBoxRecorder& boxes = fx->boxes;
        // Asks for the engine in this row's own folder. A fresh folder for each row matters,
        // because the loader keeps its answer for a folder it has failed on. The lambda refers to
        // dir, which is declared before the page and so outlives it.
        fx->context.hashEngine = [&dir](std::string& why) {
            return kx::NewHashEngineIn(dir.path().toStdString(), why);
        };
        // Built directly and not through Page, whose constructor would put the working engine in
        // place and end the program if there was none.
        CPageHash page(*fx, nullptr);
        QVERIFY(page.Create());
        QVERIFY(!page.engine);
        auto* progress = page.Item<QLabel>(HashIds::IDC_PROGRESS);
        const QString why = page.EngineError();
        QVERIFY2(why.contains(dir.path() + reason), qPrintable(why));
        QCOMPARE(progress->text(), why);
        // The names come from the engine, so without one the list is empty and no algorithm can be
        // selected.
        QCOMPARE(page.Item<QComboBox>(HashIds::IDC_ARITH)->count(), 0);
        QVERIFY(!page.GetSelectedArith());

        page.Item<QLineEdit>(HashIds::IDC_INPUT)->setText("abc");
        // Cleared so that the check further down shows Start writing the reason again, not the
        // text left from Create().
        progress->clear();
        page.Item<QPushButton>(HashIds::IDC_START)->click();
        QCOMPARE(page.busy, 0);
        QCOMPARE(page.Item<QPushButton>(HashIds::IDC_START)->text(), QStringLiteral("Start"));
        QCOMPARE(progress->text(), why);
        QCOMPARE(page.Item<QLineEdit>(HashIds::IDC_RESULT)->text(), QString());
        QVERIFY(boxes.boxes.empty());
        // Called directly, since nothing in the page would trigger them without a run. Both must
        // cope with a null engine and leave the page idle.
        page.OnStop();
        page.OnTimer();
        QCOMPARE(page.busy, 0);

        // The type list still works and is stored; the algorithm is not lost.
        QCOMPARE(page.Item<QComboBox>(HashIds::IDC_TYPE)->currentIndex(), 1);
        page.Item<QComboBox>(HashIds::IDC_TYPE)->setCurrentIndex(0);
        emit page.Item<QComboBox>(HashIds::IDC_TYPE)->activated(0);
        QCOMPARE(fx->settings.hash_intype, 0);
        // With an empty list, the page must not take the stored 7 for out of range. Compare
        // storedArithOutOfRange, where a filled list turns a bad value into -1.
        QCOMPARE(fx->settings.hash_arith, 7);
    }

    void helpTopic()
    {
        OpenUrlRecorder& urls = fx->urls;
        Page p;
        // The address goes to the recorder and no browser opens. Just its end is compared, as the
        // part before it depends on where the help folder lies.
        p->OnHelpInfo();
        QCOMPARE(urls.opened.size(), size_t(1));
        QVERIFY2(QString::fromStdString(urls.opened[0]).endsWith("help/Korvex/source/Help_Hash.htm"),
                 urls.opened[0].c_str());
    }

    void anchorsFollowResize()
    {
        Page p;
        p->show();
        QVERIFY(QTest::qWaitForWindowExposed(p.page.get()));
        // Taken after the page is exposed, when its layout has been applied. The checks below are
        // differences from these values, so they hold for any font or starting size.
        const int startX = p.start()->x();
        const int inputWidth = p.input()->width();
        const int compareWidth = p.compare()->width();
        const int markX = p.mark()->x();
        const int digestWidth = p.digest()->width();
        const int copyX = p.copy()->x();
        // Made 100 pixels wider at the same height. The input, compare and digest boxes take up
        // the extra width, while Start, Copy and the mark keep their distance from the right edge
        // and move by the same 100.
        p->resize(p->width() + 100, p->height());
        QCoreApplication::processEvents();
        QCOMPARE(p.digest()->width(), digestWidth + 100);
        QCOMPARE(p.copy()->x(), copyX + 100);
        QCOMPARE(p.start()->x(), startX + 100);
        QCOMPARE(p.input()->width(), inputWidth + 100);
        QCOMPARE(p.compare()->width(), compareWidth + 100);
        QCOMPARE(p.mark()->x(), markX + 100);
    }
};

// Creates a full QApplication, which widgets, the clipboard and the drop events need. The loader's
// test gets by with the variant without a GUI.
QTEST_MAIN(TestHashPage)
#include "tst_hash_page.moc"
