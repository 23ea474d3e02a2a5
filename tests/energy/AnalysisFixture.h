#pragma once

// Small builders of departments, registrations and plans for the analysis tests.
#include "data/DataRoutines.h"
#include "data/Database.h"

#include <QList>
#include <QString>

#include <ostream>

// Readable QString values in test failure messages.
inline void PrintTo(const QString &s, std::ostream *os)
{
    *os << '"' << s.toStdString() << '"';
}

namespace qorvel::test {

struct LineSpec {
    QString nylx;
    double nhl = 0, nhdj = 0, zbxs = 0;
};

// Inserts a department with an explicit id; returns its path code.
inline QString addDepartment(const Database &db, qint64 id, const QString &name, qint64 pid, int order,
                             const QString &parentCode, int level = -1)
{
    const QString code = data::PathCode(parentCode, order);
    const int lvl = level >= 0 ? level : static_cast<int>(parentCode.size() / 2);
    db.exec(QStringLiteral("INSERT INTO tb_dwTree (ID, Name, PID, dwLevel, dwOrder, dwIndex) VALUES (?,?,?,?,?,?)"),
            {id, name, pid, lvl, order, code});
    return code;
}

// Inserts a registration with its lines, computing costs, standard coal and
// totals as the registration dialog does. Returns the header id.
inline qint64 addRegistration(const Database &db, qint64 dwid, int year, int month, const QList<LineSpec> &lines,
                              double output = 0)
{
    double znh = 0, zfy = 0;
    for (const LineSpec &l : lines) {
        znh += data::RoundDecimals(4, l.nhl * l.zbxs);
        zfy += data::RoundDecimals(4, l.nhl * l.nhdj / 10000);
    }
    db.exec(QStringLiteral("INSERT INTO tb_nhdjb (timeType, timey, timem, timeDesc, dwid, dwName, zycpcl1, znh, zfy) "
                           "VALUES (0,?,?,?,?,?,?,?,?)"),
            {year, month, data::MonthPeriodText(year, month), dwid, QString(), output, znh, zfy});
    const qint64 id = db.scalar(QStringLiteral("SELECT max(id) FROM tb_nhdjb")).toLongLong();
    for (const LineSpec &l : lines)
        db.exec(QStringLiteral("INSERT INTO tb_nhtz (djbid, dwid, nylx, nhdw, nhl, nhdj, nhfy, zbxs, zbl) "
                               "VALUES (?,?,?,?,?,?,?,?,?)"),
                {id, dwid, l.nylx, QString(), l.nhl, l.nhdj, data::RoundDecimals(4, l.nhl * l.nhdj / 10000), l.zbxs,
                 data::RoundDecimals(4, l.nhl * l.zbxs)});
    return id;
}

// A monthly (month > 0) or annual plan with optional lines (energy, quantity, cost).
inline qint64 addPlan(const Database &db, qint64 dwid, int year, int month, double tgzl, double tnhl, double tnhfy,
                      const QList<LineSpec> &lines = {})
{
    db.exec(QStringLiteral("INSERT INTO tb_nhjh (jhlx, timey, timem, timedesc, dwid, tgzl, tnhl, tnhfy) "
                           "VALUES (?,?,?,?,?,?,?,?)"),
            {month > 0 ? 2 : 1, year, month > 0 ? QVariant(month) : QVariant(QMetaType(QMetaType::Int)),
             month > 0 ? data::MonthPeriodText(year, month) : data::YearPeriodText(year), dwid, tgzl, tnhl, tnhfy});
    const qint64 id = db.scalar(QStringLiteral("SELECT max(id) FROM tb_nhjh")).toLongLong();
    for (const LineSpec &l : lines)
        db.exec(QStringLiteral("INSERT INTO tb_nhjhi (jhid, dwid, nylx, tnhl, tnhfy) VALUES (?,?,?,?,?)"),
                {id, dwid, l.nylx, l.nhl, l.nhdj});
    return id;
}

} // namespace qorvel::test
