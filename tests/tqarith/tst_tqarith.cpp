// SPDX-FileCopyrightText: 2024-2026 The Korvex developers
// SPDX-License-Identifier: GPL-3.0-or-later
// The engine through its public class, as the hash page and korvex-hash use it.
#include "tests/tqarith/Bounded.h"
#include "tests/tqarith/KnownAnswers.h"
#include "tests/tqarith/LongPath.h"
#include "tqarith/HashInterface.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <cstring>
#include <memory>

#include <csignal>

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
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
        p->fileName = textOrPath.c_str();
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
    return f.write(bytes.data(), static_cast<qint64>(bytes.size())) == static_cast<qint64>(bytes.size());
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

const char* const kNames[] = {"sha1",   "sha224", "sha256", "sha384", "sha512", "md2",       "md4",  "md5",
                              "rmd128", "rmd160", "rmd256", "rmd320", "tiger",  "whirlpool", "crc32"};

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
    void pathOfAnyLength_data();
    void pathOfAnyLength();
    void closedDescriptorIsRefused();
    void stateAcrossRuns();
    void startWhileRunning();
    void destroyDuringRun_data();
    void destroyDuringRun();
    void destroyWhileWaiting_data();
    void destroyWhileWaiting();
    void stopEndsTheRun_data();
    void stopEndsTheRun();
    void nameTableForTheList();
    void driver_data();
    void driver();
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
            QTest::addRow("%s %s %s", k.algo, k.input, file ? "file" : "text") << k.algo << k.input << k.digest << file;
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

// clang-format off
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
    // The system's own limit, PATH_MAX, said as the system says it.
    const QString beyond = "{dir}" + QString("/d").repeated(2100);
    QTest::newRow("path beyond the system's limit")
        << 0 << 5 << beyond << "Cannot read " + beyond + ": File name too long";
}
// clang-format on

// No fixed buffer on the way: a path is hashed whatever its length.
void TestTqArith::pathOfAnyLength_data()
{
    QTest::addColumn<int>("length");
    for (int length : {259, 260, 600, 4000})
        QTest::addRow("%d bytes", length) << length;
}

void TestTqArith::pathOfAnyLength()
{
    QFETCH(int, length);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = LongPath(dir.path(), length);
    QCOMPARE(path.toUtf8().size(), length);
    QVERIFY(WriteFile(path, "abc"));
    CHashInterface engine;
    const Outcome o = Run(engine, 0, IdOf("md5"), path.toStdString());
    QVERIFY2(o.resultValid, o.progress.c_str());
    QCOMPARE(QByteArray(o.result.c_str()), QByteArray("900150983cd24fb0d6963f7d28e17f72"));
}

// A descriptor that is not open (standard input closed by the caller) is
// refused at once. The run's own stop event would otherwise take its
// number, and the run would wait on it for good.
void TestTqArith::closedDescriptorIsRefused()
{
    const int fd = open("/dev/null", O_RDONLY);
    QVERIFY(fd >= 0);
    close(fd); // now the lowest free number: the next descriptor made takes it
    CHashInterface engine;
    ARITH_PARAM* p = engine.GetParam();
    engine.InitParam(p);
    p->type = 2;
    p->fd = fd;
    p->arithId = IdOf("md5");
    bool started = true, ended = false;
    {
        HangGuard guard(20000, "a run on a closed descriptor");
        started = engine.StartArithThread();
        ended = engine.WaitArith(5000);
        if (!ended)
            engine.StopArith(1000);
    }
    QVERIFY(ended);
    QVERIFY(!started);
    QCOMPARE(engine.state.load(), int(CHashInterface::StateEnded));
    QCOMPARE(engine.resultValid, 0);
    QCOMPARE(QString::fromStdString(engine.GetProgress()),
             QStringLiteral("Cannot read descriptor %1: Bad file descriptor").arg(fd));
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
    p->fileName = "/x";
    QCOMPARE(engine.InitParam(p), 0);
    QCOMPARE(p->arithId, 0);
    QCOMPARE(p->type, 0);
    QVERIFY(!p->fileName);
    QCOMPARE(engine.state.load(), int(CHashInterface::StateIdle));
    QCOMPARE(engine.resultValid, 0);
    QCOMPARE(engine.result[0], '\0');

    // The same engine runs again, with a new thread each time.
    const Outcome b = Run(engine, 1, IdOf("sha1"), "abc");
    QCOMPARE(QByteArray(b.result.c_str()), QByteArray("a9993e364706816aba3e25717850c26c9cd0d89d"));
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
    p->fileName = "/dev/zero";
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
        p->fileName = "/dev/zero";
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
        p->fileName = path.c_str();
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
    // md2 takes seconds for 64 MiB; the stop is seen between slices.
    QTest::newRow("text") << "text" << 1000;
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
            const std::string text(input == "text" ? 64u << 20 : 0, 'x');
            if (input == "text") {
                ARITH_PARAM* p = engine.GetParam();
                engine.InitParam(p);
                p->arithId = IdOf("md2");
                p->type = 1;
                p->text = text.data();
                p->textLength = static_cast<int>(text.size());
                engine.StartArithThread();
            } else {
                StartOn(engine, input.startsWith('/') ? input.toStdString() : fifo);
            }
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

namespace {

struct DriverRun {
    bool exited = false; // on its own, within the bound
    int status = -1;
    QByteArray out, err;
};

// Runs korvex-hash with the given arguments and standard input (-1: closed),
// standard output to a pipe read here, closed, or to /dev/full ("pipe",
// "closed", "full"); killed after 10 s.
DriverRun RunDriver(const QByteArray& name, const QByteArray& file, int in, const QString& outKind)
{
    DriverRun r;
    int out[2], err[2];
    if (pipe(out) != 0 || pipe(err) != 0)
        return r;
    // Worked out before the fork: the child only calls what is safe there.
    const bool closeOut = outKind == "closed";
    const int full = outKind == "full" ? open("/dev/full", O_WRONLY | O_CLOEXEC) : -1;
    if (outKind == "full" && full < 0)
        return r;
    const pid_t pid = fork();
    if (pid == 0) {
        if (in >= 0)
            dup2(in, 0);
        else
            close(0);
        if (closeOut)
            close(1);
        else
            dup2(full >= 0 ? full : out[1], 1);
        dup2(err[1], 2);
        for (int fd : {out[0], out[1], err[0], err[1]}) {
            if (fd > 2)
                close(fd);
        }
        execl(KORVEX_HASH_BIN, "korvex-hash", name.constData(), file.constData(), static_cast<char*>(nullptr));
        _exit(127);
    }
    close(out[1]);
    close(err[1]);
    if (full >= 0)
        close(full);
    // Bounded: a driver that hung would keep its pipes open.
    pollfd pfd[2] = {{out[0], POLLIN, 0}, {err[0], POLLIN, 0}};
    QByteArray* into[2] = {&r.out, &r.err};
    int left = 2;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (left > 0 && std::chrono::steady_clock::now() < deadline) {
        if (poll(pfd, 2, 100) <= 0)
            continue;
        for (int i = 0; i < 2; ++i) {
            if (pfd[i].fd < 0 || pfd[i].revents == 0)
                continue;
            char buf[256];
            const ssize_t n = read(pfd[i].fd, buf, sizeof buf);
            if (n > 0) {
                into[i]->append(buf, int(n));
            } else {
                close(pfd[i].fd);
                pfd[i].fd = -1;
                --left;
            }
        }
    }
    for (const pollfd& p : pfd) {
        if (p.fd >= 0)
            close(p.fd);
    }
    if (pid > 0) {
        kill(pid, SIGKILL); // no-op once it has ended
        int status = 0;
        waitpid(pid, &status, 0);
        r.exited = WIFEXITED(status);
        r.status = r.exited ? WEXITSTATUS(status) : -1;
    }
    return r;
}

} // namespace

// korvex-hash NAME FILE: FILE "-" hashes descriptor 0 as it was handed
// over; a closed one is refused as md5sum refuses it.
// clang-format off
void TestTqArith::driver_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("file");      // {in}: the input file; {long}: a 600-byte path
    QTest::addColumn<QString>("stdinKind"); // file, socket or closed
    QTest::addColumn<QString>("outKind");   // pipe, closed or full
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("printed");                           // standard output
    QTest::addColumn<QString>("error");                             // the start of standard error
    const QString md5Def = "4ed9407630eb1000c0f6b63842defa7d\n";    // of "def"
    const QString md5Abcdef = "e80b5017098950fc58aad83c8c14978e\n"; // of the whole file
    QTest::newRow("file read in part") << "md5"
                                       << "-"
                                       << "file" << "pipe" << 0 << md5Def << "";
    QTest::newRow("socket") << "md5"
                            << "-"
                            << "socket" << "pipe" << 0 << md5Def << "";
    QTest::newRow("name in capitals") << "MD5"
                                      << "-"
                                      << "file" << "pipe" << 0 << md5Def << "";
    QTest::newRow("mixed case") << "Sha1"
                                << "-"
                                << "file" << "pipe" << 0 << "589c22335a381f122d129225f5c0ba3056ed5811\n"
                                << "";
    QTest::newRow("unknown name") << "sha3"
                                  << "-"
                                  << "file" << "pipe" << 2 << ""
                                  << "korvex-hash: unknown algorithm \"sha3\"\nusage:";
    QTest::newRow("standard input closed") << "md5"
                                           << "-"
                                           << "closed" << "pipe" << 1 << ""
                                           << "korvex-hash: -: Bad file descriptor\n";
    QTest::newRow("standard input closed, a file named") << "md5"
                                                         << "{in}"
                                                         << "closed" << "pipe" << 0 << md5Abcdef << "";
    QTest::newRow("standard output closed") << "md5"
                                            << "{in}"
                                            << "file" << "closed" << 1 << ""
                                            << "korvex-hash: standard output: Bad file descriptor\n";
    QTest::newRow("standard output on a full disk") << "md5"
                                                    << "{in}"
                                                    << "file"
                                                    << "full" << 1 << ""
                                                    << "korvex-hash: write error: No space left on device\n";
    QTest::newRow("path of 600 bytes") << "md5"
                                       << "{long}"
                                       << "file" << "pipe" << 0 << "900150983cd24fb0d6963f7d28e17f72\n"
                                       << "";
}
// clang-format on

void TestTqArith::driver()
{
    QFETCH(QString, name);
    QFETCH(QString, file);
    QFETCH(QString, stdinKind);
    QFETCH(QString, outKind);
    QFETCH(int, status);
    QFETCH(QString, printed);
    QFETCH(QString, error);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString inPath = dir.filePath("in.txt");
    QVERIFY(WriteFile(inPath, "abcdef"));
    const QString longPath = LongPath(dir.path(), 600);
    QVERIFY(WriteFile(longPath, "abc"));
    file.replace("{in}", inPath).replace("{long}", longPath);
    int in = -1, peer = -1;
    if (stdinKind == "file") {
        in = open(inPath.toLocal8Bit().constData(), O_RDONLY);
        QCOMPARE(lseek(in, 3, SEEK_SET), off_t(3)); // "abc" already read by someone
    } else if (stdinKind == "socket") {
        int sv[2];
        QCOMPARE(socketpair(AF_UNIX, SOCK_STREAM, 0, sv), 0);
        in = sv[0];
        peer = sv[1];
        QCOMPARE(write(peer, "def", 3), ssize_t(3));
        shutdown(peer, SHUT_WR);
    }
    const DriverRun r = RunDriver(name.toUtf8(), file.toUtf8(), in, outKind);
    if (in >= 0)
        close(in);
    if (peer >= 0)
        close(peer);
    QVERIFY2(r.exited, "the driver did not end on its own within 10 s");
    QCOMPARE(r.status, status);
    QCOMPARE(QString::fromUtf8(r.out), printed);
    QVERIFY2(r.err.startsWith(error.toUtf8()), r.err.constData());
    if (error.isEmpty())
        QCOMPARE(r.err, QByteArray());
}

QTEST_GUILESS_MAIN(TestTqArith)
#include "tst_tqarith.moc"
