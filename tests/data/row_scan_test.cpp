#include "data/RowScan.h"

#include "support/TestDb.h"

#include <gtest/gtest.h>

#include <stdexcept>

using namespace qorvel;

namespace {

struct Seen {
    StoredValue::Type type;
    qint64 integer;
    double real;
    QByteArray bytes;
};

QList<Seen> scanned(const Database &db, const QString &columns, const QString &from, const QVariantList &binds = {})
{
    QList<Seen> out;
    scanRows(db, columns, from, binds, [&](const ScannedRow &r) {
        for (int c = 0; c < r.count(); ++c) {
            const StoredValue v = r.value(c);
            out << Seen{v.type, v.integer, v.real, v.bytes.toByteArray()};
        }
    });
    return out;
}

} // namespace

TEST(RowScan, HandsOverEveryValueAsStoredWithBoundValues)
{
    test::TestDb t(false);
    Database &db = t.db();
    db.exec(QStringLiteral("CREATE TABLE scan_t (a, b)"));
    db.exec(QStringLiteral("INSERT INTO scan_t VALUES (7, 2.5), ('泵''s', NULL), (x'00ff', '')"));
    const QList<Seen> all = scanned(db, QStringLiteral("a, b"), QStringLiteral("FROM scan_t ORDER BY rowid"));
    ASSERT_EQ(all.size(), 6);
    EXPECT_EQ(all[0].type, StoredValue::Integer);
    EXPECT_EQ(all[0].integer, 7);
    EXPECT_EQ(all[1].type, StoredValue::Real);
    EXPECT_EQ(all[1].real, 2.5);
    EXPECT_EQ(all[2].type, StoredValue::Text);
    EXPECT_EQ(QString::fromUtf8(all[2].bytes), QStringLiteral("泵's"));
    EXPECT_EQ(all[3].type, StoredValue::Null);
    EXPECT_EQ(all[4].type, StoredValue::Blob);
    EXPECT_EQ(all[4].bytes, QByteArray("\x00\xff", 2));
    EXPECT_EQ(all[5].type, StoredValue::Text);
    EXPECT_TRUE(all[5].bytes.isEmpty());

    // Values are bound, a quote in one is just a character; no row, no call.
    const QList<Seen> one = scanned(db, QStringLiteral("a"), QStringLiteral("FROM scan_t WHERE a=? OR a=?"),
                                    {QStringLiteral("泵's"), 7});
    ASSERT_EQ(one.size(), 2);
    EXPECT_TRUE(scanned(db, QStringLiteral("a"), QStringLiteral("FROM scan_t WHERE 0")).isEmpty());
}

TEST(RowScan, FailuresThrowAndLeaveTheConnectionUsable)
{
    test::TestDb t(false);
    Database &db = t.db();
    db.exec(QStringLiteral("CREATE TABLE scan_t (a)"));
    db.exec(QStringLiteral("INSERT INTO scan_t VALUES (1), (2), (3)"));
    EXPECT_THROW(scanned(db, QStringLiteral("nosuch"), QStringLiteral("FROM scan_t")), DbError);

    // A callback that throws stops the scan after its row; the exception
    // comes out as it was.
    int calls = 0;
    EXPECT_THROW(scanRows(db, QStringLiteral("a"), QStringLiteral("FROM scan_t"), {},
                          [&](const ScannedRow &) {
                              ++calls;
                              throw std::runtime_error("stop");
                          }),
                 std::runtime_error);
    EXPECT_EQ(calls, 1);

    // Nothing is left running: a write and its commit go through.
    {
        ScopedTransaction tx(db);
        db.exec(QStringLiteral("DELETE FROM scan_t WHERE a=1"));
        tx.commit();
    }
    EXPECT_EQ(scanned(db, QStringLiteral("a"), QStringLiteral("FROM scan_t")).size(), 2);
}
