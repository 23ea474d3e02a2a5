#include "energy/AnalysisFixture.h"
#include "energy/ChartData.h"
#include "support/TestDb.h"

#include <gtest/gtest.h>

using namespace qorvel;
using namespace qorvel::energy;

namespace {

struct Row {
    QString label;
    QVariant f1, f2, f3;
};

QVariant v(const std::optional<double> &x)
{
    return x ? QVariant(*x) : QVariant();
}

QList<Row> rowsOf(const ChartData &c)
{
    QList<Row> rows;
    for (const ChartRow &r : c.rows)
        rows << Row{r.label, v(r.f1), v(r.f2), v(r.f3)};
    return rows;
}

bool operator==(const Row &a, const Row &b)
{
    return a.label == b.label && a.f1 == b.f1 && a.f2 == b.f2 && a.f3 == b.f3;
}

void PrintTo(const Row &r, std::ostream *os)
{
    *os << r.label.toStdString() << " " << r.f1.toString().toStdString() << "/" << r.f2.toString().toStdString()
        << "/" << r.f3.toString().toStdString();
}

class ChartTest : public ::testing::Test {
protected:
    test::TestDb t{false};
    void SetUp() override
    {
        const QString top = test::addDepartment(t.db(), 1, QStringLiteral("一车间"), 0, 1, QString());
        test::addDepartment(t.db(), 2, QStringLiteral("甲班"), 1, 1, top);
        test::addDepartment(t.db(), 3, QStringLiteral("二车间"), 0, 2, QString());
        // 2009: March (parent + child) and May; 2008: March and April.
        test::addRegistration(t.db(), 1, 2009, 3,
                              {{QStringLiteral("电"), 1000, 0.5, 0.1}, {QStringLiteral("煤"), 100, 800, 0.7}}, 20);
        test::addRegistration(t.db(), 2, 2009, 3, {{QStringLiteral("电"), 500, 0.5, 0.1}}, 0);
        test::addRegistration(t.db(), 1, 2009, 5, {{QStringLiteral("水"), 50, 4, 0.5}}, 0);
        test::addRegistration(t.db(), 1, 2008, 3, {{QStringLiteral("电"), 800, 0.5, 0.1}}, 10);
        test::addRegistration(t.db(), 1, 2008, 4, {{QStringLiteral("电"), 700, 0.5, 0.1}}, 10);
        test::addRegistration(t.db(), 3, 2009, 3, {{QStringLiteral("电"), 99999, 1, 1}}, 1);
        // Plans: monthly for March 2009, annual for 2009 (never drawn).
        test::addPlan(t.db(), 1, 2009, 3, 25, 140, 9, {{QStringLiteral("电"), 1400, 0.07, 0}});
        test::addPlan(t.db(), 1, 2009, 0, 300, 2000, 100);
    }
};

} // namespace

TEST_F(ChartTest, StructureSlicesLargestFirst)
{
    const ChartData c = buildStructureChart(t.db(), PeriodRange::year(2009), 1, ChartMeasure::StandardCoal);
    EXPECT_EQ(c.title, QStringLiteral("2009年一车间能源消费结构图"));
    // 煤 70, 电 150 (100 + 50 of the child), 水 25.
    EXPECT_EQ(rowsOf(c), (QList<Row>{{QStringLiteral("电"), 150.0, {}, {}},
                                     {QStringLiteral("煤"), 70.0, {}, {}},
                                     {QStringLiteral("水"), 25.0, {}, {}}}));
    ASSERT_EQ(c.series.size(), 1);
    EXPECT_EQ(c.series[0].title, QStringLiteral("本期能耗"));
    // Cost for either other measure.
    for (ChartMeasure m : {ChartMeasure::Cost, ChartMeasure::PerUnitOfProduct}) {
        const ChartData cost = buildStructureChart(t.db(), PeriodRange::year(2009), 1, m);
        EXPECT_EQ(cost.rows.first().label, QStringLiteral("煤"));
        EXPECT_DOUBLE_EQ(*cost.rows.first().f1, 8.0);
    }
}

TEST_F(ChartTest, TimeChartShiftsLastYearAndMatchesMonthlyPlans)
{
    const ChartData c = buildTimeChart(t.db(), PeriodRange::year(2009), 1, {});
    EXPECT_EQ(c.title, QStringLiteral("2009年能源消耗图"));
    EXPECT_EQ(c.axisTitle, QStringLiteral("能耗量（吨标准煤）"));
    // March: 100 + 70 + 50; May: 25. 2008-03 is drawn beside 2009-03; 2008-04
    // has no 2009 category. The plan of March only; the annual plan matches nothing.
    EXPECT_EQ(rowsOf(c), (QList<Row>{{QStringLiteral("2009-03"), 220.0, 80.0, 140.0},
                                     {QStringLiteral("2009-05"), 25.0, {}, {}}}));
    QStringList titles;
    for (const ChartSeriesDef &s : c.series)
        titles << s.title;
    EXPECT_EQ(titles, (QStringList{QStringLiteral("本期能耗"), QStringLiteral("上年同期"), QStringLiteral("本期计划")}));
}

struct MeasureCase {
    ChartMeasure measure;
    const char *energy;
    const char *axis;
    QVariant march, marchLastYear, marchPlan;
};

class TimeChartMeasureTest : public ChartTest, public ::testing::WithParamInterface<MeasureCase> {};

TEST_P(TimeChartMeasureTest, ValueAndAxisTitle)
{
    const MeasureCase m = GetParam();
    TimeChartOptions o;
    o.measure = m.measure;
    o.energy = QString::fromUtf8(m.energy);
    const ChartData c = buildTimeChart(t.db(), PeriodRange::custom(2009, 1, 2009, 4), 1, o);
    EXPECT_EQ(c.axisTitle, QString::fromUtf8(m.axis));
    ASSERT_FALSE(c.rows.isEmpty());
    const Row march = rowsOf(c).first();
    EXPECT_EQ(march.label, QStringLiteral("2009-03"));
    auto expectValue = [](const QVariant &got, const QVariant &want, const char *what) {
        if (!want.isValid()) {
            EXPECT_FALSE(got.isValid()) << what;
            return;
        }
        ASSERT_TRUE(got.isValid()) << what;
        EXPECT_NEAR(got.toDouble(), want.toDouble(), 1e-9) << what;
    };
    expectValue(march.f1, m.march, "本期");
    expectValue(march.f2, m.marchLastYear, "上年同期");
    expectValue(march.f3, m.marchPlan, "本期计划");
}

INSTANTIATE_TEST_SUITE_P(
    Measures, TimeChartMeasureTest,
    ::testing::Values(
        // Cost: 0.05 + 8 + 0.025; last year 0.04; plan 9.
        MeasureCase{ChartMeasure::Cost, "", "能耗量（万元）", 8.075, 0.04, 9.0},
        // Per unit of product: 220 / 20, 80 / 10, plan 140 / 25.
        MeasureCase{ChartMeasure::PerUnitOfProduct, "", "单位产品能耗", 11.0, 8.0, 5.6},
        // One energy type in its own unit.
        MeasureCase{ChartMeasure::StandardCoal, "电", "能耗量（千瓦时）", 1500.0, 800.0, 1400.0},
        MeasureCase{ChartMeasure::Cost, "电", "能耗量（万元）", 0.075, 0.04, 0.07},
        // The child registered electricity without output: 1500 / 20; plan 1400 / 25.
        MeasureCase{ChartMeasure::PerUnitOfProduct, "电", "单位产品能耗", 75.0, 80.0, 56.0}));

TEST_F(ChartTest, UnknownEnergyAndEmptyOutput)
{
    TimeChartOptions o;
    o.energy = QStringLiteral("蒸汽");
    EXPECT_EQ(buildTimeChart(t.db(), PeriodRange::year(2009), 1, o).axisTitle, QStringLiteral("能耗量"));
    o = {};
    o.measure = ChartMeasure::PerUnitOfProduct;
    const ChartData c = buildTimeChart(t.db(), PeriodRange::year(2009), 1, o);
    EXPECT_FALSE(c.rows.last().f1.has_value()); // May: output 0
}

TEST_F(ChartTest, OnlyTheLastChartsDataRemains)
{
    buildTimeChart(t.db(), PeriodRange::year(2009), 1, {});
    const ChartData pie = buildStructureChart(t.db(), PeriodRange::month(2009, 5), 1, ChartMeasure::StandardCoal);
    EXPECT_EQ(readChartTable(t.db()).size(), 1);
    EXPECT_EQ(rowsOf(pie), (QList<Row>{{QStringLiteral("水"), 25.0, {}, {}}}));
    // Without "本期" the other series have no categories to fill.
    TimeChartOptions o;
    o.current = false;
    EXPECT_TRUE(buildTimeChart(t.db(), PeriodRange::year(2009), 1, o).rows.isEmpty());
}

TEST(ChartLabel, ShiftsEveryOccurrenceOfTheYear)
{
    EXPECT_EQ(chartLabel(QStringLiteral("2009年03月"), false), QStringLiteral("2009-03"));
    EXPECT_EQ(chartLabel(QStringLiteral("2008年03月"), true), QStringLiteral("2009-03"));
    EXPECT_EQ(chartLabel(QStringLiteral("2009年"), false), QStringLiteral("2009-"));
}
