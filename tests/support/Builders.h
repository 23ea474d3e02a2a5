#pragma once

// Builders of sample rows for the tests: small functions that add a row (or
// a few) with bound values. The fixtures of the subsystems' tests are made of
// these; a test that needs one more row calls them directly.

#include "data/DataRoutines.h"
#include "data/Database.h"

#include <QList>
#include <QSqlQuery>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <algorithm>
#include <initializer_list>

namespace qorvel::test {

// ---------------------------------------------------------------------------
// Departments (tb_dwTree)

struct Dept {
    qint64 id = 0;        // ID; 0: the database gives the next one
    QString name;         // Name
    qint64 parentId = 0;  // PID
    QString code;         // dwIndex: two characters a level ("01", "0101")
    int order = 0;        // dwOrder; 0: the last two digits of the code
    QString product;      // zycp (null when not given)
    QString productUnit;  // zycpdw
    int level = -1;       // dwLevel; -1: from the code (0 for "01")
};

// Adds the department; returns its id.
inline qint64 addDepartment(const Database &db, const Dept &d)
{
    const int level = d.level >= 0 ? d.level : std::max(0, static_cast<int>(d.code.size()) / 2 - 1);
    const int order = d.order > 0 ? d.order : d.code.right(2).toInt();
    QSqlQuery q = db.exec(QStringLiteral("INSERT INTO tb_dwTree (ID, Name, PID, dwLevel, dwOrder, dwIndex, zycp, "
                                         "zycpdw) VALUES (?, ?, ?, ?, ?, ?, ?, ?)"),
                          {d.id ? QVariant(d.id) : QVariant(), d.name, d.parentId, level, order, d.code, d.product,
                           d.productUnit});
    return d.id ? d.id : q.lastInsertId().toLongLong();
}

inline void addDepartments(const Database &db, std::initializer_list<Dept> rows)
{
    for (const Dept &d : rows)
        addDepartment(db, d);
}

// The departments most tests share:
//   1 总厂 (01) ─┬─ 2 一车间 (0101) ── 4 机修班 (010101)
//                └─ 3 二车间 (0102)
//   5 动力厂 (02)
// with the main products 钢材, 钢坯 and 蒸汽 (吨) of 1, 2 and 5.
inline void addStandardDepartments(const Database &db)
{
    const QString none = QStringLiteral("");
    addDepartments(db, {
        {.id = 1, .name = QStringLiteral("总厂"), .code = QStringLiteral("01"), .product = QStringLiteral("钢材"),
         .productUnit = QStringLiteral("吨")},
        {.id = 2, .name = QStringLiteral("一车间"), .parentId = 1, .code = QStringLiteral("0101"),
         .product = QStringLiteral("钢坯"), .productUnit = QStringLiteral("吨")},
        {.id = 3, .name = QStringLiteral("二车间"), .parentId = 1, .code = QStringLiteral("0102"), .product = none,
         .productUnit = none},
        {.id = 4, .name = QStringLiteral("机修班"), .parentId = 2, .code = QStringLiteral("010101"), .product = none,
         .productUnit = none},
        {.id = 5, .name = QStringLiteral("动力厂"), .code = QStringLiteral("02"), .product = QStringLiteral("蒸汽"),
         .productUnit = QStringLiteral("吨")},
    });
}

// ---------------------------------------------------------------------------
// Registrations (tb_nhdjb with its lines in tb_nhtz) and plans (tb_nhjh, tb_nhjhi)

struct LineSpec {
    QString nylx;                     // energy name
    double nhl = 0, nhdj = 0, zbxs = 0; // quantity, price, standard coal factor
};

// Adds a registration with its lines, computing costs, standard coal and
// totals as the registration dialog does. Returns the header id.
inline qint64 addRegistration(const Database &db, qint64 dwid, int year, int month, const QList<LineSpec> &lines,
                              double output = 0)
{
    double znh = 0, zfy = 0;
    for (const LineSpec &l : lines) {
        znh += data::RoundDecimals(4, l.nhl * l.zbxs);
        zfy += data::RoundDecimals(4, l.nhl * l.nhdj / 10000);
    }
    const qint64 id =
        db.exec(QStringLiteral("INSERT INTO tb_nhdjb (timeType, timey, timem, timeDesc, dwid, dwName, zycpcl1, znh, "
                               "zfy) VALUES (0,?,?,?,?,?,?,?,?)"),
                {year, month, data::MonthPeriodText(year, month), dwid, QString(), output, znh, zfy})
            .lastInsertId()
            .toLongLong();
    for (const LineSpec &l : lines)
        db.exec(QStringLiteral("INSERT INTO tb_nhtz (djbid, dwid, nylx, nhdw, nhl, nhdj, nhfy, zbxs, zbl) "
                               "VALUES (?,?,?,?,?,?,?,?,?)"),
                {id, dwid, l.nylx, QString(), l.nhl, l.nhdj, data::RoundDecimals(4, l.nhl * l.nhdj / 10000), l.zbxs,
                 data::RoundDecimals(4, l.nhl * l.zbxs)});
    return id;
}

// A monthly (month > 0) or annual plan with optional lines (energy, quantity
// in nhl, cost in nhdj).
inline qint64 addPlan(const Database &db, qint64 dwid, int year, int month, double tgzl, double tnhl, double tnhfy,
                      const QList<LineSpec> &lines = {})
{
    const qint64 id =
        db.exec(QStringLiteral("INSERT INTO tb_nhjh (jhlx, timey, timem, timedesc, dwid, tgzl, tnhl, tnhfy) "
                               "VALUES (?,?,?,?,?,?,?,?)"),
                {month > 0 ? 2 : 1, year, month > 0 ? QVariant(month) : QVariant(QMetaType(QMetaType::Int)),
                 month > 0 ? data::MonthPeriodText(year, month) : data::YearPeriodText(year), dwid, tgzl, tnhl,
                 tnhfy})
            .lastInsertId()
            .toLongLong();
    for (const LineSpec &l : lines)
        db.exec(QStringLiteral("INSERT INTO tb_nhjhi (jhid, dwid, nylx, tnhl, tnhfy) VALUES (?,?,?,?,?)"),
                {id, dwid, l.nylx, l.nhl, l.nhdj});
    return id;
}

// ---------------------------------------------------------------------------
// Dictionaries (tb_conf)

// Replaces the items of a dictionary group of tb_conf, in this order.
inline void setDictionary(const Database &db, const QString &group, const QStringList &items)
{
    db.exec(QStringLiteral("DELETE FROM tb_conf WHERE GID=?"), {group});
    for (int i = 0; i < items.size(); ++i)
        db.exec(QStringLiteral("INSERT INTO tb_conf (GID, ItemV, ord) VALUES (?, ?, ?)"), {group, items[i], i + 1});
}

// ---------------------------------------------------------------------------
// Equipment (tb_sb)

// A stored equipment row with the given id, name and number (null when the
// variant is null).
inline void insertEquipment(const Database &db, qint64 id, const QVariant &name, const QVariant &number)
{
    db.exec(QStringLiteral("INSERT INTO tb_sb (id, sbName, sbbh) VALUES (?, ?, ?)"), {id, name, number});
}

inline QVariant equipmentField(const Database &db, qint64 id, const QString &field)
{
    return db.scalar(QStringLiteral("SELECT %1 FROM tb_sb WHERE id=?").arg(field), {id});
}

inline int countRows(const Database &db, const QString &table, const QString &where = QString(),
                     const QVariantList &binds = {})
{
    return db.scalar(QStringLiteral("SELECT count(*) FROM %1 %2").arg(table, where), binds).toInt();
}

} // namespace qorvel::test
