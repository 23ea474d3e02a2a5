#include "support/TestDb.h"
#include "support/XlsWrite.h"

#include <QFile>
#include <QTemporaryDir>

using namespace qorvel;
using test::runCli;

namespace {
struct ImportCli : ::testing::Test {
    test::TestDb t{false};
    QTemporaryDir dir;
    QString write(const QString &name, const QByteArray &bytes)
    {
        QFile f(dir.filePath(name));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return f.fileName();
    }
    int count() { return t.db().scalar(QStringLiteral("SELECT count(*) FROM tb_sb")).toInt(); }
};
} // namespace

TEST_F(ImportCli, CellsAndImport)
{
    const QString file =
        write(QStringLiteral("list.csv"),
              QStringLiteral("设备编码,设备名称,备注\nSB-1,空压机,\"a\tb\nc\\d\"\nSB-2,锅炉,\n").toUtf8());
    QString out, err;
    ASSERT_EQ(runCli({"cells", file}, &out, &err), 0) << err.toStdString();
    EXPECT_EQ(out, QStringLiteral("设备编码\t设备名称\t备注\nSB-1\t空压机\ta\\tb\\nc\\\\d\nSB-2\t锅炉\t\n"));
    ASSERT_EQ(runCli({"cells", file, "--rows", "2-2", "--columns", "B-C"}, &out, &err), 0);
    EXPECT_EQ(out, QStringLiteral("空压机\ta\\tb\\nc\\\\d\n"));

    const struct {
        QStringList args;
        int code;
        QString message;
    } refused[] = {
        {{"import", t.dbFile(), dir.filePath("none.csv"), "B=设备名称"}, 2, QStringLiteral("文件打开失败!")},
        {{"import", t.dbFile(), file, "--rows", "0-5", "B=设备名称"}, 2, QStringLiteral("查找的记录范围不能小于1!")},
        {{"import", t.dbFile(), file}, 2, QStringLiteral("请设置Excel列对应的设备属性!")},
        {{"import", t.dbFile(), file, "B=不存在"}, 2, QStringLiteral("列=设备属性")},
        {{"import", t.dbFile(), write(QStringLiteral("bad.xlsx"), QByteArray("PK\x03\x04", 4) + QByteArray(40, 'x')),
          "B=设备名称"},
         1,
         QStringLiteral("文件打开失败!")},
    };
    for (const auto &c : refused) {
        EXPECT_EQ(runCli(c.args, &out, &err), c.code) << c.args.join(' ').toStdString();
        EXPECT_TRUE(err.contains(c.message)) << err.toStdString();
    }
    EXPECT_EQ(count(), 0);

    ASSERT_EQ(runCli({"import", t.dbFile(), file, "--header-row", "1"}, &out, &err), 0) << err.toStdString();
    EXPECT_EQ(out.trimmed(), QStringLiteral("共导入2个设备。"));
    ASSERT_EQ(runCli({"import", t.dbFile(), file, "A=设备编码", "B=设备名称"}, &out, &err), 0);
    EXPECT_EQ(out.trimmed(), QStringLiteral("共导入2个设备。其中2个设备编号与已有设备重复。"));
    EXPECT_EQ(count(), 4);
}

TEST_F(ImportCli, FormulaCellsWithoutValueAreReportedByBothCommands)
{
    QTemporaryDir bin;  // no LibreOffice on PATH
    const QByteArray oldPath = qgetenv("PATH");
    qputenv("PATH", QFile::encodeName(bin.path()));
    using test::XlsCell;
    const QString file = write(QStringLiteral("list.xls"),
                               test::makeXls({{QStringLiteral("设备"),
                                               {{0, 0, XlsCell::Text, QStringLiteral("设备名称")},
                                                {0, 1, XlsCell::Text, QStringLiteral("功率")},
                                                {1, 0, XlsCell::Text, QStringLiteral("空压机")},
                                                {1, 1, XlsCell::Formula, {}, 37}}}}));
    QString cellsOut, cellsErr, out, err;
    const int cells = runCli({"cells", file}, &cellsOut, &cellsErr);
    const int imported = runCli({"import", t.dbFile(), file, "--header-row", "1"}, &out, &err);
    qputenv("PATH", oldPath);
    EXPECT_EQ(cells, 0);
    EXPECT_EQ(cellsOut, QStringLiteral("设备名称\t功率\n空压机\t\n"));
    EXPECT_TRUE(cellsErr.contains(QStringLiteral("1个公式单元格无法读取，已留空: B2"))) << cellsErr.toStdString();
    EXPECT_EQ(imported, 0) << err.toStdString();
    EXPECT_EQ(out.trimmed(), QStringLiteral("共导入1个设备。其中1个公式单元格无法读取，已留空。"));
}

TEST_F(ImportCli, ADatabaseThatCannotBeOpenedIsBadInputForEveryEquipmentCommand)
{
    const QString file = write(QStringLiteral("list.csv"), QStringLiteral("设备名称\n空压机\n").toUtf8());
    const QString missing = dir.filePath(QStringLiteral("missing.db"));
    const QStringList commands[] = {
        {"import", missing, file, "A=设备名称"},
        {"labels", missing, "--out", dir.filePath(QStringLiteral("labels.docx"))},
        {"equipment", "print", missing, "--out", dir.filePath(QStringLiteral("list.pdf"))},
        {"equipment", "stats", missing, "--main", "0", "--secondary", "6"},
    };
    for (const QStringList &args : commands) {
        QString out, err;
        EXPECT_EQ(runCli(args, &out, &err), 2) << args.join(' ').toStdString();
        EXPECT_TRUE(err.contains(QStringLiteral("数据库"))) << err.toStdString();
    }
}
