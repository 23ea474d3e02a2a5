#include "equipment/EquipmentFixture.h"

#include <gtest/gtest.h>

using namespace qorvel;

namespace {

struct EquipmentAddCli : ::testing::Test {
    test::TestDb t{false};
    Database &db = t.db();
    void SetUp() override
    {
        test::addEquipmentDepartments(db);
        test::insertEquipment(db, 1, QStringLiteral("泵"), QStringLiteral("P-1"));
    }
    int add(const QStringList &args, QString *out = nullptr, QString *err = nullptr)
    {
        return test::runCli(QStringList{QStringLiteral("equipment"), QStringLiteral("add"), t.dbFile()} + args, out,
                            err);
    }
    QVariant field(qint64 id, const char *name) { return test::equipmentField(db, id, QString::fromLatin1(name)); }
    int rows() { return test::countRows(db, QStringLiteral("tb_sb")); }
};

} // namespace

TEST_F(EquipmentAddCli, AddsARowAsTheDialogSavesIt)
{
    QString out, err;
    ASSERT_EQ(add({QStringLiteral("--dept"), QStringLiteral("4"), QStringLiteral("SBNAME=中国泵"),
                   QStringLiteral("sbbh=P-2"), QStringLiteral("zcyz=12000"), QStringLiteral("zj_ff=1"),
                   QStringLiteral("zj_nx=10"), QStringLiteral("zj_jcl=5"), QStringLiteral("gmsj=2000-01-15"),
                   QStringLiteral("sblbM=9")},
                  &out, &err),
              0)
        << err.toStdString();
    EXPECT_EQ(out.trimmed(), QStringLiteral("2"));
    EXPECT_EQ(field(2, "sbpy").toString(), QStringLiteral("ZGB"));
    EXPECT_EQ(field(2, "sbsl").toInt(), 1);
    EXPECT_EQ(field(2, "sblbM").toInt(), 9);
    EXPECT_EQ(field(2, "sydwName").toString(), QStringLiteral("机修班"));
    EXPECT_EQ(field(2, "sydwIndex").toString(), QStringLiteral("010101"));
    // Bought long ago: past its ten years, net value is the residual 5 %.
    EXPECT_DOUBLE_EQ(field(2, "zj_jz").toDouble(), 600);
    EXPECT_DOUBLE_EQ(field(2, "zj_lj").toDouble(), 11400);
}

TEST_F(EquipmentAddCli, RefusesBadInputAndWritesNothing)
{
    struct Case {
        const char *what;
        QStringList args;
        QString message;
    };
    const Case cases[] = {
        {"no name or number", {QStringLiteral("ggxh=X")}, QStringLiteral("请输入设备名称或编码")},
        {"number taken", {QStringLiteral("sbName=新泵"), QStringLiteral("SBBH=P-1")}, QStringLiteral("设备编号已经存在")},
        {"unknown field", {QStringLiteral("sbName=泵"), QStringLiteral("colour=red")}, QStringLiteral("colour")},
        {"id is not a field to set", {QStringLiteral("id=5"), QStringLiteral("sbName=泵")}, QStringLiteral("id")},
        {"malformed number", {QStringLiteral("sbName=泵"), QStringLiteral("zcyz=1,000")}, QStringLiteral("zcyz")},
        {"malformed date", {QStringLiteral("sbName=泵"), QStringLiteral("gmsj=2024-13-01")}, QStringLiteral("gmsj")},
        {"no value sign", {QStringLiteral("sbName")}, QString()},
        {"unknown department", {QStringLiteral("--dept"), QStringLiteral("99"), QStringLiteral("sbName=泵")},
         QStringLiteral("99")},
    };
    for (const Case &c : cases) {
        QString out, err;
        EXPECT_EQ(add(c.args, &out, &err), 2) << c.what;
        EXPECT_TRUE(err.contains(c.message)) << c.what << ": " << err.toStdString();
        EXPECT_TRUE(out.isEmpty()) << c.what;
    }
    EXPECT_EQ(rows(), 1);
}
