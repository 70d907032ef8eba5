// SPDX-FileCopyrightText: 2024-2026 The Korvex developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "config/XmlFile.h"
#include "tests/common/XmlErrorsToStderr.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QtTest>

#include <atomic>
#include <climits>
#include <cstdio>
#include <fcntl.h>
#include <functional>
#include <linux/fs.h>
#include <sched.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace {
// The tests drive CXMLFile through real files: they lay bytes on disk, open, read or change keys,
// save, and then check the raw text, inode, mode and folder entries. Messages go to an
// ErrorRecorder where they are examined or must be ruled out, and to stderr elsewhere.
// ReadOnlyFolder and FullDisk make a place that refuses writes and undo it in their destructors,
// while endsPromptly guards against a read that blocks. Tests that compare a folder's entries or
// lock it make a temporary folder of their own. A document accepts one Open, so reading back takes
// a new object.
std::string readFile(const QString& path)
{
    QFile f(path);
    // An unreadable file gives the same result as an empty one. Comparisons with expected text
    // still fail, but absence has to be checked separately.
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return f.readAll().toStdString();
}

// The destructor of the QFile closes it, so the bytes are on disk when this returns. Truncating
// keeps the inode and mode of a file that already exists.
void writeFile(const QString& path, const QByteArray& data)
{
    QFile f(path);
    // A failing QVERIFY returns from this helper alone: the failure is recorded, but the calling
    // test runs on.
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(data);
}

std::string S(const QString& s)
{
    return s.toStdString();
}

// What a symbolic link says, as written; empty when it is no link.
QString linkText(const QString& path)
{
    char buf[4096];
    // readlink adds no terminating NUL, so the length has to come from its result; it returns -1
    // for a path that is not a link.
    const ssize_t n = ::readlink(QFile::encodeName(path).constData(), buf, sizeof buf);
    return n < 0 ? QString() : QFile::decodeName(QByteArray(buf, int(n)));
}

// Every entry of a folder, hidden ones, pipes and links included.
QStringList entries(const QString& dir)
{
    // QDir::System is what brings in pipes and links with a missing target. Sorting by name lets
    // the result be compared with a literal list.
    return QDir(dir).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
}

// Keeps the reports in order of arrival, with texts[i] and captions[i] belonging to the same
// report, so a test can check how many came as well as what they said.
struct ErrorRecorder : IXmlErrorReporter {
    void ReportXmlError(const std::string& text, const std::string& caption) override
    {
        texts.push_back(text);
        captions.push_back(caption);
    }
    // Gives an empty string past the end, so a failed check can print the text even when nothing
    // was reported.
    QString text(size_t i = 0) const { return i < texts.size() ? QString::fromStdString(texts[i]) : QString(); }
    std::vector<std::string> texts, captions;
};

// Runs work on a thread and tells whether it ended within two seconds. A
// reader stuck on the pipe is then let go (a writer comes and goes), so a
// failing run ends the test instead of hanging it.
bool endsPromptly(const std::function<void()>& work, const QString& pipe = {})
{
    // Written by the worker and polled here, so it has to be atomic.
    std::atomic<bool> done{false};
    std::thread t([&] {
        work();
        done = true;
    });
    QDeadlineTimer deadline(2000);
    while (!done && !deadline.hasExpired())
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    // The verdict is taken before the pipe is touched. Work that ends just because the loop below
    // released it still counts as not prompt.
    const bool prompt = done;
    // These ten seconds come on top of the two above, which makes the 12 s in the message.
    QDeadlineTimer giveUp(10000);
    while (!done) {
        // A running std::thread can be neither stopped nor destroyed unjoined, so the whole
        // program is ended instead.
        if (giveUp.hasExpired())
            qFatal("the settings file is still being read after 12 s");
        if (!pipe.isEmpty()) {
            // O_NONBLOCK makes this open fail at once when no reader has the pipe open. When it
            // succeeds, a reader blocked in its own open is released, and the close gives it end
            // of file.
            int fd = ::open(QFile::encodeName(pipe).constData(), O_WRONLY | O_NONBLOCK);
            if (fd >= 0)
                ::close(fd);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    // The worker uses done and work by reference, so both must outlive it: no path returns before
    // this join.
    t.join();
    return prompt;
}

// Puts a byte-order mark in front and writes two bytes for each QChar. U+732B becomes 73 2B in
// big-endian order and 2B 73 in little-endian; a character beyond the basic plane is two QChars
// and so takes four bytes.
QByteArray utf16(const QString& text, bool bigEndian)
{
    QByteArray out(bigEndian ? "\xFE\xFF" : "\xFF\xFE", 2);
    for (QChar c : text) {
        const char hi = char(c.unicode() >> 8), lo = char(c.unicode() & 0xFF);
        out += bigEndian ? hi : lo;
        out += bigEndian ? lo : hi;
    }
    return out;
}

// A folder in which nothing can be created: read-only permissions, or for
// root (whom permissions do not stop) the immutable attribute.
class ReadOnlyFolder {
public:
    explicit ReadOnlyFolder(const QString& dir) : path(QFile::encodeName(dir).toStdString())
    {
        if (::geteuid() != 0) {
            // Recorded so that the destructor restores permissions just where they were changed.
            chmodded = ::chmod(path.c_str(), 0555) == 0;
        } else {
            // The descriptor stays open for the life of the object, because the destructor puts
            // the attributes back through it.
            fd = ::open(path.c_str(), O_RDONLY | O_DIRECTORY);
            if (fd >= 0 && ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0) {
                // The new set goes into a copy; flags keeps the original one for the destructor.
                // On a file system without such attributes the ioctl fails, immutable stays false
                // and Holds tells the test.
                int frozen = flags | FS_IMMUTABLE_FL;
                immutable = ::ioctl(fd, FS_IOC_SETFLAGS, &frozen) == 0;
            }
        }
    }
    // Has to run before the surrounding temporary folder is removed, since a locked folder cannot
    // be emptied.
    ~ReadOnlyFolder()
    {
        if (chmodded)
            ::chmod(path.c_str(), 0755);
        if (immutable)
            ::ioctl(fd, FS_IOC_SETFLAGS, &flags);
        if (fd >= 0)
            ::close(fd);
    }
    // Whether a file can no longer be made in it.
    bool Holds() const
    {
        // Tries to create a file instead of trusting the calls in the constructor, which may fail
        // or have no effect on some file systems. O_EXCL makes sure that success means a new name
        // was made, and that file is removed again.
        const std::string probe = path + "/probe";
        const int f = ::open(probe.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0644);
        if (f < 0)
            return true;
        ::close(f);
        ::unlink(probe.c_str());
        return false;
    }

private:
    std::string path;
    int fd = -1;
    int flags = 0;
    bool chmodded = false, immutable = false;
};

// A tiny file system with no room left for a file or a name, mounted in a
// mount namespace of this test's own (needs CAP_SYS_ADMIN).
class FullDisk {
public:
    explicit FullDisk(const QString& dir) : path(QFile::encodeName(dir).toStdString())
    {
        // The new namespace may still share mount events with the one it was copied from. Making
        // the tree private first keeps the small disk from showing up outside the test; if either
        // step fails, nothing is mounted.
        if (::unshare(CLONE_NEWNS) != 0 || ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
            return;
        // Three inodes are enough for the root folder, the settings file and the filler, which
        // leaves none for a copy or a temporary file.
        mounted = ::mount("tmpfs", path.c_str(), "tmpfs", 0, "size=16k,nr_inodes=3") == 0;
    }
    ~FullDisk()
    {
        // Detaching works even while something on the mount is still open.
        if (mounted)
            ::umount2(path.c_str(), MNT_DETACH);
    }
    bool Mounted() const { return mounted; }
    // Takes the last inode and every block that is left.
    void Fill()
    {
        // The settings file must exist before this runs, as no further name can be made
        // afterwards.
        FILE* f = std::fopen((path + "/filler").c_str(), "w");
        if (!f)
            return;
        static const char block[1024] = {};
        // Flushing after each block hands it to the kernel right away, so a full disk shows up in
        // the loop condition and ends it, not later in fclose.
        while (std::fwrite(block, 1, sizeof block, f) == sizeof block && std::fflush(f) == 0) {
        }
        std::fclose(f);
    }

private:
    std::string path;
    bool mounted = false;
};

// What unusableFileStaysInPlace lays at the settings path in place of an ordinary file.
enum class Thing { Pipe, Folder, Device, Huge };
// What keeps a broken settings file from being put aside: a folder that takes no new names, or a
// disk with no room.
enum class Trouble { ReadOnlyFolder, FullDisk };
// How a settings file that is fine to read may refuse to be written.
enum class Lock { None, File, FileUnchanged, Folder, FolderMarked, FolderNoFile };
} // namespace

// These let the enums be used as test data columns. The macro specialises a Qt template and
// therefore stands outside the unnamed namespace.
Q_DECLARE_METATYPE(Thing)
Q_DECLARE_METATYPE(Trouble)
Q_DECLARE_METATYPE(Lock)

class TestXmlFile : public QObject {
    Q_OBJECT
    QTemporaryDir dir;
    // The folder lasts as long as the test object, so files left by one test are there for the
    // next. Tests that use it need names of their own or must clean up.
    QString path(const char* name) const { return dir.filePath(QString::fromLatin1(name)); }

private slots:
    // A missing settings file is no error: Open succeeds with an empty document and reports
    // nothing, reads give their defaults, and Save creates the file.
    void firstRunCreatesEmptyRoot()
    {
        ErrorRecorder errors;
        const std::string p = path("first.xml").toStdString();
        {
            CXMLFile xml(errors);
            QVERIFY(xml.Open(p));
            // Starts at a value the call is not expected to give, so the -1 for a missing key must
            // have been set by ReadString.
            int status = 7;
            QCOMPARE(xml.ReadString("SYSTEM", "bHash", "dflt", &status), std::string("dflt"));
            QCOMPARE(status, -1);
            QCOMPARE(xml.ReadInt("SYSTEM", "bHash", 1), 1);
            QVERIFY(xml.Save(p));
        }
        const std::string text = readFile(path("first.xml"));
        QVERIFY(text.rfind("<?xml version=\"1.0\" ?><xmlRoot", 0) == 0);
        // Reading a missing key must not create its section in the document.
        QVERIFY(text.find("SYSTEM") == std::string::npos);
        QVERIFY(errors.texts.empty());
    }

    void writesInOrderAndAppendsToExistingSection()
    {
        const std::string p = path("order.xml").toStdString();
        {
            CXMLFile xml(XmlErrorsToStderr());
            xml.Open(p);
            QCOMPARE(xml.WriteString("SYSTEM", "b", "1"), 0);
            QCOMPARE(xml.WriteString("SYSTEM", "a", "2"), 0);
            QCOMPARE(xml.WriteString("SYSTEM", "b", "3"), 0); // same key twice: one element
            QVERIFY(xml.Save(p));
        }
        QCOMPARE(readFile(path("order.xml")),
                 std::string("<?xml version=\"1.0\" ?><xmlRoot><SYSTEM><b>3</b><a>2</a></SYSTEM></xmlRoot>\n"));
        {
            CXMLFile xml(XmlErrorsToStderr());
            QVERIFY(xml.Open(p));
            QCOMPARE(xml.WriteString("SYSTEM", "c", "4"), 0);
            // A key that exists keeps its place when overwritten and a new one goes to the end, so
            // b, a becomes b, a, c although c was written first.
            QCOMPARE(xml.WriteString("SYSTEM", "a", "5"), 0);
            QVERIFY(xml.Save(p));
        }
        QCOMPARE(readFile(path("order.xml")),
                 std::string("<?xml version=\"1.0\" ?><xmlRoot><SYSTEM><b>3</b><a>5</a><c>4</c></SYSTEM></xmlRoot>\n"));
    }

    // Moving keys one after the other to the end writes them in the order
    // of the moves; keys not moved stay in front, values and other sections
    // untouched, and of two same-named keys the first stays the one read.
    void movedKeysFollowTheOrderOfTheMoves()
    {
        writeFile(path("move.xml"), "<?xml version=\"1.0\" ?><xmlRoot><S><c>3</c><x>9</x><a>1</a><b>2</b><a>dup</a>"
                                    "</S><T><a>t</a></T></xmlRoot>");
        const std::string p = path("move.xml").toStdString();
        {
            CXMLFile xml(XmlErrorsToStderr());
            QVERIFY(xml.Open(p));
            // A move takes all keys of that name along, in their order. From c x a b a, moving a
            // gives c x b a a, moving b gives c x a a b, and moving c gives x a a b c.
            for (const char* key : {"a", "b", "c"})
                QVERIFY(xml.MoveKeyToEnd("S", key));
            QVERIFY(!xml.MoveKeyToEnd("S", "missing"));
            QCOMPARE(xml.ReadString("S", "a", ""), std::string("1"));
            // Writing to c after its move changes the value in place, while the new key d is
            // appended behind it.
            QCOMPARE(xml.WriteString("S", "c", "30"), 0);
            QCOMPARE(xml.WriteString("S", "d", "4"), 0);
            QVERIFY(xml.Save(p));
        }
        QCOMPARE(readFile(path("move.xml")),
                 std::string("<?xml version=\"1.0\" ?><xmlRoot><S><x>9</x><a>1</a><a>dup</a><b>2</b><c>30</c><d>4</d>"
                             "</S><T><a>t</a></T></xmlRoot>\n"));
    }

    // An element that is present but empty is not a missing key: the status is 0, the text is
    // empty and the number is 0, and the defaults are not used.
    void emptyElementReadsAsEmptyAndZero()
    {
        writeFile(path("empty.xml"), "<?xml version=\"1.0\" ?><xmlRoot><SYSTEM><bHash></bHash><x/></SYSTEM></xmlRoot>");
        CXMLFile xml(XmlErrorsToStderr());
        QVERIFY(xml.Open(path("empty.xml").toStdString()));
        int status = -9;
        QCOMPARE(xml.ReadString("SYSTEM", "bHash", "d", &status), std::string());
        QCOMPARE(status, 0);
        QCOMPARE(xml.ReadInt("SYSTEM", "bHash", 1), 0);
        QCOMPARE(xml.ReadInt("SYSTEM", "x", 1), 0);
    }

    void readsFirstMatchInDocumentOrder()
    {
        // "//S/k" at any depth; the first in document order wins, also when
        // a later key is written between two reads.
        writeFile(path("order2.xml"),
                  "<xmlRoot><S><x><S><k>inner</k></S></x><k>outer</k></S><T><k>t</k></T></xmlRoot>");
        CXMLFile xml(XmlErrorsToStderr());
        QVERIFY(xml.Open(path("order2.xml").toStdString()));
        // The k with "inner" lies deeper, but it starts before "outer" in the document and so is
        // the one found.
        QCOMPARE(xml.ReadString("S", "k", ""), std::string("inner"));
        QCOMPARE(xml.ReadString("T", "k", ""), std::string("t"));
        QCOMPARE(xml.WriteString("T", "n", "new"), 0);
        QCOMPARE(xml.ReadString("T", "n", ""), std::string("new"));
        // Here x is the section and S the key. S has no text directly inside it, so its value
        // comes from the nested k.
        QCOMPARE(xml.ReadString("x", "S", "d"), std::string("inner"));
    }

    void escapingRoundTrips_data()
    {
        QTest::addColumn<QByteArray>("value");
        QTest::newRow("markup, quotes, letters") << QByteArray("a & b < c > d \"e\" 'f' ü 猫");
        // An XML reader turns a raw carriage return, alone or before a line feed, into a line
        // feed. The value survives if the carriage return is written as a character reference.
        QTest::newRow("carriage return and line feed") << QByteArray("a\r\nb");
        QTest::newRow("carriage return alone") << QByteArray("x\ry");
        // Text made of blanks alone is easily dropped as layout between elements, so this row and
        // the next two check that it counts as a value.
        QTest::newRow("spaces only") << QByteArray("  ");
        QTest::newRow("line feed only") << QByteArray("\n");
        QTest::newRow("tab only") << QByteArray("\t");
        QTest::newRow("surrounding spaces") << QByteArray(" lead and trail ");
        // XML does not allow this sequence to stand literally in text, so its > has to be escaped.
        QTest::newRow("end of a CDATA section") << QByteArray("]]>");
        QTest::newRow("beyond the basic plane") << QByteArray("🎵 𝄞");
        // The value looks escaped already. Its ampersands must be escaped once more, or it would
        // come back as a plain & and a carriage return.
        QTest::newRow("entity text") << QByteArray("&amp; &#13;");
    }
    void escapingRoundTrips()
    {
        QFETCH(QByteArray, value);
        const std::string p = path("esc.xml").toStdString();
        {
            CXMLFile xml(XmlErrorsToStderr());
            xml.Open(p);
            QCOMPARE(xml.WriteString("AUTODEL", "match00", value.toStdString()), 0);
            QVERIFY(xml.Save(p));
        }
        ErrorRecorder errors;
        CXMLFile xml(errors);
        QVERIFY(xml.Open(p));
        QCOMPARE(xml.ReadString("AUTODEL", "match00", "missing"), value.toStdString());
        QVERIFY(errors.texts.empty());
        // The next row must start from a missing file again.
        QFile::remove(QString::fromStdString(p));
    }

    void readInt_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<int>("expected");
        // The rows follow the manner of strtol: leading blanks and a sign are accepted, reading
        // stops at the first character that is no digit, and text without a number gives 0.
        QTest::newRow("plain") << QByteArray("42") << 42;
        QTest::newRow("digits then letters") << QByteArray("12abc") << 12;
        QTest::newRow("letters") << QByteArray("abc") << 0;
        QTest::newRow("negative") << QByteArray("-7") << -7;
        QTest::newRow("leading blanks") << QByteArray("  5") << 5;
        QTest::newRow("plus sign") << QByteArray("+3") << 3;
        QTest::newRow("too large saturates") << QByteArray("99999999999") << 2147483647;
    }
    void readInt()
    {
        QFETCH(QByteArray, text);
        QFETCH(int, expected);
        writeFile(path("int.xml"), "<?xml version=\"1.0\" ?><xmlRoot><S><k>" + text + "</k></S></xmlRoot>");
        CXMLFile xml(XmlErrorsToStderr());
        QVERIFY(xml.Open(path("int.xml").toStdString()));
        // The default 99 is in no row's expected column, so a key wrongly taken as missing would
        // be noticed.
        QCOMPARE(xml.ReadInt("S", "k", 99), expected);
    }

    void readCount_data()
    {
        QTest::addColumn<QByteArray>("section");
        QTest::addColumn<int>("def");
        QTest::addColumn<int>("limit");
        QTest::addColumn<int>("expected");
        const QByteArray three = "<e0>a</e0><e1>b</e1><e2>c</e2>";
        QByteArray fifteen;
        for (int i = 0; i < 15; ++i)
            fifteen += QByteArray("<e") + QByteArray::number(i) + ">x</e" + QByteArray::number(i) + ">";
        // The columns after the section are default, limit and expected count; the count in the
        // file wins over the default of 10.
        QTest::newRow("as written") << "<n>3</n>" + three << 10 << 11 << 3;
        QTest::newRow("hand-edited huge count") << "<n>2000000000</n>" + three << 10 << INT_MAX << 3;
        // The count says 20 and fifteen entries exist, so the limit of 11 is what decides.
        QTest::newRow("beyond the limit") << "<n>20</n>" + fifteen << 10 << 11 << 11;
        QTest::newRow("negative") << "<n>-5</n>" + three << 10 << 11 << 0;
        QTest::newRow("not a number") << "<n>x</n>" + three << 10 << 11 << 0;
        QTest::newRow("missing count takes the default") << three << 10 << 11 << 3;
        QTest::newRow("default below the entries") << three << 2 << 11 << 2;
        // The result is the number of indexes to walk, not of entries found: e0, e1 and e3 are
        // three entries, but e3 is reached with a count of 4.
        QTest::newRow("a gap is read past") << QByteArray("<n>5</n><e0>a</e0><e1>b</e1><e3>d</e3>") << 10 << 11 << 4;
        // After e0 there are 39 missing indexes in a section of three keys, so the list ends at 1
        // and e40 is not counted.
        QTest::newRow("huge count, a gap longer than the keys ends the list")
            << QByteArray("<n>2000000000</n><e0>a</e0><e40>x</e40>") << 10 << INT_MAX << 1;
        QTest::newRow("an empty entry is present") << QByteArray("<n>2</n><e0/><e1>b</e1>") << 10 << 11 << 2;
        QTest::newRow("limit zero") << "<n>3</n>" + three << 10 << 0 << 0;
        QTest::newRow("no entries") << QByteArray("<n>4</n>") << 10 << 11 << 0;
    }
    void readCount()
    {
        QFETCH(QByteArray, section);
        QFETCH(int, def);
        QFETCH(int, limit);
        QFETCH(int, expected);
        writeFile(path("count.xml"), "<xmlRoot><L>" + section + "</L></xmlRoot>");
        CXMLFile xml(XmlErrorsToStderr());
        QVERIFY(xml.Open(path("count.xml").toStdString()));
        QCOMPARE(xml.ReadCount("L", "n", def, limit, [](int i) { return "e" + std::to_string(i); }), expected);
    }

    void spacesInWrittenNamesBecomeUnderscores()
    {
        CXMLFile xml(XmlErrorsToStderr());
        xml.Open(path("none.xml").toStdString());
        // The document holds the names with underscores, so it is the replaced names that find the
        // value again.
        QCOMPARE(xml.WriteString("MY SECTION", "a key", "v"), 0);
        QCOMPARE(xml.ReadString("MY_SECTION", "a_key", ""), std::string("v"));
        QCOMPARE(xml.ReadString("MY SECTION", "a key", "d"), std::string("d")); // reads do not replace
    }

    void namesXmlAllows_data()
    {
        QTest::addColumn<QByteArray>("name");
        QTest::newRow("dotted") << QByteArray("alarm03.time");
        QTest::newRow("CJK") << QByteArray("猫");
        QTest::newRow("accented") << QByteArray("café");
        QTest::newRow("Greek") << QByteArray("Ωmega");
        // The middle dot is allowed inside an XML name but not as its first character, as are the
        // dash and the digits in the next row.
        QTest::newRow("middle dot inside") << QByteArray("a·b");
        QTest::newRow("dash and digits inside") << QByteArray("_a-1");
    }
    void namesXmlAllows()
    {
        QFETCH(QByteArray, name);
        const std::string p = S(path("names.xml"));
        {
            CXMLFile xml(XmlErrorsToStderr());
            xml.Open(p);
            QCOMPARE(xml.WriteString("S", name.toStdString(), "v"), 0);
            QVERIFY(xml.Save(p));
        }
        ErrorRecorder errors;
        CXMLFile xml(errors);
        QVERIFY(xml.Open(p));
        QCOMPARE(xml.ReadString("S", name.toStdString(), "d"), std::string("v"));
        QFile::remove(path("names.xml"));
    }

    // Status -2 stands for a section or key that cannot be an element name, -3 for a value that
    // XML text cannot hold.
    void refusedWrites_data()
    {
        QTest::addColumn<QByteArray>("section");
        QTest::addColumn<QByteArray>("key");
        QTest::addColumn<QByteArray>("value");
        QTest::addColumn<int>("status");
        QTest::newRow("leading digit") << QByteArray("SYSTEM") << QByteArray("1bad") << QByteArray("v") << -2;
        QTest::newRow("leading dash") << QByteArray("SYSTEM") << QByteArray("-x") << QByteArray("v") << -2;
        QTest::newRow("em dash") << QByteArray("SYSTEM") << QByteArray("a—b") << QByteArray("v") << -2;
        QTest::newRow("guillemets") << QByteArray("SYSTEM") << QByteArray("«x»") << QByteArray("v") << -2;
        QTest::newRow("multiplication sign") << QByteArray("SYSTEM") << QByteArray("a×b") << QByteArray("v") << -2;
        QTest::newRow("invalid UTF-8 name") << QByteArray("SYSTEM") << QByteArray("a\xff") << QByteArray("v") << -2;
        // The byte C3 starts a two-byte sequence whose second byte is absent.
        QTest::newRow("cut UTF-8 name") << QByteArray("SYSTEM") << QByteArray("a\xc3") << QByteArray("v") << -2;
        // C1 81 would decode to the letter A, which UTF-8 must write as the single byte 41. The
        // name is refused although the decoded letter would be allowed.
        QTest::newRow("overlong UTF-8 name") << QByteArray("SYSTEM") << QByteArray("\xc1\x81") << QByteArray("v") << -2;
        QTest::newRow("bad section") << QByteArray("S—T") << QByteArray("k") << QByteArray("v") << -2;
        // The first step, A, is a good name. The whole path has to be checked before anything is
        // created, or an empty A would be left in the document.
        QTest::newRow("bad deeper name") << QByteArray("A/1B") << QByteArray("k") << QByteArray("v") << -2;
        QTest::newRow("empty step") << QByteArray("A//B") << QByteArray("k") << QByteArray("v") << -2;
        QTest::newRow("control character") << QByteArray("SYSTEM") << QByteArray("ok") << QByteArray("a\x01z") << -3;
        // The explicit length keeps the NUL and what follows it; without it QByteArray would stop
        // after the a.
        QTest::newRow("NUL") << QByteArray("SYSTEM") << QByteArray("ok") << QByteArray("a\0z", 3) << -3;
        QTest::newRow("invalid UTF-8 text") << QByteArray("SYSTEM") << QByteArray("ok") << QByteArray("a\xff") << -3;
        // ED A0 80 would decode to U+D800, half of a surrogate pair, which is not a character and
        // has no place in UTF-8.
        QTest::newRow("surrogate in text")
            << QByteArray("SYSTEM") << QByteArray("ok") << QByteArray("\xed\xa0\x80") << -3;
        QTest::newRow("U+FFFE in text") << QByteArray("SYSTEM") << QByteArray("ok") << QByteArray("\xef\xbf\xbe") << -3;
    }
    void refusedWrites()
    {
        QFETCH(QByteArray, section);
        QFETCH(QByteArray, key);
        QFETCH(QByteArray, value);
        QFETCH(int, status);
        const std::string p = S(path("refused.xml"));
        QFile::remove(path("refused.xml"));
        CXMLFile xml(XmlErrorsToStderr());
        xml.Open(p);
        QCOMPARE(xml.WriteString(section.toStdString(), key.toStdString(), value.toStdString()), status);
        // Starts at 0, the status of a key that is present, so the -1 below has to come from the
        // call.
        int found = 0;
        QCOMPARE(xml.ReadString(section.toStdString(), key.toStdString(), "d", &found), std::string("d"));
        QCOMPARE(found, -1);
        // Nothing at all was created, not even the section.
        QVERIFY(xml.Save(p));
        QCOMPARE(readFile(path("refused.xml")), std::string("<?xml version=\"1.0\" ?><xmlRoot/>\n"));
    }

    // Until Open has made a document, a write is refused with -2 and Save fails without creating a
    // file. Open then succeeds on the path that is still missing.
    void noDocumentBeforeOpen()
    {
        CXMLFile xml(XmlErrorsToStderr());
        QCOMPARE(xml.WriteString("S", "k", "v"), -2);
        QVERIFY(!xml.Save(path("never.xml").toStdString()));
        QVERIFY(!QFile::exists(path("never.xml")));
        QVERIFY(xml.Open(path("never.xml").toStdString()));
        QVERIFY(!xml.Open(path("never.xml").toStdString())); // once per object
    }

    void saveIntoMissingFolderFails()
    {
        CXMLFile xml(XmlErrorsToStderr());
        xml.Open("");
        // Save does not create the folders on the way to the file; it fails when they are absent.
        QVERIFY(!xml.Save(path("missing/dir/x.xml").toStdString()));
    }

    void saveLeavesNoTemporaryFiles()
    {
        QTemporaryDir own;
        const std::string p = own.filePath("a.xml").toStdString();
        // Each round opens the file of the round before and changes the number, so each Save has
        // something to write and leftovers would pile up.
        for (int i = 0; i < 3; ++i) {
            CXMLFile xml(XmlErrorsToStderr());
            xml.Open(p);
            xml.WriteString("S", "n", std::to_string(i));
            QVERIFY(xml.Save(p));
        }
        QCOMPARE(entries(own.path()), QStringList{"a.xml"});
    }

    // Pages save what they read at every start and exit: a file that already
    // holds the bytes is not rewritten, a changed one is replaced.
    void unchangedFileIsNotRewritten()
    {
        QTemporaryDir own;
        const std::string p = own.filePath("a.xml").toStdString();
        {
            CXMLFile xml(XmlErrorsToStderr());
            xml.Open(p);
            xml.WriteString("S", "n", "1");
            QVERIFY(xml.Save(p));
        }
        struct stat before {};
        QCOMPARE(::stat(p.c_str(), &before), 0);
        // Replacing a file gives the path a new inode, so an unchanged number shows that the file
        // was not rewritten. A null value saves without writing a key; a failed save gives 0.
        auto inodeAfterSave = [&](const char* value) {
            CXMLFile xml(XmlErrorsToStderr());
            xml.Open(p);
            if (value)
                xml.WriteString("S", "n", value);
            struct stat after {};
            return xml.Save(p) && ::stat(p.c_str(), &after) == 0 ? after.st_ino : ino_t(0);
        };
        QCOMPARE(inodeAfterSave(nullptr), before.st_ino);
        // Writing the value that is already there leaves the bytes the same, which counts as
        // unchanged.
        QCOMPARE(inodeAfterSave("1"), before.st_ino);
        QVERIFY(inodeAfterSave("2") != before.st_ino);
        // A failed save would also give a different number, so the value is read back to show that
        // the change arrived.
        CXMLFile back(XmlErrorsToStderr());
        back.Open(p);
        QCOMPARE(back.ReadString("S", "n", ""), std::string("2"));
    }

    void staleTemporaryFilesAreRemoved()
    {
        QTemporaryDir own;
        const QString file = own.filePath("config.xml");
        writeFile(own.filePath("config.xml.korvex-tmp-AbC123"), "<xmlRoot><half"); // a save killed midway
        writeFile(own.filePath("config.xml.korvex-tmp-Busy00"), "<xmlRoot>");      // a save under way
        writeFile(own.filePath("config.xml.tmp"), "mine");                         // the user's own
        writeFile(own.filePath("other.xml.korvex-tmp-XyZ789"), "another file's");
        // flock needs no write access, so a read-only descriptor is enough to play the other save.
        const int busy = ::open(QFile::encodeName(own.filePath("config.xml.korvex-tmp-Busy00")).constData(), O_RDONLY);
        QVERIFY(busy >= 0);
        // The lock belongs to this open file, not to the process. CXMLFile opens the file anew and
        // meets the lock just as it would meet one held by another program.
        QCOMPARE(::flock(busy, LOCK_EX), 0);
        {
            CXMLFile xml(XmlErrorsToStderr());
            xml.Open(S(file));
            xml.WriteString("S", "k", "v");
            QVERIFY(xml.Save(S(file)));
        }
        ::close(busy);
        // Of the four files laid out, the unlocked leftover of this same settings file is the one
        // that goes. The locked one, the one with another ending and the one of another settings
        // file stay.
        QCOMPARE(entries(own.path()), (QStringList{"config.xml", "config.xml.korvex-tmp-Busy00", "config.xml.tmp",
                                                   "other.xml.korvex-tmp-XyZ789"}));
    }

    // clang-format off
    void saveKeepsLinksAndMode_data()
    {
        QTest::addColumn<QString>("link");     // what config/config.xml points to; empty: a plain file
        QTest::addColumn<QString>("between");  // a second link on the way, in config/
        QTest::addColumn<bool>("targetExists");
        QTest::addColumn<int>("mode");         // of the file before the save; expected after it
        QTest::newRow("plain file") << QString() << QString() << true << 0600;
        QTest::newRow("relative link") << "../real/target.xml" << QString() << true << 0640;
        // The @ stands for the test's own folder, whose path is not known before the test runs.
        QTest::newRow("absolute link") << "@/real/target.xml" << QString() << true << 0604;
        QTest::newRow("chain of links") << "../real/target.xml" << "hop.xml" << true << 0644;
        QTest::newRow("link to a missing file") << "../real/target.xml" << QString() << false << 0644;
    }
    // clang-format on
    void saveKeepsLinksAndMode()
    {
        QFETCH(QString, link);
        QFETCH(QString, between);
        QFETCH(bool, targetExists);
        QFETCH(int, mode);
        QTemporaryDir own;
        QDir(own.path()).mkpath("config");
        QDir(own.path()).mkpath("real");
        link.replace('@', own.path());
        const QString file = own.filePath("config/config.xml");
        // The file that must receive the content: the end of the links, or the settings file
        // itself when there are none.
        const QString target = link.isEmpty() ? file : own.filePath("real/target.xml");
        if (targetExists) {
            writeFile(target, "<?xml version=\"1.0\" ?><xmlRoot><S><old>1</old></S></xmlRoot>");
            // Set explicitly because the mode at creation depends on the umask.
            QCOMPARE(::chmod(QFile::encodeName(target).constData(), mode_t(mode)), 0);
        }
        const QString firstLink = link;
        // For a chain, hop.xml points to the target and config.xml is then made to point to
        // hop.xml. link holds the text of config.xml from there on, and firstLink that of the hop.
        if (!between.isEmpty()) {
            QCOMPARE(::symlink(QFile::encodeName(link).constData(),
                               QFile::encodeName(own.filePath("config/" + between)).constData()),
                     0);
            link = between;
        }
        if (!link.isEmpty())
            QCOMPARE(::symlink(QFile::encodeName(link).constData(), QFile::encodeName(file).constData()), 0);

        {
            CXMLFile xml(XmlErrorsToStderr());
            QVERIFY(xml.Open(S(file)));
            xml.WriteString("S", "k", "new");
            QVERIFY(xml.Save(S(file)));
        }

        // The links are as they were.
        QCOMPARE(linkText(file), link);
        if (!between.isEmpty())
            QCOMPARE(linkText(own.filePath("config/" + between)), firstLink);
        const std::string text = readFile(target);
        QVERIFY2(text.find("<k>new</k>") != std::string::npos, text.c_str());
        // The old key must survive the save where there was a file, and there can be none where
        // the link led nowhere.
        QCOMPARE(text.find("<old>1</old>") != std::string::npos, targetExists);
        struct stat st;
        QCOMPARE(::stat(QFile::encodeName(target).constData(), &st), 0);
        // stat follows the links, so this is the mode of the target. The mask drops the bits for
        // the file type.
        QCOMPARE(int(st.st_mode & 07777), mode);
        // No temporary file is left on either side of the link.
        QStringList expected{"config.xml"};
        if (!between.isEmpty())
            expected.append(between);
        QCOMPARE(entries(own.filePath("config")), expected);
        // A plain file lives in config, so real must have stayed empty.
        QCOMPARE(entries(own.filePath("real")), link.isEmpty() ? QStringList() : QStringList{"target.xml"});
    }

    void readsOtherEncodings_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("value");
        const QString wide = QString::fromUtf8("café 猫 𝄞");
        // These characters all exist in ISO-8859-1, so toLatin1 loses nothing; the wide sample
        // would not survive it.
        const QString latin = QString::fromUtf8("café ñ ÿ ©");
        auto doc = [](const QString& decl, const QString& v) {
            return decl + "<xmlRoot><S><k>" + v + "</k></S></xmlRoot>";
        };
        QTest::newRow("UTF-16LE with byte-order mark")
            << utf16(doc("<?xml version=\"1.0\" encoding=\"UTF-16\"?>", wide), false) << wide;
        // Without a declaration the byte-order mark alone has to tell the encoding.
        QTest::newRow("UTF-16BE with byte-order mark, no declaration") << utf16(doc("", wide), true) << wide;
        QTest::newRow("ISO-8859-1 declared")
            << doc("<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>", latin).toLatin1() << latin;
        QTest::newRow("latin1 in single quotes")
            << doc("<?xml version='1.0' encoding='latin1' ?>", latin).toLatin1() << latin;
        QTest::newRow("UTF-8 with byte-order mark")
            << QByteArray("\xEF\xBB\xBF") + doc("<?xml version=\"1.0\" encoding=\"utf-8\"?>", wide).toUtf8() << wide;
    }
    void readsOtherEncodings()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, value);
        QTemporaryDir own;
        const QString file = own.filePath("media.xml");
        writeFile(file, bytes);
        ErrorRecorder errors;
        {
            CXMLFile xml(errors);
            QVERIFY2(xml.Open(S(file)), qPrintable(errors.text()));
            QCOMPARE(xml.ReadString("S", "k", ""), value.toStdString());
            // No key was changed, but the UTF-8 form differs from the bytes on disk, so the file
            // is written anew.
            QVERIFY(xml.Save(S(file)));
        }
        // Written back as UTF-8, and it reads back the same.
        const std::string text = readFile(file);
        // The encoding named in the old declaration must be gone, since the content is UTF-8 now.
        QVERIFY(text.rfind("<?xml version=\"1.0\" ?><xmlRoot><S><k>", 0) == 0);
        QVERIFY(text.find(value.toStdString()) != std::string::npos);
        CXMLFile again(errors);
        QVERIFY(again.Open(S(file)));
        QCOMPARE(again.ReadString("S", "k", ""), value.toStdString());
        QVERIFY(errors.texts.empty());
        QCOMPARE(entries(own.path()), QStringList{"media.xml"});
    }

    void brokenFile_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::newRow("truncated") << QByteArray("<?xml version=\"1.0\" ?><xmlRoot><SYSTEM><bHash>0</bHash>");
        QTest::newRow("mismatched tag") << QByteArray("<xmlRoot><SYSTEM></SYS></xmlRoot>");
        QTest::newRow("two roots") << QByteArray("<xmlRoot/><other/>");
        // nbsp is defined by HTML. XML itself knows just amp, lt, gt, apos and quot.
        QTest::newRow("undefined entity") << QByteArray("<xmlRoot><S><k>&nbsp;</k></S></xmlRoot>");
        QTest::newRow("bare ampersand") << QByteArray("<xmlRoot><S><k>a & b</k></S></xmlRoot>");
        QTest::newRow("no root") << QByteArray("<?xml version=\"1.0\" ?>");
        // The explicit length carries the bytes past the first NUL into the file.
        QTest::newRow("binary") << QByteArray("\x89PNG\r\n\x1a\n\0\0garbage", 16);
        QTest::newRow("encoding not supported")
            << QByteArray("<?xml version=\"1.0\" encoding=\"Shift_JIS\"?><xmlRoot><S><k>a</k></S></xmlRoot>");
        QTest::newRow("UTF-16 declared without byte-order mark")
            << QByteArray("<?xml version=\"1.0\" encoding=\"UTF-16\"?><xmlRoot/>");
        // The added byte makes the length odd, so the last 16-bit unit is incomplete.
        QTest::newRow("UTF-16 cut in half a character") << utf16("<xmlRoot/>", false) + "x";
    }
    void brokenFile()
    {
        QFETCH(QByteArray, content);
        QTemporaryDir own;
        const QString file = own.filePath("config.xml");
        writeFile(file, content);
        ErrorRecorder errors;
        {
            CXMLFile xml(errors);
            QVERIFY(!xml.Open(file.toStdString()));
            QCOMPARE(errors.texts.size(), size_t(1));
            QCOMPARE(errors.captions.front(), std::string("错误提示"));
            QVERIFY(!errors.texts.front().empty());
            // A failed Open still leaves an empty document to work with: reads give defaults, and
            // writes and Save go on as on a first run.
            QCOMPARE(xml.ReadInt("SYSTEM", "bHash", 1), 1);
            // What is written now goes into the fresh file.
            QCOMPARE(xml.WriteString("SYSTEM", "bTimer", "0"), 0);
            QVERIFY(xml.Save(file.toStdString()));
        }
        // The unreadable file is kept aside, and a fresh readable one replaces it.
        QCOMPARE(readFile(own.filePath("config.xml.bad")), content.toStdString());
        QVERIFY(errors.text().contains("kept with the ending .bad as " + own.filePath("config.xml.bad")));
        CXMLFile again(errors);
        QVERIFY(again.Open(file.toStdString()));
        QCOMPARE(again.ReadInt("SYSTEM", "bHash", 1), 1);
        QCOMPARE(again.ReadInt("SYSTEM", "bTimer", 1), 0);
        // The count is still 1 from the first Open, so reading the fresh file raised no further
        // report.
        QCOMPARE(errors.texts.size(), size_t(1));
        QCOMPARE(entries(own.path()), (QStringList{"config.xml", "config.xml.bad"}));
    }

    void errorSaysWhereAndWhatHappens()
    {
        QTemporaryDir own;
        const QString file = own.filePath("config.xml");
        // The wrong end tag stands on the third line, which is the line the message has to name.
        writeFile(file, "<xmlRoot>\n  <SYSTEM>\n  </SYS>\n</xmlRoot>");
        ErrorRecorder errors;
        CXMLFile xml(errors);
        QVERIFY(!xml.Open(file.toStdString()));
        QCOMPARE(errors.texts.size(), size_t(1));
        const QString reason = errors.text();
        QVERIFY2(reason.contains("line 3, column"), qPrintable(reason));
        QVERIFY(reason.contains(file));
        QVERIFY(reason.contains(".bad"));
    }

    void eachFileReportsToItsOwnReporter()
    {
        QTemporaryDir own;
        writeFile(own.filePath("a.xml"), "<a>");
        writeFile(own.filePath("b.xml"), "<xmlRoot/>");
        ErrorRecorder first, second;
        // Both documents exist at the same time, so a reporter shared between them would show up
        // in the second recorder.
        CXMLFile a(first), b(second);
        QVERIFY(!a.Open(S(own.filePath("a.xml"))));
        QVERIFY(b.Open(S(own.filePath("b.xml"))));
        QCOMPARE(first.texts.size(), size_t(1));
        QVERIFY(second.texts.empty());
    }

    void secondBrokenCopyDoesNotOverwriteTheFirst()
    {
        QTemporaryDir own;
        const QString file = own.filePath("c.xml");
        ErrorRecorder errors;
        // Each round breaks the file, then opens and saves it. The first copy takes the ending
        // .bad, and the second finds that name in use and takes .bad.1.
        for (const char* content : {"<a>", "<b>"}) {
            writeFile(file, content);
            CXMLFile xml(errors);
            xml.Open(file.toStdString());
            xml.Save(file.toStdString());
        }
        QCOMPARE(readFile(own.filePath("c.xml.bad")), std::string("<a>"));
        QCOMPARE(readFile(own.filePath("c.xml.bad.1")), std::string("<b>"));
    }

    void keptCopiesAreNeverOverwritten()
    {
        QTemporaryDir own;
        const QString file = own.filePath("c.xml");
        writeFile(file + ".bad", "copy");
        // With .bad and .bad.1 to .bad.99 in use, the next free name is .bad.100, so the numbering
        // may not stop at two digits or reuse a name.
        for (int n = 1; n <= 99; ++n)
            writeFile(file + ".bad." + QString::number(n), "copy " + QByteArray::number(n));
        writeFile(file, "<broken");
        ErrorRecorder errors;
        {
            CXMLFile xml(errors);
            QVERIFY(!xml.Open(S(file)));
            QVERIFY(xml.Save(S(file)));
        }
        QCOMPARE(readFile(file + ".bad"), std::string("copy"));
        for (int n = 1; n <= 99; ++n)
            QCOMPARE(readFile(file + ".bad." + QString::number(n)), "copy " + std::to_string(n));
        QCOMPARE(readFile(file + ".bad.100"), std::string("<broken"));
        QVERIFY2(errors.text().contains("kept with the ending .bad as " + file + ".bad.100"),
                 qPrintable(errors.text()));
    }

    void brokenFileThatCannotBeKeptStaysInPlace_data()
    {
        QTest::addColumn<Trouble>("trouble");
        QTest::addColumn<QString>("says");
        QTest::newRow("read-only folder") << Trouble::ReadOnlyFolder << QString();
        QTest::newRow("full disk") << Trouble::FullDisk << "No space left on device";
    }
    void brokenFileThatCannotBeKeptStaysInPlace()
    {
        QFETCH(Trouble, trouble);
        QFETCH(QString, says);
        QTemporaryDir own;
        const QString folder = own.filePath("config");
        QDir(own.path()).mkpath("config");
        const QString file = folder + "/config.xml";
        const QByteArray broken = "<xmlRoot><SYSTEM><bHash>0</bHash>";

        // Declared after the temporary folder and therefore destroyed before it: the lock or mount
        // is gone when the folder is removed, also when a check returns early.
        std::unique_ptr<ReadOnlyFolder> readOnly;
        std::unique_ptr<FullDisk> full;
        if (trouble == Trouble::ReadOnlyFolder) {
            // The broken file has to be in place before the folder is locked.
            writeFile(file, broken);
            readOnly = std::make_unique<ReadOnlyFolder>(folder);
            if (!readOnly->Holds())
                QSKIP("no way to make a read-only folder here");
        } else {
            // The order matters: mounting hides what the folder held, so the file is written onto
            // the small disk afterwards, and filling comes last.
            full = std::make_unique<FullDisk>(folder);
            if (!full->Mounted())
                QSKIP("mounting a small file system needs CAP_SYS_ADMIN");
            writeFile(file, broken);
            full->Fill();
        }

        ErrorRecorder errors;
        {
            CXMLFile xml(errors);
            QVERIFY(!xml.Open(S(file)));
            QCOMPARE(xml.ReadInt("SYSTEM", "bHash", 1), 1);
            xml.WriteString("SYSTEM", "bHash", "1");
            // Saving would replace the one copy of the user's settings, so it must fail when that
            // copy could not be put aside.
            QVERIFY(!xml.Save(S(file)));
        }
        QCOMPARE(errors.texts.size(), size_t(1));
        const QString text = errors.text();
        QVERIFY2(!text.contains("kept with the ending .bad"), qPrintable(text));
        QVERIFY2(text.contains("stays in place"), qPrintable(text));
        QVERIFY2(text.contains(says), qPrintable(text));
        QCOMPARE(readFile(file), broken.toStdString());
        QVERIFY(!QFile::exists(file + ".bad"));
    }

    void readOnlySettingsAreLeftAlone_data()
    {
        QTest::addColumn<Lock>("lock");
        QTest::addColumn<bool>("saved");
        QTest::addColumn<QString>("says"); // empty: nothing to say
        QTest::newRow("writable") << Lock::None << true << QString();
        QTest::newRow("read-only file") << Lock::File << false
                                        << "The settings file is read-only, so changes cannot be saved.";
        // The file already holds what would be saved. Nothing needs writing, so Save succeeds
        // without a message despite the mode.
        QTest::newRow("read-only file, nothing to change") << Lock::FileUnchanged << true << QString();
        QTest::newRow("read-only folder")
            << Lock::Folder << false << "The folder of the settings file is read-only, so changes cannot be saved.";
        QTest::newRow("folder marked read-only")
            << Lock::FolderMarked << false << "The folder of the settings file is read-only";
        QTest::newRow("read-only folder, no file yet")
            << Lock::FolderNoFile << false << "The folder of the settings file is read-only";
    }
    // A read-only settings file is left as it is, and every save says so in
    // the same words (the error box shows each message once a run).
    void readOnlySettingsAreLeftAlone()
    {
        QFETCH(Lock, lock);
        QFETCH(bool, saved);
        QFETCH(QString, says);
        QTemporaryDir own;
        QVERIFY(own.isValid());
        QVERIFY(QDir(own.path()).mkdir("config"));
        const QString folder = own.filePath("config");
        const QString file = folder + "/timer.xml";
        // For FileUnchanged these are exactly the bytes Save produces with k set to "new", down to
        // the line feed at the end.
        const QByteArray old = lock == Lock::FileUnchanged
                                   ? "<?xml version=\"1.0\" ?><xmlRoot><S><k>new</k></S></xmlRoot>\n"
                                   : "<?xml version=\"1.0\" ?><xmlRoot><S><k>old</k></S></xmlRoot>\n";
        if (lock != Lock::FolderNoFile)
            writeFile(file, old);
        const mode_t mode = lock == Lock::File || lock == Lock::FileUnchanged ? 0444 : 0644;
        if (lock != Lock::FolderNoFile)
            QCOMPARE(::chmod(QFile::encodeName(file).constData(), mode), 0);
        std::unique_ptr<ReadOnlyFolder> readOnly;
        if (lock == Lock::Folder || lock == Lock::FolderNoFile) {
            readOnly = std::make_unique<ReadOnlyFolder>(folder);
            if (!readOnly->Holds())
                QSKIP("no way to make a read-only folder here");
        }
        // A failing check returns from the test at once, so the permissions are restored by a
        // destructor. An empty path means there is nothing to restore.
        struct Unmark {
            QByteArray path;
            ~Unmark()
            {
                if (!path.isEmpty())
                    ::chmod(path.constData(), 0755);
            }
        } unmark;
        // Here just the mode bits are changed, also for root, whom they would not stop. Save is
        // expected to respect them all the same.
        if (lock == Lock::FolderMarked) {
            QCOMPARE(::chmod(QFile::encodeName(folder).constData(), 0555), 0);
            unmark.path = QFile::encodeName(folder);
        }
        // Stays all zero when there is no file yet; it is compared further down just for files
        // that exist.
        struct stat before {};
        ::stat(QFile::encodeName(file).constData(), &before);

        // Each save has a reporter of its own, as the pages make them.
        ErrorRecorder first, second;
        // Both rounds change the key and save to the same place. The texts must be equal, as a box
        // that shows each message once compares the words.
        for (ErrorRecorder* errors : {&first, &second}) {
            CXMLFile xml(*errors);
            QVERIFY(xml.Open(S(file)));
            QCOMPARE(xml.WriteString("S", "k", "new"), 0);
            QCOMPARE(xml.Save(S(file)), saved);
        }
        QCOMPARE(first.texts.size(), size_t(says.isEmpty() ? 0 : 1));
        QCOMPARE(second.texts, first.texts);
        if (!says.isEmpty()) {
            QVERIFY2(first.text().startsWith(says), qPrintable(first.text()));
            QVERIFY2(first.text().contains(file), qPrintable(first.text()));
            QCOMPARE(first.captions.front(), std::string("错误提示"));
        }

        // Left as it was, or written.
        struct stat after {};
        const bool exists = ::stat(QFile::encodeName(file).constData(), &after) == 0;
        QCOMPARE(exists, lock != Lock::FolderNoFile);
        if (exists) {
            QCOMPARE(int(after.st_mode & 07777), int(mode));
            const std::string text = readFile(file);
            QVERIFY2(text.find("<k>new</k>") != std::string::npos || !saved, text.c_str());
            if (!saved || lock == Lock::FileUnchanged) {
                QCOMPARE(text, old.toStdString());
                // The same inode shows that the file was not replaced by one with equal content.
                QCOMPARE(after.st_ino, before.st_ino);
            }
        }
        QCOMPARE(entries(folder), exists ? QStringList{"timer.xml"} : QStringList());

        // Another file in the same place is told of on its own.
        if (!saved) {
            ErrorRecorder other;
            CXMLFile xml(other);
            const QString media = folder + "/media.xml";
            // With a locked folder the second file may simply be missing. With a locked file the
            // folder still takes new ones, so this file needs its own read-only mode.
            if (lock == Lock::File) {
                writeFile(media, old);
                QCOMPARE(::chmod(QFile::encodeName(media).constData(), 0444), 0);
            }
            xml.Open(S(media));
            xml.WriteString("S", "k", "new");
            QVERIFY(!xml.Save(S(media)));
            QCOMPARE(other.texts.size(), size_t(1));
            QVERIFY2(other.text().contains(media), qPrintable(other.text()));
        }
    }

    void unusableFileStaysInPlace_data()
    {
        QTest::addColumn<Thing>("thing");
        QTest::addColumn<QString>("says");
        QTest::newRow("named pipe") << Thing::Pipe << "is a named pipe, not a regular file";
        QTest::newRow("folder") << Thing::Folder << "is a folder, not a regular file";
        QTest::newRow("link to a device") << Thing::Device << "is a character device, not a regular file";
        QTest::newRow("huge sparse file") << Thing::Huge << "is too large";
    }
    void unusableFileStaysInPlace()
    {
        QFETCH(Thing, thing);
        QFETCH(QString, says);
        QTemporaryDir own;
        const QString file = own.filePath("config.xml");
        const QByteArray name = QFile::encodeName(file);
        // Opening a pipe for reading normally waits for a writer, which is why the work below runs
        // under endsPromptly.
        if (thing == Thing::Pipe)
            QCOMPARE(::mkfifo(name.constData(), 0644), 0);
        else if (thing == Thing::Folder)
            QVERIFY(QDir(own.path()).mkdir("config.xml"));
        else if (thing == Thing::Device)
            QCOMPARE(::symlink("/dev/null", name.constData()), 0);
        else {
            writeFile(file, "<xmlRoot>");
            // truncate extends the file without storing data, so it takes hardly any space but
            // would exhaust memory if read whole.
            QCOMPARE(::truncate(name.constData(), off_t(1) << 40), 0); // 1 TiB, sparse
        }

        ErrorRecorder errors;
        // The starting values are the opposite of what is expected, so each check relies on the
        // work having set them.
        bool opened = true, saved = true;
        int bHash = 0;
        // The results are captured by reference; endsPromptly joins its thread before it returns,
        // so they can be read without a lock.
        QVERIFY(endsPromptly(
            [&] {
                CXMLFile xml(errors);
                opened = xml.Open(S(file));
                bHash = xml.ReadInt("SYSTEM", "bHash", 1);
                // The key is changed so that Save has content to write and must refuse because of
                // what lies at the path.
                xml.WriteString("SYSTEM", "bHash", "0");
                saved = xml.Save(S(file));
            },
            thing == Thing::Pipe ? file : QString()));
        QVERIFY(!opened);
        QCOMPARE(bHash, 1);
        QVERIFY(!saved);
        QCOMPARE(errors.texts.size(), size_t(1));
        QVERIFY2(errors.text().contains(says), qPrintable(errors.text()));
        QVERIFY2(errors.text().contains("stays in place"), qPrintable(errors.text()));
        QVERIFY(!errors.text().contains(".bad"));
        // Left as it was.
        QCOMPARE(entries(own.path()), QStringList{"config.xml"});
        struct stat st;
        // lstat looks at the link itself, where stat would report the device behind it.
        QCOMPARE(::lstat(name.constData(), &st), 0);
        if (thing == Thing::Pipe)
            QVERIFY(S_ISFIFO(st.st_mode));
        else if (thing == Thing::Folder)
            QVERIFY(S_ISDIR(st.st_mode));
        else if (thing == Thing::Device)
            QCOMPARE(linkText(file), QString("/dev/null"));
        else
            QCOMPARE(st.st_size, off_t(1) << 40);
    }

    void nestedNamesAddressDeeperElements()
    {
        CXMLFile xml(XmlErrorsToStderr());
        xml.Open(path("nested.xml").toStdString());
        // The slash separates nested elements and one at the end is ignored, so this makes k
        // inside B inside A.
        QCOMPARE(xml.WriteString("A/B/", "k", "v"), 0);
        // A section is found at any depth, so B alone leads to the same key as the full path.
        QCOMPARE(xml.ReadString("B", "k", ""), std::string("v"));
        QCOMPARE(xml.ReadString("A/B", "k", ""), std::string("v"));
    }
};

// Runs with a QCoreApplication and without a GUI, so no display is needed.
QTEST_GUILESS_MAIN(TestXmlFile)
#include "tst_xmlfile.moc"
