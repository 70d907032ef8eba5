// SPDX-FileCopyrightText: 2024-2026 The Korvex developers
// SPDX-License-Identifier: GPL-3.0-or-later
// The engine's insides: every library against the known answers, the file
// reader's block handling, and the progress line.
#include "tests/tqarith/AlgoByName.h"
#include "tests/tqarith/Bounded.h"
#include "tests/tqarith/KnownAnswers.h"
#include "tqarith/Digest.h"
#include "tqarith/HashRun.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <cstring>
#include <thread>
#include <vector>

#include <csignal>
#include <fcntl.h>
#include <pthread.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace tqarith;

namespace {

// Fills a string with xorshift32 output, so test input looks irregular yet is the same on each
// run. A shorter result is a prefix of a longer one, because the state starts from the same value
// on each call.
std::string Pattern(std::size_t size)
{
    std::string s(size, '\0');
    // The start value must not be zero: shifting and xoring zero gives zero again, and the whole
    // pattern would be zero bytes.
    std::uint32_t x = 88675123u;
    for (std::size_t i = 0; i < size; ++i) {
        x ^= x << 13;
        x ^= x >> 17;
        x ^= x << 5;
        // The cast keeps the low eight bits after the shift, which are bits 3 to 10 of the state.
        s[i] = static_cast<char>(x >> 3);
    }
    return s;
}

// The reference answer for the reader and split-update tests: the whole input goes in with a
// single Update, so block handling plays no part in it. The algorithm must be one CreateDigest
// supports, as the result is used straight away.
std::string DigestOf(Algo a, const std::string& bytes)
{
    auto d = CreateDigest(a);
    d->Update(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
    return d->Final();
}

// everyBackend_data tries each entry against each known answer, so a library gets rows only if it
// is listed here.
const Backend kBackends[] = {Backend::CryptoPP, Backend::OpenSSL, Backend::RHash, Backend::Zlib};

} // namespace

// Qt Test runs each private slot as a test, and a slot with a matching _data slot once for each
// row that one adds. The class has no fields, so tests share nothing through it.
class TestTqArithCore : public QObject {
    Q_OBJECT

private slots:
    void everyBackend_data();
    void everyBackend();
    void preferredBackendExists();
    void splitUpdates();
    void readerBlocks_data();
    void readerBlocks();
    void readerFromPipe();
    void readerProgressCalls();
    void readerStops();
    void stopWakesEveryWait_data();
    void stopWakesEveryWait();
    void descriptorFromWhereItStands_data();
    void descriptorFromWhereItStands();
    void formatSize_data();
    void formatSize();
    void formatProgress_data();
    void formatProgress();
};

// Every library that has an algorithm gives the published digest, so any
// of them can stand in for another (the engine falls back to Crypto++).
void TestTqArithCore::everyBackend_data()
{
    // The values streamed into a row must follow the order and types of these columns; QFETCH
    // later picks them up by column name.
    QTest::addColumn<QString>("algo");
    QTest::addColumn<QString>("input");
    QTest::addColumn<QString>("digest");
    // The backend travels as a plain int, which a test column takes without registering a type,
    // and everyBackend casts it back.
    QTest::addColumn<int>("backend");
    for (const KnownAnswer& k : kKnownAnswers) {
        for (Backend b : kBackends) {
            // A null digest means this library does not offer the algorithm, so the pair gets no
            // row instead of a failing one.
            if (CreateDigest(AlgoByName(k.algo), b))
                QTest::addRow("%s %s %s", k.algo, k.input, BackendName(b)) << k.algo << k.input << k.digest << int(b);
        }
    }
}

void TestTqArithCore::everyBackend()
{
    QFETCH(QString, algo);
    QFETCH(QString, input);
    QFETCH(QString, digest);
    QFETCH(int, backend);
    const std::string bytes = KnownAnswerInput(input.toUtf8().constData());
    auto d = CreateDigest(AlgoByName(algo), static_cast<Backend>(backend));
    // QVERIFY returns from the test when it fails, so the lines below do not touch a null digest.
    QVERIFY(d);
    d->Update(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
    QCOMPARE(QString::fromStdString(d->Final()), digest);
}

void TestTqArithCore::preferredBackendExists()
{
    // The ids have gaps, for example 2, so the loop walks the whole range and lets IsKnownAlgo
    // pick out the real ones.
    for (int id = 1; id <= 16; ++id) {
        if (!IsKnownAlgo(id))
            continue;
        const Algo a = static_cast<Algo>(id);
        QVERIFY2(CreateDigest(a, PreferredBackend(a)), AlgoName(id));
        // Crypto++ is the fallback and must have every algorithm.
        QVERIFY2(CreateDigest(a, Backend::CryptoPP), AlgoName(id));
    }
    // One id below the range, one gap inside it and one just above it. CreateDigest must also turn
    // down the gap, even when it is forced through a cast.
    QCOMPARE(IsKnownAlgo(0), false);
    QCOMPARE(IsKnownAlgo(2), false);
    QCOMPARE(IsKnownAlgo(17), false);
    QVERIFY(!CreateDigest(static_cast<Algo>(2)));
}

// Odd-sized updates that straddle the algorithms' block edges.
void TestTqArithCore::splitUpdates()
{
    // The length is odd, so the data cannot end on the edge of any block with an even size.
    const std::string bytes = Pattern(10007);
    for (int id = 1; id <= 16; ++id) {
        if (!IsKnownAlgo(id))
            continue;
        const Algo a = static_cast<Algo>(id);
        auto d = CreateDigest(a);
        std::size_t at = 0, step = 1;
        while (at < bytes.size()) {
            const std::size_t n = std::min(step, bytes.size() - at);
            d->Update(reinterpret_cast<const std::uint8_t*>(bytes.data()) + at, n);
            at += n;
            // The steps grow as 1, 4, 13, 40, 121, 364, 1093 and 3280, which makes 4916 bytes. The
            // next step would be 9841, so std::min cuts it to the 5091 bytes left.
            step = step * 3 + 1;
        }
        QCOMPARE(QString::fromStdString(d->Final()), QString::fromStdString(DigestOf(a, bytes)));
    }
}

void TestTqArithCore::readerBlocks_data()
{
    QTest::addColumn<int>("size");
    QTest::addColumn<int>("block");
    QTest::addColumn<bool>("overlap");
    // Each size runs both with and without overlap, and the suffix keeps the row names distinct.
    for (bool overlap : {false, true}) {
        const char* t = overlap ? "reader thread" : "one thread";
        QTest::addRow("empty, %s", t) << 0 << 4096 << overlap;
        QTest::addRow("one byte, %s", t) << 1 << 4096 << overlap;
        QTest::addRow("exactly one block, %s", t) << 4096 << 4096 << overlap;
        QTest::addRow("exactly three blocks, %s", t) << 3 * 4096 << 4096 << overlap;
        // 409617 bytes: 100 full blocks and a last one of only 17 bytes.
        QTest::addRow("many blocks and a tail, %s", t) << 100 * 4096 + 17 << 4096 << overlap;
        QTest::addRow("large blocks, %s", t) << 5 * (1 << 20) + 3 << (1 << 20) << overlap;
    }
}

void TestTqArithCore::readerBlocks()
{
    QFETCH(int, size);
    QFETCH(int, block);
    QFETCH(bool, overlap);
    const std::string bytes = Pattern(static_cast<std::size_t>(size));
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QFile f(dir.filePath("f.bin"));
    QVERIFY(f.open(QIODevice::WriteOnly));
    QCOMPARE(f.write(bytes.data(), size), qint64(size));
    // Closing flushes what QFile still buffers; HashFile opens the file by name and must find all
    // of it.
    f.close();

    ReadOptions o;
    o.blockSize = static_cast<std::size_t>(block);
    // Three buffers match the "exactly three blocks" row and are far fewer than the 101 blocks of
    // the longest 4096-byte row.
    o.buffers = 3;
    o.overlap = overlap;
    StopToken stop;
    for (Algo a : {Algo::Sha256, Algo::Crc32}) {
        // HashFile only feeds the digest and leaves Final to the caller, so each pass needs a
        // fresh one.
        auto d = CreateDigest(a);
        std::string error;
        QVERIFY(HashFile(f.fileName().toStdString(), *d, o, stop, nullptr, &error));
        QVERIFY(error.empty());
        QCOMPARE(QString::fromStdString(d->Final()), QString::fromStdString(DigestOf(a, bytes)));
    }
}

// A pipe has no size and hands out short reads. A reader that took one for
// the end would leave the writer blocked on a full pipe: the read end is
// closed before the writer is waited for, so that ends in a wrong digest at
// once, and a read that never ends fails the test after a bound.
void TestTqArithCore::readerFromPipe()
{
    int fds[2];
    QCOMPARE(pipe(fds), 0);
    // More than a Linux pipe holds by default (65536 bytes), so the writer can finish only while
    // someone reads.
    const std::string bytes = Pattern(300000);
    std::thread writer([&] {
        // A read end closed early fails the write here instead of raising
        // SIGPIPE, which would end the test program.
        sigset_t pipeSignal;
        sigemptyset(&pipeSignal);
        sigaddset(&pipeSignal, SIGPIPE);
        // The mask belongs to this thread alone. That is enough, because SIGPIPE goes to the
        // thread whose write failed.
        pthread_sigmask(SIG_BLOCK, &pipeSignal, nullptr);
        std::size_t at = 0;
        while (at < bytes.size()) {
            // 7001 does not divide the 65536-byte block, so the writes do not line up with it: 42
            // full pieces, then one of 5958 bytes.
            const std::size_t n = std::min<std::size_t>(7001, bytes.size() - at);
            const ssize_t w = write(fds[1], bytes.data() + at, n);
            if (w <= 0)
                break;
            at += static_cast<std::size_t>(w);
        }
        // The reader sees the end of its input only once the write end is closed.
        close(fds[1]);
    });
    ReadOptions o;
    o.blockSize = 65536;
    StopToken stop;
    // Starts at 1 so that the check for 0 below fails if the progress callback was never called.
    std::uint64_t lastTotal = 1, lastDone = 0;
    auto note = [&](std::uint64_t done, std::uint64_t total, double, bool) {
        lastDone = done;
        lastTotal = total;
    };
    auto d = CreateDigest(Algo::Md5);
    std::string error;
    bool ok = false;
    RunBounded(
        [&] {
            // The /proc path makes HashFile open the pipe by name like any file, while fds[0]
            // stays with the test, which closes it on the next line.
            ok = HashFile("/proc/self/fd/" + std::to_string(fds[0]), *d, o, stop, note, &error);
            close(fds[0]);
            writer.join();
            return ok;
        },
        30000, "hashing a pipe");
    QVERIFY2(ok, error.c_str());
    QCOMPARE(QString::fromStdString(d->Final()), QString::fromStdString(DigestOf(Algo::Md5, bytes)));
    // A total of 0 stands for an unknown size, the same convention the "no size known" row of
    // formatProgress_data uses.
    QCOMPARE(lastTotal, std::uint64_t(0));
    QCOMPARE(lastDone, std::uint64_t(bytes.size()));
}

void TestTqArithCore::readerProgressCalls()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const std::string bytes = Pattern(50000);
    QFile f(dir.filePath("f.bin"));
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(bytes.data(), static_cast<qint64>(bytes.size()));
    f.close();

    std::vector<std::pair<std::uint64_t, std::uint64_t>> calls;
    auto note = [&](std::uint64_t done, std::uint64_t total, double, bool) { calls.emplace_back(done, total); };
    ReadOptions o;
    o.blockSize = 4096;
    StopToken stop;
    auto d = CreateDigest(Algo::Sha1);
    std::string error;
    QVERIFY(HashFile(f.fileName().toStdString(), *d, o, stop, note, &error));
    // At least two calls, so that the first and the last checked below are different ones. How
    // many come between them is left open.
    QVERIFY(calls.size() >= 2);
    // The first report comes before any byte is counted, yet already carries the full size.
    QCOMPARE(calls.front().first, std::uint64_t(0));
    QCOMPARE(calls.front().second, std::uint64_t(bytes.size()));
    QCOMPARE(calls.back().first, std::uint64_t(bytes.size()));
    QCOMPARE(calls.back().second, std::uint64_t(bytes.size()));
}

void TestTqArithCore::readerStops()
{
    for (bool overlap : {false, true}) {
        ReadOptions o;
        o.overlap = overlap;
        StopToken stop;
        // The stop is requested before the run begins, and /dev/zero has no end, so nothing but
        // the stop can make HashFile return.
        stop.Request();
        auto d = CreateDigest(Algo::Sha1);
        std::string error;
        QVERIFY(!HashFile("/dev/zero", *d, o, stop, nullptr, &error));
        QCOMPARE(QString::fromStdString(error), QString("Stopped"));
    }
}

// Input that never delivers: the run waits for data, says so, and a stop
// ends the wait wherever it is (the open, the read, the hand-over between
// the reading and the hashing thread).
// clang-format off
void TestTqArithCore::stopWakesEveryWait_data()
{
    QTest::addColumn<QString>("input");
    QTest::addColumn<bool>("overlap");
    QTest::addColumn<bool>("waits"); // reports "waiting for data"
    for (bool overlap : {true, false}) {
        const char* t = overlap ? "reader thread" : "one thread";
        // The third value repeats overlap: a waiting report is required only when a separate
        // thread does the reading.
        QTest::addRow("fifo, no writer, %s", t) << "fifo" << overlap << overlap;
        QTest::addRow("fifo, silent writer, %s", t) << "fifo+writer" << overlap << overlap;
        QTest::addRow("pipe descriptor, silent writer, %s", t) << "pipe" << overlap << overlap;
        QTest::addRow("/dev/zero, %s", t) << "/dev/zero" << overlap << false;
    }
}
// clang-format on

void TestTqArithCore::stopWakesEveryWait()
{
    QFETCH(QString, input);
    QFETCH(bool, overlap);
    QFETCH(bool, waits);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const std::string fifo = dir.filePath("fifo").toStdString();
    QCOMPARE(mkfifo(fifo.c_str(), 0600), 0);

    const bool passed = RunBounded(
        [&] {
            // -1 marks a descriptor that was not opened, so the cleanup after the join closes only
            // a real one.
            int writer = -1;
            int fds[2] = {-1, -1};
            // On Linux, opening a fifo for both reading and writing does not block. It also keeps
            // a writer present, so the reader gets neither data nor an end of file.
            if (input == "fifo+writer")
                writer = open(fifo.c_str(), O_RDWR); // a writer that never writes
            if (input == "pipe" && pipe(fds) != 0)
                return false;
            ReadOptions o;
            o.overlap = overlap;
            o.waitReportMs = 50;
            StopToken stop;
            // Atomic because they are set on another thread while this one polls them. The plain
            // ok and error are read only after the join.
            std::atomic<bool> sawWaiting{false}, done{false};
            bool ok = true;
            std::string error;
            auto note = [&](std::uint64_t, std::uint64_t, double, bool waiting) {
                if (waiting)
                    sawWaiting = true;
            };
            std::thread run([&] {
                auto d = CreateDigest(Algo::Md5);
                ok = input == "pipe"
                         ? HashDescriptor(fds[0], "pipe", *d, o, stop, note, &error)
                         : HashFile(input.startsWith('/') ? input.toStdString() : fifo, *d, o, stop, note, &error);
                done = true;
            });
            // Polls for up to 100 times 20 ms, or two seconds, and ends early once waiting is
            // reported. Rows that expect no report skip the loop.
            for (int i = 0; i < 100 && waits && !sawWaiting; ++i)
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
            // Gives the run time to be well under way, or to end wrongly by itself, which ranOn
            // then shows.
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
            const bool ranOn = !done;
            stop.Request();
            // If the stop fails to wake the run, this join hangs, and the bound given to
            // RunBounded is what ends the test.
            run.join();
            // Closed only after the join: closing it sooner would give the reader an end of file,
            // and the run could end without the stop.
            if (writer >= 0)
                close(writer);
            // A device that never runs dry may still be reported waiting
            // when a busy machine starves the reading thread for 50 ms.
            return ranOn && !ok && error == "Stopped" && (sawWaiting || !waits);
        },
        5000, QTest::currentDataTag());
    // The lambda folds its checks into one bool because a failing QVERIFY does a bare return,
    // which does not fit a lambda that returns a value.
    QVERIFY(passed);
}

// A descriptor is read from where it stands and stays open: what a caller
// read before is not hashed again, and a socket works like a pipe.
void TestTqArithCore::descriptorFromWhereItStands_data()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("file read in part") << "file";
    QTest::newRow("socket") << "socket";
}

void TestTqArithCore::descriptorFromWhereItStands()
{
    QFETCH(QString, kind);
    // The expected digest covers tail alone, so hashing even one byte of head makes the comparison
    // fail.
    const std::string head = "skipped:", tail = Pattern(200000);
    // other stays -1 for a file, and the code below uses that to tell the two kinds apart.
    int fd = -1, other = -1;
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    if (kind == "file") {
        const std::string path = dir.filePath("f.bin").toStdString();
        QFile f(QString::fromStdString(path));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write((head + tail).data(), qint64(head.size() + tail.size()));
        f.close();
        fd = open(path.c_str(), O_RDONLY);
        // Moves the offset past the 8 bytes of head, as if the caller had already read them.
        QCOMPARE(lseek(fd, off_t(head.size()), SEEK_SET), off_t(head.size()));
    } else {
        int sv[2];
        QCOMPARE(socketpair(AF_UNIX, SOCK_STREAM, 0, sv), 0);
        fd = sv[0];
        other = sv[1];
    }
    // Started for a file too, where it returns at once, so the join below needs no condition.
    std::thread writer([&] {
        if (other < 0)
            return;
        std::size_t at = 0;
        while (at < tail.size()) {
            // MSG_NOSIGNAL: a reader that stopped early fails the send, not the test program.
            const ssize_t w = send(other, tail.data() + at, tail.size() - at, MSG_NOSIGNAL);
            if (w <= 0)
                break;
            // send may take only part of what it is offered, so the loop goes on from the count it
            // returned.
            at += std::size_t(w);
        }
        // Ends the stream for the reader but keeps the descriptor open, so the test can close it
        // at the end.
        shutdown(other, SHUT_WR);
    });
    StopToken stop;
    std::string error;
    auto d = CreateDigest(Algo::Sha256);
    bool ok = false;
    // A reader that ends at a short read leaves the writer blocked on a full
    // socket: the reading side is shut down before the writer is waited for.
    RunBounded(
        [&] {
            ok = HashDescriptor(fd, "stdin", *d, ReadOptions{}, stop, nullptr, &error);
            // A shutdown, unlike a close, leaves fd valid, so the check that it was left open
            // still means something.
            if (other >= 0)
                shutdown(fd, SHUT_RD);
            writer.join();
            return ok;
        },
        30000, "hashing a descriptor");
    QVERIFY2(ok, error.c_str());
    QCOMPARE(QString::fromStdString(d->Final()), QString::fromStdString(DigestOf(Algo::Sha256, tail)));
    // F_GETFD fails on a closed descriptor and does not disturb an open one.
    QVERIFY(fcntl(fd, F_GETFD) != -1); // left open
    close(fd);
    if (other >= 0)
        close(other);
}

void TestTqArithCore::formatSize_data()
{
    // Below 1024 the exact count is shown, with a singular for 1. Above that, three significant
    // digits: 1.00, 10.0, 100.
    QTest::addColumn<quint64>("bytes");
    QTest::addColumn<QString>("text");
    QTest::newRow("0") << quint64(0) << "0 bytes";
    QTest::newRow("1") << quint64(1) << "1 byte";
    QTest::newRow("1023") << quint64(1023) << "1023 bytes";
    QTest::newRow("1 KiB") << quint64(1024) << "1.00 KiB";
    QTest::newRow("1.5 KiB") << quint64(1536) << "1.50 KiB";
    QTest::newRow("10 KiB") << quint64(10240) << "10.0 KiB";
    QTest::newRow("100 KiB") << quint64(102400) << "100 KiB";
    QTest::newRow("1 MiB") << quint64(1048576) << "1.00 MiB";
    QTest::newRow("1.2 GiB") << quint64(1288490189) << "1.20 GiB";
    QTest::newRow("5 GiB") << quint64(5368709120) << "5.00 GiB";
    QTest::newRow("2 TiB") << quint64(2199023255552) << "2.00 TiB";
}

void TestTqArithCore::formatSize()
{
    QFETCH(quint64, bytes);
    QFETCH(QString, text);
    QCOMPARE(QString::fromStdString(FormatSize(bytes)), text);
}

void TestTqArithCore::formatProgress_data()
{
    QTest::addColumn<quint64>("done");
    QTest::addColumn<quint64>("total");
    QTest::addColumn<double>("seconds");
    QTest::addColumn<QString>("text");
    // With no time elapsed there is no rate to work out, so the text ends after the sizes.
    QTest::newRow("start") << quint64(0) << quint64(3113851290) << 0.0 << "0% (0 bytes of 2.90 GiB)";
    // 1.20 GiB is 1228.8 MiB, and over 1.25 seconds that gives 983 MiB/s.
    QTest::newRow("under way") << quint64(1288490189) << quint64(3113851290) << 1.25
                               << "41% (1.20 GiB of 2.90 GiB), 983 MiB/s";
    // 99.9 percent is shown as 99: the share is rounded down, so 100% appears only when every byte
    // is done.
    QTest::newRow("last byte missing") << quint64(999) << quint64(1000) << 0.0 << "99% (999 bytes of 1000 bytes)";
    // The sizes round to the same text, but the percentage must still show that a byte is missing.
    QTest::newRow("large file, last byte missing")
        << quint64(5368709119) << quint64(5368709120) << 0.0 << "99% (5.00 GiB of 5.00 GiB)";
    // 1000 bytes in half a second are 2000 bytes per second, which divided by 1024 gives 1.95
    // KiB/s.
    QTest::newRow("done") << quint64(1000) << quint64(1000) << 0.5 << "100% (1000 bytes of 1000 bytes), 1.95 KiB/s";
    // Without a total there is no percentage and no "of" part, only the amount done and the rate.
    QTest::newRow("no size known") << quint64(5242880) << quint64(0) << 2.0 << "5.00 MiB, 2.50 MiB/s";
}

void TestTqArithCore::formatProgress()
{
    QFETCH(quint64, done);
    QFETCH(quint64, total);
    QFETCH(double, seconds);
    QFETCH(QString, text);
    QCOMPARE(QString::fromStdString(FormatProgress(done, total, seconds)), text);
}

// Supplies a main function with a QCoreApplication, so the tests run without a display.
QTEST_GUILESS_MAIN(TestTqArithCore)
#include "tst_tqarith_core.moc"
