// SPDX-FileCopyrightText: 2024-2026 The Korvex developers
// SPDX-License-Identifier: GPL-3.0-or-later
// CountedList: how a count key bounds the entries read (hand-edited counts,
// gaps, limit, default) and what a write leaves in the file.
#include "config/CountedList.h"
#include "config/XmlFile.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <pugixml.hpp>

// Each test lays a small settings file on disk, runs a CountedList over it through CXMLFile and
// compares the outcome with a table row. The read cases collect the keys handed to the callback
// and check that Count gives the same number. The write cases save, look at the raw section with
// pugixml, then reopen the file and read the list back. List fixes the section, the count key and
// the entry names for both, so the rows vary the default, the limit, the bound and the file's
// content.
Q_DECLARE_METATYPE(CountedList::Bound)

namespace {

// Indexes start at 0 and are not padded: 0 gives e0, 10 gives e10. The element names written out
// in the rows rely on this form.
std::string EntryKey(int index)
{
    return "e" + std::to_string(index);
}

// Section L and count key n are fixed here because the XML in the tests and the lookup in Keys
// spell out the same names.
CountedList List(int def, int limit, CountedList::Bound bound)
{
    return CountedList{"L", "n", def, limit, EntryKey, bound};
}

// "key=value" of every key of section L, in file order.
QStringList Keys(const QString& path)
{
    QStringList keys;
    // The file is parsed with pugixml directly, so the check sees what is on disk and does not
    // depend on the reading side of CXMLFile.
    pugi::xml_document doc;
    // The marker cannot be mistaken for a key, since an element name cannot start with an
    // exclamation mark. An unreadable file thus differs from an empty section.
    if (!doc.load_file(QFile::encodeName(path).constData()))
        return {"!unreadable"};
    // A missing root or section gives a null node, whose first child is null as well, so the
    // result is then an empty list.
    for (pugi::xml_node key = doc.document_element().child("L").first_child(); key; key = key.next_sibling())
        keys << QString(key.name()) + "=" + QString::fromUtf8(key.text().get());
    return keys;
}

// Entries(2) gives <e0>x</e0><e1>x</e1>; a count of 0 gives no bytes.
QByteArray Entries(int count)
{
    QByteArray keys;
    for (int i = 0; i < count; ++i)
        keys += "<e" + QByteArray::number(i) + ">x</e" + QByteArray::number(i) + ">";
    return keys;
}

} // namespace

class TestCountedList : public QObject {
    Q_OBJECT
    QTemporaryDir dir;

private slots:
    // clang-format off
    void read_data()
    {
        using B = CountedList::Bound;
        QTest::addColumn<QByteArray>("section");
        QTest::addColumn<int>("def");
        QTest::addColumn<int>("limit");
        QTest::addColumn<CountedList::Bound>("bound");
        QTest::addColumn<QStringList>("read"); // the keys handed to the reader, in order

        const QByteArray three = Entries(3);
        QTest::newRow("as written") << "<n>3</n>" + three << 10 << 100 << B::Entries << QStringList{"e0", "e1", "e2"};
        QTest::newRow("count missing: the default") << three << 2 << 100 << B::Entries << QStringList{"e0", "e1"};
        QTest::newRow("count missing: default beyond the entries") << three << 10 << 100 << B::Entries
                                                                  << QStringList{"e0", "e1", "e2"};
        // A count that is present but unusable is not the same as a missing one: the list is
        // empty, although the default is 10 and three entries exist.
        QTest::newRow("count negative") << "<n>-4</n>" + three << 10 << 100 << B::Entries << QStringList{};
        QTest::newRow("count not a number") << "<n>many</n>" + three << 10 << 100 << B::Entries << QStringList{};
        // With INT_MAX as the limit, the entries themselves have to end the list; otherwise the
        // reader would be called two billion times.
        QTest::newRow("count huge, three entries") << "<n>2000000000</n>" + three << 10 << INT_MAX << B::Entries
                                                   << QStringList{"e0", "e1", "e2"};
        QTest::newRow("count huge, no entries") << QByteArray("<n>2000000000</n>") << 10 << INT_MAX << B::Entries
                                                << QStringList{};
        QTest::newRow("count beyond the entries") << "<n>50</n>" + three << 10 << 100 << B::Entries
                                                  << QStringList{"e0", "e1", "e2"};
        // The count allows e0 to e4. e2 is absent but handed over because e3 still follows;
        // nothing follows e3, so e4 is not.
        QTest::newRow("a gap is read past, the missing entry handed over")
            << QByteArray("<n>5</n><e0>a</e0><e1>b</e1><e3>d</e3>") << 10 << 100 << B::Entries
            << QStringList{"e0", "e1", "e2", "e3"};
        // e1 to e39 are missing, a run of 39 in a section of three keys, so reading ends after e0
        // and does not reach e40.
        QTest::newRow("count huge, a gap longer than the keys ends the list")
            << QByteArray("<n>2000000000</n><e0>a</e0><e40>x</e40>") << 10 << INT_MAX << B::Entries
            << QStringList{"e0"};
        QTest::newRow("entries past the count are not read") << "<n>2</n>" + three << 10 << 100 << B::Entries
                                                             << QStringList{"e0", "e1"};
        QTest::newRow("an empty entry is there") << QByteArray("<n>2</n><e0/><e1>b</e1>") << 10 << 100 << B::Entries
                                                 << QStringList{"e0", "e1"};
        // Count 20, fifteen entries and limit 4 compete here, and the smallest wins.
        QTest::newRow("count beyond the limit") << "<n>20</n>" + Entries(15) << 10 << 4 << B::Entries
                                                << QStringList{"e0", "e1", "e2", "e3"};
        QTest::newRow("default beyond the limit") << Entries(15) << 10 << 4 << B::Entries
                                                  << QStringList{"e0", "e1", "e2", "e3"};
        QTest::newRow("limit zero") << "<n>3</n>" + three << 10 << 0 << B::Entries << QStringList{};

        // Under this bound the presence of entries plays no part: the count of 3 yields three keys
        // from a section that holds none of them.
        QTest::newRow("limit bound: missing entries count") << QByteArray("<n>3</n>") << 0 << 15 << B::Limit
                                                            << QStringList{"e0", "e1", "e2"};
        QTest::newRow("limit bound: count huge stops at the limit") << "<n>2000000000</n>" + three << 0 << 5
                                                                    << B::Limit
                                                                    << QStringList{"e0", "e1", "e2", "e3", "e4"};
        QTest::newRow("limit bound: count negative") << "<n>-1</n>" + three << 0 << 15 << B::Limit << QStringList{};
        QTest::newRow("limit bound: count missing, the default") << three << 2 << 15 << B::Limit
                                                                 << QStringList{"e0", "e1"};
        QTest::newRow("limit bound: entries past the count") << "<n>1</n>" + three << 0 << 15 << B::Limit
                                                             << QStringList{"e0"};
    }
    // clang-format on
    void read()
    {
        QFETCH(QByteArray, section);
        QFETCH(int, def);
        QFETCH(int, limit);
        QFETCH(CountedList::Bound, bound);
        QFETCH(QStringList, read);
        const QString path = dir.filePath("read.xml");
        QFile file(path);
        // The rows share one file name, so a longer section from the row before has to be cut off.
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write("<?xml version=\"1.0\" ?><xmlRoot><L>" + section + "</L></xmlRoot>");
        // Closing flushes the buffered bytes; CXMLFile would otherwise open an incomplete file.
        file.close();

        CXMLFile xml(XmlErrorsToStderr());
        QVERIFY(xml.Open(path.toStdString()));
        const CountedList list = List(def, limit, bound);
        QStringList keys;
        list.Read(xml, [&](const std::string& key) { keys << QString::fromStdString(key); });
        QCOMPARE(keys, read);
        QCOMPARE(list.Count(xml), int(read.size()));
    }

    // clang-format off
    void write_data()
    {
        QTest::addColumn<QByteArray>("before"); // the section before the write
        QTest::addColumn<QStringList>("items"); // "!x": an item the writer leaves out
        QTest::addColumn<QStringList>("after"); // the section's keys after it
        QTest::addColumn<QStringList>("readBack");

        QTest::newRow("new file: the entries, then the count")
            << QByteArray() << QStringList{"a", "b"} << QStringList{"e0=a", "e1=b", "n=2"} << QStringList{"a", "b"};
        QTest::newRow("nothing to write") << QByteArray() << QStringList{} << QStringList{"n=0"} << QStringList{};
        // The index advances when the writer accepts an item, so c, the third item, lands in e1
        // and the count is 2.
        QTest::newRow("an item left out takes no index")
            << QByteArray() << QStringList{"a", "!x", "c"} << QStringList{"e0=a", "e1=c", "n=2"}
            << QStringList{"a", "c"};
        QTest::newRow("every item left out") << QByteArray() << QStringList{"!x"} << QStringList{"n=0"}
                                             << QStringList{};
        // The count key is overwritten where it stands, and e1 and e2 stay behind it. With n=1
        // they are out of reach for the reader.
        QTest::newRow("a longer earlier list stays, unread")
            << QByteArray("<n>3</n><e0>x</e0><e1>y</e1><e2>z</e2><k>1</k>") << QStringList{"a"}
            << QStringList{"n=1", "e0=a", "e1=y", "e2=z", "k=1"} << QStringList{"a"};
        QTest::newRow("other keys stay in front") << QByteArray("<k>1</k>") << QStringList{"a"}
                                                  << QStringList{"k=1", "e0=a", "n=1"} << QStringList{"a"};
    }
    // clang-format on
    void write()
    {
        QFETCH(QByteArray, before);
        QFETCH(QStringList, items);
        QFETCH(QStringList, after);
        QFETCH(QStringList, readBack);
        const QString path = dir.filePath("write.xml");
        // A row with no earlier section must start from a missing file, not from the result of the
        // row before.
        QFile::remove(path);
        if (!before.isEmpty()) {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write("<?xml version=\"1.0\" ?><xmlRoot><L>" + before + "</L></xmlRoot>");
        }

        // The default is 0 so that reading back depends on the count that was written: without it
        // the list would read as empty.
        const CountedList list = List(0, 100, CountedList::Bound::Entries);
        {
            CXMLFile xml(XmlErrorsToStderr());
            QVERIFY(xml.Open(path.toStdString()));
            // The key belongs to the next free index, while i is the item's place in the list.
            // They part after an omission: for a, !x, c the last call has i = 2 and key e1.
            const int count = list.Write(xml, size_t(items.size()), [&](const std::string& key, std::size_t i) {
                const QString item = items[int(i)];
                if (item.startsWith('!'))
                    return false;
                xml.WriteString("L", key, item.toStdString());
                return true;
            });
            QCOMPARE(count, int(readBack.size()));
            QVERIFY(xml.Save(path.toStdString()));
        }
        QCOMPARE(Keys(path), after);

        // A new object takes the values from the saved file, not from the document the writer held
        // in memory.
        CXMLFile xml(XmlErrorsToStderr());
        QVERIFY(xml.Open(path.toStdString()));
        QStringList values;
        list.Read(xml, [&](const std::string& key) { values << QString::fromStdString(xml.ReadString("L", key, "")); });
        QCOMPARE(values, readBack);
    }
};

QTEST_APPLESS_MAIN(TestCountedList)
#include "tst_countedlist.moc"
