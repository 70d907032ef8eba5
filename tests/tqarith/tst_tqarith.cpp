// The engine through its public class, as the hash page and korvex-hash use it.
#include "tqarith/HashInterface.h"
#include "tests/tqarith/KnownAnswers.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <cstring>
#include <memory>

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

QTEST_GUILESS_MAIN(TestTqArith)
#include "tst_tqarith.moc"
