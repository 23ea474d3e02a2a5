#include "energy/AnalysisFixture.h"
#include "energy/Period.h"
#include "support/TestDb.h"

#include <QSqlQuery>
#include <gtest/gtest.h>

using namespace qorvel;
using namespace qorvel::energy;

struct PeriodCase {
    const char *name;
    PeriodRange range;
    const char *text;
    QList<int> months;          // yyyymm selected
    QList<int> monthsYearBefore; // yyyymm selected by the year-earlier range
};

class PeriodTest : public ::testing::TestWithParam<PeriodCase> {};

// The selected months of every range, read back from registrations of each
// month of 2007..2011, in the order of the statement.
TEST_P(PeriodTest, SelectsItsMonthsAndNamesThem)
{
    const PeriodCase c = GetParam();
    test::TestDb t(false);
    for (int y = 2007; y <= 2011; ++y)
        for (int m = 1; m <= 12; ++m)
            test::addRegistration(t.db(), 1, y, m, {});
    auto selected = [&](const PeriodRange &r) {
        const SqlCondition cond = r.condition();
        QSqlQuery q = t.db().exec(
            QStringLiteral("SELECT timey*100+timem FROM tb_nhdjb WHERE %1 ORDER BY timey, timem").arg(cond.sql),
            cond.binds);
        QList<int> list;
        while (q.next())
            list << q.value(0).toInt();
        return list;
    };
    EXPECT_EQ(c.range.text(), QString::fromUtf8(c.text));
    EXPECT_EQ(selected(c.range), c.months);
    EXPECT_EQ(selected(c.range.yearEarlier()), c.monthsYearBefore);
    for (int y = 2007; y <= 2011; ++y)
        for (int m = 1; m <= 12; ++m)
            EXPECT_EQ(c.range.contains(y, m), c.months.contains(y * 100 + m)) << y << "-" << m;
}

static QList<int> wholeYear(int y)
{
    QList<int> l;
    for (int m = 1; m <= 12; ++m)
        l << y * 100 + m;
    return l;
}

INSTANTIATE_TEST_SUITE_P(
    Modes, PeriodTest,
    ::testing::Values(PeriodCase{"month", PeriodRange::month(2009, 3), "2009年3月", {200903}, {200803}},
                      PeriodCase{"quarter", PeriodRange::quarter(2009, 3), "2009年3季度", {200907, 200908, 200909},
                                 {200807, 200808, 200809}},
                      PeriodCase{"year", PeriodRange::year(2009), "2009年", wholeYear(2009), wholeYear(2008)},
                      PeriodCase{"custom", PeriodRange::custom(2009, 11, 2010, 2), "2009年11月~2010年2月",
                                 {200911, 200912, 201001, 201002}, {200811, 200812, 200901, 200902}},
                      PeriodCase{"custom within a year", PeriodRange::custom(2010, 4, 2010, 6), "2010年4月~2010年6月",
                                 {201004, 201005, 201006}, {200904, 200905, 200906}},
                      PeriodCase{"custom over years", PeriodRange::custom(2008, 12, 2010, 1),
                                 "2008年12月~2010年1月", [] {
                                     QList<int> l{200812};
                                     l << wholeYear(2009) << 201001;
                                     return l;
                                 }(),
                                 [] {
                                     QList<int> l{200712};
                                     l << wholeYear(2008) << 200901;
                                     return l;
                                 }()}),
    [](const auto &info) {
        std::string n = info.param.name;
        for (char &ch : n)
            if (!isalnum(static_cast<unsigned char>(ch)))
                ch = '_';
        return n;
    });

TEST(PeriodRange, QuarterMonthsAndAliasedCondition)
{
    const PeriodRange q = PeriodRange::quarter(2009, 4);
    EXPECT_EQ(q.ms, 10);
    EXPECT_EQ(q.me, 12);
    const SqlCondition c = PeriodRange::month(2009, 5).condition(QStringLiteral("b."));
    EXPECT_EQ(c.sql, QStringLiteral("(b.timey=?) AND (b.timem=?)"));
    EXPECT_EQ(c.binds, (QVariantList{2009, 5}));
}
