#include "data/SuggestionLists.h"
#include "support/TestDb.h"

#include <gtest/gtest.h>

using namespace qorvel;

TEST(SuggestionLists, MostFrequentFirstAndAddedWithoutReload)
{
    test::TestDb t(false);
    for (const auto &[name, n] : {std::pair{"泵", 2}, std::pair{"风机", 5}, std::pair{"空压机", 1}})
        for (int i = 0; i < n; ++i)
            t.db().exec(QStringLiteral("INSERT INTO tb_sb (sbName) VALUES (?)"), {QString::fromUtf8(name)});
    SuggestionLists lists;
    lists.reloadAll(t.db());
    EXPECT_EQ(lists.list(Suggestion::EquipmentNames),
              (QStringList{QStringLiteral("风机"), QStringLiteral("泵"), QStringLiteral("空压机")}));
    EXPECT_TRUE(lists.list(Suggestion::Applicants).isEmpty());

    lists.add(Suggestion::EquipmentNames, QStringLiteral("变压器"));
    lists.add(Suggestion::EquipmentNames, QStringLiteral("泵"));
    lists.add(Suggestion::EquipmentNames, QString());
    EXPECT_EQ(lists.list(Suggestion::EquipmentNames).size(), 4);
    EXPECT_EQ(lists.list(Suggestion::EquipmentNames).last(), QStringLiteral("变压器"));
}

TEST(SuggestionLists, RefusesNamesThatAreNoIdentifiers)
{
    test::TestDb t(false);
    EXPECT_THROW(LoadSuggestionList(t.db(), QStringLiteral("sbName; DROP TABLE tb_sb"), QStringLiteral("tb_sb")),
                 DbError);
}
