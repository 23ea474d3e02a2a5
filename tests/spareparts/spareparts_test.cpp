#include "spareparts/PartEditor.h"
#include "spareparts/SpareParts.h"

#include "spareparts/PartsFixture.h"

#include <gtest/gtest.h>

using namespace qorvel;
using namespace qorvel::spareparts;

namespace {

using test::PartsFixture;

// The ids of a list, in its order.
QList<qint64> ids(const QList<SparePart> &parts)
{
    QList<qint64> r;
    for (const SparePart &p : parts)
        r << p.id;
    return r;
}

} // namespace

TEST_F(PartsFixture, KeepAddingStoresConsecutiveIdsFromOneAndOpensAFurtherNewPart)
{
    PartEditor e(db);
    e.openNew();
    EXPECT_EQ(e.partId(), 1); // first id on an empty table
    for (const char *name : {"轴承", "滤芯", "皮带"}) {
        e.part().pjName = QString::fromUtf8(name);
        e.part().pjkcsl = 5;
        ASSERT_EQ(e.save(true), PartEditor::SaveResult::SavedContinue);
    }
    EXPECT_EQ(e.saveCount(), 3);
    EXPECT_EQ(e.lastSavedId(), 3);
    EXPECT_EQ(e.partId(), 4);
    EXPECT_TRUE(e.isNew());
    EXPECT_TRUE(e.part().pjName.isEmpty());
    EXPECT_EQ(count("SELECT count(*) FROM tb_pj"), 3);
    EXPECT_EQ(loadPart(db, 2)->pjName, QStringLiteral("滤芯"));
    EXPECT_EQ(loadPart(db, 3)->pjpy, QStringLiteral("PD"));
}

TEST_F(PartsFixture, AnEmptyNameIsRefusedAndNothingIsWritten)
{
    PartEditor e(db);
    e.openNew();
    e.part().pjBm = QStringLiteral("X-1");
    EXPECT_EQ(e.save(false), PartEditor::SaveResult::NoName);
    EXPECT_EQ(count("SELECT count(*) FROM tb_pj"), 0);
    EXPECT_EQ(e.saveCount(), 0);
    EXPECT_EQ(kNoNameMessage, QStringLiteral("请输入配件名称"));
}

TEST_F(PartsFixture, CancellingANewPartRemovesItsLinksButAnExistingPartKeepsThem)
{
    PartEditor e(db);
    e.openNew();
    e.link(1);
    e.link(2);
    EXPECT_EQ(e.links().size(), 2);
    e.cancel();
    EXPECT_EQ(count("SELECT count(*) FROM tb_sbpj WHERE pjid = 1"), 0);

    const qint64 id = addPart(QStringLiteral("轴承"));
    PartEditor existing(db);
    ASSERT_TRUE(existing.openExisting(id));
    existing.link(3);
    existing.cancel();
    EXPECT_EQ(count("SELECT count(*) FROM tb_sbpj WHERE pjid = ?", {id}), 1);

    // A part saved with "连续添加" keeps its links; the further new part does not.
    PartEditor cont(db);
    cont.openNew();
    cont.part().pjName = QStringLiteral("皮带");
    cont.link(1);
    ASSERT_EQ(cont.save(true), PartEditor::SaveResult::SavedContinue);
    cont.link(2);
    cont.cancel();
    EXPECT_EQ(count("SELECT count(*) FROM tb_sbpj WHERE pjid = ?", {cont.lastSavedId()}), 1);
    EXPECT_EQ(count("SELECT count(*) FROM tb_sbpj WHERE pjid = ?", {cont.partId()}), 0);
}

TEST_F(PartsFixture, PinyinInitialsFollowTheNameOnEverySave)
{
    const qint64 id = addPart(QStringLiteral("深沟球轴承"));
    EXPECT_EQ(loadPart(db, id)->pjpy, QStringLiteral("SGQZC"));
    PartEditor e(db);
    ASSERT_TRUE(e.openExisting(id));
    e.part().pjName = QStringLiteral("a型轴承");
    ASSERT_EQ(e.save(false), PartEditor::SaveResult::Saved);
    EXPECT_EQ(loadPart(db, id)->pjpy, QStringLiteral("AXZC"));
    EXPECT_EQ(count("SELECT count(*) FROM tb_pj"), 1); // an update, not a second row
}

TEST_F(PartsFixture, LinksOfAPairMayRepeatAndAreRemovedTogether)
{
    const qint64 id = addPart(QStringLiteral("轴承"));
    linkEquipment(db, id, 1);
    linkEquipment(db, id, 1);
    linkEquipment(db, id, 2);
    const QList<LinkedEquipment> links = linkedEquipment(db, id);
    ASSERT_EQ(links.size(), 3);
    EXPECT_EQ(links[0].sbName, QStringLiteral("空压机"));
    EXPECT_EQ(links[1].id, 1);
    EXPECT_EQ(links[2].sydwName, QStringLiteral("锅炉房"));
    EXPECT_EQ(partsOfEquipment(db, 1).size(), 2);

    unlinkEquipment(db, id, 1);
    EXPECT_EQ(linkedEquipment(db, id).size(), 1);
    EXPECT_EQ(count("SELECT count(*) FROM tb_sb"), 3); // equipment untouched

    // "加入配件" links a part once only.
    EXPECT_FALSE(addPartToEquipment(db, 2, id));
    EXPECT_TRUE(addPartToEquipment(db, 3, id));
    EXPECT_EQ(linkedEquipment(db, id).size(), 2);

    removeEquipmentLinks(db, 3);
    EXPECT_EQ(linkedEquipment(db, id).size(), 1);
}

TEST_F(PartsFixture, DeletingAPartRemovesItsLinksAndNothingElse)
{
    const qint64 a = addPart(QStringLiteral("轴承"));
    const qint64 b = addPart(QStringLiteral("皮带"));
    linkEquipment(db, a, 1);
    linkEquipment(db, b, 1);
    deletePart(db, a);
    EXPECT_FALSE(loadPart(db, a));
    EXPECT_EQ(count("SELECT count(*) FROM tb_sbpj WHERE pjid = ?", {a}), 0);
    EXPECT_EQ(count("SELECT count(*) FROM tb_sbpj WHERE pjid = ?", {b}), 1);
    EXPECT_EQ(count("SELECT count(*) FROM tb_sb"), 3);
}

TEST_F(PartsFixture, SearchFindsNameCodeModelAndOptionallyPinyinWithTextTakenLiterally)
{
    const qint64 a = addPart(QStringLiteral("深沟球轴承"), QStringLiteral("X-77"), QStringLiteral("6205"), 2, 10);
    const qint64 b = addPart(QStringLiteral("皮带"), QStringLiteral("B-1"), QStringLiteral("77-Y"), 8, 4);
    const qint64 c = addPart(QStringLiteral("O'Neil 阀门"), QStringLiteral("c-9"), QStringLiteral("100%"), 0, 1);
    const qint64 d = addPart(QStringLiteral("熔断器"), QStringLiteral("D_2"), QString(), 3, 3);
    linkEquipment(db, b, 2);
    linkEquipment(db, d, 2);

    const struct {
        const char *name;
        PartFilter filter;
        QList<qint64> expected;
    } cases[] = {
        {"empty lists all", {}, {a, b, c, d}},
        {"code of one, model of another, id order", {.text = QStringLiteral("77")}, {a, b}},
        {"quote", {.text = QStringLiteral("O'Neil")}, {c}},
        {"code case-insensitive", {.text = QStringLiteral("C-9")}, {c}},
        {"percent is literal", {.text = QStringLiteral("%")}, {c}},
        {"underscore is literal", {.text = QStringLiteral("_")}, {d}},
        {"pinyin off", {.text = QStringLiteral("sgq")}, {}},
        {"pinyin on", {.text = QStringLiteral("sgq"), .matchPinyin = true}, {a}},
        {"linked to equipment", {.equipmentId = 2}, {b, d}},
        {"linked and text", {.text = QStringLiteral("皮"), .equipmentId = 2}, {b}},
        {"below plan", {.belowPlan = true}, {a, c}},
    };
    for (const auto &k : cases)
        EXPECT_EQ(ids(findParts(db, k.filter)), k.expected) << k.name;
}

TEST(SparePartFields, SetFieldAcceptsColumnsInAnyCaseAndRefusesBadNumbers)
{
    SparePart p;
    EXPECT_TRUE(p.setField(QStringLiteral("PJNAME"), QStringLiteral("轴承")));
    EXPECT_TRUE(p.setField(QStringLiteral("pjkcsl"), QStringLiteral("12.5")));
    EXPECT_TRUE(p.setField(QStringLiteral("pjJhkcl"), QString()));
    EXPECT_FALSE(p.setField(QStringLiteral("pjdj"), QStringLiteral("12元")));
    EXPECT_FALSE(p.setField(QStringLiteral("nosuch"), QStringLiteral("x")));
    EXPECT_EQ(p.pjName, QStringLiteral("轴承"));
    EXPECT_EQ(p.pjkcsl, 12.5);
    EXPECT_EQ(p.pjdj, 0);
    EXPECT_TRUE(p.belowPlan() == false);
}
