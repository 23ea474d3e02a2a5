#pragma once

#include "spareparts/SpareParts.h"
#include "support/TestDb.h"

#include <gtest/gtest.h>

namespace qorvel::test {

// An empty parts store beside three pieces of equipment: 1 空压机 (SB-1,
// 动力部), 2 锅炉 (SB-2, 锅炉房), 3 水泵 (SB-3, no department).
struct PartsFixture : ::testing::Test {
    TestDb t{false};
    Database &db = t.db();
    void SetUp() override
    {
        db.exec(QStringLiteral("INSERT INTO tb_sb (id, sbName, sbbh, sydwName) VALUES "
                               "(1, '空压机', 'SB-1', '动力部'), (2, '锅炉', 'SB-2', '锅炉房'), (3, '水泵', 'SB-3', '')"));
    }
    int count(const QString &sql, const QVariantList &binds = {}) { return db.scalar(sql, binds).toInt(); }
    // Saves a part through the core (pinyin initials and id as on any save); returns its id.
    qint64 addPart(const QString &name, const QString &code = {}, const QString &model = {}, double stock = 0,
                   double plan = 0)
    {
        spareparts::SparePart p;
        p.pjName = name;
        p.pjBm = code;
        p.pjxh = model;
        p.pjkcsl = stock;
        p.pjJhkcl = plan;
        spareparts::savePart(db, p);
        return p.id;
    }
};

} // namespace qorvel::test
