/*
 * Tests the meter core: the next-calibration and due rules in C++ and in the list's SQL,
 * MeterListModel filtered by tree nodes, the meter-name energy guess, MeterEditor add and edit
 * with its validation, batch calibration, and incremental list updates. The fixture adds the
 * department tree and fixes today at 2026-12-12. names returns the meter names a filter lets
 * through, in list order.
 */
#include "metering/MeterFixture.h"
#include "metering/MeterEditor.h"

#include <QSqlQuery>
#include <gtest/gtest.h>

using namespace qorvel;
using namespace qorvel::metering;

namespace {

struct Meters : ::testing::Test {
    test::TestDb t{false};
    Database &db = t.db();
    void SetUp() override { test::addDepartments(db); }

    // Builds a fresh model for each call, filtered with the fixed today.
    QStringList names(const SqlCondition &f)
    {
        MeterListModel m(db);
        m.setFilter(f, today);
        QStringList l;
        for (int r = 0; r < m.rowCount(); ++r)
            l << m.value(r, QStringLiteral("jlsbName")).toString();
        return l;
    }
    QVariant field(qint64 id, const char *name)
    {
        // The column name is pasted into the SQL and the id is bound.
        return db.scalar(QStringLiteral("SELECT %1 FROM tb_jlsb WHERE id=?").arg(QLatin1String(name)), {id});
    }
    QDate today{2026, 12, 12};
};

} // namespace

// The due rule in months, as the C++ rule and as the list's SQL: both must
// give the same next date and the same due list.
TEST_F(Meters, NextCalibrationIsWholeMonthsLaterClippedToTheMonthEnd)
{
    // An empty next parses to an invalid QDate, meaning no next date.
    struct Case {
        const char *name;
        QVariant scjd;
        QVariant jdzq;
        const char *today;
        const char *next; // "" = none
        bool due;
    } cases[] = {
        {"40 days ago, 1 month", QStringLiteral("2026-11-02"), 1, "2026-12-12", "2026-12-02", true},
        {"40 days ago, 2 months", QStringLiteral("2026-11-02"), 2, "2026-12-12", "2027-01-02", false},
        {"exactly one period ago", QStringLiteral("2026-11-12"), 1, "2026-12-12", "2026-12-12", false},
        {"31 Jan + 1 on 28 Feb", QStringLiteral("2026-01-31"), 1, "2026-02-28", "2026-02-28", false},
        {"31 Jan + 1 on 1 Mar", QStringLiteral("2026-01-31"), 1, "2026-03-01", "2026-02-28", true},
        {"leap year", QStringLiteral("2024-01-31"), 1, "2024-03-01", "2024-02-29", true},
        {"31 Aug + 6", QStringLiteral("2025-08-31"), 6, "2026-03-01", "2026-02-28", true},
        {"30 Apr + 1 keeps the day", QStringLiteral("2026-04-30"), 1, "2026-05-31", "2026-05-30", true},
        {"two years", QStringLiteral("2024-10-30"), 24, "2026-10-31", "2026-10-30", true},
        {"period 0", QStringLiteral("2026-12-11"), 0, "2026-12-12", "2026-12-11", true},
        {"fraction dropped", QStringLiteral("2026-11-02"), 1.9, "2026-12-12", "2026-12-02", true},
        {"time part", QStringLiteral("2026-11-02 08:30:00"), 1, "2026-12-12", "2026-12-02", true},
        {"no calibration", QVariant(), 1, "2026-12-12", "", false},
        {"no period", QStringLiteral("2020-01-01"), QVariant(), "2026-12-12", "", false},
        {"empty period text", QStringLiteral("2020-01-01"), QStringLiteral(""), "2026-12-12", "", false},
        {"negative period", QStringLiteral("2020-01-01"), -3, "2026-12-12", "", false},
        {"not a date", QStringLiteral("去年"), 1, "2026-12-12", "", false},
    };
    // Each case clears the table, so the single meter alone decides the due counts of 1 or 0. For
    // example, 2026-01-31 plus one month is clipped to 02-28; it is not due on 02-28 and is due on
    // 03-01. A period of 1.9 counts as 1, and a period of 0 makes the calibration day itself the
    // next date.
    for (const Case &c : cases) {
        db.exec(QStringLiteral("DELETE FROM tb_jlsb"));
        const qint64 id = test::addMeterRow(db, QString::fromUtf8(c.name), 1, QVariant(), c.scjd, c.jdzq);
        const QDate day = QDate::fromString(QLatin1String(c.today), Qt::ISODate);
        const QDate expected = QDate::fromString(QLatin1String(c.next), Qt::ISODate);
        // The C++ rule, on the values as they come back from the database.
        EXPECT_EQ(nextCalibration(field(id, "scjd"), field(id, "jdzq")), expected) << c.name;
        // The list (its due colour from the C++ rule) and the due condition in SQL.
        MeterListModel m(db);
        // With an empty filter the model holds every meter, but still computes due state against
        // the case's day.
        m.setFilter({}, day);
        ASSERT_EQ(m.rowCount(), 1);
        // The list's next-date column must match the C++ result.
        EXPECT_EQ(storedDate(m.value(0, QStringLiteral("xcjd"))), expected) << c.name;
        EXPECT_EQ(m.dueAt(0) == DueState::Due, c.due) << c.name;
        // The SQL due filter and countDueMeters must agree with the C++ due state.
        EXPECT_EQ(names(meterFilter({.kind = MeterNode::Due}, day)).size(), c.due ? 1 : 0) << c.name;
        EXPECT_EQ(countDueMeters(db, day), c.due ? 1 : 0) << c.name;
    }
}

TEST_F(Meters, DueSoonIsWithinThirtyDays)
{
    const QDate next(2027, 1, 11);
    // From 2026-12-12, 2027-01-11 is 19 + 11 = 30 days ahead, still Soon; one day earlier it is 31
    // days ahead, which is Ok.
    EXPECT_EQ(dueState(next, QDate(2026, 12, 12)), DueState::Soon); // 30 days ahead
    EXPECT_EQ(dueState(next, QDate(2026, 12, 11)), DueState::Ok);
    EXPECT_EQ(dueState(next, next), DueState::Soon);
    // A meter is Due only from the day after its next date; on the next date itself it is Soon.
    EXPECT_EQ(dueState(next, next.addDays(1)), DueState::Due);
    EXPECT_EQ(dueState(QDate(), next), DueState::None);
}

TEST_F(Meters, TreeNodesFilterTheList)
{
    //   1 总厂 (01) ─┬─ 2 一车间 (0101) ── 4 机修班 (010101)
    //                └─ 3 二车间 (0102)
    //   5 动力厂 (02)
    test::addMeterRow(db, QStringLiteral("总表"), 1, QVariant(), QStringLiteral("2026-01-01"), 12, QStringLiteral("电"));
    // The department filter matches by dwIndex prefix, so 01 takes the meters of departments 3 and
    // 4 but not 总表, which has no department.
    test::addMeterRow(db, QStringLiteral("机修表"), 2, 4, QStringLiteral("2026-12-01"), 12, QStringLiteral("电"));
    test::addMeterRow(db, QStringLiteral("二车间水表"), 2, 3, QStringLiteral("2025-01-01"), 12, QStringLiteral("水"));
    // An energy text with a quote checks that the filter matches it literally.
    test::addMeterRow(db, QStringLiteral("动力表"), 2, 5, QVariant(), 12, QStringLiteral("O'气"));
    test::addMeterRow(db, QStringLiteral("设备表"), 3, QVariant(), QStringLiteral("2026-06-01"), 3, QStringLiteral("电"));
    struct Case {
        MeterNode node;
        QStringList names;
    } cases[] = {
        {{.kind = MeterNode::All}, {"总表", "机修表", "二车间水表", "动力表", "设备表"}},
        {{.kind = MeterNode::Level, .level = 2}, {"机修表", "二车间水表", "动力表"}},
        {{.kind = MeterNode::Level, .level = 3}, {"设备表"}},
        {{.kind = MeterNode::Department, .dwIndex = QStringLiteral("01")}, {"机修表", "二车间水表"}},
        {{.kind = MeterNode::Department, .dwIndex = QStringLiteral("0101")}, {"机修表"}}, // a sub-department's meter
        {{.kind = MeterNode::Department, .dwIndex = QStringLiteral("0102")}, {"二车间水表"}},
        {{.kind = MeterNode::Department, .dwIndex = QStringLiteral("0_")}, {}}, // wildcards match literally
        {{.kind = MeterNode::Energy, .energy = QStringLiteral("电")}, {"总表", "机修表", "设备表"}},
        {{.kind = MeterNode::Energy, .energy = QStringLiteral("O'气")}, {"动力表"}},
        {{.kind = MeterNode::Due}, {"二车间水表", "设备表"}},
    };
    // On 2026-12-12, 二车间水表 (next 2026-01-01) and 设备表 (2026-06-01 + 3 months = 09-01) are due. 总表
    // (2027-01-01) and 机修表 are not, and 动力表 has no date.
    for (const Case &c : cases)
        EXPECT_EQ(names(meterFilter(c.node, today)), c.names) << int(c.node.kind) << c.node.dwIndex.toStdString();
    // A heading node gives no condition at all.
    EXPECT_TRUE(meterFilter({.kind = MeterNode::Heading}, today).isEmpty());
}

// The result indexes types: a water type is chosen first when the name contains 水, else an
// electricity one for 电. Each is the first type whose name contains the character, so 电能表 gives 1
// (电力) and 电磁水表 gives 3 (自来水).
TEST_F(Meters, TheMeterNameSuggestsElectricityOrWater)
{
    const QStringList types{QStringLiteral("煤"), QStringLiteral("电力"), QStringLiteral("电"), QStringLiteral("自来水"),
                            QStringLiteral("水")};
    struct Case {
        const char *name;
        int index;
    } cases[] = {{"电能表", 1}, {"水表", 3}, {"电磁水表", 3}, {"水电两用表", 3}, {"热量表", -1}, {"", -1}};
    for (const Case &c : cases)
        EXPECT_EQ(energyForMeterName(QString::fromUtf8(c.name), types), c.index) << c.name;
    // With no water type in the list, a name with both characters falls back to electricity.
    EXPECT_EQ(energyForMeterName(QStringLiteral("电水表"), {QStringLiteral("电"), QStringLiteral("煤")}), 0);
}

// A new meter starts at the external level, and the department shows a placeholder until one is
// chosen.
TEST_F(Meters, AddWritesEveryFieldAndEmptyEditorsAsNull)
{
    MeterEditor e(db);
    e.startAdd();
    EXPECT_EQ(e.text().level, LevelExternal);
    EXPECT_EQ(e.departmentText(), QStringLiteral("<点击选择>"));
    MeterFormText &x = e.text();
    x.name = QStringLiteral("电能表 'A'");
    x.number = QStringLiteral("JL-9");
    x.model = QStringLiteral("DTSD341");
    x.energy = QStringLiteral("电");
    x.lastCalibration = QStringLiteral("2026.3.8");
    x.period = QStringLiteral("12");
    x.calibrator = QStringLiteral("李明");
    x.level = LevelDepartment;
    e.chooseDepartment(3, QStringLiteral("二车间"));
    ASSERT_EQ(e.save(), MeterEditor::SaveResult::Saved);
    const Meter m = loadMeter(db, e.lastSavedId());
    EXPECT_EQ(m.name, QStringLiteral("电能表 'A'"));
    EXPECT_EQ(m.level, 2);
    EXPECT_EQ(m.object, QStringLiteral("二车间"));
    EXPECT_EQ(m.departmentId, 3);
    // The dotted date 2026.3.8 is stored in ISO form, and untouched fields are stored as NULL.
    EXPECT_EQ(field(m.id, "scjd").toString(), QStringLiteral("2026-03-08"));
    EXPECT_EQ(field(m.id, "jdzq").toDouble(), 12);
    EXPECT_TRUE(field(m.id, "sccs").isNull());
    EXPECT_TRUE(field(m.id, "jldxid").isNull());

    // Nothing is mandatory: an empty form stores nulls (and level 1).
    e.startAdd();
    ASSERT_EQ(e.save(), MeterEditor::SaveResult::Saved);
    QSqlQuery q = db.exec(QStringLiteral("SELECT jlsbName, jldx, dwid, scjd, jdzq, jljb FROM tb_jlsb WHERE id=?"),
                          {e.lastSavedId()});
    ASSERT_TRUE(q.next());
    for (int c = 0; c < 5; ++c)
        EXPECT_TRUE(q.value(c).isNull()) << c;
    // An empty form still stores level 1.
    EXPECT_EQ(q.value(5).toInt(), 1);
}

// The cases show that dates must be real calendar days and that periods must be whole numbers from
// 0 to 1200; surrounding spaces are trimmed and a slashed date is accepted. A refused save writes
// no row.
TEST_F(Meters, BadDatesAndPeriodsAreRefusedAndNothingIsWritten)
{
    struct Case {
        const char *date;
        const char *period;
        MeterEditor::SaveResult result;
    } cases[] = {
        {"2026-02-30", "12", MeterEditor::SaveResult::BadDate},
        {"明年", "", MeterEditor::SaveResult::BadDate},
        {"", "1.5", MeterEditor::SaveResult::BadPeriod},
        {"", "-1", MeterEditor::SaveResult::BadPeriod},
        {"", "1201", MeterEditor::SaveResult::BadPeriod},
        {"", "十二", MeterEditor::SaveResult::BadPeriod},
        {"2026/2/28", " 1200 ", MeterEditor::SaveResult::Saved},
    };
    for (const Case &c : cases) {
        MeterEditor e(db);
        e.startAdd();
        e.text().lastCalibration = QString::fromUtf8(c.date);
        e.text().period = QString::fromUtf8(c.period);
        const int before = db.scalar(QStringLiteral("SELECT count(*) FROM tb_jlsb")).toInt();
        EXPECT_EQ(e.save(), c.result) << c.date << c.period;
        EXPECT_EQ(db.scalar(QStringLiteral("SELECT count(*) FROM tb_jlsb")).toInt(),
                  before + (c.result == MeterEditor::SaveResult::Saved ? 1 : 0));
    }
}

TEST_F(Meters, ALevelChangeKeepsTheStoredObjectUnlessANewOneIsChosen)
{
    test::addEquipment(db);
    Meter dept{.name = QStringLiteral("部门表"), .level = 2, .object = QStringLiteral("一车间"), .departmentId = 2};
    saveMeter(db, dept);
    Meter equip{.name = QStringLiteral("设备表"), .level = 3, .object = QStringLiteral("空压机"), .equipmentId = 1};
    saveMeter(db, equip);

    // Level 2 -> 1: jldx and dwid stay.
    MeterEditor e(db);
    // Editing a level-2 meter fills the department text and leaves the equipment at its
    // placeholder.
    ASSERT_TRUE(e.startEdit(dept.id));
    EXPECT_EQ(e.departmentText(), QStringLiteral("一车间"));
    EXPECT_EQ(e.equipmentText(), QStringLiteral("<点击选择>"));
    e.text().level = LevelExternal;
    ASSERT_EQ(e.save(), MeterEditor::SaveResult::Saved);
    Meter m = loadMeter(db, dept.id);
    EXPECT_EQ(m.level, 1);
    EXPECT_EQ(m.object, QStringLiteral("一车间"));
    EXPECT_EQ(m.departmentId, 2);

    // Level 3 edited without a new equipment: jldx and jldxid stay.
    ASSERT_TRUE(e.startEdit(equip.id));
    EXPECT_EQ(e.equipmentText(), QStringLiteral("空压机"));
    e.text().name = QStringLiteral("设备表2");
    ASSERT_EQ(e.save(), MeterEditor::SaveResult::Saved);
    m = loadMeter(db, equip.id);
    EXPECT_EQ(m.object, QStringLiteral("空压机"));
    EXPECT_EQ(m.equipmentId, 1);

    // A department chosen while the level is 3 is not written; an equipment is.
    ASSERT_TRUE(e.startEdit(equip.id));
    e.chooseDepartment(5, QStringLiteral("动力厂"));
    // An unknown equipment id is refused and leaves the choice unchanged.
    EXPECT_FALSE(e.chooseEquipment(99));
    ASSERT_TRUE(e.chooseEquipment(2));
    EXPECT_EQ(e.equipmentText(), QStringLiteral("锅炉"));
    ASSERT_EQ(e.save(), MeterEditor::SaveResult::Saved);
    m = loadMeter(db, equip.id);
    EXPECT_EQ(m.object, QStringLiteral("锅炉"));
    EXPECT_EQ(m.equipmentId, 2);
    // At level 3, the chosen department is not written, and the department id ends up 0.
    EXPECT_EQ(m.departmentId, 0);

    // A meter deleted meanwhile is not edited.
    deleteMeter(db, dept.id);
    EXPECT_FALSE(e.startEdit(dept.id));
    // After the meter is deleted, startEdit fails and the editor falls back to Add mode.
    EXPECT_EQ(e.mode(), MeterMode::Add);
}

TEST_F(Meters, BatchCalibrationSetsTheDateOfTheGivenMetersOnly)
{
    const qint64 a = test::addMeterRow(db, QStringLiteral("A"), 1, QVariant(), QStringLiteral("2020-01-01"), 12);
    const qint64 b = test::addMeterRow(db, QStringLiteral("B"), 1, QVariant(), QVariant(), 12);
    const qint64 c = test::addMeterRow(db, QStringLiteral("C"), 1, QVariant(), QStringLiteral("2021-05-05"), 12);
    // An empty id list updates nothing and leaves every date as it was.
    EXPECT_EQ(calibrateMeters(db, {}, today), 0);
    EXPECT_EQ(field(a, "scjd").toString(), QStringLiteral("2020-01-01"));
    EXPECT_EQ(calibrateMeters(db, {a, b}, today), 2);
    EXPECT_EQ(field(a, "scjd").toString(), QStringLiteral("2026-12-12"));
    EXPECT_EQ(field(b, "scjd").toString(), QStringLiteral("2026-12-12"));
    EXPECT_EQ(field(c, "scjd").toString(), QStringLiteral("2021-05-05"));
    // Only ids absent from the table are returned, keeping their order.
    EXPECT_EQ(missingMeters(db, {a, 999, c}), QList<qint64>{999});
    // Only c is still due: 2021-05-05 + 12 months is long past, while a and b were just
    // calibrated.
    EXPECT_EQ(countDueMeters(db, today), 1);
}

TEST_F(Meters, TheListAddsNewMetersWhateverItsFilterAndDropsDeletedOnes)
{
    const qint64 a = test::addMeterRow(db, QStringLiteral("A"), 1, QVariant(), QVariant(), QVariant());
    MeterListModel m(db);
    m.setFilter(meterFilter({.kind = MeterNode::Level, .level = 1}, today), today);
    ASSERT_EQ(m.rowCount(), 1);
    const qint64 b = test::addMeterRow(db, QStringLiteral("B"), 3, QVariant(), QVariant(), QVariant());
    // appendIds adds b even though it fails the level-1 filter, and skips a because it is already
    // listed.
    m.appendIds({b, a});
    ASSERT_EQ(m.rowCount(), 2);
    EXPECT_EQ(m.idAt(1), b);
    deleteMeter(db, a);
    // Refreshing the row of a deleted meter drops it, so b moves to row 0.
    m.refreshRow(0);
    ASSERT_EQ(m.rowCount(), 1);
    EXPECT_EQ(m.rowOfId(b), 0);
    // Requery applies the filter again: b is level 3 and a is gone, leaving no rows.
    m.requery();
    EXPECT_EQ(m.rowCount(), 0);
}
