// The engine through its public class, as the hash page and korvex-hash use it.
#include "tqarith/HashInterface.h"
#include "tests/tqarith/Bounded.h"
#include "tests/tqarith/KnownAnswers.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <cstring>
#include <memory>

#include <csignal>

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <poll.h>
#include <unistd.h>

namespace {

struct Outcome {
    bool started = false;
    bool ended = false;
    int resultValid = 0;
    std::string result;
    std::string progress;
};

// Runs the engine to its end the way the page does: InitParam, fill, start.
Outcome Run(CHashInterface& engine, int type, int arithId, const std::string& textOrPath)
{
    Outcome o;
    ARITH_PARAM* p = engine.GetParam();
    engine.InitParam(p);
    p->type = type;
    p->arithId = arithId;
    if (type == 1) {
        p->text = textOrPath.data();
        p->textLength = static_cast<int>(textOrPath.size());
    } else {
        std::strncpy(p->fileName, textOrPath.c_str(), sizeof p->fileName - 1);
    }
    o.started = engine.StartArithThread();
    o.ended = engine.WaitArith(60000);
    if (o.ended && engine.state.load() == CHashInterface::StateEnded) {
        o.resultValid = engine.resultValid;
        o.result = engine.result;
    }
    o.progress = engine.GetProgress();
    return o;
}

int IdOf(const char* name)
{
    const HASH_TABLE* row = CHashInterface::GetNameTable(name);
    return row ? row->id : -1;
}

bool WriteFile(const QString& path, const std::string& bytes)
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly))
        return false;
    return f.write(bytes.data(), static_cast<qint64>(bytes.size())) ==
           static_cast<qint64>(bytes.size());
}

// Bytes that differ from block to block, so a block read twice or skipped
// changes the digest.
std::string Pattern(std::size_t size)
{
    std::string s(size, '\0');
    std::uint32_t x = 2463534242u;
    for (std::size_t i = 0; i < size; ++i) {
        x ^= x << 13;
        x ^= x >> 17;
        x ^= x << 5;
        s[i] = static_cast<char>(x);
    }
    return s;
}

const char* const kNames[] = {"sha1",   "sha224", "sha256", "sha384", "sha512",
                              "md2",    "md4",    "md5",    "rmd128", "rmd160",
                              "rmd256", "rmd320", "tiger",  "whirlpool", "crc32"};

} // namespace

class TestTqArith : public QObject {
    Q_OBJECT

private slots:
    void nameTable_data();
    void nameTable();
    void unknownNames();
    void knownAnswers_data();
    void knownAnswers();
    void emptyTextWithoutPointer();
    void fileLargerThanBlock_data();
    void fileLargerThanBlock();
    void failingRun_data();
    void failingRun();
    void stateAcrossRuns();
    void startWhileRunning();
    void destroyDuringRun_data();
    void destroyDuringRun();
    void destroyWhileWaiting_data();
    void destroyWhileWaiting();
    void stopEndsTheRun_data();
    void stopEndsTheRun();
    void nameTableForTheList();
    void driverReadsStandardInputAsItIs_data();
    void driverReadsStandardInputAsItIs();
};

void TestTqArith::nameTable_data()
{
    QTest::addColumn<int>("index");
    QTest::addColumn<int>("id");
    const int ids[] = {3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 1};
    for (int i = 0; i < 15; ++i)
        QTest::newRow(kNames[i]) << i << ids[i];
}

void TestTqArith::nameTable()
{
    QFETCH(int, index);
    QFETCH(int, id);
    const HASH_TABLE* row = CHashInterface::GetNameTable(kNames[index]);
    QVERIFY(row);
    QCOMPARE(row->id, id);
    QCOMPARE(QByteArray(row->name), QByteArray(kNames[index]));
    QCOMPARE(QByteArray(row->label), QByteArray(kNames[index]));
}

void TestTqArith::unknownNames()
{
    QVERIFY(!CHashInterface::GetNameTable(nullptr));
    QVERIFY(!CHashInterface::GetNameTable(""));
    QVERIFY(!CHashInterface::GetNameTable("sha3"));
    QVERIFY(!CHashInterface::GetNameTable("SHA1"));
    QVERIFY(!CHashInterface::GetNameTable("sha1 "));
}

void TestTqArith::knownAnswers_data()
{
    QTest::addColumn<QString>("algo");
    QTest::addColumn<QString>("input");
    QTest::addColumn<QString>("digest");
    QTest::addColumn<bool>("fileMode");
    for (const KnownAnswer& k : kKnownAnswers) {
        for (bool file : {false, true}) {
            QTest::addRow("%s %s %s", k.algo, k.input, file ? "file" : "text")
                << k.algo << k.input << k.digest << file;
        }
    }
}

void TestTqArith::knownAnswers()
{
    QFETCH(QString, algo);
    QFETCH(QString, input);
    QFETCH(QString, digest);
    QFETCH(bool, fileMode);
    const std::string bytes = KnownAnswerInput(input.toUtf8().constData());
    CHashInterface engine;
    Outcome o;
    if (fileMode) {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString path = dir.filePath("input.bin");
        QVERIFY(WriteFile(path, bytes));
        o = Run(engine, 0, IdOf(algo.toUtf8().constData()), path.toStdString());
    } else {
        o = Run(engine, 1, IdOf(algo.toUtf8().constData()), bytes);
    }
    QVERIFY(o.started);
    QVERIFY(o.ended);
    QCOMPARE(o.resultValid, 1);
    QCOMPARE(QString::fromStdString(o.result), digest);
}

// The page hands over an empty text; the engine must not need a pointer.
void TestTqArith::emptyTextWithoutPointer()
{
    CHashInterface engine;
    ARITH_PARAM* p = engine.GetParam();
    engine.InitParam(p);
    p->type = 1;
    p->arithId = IdOf("md5");
    p->text = nullptr;
    p->textLength = 0;
    QVERIFY(engine.StartArithThread());
    QVERIFY(engine.WaitArith(60000));
    QCOMPARE(engine.resultValid, 1);
    QCOMPARE(QByteArray(engine.result), QByteArray("d41d8cd98f00b204e9800998ecf8427e"));
}

void TestTqArith::fileLargerThanBlock_data()
{
    QTest::addColumn<QString>("algo");
    QTest::addColumn<int>("size");
    for (const char* name : kNames) {
        // md2 is slow; a little over one block still crosses a block edge.
        const int size = std::strcmp(name, "md2") == 0 ? (1 << 20) + 4099 : 3 * (1 << 20) + 12345;
        QTest::newRow(name) << name << size;
    }
}

void TestTqArith::fileLargerThanBlock()
{
    QFETCH(QString, algo);
    QFETCH(int, size);
    const std::string bytes = Pattern(static_cast<std::size_t>(size));
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath("big.bin");
    QVERIFY(WriteFile(path, bytes));

    CHashInterface engine;
    const int id = IdOf(algo.toUtf8().constData());
    const Outcome text = Run(engine, 1, id, bytes);
    const Outcome file = Run(engine, 0, id, path.toStdString());
    QCOMPARE(text.resultValid, 1);
    QCOMPARE(file.resultValid, 1);
    QCOMPARE(QString::fromStdString(file.result), QString::fromStdString(text.result));
    // The run ends with the whole size in its progress line.
    QVERIFY2(file.progress.find("100% (") == 0, file.progress.c_str());
}

void TestTqArith::failingRun_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<int>("arithId");
    QTest::addColumn<QString>("path"); // {dir} is the temporary folder
    QTest::addColumn<QString>("reason");

    QTest::newRow("missing file") << 0 << 5 << "{dir}/nope.bin"
                                  << "Cannot read {dir}/nope.bin: No such file or directory";
    QTest::newRow("folder") << 0 << 5 << "{dir}" << "Cannot read {dir}: Is a directory";
    QTest::newRow("file used as folder")
        << 0 << 5 << "{dir}/plain.txt/x" << "Cannot read {dir}/plain.txt/x: Not a directory";
    QTest::newRow("no file name") << 0 << 5 << "" << "No file to hash";
    QTest::newRow("unknown algorithm") << 0 << 2 << "{dir}/plain.txt" << "Unknown algorithm id 2";
    QTest::newRow("unknown type") << 7 << 5 << "{dir}/plain.txt" << "Unknown input type 7";
}

void TestTqArith::failingRun()
{
    QFETCH(int, type);
    QFETCH(int, arithId);
    QFETCH(QString, path);
    QFETCH(QString, reason);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QVERIFY(WriteFile(dir.filePath("plain.txt"), "plain"));
    path.replace("{dir}", dir.path());
    reason.replace("{dir}", dir.path());

    CHashInterface engine;
    // A good run first: a failing one must not leave its digest behind.
    QCOMPARE(Run(engine, 1, 10, "abc").resultValid, 1);
    const Outcome o = Run(engine, type, arithId, path.toStdString());
    QVERIFY(o.started);
    QVERIFY(o.ended);
    QCOMPARE(engine.state.load(), int(CHashInterface::StateEnded));
    QCOMPARE(o.resultValid, 0);
    QCOMPARE(QString::fromStdString(o.result), QString());
    QCOMPARE(QString::fromStdString(o.progress), reason);
}

void TestTqArith::stateAcrossRuns()
{
    CHashInterface engine;
    QCOMPARE(engine.state.load(), int(CHashInterface::StateIdle));
    QVERIFY(engine.WaitArith(0)); // nothing started, nothing to wait for

    const Outcome a = Run(engine, 1, IdOf("md5"), "abc");
    QCOMPARE(QByteArray(a.result.c_str()), QByteArray("900150983cd24fb0d6963f7d28e17f72"));
    QCOMPARE(engine.state.load(), int(CHashInterface::StateEnded));

    // InitParam clears the record, the result and the end mark.
    ARITH_PARAM* p = engine.GetParam();
    p->arithId = 99;
    QCOMPARE(engine.InitParam(p), 0);
    QCOMPARE(p->arithId, 0);
    QCOMPARE(p->type, 0);
    QCOMPARE(p->fileName[0], '\0');
    QCOMPARE(engine.state.load(), int(CHashInterface::StateIdle));
    QCOMPARE(engine.resultValid, 0);
    QCOMPARE(engine.result[0], '\0');

    // The same engine runs again, with a new thread each time.
    const Outcome b = Run(engine, 1, IdOf("sha1"), "abc");
    QCOMPARE(QByteArray(b.result.c_str()),
             QByteArray("a9993e364706816aba3e25717850c26c9cd0d89d"));
    const Outcome c = Run(engine, 1, IdOf("crc32"), "");
    QCOMPARE(QByteArray(c.result.c_str()), QByteArray("00000000"));
}

// /dev/zero never ends, so the run lasts until it is stopped.
void TestTqArith::startWhileRunning()
{
    CHashInterface engine;
    ARITH_PARAM* p = engine.GetParam();
    engine.InitParam(p);
    p->type = 0;
    p->arithId = IdOf("md2");
    std::strcpy(p->fileName, "/dev/zero");
    QVERIFY(engine.StartArithThread());
    QCOMPARE(engine.state.load(), int(CHashInterface::StateRunning));

    QVERIFY(!engine.StartArithThread());
    QCOMPARE(engine.InitParam(p), -1);
    QCOMPARE(engine.state.load(), int(CHashInterface::StateRunning));
    QVERIFY(!engine.WaitArith(50));
    QTRY_VERIFY_WITH_TIMEOUT(engine.GetProgress().find(" bytes") != std::string::npos ||
                                 engine.GetProgress().find("iB") != std::string::npos,
                             10000);
    // The destructor stops the run.
}

void TestTqArith::destroyDuringRun_data()
{
    QTest::addColumn<bool>("fileMode");
    QTest::newRow("file") << true;
    QTest::newRow("text") << false;
}

void TestTqArith::destroyDuringRun()
{
    QFETCH(bool, fileMode);
    // md2 takes seconds for this much text; the stop is seen between slices.
    const std::string text(64u << 20, 'x');
    auto engine = std::make_unique<CHashInterface>();
    ARITH_PARAM* p = engine->GetParam();
    engine->InitParam(p);
    p->arithId = IdOf("md2");
    if (fileMode) {
        p->type = 0;
        std::strcpy(p->fileName, "/dev/zero");
    } else {
        p->type = 1;
        p->text = text.data();
        p->textLength = static_cast<int>(text.size());
    }
    QVERIFY(engine->StartArithThread());
    QTest::qWait(20);
    QVERIFY(engine->state.load() != CHashInterface::StateEnded);
    engine.reset(); // must return, with the thread joined
    QVERIFY(!engine);
}

namespace {

// Starts a file run on path, or on the open descriptor fd when fd >= 0.
void StartOn(CHashInterface& engine, const std::string& path, int fd = -1)
{
    ARITH_PARAM* p = engine.GetParam();
    engine.InitParam(p);
    p->arithId = IdOf("md2");
    if (fd >= 0) {
        p->type = 2;
        p->fd = fd;
    } else {
        p->type = 0;
        std::strncpy(p->fileName, path.c_str(), sizeof p->fileName - 1);
    }
    engine.StartArithThread();
}

} // namespace

// Closing Korvex while a run waits on input that never delivers: the
// engine goes without a hang, whatever the run waits on.
void TestTqArith::destroyWhileWaiting_data()
{
    QTest::addColumn<QString>("input");
    QTest::addColumn<bool>("waits"); // says "waiting for data" first
    QTest::newRow("fifo, no writer") << "fifo" << true;
    QTest::newRow("fifo, silent writer") << "fifo+writer" << true;
    QTest::newRow("socket, silent peer") << "socket" << true;
    QTest::newRow("/dev/zero") << "/dev/zero" << false;
}

void TestTqArith::destroyWhileWaiting()
{
    QFETCH(QString, input);
    QFETCH(bool, waits);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const std::string fifo = dir.filePath("fifo").toStdString();
    QCOMPARE(mkfifo(fifo.c_str(), 0600), 0);
    const bool passed = RunBounded(
        [&] {
            int writer = -1, sv[2] = {-1, -1};
            if (input == "fifo+writer")
                writer = open(fifo.c_str(), O_RDWR);
            if (input == "socket" && socketpair(AF_UNIX, SOCK_STREAM, 0, sv) != 0)
                return false;
            bool said = !waits;
            {
                CHashInterface engine;
                StartOn(engine, input.startsWith('/') ? input.toStdString() : fifo, sv[0]);
                for (int i = 0; i < 200 && !said; ++i) {
                    said = engine.GetProgress() == "waiting for data";
                    std::this_thread::sleep_for(std::chrono::milliseconds(10));
                }
                if (engine.state.load() != CHashInterface::StateRunning)
                    return false;
            } // the destructor stops the run
            if (writer >= 0)
                close(writer);
            return said;
        },
        5000, QTest::currentDataTag());
    QVERIFY(passed);
}

// StopArith ends a run at once, and the engine runs again afterwards.
// With no time to wait the run's thread is let go; either way the run has
// ended with no digest.
void TestTqArith::stopEndsTheRun_data()
{
    QTest::addColumn<QString>("input");
    QTest::addColumn<int>("waitMs");
    QTest::newRow("fifo") << "fifo" << 1000;
    QTest::newRow("/dev/zero") << "/dev/zero" << 1000;
    QTest::newRow("/dev/zero, no wait") << "/dev/zero" << 0;
}

void TestTqArith::stopEndsTheRun()
{
    QFETCH(QString, input);
    QFETCH(int, waitMs);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const std::string fifo = dir.filePath("fifo").toStdString();
    QCOMPARE(mkfifo(fifo.c_str(), 0600), 0);
    const bool passed = RunBounded(
        [&] {
            CHashInterface engine;
            StartOn(engine, input.startsWith('/') ? input.toStdString() : fifo);
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            if (engine.state.load() != CHashInterface::StateRunning)
                return false;
            engine.StopArith(waitMs);
            if (engine.state.load() != CHashInterface::StateEnded || engine.resultValid != 0 ||
                engine.GetProgress() != "Stopped" || !engine.WaitArith(0))
                return false;
            const Outcome again = Run(engine, 1, IdOf("md5"), "abc");
            return again.resultValid && again.result == "900150983cd24fb0d6963f7d28e17f72";
        },
        5000, QTest::currentDataTag());
    QVERIFY(passed);
}

void TestTqArith::nameTableForTheList()
{
    const HASH_TABLE* t = CHashInterface::NameTable();
    for (int i = 0; i < 15; ++i) {
        QCOMPARE(QByteArray(t[i].name), QByteArray(kNames[i]));
        QCOMPARE(CHashInterface::GetNameTable(kNames[i]), &t[i]);
    }
    QVERIFY(!t[15].name);
    QCOMPARE(t[15].id, 0);
}

// korvex-hash NAME - hashes descriptor 0 as it was handed over.
void TestTqArith::driverReadsStandardInputAsItIs_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("stdinKind");
    QTest::addColumn<QString>("digest"); // empty: the driver fails
    const QString md5Def = "4ed9407630eb1000c0f6b63842defa7d"; // of "def"
    QTest::newRow("file read in part") << "md5" << "file" << md5Def;
    QTest::newRow("socket") << "md5" << "socket" << md5Def;
    QTest::newRow("name in capitals") << "MD5" << "file" << md5Def;
    QTest::newRow("mixed case") << "Sha1" << "file"
                                << "589c22335a381f122d129225f5c0ba3056ed5811";
    QTest::newRow("unknown name") << "sha3" << "file" << "";
}

void TestTqArith::driverReadsStandardInputAsItIs()
{
    QFETCH(QString, name);
    QFETCH(QString, stdinKind);
    QFETCH(QString, digest);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    int in = -1, peer = -1;
    if (stdinKind == "file") {
        const QString path = dir.filePath("in.txt");
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("abcdef");
        f.close();
        in = open(path.toLocal8Bit().constData(), O_RDONLY);
        QCOMPARE(lseek(in, 3, SEEK_SET), off_t(3)); // "abc" already read by someone
    } else {
        int sv[2];
        QCOMPARE(socketpair(AF_UNIX, SOCK_STREAM, 0, sv), 0);
        in = sv[0];
        peer = sv[1];
        QCOMPARE(write(peer, "def", 3), ssize_t(3));
        shutdown(peer, SHUT_WR);
    }
    int out[2];
    QCOMPARE(pipe(out), 0);
    const QByteArray algo = name.toUtf8();
    const pid_t pid = fork();
    QVERIFY(pid >= 0);
    if (pid == 0) {
        dup2(in, 0);
        dup2(out[1], 1);
        execl(KORVEX_HASH_BIN, "korvex-hash", algo.constData(), "-", static_cast<char*>(nullptr));
        _exit(127);
    }
    close(out[1]);
    close(in);
    QByteArray printed;
    char buf[256];
    // Bounded: a driver that hung would keep the pipe open.
    pollfd pfd{out[0], POLLIN, 0};
    while (poll(&pfd, 1, 10000) > 0) {
        const ssize_t n = read(out[0], buf, sizeof buf);
        if (n <= 0)
            break;
        printed.append(buf, int(n));
    }
    close(out[0]);
    if (peer >= 0)
        close(peer);
    kill(pid, SIGKILL); // no-op once it has ended
    int status = 0;
    waitpid(pid, &status, 0);
    if (digest.isEmpty()) {
        QVERIFY(!(WIFEXITED(status) && WEXITSTATUS(status) == 0));
        QCOMPARE(printed, QByteArray());
    } else {
        QVERIFY(WIFEXITED(status) && WEXITSTATUS(status) == 0);
        QCOMPARE(printed, digest.toLatin1() + "\n");
    }
}

QTEST_GUILESS_MAIN(TestTqArith)
#include "tst_tqarith.moc"

