#include "office/ZipArchive.h"
#include "text/Gbk.h"

#include <gtest/gtest.h>

using namespace qorvel;
using namespace qorvel::office;

namespace {

// The modification times below have even seconds: the format keeps two.
const QDateTime kTime(QDate(2025, 3, 4), QTime(5, 6, 8));

QByteArray pattern(int n)
{
    QByteArray b(n, '\0');
    for (int i = 0; i < n; ++i)
        b[i] = char((i * 31 + i / 7) & 0xff);
    return b;
}

} // namespace

TEST(ZipArchive, WrittenEntriesReadBackWithNamesTimesAndMethods)
{
    const QList<ZipNewEntry> in{
        {.name = QStringLiteral("plain.txt"), .data = "hello", .modified = kTime},
        {.name = QStringLiteral("设备说明书.doc"), .data = pattern(5000), .modified = kTime},
        {.name = QStringLiteral("stored.bin"), .data = pattern(300), .modified = kTime, .compress = false},
        {.name = QStringLiteral("empty"), .data = QByteArray(), .modified = kTime},
    };
    QByteArray archive;
    QString error;
    ASSERT_TRUE(writeZip(in, &archive, &error)) << error.toStdString();

    ZipReader r;
    ASSERT_TRUE(r.openData(archive, &error)) << error.toStdString();
    ASSERT_EQ(r.count(), 4);
    EXPECT_EQ(r.entryNames(), (QStringList{"plain.txt", "设备说明书.doc", "stored.bin", "empty"}));
    for (int i = 0; i < in.size(); ++i) {
        const ZipEntryInfo &e = r.entries()[i];
        SCOPED_TRACE(e.name.toStdString());
        QByteArray data;
        ASSERT_TRUE(r.read(i, &data, 1 << 20, &error)) << error.toStdString();
        EXPECT_EQ(data, in[i].data);
        EXPECT_EQ(e.size, quint64(in[i].data.size()));
        EXPECT_EQ(e.modified, kTime);
        EXPECT_FALSE(e.isDirectory);
        EXPECT_FALSE(e.isSymlink);
    }
    EXPECT_EQ(r.entries()[1].method, 8);
    EXPECT_EQ(r.entries()[2].method, 0);
    // A name beyond ASCII is UTF-8 and says so.
    EXPECT_TRUE(r.entries()[1].utf8Flag);
    EXPECT_EQ(r.entries()[1].rawName, QStringLiteral("设备说明书.doc").toUtf8());
    EXPECT_EQ(r.indexOf(QStringLiteral("stored.bin")), 2);
    EXPECT_EQ(r.indexOf(QStringLiteral("missing")), -1);
}

TEST(ZipArchive, LegacyNamesWithoutTheFlagAreReadAsGbk)
{
    const QString name = QStringLiteral("锅炉房图纸.dwg");
    QByteArray archive;
    ASSERT_TRUE(writeZip({{.data = "x", .modified = kTime, .rawName = toGbk(name)}}, &archive));
    ZipReader r;
    ASSERT_TRUE(r.openData(archive));
    ASSERT_EQ(r.count(), 1);
    EXPECT_FALSE(r.entries()[0].utf8Flag);
    EXPECT_EQ(r.entries()[0].rawName, toGbk(name));
    EXPECT_EQ(r.entries()[0].name, name);
    QByteArray data;
    EXPECT_TRUE(r.read(name, &data, 10));
    EXPECT_EQ(data, QByteArray("x"));
}

TEST(ZipArchive, ReadingStopsAtTheSizeBound)
{
    QByteArray archive;
    ASSERT_TRUE(writeZip({{.name = QStringLiteral("a"), .data = pattern(1000)}}, &archive));
    ZipReader r;
    ASSERT_TRUE(r.openData(archive));
    QByteArray data;
    QString error;
    EXPECT_TRUE(r.read(0, &data, 1000, &error));
    EXPECT_EQ(data.size(), 1000);
    EXPECT_FALSE(r.read(0, &data, 999, &error));
    EXPECT_TRUE(data.isEmpty());
    EXPECT_FALSE(error.isEmpty());
}

TEST(ZipArchive, WhatIsNotAnArchiveIsRefusedWithAMessage)
{
    for (const QByteArray &bytes : {QByteArray(), QByteArray("not a zip at all"), QByteArray("PK\x03\x04garbage")}) {
        ZipReader r;
        QString error;
        EXPECT_FALSE(r.openData(bytes, &error)) << bytes.toStdString();
        EXPECT_FALSE(error.isEmpty());
        EXPECT_FALSE(r.isOpen());
    }
    ZipReader r;
    QString error;
    EXPECT_FALSE(r.openFile(QStringLiteral("/nonexistent/x.zip"), &error));
    EXPECT_FALSE(error.isEmpty());
}

TEST(ZipArchive, ReplacingEntriesKeepsTheOthers)
{
    QByteArray archive;
    ASSERT_TRUE(writeZip({{.name = QStringLiteral("[Content_Types].xml"), .data = "types"},
                          {.name = QStringLiteral("xl/worksheets/sheet1.xml"), .data = "old sheet"},
                          {.name = QStringLiteral("docProps/app.xml"), .data = pattern(2000)}},
                         &archive));
    QByteArray changed;
    QString error;
    ASSERT_TRUE(replaceEntries(archive,
                               {{QStringLiteral("xl/worksheets/sheet1.xml"), "new sheet"},
                                {QStringLiteral("xl/extra.xml"), "added"}},
                               &changed, &error))
        << error.toStdString();
    ZipReader r;
    ASSERT_TRUE(r.openData(changed));
    EXPECT_EQ(r.entryNames(), (QStringList{"[Content_Types].xml", "xl/worksheets/sheet1.xml", "docProps/app.xml",
                                           "xl/extra.xml"}));
    const QList<QPair<QString, QByteArray>> expected{{"[Content_Types].xml", "types"},
                                                     {"xl/worksheets/sheet1.xml", "new sheet"},
                                                     {"docProps/app.xml", pattern(2000)},
                                                     {"xl/extra.xml", "added"}};
    for (const auto &[name, bytes] : expected) {
        QByteArray data;
        EXPECT_TRUE(r.read(name, &data, 1 << 20));
        EXPECT_EQ(data, bytes) << name.toStdString();
    }
    // The source archive is not touched.
    ZipReader old;
    ASSERT_TRUE(old.openData(archive));
    QByteArray data;
    EXPECT_TRUE(old.read(QStringLiteral("xl/worksheets/sheet1.xml"), &data, 100));
    EXPECT_EQ(data, QByteArray("old sheet"));
}

TEST(ZipArchive, PlainFileNames)
{
    const struct {
        const char *name;
        bool plain;
    } cases[] = {
        {"说明书.doc", true}, {"a.b.c", true},   {"..a", true},          {"", false},
        {".", false},          {"..", false},     {"../x", false},        {"sub/x.txt", false},
        {"sub\\x.txt", false}, {"/etc/x", false}, {"C:x.txt", false},     {"C:\\x.txt", false},
        {"a\nb", false},       {"dir/", false},   {"x\x7f", false},
    };
    for (const auto &c : cases)
        EXPECT_EQ(isPlainFileName(QString::fromUtf8(c.name)), c.plain) << c.name;
}
