#include "documents/DocumentsFixture.h"

using namespace qorvel;
using qorvel::test::runCli;

namespace {
using DocCli = test::DocumentsFixture;
}

TEST_F(DocCli, AddListSaveDelete)
{
    db.exec(QStringLiteral("INSERT INTO tb_sb (id, sbName) VALUES (5, '循环水泵')"));
    const QString dbFile = t.dbFile();
    const QDateTime mtime(QDate(2021, 7, 8), QTime(9, 10, 12));
    const QString manual = makeFile(QStringLiteral("水泵手册.doc"), QByteArray(4000, 'm'), mtime);
    const QString library = makeFile(QStringLiteral("制度.txt"), "rules");

    QString out, err;
    ASSERT_EQ(runCli({"doc", "add", dbFile, manual, "--equipment", "5", "--note", "a\tb\nc"}, &out, &err), 0)
        << err.toStdString();
    const qint64 pumpDoc = out.trimmed().toLongLong();
    EXPECT_GT(pumpDoc, 0);
    ASSERT_EQ(runCli({"doc", "add", dbFile, library}, &out, &err), 0) << err.toStdString();
    const qint64 libDoc = out.trimmed().toLongLong();

    // The add dialog's checks: exit 2 with the message, nothing stored.
    const QString big = makeFile(QStringLiteral("big.bin"), QByteArray(documents::kMaxDocumentBytes + 1, 'b'));
    const struct {
        QStringList args;
        QString message;
    } refused[] = {
        {{"doc", "add", dbFile, big}, QStringLiteral("文件过大，请压缩处理。")},
        {{"doc", "add", dbFile, files.filePath(QStringLiteral("none.txt"))}, QStringLiteral("没有找到对应的文件！")},
        {{"doc", "add", dbFile, library, "--equipment", "99"}, QStringLiteral("设备不存在")},
        {{"doc", "add", dbFile, library, "--equipment", "x"}, QStringLiteral("设备编号无效")},
        {{"doc", "add", dbFile}, QStringLiteral("用法")},
        {{"doc", "save", dbFile, "999", files.filePath(QStringLiteral("t"))}, QStringLiteral("文档不存在")},
        {{"doc", "delete", dbFile, "999"}, QStringLiteral("文档不存在")},
        {{"doc", "list", dbFile, "--bogus"}, QStringLiteral("未知选项")},
    };
    for (const auto &c : refused) {
        EXPECT_EQ(runCli(c.args, &out, &err), 2) << c.args.join(' ').toStdString();
        EXPECT_TRUE(err.contains(c.message)) << err.toStdString();
    }
    EXPECT_EQ(documentCount(), 2);

    ASSERT_EQ(runCli({"doc", "list", dbFile}, &out, &err), 0);
    const QStringList lines = out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 3);
    EXPECT_EQ(lines[0], QStringLiteral("id\tfileName\tfExt\tcreatTime\tsbid\ttext1"));
    EXPECT_TRUE(lines[1].startsWith(QString::number(pumpDoc) + QStringLiteral("\t水泵手册.doc\t.doc\t")));
    EXPECT_TRUE(lines[1].endsWith(QStringLiteral("\t5\ta\\tb\\nc"))) << lines[1].toStdString();
    EXPECT_TRUE(lines[2].startsWith(QString::number(libDoc) + QStringLiteral("\t制度.txt\t.txt\t")));
    ASSERT_EQ(runCli({"doc", "list", dbFile, "--equipment", "5"}, &out, &err), 0);
    EXPECT_EQ(out.count(QLatin1Char('\n')), 2);
    ASSERT_EQ(runCli({"doc", "list", dbFile, "--search", "制度"}, &out, &err), 0);
    EXPECT_EQ(out.split(QLatin1Char('\n'), Qt::SkipEmptyParts).value(1).section(QLatin1Char('\t'), 0, 0).toLongLong(),
              libDoc);

    // "另存为" replaces the target and keeps the stored time.
    const QString target = makeFile(QStringLiteral("target.doc"), "old");
    ASSERT_EQ(runCli({"doc", "save", dbFile, QString::number(pumpDoc), target}, &out, &err), 0) << err.toStdString();
    QFile f(target);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray(4000, 'm'));
    EXPECT_EQ(QFileInfo(target).lastModified(), mtime);

    // A refused archive: exit 1 with the reason, nothing written.
    const qint64 hostile = insertRaw(QStringLiteral("x.txt"),
                                     test::archiveOf({.name = QStringLiteral("../x.txt"), .data = "x"}));
    const QString hostileTarget = files.filePath(QStringLiteral("hostile.txt"));
    EXPECT_EQ(runCli({"doc", "save", dbFile, QString::number(hostile), hostileTarget}, &out, &err), 1);
    EXPECT_TRUE(err.contains(QStringLiteral("解压失败!"))) << err.toStdString();
    EXPECT_FALSE(QFileInfo::exists(hostileTarget));

    EXPECT_EQ(runCli({"doc", "delete", dbFile, QString::number(pumpDoc)}, &out, &err), 0);
    ASSERT_EQ(runCli({"doc", "list", dbFile, "--equipment", "5"}, &out, &err), 0);
    EXPECT_EQ(out.count(QLatin1Char('\n')), 1);
}
