// SPDX-FileCopyrightText: 2024-2026 The Korvex developers
// SPDX-License-Identifier: GPL-3.0-or-later
// The engine with OpenSSL's libcrypto missing and LibRHash replaced by a
// library that is not LibRHash: those backends fail with a reason and no
// crash, and every algorithm falls back to a linked-in library with the
// right answer. A program of its own, linked with an engine built to open
// those files (TqArithCoreUnusableLibs).
#include "tests/tqarith/AlgoByName.h"
#include "tests/tqarith/KnownAnswers.h"
#include "tqarith/Digest.h"
#include "tqarith/HashRun.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <string>

using namespace tqarith;

namespace {

// Present in every process of the engine (zlib is linked in) and has none
// of LibRHash's functions.
const char kNotRHash[] = "libz.so.1";

} // namespace

class TestTqArithNoLoad : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void backendsFailWithReason();
    void fallbackGivesKnownAnswers_data();
    void fallbackGivesKnownAnswers();
    void fileHashedThroughFallback();

private:
    QTemporaryDir dir_;
    const std::string missing_ = "/nonexistent/korvex-test/libcrypto.so.3";
};

void TestTqArithNoLoad::initTestCase()
{
    QVERIFY(dir_.isValid());
    QCOMPARE(LibraryFile(Backend::OpenSSL), missing_);
    QCOMPARE(LibraryFile(Backend::RHash), std::string(kNotRHash));
    QCOMPARE(LibraryError(Backend::OpenSSL), std::string()); // not tried yet
}

void TestTqArithNoLoad::backendsFailWithReason()
{
    for (int id = 1; id <= 16; ++id) {
        if (!IsKnownAlgo(id))
            continue;
        const Algo a = static_cast<Algo>(id);
        QVERIFY2(!CreateDigest(a, Backend::OpenSSL), AlgoName(id));
        QVERIFY2(!CreateDigest(a, Backend::RHash), AlgoName(id));
    }
    const std::string crypto = LibraryError(Backend::OpenSSL);
    QVERIFY2(crypto.find(missing_) != std::string::npos, crypto.c_str());
    const std::string rhash = LibraryError(Backend::RHash);
    QVERIFY2(rhash.find(kNotRHash) != std::string::npos, rhash.c_str());
    QVERIFY2(rhash.find("rhash_") != std::string::npos, rhash.c_str());
    QCOMPARE(LibraryError(Backend::CryptoPP), std::string());
    QCOMPARE(LibraryError(Backend::Zlib), std::string());
    // Tried once: a later attempt does not retry into another answer.
    QVERIFY(!CreateDigest(Algo::Sha256, Backend::OpenSSL));
    QCOMPARE(LibraryError(Backend::OpenSSL), crypto);
}

void TestTqArithNoLoad::fallbackGivesKnownAnswers_data()
{
    QTest::addColumn<QString>("algo");
    QTest::addColumn<QString>("input");
    QTest::addColumn<QString>("digest");
    for (const KnownAnswer& k : kKnownAnswers)
        QTest::addRow("%s %s", k.algo, k.input) << k.algo << k.input << k.digest;
}

void TestTqArithNoLoad::fallbackGivesKnownAnswers()
{
    QFETCH(QString, algo);
    QFETCH(QString, input);
    QFETCH(QString, digest);
    const std::string bytes = KnownAnswerInput(input.toUtf8().constData());
    auto d = CreateDigest(AlgoByName(algo));
    QVERIFY(d);
    d->Update(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
    QCOMPARE(QString::fromStdString(d->Final()), digest);
}

void TestTqArithNoLoad::fileHashedThroughFallback()
{
    const QString path = dir_.filePath("abc.txt");
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write("abc");
    f.close();
    auto d = CreateDigest(Algo::Sha512);
    QVERIFY(d);
    StopToken stop;
    std::string error;
    QVERIFY2(HashFile(path.toStdString(), *d, ReadOptions{}, stop, nullptr, &error), error.c_str());
    QCOMPARE(d->Final(), std::string("ddaf35a193617abacc417349ae20413112e6fa4e89a97ea20a9eeee64b55d39a"
                                     "2192992a274fc1a836ba3c23a3feebbd454d4423643ce80e2a9ac94fa54ca49f"));
}

QTEST_GUILESS_MAIN(TestTqArithNoLoad)
#include "tst_tqarith_noload.moc"
