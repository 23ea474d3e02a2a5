#pragma once

#include "data/Database.h"
#include "energy/Registration.h"
#include "support/TestDb.h"

namespace qorvel::test {

// Departments of the energy tests:
//   1 总厂 (01) ─┬─ 2 一车间 (0101) ── 4 机修班 (010101)
//                └─ 3 二车间 (0102)
//   5 动力厂 (02)
inline void addDepartments(Database &db)
{
    db.exec(QStringLiteral(
        "INSERT INTO tb_dwTree (ID, Name, PID, dwLevel, dwOrder, dwIndex, zycp, zycpdw) VALUES "
        "(1,'总厂',0,0,1,'01','钢材','吨'), (2,'一车间',1,1,1,'0101','钢坯','吨'), "
        "(3,'二车间',1,1,2,'0102','',''), (4,'机修班',2,2,1,'010101','',''), (5,'动力厂',0,0,2,'02','蒸汽','吨')"));
}

// Saves a registration of the department for the month with the given
// quantity of electricity (the first energy type); returns its id.
inline qint64 addRegistration(Database &db, qint64 dept, int year, int month, double electricity = 1000,
                              double output = 10)
{
    energy::RegistrationEditor e(db, energy::RegistrationMode::Add, dept, year, month);
    e.load();
    e.lines().setData(e.lines().index(0, energy::EnergyLinesModel::Quantity), electricity);
    e.header().output = output;
    e.save(year, month, false, nullptr);
    return e.header().id;
}

} // namespace qorvel::test
