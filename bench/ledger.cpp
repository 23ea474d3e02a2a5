// Ledger page and registration figures over a large database.
//
//   build/bench/bench_ledger [Empty.db] [registrations]
//
// Copies the template into a temporary folder, generates departments and
// registrations (50,000 by default, 8 lines each), then times what the
// ledger page does for its first screen (tree, list keys, footer sums and
// the rows of the screen around the current last row) for the nodes a user
// clicks, and one save of a registration with its lines.

#include "BenchDb.h"
#include "data/DataModule.h"
#include "data/DataRoutines.h"
#include "data/Database.h"
#include "energy/Ledger.h"
#include "energy/Registration.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <functional>

using namespace qorvel;
using bench::report;
using bench::timeMs;

namespace {

constexpr int kScreenRows = 30;

// What the page does when a node is clicked: keys of the list, footer sums,
// and the rows of the screen that shows the current (last) row.
int firstScreen(const Database &db, const SqlCondition &f)
{
    energy::LedgerModel m(db);
    m.setCondition(f);
    energy::ledgerSums(db, f);
    const int rows = m.rowCount();
    for (int r = std::max(0, rows - kScreenRows); r < rows; ++r)
        for (int c = 0; c < m.columnCount(); ++c)
            m.data(m.index(r, c), Qt::DisplayRole);
    return m.rowsRead();
}

void buildTree(const Database &db)
{
    energy::registeredPeriods(db);
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QString templ = argc > 1 ? QString::fromLocal8Bit(argv[1]) : bench::defaultTemplate();
    const int total = argc > 2 ? std::atoi(argv[2]) : 50000;
    QTemporaryDir dir;
    DataModule dm;
    if (!bench::openTemplateCopy(templ, dir.path(), dm))
        return 1;
    Database &db = dm.db();

    // 10 top-level departments with 19 sub-departments each; registrations
    // spread over the departments and over months from January 2000 on.
    QElapsedTimer gen;
    gen.start();
    QList<qint64> depts;
    {
        ScopedTransaction tx(db);
        db.exec(QStringLiteral("DELETE FROM tb_dwTree"));
        db.exec(QStringLiteral("DELETE FROM tb_nhdjb"));
        db.exec(QStringLiteral("DELETE FROM tb_nhtz"));
        QSqlQuery d = db.prepare(QStringLiteral(
            "INSERT INTO tb_dwTree (ID, Name, PID, dwLevel, dwOrder, dwIndex, zycp, zycpdw) VALUES (?,?,?,?,?,?,?,?)"));
        qint64 id = 0;
        for (int top = 1; top <= 10; ++top) {
            const qint64 topId = ++id;
            const QString code = data::PathCode(QString(), top);
            Database::run(d, {topId, QStringLiteral("分厂%1").arg(top), 0, 0, top, code, QStringLiteral("产品"),
                              QStringLiteral("吨")});
            depts << topId;
            for (int child = 1; child <= 19; ++child) {
                Database::run(d, {++id, QStringLiteral("车间%1-%2").arg(top).arg(child), topId, 1, child,
                                  data::PathCode(code, child), QString(), QString()});
                depts << id;
            }
        }
        const QList<energy::RegistrationLine> types = energy::defaultLines(db);
        QSqlQuery h = db.prepare(QStringLiteral(
            "INSERT INTO tb_nhdjb (id, timeType, timey, timem, timeDesc, dwid, dwName, zycp1, zycpcl1, zycpdw1, "
            "zcz, zjz, znh, zfy, dwnh, note) VALUES (?,0,?,?,?,?,?,?,?,?,?,?,?,?,?,?)"));
        QSqlQuery l = db.prepare(QStringLiteral(
            "INSERT INTO tb_nhtz (djbid, dwid, nylx, nhdw, nhl, nhdj, nhfy, zbxs, zbl) VALUES (?,?,?,?,?,?,?,?,?)"));
        for (int i = 0; i < total; ++i) {
            const qint64 dept = depts[i % depts.size()];
            const int monthIndex = i / int(depts.size());
            const int year = 2000 + monthIndex / 12;
            const int month = 1 + monthIndex % 12;
            QList<energy::RegistrationLine> lines = types;
            for (int k = 0; k < lines.size(); ++k) {
                lines[k].quantity = (i * 37 + k * 101) % 5000;
                energy::computeLine(lines[k]);
            }
            const double coal = energy::totalCoal(lines);
            const double output = 100 + i % 50;
            Database::run(h, {i + 1, year, month, data::MonthPeriodText(year, month), dept,
                              QStringLiteral("车间"), QStringLiteral("产品"), output, QStringLiteral("吨"), 10.0, 2.0,
                              coal, energy::totalCost(lines), energy::unitConsumption(coal, output), QString()});
            for (const auto &ln : lines)
                Database::run(l, {i + 1, dept, ln.energy, ln.unit, ln.quantity, ln.price, ln.cost, ln.factor,
                                  ln.coal});
        }
        tx.commit();
    }
    db.exec(QStringLiteral("ANALYZE"));
    std::printf("generated %d registrations (%d departments, %d lines) in %.1f s\n", total, int(depts.size()),
                db.scalar(QStringLiteral("SELECT count(*) FROM tb_nhtz")).toInt(), gen.elapsed() / 1000.0);

    const QList<energy::PeriodYear> periods = energy::registeredPeriods(db);
    const int lastYear = periods.last().year;
    const int lastMonth = periods.last().months.last();
    using N = energy::LedgerNode;
    const SqlCondition root = energy::ledgerFilter({N::Root});
    const SqlCondition year = energy::ledgerFilter({N::Year, 0, {}, false, 2005});
    const SqlCondition month = energy::ledgerFilter({N::Month, 0, {}, false, lastYear, lastMonth});
    const SqlCondition subtree = energy::ledgerFilter({N::Department, 1, QStringLiteral("01"), true});
    const SqlCondition leaf = energy::ledgerFilter({N::Department, 2, QStringLiteral("0101"), false});

    std::printf("\nfirst screen = list keys + footer sums + the %d rows around the current last row\n",
                kScreenRows);
    report("tree (years and months)", [&] { buildTree(db); });
    report("open page: tree + latest month node", [&] {
        buildTree(db);
        firstScreen(db, month);
    });
    report("click root \"按单位\" (all 50,000)", [&] { firstScreen(db, root); });
    report("click a year node (2,400 rows)", [&] { firstScreen(db, year); });
    report("click a department with 19 children (subtree)", [&] { firstScreen(db, subtree); });
    report("click a leaf department", [&] { firstScreen(db, leaf); });
    std::printf("rows read for the root's first screen: %d of %d\n", firstScreen(db, root), total);

    report("save one registration with 8 lines (one transaction)", [&] {
        energy::RegistrationEditor e(db, energy::RegistrationMode::Add, 2, 2030, 1);
        e.load();
        for (int r = 0; r < e.lines().rowCount(); ++r)
            e.lines().setData(e.lines().index(r, energy::EnergyLinesModel::Quantity), 100 + r);
        e.save(2030, 1, false, nullptr);
    });
    report("delete one registration with its lines", [&] {
        const qint64 id = db.scalar(QStringLiteral("SELECT max(id) FROM tb_nhdjb")).toLongLong();
        energy::deleteRegistration(db, id);
    }, 5);
    return 0;
}
