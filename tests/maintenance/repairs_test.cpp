/*
 * Tests the repair-record core against a seeded test database. RecordSet holds loaded and newly
 * added records in memory and marks changed ones pending. Its save writes all pending rows in one
 * step, while its remove deletes stored rows at once. RepairEditor binds a record to chosen
 * equipment and appends it to the set or replaces a row in it. findRecords lists stored records
 * through a RecordFilter, and RepairRecord::setField parses text into typed fields and refuses bad
 * input.
 */
#include "maintenance/Repairs.h"

#include "data/SuggestionLists.h"
#include "support/TestDb.h"

#include <gtest/gtest.h>

using namespace qorvel;
using namespace qorvel::maintenance;

namespace {

// Two pieces of equipment; equipment 1 has one stored record.
struct RepairsFixture : ::testing::Test {
    test::TestDb t{false};
    // Members initialise in declaration order, so t exists before this reference into its database
    // is taken.
    Database &db = t.db();
    void SetUp() override
    {
        // Fixed ids let tests refer to equipment 1 and 2 directly; sydwName '锅炉房' is read back
        // later through findRecords rows.
        db.exec(QStringLiteral("INSERT INTO tb_sb (id, sbName, sbbh, sydwName) VALUES "
                               "(1, '空压机', 'SB-1', '动力部'), (2, '锅炉', 'SB-2', '锅炉房')"));
        // wxend 1 puts this seeded record in the finished group of the filter test, and its March
        // send date sorts it before the April records.
        db.exec(QStringLiteral("INSERT INTO tb_wx (id, sbid, sqr, sxsj, wxend) VALUES (1, 1, '刘建国', '2026-03-01', 1)"));
        // This tb_WxPj row carries wxid 1, so the removal test can check that deleting record 1
        // also clears rows tied to it.
        db.exec(QStringLiteral("INSERT INTO tb_WxPj (wxid, pjid, sl) VALUES (1, 5, 2)"));
    }
    int count(const QString &sql, const QVariantList &binds = {}) { return db.scalar(sql, binds).toInt(); }
    // A default QDate is invalid, which the window-list test uses for a record with no send date;
    // done maps to wxend.
    static RepairRecord record(qint64 sbid, const QString &applicant, QDate sent = {}, bool done = false)
    {
        RepairRecord r;
        r.sbid = sbid;
        r.sqr = applicant;
        r.sxsj = sent;
        r.wxend = done;
        return r;
    }
};

} // namespace

// Loaded and appended rows change only in memory; the database sees nothing until save, which
// inserts the new row and updates the edited one.
TEST_F(RepairsFixture, DeferredRowsStayInMemoryUntilSaveWritesThem)
{
    RecordSet set;
    set.load(db, 1);
    ASSERT_EQ(set.size(), 1);
    EXPECT_FALSE(set.hasPendingChanges());
    set.append(record(1, QStringLiteral("张三")));
    // edited is a copy, so the change reaches the set only through update.
    RepairRecord edited = set.at(0);
    edited.pzr = QStringLiteral("王志强");
    set.update(0, edited);
    // Row 0 came from the database, so editing it makes it pending rather than leaving it stored.
    EXPECT_TRUE(set.isPending(0));
    EXPECT_EQ(count("SELECT count(*) FROM tb_wx"), 1);
    EXPECT_EQ(count("SELECT count(*) FROM tb_wx WHERE pzr IS NOT NULL"), 0);

    set.save(db);
    EXPECT_FALSE(set.hasPendingChanges());
    // Two rows: the seeded record plus the appended one.
    EXPECT_EQ(count("SELECT count(*) FROM tb_wx WHERE sbid = 1"), 2);
    EXPECT_EQ(db.scalar("SELECT pzr FROM tb_wx WHERE id = 1").toString(), QStringLiteral("王志强"));
    // After save, the appended row at index 1 holds the id the database assigned to it.
    EXPECT_EQ(set.at(1).id, db.scalar("SELECT id FROM tb_wx WHERE sqr = '张三'").toLongLong());

    // An update that changes nothing leaves the row stored.
    set.update(1, set.at(1));
    EXPECT_FALSE(set.hasPendingChanges());
}

// With no suggestion lists (nullptr) and nothing typed, saving still stores a row: empty texts and
// dates become NULL and the unchecked state becomes wxend 0.
TEST_F(RepairsFixture, AnUntouchedRecordIsStoredWithEmptyFields)
{
    RecordSet set;
    RepairEditor e(db, nullptr, set, RepairEditor::Mode::Add);
    ASSERT_TRUE(e.setEquipment(2));
    EXPECT_EQ(e.equipment().sbName, QStringLiteral("锅炉"));
    // save(false) only places the row in the set; the set's own save writes it.
    ASSERT_EQ(e.save(false), RepairEditor::SaveResult::Saved);
    set.save(db);
    EXPECT_EQ(count("SELECT count(*) FROM tb_wx WHERE sbid = 2 AND sqr IS NULL AND pzr IS NULL AND sxsj IS NULL "
                    "AND xfsj IS NULL AND wxjb IS NULL AND wxry IS NULL AND wtyy IS NULL AND wxend = 0 "
                    "AND wxfy IS NULL"),
              1);
}

// The caller's ScopedTransaction leaves scope without a commit, so both its tb_sb update and the
// rows set.save wrote are rolled back. This shows that save works inside the caller's transaction
// and does not commit on its own.
TEST_F(RepairsFixture, SaveJoinsTheCallersTransaction)
{
    RecordSet set;
    set.load(db, 2);
    set.append(record(2, QStringLiteral("张三")));
    // The copy is taken before save, because save clears the pending marks and gives rows ids.
    // Restoring it after the rollback brings back the unwritten rows.
    const RecordSet before = set;
    {
        ScopedTransaction tx(db);
        db.exec(QStringLiteral("UPDATE tb_sb SET sbName = '新锅炉' WHERE id = 2"));
        set.save(db);
        // no commit: the equipment save failed after writing its rows
    }
    // Both writes are gone: no repair row for equipment 2 and the old equipment name.
    EXPECT_EQ(count("SELECT count(*) FROM tb_wx WHERE sbid = 2"), 0);
    EXPECT_EQ(db.scalar("SELECT sbName FROM tb_sb WHERE id = 2").toString(), QStringLiteral("锅炉"));
    set = before; // what the caller does on failure: nothing typed is lost
    ASSERT_TRUE(set.hasPendingChanges());
    // Outside any transaction, saving the restored copy writes its one row.
    set.save(db);
    EXPECT_EQ(count("SELECT count(*) FROM tb_wx WHERE sbid = 2"), 1);
}

TEST_F(RepairsFixture, AFailedSaveWritesNothingAndKeepsThePendingRows)
{
    // The temporary trigger aborts only the insert of sqr 'bad', so the second pending row fails
    // after the first was written.
    db.exec(QStringLiteral("CREATE TEMP TRIGGER refuse BEFORE INSERT ON tb_wx WHEN NEW.sqr = 'bad' "
                           "BEGIN SELECT RAISE(ABORT, 'refused'); END"));
    RecordSet set;
    set.append(record(2, QStringLiteral("good")));
    set.append(record(2, QStringLiteral("bad")));
    // Save is all-or-nothing: the 'good' row inserted just before is undone as well.
    EXPECT_THROW(set.save(db), DbError);
    EXPECT_EQ(count("SELECT count(*) FROM tb_wx WHERE sbid = 2"), 0);
    EXPECT_TRUE(set.isPending(0));
    // The row keeps id 0, the mark of a record never written, so a later save inserts it again.
    EXPECT_EQ(set.at(0).id, 0);
}

// Removing an unwritten row only drops it from the set. Removing a stored row deletes it from
// tb_wx and its tb_WxPj rows immediately, without a save.
TEST_F(RepairsFixture, RemovingDeletesStoredRowsAtOnceAndDropsUnwrittenOnes)
{
    RecordSet set;
    set.load(db, 1);
    set.append(record(1, QStringLiteral("张三")));
    set.remove(db, 1); // never written
    EXPECT_EQ(set.size(), 1);
    set.remove(db, 0);
    EXPECT_EQ(count("SELECT count(*) FROM tb_wx"), 0);
    EXPECT_EQ(count("SELECT count(*) FROM tb_WxPj WHERE wxid = 1"), 0);
    EXPECT_EQ(set.size(), 0);
}

// Unknown equipment id 99 is refused, and save then reports NoEquipment and adds nothing to the
// set.
TEST_F(RepairsFixture, EditorRefusesWithoutEquipmentAndKeepsAddingForTheSameOne)
{
    SuggestionLists lists;
    RecordSet set;
    RepairEditor e(db, &lists, set, RepairEditor::Mode::Add);
    EXPECT_FALSE(e.setEquipment(99));
    EXPECT_EQ(e.save(false), RepairEditor::SaveResult::NoEquipment);
    EXPECT_EQ(set.size(), 0);
    // The UI test expects the prompter to show this exact text when no equipment is set.
    EXPECT_EQ(kNoEquipmentMessage, QStringLiteral("请选择维修设备对象!"));

    // This overload takes an EquipmentInfo as given; only id and name are filled here.
    e.setEquipment(EquipmentInfo{2, QStringLiteral("锅炉"), QString(), QString()});
    for (int i = 0; i < 3; ++i) {
        e.record().sqr = QStringLiteral("申请人%1").arg(i);
        e.record().pzr = QStringLiteral("王志强");
        // save(true) appends the row and starts a fresh record for the same equipment, returning
        // SavedContinue.
        ASSERT_EQ(e.save(true), RepairEditor::SaveResult::SavedContinue);
        EXPECT_TRUE(e.record().sqr.isEmpty()); // the next row starts empty
    }
    EXPECT_EQ(e.saveCount(), 3);
    set.save(db);
    EXPECT_EQ(count("SELECT count(*) FROM tb_wx WHERE sbid = 2"), 3);
    // Three distinct applicants give three suggestions, while the same approver saved three times
    // gives a single entry.
    EXPECT_EQ(lists.list(Suggestion::Applicants).size(), 3);
    EXPECT_EQ(lists.list(Suggestion::Approvers), QStringList{QStringLiteral("王志强")});
}

// In Edit mode with row 0, the editor starts from that row and save replaces it in place, so the
// set keeps one row.
TEST_F(RepairsFixture, EditModeChangesTheGivenRow)
{
    RecordSet set;
    set.load(db, 1);
    RepairEditor e(db, nullptr, set, RepairEditor::Mode::Edit, 0);
    EXPECT_EQ(e.record().sqr, QStringLiteral("刘建国"));
    ASSERT_TRUE(e.setEquipment(1));
    e.record().wxend = false;
    e.record().wxfy = 120.5;
    ASSERT_EQ(e.save(false), RepairEditor::SaveResult::Saved);
    EXPECT_EQ(set.size(), 1);
    set.save(db);
    EXPECT_EQ(db.scalar("SELECT wxend FROM tb_wx WHERE id = 1").toInt(), 0);
    EXPECT_EQ(db.scalar("SELECT wxfy FROM tb_wx WHERE id = 1").toDouble(), 120.5);
}

// The set holds records a (2026-04-01, in repair), b (2026-04-30, done) and c (no date), written
// next to the seeded 刘建国 (2026-03-01, done).
TEST_F(RepairsFixture, WindowListFiltersByStateAndInclusiveSendDates)
{
    RecordSet set;
    set.append(record(2, QStringLiteral("a"), QDate(2026, 4, 1), false));
    set.append(record(2, QStringLiteral("b"), QDate(2026, 4, 30), true));
    set.append(record(1, QStringLiteral("c"), QDate(), false));
    set.save(db);
    // Collects the applicant of each returned row in list order, to compare against the expected
    // order.
    auto applicants = [&](const RecordFilter &f) {
        QStringList r;
        for (const RepairListModel::Row &row : findRecords(db, f))
            r << row.record.sqr;
        return r;
    };
    // Expected orders follow the send date with a missing date first: c, 刘建国 (03-01), a (04-01), b
    // (04-30). Date bounds include both end days, so 04-01..04-30 keeps a and b; from 04-02 keeps
    // only b, and c with no date drops out whenever a bound is set.
    const struct {
        const char *name;
        RecordFilter filter;
        QStringList expected;
    } cases[] = {
        {"all, send date order, none first", {}, {"c", "刘建国", "a", "b"}},
        {"in repair", {.finished = false}, {"c", "a"}},
        {"finished", {.finished = true}, {"刘建国", "b"}},
        {"both ends inclusive", {.from = QDate(2026, 4, 1), .to = QDate(2026, 4, 30)}, {"a", "b"}},
        {"from only", {.from = QDate(2026, 4, 2)}, {"b"}},
        {"equipment", {.equipmentId = 1}, {"c", "刘建国"}},
    };
    for (const auto &k : cases)
        EXPECT_EQ(applicants(k.filter), k.expected) << k.name;
    // Each row also carries the equipment fields of its sbid, here equipment 2's sydwName.
    const QList<RepairListModel::Row> rows = findRecords(db, {.equipmentId = 2});
    ASSERT_EQ(rows.size(), 2);
    EXPECT_EQ(rows[0].equipment.sydwName, QStringLiteral("锅炉房"));
}

// Field names match regardless of case (SXSJ). An impossible date, a non-numeric state and a cost
// with a unit are refused. An empty date is accepted, and sbid and unknown names cannot be set.
TEST(RepairFields, SetFieldReadsDatesStatesAndCosts)
{
    RepairRecord r;
    const struct {
        const char *field;
        const char *text;
        bool ok;
    } cases[] = {
        {"SXSJ", "2026-05-06", true}, {"xfsj", "2026-13-01", false}, {"xfsj", "", true},
        {"wxend", "1", true},         {"wxend", "yes", false},       {"wxfy", "12.5", true},
        {"wxfy", "12元", false},      {"sbid", "3", false},          {"nosuch", "x", false},
    };
    for (const auto &c : cases)
        EXPECT_EQ(r.setField(QString::fromUtf8(c.field), QString::fromUtf8(c.text)), c.ok) << c.field << c.text;
    // The values left are those of accepted calls: the refused "12元" did not overwrite the earlier
    // 12.5.
    EXPECT_EQ(r.sxsj, QDate(2026, 5, 6));
    EXPECT_TRUE(r.wxend);
    EXPECT_EQ(r.wxfy, 12.5);
    // field returns display text for the state, so wxend true reads as 维修完成.
    EXPECT_EQ(r.field(QStringLiteral("wxend")).toString(), QStringLiteral("维修完成"));
}
