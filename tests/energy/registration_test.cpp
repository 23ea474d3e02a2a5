/*
 * Tests how energy registrations are computed, validated, saved and deleted. Per-line cost and
 * standard coal come from computeLine and EnergyLinesModel edits. RegistrationEditor is always
 * driven as load(), then header or line edits, then save(year, month, continue, ask), which writes
 * the header to tb_nhdjb, one row per energy type to tb_nhtz and the product back to tb_dwTree.
 * Database tests share a fixture that seeds departments and reads results back with scalar SQL.
 */
#include "energy/Registration.h"

#include "data/DataRoutines.h"
#include "energy/EnergyFixture.h"

#include <QSqlQuery>
#include <cmath>
#include <functional>
#include <limits>
#include <gtest/gtest.h>

using namespace qorvel;
using namespace qorvel::energy;
using Result = RegistrationEditor::SaveResult;

namespace {

// Fixture for tests that touch the database; each test gets the departments added in SetUp and
// starts with no registrations.
struct RegistrationDb : ::testing::Test {
    test::TestDb t{false};
    // Bound after t because members initialise in declaration order, so t must already exist when
    // its database is taken.
    Database &db = t.db();
    void SetUp() override { test::addDepartments(db); }

    int count(const QString &sql, const QVariantList &binds = {})
    {
        return db.scalar(sql, binds).toInt();
    }
    // The column name is spliced into the SQL text while only the id is bound, so callers pass
    // fixed column names only.
    QVariant field(qint64 id, const QString &name)
    {
        return db.scalar(QStringLiteral("SELECT %1 FROM tb_nhdjb WHERE id=?").arg(name), {id});
    }
    // Returns void because gtest's ASSERT_* macros may only be used in functions returning void; a
    // failed edit ends the helper, not the calling test.
    void setQuantity(RegistrationEditor &e, int row, double q)
    {
        ASSERT_TRUE(e.lines().setData(e.lines().index(row, EnergyLinesModel::Quantity), q));
    }
};

} // namespace

TEST(RegistrationLine, CostAndStandardCoal)
{
    struct Case {
        double q, p, k, cost, coal;
    } cases[] = {
        {12000, 0.65, 0.1229, 0.78, 1474.8}, // the worked example
        {12000, 0, 0.1229, 0, 1474.8},       // price 0: no cost
        {12000, 0.65, 0, 0.78, 0},           // factor 0: no standard coal
        {0, 0.65, 0.1229, 0, 0},
        {-500, 0.65, 0.1229, -0.0325, -61.45}, // a correction of an earlier reading
        {3, 0.5, 0, 0.0002, 0},              // 0.00015: an exact half goes to the even neighbour
        {1, 0.5, 0.00001, 0, 0},             // 0.00005 -> 0; 0.00001 -> 0
        {7, 1, 0.00004, 0.0007, 0.0003},     // 0.00028 rounds up
    };
    // Each case holds quantity, price, factor and the expected cost and coal; negative quantities
    // must give negative results rather than be clamped.
    for (const Case &c : cases) {
        // Cost and coal start at 99, so equal results can only come from computeLine overwriting
        // both fields.
        RegistrationLine l{QStringLiteral("电"), QStringLiteral("千瓦时"), c.q, c.p, 99, c.k, 99};
        computeLine(l);
        EXPECT_DOUBLE_EQ(l.cost, c.cost) << c.q << " x " << c.p;
        EXPECT_DOUBLE_EQ(l.coal, c.coal) << c.q << " x " << c.k;
    }
}

// Setting a number on the grid recomputes the derived columns at once; refused input must leave
// the stored quantity as it was.
TEST(RegistrationLine, GridEditsRecomputeAndRefuseNonNumbers)
{
    EnergyLinesModel m;
    m.setLines({{QStringLiteral("电"), QStringLiteral("千瓦时"), 0, 0.65, 0, 0.1229, 0}});
    // A numeric string is accepted: 12000 × 0.65 / 10000 gives cost 0.78.
    EXPECT_TRUE(m.setData(m.index(0, EnergyLinesModel::Quantity), QStringLiteral("12000")));
    EXPECT_DOUBLE_EQ(m.lines()[0].cost, 0.78);
    EXPECT_DOUBLE_EQ(m.lines()[0].coal, 1474.8);
    EXPECT_TRUE(m.setData(m.index(0, EnergyLinesModel::Factor), 0));
    EXPECT_DOUBLE_EQ(m.lines()[0].coal, 0);
    EXPECT_TRUE(m.setData(m.index(0, EnergyLinesModel::Price), QVariant()));  // emptied: counts 0
    EXPECT_DOUBLE_EQ(m.lines()[0].cost, 0);
    // Text that does not parse as a finite number is refused, including the spelled-out "inf".
    EXPECT_FALSE(m.setData(m.index(0, EnergyLinesModel::Quantity), QStringLiteral("十二")));
    EXPECT_FALSE(m.setData(m.index(0, EnergyLinesModel::Quantity), QStringLiteral("inf")));
    // Cost is derived, so a typed value there is rejected whatever its content.
    EXPECT_FALSE(m.setData(m.index(0, EnergyLinesModel::Cost), 5)); // computed, not typed
    EXPECT_DOUBLE_EQ(m.lines()[0].quantity, 12000);
}

// Each case saves a registration with two filled lines and checks the header totals, the period
// text and the stored lines.
TEST_F(RegistrationDb, SavesHeaderTotalsPeriodTextAndLines)
{
    struct Case {
        int year, month;
        double output;
        QString timeDesc;
    } cases[] = {
        {2010, 5, 8, QStringLiteral("2010年05月")},
        {2010, 12, 0, QStringLiteral("2010年12月")},
    };
    for (const Case &c : cases) {
        // Department 2 is the one the fixture names 一车间, checked through dwName below.
        RegistrationEditor e(db, RegistrationMode::Add, 2, c.year, c.month);
        e.load();
        // The editor offers one row per row of tb_nylx, so row indexes 0 and 2 are the energy
        // types named in the comments below.
        ASSERT_EQ(e.lines().rowCount(), count(QStringLiteral("SELECT count(*) FROM tb_nylx")));
        setQuantity(e, 0, 12000); // 电 0.65, 0.0001229
        setQuantity(e, 2, 3.5);   // 煤 800, 0.7143
        e.header().output = c.output;
        e.header().grossValue = 120.5;
        e.header().addedValue = 30.25;
        // A false continue flag with no ask callback is expected to store the record and keep the
        // editor's id.
        ASSERT_EQ(e.save(c.year, c.month, false, nullptr), Result::Saved);
        const qint64 id = e.header().id;
        ASSERT_GT(id, 0);
        EXPECT_EQ(field(id, QStringLiteral("timeDesc")).toString(), c.timeDesc);
        EXPECT_EQ(field(id, QStringLiteral("timeType")).toInt(), 0);
        EXPECT_EQ(field(id, QStringLiteral("dwName")).toString(), QStringLiteral("一车间"));
        // Header totals are sums of lines that were rounded one by one, not a rounding of the
        // summed raw products.
        const double coal = data::RoundDecimals(4, 12000 * 0.0001229) + data::RoundDecimals(4, 3.5 * 0.7143);
        const double cost = data::RoundDecimals(4, 12000 * 0.65 / 10000) + data::RoundDecimals(4, 3.5 * 800 / 10000);
        EXPECT_DOUBLE_EQ(field(id, QStringLiteral("znh")).toDouble(), coal);
        EXPECT_DOUBLE_EQ(field(id, QStringLiteral("zfy")).toDouble(), cost);
        EXPECT_DOUBLE_EQ(field(id, QStringLiteral("zcz")).toDouble(), 120.5);
        // dwnh is coal divided by output, rounded to four decimals; an output of 0 stores NULL
        // instead of dividing.
        if (c.output == 0)
            EXPECT_TRUE(field(id, QStringLiteral("dwnh")).isNull());
        else
            EXPECT_DOUBLE_EQ(field(id, QStringLiteral("dwnh")).toDouble(), data::RoundDecimals(4, coal / c.output));
        // One line per energy type, untouched ones with 0, prices and factors copied.
        EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM tb_nhtz WHERE djbid=?"), {id}), e.lines().rowCount());
        // Every row except the two set above has quantity 0 and coal 0 and belongs to department
        // 2.
        EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM tb_nhtz WHERE djbid=? AND dwid=2 AND nhl=0 AND zbl=0"),
                        {id}),
                  e.lines().rowCount() - 2);
        // The line keeps the price copied from its energy type, 800.
        EXPECT_DOUBLE_EQ(db.scalar(QStringLiteral("SELECT nhdj FROM tb_nhtz WHERE djbid=? AND nylx='煤'"), {id})
                             .toDouble(),
                         800);
    }
}

// Continuous add from December moves the form to January of the next year and clears it for a new
// record.
TEST_F(RegistrationDb, ContinuousAddRunsFromDecemberIntoJanuary)
{
    RegistrationEditor e(db, RegistrationMode::Add, 2, 2009, 12);
    e.load();
    EXPECT_EQ(e.header().product, QStringLiteral("钢坯")); // from the department
    setQuantity(e, 0, 500);
    e.header().product = QStringLiteral("薄板");
    e.header().productUnit = QStringLiteral("张");
    e.header().output = 7;
    e.header().note = QStringLiteral("抄表");
    e.header().grossValue = 11;
    e.header().addedValue = 3;
    // The true flag makes save return SavedContinue and step the period: 2009/12 becomes 2010/01.
    ASSERT_EQ(e.save(2009, 12, true, nullptr), Result::SavedContinue);
    EXPECT_EQ(e.periodYear(), 2010);
    EXPECT_EQ(e.periodMonth(), 1);
    // An id of 0 means the next save inserts a new header instead of updating the one just
    // written.
    EXPECT_EQ(e.header().id, 0);
    // Carried: department, output, note; read again: product and unit (just stored
    // in the department); cleared: gross and added value; lines back to defaults.
    EXPECT_EQ(e.departmentId(), 2);
    EXPECT_EQ(e.header().output, 7);
    EXPECT_EQ(e.header().note, QStringLiteral("抄表"));
    EXPECT_EQ(e.header().product, QStringLiteral("薄板"));
    EXPECT_EQ(e.header().productUnit, QStringLiteral("张"));
    EXPECT_EQ(e.header().grossValue, 0);
    EXPECT_EQ(e.header().addedValue, 0);
    EXPECT_EQ(e.lines().lines()[0].quantity, 0);
    // Saving also writes the header's product and unit back to the department row, which is why
    // the continued form reads them again.
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT zycp || '/' || zycpdw FROM tb_dwTree WHERE ID=2")).toString(),
              QStringLiteral("薄板/张"));
    // The continued form saves under its new period, giving two records for department 2.
    ASSERT_EQ(e.save(2010, 1, false, nullptr), Result::Saved);
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM tb_nhdjb WHERE dwid=2")), 2);
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM tb_nhdjb WHERE timeDesc='2010年01月'")), 1);
}

// The duplicate question is put only when the period passed to save differs from the one the
// editor was built with; case rows run in order against one growing table.
TEST_F(RegistrationDb, AsksAboutDuplicatesOnlyWhenThePeriodWasChanged)
{
    // Pre-existing record for department 2, March 2009, which the typed-duplicate cases collide
    // with.
    test::addRegistration(db, 2, 2009, 3);
    struct Case {
        const char *name;
        int presetMonth, typedMonth;
        bool answer;
        bool expectAsked;
        Result expected;
        int finalMonth;
    } cases[] = {
        {"preset period, duplicate exists", 3, 3, false, false, Result::Saved, 3},
        {"typed period free", 2, 4, false, false, Result::Saved, 4},
        {"typed duplicate, Cancel", 2, 3, false, true, Result::DuplicateKept, 2},
        {"typed duplicate, OK", 2, 3, true, true, Result::Saved, 3},
    };
    for (const Case &c : cases) {
        const int before = count(QStringLiteral("SELECT count(*) FROM tb_nhdjb"));
        RegistrationEditor e(db, RegistrationMode::Add, 2, 2009, c.presetMonth);
        e.load();
        bool asked = false;
        // The callback records whether it was called and returns the case's answer, true meaning
        // go ahead.
        const Result r = e.save(2009, c.typedMonth, false, [&] {
            asked = true;
            return c.answer;
        });
        EXPECT_EQ(r, c.expected) << c.name;
        EXPECT_EQ(asked, c.expectAsked) << c.name;
        // Answering Cancel returns DuplicateKept and leaves the editor at its preset month 2.
        EXPECT_EQ(e.periodMonth(), c.finalMonth) << c.name;
        // Only a Saved result may add a header row; DuplicateKept adds none.
        EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM tb_nhdjb")), before + (r == Result::Saved ? 1 : 0))
            << c.name;
    }
}

// Department id 0, or an id whose department row is gone, shows the placeholder text and cannot be
// saved in Add mode.
TEST_F(RegistrationDb, RefusesWithoutDepartmentAndTreatsADeletedOneAsNone)
{
    RegistrationEditor none(db, RegistrationMode::Add, 0, 2009, 3);
    none.load();
    EXPECT_EQ(none.departmentText(), QStringLiteral("<点击选择>"));
    EXPECT_EQ(none.save(2009, 3, false, nullptr), Result::NoDepartment);

    const qint64 id = test::addRegistration(db, 4, 2009, 3);
    // Removing the department after its registration exists checks that load resolves ids against
    // tb_dwTree.
    db.exec(QStringLiteral("DELETE FROM tb_dwTree WHERE ID=4"));
    RegistrationEditor gone(db, RegistrationMode::Add, 4, 2009, 4);
    gone.load();
    // A missing department is reset to 0, so the add form behaves as if none was chosen.
    EXPECT_EQ(gone.departmentId(), 0);
    EXPECT_EQ(gone.departmentText(), QStringLiteral("<点击选择>"));
    EXPECT_EQ(gone.save(2009, 4, false, nullptr), Result::NoDepartment);
    // Only the registration added directly is left; both refused saves wrote nothing.
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM tb_nhdjb")), 1);

    // Its old registration can still be opened and saved under its stored name.
    RegistrationEditor old(db, RegistrationMode::Edit, 4, 2009, 3, id);
    old.load();
    EXPECT_EQ(old.departmentText(), QStringLiteral("机修班"));
    old.header().note = QStringLiteral("部门已撤销");
    EXPECT_EQ(old.save(2009, 3, false, nullptr), Result::Saved);
    EXPECT_EQ(field(id, QStringLiteral("note")).toString(), QStringLiteral("部门已撤销"));
}

// Saving an unchanged record must reproduce every stored header and line value.
TEST_F(RegistrationDb, EditSaveWithoutChangesRewritesEqualLines)
{
    const qint64 id = test::addRegistration(db, 2, 2009, 6, 2400, 4);
    // Lines are joined in id order so the before and after strings compare row by row.
    const QString linesSql =
        QStringLiteral("SELECT group_concat(nylx||':'||nhdw||':'||nhl||':'||nhdj||':'||nhfy||':'||zbxs||':'||zbl, '|') "
                       "FROM (SELECT * FROM tb_nhtz WHERE djbid=? ORDER BY id)");
    // ifnull maps NULL columns to fixed text, so NULL and empty values still compare as they were
    // stored.
    const QString headerSql = QStringLiteral(
        "SELECT timeType||timey||timem||timeDesc||dwid||dwName||zycp1||zycpcl1||zycpdw1||ifnull(zcz,'')||"
        "ifnull(zjz,'')||znh||zfy||ifnull(dwnh,'n')||ifnull(note,'') FROM tb_nhdjb WHERE id=?");
    const QString linesBefore = db.scalar(linesSql, {id}).toString();
    const QString headerBefore = db.scalar(headerSql, {id}).toString();

    RegistrationEditor e(db, RegistrationMode::Edit, 2, 2009, 6, id);
    e.load();
    EXPECT_EQ(e.lines().lines()[0].quantity, 2400);
    // Stored prices stay even when the energy type's price changed since.
    db.exec(QStringLiteral("UPDATE tb_nylx SET nydj=99 WHERE id=1"));
    e.load();
    EXPECT_DOUBLE_EQ(e.lines().lines()[0].price, 0.65);
    // In Edit mode the true flag still returns Saved and keeps the same id.
    ASSERT_EQ(e.save(2009, 6, true /* ticked "允许修改" is not continuation */, nullptr), Result::Saved);
    EXPECT_EQ(e.header().id, id);
    EXPECT_EQ(db.scalar(linesSql, {id}).toString(), linesBefore);
    EXPECT_EQ(db.scalar(headerSql, {id}).toString(), headerBefore);
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM tb_nhdjb")), 1);
}

// Choosing a department fills the product from that department's latest registration when one
// exists, else leaves the typed product as it is.
TEST_F(RegistrationDb, ProductDefaultsFromDepartmentAndLatestRegistration)
{
    RegistrationEditor e(db, RegistrationMode::Add, 0, 2009, 3);
    e.load();
    e.header().product = QStringLiteral("typed");
    // Department 5 has no registration yet, so the typed text survives.
    e.chooseDepartment(5, QStringLiteral("动力厂")); // no registration: keeps what is there
    EXPECT_EQ(e.header().product, QStringLiteral("typed"));

    RegistrationEditor first(db, RegistrationMode::Add, 5, 2009, 1);
    first.load();
    EXPECT_EQ(first.header().product, QStringLiteral("蒸汽"));
    first.header().product = QStringLiteral("热水");
    first.header().productUnit = QStringLiteral("吨");
    // Storing this registration writes 热水/吨 to department 5's record.
    first.save(2009, 1, false, nullptr);
    // The department row is overwritten after the save, so a product read below can only come from
    // the latest registration.
    db.exec(QStringLiteral("UPDATE tb_dwTree SET zycp='别的', zycpdw='个' WHERE ID=5"));
    e.chooseDepartment(5, QStringLiteral("动力厂"));
    EXPECT_EQ(e.header().product, QStringLiteral("热水"));
    EXPECT_EQ(e.header().productUnit, QStringLiteral("吨"));
    EXPECT_EQ(e.departmentText(), QStringLiteral("动力厂"));
}

// Quotes, SQL-like text and a 20002-character note must be stored and read back exactly, which
// holds only if the values are bound rather than spliced into SQL.
TEST_F(RegistrationDb, QuotesLongTextsAndExtremeNumbersAreStoredAsTyped)
{
    RegistrationEditor e(db, RegistrationMode::Add, 3, 2011, 2);
    e.load();
    const QString product = QStringLiteral("O'Brien \"特种\" 钢; DROP TABLE tb_nhtz; --");
    const QString note = QString(20000, QLatin1Char('x')) + QStringLiteral("'\"");
    e.header().product = product;
    e.header().note = note;
    // 1e12 is accepted as a quantity, while 1e13 is refused in the next test, so the accepted
    // range ends between them.
    setQuantity(e, 0, 1e12);
    setQuantity(e, 1, -250);
    ASSERT_EQ(e.save(2011, 2, false, nullptr), Result::Saved);
    EXPECT_EQ(field(e.header().id, QStringLiteral("zycp1")).toString(), product);
    EXPECT_EQ(field(e.header().id, QStringLiteral("note")).toString(), note);
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT zycp FROM tb_dwTree WHERE ID=3")).toString(), product);
    EXPECT_DOUBLE_EQ(db.scalar(QStringLiteral("SELECT nhl FROM tb_nhtz WHERE djbid=? AND nylx='水'"),
                               {e.header().id})
                         .toDouble(),
                     -250);
}

// Out-of-range numbers are refused either at grid entry or by save with BadNumber and a message
// naming the field; no row is written in any case.
TEST_F(RegistrationDb, NumbersOutOfRangeAreRefusedWithAMessageAndNothingIsStored)
{
    EnergyLinesModel m;
    m.setLines({{QStringLiteral("电"), QStringLiteral("千瓦时"), 0, 0.65, 0, 0.1229, 0}});
    // 1e13, −1e13 and 1e308 are all beyond the range allowed for quantities.
    for (const double v : {1e13, -1e13, 1e308})
        EXPECT_FALSE(m.setData(m.index(0, EnergyLinesModel::Quantity), v)) << v;
    EXPECT_FALSE(m.setData(m.index(0, EnergyLinesModel::Price), QStringLiteral("1e308")));

    struct Case {
        const char *name;
        std::function<void(RegistrationHeader &)> set;
        const char *message;
    } cases[] = {
        {"output", [](RegistrationHeader &h) { h.output = 1e300; }, "主要产品产量"},
        {"gross value", [](RegistrationHeader &h) { h.grossValue = std::numeric_limits<double>::infinity(); }, "总产值"},
        {"added value", [](RegistrationHeader &h) { h.addedValue = std::nan(""); }, "增加值"},
        {"tiny output", [](RegistrationHeader &h) { h.output = 1e-320; }, "单位产品能耗"},
    };
    for (const Case &c : cases) {
        RegistrationEditor e(db, RegistrationMode::Add, 3, 2011, 2);
        e.load();
        // A nonzero quantity makes the coal total nonzero, which the tiny-output case needs.
        setQuantity(e, 0, 1e6);
        c.set(e.header());
        EXPECT_EQ(e.save(2011, 2, false, nullptr), Result::BadNumber) << c.name;
        EXPECT_TRUE(e.numberProblem().contains(QString::fromUtf8(c.message))) << e.numberProblem().toStdString();
    }
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM tb_nhdjb")), 0);
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM tb_nhtz")), 0);
}

// A line insert that fails must roll back the header, the lines and the department product as one
// unit.
TEST_F(RegistrationDb, AFailingLineInsertLeavesThePreviousRegistrationIntact)
{
    const qint64 id = test::addRegistration(db, 2, 2009, 6, 2400, 4);
    const QString before = db.scalar(QStringLiteral("SELECT group_concat(nylx||nhl, ',') FROM tb_nhtz")).toString();
    // The trigger aborts only the 煤 row, so earlier lines of the same save have already been
    // inserted when the error hits.
    db.exec(QStringLiteral("CREATE TRIGGER fail_line BEFORE INSERT ON tb_nhtz WHEN NEW.nylx='煤' "
                           "BEGIN SELECT RAISE(ABORT, 'disk full'); END"));

    RegistrationEditor edit(db, RegistrationMode::Edit, 2, 2009, 6, id);
    edit.load();
    setQuantity(edit, 0, 9999);
    edit.header().note = QStringLiteral("changed");
    edit.header().product = QStringLiteral("changed");
    // The DbError reaches the caller; the checks below show none of the changed quantity, note or
    // product was kept.
    EXPECT_THROW(edit.save(2009, 6, false, nullptr), DbError);
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT group_concat(nylx||nhl, ',') FROM tb_nhtz")).toString(), before);
    EXPECT_TRUE(field(id, QStringLiteral("note")).toString().isEmpty());
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT zycp FROM tb_dwTree WHERE ID=2")).toString(), QStringLiteral("钢坯"));

    RegistrationEditor add(db, RegistrationMode::Add, 3, 2009, 7);
    add.load();
    // In Add mode the failed save leaves id at 0, so a retry inserts rather than updates a header
    // that was never committed.
    EXPECT_THROW(add.save(2009, 7, false, nullptr), DbError);
    EXPECT_EQ(add.header().id, 0);
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM tb_nhdjb")), 1);

    // Once the cause is gone the same form saves.
    db.exec(QStringLiteral("DROP TRIGGER fail_line"));
    // The same editor saves once the trigger is dropped, so a failed save leaves the form usable.
    EXPECT_EQ(add.save(2009, 7, false, nullptr), Result::Saved);
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM tb_nhdjb")), 2);
}

// Two registrations for the same period but different departments check that deletion matches on
// the header id only.
TEST_F(RegistrationDb, DeleteRemovesTheHeaderAndOnlyItsLines)
{
    const qint64 a = test::addRegistration(db, 2, 2009, 6);
    const qint64 b = test::addRegistration(db, 3, 2009, 6);
    const int linesPer = count(QStringLiteral("SELECT count(*) FROM tb_nhtz WHERE djbid=?"), {a});
    ASSERT_GT(linesPer, 0);
    // Both the header and its lines go; lines of the other record keep their count.
    deleteRegistration(db, a);
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM tb_nhdjb WHERE id=?"), {a}), 0);
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM tb_nhtz WHERE djbid=?"), {a}), 0);
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM tb_nhtz WHERE djbid=?"), {b}), linesPer);
}
