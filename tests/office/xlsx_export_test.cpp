#include "office/XlsxExport.h"
#include "support/XlsxRead.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <limits>

using namespace qorvel;

namespace {

office::XlsxTable sampleTable()
{
    office::XlsxTable t;
    t.captions = {QStringLiteral("序号"), QStringLiteral("单位/部门名称"), QStringLiteral("lnhl"),
                  QStringLiteral("tnhl"), QStringLiteral("费用\r（万元）")};
    t.bands = {{QStringLiteral("上年实际"), 2, 2}, {QStringLiteral("本年预计"), 3, 4}};
    t.rows = {
        {1, QStringLiteral("一车间"), 12.5, QVariant(), 0.78},
        {2, QStringLiteral("He said \"ok\" & 'fine' <tag>"), -3.0, 1474.8, QVariant()},
        {3, QString(), std::numeric_limits<double>::quiet_NaN(), QStringLiteral("7"), 2},
    };
    t.footer = {QStringLiteral("合计"), QVariant(), 9.5, 1474.8, 2.78};
    t.numberFormats = {QString(), QString(), QString(), QString(), QStringLiteral("0.00")};
    return t;
}

} // namespace

TEST(XlsxExport, WritesCaptionsBandsBodyAndFooterThatReadBack)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("导出.xlsx"));
    QString error;
    ASSERT_TRUE(office::writeXlsx(file, sampleTable(), &error)) << error.toStdString();

    test::XlsxSheet s;
    ASSERT_TRUE(test::readXlsx(file, &s, &error)) << error.toStdString();
    // Band row, then captions, then three rows, then the footer.
    EXPECT_EQ(s.rows, 6);
    EXPECT_EQ(s.text(0, 2), QStringLiteral("上年实际"));
    EXPECT_EQ(s.text(0, 3), QStringLiteral("本年预计"));
    EXPECT_TRUE(s.merges.contains(QStringLiteral("D1:E1"))) << s.merges.join(',').toStdString();
    EXPECT_EQ(s.text(1, 1), QStringLiteral("单位/部门名称"));
    EXPECT_EQ(s.text(1, 4), QStringLiteral("费用\n（万元）"));

    struct Case {
        int row, col;
        QVariant expected; // invalid = blank cell
    } cases[] = {
        {2, 0, 1.0},
        {2, 1, QStringLiteral("一车间")},
        {2, 2, 12.5},
        {2, 3, QVariant()},
        {2, 4, 0.78},
        {3, 1, QStringLiteral("He said \"ok\" & 'fine' <tag>")},
        {3, 2, -3.0},
        {3, 3, 1474.8},
        {4, 1, QVariant()},          // empty text stays blank
        {4, 2, QVariant()},          // NaN is not a number Excel can hold
        {4, 3, QStringLiteral("7")}, // text stays text
        {5, 0, QStringLiteral("合计")},
        {5, 2, 9.5},
        {5, 4, 2.78},
    };
    for (const Case &c : cases) {
        const QVariant got = s.cell(c.row, c.col);
        if (!c.expected.isValid()) {
            EXPECT_FALSE(got.isValid()) << c.row << "," << c.col << " holds " << got.toString().toStdString();
            continue;
        }
        EXPECT_EQ(got.typeId(), c.expected.typeId()) << c.row << "," << c.col;
        EXPECT_EQ(got, c.expected) << c.row << "," << c.col;
    }
    EXPECT_EQ(s.formats.value({2, 4}), QStringLiteral("0.00"));
    // The long caption and the long text widen their columns; CJK counts double.
    EXPECT_GT(s.widths.value(1), s.widths.value(0));
    EXPECT_GE(s.widths.value(1), 28.0);
}

TEST(XlsxExport, CutsTextsLongerThanACellHolds)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("long.xlsx"));
    office::XlsxTable t;
    t.captions = {QStringLiteral("备注")};
    t.rows = {{QString(40000, QChar(0x80FD))}}; // 能 × 40000, 3 bytes each
    QString error;
    ASSERT_TRUE(office::writeXlsx(file, t, &error)) << error.toStdString();
    test::XlsxSheet s;
    ASSERT_TRUE(test::readXlsx(file, &s, &error));
    const QString back = s.text(1, 0);
    EXPECT_EQ(back.size(), 32767 / 3);
    EXPECT_TRUE(back.startsWith(QChar(0x80FD)));
}

TEST(XlsxExport, ReportsAFileThatCannotBeWritten)
{
    office::XlsxTable t;
    t.captions = {QStringLiteral("a")};
    QString error;
    EXPECT_FALSE(office::writeXlsx(QStringLiteral("/nonexistent-folder/x.xlsx"), t, &error));
    EXPECT_TRUE(error.contains(QStringLiteral("x.xlsx"))) << error.toStdString();
}
