#include "admin/Dictionaries.h"
#include "admin/Settings.h"
#include "support/Builders.h"
#include "support/TestDb.h"

#include <QSqlQuery>
#include <gtest/gtest.h>

using qorvel::admin::ConfChanges;
using qorvel::admin::EnergyTypeEdit;
using qorvel::admin::LoadDictionaryList;
using qorvel::admin::LoadEnergyTypeList;
using qorvel::admin::SaveDictionaryGroup;
using qorvel::admin::applyConfChanges;
using qorvel::admin::applyEnergyTypeEdits;
using qorvel::admin::companyName;
using qorvel::admin::defaultCustomLabels;
using qorvel::admin::deleteEnergyTypeQuestion;
using qorvel::admin::dictionaryGroups;
using qorvel::admin::kCustomLabelCount;
using qorvel::admin::loadCustomLabels;
using qorvel::admin::loadEnergyTypeEdits;
using qorvel::admin::saveCustomLabels;

using namespace qorvel;

namespace {

using Rows = QList<std::pair<int, QString>>;

Rows groupRows(Database &db, const QString &group)
{
    Rows rows;
    QSqlQuery q = db.exec(QStringLiteral("SELECT ord, ItemV FROM tb_conf WHERE GID=? ORDER BY ord, id"), {group});
    while (q.next())
        rows.append({q.value(0).toInt(), q.value(1).toString()});
    return rows;
}

std::string show(const Rows &rows)
{
    QString s;
    for (const auto &[ord, v] : rows)
        s += QStringLiteral("(%1,%2) ").arg(ord).arg(v);
    return s.toStdString();
}

} // namespace

struct SaveCase {
    const char *name;
    QStringList before;
    QString text;
    Rows after;
};

class SaveDictionaryGroupTest : public ::testing::TestWithParam<SaveCase> {};

TEST_P(SaveDictionaryGroupTest, WritesNonEmptyLinesAtTheirLineNumbers)
{
    const SaveCase &c = GetParam();
    test::TestDb t(false);
    const QString group = QStringLiteral("维修级别");
    const Rows otherBefore = groupRows(t.db(), QStringLiteral("设备类型"));
    test::setDictionary(t.db(), group, c.before);

    SaveDictionaryGroup(t.db(), group, c.text);

    const Rows got = groupRows(t.db(), group);
    EXPECT_EQ(got, c.after) << c.name << ": " << show(got);
    EXPECT_EQ(groupRows(t.db(), QStringLiteral("设备类型")), otherBefore);
    // The text box shows exactly the stored values again.
    QStringList values;
    for (const auto &r : c.after)
        values << r.second;
    EXPECT_EQ(LoadDictionaryList(t.db(), group), values);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SaveDictionaryGroupTest,
    ::testing::Values(
        SaveCase{"empty line counted on a new group", {}, QStringLiteral("A\n\nB"), {{1, "A"}, {3, "B"}}},
        SaveCase{"shortened from five to three",
                 {"v1", "v2", "v3", "v4", "v5"},
                 QStringLiteral("v1\nv2\nv3"),
                 {{1, "v1"}, {2, "v2"}, {3, "v3"}}},
        SaveCase{"emptied line does not bring back an old value",
                 {"x1", "x2", "x3", "x4", "x5"},
                 QStringLiteral("A\n\nB"),
                 {{1, "A"}, {3, "B"}}},
        SaveCase{"whole text trimmed, inner spaces kept",
                 {"old"},
                 QStringLiteral("  \n\n  A b \nC  \n\n\n"),
                 {{1, "A b "}, {2, "C"}}},
        SaveCase{"empty text deletes the group", {"a", "b"}, QString(), {}},
        SaveCase{"windows line ends", {}, QStringLiteral("A\r\nB\r\n"), {{1, "A"}, {2, "B"}}},
        SaveCase{"grown by appending", {"a"}, QStringLiteral("a\nb\nc"), {{1, "a"}, {2, "b"}, {3, "c"}}},
        SaveCase{"quotes, backslashes and emoji as typed",
                 {},
                 QStringLiteral("O'Neil\nC:\\dir\\\n\"q\"\n😀 表情\n'); DELETE FROM tb_conf; --"),
                 {{1, "O'Neil"}, {2, "C:\\dir\\"}, {3, "\"q\""}, {4, "😀 表情"}, {5, "'); DELETE FROM tb_conf; --"}}}),
    [](const auto &info) { return std::to_string(info.index); });

TEST(Dictionaries, ListsAndGroups)
{
    test::TestDb t(false);
    EXPECT_EQ(dictionaryGroups().size(), 9);
    EXPECT_EQ(dictionaryGroups().first(), QStringLiteral("设备类型"));
    EXPECT_EQ(dictionaryGroups().last(), QStringLiteral("能源用途"));
    EXPECT_EQ(LoadDictionaryList(t.db(), QStringLiteral("维修级别")),
              (QStringList{QStringLiteral("大修"), QStringLiteral("中修"), QStringLiteral("小修"), QStringLiteral("日常保养")}));
    EXPECT_TRUE(LoadDictionaryList(t.db(), QStringLiteral("没有的组")).isEmpty());
    const QStringList energy = LoadEnergyTypeList(t.db());
    ASSERT_GE(energy.size(), 5);
    EXPECT_EQ(energy.first(), QStringLiteral("电"));
    for (const char *name : {"电", "水", "煤", "柴油", "汽油"})
        EXPECT_TRUE(energy.contains(QString::fromUtf8(name))) << name;
}

TEST(CustomLabels, MissingRowsShowDefaultsAndAreCreatedOnSave)
{
    test::TestDb t(false);
    Database &db = t.db();
    db.exec(QStringLiteral("UPDATE tb_conf SET ItemV='型号说明' WHERE GID='自定义' AND ord=1"));
    db.exec(QStringLiteral("DELETE FROM tb_conf WHERE GID='自定义' AND ord IN (5, 10, 11)"));
    db.exec(QStringLiteral("INSERT INTO tb_conf (GID, ItemV, ord) VALUES ('自定义', '多余', 12)"));
    const qint64 firstId =
        db.scalar(QStringLiteral("SELECT id FROM tb_conf WHERE GID='自定义' AND ord=1")).toLongLong();

    QStringList labels = loadCustomLabels(db);
    ASSERT_EQ(labels.size(), kCustomLabelCount);
    EXPECT_EQ(labels.at(0), QStringLiteral("型号说明"));
    EXPECT_EQ(labels.at(4), QStringLiteral("数字型2"));
    EXPECT_EQ(labels.at(5), QStringLiteral("数字型3"));
    EXPECT_EQ(labels.at(9), QStringLiteral("自定义1"));
    EXPECT_EQ(labels.at(10), QStringLiteral("自定义2"));

    labels[10] = QStringLiteral("材质'");
    saveCustomLabels(db, labels);
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT count(*) FROM tb_conf WHERE GID='自定义' AND ord BETWEEN 1 AND 11"))
                  .toInt(),
              11);
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT ItemV FROM tb_conf WHERE GID='自定义' AND ord=5")).toString(),
              QStringLiteral("数字型2"));
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT ItemV FROM tb_conf WHERE GID='自定义' AND ord=11")).toString(),
              QStringLiteral("材质'"));
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT id FROM tb_conf WHERE GID='自定义' AND ord=1")).toLongLong(), firstId);
    EXPECT_EQ(loadCustomLabels(db), labels);
    // The row beyond eleven is neither shown nor touched.
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT ItemV FROM tb_conf WHERE GID='自定义' AND ord=12")).toString(),
              QStringLiteral("多余"));
}

TEST(EnergyTypeEdits, UpdatesInsertsAndDeletesTogether)
{
    test::TestDb t(false);
    Database &db = t.db();
    QList<EnergyTypeEdit> rows = loadEnergyTypeEdits(db);
    ASSERT_GE(rows.size(), 3);
    const qint64 removed = rows.at(1).id;
    rows.removeAt(1);
    rows[0].price = 0.72;
    rows[0].name = QStringLiteral("电'力");
    EnergyTypeEdit added;
    added.name = QStringLiteral("蒸汽");
    added.unit = QStringLiteral("吨");
    added.factor = 0.1286;
    rows << added << EnergyTypeEdit{}; // a row added and left empty is dropped

    applyEnergyTypeEdits(db, rows, {removed});

    const QList<EnergyTypeEdit> now = loadEnergyTypeEdits(db);
    ASSERT_EQ(now.size(), rows.size() - 1);
    EXPECT_EQ(now.first().name, QStringLiteral("电'力"));
    EXPECT_DOUBLE_EQ(now.first().price.toDouble(), 0.72);
    EXPECT_EQ(now.last().name, QStringLiteral("蒸汽"));
    EXPECT_TRUE(now.last().price.isNull());
    EXPECT_DOUBLE_EQ(now.last().factor.toDouble(), 0.1286);
    EXPECT_GT(now.last().id, now.at(now.size() - 2).id);
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT count(*) FROM tb_nylx WHERE id=?"), {removed}).toInt(), 0);
}

// A renamed energy type takes its records along; without that the
// statistics, which match lines to types by name, drop the renamed type's
// consumption and its share of the totals.
TEST(EnergyTypeEdits, ARenameCarriesOverToEveryRecordThatStoresTheName)
{
    test::TestDb t(false);
    Database &db = t.db();
    const auto put = [&](const char *sql, const QString &name) { db.exec(QString::fromUtf8(sql), {name}); };
    for (const QString &name : {QStringLiteral("热力"), QStringLiteral("电"), QStringLiteral("水"), QStringLiteral("煤")}) {
        put("INSERT INTO tb_nhtz (djbid, nylx, nhl) VALUES (1, ?, 10)", name);
        put("INSERT INTO tb_nhjhi (jhid, nylx) VALUES (1, ?)", name);
        put("INSERT INTO tb_jlsb (jlsbName, nylx) VALUES ('表', ?)", name);
        put("INSERT INTO tb_sb (sbName, nhType) VALUES ('设备', ?)", name);
    }
    QList<EnergyTypeEdit> rows = loadEnergyTypeEdits(db);
    const auto at = [&](const QString &name) -> EnergyTypeEdit & {
        for (EnergyTypeEdit &e : rows)
            if (e.name == name)
                return e;
        ADD_FAILURE() << name.toStdString();
        return rows.first();
    };
    at(QStringLiteral("热力")).name = QStringLiteral("蒸汽'热力");
    // 电 and 水 swap their names: the records swap with them.
    at(QStringLiteral("电")).name = QStringLiteral("水_");
    at(QStringLiteral("水")).name = QStringLiteral("电");
    at(QStringLiteral("水_")).name = QStringLiteral("水");
    const qint64 coal = at(QStringLiteral("煤")).id;
    rows.removeIf([&](const EnergyTypeEdit &e) { return e.id == coal; });

    applyEnergyTypeEdits(db, rows, {coal});

    const char *tables[][2] = {{"tb_nhtz", "nylx"}, {"tb_nhjhi", "nylx"}, {"tb_jlsb", "nylx"}, {"tb_sb", "nhType"}};
    for (const auto &tc : tables) {
        SCOPED_TRACE(tc[0]);
        QStringList names;
        QSqlQuery q = db.exec(QStringLiteral("SELECT %1 FROM %2 ORDER BY id").arg(QString::fromLatin1(tc[1]),
                                                                                 QString::fromLatin1(tc[0])));
        while (q.next())
            names << q.value(0).toString();
        // A deleted type's records keep its name.
        EXPECT_EQ(names, (QStringList{QStringLiteral("蒸汽'热力"), QStringLiteral("水"), QStringLiteral("电"),
                                      QStringLiteral("煤")}));
    }
}

TEST(EnergyTypeEdits, ARowWithoutANameIsRefused)
{
    struct {
        const char *what;
        EnergyTypeEdit e;
        bool lacks;
    } cases[] = {
        {"added and left empty", {0, {}, {}, {}, {}}, false},
        {"added with a unit only", {0, {}, QStringLiteral("吨"), {}, {}}, true},
        {"added with a price only", {0, {}, {}, 3.5, {}}, true},
        {"added with a blank name", {0, QStringLiteral("  "), QStringLiteral("吨"), {}, {}}, true},
        {"existing row cleared", {7, {}, {}, {}, {}}, true},
        {"named", {0, QStringLiteral("蒸汽"), {}, {}, {}}, false},
    };
    for (const auto &c : cases)
        EXPECT_EQ(c.lacks, c.e.lacksName()) << c.what;

    test::TestDb t(false);
    const QList<EnergyTypeEdit> before = loadEnergyTypeEdits(t.db());
    QList<EnergyTypeEdit> rows = before;
    rows[0].price = 0.99;
    rows << EnergyTypeEdit{0, QString(), QStringLiteral("吨"), {}, {}};
    EXPECT_THROW(applyEnergyTypeEdits(t.db(), rows, {}), DbError);
    EXPECT_EQ(loadEnergyTypeEdits(t.db()).size(), before.size());
    EXPECT_EQ(loadEnergyTypeEdits(t.db()).first().price, before.first().price);
}

TEST(EnergyTypeEdits, DeleteQuestionCountsTheLinesThatKeepTheName)
{
    test::TestDb t(false);
    Database &db = t.db();
    for (int i = 0; i < 3; ++i)
        db.exec(QStringLiteral("INSERT INTO tb_nhtz (djbid, nylx) VALUES (1, '热力')"));
    db.exec(QStringLiteral("INSERT INTO tb_nhjhi (jhid, nylx) VALUES (1, '热力')"));
    db.exec(QStringLiteral("INSERT INTO tb_nhtz (djbid, nylx) VALUES (1, '水')"));
    const auto idOf = [&](const char *name) {
        return db.scalar(QStringLiteral("SELECT id FROM tb_nylx WHERE nymc=?"), {QString::fromUtf8(name)}).toLongLong();
    };
    EXPECT_EQ(deleteEnergyTypeQuestion(db, idOf("热力")),
              QStringLiteral("确认删除该能源类型？\n“热力”仍被能耗登记 3 条、能耗计划 1 条使用；"
                             "删除后这些记录保留名称“热力”，统计表将不再计入它们。"));
    EXPECT_EQ(deleteEnergyTypeQuestion(db, idOf("水")),
              QStringLiteral("确认删除该能源类型？\n“水”仍被能耗登记 1 条使用；"
                             "删除后这些记录保留名称“水”，统计表将不再计入它们。"));
    EXPECT_EQ(deleteEnergyTypeQuestion(db, idOf("煤")), QStringLiteral("确认删除该能源类型？"));
    EXPECT_EQ(deleteEnergyTypeQuestion(db, 9999), QStringLiteral("确认删除该能源类型？"));
}

TEST(ConfChanges, AreWrittenTogetherOrNotAtAll)
{
    test::TestDb t(false);
    Database &db = t.db();
    const Rows before = groupRows(db, QStringLiteral("设备类型"));

    ConfChanges c;
    c.dictionaryTexts.append({QStringLiteral("设备类型"), QStringLiteral("泵\n阀")});
    c.customLabels = defaultCustomLabels();
    c.customLabels[0] = QStringLiteral("改过");
    c.companyName = QStringLiteral("华源'机械");
    c.energyTypesEdited = true;
    EnergyTypeEdit e;
    e.name = QStringLiteral("蒸汽");
    c.energyTypes << e;

    // A statement refused halfway leaves every earlier change unwritten.
    db.exec(QStringLiteral("ALTER TABLE tb_nylx RENAME TO tb_nylx_gone"));
    EXPECT_THROW(applyConfChanges(db, c), DbError);
    EXPECT_EQ(groupRows(db, QStringLiteral("设备类型")), before);
    EXPECT_EQ(loadCustomLabels(db).first(), QStringLiteral("文本型1"));
    EXPECT_TRUE(readSetting(db, QStringLiteral("System"), QStringLiteral("CompanyName")).isEmpty());

    db.exec(QStringLiteral("ALTER TABLE tb_nylx_gone RENAME TO tb_nylx"));
    applyConfChanges(db, c);
    EXPECT_EQ(groupRows(db, QStringLiteral("设备类型")), (Rows{{1, "泵"}, {2, "阀"}}));
    EXPECT_EQ(loadCustomLabels(db).first(), QStringLiteral("改过"));
    EXPECT_EQ(companyName(db), QStringLiteral("华源'机械"));
    EXPECT_EQ(LoadEnergyTypeList(db).last(), QStringLiteral("蒸汽"));
}
