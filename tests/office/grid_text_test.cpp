#include "office/GridText.h"

#include <gtest/gtest.h>

using namespace qorvel;

TEST(GridText, DisplayRulesOfTheKinds)
{
    const GridColumn text{.key = QStringLiteral("t")};
    const GridColumn num{.key = QStringLiteral("n"), .kind = GridColumnKind::Number};
    const GridColumn fixed2{.key = QStringLiteral("n"), .kind = GridColumnKind::Number, .format = QStringLiteral("0.00")};
    const GridColumn upTo2{.key = QStringLiteral("n"), .kind = GridColumnKind::Number, .format = QStringLiteral("0.##")};
    const GridColumn pct{.key = QStringLiteral("p"), .kind = GridColumnKind::ChangePercent};
    const GridColumn keepZero{.key = QStringLiteral("n"), .kind = GridColumnKind::Number, .zeroAsEmpty = false};
    struct Case {
        QVariant value;
        const GridColumn *column;
        QString shown;
    } cases[] = {
        {0, &num, QString()},
        {0.0, &num, QString()},
        {QVariant(), &num, QString()},
        {QStringLiteral("0"), &text, QString()},
        {QStringLiteral("00"), &text, QStringLiteral("00")},
        {QStringLiteral("0.0"), &text, QStringLiteral("0.0")},
        {0, &keepZero, QStringLiteral("0")},
        {1474.8, &num, QStringLiteral("1474.8")},
        {0.78, &num, QStringLiteral("0.78")},
        {0.1 + 0.2, &num, QStringLiteral("0.3")},
        {-0.00001, &upTo2, QString()}, // rounds to "0", never "-0"
        {0.0, &fixed2, QStringLiteral("0.00")},
        {2.5, &fixed2, QStringLiteral("2.50")},
        {12.5, &pct, QStringLiteral("+12.5%")},
        {-3, &pct, QStringLiteral("-3%")},
        {0, &pct, QString()},
        {12.345, &pct, QStringLiteral("+12.35%")},
        {QStringLiteral("abc"), &num, QStringLiteral("abc")},
        {QStringLiteral("2009年03月"), &text, QStringLiteral("2009年03月")},
    };
    for (const Case &c : cases)
        EXPECT_EQ(gridDisplayText(c.value, *c.column), c.shown) << c.value.toString().toStdString();
}

